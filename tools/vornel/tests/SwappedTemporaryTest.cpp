// A temporary file swapped for a link while the tool runs, by someone else who may write to the
// output folder: the tool stopped as it makes or places a file, the swap made, the tool let go.
// It never writes through the link, and puts it in the output's place only when the swap falls
// between its look at the name and the move, as the swapper's own rename over the output could:
// else it fails saying so, and the old output stays as it was.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "GoldenScripts.h"
#include "ToolTestSupport.h"

namespace fs = std::filesystem;
using tooltest::RunTool;

namespace {

struct StoppedRun {
    bool stopped = false;  // false when the tool made fewer such calls, and ran untouched
    int status = -1;       // -1 when it did not end normally
    std::string errors;
};

// Where the tool is stopped: the entry of the system calls of one kind.
struct StopPoint {
    const char* name;
    bool (*at)(uint64_t call, const uint64_t* arguments);
    bool moving;  // between the tool's look at a temporary's name and its move
};

const StopPoint kStopPoints[] = {
    // A writer opening a file by its name to write it (not making a temporary file, which is
    // made exclusively).
    {"a writer's open",
     [](uint64_t call, const uint64_t* arguments) {
         return call == SYS_openat && (arguments[2] & O_CREAT) != 0 && (arguments[2] & O_EXCL) == 0;
     },
     false},
    // A written file synced before it takes its name.
    {"fsync", [](uint64_t call, const uint64_t*) { return call == SYS_fsync; }, false},
    // A file taking its name.
    {"rename",
     [](uint64_t call, const uint64_t*) { return call == SYS_rename || call == SYS_renameat || call == SYS_renameat2; },
     true},
};

// Runs "vornel <arguments>", stopped at the entry of its `count`th call of the point's kind while
// `act` runs. What it prints (a failure, on standard error or output) goes through the file
// `errors`. Only the calls that a point may stop at stop the tool (a filter of the kernel's hands
// them to the tracer), in every thread, so that the rest runs at full speed.
StoppedRun RunToolStoppedAt(const std::string& arguments, const StopPoint& point, int count, const fs::path& errors,
                            const std::function<void()>& act)
{
    // The leak checker cannot work in a traced program.
    const std::string command = "exec env ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" " +
                                tooltest::kTool + " " + arguments + " >" + errors.string() + " 2>&1";
    sock_filter traced[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 4, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fsync, 3, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_rename, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat, 1, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_renameat2, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRACE),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog filter = {sizeof traced / sizeof traced[0], traced};
    StoppedRun run;
    const pid_t child = ::fork();
    if (child == 0) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        // The tracer sets its options before the filter hands it any call.
        ::raise(SIGSTOP);
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0)
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return run;
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr,
             PTRACE_O_TRACESECCOMP | PTRACE_O_TRACECLONE | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL);
    ::ptrace(PTRACE_CONT, child, nullptr, 0);
    int seen = 0, ended = -1;
    // Every thread of the tool is traced: a call that the filter hands to no tracer would fail.
    for (pid_t thread; (thread = ::waitpid(-1, &status, __WALL)) > 0;) {
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            if (thread == child)
                ended = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            continue;
        }
        int signal = 0;
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_SECCOMP << 8))) {
            __ptrace_syscall_info info{};
            if (::ptrace(PTRACE_GET_SYSCALL_INFO, thread, sizeof info, &info) > 0 &&
                info.op == PTRACE_SYSCALL_INFO_SECCOMP && !run.stopped &&
                point.at(info.seccomp.nr, info.seccomp.args) && ++seen == count) {
                run.stopped = true;
                act();
            }
        } else if (status >> 16 == 0 && WSTOPSIG(status) != SIGSTOP && WSTOPSIG(status) != SIGTRAP) {
            // A signal of the tool's own goes on to it; a new thread's first stop does not.
            signal = WSTOPSIG(status);
        }
        ::ptrace(PTRACE_CONT, thread, nullptr, signal);
    }
    run.status = ended;
    run.errors = tooltest::ReadFile(errors);
    return run;
}

