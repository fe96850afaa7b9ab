// The files every writer of the tool makes beside its outputs: a link planted where one goes is
// never written through, and what a run clears beside an output is only what killed runs of the
// tool left there, never a user's file nor a live run's, in this process namespace or another.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "GoldenScripts.h"
#include "ToolTestSupport.h"

namespace fs = std::filesystem;
using tooltest::RunShell;
using tooltest::RunTool;

namespace {

// The names beside an output that a run of process id `pid` (a shell word) could give its
// files: its temporary file and its old output's kept copy, as this tool and as earlier tools
// named them. A user sharing the folder can foresee them all.
std::vector<std::string> ForeseeableNames(const fs::path& output, const std::string& pid)
{
    const std::string stem = output.stem().string(), extension = output.extension().string();
    std::vector<std::string> names;
    for (const char* kind : {".~vornel-partial-", ".~vornel-previous-", ".partial", ".previous"})
        names.push_back((output.parent_path() / (stem + kind)).string() + "'" + pid + "'" + extension);
    return names;
}

// A process id no process has any more.
std::string EndedProcess()
{
    const std::string said = RunShell("sh -c 'echo $$'").second;
    return said.substr(0, said.find('\n'));
}

// The tool's own files beside the outputs in the folder: its runs' temporary files and kept
// copies.
std::set<fs::path> RunsFiles(const fs::path& folder)
{
    std::set<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".~vornel-") != std::string::npos)
            files.insert(entry.path());
    return files;
}

} // namespace

TEST(TemporaryFiles, ALinkPlantedWhereAWriterPutsItsFilesIsNeverWrittenThrough)
{
    tooltest::TempFolder temp("vornel-planted-links-");
    const fs::path in = temp.Path() / "in", out = temp.Path() / "out";
    const auto path = [&](const fs::path& folder, const std::string& name) { return (folder / name).string(); };
    const fs::path victim = temp.Path() / "victim.txt";
    ASSERT_TRUE(tooltest::WriteFile(victim, "a file of the user's, outside the output folder\n"));
    ASSERT_TRUE(tooltest::WriteCommandInputs(in));
    for (const fs::path& folder : {out / "scene", out / "c"})
        fs::create_directories(folder);
    const std::string face = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const std::string staging = std::string(VORNEL_BINARY_DIR) + "/sample_staging";

    // Every way the tool writes: the engine's writers (pictures, models, fonts, pages, scripts),
    // the tool's own streams (packs, sounds, videos, depfiles) and the whole-file writer; one file
    // or several put in place together.
    const std::string kCommands[] = {
        "image new " + path(in, "a.recipe") + " " + path(out, "a.png") + " --depfile " + path(out, "a.d"),
        "image convert " + path(in, "tex/a.png") + " " + path(out, "b.jpg"),
        "settings scramble " + path(in, "settings.ini") + " " + path(out, "s.bin"),
        "pack create " + path(out, "d.pak") + " " + path(in, "data"),
        "sound new " + path(in, "t.wav.recipe") + " " + path(out, "t.wav"),
        "model build " + path(in, "m.txt") + " " + path(out, "m.3dx"),
        "model atlas " + path(out, "m.3dx") + " " + path(in, "tex") + " " + path(out, "atlas") +
            " --page 64x64 --force",
        "font render " + face + " 30 3 " + path(out, "fonts"),
        "font build " + face + " 40 " + path(out, "charset") + " --text fr:" + path(in, "fr.txt"),
        "construct build " + path(in, "a.construct") + " " + path(out, "c/a.raw"),
        "scene build " + path(in, "a.scene") + " " + path(out, "scene") + " --base A --number 1",
        "script compile " + (goldentest::kGolden / "arithmetic.script").string() + " " + path(out, "a.image"),
        "devflags write " + path(out, "prefetch.params") + " --developer 1",
        "strings build " + path(in, "fr.txt") + " " + path(out, "s.raw"),
        "particles show " + staging + " " + path(out, "particles.png"),
    };
    for (const std::string& command : kCommands) {
        SCOPED_TRACE(command);
        const auto before = tooltest::FolderContents(temp.Path());
        ASSERT_EQ(RunTool(command).first, 0);
        // The files this command writes, and what the run writing them over their old versions
        // puts there.
        std::vector<std::string> written;
        for (const auto& [name, bytes] : tooltest::FolderContents(temp.Path()))
            if (before.count(name) == 0)
                written.push_back(name);
        ASSERT_FALSE(written.empty());
        ASSERT_EQ(RunTool(command).first, 0);
        const auto expected = tooltest::FolderContents(temp.Path());

        std::string plant;
        for (const std::string& name : written)
            for (const std::string& link : ForeseeableNames(temp.Path() / name, "$$"))
                plant += "ln -s " + victim.string() + " '" + link + "' && ";
        const auto [status, errors] = RunShell(plant + "exec " + tooltest::kTool + " " + command + " 2>&1");
        EXPECT_EQ(status, 0) << errors;
        EXPECT_TRUE(tooltest::ReadFile(victim) == "a file of the user's, outside the output folder\n")
            << "the file outside the output folder was written through a link";
        // The links stay as planted; apart from them, the outputs are what the run writes.
        for (const auto& entry : fs::recursive_directory_iterator(temp.Path()))
            if (entry.is_symlink()) {
                EXPECT_EQ(fs::read_symlink(entry.path()), victim) << entry.path();
                fs::remove(entry.path());
            }
        EXPECT_TRUE(tooltest::FolderContents(temp.Path()) == expected) << "an output is not the command's";
    }
}

