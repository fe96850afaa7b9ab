// Every writer of the tool on a full disk: it fails at its write, naming the file and the
// system's reason, the output written before stays as it was and nothing is left beside it.
// An output of several files stays whole too when the disk fills or a rename fails part-way;
// traced, each file is on the disk before it takes its name, and a run killed at any rename
// leaves every name whole and the naming file old, and its rerun nothing but the new output.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ToolTestSupport.h"
#include "Vornel3D/C3DTextureRaw.h"
#include "VornelUtils/UtilsString.h"
#include "VornelUtils/WorldData.h"

namespace fs = std::filesystem;
using tooltest::RunTool;

TEST(FullDisk, EveryWriterKeepsTheOldOutputAndLeavesNothingBeside)
{
    tooltest::TempFolder temp("vornel-full-disk-");
    const fs::path folder = temp.Path();
    const auto path = [&](const std::string& name) { return (folder / name).string(); };
    ASSERT_TRUE(tooltest::WriteFile(folder / "data" / "a.txt", std::string(20000, 'a')));
    ASSERT_TRUE(tooltest::WriteFile(folder / "settings.ini", "[GAME]\nLEVEL=4\n"));
    ASSERT_TRUE(tooltest::WriteFile(folder / "s.txt", "one\ntwo\n"));
    WorldData world{};
    world.dataPathWord = -1;
    std::vector<uint8_t> pixels(64 * 64 * 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 7);
    C3DTextureRaw image(&world);
    ASSERT_EQ(image.SetPixelsCopy(64, 64, 24, pixels.data()), kStatusOk);
    ASSERT_EQ(image.SaveToFile(UtilsString_FromUtf8(path("in.jpg").c_str()).c_str(), false), kStatusOk);
    image.Release();
    // A model of one textured quad, for the atlas.
    fs::create_directories(folder / "tex");
    ASSERT_EQ(image.SetPixelsCopy(64, 64, 24, pixels.data()), kStatusOk);
    ASSERT_EQ(image.SaveToFile(UtilsString_FromUtf8(path("tex/a.png").c_str()).c_str(), false), kStatusOk);
    image.Release();
    ASSERT_TRUE(tooltest::WriteFile(folder / "m.txt", tooltest::TexturedQuadModel()));
    ASSERT_EQ(RunTool("model build " + path("m.txt") + " " + path("m.3dx")).first, 0);
    ASSERT_EQ(RunTool("video new " + path("in.ogv") + " 64x32 4 1 --channels 1 --rate 8000").first, 0);
    fs::create_directories(folder / "out");
    const char* kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    ASSERT_TRUE(fs::exists(kFace)) << "fonts-dejavu-core";
    const std::string staging = std::string(VORNEL_BINARY_DIR) + "/sample_staging";

    // Each command with the file its failure names, and whether an engine's writer writes it, in
    // the run's own folder first: that folder is named then.
    const struct {
        std::string command, file;
        bool writer;
    } kCases[] = {
        {"pack create " + path("out/data.pak") + " " + path("data"), path("out/data.pak"), false},
        {"settings scramble " + path("settings.ini") + " " + path("out/settings.bin"), path("out/settings.bin"), false},
        {"strings build " + path("s.txt") + " " + path("out/s.raw"), path("out/s.raw"), false},
        {"image convert " + path("in.jpg") + " " + path("out/picture.png"), path("out/picture.png"), true},
        {"font render " + std::string(kFace) + " 30 3 " + path("out/fonts"),
         path("out/fonts/DejaVuSans.ttf.1024x256.30.3.glyph"), true},
        {"font show " + path("out/fonts/DejaVuSans.ttf.1024x256.30.3.glyph") + " text " + path("out/text.png"),
         path("out/text.png"), true},
        {"particles show " + staging + " " + path("out/particles.png"), path("out/particles.png"), true},
        {"model atlas " + path("m.3dx") + " " + path("tex") + " " + path("out/atlas") + " --page 64x64 --force",
         path("out/atlas/atlas.0.png"), true},
        {"video frames " + path("in.ogv") + " " + path("out/frames"), path("out/frames/frame_00000.png"), true},
    };
    const std::string reason = std::strerror(EFBIG);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.command);
        ASSERT_EQ(RunTool(c.command).first, 0);
        const auto before = tooltest::FolderContents(folder);
        const auto [status, errors] = tooltest::RunToolOnFullDisk(c.command);
        EXPECT_EQ(status, 1);
        // The write that failed, with the system's reason (not a status of the engine's).
        EXPECT_NE(errors.find("cannot write"), std::string::npos) << errors;
        EXPECT_NE(errors.find(c.file + ": " + (c.writer ? tooltest::InWritersFolder(reason) : reason) + "\n"),
                  std::string::npos)
            << errors;
        EXPECT_TRUE(tooltest::FolderContents(folder) == before)
            << "the old output was replaced or a file was left beside it";
    }
}

