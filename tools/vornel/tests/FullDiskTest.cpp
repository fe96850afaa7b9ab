// Every writer of the tool on a full disk: it fails at its write, naming the file and the
// system's reason, the output written before stays as it was and nothing is left beside it.
// An output of several files stays whole too when the disk fills or a rename fails part-way.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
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
    std::string model = "model groups 1 vertices 4 indices 6 index-width 1\n"
                        "blocks position normal diffuse color2 uv texture-name\n"
                        "group 0 base 0 vertices 4 first 0 indices 6\ntexture-name \"a.png\"\n";
    for (const char* corner : {"0 0 0 uv 0 1", "1 0 0 uv 1 1", "1 1 0 uv 1 0", "0 1 0 uv 0 0"}) {
        const std::string at(corner);
        model += "vertex " + at.substr(0, 6) + "normal 0 0 -1 diffuse 0xFFFFFFFF color2 0xFF000000 " + at.substr(6) +
                 "\n";
    }
    model += "index 0 1 2 0 2 3\n";
    ASSERT_TRUE(tooltest::WriteFile(folder / "m.txt", model));
    ASSERT_EQ(RunTool("model build " + path("m.txt") + " " + path("m.3dx")).first, 0);
    ASSERT_EQ(RunTool("video new " + path("in.ogv") + " 64x32 4 1 --channels 1 --rate 8000").first, 0);
    fs::create_directories(folder / "out");
    const char* kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    ASSERT_TRUE(fs::exists(kFace)) << "fonts-dejavu-core";
    const std::string staging = std::string(VORNEL_BINARY_DIR) + "/sample_staging";

    // Each command with the file its failure names.
    const struct {
        std::string command, file;
    } kCases[] = {
        {"pack create " + path("out/data.pak") + " " + path("data"), path("out/data.pak")},
        {"settings scramble " + path("settings.ini") + " " + path("out/settings.bin"), path("out/settings.bin")},
        {"image convert " + path("in.jpg") + " " + path("out/picture.png"), path("out/picture.png")},
        {"font render " + std::string(kFace) + " 30 3 " + path("out/fonts"),
         path("out/fonts/DejaVuSans.ttf.1024x256.30.3.glyph")},
        {"font show " + path("out/fonts/DejaVuSans.ttf.1024x256.30.3.glyph") + " text " + path("out/text.png"),
         path("out/text.png")},
        {"particles show " + staging + " " + path("out/particles.png"), path("out/particles.png")},
        {"model atlas " + path("m.3dx") + " " + path("tex") + " " + path("out/atlas") + " --page 64x64 --force",
         path("out/atlas/atlas.0.png")},
        {"video frames " + path("in.ogv") + " " + path("out/frames"), path("out/frames/frame_00000.png")},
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
        EXPECT_NE(errors.find(c.file + ": " + reason + "\n"), std::string::npos) << errors;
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
    const char* last;   // the file the command puts in place last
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
     "A_object_1.raw", "A_object_1.obj.3dx", "A_object_1.ani.raw"},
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
     "a.raw", "groups/_labels_groups.raw", "groups/_popups_groups.raw"},
    {"FontBuild",
     [](const fs::path& in, bool renewed) {
         // Letters past ASCII, which the charset maps.
         Inputs(in / "fr.txt", renewed ? "Où est la clé ? Ça, à côté du château." : "Oui");
     },
     [](const fs::path& in, const fs::path& out) {
         return "font build " + kDejaVu + " 40 " + out.string() + " --text fr:" + (in / "fr.txt").string();
     },
     "charset.charset", "charset.0.png", "charset.0.png"},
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
     "a.png", "a.d", "a.d"},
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
    EXPECT_NE(errors.find("cannot write " + (out / output.over).string() + ": " + std::strerror(EFBIG) + "\n"),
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

INSTANTIATE_TEST_SUITE_P(Commands, WholeOutputTest, ::testing::ValuesIn(kWholeOutputs),
                         [](const ::testing::TestParamInfo<WholeOutput>& info) { return info.param.name; });

} // namespace
