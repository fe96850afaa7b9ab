// vornel model shape and atlas, run as a program: the models they write read back with
// vornel model info, the atlas pages as images.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ToolTestSupport.h"
#include "Vornel3D/C3DTextureRaw.h"
#include "VornelUtils/UtilsString.h"
#include "VornelUtils/WorldData.h"

namespace {

using tooltest::RunTool;

class ModelShapeCommandTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (temp.Path() / name).string(); }

    // A square picture of one colour.
    void Picture(const std::string& name, uint16_t size, uint8_t r, uint8_t g, uint8_t b)
    {
        std::vector<uint8_t> pixels;
        for (int i = 0; i < size * size; ++i)
            pixels.insert(pixels.end(), {r, g, b});
        C3DTextureRaw image(&world);
        ASSERT_EQ(image.SetPixelsCopy(size, size, 24, pixels.data()), kStatusOk);
        ASSERT_EQ(image.SaveToFile(UtilsString_FromUtf8(Path(name).c_str()).c_str(), false), kStatusOk);
    }

    // m.3dx: two quads, textured with tex/red.png and tex/blue.png.
    void TwoQuadModel()
    {
        std::string text = "model groups 2 vertices 8 indices 12 index-width 1\n"
                           "blocks position normal diffuse color2 uv texture-name\n"
                           "group 0 base 0 vertices 4 first 0 indices 6\ntexture-name \"red.png\"\n"
                           "group 1 base 4 vertices 4 first 6 indices 6\ntexture-name \"blue.png\"\n";
        const char* corners[4] = {"0 0 0 uv 0 1", "1 0 0 uv 1 1", "1 1 0 uv 1 0", "0 1 0 uv 0 0"};
        for (int quad = 0; quad < 2; ++quad)
            for (const char* corner : corners) {
                const std::string at(corner);
                text += "vertex " + at.substr(0, 6) + "normal 0 0 -1 diffuse 0xFFFFFFFF color2 0xFF000000 " +
                        at.substr(6) + "\n";
            }
        text += "index 0 1 2 0 2 3\nindex 0 1 2 0 2 3\n";
        ASSERT_TRUE(tooltest::WriteFile(Path("m.txt"), text));
        ASSERT_EQ(RunTool("model build " + Path("m.txt") + " " + Path("m.3dx")).first, 0);
    }

    // m.3dx: `groups` quads, each showing its own 4 x 4 piece of tex/a.png (256 x 256).
    void ManyGroupModel(int groups)
    {
        const std::string count = std::to_string(groups);
        std::string text = "model groups " + count + " vertices " + std::to_string(4 * groups) + " indices " +
                           std::to_string(6 * groups) + " index-width 1\n"
                           "blocks position normal diffuse color2 uv texture-name\n";
        for (int g = 0; g < groups; ++g)
            text += "group " + std::to_string(g) + " base " + std::to_string(4 * g) + " vertices 4 first " +
                    std::to_string(6 * g) + " indices 6\ntexture-name \"a.png\"\n";
        const float side = 4.0f / 256;
        for (int g = 0; g < groups; ++g) {
            const float u = float(g % 64) * side, v = float(g / 64) * side;
            const float corners[4][4] = {{0, 0, u, v + side}, {1, 0, u + side, v + side}, {1, 1, u + side, v}, {0, 1, u, v}};
            for (const auto& c : corners)
                text += "vertex " + std::to_string(int(c[0])) + " " + std::to_string(int(c[1])) +
                        " 0 normal 0 0 -1 diffuse 0xFFFFFFFF color2 0xFF000000 uv " + std::to_string(c[2]) + " " +
                        std::to_string(c[3]) + "\n";
        }
        for (int g = 0; g < groups; ++g)
            text += "index 0 1 2 0 2 3\n";
        ASSERT_TRUE(tooltest::WriteFile(Path("m.txt"), text));
        ASSERT_EQ(RunTool("model build " + Path("m.txt") + " " + Path("m.3dx")).first, 0);
    }

    tooltest::TempFolder temp{"vornel-shape-tool-"};
    WorldData world{};
};