namespace {

// A face that `font build` fits its charset's glyphs from.
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// An output of several files that a command replaces whole or keeps whole, as an old output
// from one set of inputs is overwritten from a larger one.
struct WholeOutput {
    const char* name;
    // Writes the inputs of the old output, or the new one's, into the folder.
    void (*inputs)(const fs::path& in, bool renewed);
    // The command line writing the output from the folder `in` into the folder `out`.
    std::string (*command)(const fs::path& in, const fs::path& out);
    const char* first;  // the file the command writes first
    const char* over;   // the first later file of the new output too large for a limit the first fits
    const char* last;   // the file naming the others, which the command puts in place last
    bool written;       // `over` by an engine's writer, in the run's own folder first
};

void PrintTo(const WholeOutput& output, std::ostream* out)
{
    *out << output.name;
}

void Inputs(const fs::path& file, const std::string& text)
{
    ASSERT_TRUE(tooltest::WriteFile(file, text));
}

const WholeOutput kWholeOutputs[] = {
    {"SceneBuild",
     [](const fs::path& in, bool renewed) {
         std::string scene = "object a\n";
         for (int e = 0; e < (renewed ? 300 : 1); ++e)
             scene += "element e" + std::to_string(e) + " at=" + std::to_string(e) + ",0 size=10,10\n";
         Inputs(in / "a.scene", scene);
     },
     [](const fs::path& in, const fs::path& out) {
         return "scene build " + (in / "a.scene").string() + " " + out.string() + " --base A --number 1";
     },
     "A_object_1.raw", "A_object_1.obj.3dx", "A_object_1.raw", false},
    {"ConstructBuild",
     [](const fs::path& in, bool renewed) {
         std::string construct = "identity A\nobject title MENU\n";
         for (int label = 0; label < (renewed ? 100 : 1); ++label)
             construct += "label l" + std::to_string(label) + " 0 0 0 0 @hall@key @hall@book @hall@apple\n";
         Inputs(in / "a.construct", construct + (renewed ? "object hall EXPLO\n" : ""));
     },
     [](const fs::path& in, const fs::path& out) {
         return "construct build " + (in / "a.construct").string() + " " + (out / "a.raw").string();
     },
     "a.raw", "groups/_labels_groups.raw", "a.raw", false},
    {"FontBuild",
     [](const fs::path& in, bool renewed) {
         // Letters past ASCII, which the charset maps.
         Inputs(in / "fr.txt", renewed ? "Où est la clé ? Ça, à côté du château." : "Oui");
     },
     [](const fs::path& in, const fs::path& out) {
         return "font build " + kDejaVu + " 40 " + out.string() + " --text fr:" + (in / "fr.txt").string();
     },
     "charset.charset", "charset.0.png", "charset.charset", true},
    {"ImageNewWithDepfile",
     [](const fs::path& in, bool renewed) {
         // Parts with long names make the depfile outgrow the small picture.
         std::string recipe = std::string("size 2x2\nfill ") + (renewed ? "#00ff00" : "#ff0000") + "\n";
         for (int part = 0; part < (renewed ? 8 : 0); ++part) {
             const std::string name = "part" + std::to_string(part) + std::string(150, 'p') + ".recipe";
             Inputs(in / name, "size 1x1\nfill #0000ff\n");
             recipe += "picture " + name + " 0 0\n";
         }
         Inputs(in / "a.recipe", recipe);
     },
     [](const fs::path& in, const fs::path& out) {
         return "image new " + (in / "a.recipe").string() + " " + (out / "a.png").string() + " --depfile " +
                (out / "a.d").string();
     },
     "a.png", "a.d", "a.png", false},
};

class WholeOutputTest : public ::testing::TestWithParam<WholeOutput> {
protected:
    // The old output written from the old inputs into `out`, and the inputs made new.
    void WriteOldOutput()
    {
        fs::create_directories(out);
        GetParam().inputs(in, false);
        ASSERT_EQ(RunTool(GetParam().command(in, out)).first, 0);
        GetParam().inputs(in, true);
    }

