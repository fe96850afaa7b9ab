// Every writer of the tool on a full disk: it fails at its write, naming the file and the
// system's reason, the output written before stays as it was and nothing is left beside it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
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