// Beside an output, the files a run clears and those it leaves: a user's file named like the
// files of a run (of this tool, of its earlier versions, of the game's own writer of saves), a
// file of a live run (holding its files, here from another process namespace, where its process
// id names no process), what a killed run left.
TEST(TemporaryFiles, ARunClearsOnlyWhatKilledRunsLeftBesideItsOutput)
{
    tooltest::TempFolder temp("vornel-leftovers-");
    const fs::path out = temp.Path() / "out";
    ASSERT_TRUE(tooltest::WriteFile(temp.Path() / "a.recipe", "size 4x4\nfill #ff0000\n"));
    ASSERT_TRUE(tooltest::WriteFile(temp.Path() / "s.txt", "one\ntwo\n"));
    // Outputs of one file: written by an engine's writer (the picture), and whole from memory (the
    // string table).
    const struct {
        std::string command;
        fs::path output;
    } kCases[] = {
        {"image new " + (temp.Path() / "a.recipe").string() + " " + (out / "title.png").string(), out / "title.png"},
        {"strings build " + (temp.Path() / "s.txt").string() + " " + (out / "s.raw").string(), out / "s.raw"},
    };
    fs::create_directories(out);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.command);
        const std::string stem = c.output.stem().string(), extension = c.output.extension().string();
        const auto beside = [&](const std::string& name) { return out / (stem + name + extension); };
        ASSERT_EQ(RunTool(c.command).first, 0);
        const std::string ended = EndedProcess();
        const fs::path user[] = {beside(".previous" + ended), beside(".partial" + ended), beside(".previous2024"),
                                 out / (c.output.filename().string() + ".tmp-1-2")};
        for (const fs::path& file : user)
            ASSERT_TRUE(tooltest::WriteFile(file, "the user's"));
        const fs::path live[] = {beside(".~vornel-partial-" + ended), beside(".~vornel-previous-" + ended)};
        std::vector<int> held;
        for (const fs::path& file : live) {
            ASSERT_TRUE(tooltest::WriteFile(file, "a live run's"));
            held.push_back(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
            ASSERT_EQ(::flock(held.back(), LOCK_EX), 0);
        }
        const fs::path killed[] = {beside(".~vornel-partial-12345"), beside(".~vornel-previous-abc")};
        for (const fs::path& file : killed)
            ASSERT_TRUE(tooltest::WriteFile(file, "a killed run's"));
        // Named as a killed run's file, a link is not one.
        const fs::path link = beside(".~vornel-partial-9");
        fs::create_symlink(temp.Path() / "a.recipe", link);

        ASSERT_EQ(RunTool(c.command).first, 0);
        for (const fs::path& file : user)
            EXPECT_EQ(tooltest::ReadFile(file), "the user's") << file;
        for (const fs::path& file : live)
            EXPECT_EQ(tooltest::ReadFile(file), "a live run's") << file;
        for (const fs::path& file : killed)
            EXPECT_FALSE(fs::exists(file)) << file;
        EXPECT_TRUE(fs::is_symlink(link));
        for (int fd : held)
            ::close(fd);

        // Once the run holding them has ended, its files are a killed run's.
        ASSERT_EQ(RunTool(c.command).first, 0);
        for (const fs::path& file : live)
            EXPECT_FALSE(fs::exists(file)) << file;
        fs::remove(link);
    }
}