    // What the command writes over the old output, which is then put back.
    std::map<std::string, std::string> NewOutput()
    {
        const auto old = tooltest::FolderContents(out);
        EXPECT_EQ(RunTool(GetParam().command(in, out)).first, 0);
        const auto renewed = tooltest::FolderContents(out);
        Restore(old);
        return renewed;
    }

    void Restore(const std::map<std::string, std::string>& files)
    {
        fs::remove_all(out);
        fs::create_directories(out);
        for (const auto& [name, bytes] : files)
            ASSERT_TRUE(tooltest::WriteFile(out / name, bytes));
    }

    tooltest::TempFolder temp{"vornel-whole-output-"};
    const fs::path in = temp.Path() / "in";
    const fs::path out = temp.Path() / "out";
};

TEST_P(WholeOutputTest, ADiskWithRoomForTheFirstFileOnlyKeepsTheOldOutput)
{
    const WholeOutput& output = GetParam();
    ASSERT_NO_FATAL_FAILURE(WriteOldOutput());
    // The new output written whole elsewhere (a folder name as long as the output's, for the
    // depfile that names it) gives the limit: its first file fits, the later one does not.
    const fs::path elsewhere = temp.Path() / "new";
    fs::create_directories(elsewhere);
    ASSERT_EQ(RunTool(output.command(in, elsewhere)).first, 0);
    const uintmax_t blocks = (fs::file_size(elsewhere / output.first) + 511) / 512;
    ASSERT_GT(fs::file_size(elsewhere / output.over), blocks * 512);
    ASSERT_TRUE(tooltest::ReadFile(elsewhere / output.first) != tooltest::ReadFile(out / output.first))
        << "the first file would not show that it was replaced";
    const auto before = tooltest::FolderContents(out);

    const auto [status, errors] = tooltest::RunToolWithFileLimit(output.command(in, out), blocks);
    EXPECT_EQ(status, 1);
    const std::string reason = std::strerror(EFBIG);
    EXPECT_NE(errors.find("cannot write " + (out / output.over).string() + ": " +
                          (output.written ? tooltest::InWritersFolder(reason) : reason) + "\n"),
              std::string::npos)
        << errors;
    EXPECT_TRUE(tooltest::FolderContents(out) == before)
        << "an old file was replaced, or a file was left beside them";
}

TEST_P(WholeOutputTest, ALastRenameThatFailsKeepsTheOldOutput)
{
    const WholeOutput& output = GetParam();
    ASSERT_NO_FATAL_FAILURE(WriteOldOutput());
    // A folder where the last file goes: every other file is in place when its rename fails.
    const fs::path last = out / output.last;
    fs::remove(last);
    ASSERT_TRUE(tooltest::WriteFile(last / "kept", "kept"));
    const auto before = tooltest::FolderContents(out);

    const auto [status, errors] = RunTool(output.command(in, out), true);
    EXPECT_EQ(status, 1);
    EXPECT_NE(errors.find("cannot write " + last.string() + ": " + std::strerror(EISDIR) + "\n"), std::string::npos)
        << errors;
    EXPECT_TRUE(tooltest::FolderContents(out) == before)
        << "an old file was replaced, or a file was left beside them";
}

// The same path however the tool or the trace spelled it.
std::string Canonical(const std::string& path)
{
    std::error_code error;
    return fs::weakly_canonical(path, error).string();
}

// The renames of a traced run, each as its new name.
std::vector<std::string> Renamed(const std::vector<tooltest::TracedCall>& calls)
{
    std::vector<std::string> named;
    for (const tooltest::TracedCall& call : calls)
        if (call.name == "rename" && call.paths.size() == 2)
            named.push_back(Canonical(call.paths[1]));
    return named;
}

TEST_P(WholeOutputTest, EachFileIsOnTheDiskBeforeItTakesItsNameTheNamingFileLast)
{
    const WholeOutput& output = GetParam();
    ASSERT_NO_FATAL_FAILURE(WriteOldOutput());
    const auto before = tooltest::FolderContents(out);
    const tooltest::TracedRun run = tooltest::RunToolTraced(output.command(in, out));
    ASSERT_EQ(run.status, 0) << run.errors;
    std::set<std::string> synced, names;
    for (const auto& [name, bytes] : before)
        names.insert(Canonical((out / name).string()));
    std::string folderSyncedAfter;
    // The folders of the files that took their names, until synced: each is synced before the
    // naming file takes its own, which after a power cut then never names what is not there.
    std::set<std::string> unsynced;
    const std::string naming = Canonical((out / output.last).string());
    for (const tooltest::TracedCall& call : run.calls) {
        ASSERT_EQ(call.name.find("rename") == std::string::npos || call.name == "rename", true) << call.name;
        if (call.name == "fsync" && call.paths.size() == 1) {
            synced.insert(Canonical(call.paths[0]));
            folderSyncedAfter = Canonical(call.paths[0]);
            unsynced.erase(folderSyncedAfter);
        }
        if (call.name != "rename" || call.paths.size() != 2)
            continue;
        const std::string from = Canonical(call.paths[0]);
        EXPECT_EQ(synced.count(from), 1u) << from << " took its name unsynced";
        // Moved away, an old file would leave its name naming nothing for a moment.
        EXPECT_EQ(names.count(from), 0u) << from << " was renamed away";
        folderSyncedAfter.clear();
        const std::string to = Canonical(call.paths[1]);
        if (to == naming) {
            EXPECT_TRUE(unsynced.empty()) << *unsynced.begin() << " was not synced before the naming file's rename";
        } else {
            unsynced.insert(fs::path(to).parent_path().string());
        }
    }
    const std::vector<std::string> named = Renamed(run.calls);
    ASSERT_FALSE(named.empty());
    EXPECT_EQ(named.back(), Canonical((out / output.last).string()));
    EXPECT_EQ(folderSyncedAfter, Canonical((out / output.last).parent_path().string()))
        << "the folder was not synced after the last rename";
}

TEST_P(WholeOutputTest, ARunKilledAtAnyRenameLeavesEveryNameWholeAndItsRerunTheNewOutput)
{
    const WholeOutput& output = GetParam();
    ASSERT_NO_FATAL_FAILURE(WriteOldOutput());
    const auto before = tooltest::FolderContents(out);
    const tooltest::TracedRun run = tooltest::RunToolTraced(output.command(in, out));
    ASSERT_EQ(run.status, 0) << run.errors;
    const auto after = tooltest::FolderContents(out);
    const size_t renames = Renamed(run.calls).size();
    for (size_t kill = 1; kill <= renames; ++kill) {
        SCOPED_TRACE("killed at rename " + std::to_string(kill));
        ASSERT_NO_FATAL_FAILURE(Restore(before));
        ASSERT_EQ(tooltest::RunToolTraced(output.command(in, out), "rename:signal=KILL:when=" + std::to_string(kill))
                      .status,
                  -1);
        const auto killed = tooltest::FolderContents(out);
        for (const auto& [name, bytes] : before) {
            const auto now = killed.find(name);
            ASSERT_TRUE(now != killed.end()) << name << " is missing";
            EXPECT_TRUE(now->second == bytes || now->second == after.at(name)) << name << " is not whole";
        }
        EXPECT_TRUE(killed.at(output.last) == before.at(output.last)) << "the naming file is new, its files not all";
        EXPECT_EQ(RunTool(output.command(in, out)).first, 0);
        EXPECT_TRUE(tooltest::FolderContents(out) == after) << "the killed run's files were left beside the output";
    }
}

TEST_P(WholeOutputTest, ARollbackThatFailsSaysWhichFileIsLeftNewAndWhereItsOldCopyIs)
{
    const WholeOutput& output = GetParam();
    ASSERT_NO_FATAL_FAILURE(WriteOldOutput());
    const auto before = tooltest::FolderContents(out);
    const tooltest::TracedRun run = tooltest::RunToolTraced(output.command(in, out));
    ASSERT_EQ(run.status, 0) << run.errors;
    const auto after = tooltest::FolderContents(out);
    const std::vector<std::string> named = Renamed(run.calls);
    ASSERT_GE(named.size(), 2u);
    const std::string beforeLast = fs::relative(named[named.size() - 2], Canonical(out.string())).string();
    ASSERT_NO_FATAL_FAILURE(Restore(before));
    // The naming file's rename fails on a folder in its place, and the first rename putting an
    // old file back, the one after it, fails too.
    const fs::path last = out / output.last;
    fs::remove(last);
    ASSERT_TRUE(tooltest::WriteFile(last / "kept", "kept"));
    const tooltest::TracedRun failed = tooltest::RunToolTraced(output.command(in, out),
                                                               "rename:error=EIO:when=" + std::to_string(named.size() + 1));
    EXPECT_EQ(failed.status, 1);
    const std::string said = "cannot write " + last.string() + ": " + std::strerror(EISDIR) + "; " +
                             (out / beforeLast).string() + " is left new, its old copy is kept as ";
    const size_t at = failed.errors.find(said);
    ASSERT_NE(at, std::string::npos) << failed.errors;
    const size_t end = failed.errors.find('\n', at);
    const std::string kept = failed.errors.substr(at + said.size(), end - at - said.size());
    EXPECT_TRUE(tooltest::ReadFile(kept) == before.at(beforeLast)) << kept;
    EXPECT_TRUE(tooltest::ReadFile(out / beforeLast) == after.at(beforeLast));
}

INSTANTIATE_TEST_SUITE_P(Commands, WholeOutputTest, ::testing::ValuesIn(kWholeOutputs),
                         [](const ::testing::TestParamInfo<WholeOutput>& info) { return info.param.name; });

TEST(WholeOutputs, OneFileIsOnTheDiskBeforeItTakesItsName)
{
    tooltest::TempFolder temp("vornel-one-output-");
    ASSERT_TRUE(tooltest::WriteFile(temp.Path() / "settings.ini", "[GAME]\nLEVEL=4\n"));
    ASSERT_TRUE(tooltest::WriteFile(temp.Path() / "a.recipe", "size 2x2\nfill #ff0000\n"));
    // Written through the file's own commit and through the whole-file writer.
    for (const std::string& command :
         {"image new " + (temp.Path() / "a.recipe").string() + " " + (temp.Path() / "out/a.png").string(),
          "image convert " + (temp.Path() / "out/a.png").string() + " " + (temp.Path() / "out/b.png").string(),
          "settings scramble " + (temp.Path() / "settings.ini").string() + " " + (temp.Path() / "out/s.bin").string()}) {
        SCOPED_TRACE(command);
        fs::create_directories(temp.Path() / "out");
        const tooltest::TracedRun run = tooltest::RunToolTraced(command);
        ASSERT_EQ(run.status, 0) << run.errors;
        std::vector<std::string> order;
        for (const tooltest::TracedCall& call : run.calls)
            if ((call.name == "fsync" || call.name == "rename") && !call.paths.empty())
                order.push_back(call.name + " " + Canonical(call.paths[0]));
        ASSERT_GE(order.size(), 3u);
        const std::string temporary = order[order.size() - 2].substr(7);
        EXPECT_EQ(order[order.size() - 3], "fsync " + temporary);
        EXPECT_EQ(order.back(), "fsync " + Canonical((temp.Path() / "out").string()));
    }
}

TEST(WholeOutputs, AnAtlasModelTakesItsNameAfterItsPages)
{
    tooltest::TempFolder temp("vornel-atlas-order-");
    fs::create_directories(temp.Path() / "tex");
    ASSERT_TRUE(tooltest::WriteFile(temp.Path() / "a.recipe", "size 8x8\nfill #ff0000\n"));
    ASSERT_EQ(RunTool("image new " + (temp.Path() / "a.recipe").string() + " " + (temp.Path() / "tex/a.png").string())
                  .first,
              0);
    ASSERT_TRUE(tooltest::WriteFile(temp.Path() / "m.txt", tooltest::TexturedQuadModel()));
    ASSERT_EQ(RunTool("model build " + (temp.Path() / "m.txt").string() + " " + (temp.Path() / "m.3dx").string()).first,
              0);
    const fs::path out = temp.Path() / "atlas";
    const std::string command = "model atlas " + (temp.Path() / "m.3dx").string() + " " +
                                (temp.Path() / "tex").string() + " " + out.string() + " --page 64x64 --force";
    // Over an earlier atlas too, whose files are then kept until the model is in place.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const tooltest::TracedRun traced = tooltest::RunToolTraced(command);
        ASSERT_EQ(traced.status, 0) << traced.errors;
        const std::vector<std::string> named = Renamed(traced.calls);
        ASSERT_EQ(named.size(), 2u);
        EXPECT_EQ(named[0], Canonical((out / "atlas.0.png").string()));
        EXPECT_EQ(named[1], Canonical((out / "m.3dx").string()));
    }
}

