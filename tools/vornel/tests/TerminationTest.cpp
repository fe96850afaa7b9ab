// A command that draws opens a window for its renderer and still ends on the first SIGINT or
// SIGTERM, as any command-line program does: what it placed is whole, and its next run clears
// the files of the frame it was writing, beside the frames and in its writers' folder, and does
// the whole work.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <thread>

#include "ToolTestSupport.h"

namespace fs = std::filesystem;
using tooltest::RunTool;

namespace {

// Five seconds at 30 frames a second: far more to draw than the few frames before the signal.
constexpr size_t kFrames = 150;

// "vornel video frames VIDEO FOLDER" with its writers' temporary folder in `temporary`; its
// process id.
pid_t StartFrames(const fs::path& video, const fs::path& folder, const fs::path& temporary)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("TMPDIR", temporary.c_str(), 1);
        // Both signals at their default, as a terminal leaves them: a test run started in the
        // background of a script ignores SIGINT.
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::execl(tooltest::kTool.c_str(), "vornel", "video", "frames", video.c_str(), folder.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// The outputs placed in the folder, by name, with their bytes; the tool's own files apart.
std::map<std::string, std::string> Placed(const fs::path& folder)
{
    std::map<std::string, std::string> placed;
    for (const auto& [name, bytes] : tooltest::FolderContents(folder))
        if (name.find(".~vornel-") == std::string::npos)
            placed[name] = bytes;
    return placed;
}

// The outputs a live run has placed in the folder so far, and its files of frames on their way.
struct FilesSoFar {
    size_t placed = 0;
    size_t partial = 0;
};

FilesSoFar CountSoFar(const fs::path& folder)
{
    FilesSoFar count;
    std::error_code error;  // the run's files come and go meanwhile
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        count.partial += name.find(".~vornel-partial-") != std::string::npos;
        count.placed += name.find(".~vornel-") == std::string::npos;
    }
    return count;
}

// Stops the run (SIGSTOP) while a frame is on its way, a few placed before it, so that a signal
// comes in the middle of a write. False when the run ended first, or after the minutes a loaded
// machine may take (the run then killed).
bool StopMidWrite(pid_t pid, const fs::path& folder)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return false;
        }
        const FilesSoFar count = CountSoFar(folder);
        if (count.placed >= 3 && count.partial > 0) {
            ::kill(pid, SIGSTOP);
            if (::waitpid(pid, &status, WUNTRACED) != pid || !WIFSTOPPED(status))
                return false;
            if (CountSoFar(folder).partial > 0)
                return true;
            ::kill(pid, SIGCONT);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

} // namespace

TEST(Termination, ADrawingCommandEndsOnTheFirstSignal)
{
    tooltest::TempFolder temp("vornel-termination-");
    const fs::path video = temp.Path() / "card.ogv";
    ASSERT_EQ(RunTool("video new " + video.string() + " 32x16 30 " + std::to_string(kFrames / 30) + " --channels 0")
                  .first,
              0);
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        const fs::path folder = temp.Path() / ("frames-" + std::to_string(signal));
        const fs::path temporary = temp.Path() / ("tmp-" + std::to_string(signal));
        fs::create_directories(temporary);
        const pid_t pid = StartFrames(video, folder, temporary);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(StopMidWrite(pid, folder)) << "the run ended before it was seen writing a frame";
        ::kill(pid, signal);
        ::kill(pid, SIGCONT);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "ended with status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal);
        ASSERT_GT(CountSoFar(folder).partial, 0u) << "no frame was left cut short, for the next run to clear";
        const auto left = Placed(folder);

        ASSERT_EQ(tooltest::RunShell("TMPDIR=" + temporary.string() + " " + tooltest::kTool + " video frames " +
                                     video.string() + " " + folder.string())
                      .first,
                  0);
        const auto all = tooltest::FolderContents(folder);
        EXPECT_EQ(all.size(), kFrames) << "the killed run's files were not all cleared";
        // Its writers' folder too, with the frame it held there.
        EXPECT_TRUE(fs::is_empty(temporary)) << "a run's folder was left in its temporary folder";
        // Each picture the signal left in place is the one the whole run draws: none is cut short.
        for (const auto& [name, bytes] : left) {
            const auto again = all.find(name);
            ASSERT_NE(again, all.end()) << name;
            EXPECT_TRUE(again->second == bytes) << name << " was cut short";
        }
    }
}