// Swaps each file of the tool's of that kind (its temporary files, its kept copies) below the
// folder for a link to `target`; how many.
int Swap(const fs::path& folder, const fs::path& target, const char* kind = ".~vornel-partial-")
{
    int swapped = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_symlink() || !entry.is_regular_file() || name.find(kind) == std::string::npos)
            continue;
        fs::remove(entry.path());
        fs::create_symlink(target, entry.path());
        ++swapped;
    }
    return swapped;
}

} // namespace

TEST(SwappedTemporary, AFileSwappedForALinkWhileTheToolWritesIsNeverWrittenThroughNorPutInPlace)
{
    tooltest::TempFolder temp("vornel-swapped-");
    const fs::path in = temp.Path() / "in", out = temp.Path() / "out";
    const auto path = [](const fs::path& folder, const std::string& name) { return (folder / name).string(); };
    const fs::path victim = temp.Path() / "victim.txt";
    const std::string kept = "a file of the user's, outside the output folder\n";
    ASSERT_TRUE(tooltest::WriteFile(victim, kept));
    ASSERT_TRUE(tooltest::WriteCommandInputs(in));
    ASSERT_EQ(RunTool("model build " + path(in, "m.txt") + " " + path(in, "m.3dx")).first, 0);
    ASSERT_EQ(RunTool("video new " + path(in, "card.ogv") + " 32x16 4 1 --channels 0").first, 0);
    const std::string face = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const std::string staging = std::string(VORNEL_BINARY_DIR) + "/sample_staging";

    // Every way the tool writes: the engine's writers opening their file by its name, the tool's
    // own streams and memory, one file or several put in place together; over an old output,
    // and where none was.
    const struct {
        std::string command;
        bool overOld;
    } kCases[] = {
        {"image new " + path(in, "a.recipe") + " " + path(out, "a.png") + " --depfile " + path(out, "a.d"), true},
        {"image new " + path(in, "a.recipe") + " " + path(out, "a.png") + " --depfile " + path(out, "a.d"), false},
        {"image convert " + path(in, "tex/a.png") + " " + path(out, "b.jpg"), true},
        {"settings scramble " + path(in, "settings.ini") + " " + path(out, "s.bin"), false},
        {"pack create " + path(out, "d.pak") + " " + path(in, "data"), true},
        {"sound new " + path(in, "t.wav.recipe") + " " + path(out, "t.wav"), true},
        {"video new " + path(out, "v.ogv") + " 32x16 4 1 --channels 0", true},
        {"video frames " + path(in, "card.ogv") + " " + path(out, "frames"), true},
        {"model build " + path(in, "m.txt") + " " + path(out, "m.3dx"), true},
        {"model shape 40 " + path(out, "box.3dx"), true},
        {"model atlas " + path(in, "m.3dx") + " " + path(in, "tex") + " " + path(out, "atlas") +
             " --page 64x64 --force",
         true},
        {"font render " + face + " 30 3 " + path(out, "fonts"), true},
        {"font build " + face + " 40 " + path(out, "charset") + " --text fr:" + path(in, "fr.txt"), true},
        {"construct build " + path(in, "a.construct") + " " + path(out, "a.raw"), true},
        {"scene build " + path(in, "a.scene") + " " + out.string() + " --base A --number 1", true},
        {"script compile " + (goldentest::kGolden / "arithmetic.script").string() + " " + path(out, "a.image"), true},
        {"script run " + (goldentest::kGolden / "cancel_wait.script").string() + " --call main --save-state " +
             path(out, "state.bin"),
         true},
        {"devflags write " + path(out, "prefetch.params") + " --developer 1", true},
        {"particles show " + staging + " " + path(out, "particles.png"), true},
    };
    for (const auto& c : kCases) {
        fs::remove_all(out);
        fs::create_directories(out);
        if (c.overOld) {
            ASSERT_EQ(RunTool(c.command).first, 0) << c.command;
        }
        const auto before = tooltest::FolderContents(out);
        ASSERT_EQ(RunTool(c.command).first, 0) << c.command;
        const auto after = tooltest::FolderContents(out);
        // A command that makes no temporary file would pass every stop untouched.
        bool seen = false;
        for (const StopPoint& point : kStopPoints) {
            bool stopped = true;
            for (int count = 1; stopped; ++count) {
                SCOPED_TRACE(c.command + (c.overOld ? "" : " (no old output)") + ": stopped at call " +
                             std::to_string(count) + " of " + point.name);
                // As it was, also after a run that swapped nothing and wrote its output.
                fs::remove_all(out);
                for (const auto& [name, bytes] : before)
                    ASSERT_TRUE(tooltest::WriteFile(out / name, bytes));
                fs::create_directories(out);
                int swapped = 0;
                const StoppedRun run = RunToolStoppedAt(c.command, point, count, temp.Path() / "errors.txt",
                                                        [&] { swapped = Swap(out, victim); });
                stopped = run.stopped;
                EXPECT_TRUE(tooltest::ReadFile(victim) == kept) << "the file outside the folder was written through a link";
                if (swapped == 0) {
                    EXPECT_EQ(run.status, 0) << run.errors;
                    continue;
                }
                seen = true;
                // Only the links that were planted, as they were: at a temporary's name, or at an output's
                // when swapped between the look and the move. The other outputs are all old when the run
                // failed, all new when it did not.
                auto expected = run.status == 0 ? after : before;
                for (const auto& entry : fs::recursive_directory_iterator(out)) {
                    if (entry.is_symlink()) {
                        const std::string name = entry.path().lexically_relative(out).string();
                        const bool temporary = name.find(".~vornel-partial-") != std::string::npos;
                        EXPECT_TRUE(temporary || (point.moving && after.count(name) != 0)) << entry.path() << " is a link";
                        EXPECT_EQ(fs::read_symlink(entry.path()), victim) << entry.path();
                        expected.erase(name);
                        fs::remove(entry.path());
                    }
                }
                if (run.status != 0 || !point.moving) {
                    EXPECT_EQ(run.status, 1) << run.errors;
                    EXPECT_NE(run.errors.find("cannot write "), std::string::npos) << run.errors;
                    EXPECT_NE(run.errors.find(": its temporary file was replaced by another"), std::string::npos)
                        << run.errors;
                }
                std::string now;
                for (const auto& [name, bytes] : tooltest::FolderContents(out))
                    now += " " + name + (before.count(name) && before.at(name) == bytes ? "" : " (new)");
                EXPECT_TRUE(tooltest::FolderContents(out) == expected)
                    << "an output is neither the old nor the new one, or a file was left beside it:" << now << "\n"
                    << run.errors;
                if (HasFailure())
                    return;
            }
        }
        EXPECT_TRUE(seen) << c.command << ": no temporary file was ever seen to swap";
    }
}

