// The folder of a run's own where the engine's writers write a file before it becomes an
// output: no one else's to enter, never in a temporary folder that another user could move it
// out of, named with its reason when it cannot be made or written, and gone after the next run
// however the run ended, which takes nothing else with it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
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
// folder of a run still going, which ends as if alone. In a temporary folder with the
// set-group-id bit, the folders made in it have that bit too, and are cleared all the same.
TEST_F(WriterFolderTest, IsTheRunsAloneAndWhatAKilledRunLeavesGoesWithTheNextRun)
{
    for (const mode_t above : {mode_t(0700), mode_t(02700)}) {
        SCOPED_TRACE(above & S_ISGID ? "a set-group-id temporary folder" : "a plain temporary folder");
        ASSERT_EQ(::chmod(folder.c_str(), above), 0);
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
            EXPECT_EQ(run.mode, 0700u | (above & S_ISGID)) << run.path << " has mode " << std::oct << run.mode;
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
    std::string skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        // Only root can give a folder away (to nobody).
        if (c.others && (::geteuid() != 0 || ::chown(folder.c_str(), 65534, 65534) != 0)) {
            skipped += std::string(" ") + c.what;
            continue;
        }
        tooltest::StoppedRun run(Command(), kWriterFileWaits, WithFolder());
        ASSERT_TRUE(run.Stopped()) << run.Errors();
        EXPECT_EQ(RunFolders().size(), c.used ? 1u : 0u);
        EXPECT_EQ(run.Finish(), 0) << run.Errors();
        EXPECT_TRUE(RunFolders().empty());
        ASSERT_EQ(::chown(folder.c_str(), ::geteuid(), ::getegid()), 0);
    }
    if (!skipped.empty())
        GTEST_SKIP() << "needs root to give a folder away; not tried:" << skipped;
}

// What stands at a run folder's name in the temporary folder and is not all a killed run's: a
// run clears only the plain files of the names its writers are given from a folder of the user's
// that no run holds, and the folder only once nothing else is left in it; it follows no link
// planted at such a name, and leaves another user's folder whole.
TEST_F(WriterFolderTest, ANextRunClearsOnlyWhatAKilledRunLeft)
{
    const fs::path elsewhere = temp.Path() / "elsewhere";
    // A user's names that begin as a writer's would, none of them one the writers are given.
    const std::vector<std::string> numbered = {"0", "001.jpg", "1.tar.gz", "2024.tax-return.pdf", "atlas.01.png",
                                               "atlas.7.notes.txt", "atlas.7.png.txt"};
    const struct Case {
        const char* what;
        const char* name;                // in the temporary folder
        std::vector<std::string> files;  // in it (or where the link leads), "sub/f" in a folder
        std::vector<std::string> left;   // after the run; none: the folder is gone
        bool link, others;
    } cases[] = {
        {"all a killed run's", "vornel-abc123", {"1", "12.png", "2.3dx", "3.", "atlas.0.png", "atlas.10.png"}, {},
         false, false},
        {"a user's folder of that name", "vornel-backup", {"notes.txt"}, {"notes.txt"}, false, false},
        {"a user's names that only begin as a writer's", "vornel-photos", numbered, numbered, false, false},
        {"a user's file beside a run's", "vornel-abc124", {"1.png", "notes.txt"}, {"notes.txt"}, false, false},
        {"a folder inside", "vornel-abc125", {"1.png", "3.png/4.png"}, {"3.png/4.png"}, false, false},
        {"a link at the name", "vornel-link12", {"1.png", "notes.txt"}, {"1.png", "notes.txt"}, true, false},
        {"another user's folder", "vornel-nobody", {"1.png"}, {"1.png"}, false, true},
    };
    std::string skipped;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path at = c.link ? elsewhere : folder / c.name;
        for (const std::string& file : c.files)
            ASSERT_TRUE(tooltest::WriteFile(at / file, "a user's"));
        ASSERT_EQ(::chmod(at.c_str(), 0700), 0);
        if (c.link)
            fs::create_directory_symlink(at, folder / c.name);
        // Only root can give a folder away (to nobody).
        if (c.others && (::geteuid() != 0 || ::chown(at.c_str(), 65534, 65534) != 0)) {
            skipped += std::string(" ") + c.what;
            fs::remove_all(at);
        }
    }
    EXPECT_EQ(tooltest::RunShell(WithFolder() + " " + tooltest::kTool + " " + Command()).first, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path at = c.link ? elsewhere : folder / c.name;
        if (skipped.find(c.what) != std::string::npos)
            continue;
        if (c.left.empty()) {
            EXPECT_FALSE(fs::exists(at));
            continue;
        }
        ASSERT_TRUE(fs::is_directory(at));
        std::vector<std::string> left;
        for (const auto& [file, bytes] : tooltest::FolderContents(at))
            left.push_back(file);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(fs::is_symlink(folder / c.name), c.link);
    }
    if (!skipped.empty())
        GTEST_SKIP() << "needs root to give a folder away; not tried:" << skipped;
}

// A writer that refuses its data with no reason of the system's (a model to be written as other
// than .3dx) is told by its own words, also where clearing killed runs' folders met a file of such
// a name that it could not open as a folder.
TEST_F(WriterFolderTest, AWritersOwnFailureIsNotTakenForWhatTheClearingMet)
{
    ASSERT_TRUE(tooltest::WriteCommandInputs(temp.Path()));
    const std::string command = WithFolder() + " " + tooltest::kTool + " model build " +
                                (temp.Path() / "m.txt").string() + " " + (temp.Path() / "out" / "m.bin").string() +
                                " 2>&1 >/dev/null";
    const auto alone = tooltest::RunShell(command);
    EXPECT_EQ(alone.first, 1);
    EXPECT_EQ(alone.second.find(folder.string()), std::string::npos) << alone.second;
    ASSERT_TRUE(tooltest::WriteFile(folder / "vornel-abc123", "a user's"));
    EXPECT_EQ(tooltest::RunShell(command), alone);
}