TEST(TemporaryFiles, AKilledRunsOldCopyIsPutBackWhenTheOutputsNameIsMissing)
{
    tooltest::TempFolder temp("vornel-put-back-");
    ASSERT_TRUE(tooltest::WriteFile(temp.Path() / "settings.ini", "[GAME]\nLEVEL=4\n"));
    const fs::path output = temp.Path() / "out" / "s.bin";
    const fs::path kept = temp.Path() / "out" / "s.~vornel-previous-77.bin";
    ASSERT_TRUE(tooltest::WriteFile(kept, "the old output"));
    // The run fails after clearing (the disk is full): what it put back is all there is.
    EXPECT_EQ(tooltest::RunToolOnFullDisk("settings scramble " + (temp.Path() / "settings.ini").string() + " " +
                                          output.string())
                  .first,
              1);
    EXPECT_EQ(tooltest::ReadFile(output), "the old output");
    EXPECT_FALSE(fs::exists(kept));
}

// Two runs on one output at once, the first stopped part-way: the second leaves the first's files
// alone, and the first goes on to its end as if alone.
TEST(TemporaryFiles, ALiveRunsTemporaryFileIsLeftToItByAnotherRun)
{
    tooltest::TempFolder temp("vornel-live-temporary-");
    ASSERT_TRUE(tooltest::WriteFile(temp.Path() / "s.txt", "one\ntwo\n"));
    const fs::path out = temp.Path() / "out";
    fs::create_directories(out);
    const std::string command = "strings build " + (temp.Path() / "s.txt").string() + " " + (out / "s.raw").string();
    ASSERT_EQ(RunTool(command).first, 0);
    const std::string output = tooltest::ReadFile(out / "s.raw");

    // Stopped with its temporary file written and synced, before it takes the output's name.
    tooltest::StoppedRun first(command, "-e trace=fsync -e inject=fsync:signal=STOP:when=1");
    ASSERT_TRUE(first.Stopped()) << first.Errors();
    const std::set<fs::path> held = RunsFiles(out);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(RunTool(command).first, 0);
    EXPECT_TRUE(RunsFiles(out) == held) << "the live run's temporary file was cleared";
    EXPECT_EQ(first.Finish(), 0) << first.Errors();
    EXPECT_TRUE(RunsFiles(out).empty());
    EXPECT_EQ(tooltest::ReadFile(out / "s.raw"), output);
}

// Each run that keeps the old output while it puts its own in place holds its kept copy until it
// ends, also when another run keeps the same old file: a run ending lets go of its own copy only.
TEST(TemporaryFiles, EachRunHoldsTheOldOutputItKeepsUntilItEnds)
{
    tooltest::TempFolder temp("vornel-live-kept-");
    ASSERT_TRUE(tooltest::WriteFile(temp.Path() / "a.recipe", "size 2x2\nfill #ff0000\n"));
    const fs::path out = temp.Path() / "out";
    fs::create_directories(out);
    // The depfile is put in place before the picture, its old file kept meanwhile.
    const std::string command = "image new " + (temp.Path() / "a.recipe").string() + " " + (out / "a.png").string() +
                                " --depfile " + (out / "a.d").string();
    ASSERT_EQ(RunTool(command).first, 0);
    const auto output = tooltest::FolderContents(out);

    // Each stopped once it has kept the old depfile by a second name.
    const std::string kept = "-e trace=link -e inject=link:signal=STOP:when=1";
    tooltest::StoppedRun first(command, kept);
    ASSERT_TRUE(first.Stopped()) << first.Errors();
    tooltest::StoppedRun second(command, kept);
    ASSERT_TRUE(second.Stopped()) << second.Errors();
    EXPECT_EQ(first.Finish(), 0) << first.Errors();
    // The second run's temporary files and its kept copy.
    const std::set<fs::path> held = RunsFiles(out);
    ASSERT_EQ(std::count_if(held.begin(), held.end(),
                            [](const fs::path& file) {
                                return file.filename().string().find(".~vornel-previous-") != std::string::npos;
                            }),
              1);

    EXPECT_EQ(RunTool(command).first, 0);
    EXPECT_TRUE(RunsFiles(out) == held) << "the live run's kept copy or temporary files were cleared";
    EXPECT_EQ(second.Finish(), 0) << second.Errors();
    EXPECT_TRUE(tooltest::FolderContents(out) == output);
}

