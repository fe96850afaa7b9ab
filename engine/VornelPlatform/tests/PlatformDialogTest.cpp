#include "VornelPlatform/PlatformDialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include "TestSystem.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

#include "PlatformSdl.h"
#include "VornelPlatform/PlatformPump.h"
#include "VornelPlatform/PlatformWindow.h"
#endif

namespace {

struct Seen {
    int calls = 0;
    PlatformMessageBoxKind kind = PlatformMessageBoxKind::kInformation;
    std::string caption;
    std::string text;
};

bool Record(PlatformMessageBoxKind kind, const char* caption, const char* text, void* user)
{
    auto* seen = static_cast<Seen*>(user);
    ++seen->calls;
    seen->kind = kind;
    seen->caption = caption;
    seen->text = text;
    return true;
}

#ifndef _WIN32
// What the program had made of termination requests before its box showed.
enum class Before { kDefault, kCaught, kCaughtOnce, kIgnored };

// How the program that showed the box ended: its exit code, or 1000 + the signal that ended it.
constexpr int kQuitWaits = 10;     // a request closed the box and a quit message waits
constexpr int kNoQuit = 11;        // a request closed the box, and nothing waits
constexpr int kNoRequest = 12;     // the box ended without a request
constexpr int kTestGone = 13;      // the test ended before the program started
constexpr int kKilledBy = 1000;

bool HaveX11Tools()
{
    const char* display = std::getenv("DISPLAY");
    return display && *display && std::system("xwininfo -root >/dev/null 2>&1") == 0 &&
           std::system("command -v xdotool >/dev/null 2>&1") == 0;
}

// The X id of the window with this name; empty when none shows.
std::string WindowNamed(const std::string& name)
{
    std::string id;
    if (FILE* pipe = popen("xwininfo -root -tree 2>/dev/null", "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe)) {
            const std::string line = buffer;
            if (id.empty() && line.find(" \"" + name + "\":") != std::string::npos)
                std::istringstream(line) >> id;
        }
        pclose(pipe);
    }
    return id;
}

class PlatformDialogRequest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (m_program > 0) {
            kill(-m_program, SIGKILL);
            waitpid(m_program, nullptr, 0);
        }
        if (m_errors >= 0)
            close(m_errors);
    }

    // A program of its own process group, as a terminal's job, that shows a box after setting
    // up as `before` says. Its standard error is kept for Errors().
    void Start(Before before, const std::string& caption)
    {
        int errors[2];
        ASSERT_EQ(pipe2(errors, O_CLOEXEC), 0);
        const pid_t parent = getpid();
        m_program = fork();
        if (m_program == 0) {
            if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
                _exit(kTestGone);
            setpgid(0, 0);
            dup2(errors[1], 2);
            for (const int kind : {SIGTERM, SIGINT})
                signal(kind, before == Before::kIgnored ? SIG_IGN : SIG_DFL);
            if (before == Before::kCaught || before == Before::kCaughtOnce)
                Platform_CatchTermination();
            if (before == Before::kCaughtOnce)
                raise(SIGTERM);  // the first request, taken as a quit
            const bool closed = Platform_MessageBox(PlatformMessageBoxKind::kError, caption.c_str(), "Waiting.");
            PlatformMessage m{};
            const bool quit = Platform_PeekMessage(&m) && m.message == WM_QUIT;
            _exit(!closed ? kNoRequest : quit ? kQuitWaits : kNoQuit);
        }
        setpgid(m_program, m_program);  // as the program does, whichever runs first
        close(errors[1]);
        fcntl(errors[0], F_SETFL, O_NONBLOCK);
        m_errors = errors[0];
    }

    // What the program wrote to standard error, once it has ended.
    std::string Errors()
    {
        std::string text;
        char buffer[512];
        ssize_t got = 0;
        while ((got = read(m_errors, buffer, sizeof buffer)) > 0)
            text.append(buffer, size_t(got));
        close(m_errors);
        m_errors = -1;
        return text;
    }

    // The box's window once it shows; empty when the program ends first or a minute passes.
    std::string WaitForBox(const std::string& caption)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        siginfo_t info{};
        while (std::chrono::steady_clock::now() < end) {
            const std::string window = WindowNamed(caption);
            if (!window.empty())
                return window;
            info.si_pid = 0;
            if (waitid(P_PID, id_t(m_program), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::string();
    }

    // How the program ended (see kKilledBy); -1 when it goes on for a minute: it is then killed.
    int Wait()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        int status = 0;
        pid_t got = 0;
        while ((got = waitpid(m_program, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (got != m_program) {
            kill(-m_program, SIGKILL);
            waitpid(m_program, nullptr, 0);
            status = -1;
        }
        m_program = -1;
        if (status == -1)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : kKilledBy + WTERMSIG(status);
    }

    // Until the box's window is gone; false when it still shows after a minute.
    static bool WaitForNoBox(const std::string& caption)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!WindowNamed(caption).empty()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    pid_t m_program = -1;
    int m_errors = -1;
};
#endif

}  // namespace

TEST(PlatformDialog, HookTakesEveryBox)
{
    Seen seen;
    Platform_SetMessageBoxHook(Record, &seen);
    Platform_MessageBox(PlatformMessageBoxKind::kError, "Error (v3,115)", "An error occurred.");
    Platform_MessageBox(PlatformMessageBoxKind::kWarning, nullptr, nullptr);
    Platform_SetMessageBoxHook(nullptr, nullptr);
    EXPECT_EQ(seen.calls, 2);
    EXPECT_EQ(seen.kind, PlatformMessageBoxKind::kWarning);
    EXPECT_EQ(seen.caption, "");
    EXPECT_EQ(seen.text, "");
}

TEST(PlatformDialog, WithoutADisplayTheBoxGoesToStandardError)
{
    std::string display;
    if (const char* d = std::getenv("DISPLAY"))
        display = d;
    TestSystem_SetEnv("DISPLAY", nullptr);
    TestSystem_SetEnv("WAYLAND_DISPLAY", nullptr);
    testing::internal::CaptureStderr();
    Platform_MessageBox(PlatformMessageBoxKind::kWarning, "Warning (v3,115)",
                        "The Data path is unreachable.\n\nThe application will now exit.");
    const std::string err = testing::internal::GetCapturedStderr();
    if (!display.empty())
        TestSystem_SetEnv("DISPLAY", display.c_str());
    EXPECT_EQ(err, "Warning (v3,115): The Data path is unreachable.\n\nThe application will now exit.\n");
}

#ifndef _WIN32
TEST_F(PlatformDialogRequest, ARequestClosesTheBoxAndThenTakesTheProgramsAction)
{
    if (!HaveX11Tools())
        GTEST_SKIP() << "needs an X display, xwininfo and xdotool (run under xvfb-run)";
    // The program reads its messages: it must not share the test's connection to the display.
    Platform_ShutdownDisplay();
    ASSERT_FALSE(PlatformSdl::VideoStarted()) << "a window of another test is still open";
    // Ctrl+C reaches the whole process group, the box's process too; SIGTERM the program alone.
    const struct {
        const char* when;
        Before before;
        int signal;
        int end;
    } cases[] = {
        {"SIGTERM, default", Before::kDefault, SIGTERM, kKilledBy + SIGTERM},
        {"Ctrl+C, default", Before::kDefault, SIGINT, kKilledBy + SIGINT},
        {"SIGTERM, caught", Before::kCaught, SIGTERM, kQuitWaits},
        {"Ctrl+C, caught", Before::kCaught, SIGINT, kQuitWaits},
        {"SIGTERM, second request", Before::kCaughtOnce, SIGTERM, kKilledBy + SIGTERM},
        {"Ctrl+C, second request", Before::kCaughtOnce, SIGINT, kKilledBy + SIGINT},
        // The box stays open: its Return key then closes it.
        {"SIGTERM, ignored", Before::kIgnored, SIGTERM, kNoRequest},
        {"Ctrl+C, ignored", Before::kIgnored, SIGINT, kNoRequest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        const std::string caption = "Box request " + std::to_string(getpid()) + " " + std::to_string(&c - cases);
        ASSERT_NO_FATAL_FAILURE(Start(c.before, caption));
        const std::string box = WaitForBox(caption);
        ASSERT_NE(box, "") << "no box: " << Errors();
        ASSERT_EQ(kill(c.signal == SIGINT ? -m_program : m_program, c.signal), 0);
        if (c.before == Before::kIgnored)
            std::system(("xdotool key --window " + box + " Return >/dev/null 2>&1").c_str());
        EXPECT_EQ(Wait(), c.end);
        // Nothing fell back to standard error: a request closed the box, or its Return key did.
        EXPECT_EQ(Errors(), "");
        EXPECT_TRUE(WaitForNoBox(caption)) << "the box outlived the request";
    }
}
#endif