TEST_F(ModelShapeCommandTest, ShapeWritesAModelThatInfoReads)
{
    const auto [status, said] = RunTool("model shape 40 " + Path("box.3dx") + " halfX=2 color=0xFF804020");
    ASSERT_EQ(status, 0);
    EXPECT_EQ(said, Path("box.3dx") + ": shape 40, groups 6, vertices 24, indices 24\n");
    const auto [infoStatus, info] = RunTool("model info " + Path("box.3dx") + " --vertices");
    ASSERT_EQ(infoStatus, 0);
    EXPECT_NE(info.find("model groups 6 vertices 24 indices 24"), std::string::npos) << info;
    EXPECT_NE(info.find("vertex -2 0.5 0.5 normal 0 0 1 diffuse 0xFF804020"), std::string::npos) << info;

    // The sphere's clamp shows in what it made.
    EXPECT_EQ(RunTool("model shape 10 " + Path("s.3dx") + " segments=2").second,
              Path("s.3dx") + ": shape 10, groups 1, vertices 14, indices 36\n");

    // Bad settings are named and nothing is written.
    const struct {
        std::string arguments, error;
    } bad[] = {
        {"30 " + Path("g.3dx") + " cellsX=0", "shape 30 cannot be built with these settings"},
        {"30 " + Path("g.3dx") + " bogus=1", "shape 30 has no setting \"bogus\""},
        {"30 " + Path("g.3dx") + " width=wide", "\"wide\" is not a number (width)"},
        {"12 " + Path("g.3dx"), "12 is not a shape kind"},
    };
    for (const auto& c : bad) {
        const auto [badStatus, error] = RunTool("model shape " + c.arguments, true);
        EXPECT_NE(badStatus, 0) << c.arguments;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    EXPECT_FALSE(std::filesystem::exists(Path("g.3dx")));
}

TEST_F(ModelShapeCommandTest, AWriteThatFailsKeepsTheOldModelAndFails)
{
    ASSERT_EQ(RunTool("model shape 40 " + Path("box.3dx")).first, 0);
    const std::string good = tooltest::ReadFile(Path("box.3dx"));
    ASSERT_FALSE(good.empty());
    const auto [status, errors] = tooltest::RunToolOnFullDisk("model shape 40 " + Path("box.3dx") + " halfX=2");
    EXPECT_EQ(status, 1);
    EXPECT_NE(errors.find("cannot write " + Path("box.3dx") + ": " + tooltest::InWritersFolder(std::strerror(EFBIG)) +
                          "\n"),
              std::string::npos)
        << errors;
    EXPECT_TRUE(tooltest::ReadFile(Path("box.3dx")) == good) << "the old model was replaced";
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(temp.Path()))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1u); // no temporary file left beside it
}

TEST_F(ModelShapeCommandTest, AtlasWritesItsPageAndAModelThatNamesIt)
{
    std::filesystem::create_directories(Path("tex"));
    Picture("tex/red.png", 32, 255, 0, 0);
    Picture("tex/blue.png", 16, 0, 0, 255);
    TwoQuadModel();

    // A 32 x 64 page holds more pixels than the two textures: only with --force.
    const std::string atlas = "model atlas " + Path("m.3dx") + " " + Path("tex") + " " + Path("out") + " --page 64x64";
    const auto [refused, why] = RunTool(atlas, true);
    EXPECT_EQ(refused, 1);
    EXPECT_NE(why.find("no atlas made"), std::string::npos) << why;
    EXPECT_FALSE(std::filesystem::exists(Path("out/atlas.0.png")));

    const auto [status, said] = RunTool(atlas + " --force");
    ASSERT_EQ(status, 0);
    EXPECT_EQ(said, Path("out") + "/atlas.0.png: 32 x 64\n" + Path("out/m.3dx") + ": groups 2, pages 1\n");
    C3DTextureRaw page(&world);
    ASSERT_EQ(page.LoadFromFile(UtilsString_FromUtf8(Path("out/atlas.0.png").c_str()).c_str()), kStatusOk);
    EXPECT_EQ(page.GetWidth(), 32);
    EXPECT_EQ(page.GetHeight(), 64);
    // Red on top (the picture's first rows), blue below it after the gutter.
    const uint8_t* top = page.GetPixels() + size_t(63 * 32 + 5) * 4;
    const uint8_t* below = page.GetPixels() + size_t((63 - 40) * 32 + 5) * 4;
    EXPECT_EQ(top[0], 255);
    EXPECT_EQ(below[2], 255);

    const auto [infoStatus, info] = RunTool("model info " + Path("out/m.3dx") + " --vertices");
    ASSERT_EQ(infoStatus, 0);
    size_t named = 0;
    for (size_t at = info.find("texture-name \"atlas.0.png\""); at != std::string::npos;
         at = info.find("texture-name \"atlas.0.png\"", at + 1))
        ++named;
    EXPECT_EQ(named, 2u) << info;
    EXPECT_NE(info.find("uv 0 0.5"), std::string::npos) << info;

    const auto [badPage, error] = RunTool("model atlas " + Path("m.3dx") + " " + Path("tex") + " " + Path("out") +
                                              " --page 64by64", true);
    EXPECT_EQ(badPage, 1);
    EXPECT_NE(error.find("the page size is WIDTHxHEIGHT"), std::string::npos) << error;
}