// A killed run's kept copy is put back where the output's name is missing, never over an output
// that a run has placed meanwhile: the run putting it back, stopped there, then fails (its disk
// full), and the output stays the other run's.
TEST(TemporaryFiles, AKilledRunsOldCopyIsNeverPutBackOverAnOutputPlacedMeanwhile)
{
    tooltest::TempFolder temp("vornel-put-back-race-");
    ASSERT_TRUE(tooltest::WriteFile(temp.Path() / "s.txt", "the new output\n"));
    const fs::path output = temp.Path() / "out" / "s.raw";
    const fs::path kept = temp.Path() / "out" / "s.~vornel-previous-77.raw";
    ASSERT_TRUE(tooltest::WriteFile(kept, "the old output"));
    const std::string command = "strings build " + (temp.Path() / "s.txt").string() + " " + output.string();

    // Stopped once it holds the killed run's copy, before it puts it back.
    tooltest::StoppedRun putting(command, "-e trace=flock -e inject=flock:signal=STOP:when=1",
                                 "prlimit --fsize=0 env --default-signal=XFSZ");
    ASSERT_TRUE(putting.Stopped()) << putting.Errors();
    ASSERT_EQ(RunTool(command).first, 0);
    const std::string placed = tooltest::ReadFile(output);
    ASSERT_NE(placed, "the old output");
    EXPECT_EQ(putting.Finish(), 1) << putting.Errors();
    EXPECT_EQ(tooltest::ReadFile(output), placed);
}