// A temporary folder where the run's folder cannot be made (read-only, here so to the tool alone),
// or where it is made but no descriptor is left to hold it, fails the command with that folder
// and the reason, and nothing is left there or written.
TEST_F(WriterFolderTest, ThatCannotBeMadeIsNamedWithItsReason)
{
    ASSERT_TRUE(tooltest::WriteCommandInputs(temp.Path()));
    ASSERT_EQ(tooltest::RunTool("model build " + (temp.Path() / "m.txt").string() + " " +
                                (temp.Path() / "m.3dx").string())
                  .first,
              0);
    const std::string out = (temp.Path() / "out").string();
    const std::string image = "image new " + (temp.Path() / "a.recipe").string() + " " + out + "/a.png";
    const std::string atlas = "model atlas " + (temp.Path() / "m.3dx").string() + " " +
                              (temp.Path() / "tex").string() + " " + out + " --page 64x64 --force";
    const std::string environment = WithFolder() + " ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" ";
    const std::string readOnly = "strace -qq -o /dev/null -e trace=mkdir,mkdirat -e inject=mkdir,mkdirat:error=EROFS";
    // No descriptor left just as the folder is opened, once made: its opening's turn among the
    // command's openat calls is read from a run traced first.
    const std::string trace = (temp.Path() / "openat.trace").string();
    tooltest::RunShell(environment + "strace -qq -o " + trace + " -e trace=openat " + tooltest::kTool + " " + image);
    fs::remove(fs::path(out) / "a.png");
    std::istringstream calls(tooltest::ReadFile(trace));
    int opening = 0;
    for (std::string call; std::getline(calls, call) && call.find(folder.string() + "/vornel-") == std::string::npos;)
        opening += call.rfind("openat(", 0) == 0;
    const std::string noDescriptor = "strace -qq -o /dev/null -e trace=openat -e inject=openat:error=EMFILE:when=" +
                                     std::to_string(opening + 1);
    const std::string made = "cannot make a folder in " + folder.string() + ": ";
    const struct {
        std::string before, command, said;
    } cases[] = {
        {readOnly, Command(), "vornel image: cannot write " + out + "/a.png: " + made + "Read-only file system\n"},
        {readOnly, atlas, "vornel model atlas: cannot build the atlas: " + made + "Read-only file system\n"},
        {noDescriptor, image, "vornel image: cannot write " + out + "/a.png: " + made + "Too many open files\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before + " " + c.command);
        const auto [status, errors] =
            tooltest::RunShell(environment + c.before + " " + tooltest::kTool + " " + c.command + " 2>&1 >/dev/null");
        EXPECT_EQ(status, 1);
        EXPECT_EQ(tooltest::ToolLines(errors), c.said);
        EXPECT_TRUE(fs::is_empty(out));
        EXPECT_TRUE(fs::is_empty(folder));
    }
}

// A writer's file that the temporary folder has no room for fails the command naming that folder;
// an output that its own disk has no room for does not, the temporary folder having room. Each
// full disk is a small one filled up, mounted for the run alone.
TEST_F(WriterFolderTest, AFullDiskIsNamedWhereItIs)
{
    if (tooltest::RunShell("unshare -rm true 2>&1").first != 0)
        GTEST_SKIP() << "needs user and mount namespaces (unshare -rm)";
    ASSERT_TRUE(tooltest::WriteCommandInputs(temp.Path()));
    const fs::path out = temp.Path() / "out";
    const std::string image = "image new " + (temp.Path() / "a.recipe").string() + " " + (out / "a.png").string();
    const std::string model = "model build " + (temp.Path() / "m.txt").string() + " " + (out / "m.3dx").string();
    const std::string atlas = "model atlas " + (out / "m.3dx").string() + " " + (temp.Path() / "tex").string() + " " +
                              out.string() + " --page 64x64 --force";
    const std::string inFolder = ": cannot write a file in " + folder.string() + ": No space left on device\n";
    const struct {
        fs::path full;
        std::string command, said;
    } cases[] = {
        {folder, image, "vornel image: cannot write " + (out / "a.png").string() + inFolder},
        {folder, atlas, "vornel model atlas: cannot write " + (out / "atlas.0.png").string() + inFolder},
        {out, image, "vornel image: cannot write " + (out / "a.png").string() + ": No space left on device\n"},
    };
    ASSERT_EQ(tooltest::RunTool(model).first, 0);
    const fs::path errors = temp.Path() / "errors";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.full.string() + " full: " + c.command);
        const std::string full = c.full.string();
        // What the run left on the full disk, its filler taken away: nothing.
        const auto [status, left] = tooltest::RunShell(
            "unshare -rm sh -c 'mount -t tmpfs -o size=4k tmpfs " + full + " && head -c 4096 /dev/zero >" + full +
            "/full && " + WithFolder() + " " + tooltest::kTool + " " + c.command + " 2>" + errors.string() +
            " >/dev/null; s=$?; rm " + full + "/full; ls -A " + full + "; exit $s'");
        EXPECT_EQ(status, 1);
        EXPECT_EQ(left, "");
        // Run as the namespace's root, the GL driver cannot make its cache in root's home, and says so.
        EXPECT_EQ(tooltest::ToolLines(tooltest::ReadFile(errors)), c.said);
    }
}
