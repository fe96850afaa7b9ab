// vornel image: describes and converts the engine's image files through its own reader and
// writers (PNG, JPEG, TGA, ".raw" in; PNG, JPEG out), and draws pictures from recipes.
#include "Commands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "SameOutput.h"
#include "Vornel3D/C3DTextureRaw.h"
#include "Vornel3D_ToolBox/ImageRecipe.h"
#include "VornelOutputFile/OutputFile.h"
#include "VornelUtils/UtilsString.h"
#include "VornelUtils/WorldData.h"

namespace {

// Maps bits per pixel to a channel layout name: 8 is one channel, 16 two, 24 three, 32 four; any
// other depth reads "unknown".
const char* DepthName(uint8_t depth)
{
    switch (depth) {
    case 8: return "grey";
    case 16: return "grey+alpha";
    case 24: return "RGB";
    case 32: return "RGBA";
    default: return "unknown";
    }
}

// Takes the path's extension, uppercases its ASCII letters and drops the dot, so "a.png" gives
// "PNG" and both ".jpg" and ".jpeg" give "JPEG"; a path with no extension gives "unknown".
std::string FormatName(const char* path)
{
    const std::u16string wide = UtilsString_FromUtf8(path);
    std::string ext = UtilsString_ToUtf8(UtilsString_GetExtension(wide.c_str()));
    for (char& c : ext)
        c = char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (ext == ".JPG")
        return "JPEG";
    return ext.empty() ? "unknown" : ext.substr(1);
}

// A world with no renderer limits, so images keep the size they have in the file.
std::unique_ptr<WorldData> MakeToolWorld()
{
    auto world = std::make_unique<WorldData>();
    world->dataPathWord = -1;
    return world;
}

bool Load(C3DTextureRaw& image, const char* path)
{
    const std::u16string wide = UtilsString_FromUtf8(path);
    // The engine takes UTF-16 paths, so the UTF-8 argument is widened first.
    const Status status = image.LoadFromFile(wide.c_str());
    if (Failed(status)) {
        std::fprintf(stderr, "vornel image: cannot read %s: %s\n", path, StatusWords(status).c_str());
        return false;
    }
    return true;
}

// JPEG holds RGB only: grey is widened and alpha dropped.
bool ToRgb(C3DTextureRaw& image)
{
    // Depth 8 gives 1 channel, 16 gives 2, 24 gives 3 and 32 gives 4; `channels` is the stride
    // between source pixels, so a fourth byte (alpha) is stepped over.
    const uint32_t channels = image.GetDepth() / 8u;
    const size_t count = size_t(image.GetWidth()) * image.GetHeight();
    uint8_t* rgb = static_cast<uint8_t*>(std::malloc(count * 3));
    if (!rgb)
        return false;
    const uint8_t* src = image.GetPixels();
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = src + i * channels;
        rgb[i * 3 + 0] = p[0];
        // With fewer than three channels the grey byte p[0] fills all of R, G and B, so grey 0x80
        // becomes (0x80, 0x80, 0x80) and a grey+alpha pixel loses its p[1].
        rgb[i * 3 + 1] = channels >= 3 ? p[1] : p[0];
        rgb[i * 3 + 2] = channels >= 3 ? p[2] : p[0];
    }
    const Status status = image.SetPixelsCopy(image.GetWidth(), image.GetHeight(), 24, rgb);
    // The temporary buffer is freed whether or not SetPixelsCopy succeeded.
    std::free(rgb);
    return Succeeded(status);
}

int Info(const char* path)
{
    auto world = MakeToolWorld();
    C3DTextureRaw image(world.get());
    if (!Load(image, path))
        return 1;
    // The format line comes from the file name, not from its content, so a PNG named ".tga" is
    // shown as TGA.
    std::printf("file: %s\nformat: %s\nwidth: %u\nheight: %u\ndepth: %u (%s)\n", path, FormatName(path).c_str(),
                unsigned(image.GetWidth()), unsigned(image.GetHeight()), unsigned(image.GetDepth()),
                DepthName(image.GetDepth()));
    image.Release();
    return 0;
}

int Convert(const char* in, const char* out)
{
    // The output type is checked before anything is read, so a bad output name fails fast with the
    // usage code.
    const std::string outFormat = FormatName(out);
    if (outFormat != "PNG" && outFormat != "JPEG") {
        std::fprintf(stderr, "vornel image: %s: the output must be .png or .jpg\n", out);
        return kExitUsage;
    }
    auto world = MakeToolWorld();
    C3DTextureRaw image(world.get());
    if (!Load(image, in))
        return 1;
    // Only JPEG output with a depth other than 24 is reduced to RGB; PNG output keeps the loaded
    // depth, alpha included. ToRgb runs only when both earlier tests hold.
    if (outFormat == "JPEG" && image.GetDepth() != 24 && !ToRgb(image)) {
        std::fprintf(stderr, "vornel image: out of memory\n");
        image.Release();
        return 1;
    }
    COutputFile output(out);
    // The image is written to the output's writer path, not to `out`; it reaches `out` only
    // through Commit below.
    const Status status = image.SaveToFile(UtilsString_FromUtf8(output.WriterPath().c_str()).c_str(), false);
    // Released before the status check so the pixels are freed on the failure path too.
    image.Release();
    if (Failed(status)) {
        std::fprintf(stderr, "vornel image: cannot write %s: %s\n", out, WriteFailure(status).c_str());
        return 1;
    }
    if (!output.Commit()) {
        std::fprintf(stderr, "vornel image: cannot write %s: %s\n", out, WriteFailure(kStatusFailed).c_str());
        return 1;
    }
    return 0;
}