// Two runs on one output from different inputs, the first stopped just after its first move
// while the second runs whole: both succeed, the first's move stands, and it never undoes the
// second's files nor takes them for a swap. Each file is then whole and the later move's, so
// that the picture can be the first's beside the second's depfile. One that then fails puts back
// no old file over the other's and says so.
TEST(TemporaryFiles, TwoRunsOnOneOutputLeaveEachFileWholeFromTheLaterMove)
{
    tooltest::TempFolder temp("vornel-two-runs-");
    ASSERT_TRUE(tooltest::WriteFile(temp.Path() / "part.recipe", "size 1x1\nfill #0000ff\n"));
    // Each run's inputs: the second's depfile names one more input.
    const auto inputs = [&](const std::string& text, const std::string& picture) {
        return tooltest::WriteFile(temp.Path() / "s.txt", text) &&
               tooltest::WriteFile(temp.Path() / "a.recipe", "size 2x2\n" + picture);
    };
    const auto firsts = [&] { return inputs("first\n", "fill #00ff00\n"); };
    const auto seconds = [&] { return inputs("second\n", "fill #ff0000\npicture part.recipe 0 0\n"); };
    const std::string after = "-e trace=rename -e inject=rename:signal=STOP:when=1";
    const std::string failing = "-e trace=rename -e inject=rename:error=EIO:signal=STOP:when=2";
    const std::string holds = ": " + std::string(std::strerror(EIO)) + "; %/a.d holds another's new file\n";
    const struct {
        bool together;       // the picture and its depfile, else a string table alone
        bool overOld;        // over an earlier output, else where none was
        std::string stop;    // strace's options stopping the first run
        int status;          // the first run's
        std::string says;    // in its failure
        const char* firsts;  // the file the first run moves last, after the second's
    } kCases[] = {
        {false, true, after, 0, "", ""},
        {true, true, after, 0, "", "a.png"},
        // The picture's rename fails as the first run goes on, its depfile being the second's.
        {true, true, failing, 1, holds, ""},
        {true, false, failing, 1, holds, ""},
    };
    for (size_t k = 0; k < std::size(kCases); ++k) {
        const auto& c = kCases[k];
        SCOPED_TRACE(k);
        const fs::path out = temp.Path() / std::to_string(k);
        fs::create_directories(out);
        const std::string command =
            c.together ? "image new " + (temp.Path() / "a.recipe").string() + " " + (out / "a.png").string() +
                             " --depfile " + (out / "a.d").string()
                       : "strings build " + (temp.Path() / "s.txt").string() + " " + (out / "s.raw").string();
        ASSERT_TRUE(inputs("old\n", "fill #ff0000\n"));
        if (c.overOld) {
            ASSERT_EQ(RunTool(command).first, 0);
        }
        const auto old = tooltest::FolderContents(out);
        // What each run writes alone.
        std::map<std::string, std::string> alone[2];
        for (int run = 0; run < 2; ++run) {
            ASSERT_TRUE(run == 0 ? firsts() : seconds());
            ASSERT_EQ(RunTool(command).first, 0);
            alone[run] = tooltest::FolderContents(out);
            ASSERT_NE(alone[run], old);
        }
        ASSERT_NE(alone[0], alone[1]);
        fs::remove_all(out);
        fs::create_directories(out);
        for (const auto& [name, bytes] : old)
            ASSERT_TRUE(tooltest::WriteFile(out / name, bytes));

        ASSERT_TRUE(firsts());
        tooltest::StoppedRun first(command, c.stop);
        ASSERT_TRUE(first.Stopped()) << first.Errors();
        ASSERT_TRUE(seconds());
        EXPECT_EQ(RunTool(command).first, 0);
        EXPECT_EQ(first.Finish(), c.status) << first.Errors();
        std::string says = c.says;
        if (!says.empty())
            says.replace(says.find('%'), 1, out.string());
        EXPECT_NE(first.Errors().find(says), std::string::npos) << first.Errors();
        std::map<std::string, std::string> later = alone[1];
        if (*c.firsts)
            later[c.firsts] = alone[0].at(c.firsts);
        EXPECT_TRUE(tooltest::FolderContents(out) == later)
            << "a file is not the later move's, an old file is back, or a file was left beside";
    }
}

// A run clearing a killed run's second name of the old output holds that file a moment: a run
// keeping it then meanwhile keeps a whole copy of its own, which it puts back when it fails.
TEST(TemporaryFiles, AnOldOutputHeldByARunClearingLeftoversIsKeptByACopy)
{
    tooltest::TempFolder temp("vornel-kept-copy-");
    const fs::path out = temp.Path() / "out";
    fs::create_directories(out);
    ASSERT_TRUE(tooltest::WriteFile(temp.Path() / "a.recipe", "size 2x2\nfill #ff0000\n"));
    const std::string command = "image new " + (temp.Path() / "a.recipe").string() + " " + (out / "a.png").string() +
                                " --depfile " + (out / "a.d").string();
    ASSERT_EQ(RunTool(command).first, 0);
    // The new depfile names one more input; its picture's rename fails on a folder in its place.
    ASSERT_TRUE(tooltest::WriteFile(temp.Path() / "part.recipe", "size 1x1\nfill #0000ff\n"));
    ASSERT_TRUE(tooltest::WriteFile(temp.Path() / "a.recipe", "size 2x2\nfill #ff0000\npicture part.recipe 0 0\n"));
    fs::remove(out / "a.png");
    ASSERT_TRUE(tooltest::WriteFile(out / "a.png" / "kept", "kept"));
    const auto before = tooltest::FolderContents(out);

    const int held = ::open((out / "a.d").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const auto [status, errors] = RunTool(command, true);
    ::close(held);
    EXPECT_EQ(status, 1);
    EXPECT_NE(errors.find("cannot write " + (out / "a.png").string() + ": " + std::strerror(EISDIR) + "\n"),
              std::string::npos)
        << errors;
    EXPECT_TRUE(tooltest::FolderContents(out) == before) << "the old depfile was not put back whole";
}