// A failing commit of several files puts an old output back only from the file it kept: a kept
// copy's name swapped for a link meanwhile never takes the output's name, and the failure says
// the file is left new.
TEST(SwappedTemporary, AKeptCopySwappedForALinkIsNeverPutBack)
{
    tooltest::TempFolder temp("vornel-swapped-kept-");
    const fs::path out = temp.Path() / "out";
    const fs::path victim = temp.Path() / "victim.txt";
    ASSERT_TRUE(tooltest::WriteFile(victim, "a file of the user's, outside the output folder\n"));
    ASSERT_TRUE(tooltest::WriteFile(temp.Path() / "a.recipe", "size 2x2\nfill #ff0000\n"));
    fs::create_directories(out);
    // The depfile goes in place first, its old file kept; the picture's rename fails on a folder.
    const std::string command = "image new " + (temp.Path() / "a.recipe").string() + " " + (out / "a.png").string() +
                                " --depfile " + (out / "a.d").string();
    ASSERT_EQ(RunTool(command).first, 0);
    fs::remove(out / "a.png");
    ASSERT_TRUE(tooltest::WriteFile(out / "a.png" / "kept", "kept"));

    tooltest::StoppedRun run(command, "-e trace=rename -e inject=rename:signal=STOP:when=1");
    ASSERT_TRUE(run.Stopped()) << run.Errors();
    ASSERT_EQ(Swap(out, victim, ".~vornel-previous-"), 1);
    EXPECT_EQ(run.Finish(), 1) << run.Errors();
    EXPECT_FALSE(fs::is_symlink(out / "a.d")) << "the link took the depfile's name";
    EXPECT_NE(run.Errors().find("; " + (out / "a.d").string() + " is left new, its old copy "), std::string::npos)
        << run.Errors();
    EXPECT_NE(run.Errors().find(" was replaced by another\n"), std::string::npos) << run.Errors();
}