// A charset "NAME.charset" with its pages NAME.N.png.
std::set<std::string> Pages(const fs::path& folder)
{
    std::set<std::string> pages;
    for (const auto& [name, bytes] : tooltest::FolderContents(folder))
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
            pages.insert(name);
    return pages;
}

TEST(WholeOutputs, AnEarlierCharsetsPagesPastTheNewOnesGoAfterTheNewCharset)
{
    tooltest::TempFolder temp("vornel-charset-pages-");
    const fs::path out = temp.Path() / "fonts";
    std::string many;
    for (char32_t c = 0x21; c < 0x17F; ++c)
        if (c < 0x7F || c >= 0xA1)
            many += UtilsString_ToUtf8(std::u16string(1, char16_t(c)).c_str());
    ASSERT_TRUE(tooltest::WriteFile(temp.Path() / "many.txt", many));
    ASSERT_TRUE(tooltest::WriteFile(temp.Path() / "few.txt", "Oui"));
    const auto command = [&](const char* text) {
        return "font build " + kDejaVu + " 120 " + out.string() + " --text fr:" + (temp.Path() / text).string();
    };
    ASSERT_EQ(RunTool(command("many.txt")).first, 0);
    const std::set<std::string> earlier = Pages(out);
    ASSERT_GE(earlier.size(), 2u) << "the earlier charset would have no page past the new one's";
    const tooltest::TracedRun run = tooltest::RunToolTraced(command("few.txt"));
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(Pages(out), std::set<std::string>{"charset.0.png"});
    // Removed before the charset took its name, a page could be gone while the old charset,
    // still in place, names it.
    bool charsetPlaced = false;
    for (const tooltest::TracedCall& call : run.calls) {
        if (call.name == "rename" && call.paths.size() == 2)
            charsetPlaced = Canonical(call.paths[1]) == Canonical((out / "charset.charset").string());
        const bool page = !call.paths.empty() && earlier.count(fs::path(call.paths[0]).filename().string()) != 0;
        if (call.name == "unlink" && page) {
            EXPECT_TRUE(charsetPlaced) << call.paths[0] << " was removed before the new charset was in place";
        }
    }
}

TEST(WholeOutputs, AFailedFirstRunLeavesNoFolderItMade)
{
    tooltest::TempFolder temp("vornel-first-run-");
    const fs::path in = temp.Path() / "in", out = temp.Path() / "out";
    fs::create_directories(out);
    // The construction fits the disk, its tables in the folder made for them do not.
    kWholeOutputs[1].inputs(in, true);
    fs::create_directories(temp.Path() / "elsewhere");
    ASSERT_EQ(RunTool(kWholeOutputs[1].command(in, temp.Path() / "elsewhere")).first, 0);
    const uintmax_t blocks = (fs::file_size(temp.Path() / "elsewhere" / "a.raw") + 511) / 512;
    EXPECT_EQ(tooltest::RunToolWithFileLimit(kWholeOutputs[1].command(in, out), blocks).first, 1);
    EXPECT_TRUE(fs::is_empty(out)) << "construct build left its folder";
    kWholeOutputs[2].inputs(in, true);
    EXPECT_EQ(tooltest::RunToolOnFullDisk(kWholeOutputs[2].command(in, out / "fonts" / "fr")).first, 1);
    EXPECT_TRUE(fs::is_empty(out)) << "font build left its folder";
}

} // namespace
