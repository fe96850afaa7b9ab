// The folder of a run's own where the engine's writers write a file before it becomes an
// output: no one else's to enter, never in a temporary folder that another user could move it
// out of, named with its reason when it cannot be made, and gone after the next run however the
// run ended.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ToolTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Stopped where a writer's file waits in the run's folder: the depfile, put in place before the
// picture, is synced before the picture's bytes are taken in.
constexpr char kWriterFileWaits[] = "-e trace=fsync -e inject=fsync:signal=STOP:when=1";

class WriterFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tooltest::WriteFile(temp.Path() / "a.recipe", "size 4x4\nfill #ff0000\n"));
        fs::create_directories(temp.Path() / "out");
        fs::create_directories(folder);
    }

    // A command whose writer writes into the run's folder; WithFolder goes before the tool to give
    // it `folder` for TMPDIR.
    std::string Command() const
    {
        const fs::path out = temp.Path() / "out";
        return "image new " + (temp.Path() / "a.recipe").string() + " " + (out / "a.png").string() + " --depfile " +
               (out / "a.d").string();
    }
    std::string WithFolder() const { return "env TMPDIR=" + folder.string(); }

    // The run folders in `folder`, each with the mode of its permissions and its files.
    struct RunFolder {
        fs::path path;
        mode_t mode;
        size_t files;
    };
    std::vector<RunFolder> RunFolders() const
    {
        std::vector<RunFolder> found;
        for (const auto& entry : fs::directory_iterator(folder)) {
            struct stat status;
            EXPECT_EQ(::lstat(entry.path().c_str(), &status), 0) << entry.path();
            size_t files = 0;
            if (S_ISDIR(status.st_mode))
                for (const auto& file : fs::directory_iterator(entry.path()))
                    files += fs::file_size(file.path()) > 0;
            found.push_back({entry.path(), status.st_mode & 07777, files});
        }
        return found;
    }

    tooltest::TempFolder temp{"vornel-writer-folder-"};
    const fs::path folder = temp.Path() / "tmp";
};

} // namespace

// A run's folder is its own (mode 0700). One killed while a writer's file waits there stays, the
// file with it, until the next run that makes its own: that run removes it, and leaves alone the
// folder of a run still going, which ends as if alone.
TEST_F(WriterFolderTest, IsTheRunsAloneAndWhatAKilledRunLeavesGoesWithTheNextRun)
{
    tooltest::StoppedRun live(Command(), kWriterFileWaits, WithFolder());
    ASSERT_TRUE(live.Stopped()) << live.Errors();
    const std::vector<RunFolder> held = RunFolders();
    ASSERT_EQ(held.size(), 1u);
    {
        tooltest::StoppedRun killed(Command(), kWriterFileWaits, WithFolder());
        ASSERT_TRUE(killed.Stopped()) << killed.Errors();
        // Killed (kill -9) as it goes out of scope.
    }
    const std::vector<RunFolder> left = RunFolders();
    ASSERT_EQ(left.size(), 2u);
    for (const RunFolder& run : left) {
        EXPECT_EQ(run.mode, 0700u) << run.path << " has mode " << std::oct << run.mode;
        EXPECT_EQ(run.files, 1u) << run.path << " holds no writer's file";
    }

    EXPECT_EQ(tooltest::RunShell(WithFolder() + " " + tooltest::kTool + " " + Command()).first, 0);
    const std::vector<RunFolder> after = RunFolders();
    ASSERT_EQ(after.size(), 1u) << "the killed run's folder, or the last run's own, is left";
    EXPECT_EQ(after[0].path, held[0].path) << "the live run's folder was removed";
    EXPECT_EQ(after[0].files, 1u);
    EXPECT_EQ(live.Finish(), 0) << live.Errors();
    EXPECT_TRUE(RunFolders().empty());
}

// TMPDIR is passed over for /tmp when another user could move the run's folder out of it and put
// a link to another of the user's folders at its name: when it is neither the user's nor root's,
// or others may write to it without the sticky bit.
TEST_F(WriterFolderTest, IsMadeOnlyInATemporaryFolderNoOtherUserCanMoveItOutOf)
{
    struct Case {
        const char* what;
        mode_t mode;
        bool others;  // another user's
        bool used;
    } cases[] = {
        {"the user's own", 0700, false, true},
        {"open to all, sticky", 01777, false, true},
        {"open to all, not sticky", 0777, false, false},
        {"open to the group, not sticky", 0770, false, false},
        {"another user's", 0700, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        // Only root can give a folder away (to nobody).
        if (c.others && (::geteuid() != 0 || ::chown(folder.c_str(), 65534, 65534) != 0))
            continue;
        tooltest::StoppedRun run(Command(), kWriterFileWaits, WithFolder());
        ASSERT_TRUE(run.Stopped()) << run.Errors();
        EXPECT_EQ(RunFolders().size(), c.used ? 1u : 0u);
        EXPECT_EQ(run.Finish(), 0) << run.Errors();
        EXPECT_TRUE(RunFolders().empty());
        ASSERT_EQ(::chown(folder.c_str(), ::geteuid(), ::getegid()), 0);
    }
}

// A temporary folder where no folder can be made (read-only, here so to the tool alone) fails the
// command with that folder and its reason, and no output is written.
TEST_F(WriterFolderTest, ThatCannotBeMadeIsNamedWithItsReason)
{
    ASSERT_TRUE(tooltest::WriteCommandInputs(temp.Path()));
    ASSERT_EQ(tooltest::RunTool("model build " + (temp.Path() / "m.txt").string() + " " +
                                (temp.Path() / "m.3dx").string())
                  .first,
              0);
    const std::string out = (temp.Path() / "out").string();
    const struct {
        std::string command, said;
    } cases[] = {
        {Command(), "vornel image: cannot write " + out + "/a.png: "},
        {"model atlas " + (temp.Path() / "m.3dx").string() + " " + (temp.Path() / "tex").string() + " " + out +
             " --page 64x64 --force",
         "vornel model atlas: cannot build the atlas: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        const auto [status, errors] = tooltest::RunShell(
            WithFolder() + " ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace -qq -o /dev/null "
                           "-e trace=mkdir,mkdirat -e inject=mkdir,mkdirat:error=EROFS " +
            tooltest::kTool + " " + c.command + " 2>&1 >/dev/null");
        EXPECT_EQ(status, 1);
        EXPECT_EQ(errors, c.said + "cannot make a folder in " + folder.string() + ": Read-only file system\n");
        EXPECT_TRUE(fs::is_empty(out));
        EXPECT_TRUE(fs::is_empty(folder));
    }
}
