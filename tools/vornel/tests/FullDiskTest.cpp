// Every writer of the tool on a full disk: it fails, the output written before stays as it was
// and nothing is left beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ToolTestSupport.h"
#include "Vornel3D/C3DTextureRaw.h"
#include "VornelUtils/UtilsString.h"
#include "VornelUtils/WorldData.h"

namespace {

namespace fs = std::filesystem;
using tooltest::RunTool;

// Every file under the folder with its bytes.
std::map<std::string, std::string> Contents(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        files[fs::relative(entry.path(), folder).string()] = bytes.str();
    }
    return files;
}

}  // namespace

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

    const std::string commands[] = {
        "pack create " + path("out/data.pak") + " " + path("data"),
        "settings scramble " + path("settings.ini") + " " + path("out/settings.bin"),
        "image convert " + path("in.jpg") + " " + path("out/picture.png"),
        "font render " + std::string(kFace) + " 30 3 " + path("out/fonts"),
        "font show " + path("out/fonts/DejaVuSans.ttf.1024x256.30.3.glyph") + " text " + path("out/text.png"),
        "particles show " + staging + " " + path("out/particles.png"),
        "model atlas " + path("m.3dx") + " " + path("tex") + " " + path("out/atlas") + " --page 64x64 --force",
        "video frames " + path("in.ogv") + " " + path("out/frames"),
    };
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        ASSERT_EQ(RunTool(command).first, 0);
        const auto before = Contents(folder);
        EXPECT_NE(tooltest::RunToolOnFullDisk(command), 0);
        const auto after = Contents(folder);
        EXPECT_TRUE(after == before) << "the old output was replaced or a file was left beside it";
        for (const auto& [name, bytes] : after)
            EXPECT_TRUE(before.count(name)) << name;
    }
}
