// The commands that print, on a standard output that cannot be written: each fails with the
// system's reason instead of ending well with its text cut.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "GoldenScripts.h"
#include "ToolTestSupport.h"

namespace fs = std::filesystem;
using tooltest::RunShell;
using tooltest::RunTool;

namespace {

// Exit status and standard error of "vornel <arguments>" writing its output to /dev/full, where
// every write fails for "No space left on device".
std::pair<int, std::string> RunToolOnFullOutput(const std::string& arguments)
{
    return RunShell(tooltest::kTool + " " + arguments + " 2>&1 >/dev/full");
}

const std::string kFullOutput = "vornel: cannot write standard output: " + std::string(std::strerror(ENOSPC)) + "\n";

class StandardOutputTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (temp.Path() / name).string(); }

    tooltest::TempFolder temp{"vornel-standard-output-"};
};

} // namespace

TEST_F(StandardOutputTest, EveryPrintingCommandFailsWhenItsTextCannotBeWritten)
{
    // An entry larger than the output's buffer, so that writes fail before the last flush too.
    ASSERT_TRUE(tooltest::WriteFile(Path("data/big.txt"), std::string(100000, 'a')));
    ASSERT_TRUE(tooltest::WriteFile(Path("data/small.txt"), "small"));
    ASSERT_TRUE(tooltest::WriteFile(Path("strings.txt"), "one\ntwo\n"));
    ASSERT_TRUE(tooltest::WriteFile(Path("a.scene"), "object a\nelement e at=0,0 size=10,10\n"));
    ASSERT_TRUE(tooltest::WriteFile(Path("a.construct"), "identity A\nobject title MENU\n"));
    ASSERT_TRUE(tooltest::WriteFile(Path("a.recipe"), "size 4x4\nfill #ff0000\n"));
    ASSERT_TRUE(tooltest::WriteFile(Path("tone.recipe"), "rate 8000\nlength 0.1\ntone 0 0.1 sine 440\n"));
    fs::create_directories(Path("scene"));
    fs::create_directories(Path("construct"));
    for (const std::string& made :
         {"pack create " + Path("a.pak") + " " + Path("data"), "strings build " + Path("strings.txt") + " " + Path("s.raw"),
          "scene build " + Path("a.scene") + " " + Path("scene") + " --base A --number 1",
          "construct build " + Path("a.construct") + " " + Path("construct/a.raw"),
          "image new " + Path("a.recipe") + " " + Path("a.png"), "sound new " + Path("tone.recipe") + " " + Path("a.wav"),
          "devflags write " + Path("flags") + " --developer 1", "model shape 40 " + Path("box.3dx")})
        ASSERT_EQ(RunTool(made).first, 0) << made;
    const std::string golden = goldentest::kGolden.string();

    const std::string kCommands[] = {
        "help",
        "help pack",
        "pack --help",
        "version",
        "pack list " + Path("a.pak"),
        "pack cat " + Path("a.pak") + " big.txt",
        "pack cat " + Path("a.pak") + " small.txt",
        "strings dump " + Path("s.raw"),
        "scene dump " + Path("scene/A_object_1.raw"),
        "construct dump " + Path("construct/a.raw"),
        "image info " + Path("a.png"),
        "sound info " + Path("a.wav"),
        "devflags show " + Path("flags"),
        "model info " + Path("box.3dx") + " --vertices",
        "model shape 40 " + Path("box2.3dx"),
        "script dump " + golden + "/if_chains.script",
        // A run that flushes each line it prints.
        "script run " + golden + "/if_chains.script --call main",
    };
    for (const std::string& command : kCommands) {
        SCOPED_TRACE(command);
        const auto [printed, text] = RunTool(command);
        ASSERT_EQ(printed, 0);
        ASSERT_FALSE(text.empty());
        const auto [status, errors] = RunToolOnFullOutput(command);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(errors, kFullOutput);
    }
}

TEST_F(StandardOutputTest, AFailedCommandKeepsItsMessageAndStatus)
{
    ASSERT_TRUE(tooltest::WriteFile(Path("data/big.txt"), std::string(100000, 'a')));
    ASSERT_TRUE(tooltest::WriteFile(Path("data/small.txt"), "small"));
    ASSERT_EQ(RunTool("pack create " + Path("a.pak") + " " + Path("data")).first, 0);
    // The second entry cut short: the first is listed before the damage is found.
    const std::string pack = tooltest::ReadFile(Path("a.pak"));
    ASSERT_TRUE(tooltest::WriteFile(Path("a.pak"), pack.substr(0, pack.size() - 2)));
    const auto [listed, text] = RunTool("pack list " + Path("a.pak"));
    ASSERT_EQ(listed, 1);
    ASSERT_EQ(text, "big.txt\t100000\n");

    const auto [status, errors] = RunToolOnFullOutput("pack list " + Path("a.pak"));
    EXPECT_EQ(status, 1);
    EXPECT_EQ(errors, "vornel pack: " + Path("a.pak") + " is damaged\n" + kFullOutput);
    // A wrong command line keeps its status.
    EXPECT_EQ(RunToolOnFullOutput("pack list").first, 2);
}

TEST_F(StandardOutputTest, AClosedOutputFailsOnlyACommandThatPrints)
{
    ASSERT_TRUE(tooltest::WriteFile(Path("a.recipe"), "size 4x4\nfill #ff0000\n"));
    EXPECT_EQ(RunShell(tooltest::kTool + " image new " + Path("a.recipe") + " " + Path("a.png") + " 2>&1 >&-"),
              std::make_pair(0, std::string()));
    EXPECT_TRUE(fs::exists(Path("a.png")));
    EXPECT_EQ(RunShell(tooltest::kTool + " version 2>&1 >&-"),
              std::make_pair(1, "vornel: cannot write standard output: " + std::string(std::strerror(EBADF)) + "\n"));
}

TEST_F(StandardOutputTest, AReaderThatLeftEndsTheToolAsBefore)
{
    // A pipe whose reader has gone: the tool dies of the signal, as a program that prints
    // does; with the signal ignored the write fails and says so.
    const std::string fifo = Path("pipe");
    const std::string gone = "exec 3<>" + fifo + " 4>" + fifo + " 3<&-; ";
    ASSERT_EQ(RunShell("mkfifo " + fifo).first, 0);
    EXPECT_EQ(RunShell(gone + "env --default-signal=PIPE " + tooltest::kTool + " help >&4 2>/dev/null; echo $?"),
              std::make_pair(0, std::string("141\n")));
    EXPECT_EQ(RunShell(gone + "env --ignore-signal=PIPE " + tooltest::kTool + " help 2>&1 >&4"),
              std::make_pair(1, "vornel: cannot write standard output: " + std::string(std::strerror(EPIPE)) + "\n"));
}