TEST_F(ModelShapeCommandTest, AnAtlasThatCannotBePutInPlaceKeepsTheOldPagesAndModel)
{
    std::filesystem::create_directories(Path("tex"));
    TwoQuadModel();
    // Two pages, so that one is in place before the next fails.
    const std::string atlas =
        "model atlas " + Path("m.3dx") + " " + Path("tex") + " " + Path("out") + " --page 32x32 --force";
    // A folder where an output goes: the model (put in place after the pages), or the second
    // page (after the first).
    for (const char* blocked : {"m.3dx", "atlas.1.png"}) {
        SCOPED_TRACE(blocked);
        Picture("tex/red.png", 32, 255, 0, 0);
        Picture("tex/blue.png", 32, 0, 0, 255);
        std::filesystem::remove_all(Path("out"));
        ASSERT_EQ(RunTool(atlas).first, 0);
        ASSERT_TRUE(std::filesystem::is_regular_file(Path("out/atlas.1.png")));
        const std::string target = Path("out/") + blocked;
        std::filesystem::remove(target);
        ASSERT_TRUE(tooltest::WriteFile(target + "/kept", "kept"));
        const auto before = tooltest::FolderContents(Path("out"));
        // New pages that would differ from the old.
        Picture("tex/red.png", 32, 0, 255, 0);
        Picture("tex/blue.png", 32, 255, 255, 0);

        const auto [status, errors] = RunTool(atlas, true);
        EXPECT_EQ(status, 1);
        EXPECT_NE(errors.find("cannot write " + target + ": " + std::strerror(EISDIR) + "\n"), std::string::npos)
            << errors;
        EXPECT_TRUE(tooltest::FolderContents(Path("out")) == before)
            << "an old page or model was replaced, or a file was left beside them";
    }
}

// Each page is held open until all are in place, and the tool may open as many files as the
// system lets it: a model of more groups than the common soft limit of open files (1,024), a page
// each, has its atlas under that soft limit. The first page's first temporary name is taken, by
// a file a run of the same process id in another process namespace holds: the page takes
// another name.
TEST_F(ModelShapeCommandTest, AnAtlasOfMorePagesThanOpenFilesIsBuiltAndAPageTakesAnotherNameForATakenOne)
{
    rlimit files{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
    if (files.rlim_max < 2048)
        GTEST_SKIP() << "the hard limit of open files, " << files.rlim_max << ", leaves the tool no more";
    std::filesystem::create_directories(Path("tex"));
    std::filesystem::create_directories(Path("out"));
    Picture("tex/a.png", 256, 255, 0, 0);
    ManyGroupModel(1100);
    const std::string planted = Path("out") + "/atlas.0.~vornel-partial-$$.png";
    const auto [status, errors] = tooltest::RunShell(
        "ulimit -S -n 1024 && exec 9>\"" + planted + "\" && flock -x 9 && echo planted >&9 && exec " + tooltest::kTool +
        " model atlas " + Path("m.3dx") + " " + Path("tex") + " " + Path("out") + " --page 4x4 --force 2>&1 >/dev/null");
    ASSERT_EQ(status, 0) << errors;
    std::set<std::string> pages;
    size_t held = 0;
    for (const auto& [name, bytes] : tooltest::FolderContents(Path("out"))) {
        if (name.find(".~vornel-partial-") != std::string::npos) {
            EXPECT_EQ(bytes, "planted\n") << name;
            ++held;
        } else if (name != "m.3dx") {
            pages.insert(name);
        }
    }
    EXPECT_EQ(held, 1u) << "the file held by another run was removed";
    EXPECT_GT(pages.size(), 1024u);
    for (size_t p = 0; p < pages.size(); ++p)
        EXPECT_EQ(pages.count("atlas." + std::to_string(p) + ".png"), 1u) << p;
    const auto [infoStatus, info] = RunTool("model info " + Path("out/m.3dx"));
    ASSERT_EQ(infoStatus, 0);
    EXPECT_NE(info.find("atlas." + std::to_string(pages.size() - 1) + ".png"), std::string::npos) << info;
}

} // namespace