// A make-style list of what the output was drawn from, for builds that draw again only when
// one of those files changes; written to the depfile's temporary file.
bool WriteDependencies(COutputFile& depfile, const char* out, const std::vector<std::string>& inputs)
{
    auto escaped = [](const std::string& path) {
        std::string text;
        for (char c : path) {
            if (c == ' ' || c == '#' || c == '\\')
                text.push_back('\\');
            if (c == '$')
                text.push_back('$');
            text.push_back(c);
        }
        return text;
    };
    // Gives "out: \" then one indented input per continued line, ending in a newline; with no
    // inputs it is just "out:".
    std::string text = escaped(out) + ":";
    for (const std::string& input : inputs)
        text += " \\\n  " + escaped(input);
    text += "\n";
    return depfile.Write(text.data(), text.size());
}

int New(const char* recipePath, const char* out, const char* depfile)
{
    const std::string outFormat = FormatName(out);
    if (outFormat != "PNG" && outFormat != "JPEG") {
        std::fprintf(stderr, "vornel image: %s: the output must be .png or .jpg\n", out);
        return 1;
    }
    // Checked before drawing, so nothing is drawn when both names lead to one file.
    if (depfile && SameOutputFile(out, depfile)) {
        std::fprintf(stderr, "vornel image: the depfile %s is the picture %s: each needs a file of its own\n", depfile,
                     out);
        return 1;
    }
    CRecipeCanvas canvas;
    std::string error;
    std::vector<std::string> inputs;
    // The recipe fills the canvas and lists in `inputs` the files it was drawn from, for the
    // depfile.
    if (Failed(ImageRecipe_Draw(recipePath, canvas, error, &inputs))) {
        std::fprintf(stderr, "vornel image: %s\n", error.c_str());
        return 1;
    }
    // The canvas's rows go top-down; the image's pixel block bottom-up.
    const uint32_t width = canvas.Width(), height = canvas.Height();
    // The canvas holds 4 bytes per pixel; PNG keeps all four, JPEG copies only the first three of
    // each.
    const uint32_t channels = outFormat == "PNG" ? 4 : 3;
    std::vector<uint8_t> block(size_t(width) * height * channels);
    for (uint32_t y = 0; y < height; ++y) {
        // Block row y takes canvas row height-1-y: with height 3, block rows 0, 1, 2 come from
        // canvas rows 2, 1, 0.
        const uint8_t* from = &canvas.Pixels()[size_t(height - 1 - y) * width * 4];
        uint8_t* to = &block[size_t(y) * width * channels];
        for (uint32_t x = 0; x < width; ++x)
            std::memcpy(to + size_t(x) * channels, from + size_t(x) * 4, channels);
    }
    auto world = MakeToolWorld();
    C3DTextureRaw image(world.get());
    COutputFile output(out);
    std::unique_ptr<COutputFile> dependencies(depfile ? new COutputFile(depfile) : nullptr);
    // Depth is channels times 8: 32 for PNG, 24 for JPEG. Width and height are narrowed to 16 bits
    // here.
    Status status = image.SetPixelsCopy(uint16_t(width), uint16_t(height), uint8_t(channels * 8), block.data());
    if (Succeeded(status))
        status = image.SaveToFile(UtilsString_FromUtf8(output.WriterPath().c_str()).c_str(), false);
    image.Release();
    if (Failed(status)) {
        std::fprintf(stderr, "vornel image: cannot write %s: %s\n", out, WriteFailure(status).c_str());
        return 1;
    }
    // The depfile is written only after the picture is saved; neither is in place yet.
    if (dependencies && !WriteDependencies(*dependencies, out, inputs)) {
        std::fprintf(stderr, "vornel image: cannot write %s: %s\n", depfile, WriteFailure(kStatusFailed).c_str());
        return 1;
    }
    // The picture and its depfile are one output: both are put in place, or neither, the picture
    // (the target that `make` looks at) last.
    std::vector<COutputFile*> outputs;
    // The depfile is queued first so the picture is committed last.
    if (dependencies)
        outputs.push_back(dependencies.get());
    outputs.push_back(&output);
    std::string failure;
    if (!CommitTogether(outputs, failure)) {
        std::fprintf(stderr, "vornel image: %s\n", failure.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int CommandImage(int argc, char** argv)
{
    // argv[0] is the subcommand: "info IN", "convert IN OUT", "new RECIPE OUT" or "new RECIPE OUT
    // --depfile FILE"; any other count or word returns kExitUsage.
    if (argc == 2 && std::strcmp(argv[0], "info") == 0)
        return Info(argv[1]);
    if (argc == 3 && std::strcmp(argv[0], "convert") == 0)
        return Convert(argv[1], argv[2]);
    if (argc == 3 && std::strcmp(argv[0], "new") == 0)
        return New(argv[1], argv[2], nullptr);
    if (argc == 5 && std::strcmp(argv[0], "new") == 0 && std::strcmp(argv[3], "--depfile") == 0)
        return New(argv[1], argv[2], argv[4]);
    return kExitUsage;
}
