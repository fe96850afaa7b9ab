// vornel font: prepared glyph pairs written from TrueType faces, and texts drawn with the
// engine's font through the GL renderer, as a game maker previews them.
#include "Commands.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Vornel3D/C3DObject.h"
#include "Vornel3D/C3DTextureRaw.h"
#include "Vornel3D_ToolBox/CStringsManager.h"
#include "Vornel3D_ToolBox/CVornelFont.h"
#include "Vornel3D_ToolBox/CVornelFontEx.h"
#include "Vornel3D_ToolBox/CharsetBuilder.h"
#include "Vornel3D_ToolBox/FontFace.h"
#include "VornelOffscreen/OffscreenRenderer.h"
#include "VornelOutputFile/OutputFile.h"
#include "VornelUtils/UtilsStream_File.h"
#include "VornelUtils/UtilsStream_Static.h"
#include "VornelUtils/UtilsString.h"
#include "VornelUtils/WorldData.h"

namespace fs = std::filesystem;

namespace {

// The margin is added on every side by FittedSide and is also the pen origin that DrawText gets in
// Show.
constexpr uint32_t kShowMargin = 10;      // pixels around the text of a picture fitted to it
// This caps both the sides accepted by ParseSize and the sides that FittedSide computes.
constexpr uint32_t kLargestPicture = 4096;
constexpr uint32_t kDefaultSpacing = 3;   // the main font's default spacing
// A charset's cells are as high as its glyphs, so the spacing counts against the letters'
// own size: one pixel keeps a glyph's overhang without spacing the letters out.
constexpr uint32_t kCharsetSpacing = 1;
constexpr uint32_t kBackground = 0xFF202020u;
constexpr uint32_t kTextColor = 0xFFFFFFFFu;

// A whole number in [low, high]: decimal, or hexadecimal after "0x".
bool ParseNumber(const char* text, uint32_t low, uint32_t high, uint32_t& value)
{
    const size_t length = std::strlen(text);
    // The text counts as hexadecimal only when digits follow the prefix. "0x" alone is read as
    // decimal, stops at the 'x', and fails the end check below.
    const bool hex = length > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* first = text + (hex ? 2 : 0);
    const auto result = std::from_chars(first, text + length, value, hex ? 16 : 10);
    // The value must use every character and fit the range. For example, "0x1F" gives 31, and a
    // value past uint32_t sets a non-zero ec. An empty text fails the length test.
    return length > 0 && result.ec == std::errc() && result.ptr == text + length && value >= low && value <= high;
}

bool ParseSize(const char* text, uint32_t& width, uint32_t& height)
{
    // The split is at the first 'x': "640x480" gives width 640 and height 480. Each side must be 1
    // to kLargestPicture.
    const char* x = std::strchr(text, 'x');
    if (!x)
        return false;
    const std::string w(text, x);
    return ParseNumber(w.c_str(), 1, kLargestPicture, width) && ParseNumber(x + 1, 1, kLargestPicture, height);
}

// The arguments are FACE CHAR_SIZE SPACING FOLDER. On success it prints the picture path and then
// the table path.
int Render(int argc, char** argv)
{
    uint32_t charSize = 0, spacing = 0;
    if (argc != 4)
        return kExitUsage;
    if (!ParseNumber(argv[1], 1, 255, charSize) || !ParseNumber(argv[2], 0, 255, spacing)) {
        std::fprintf(stderr, "vornel font: CHAR_SIZE is 1 to 255 pixels and SPACING 0 to 255\n");
        return kExitUsage;
    }
    const fs::path face = argv[0];
    const fs::path folder = argv[3];
    std::error_code error;
    // The error_code overload does not throw, so a missing or unreadable path simply reports
    // false.
    if (!fs::is_regular_file(face, error)) {
        std::fprintf(stderr, "vornel font: cannot read %s\n", argv[0]);
        return 1;
    }
    // The face is read where it stands and only the pair is written: each file beside its place,
    // both put in place together once whole, so that a failed render leaves the folder as it was.
    CFontFace typeface;
    GlyphSheet sheet;
    // Each step runs only if the last one succeeded, so the message below reports the first
    // failing status.
    Status status = typeface.OpenForSheet(face.string());
    if (Succeeded(status))
        status = typeface.FitFaceToPixelHeight(charSize);
    if (Succeeded(status))
        status = BuildGlyphSheet(typeface, spacing, sheet);
    if (Failed(status)) {
        std::fprintf(stderr, "vornel font: %s: no glyph sheet at %u pixels: %s\n", argv[0], unsigned(charSize),
                     StatusWords(status).c_str());
        return 1;
    }
    COutputFolder made;
    made.Make(folder.string());
    // For example, face "Sans.ttf" with a sheet 128 high, CHAR_SIZE 16 and SPACING 3 gives
    // "Sans.ttf.<kGlyphSheetWidth>x128.16.3", and the .glyph and .png files share that name.
    const std::string name = face.filename().string() + "." + std::to_string(kGlyphSheetWidth) + "x" +
                             std::to_string(sheet.height) + "." + std::to_string(charSize) + "." +
                             std::to_string(spacing);
    COutputFile table((folder / (name + ".glyph")).string());
    {
        // The stream writes to WriterPath rather than Path, so the final name is only filled by
        // CommitTogether.
        UtilsStream_File stream(kStreamWrite, UtilsString_FromUtf8(table.WriterPath().c_str()).c_str());
        status = stream.Open();
        if (Succeeded(status))
            status = WriteGlyphTable(sheet, charSize, &stream);
        // Close runs even after a failed write. The report names the write status first and the
        // close status only when the write succeeded.
        const Status closed = stream.Close();
        if (Failed(status) || Failed(closed)) {
            std::fprintf(stderr, "vornel font: cannot write %s: %s\n", table.Path().c_str(),
                         WriteFailure(Failed(status) ? status : closed).c_str());
            return 1;
        }
    }
    COutputFile picture((folder / (name + ".png")).string());
    std::unique_ptr<uint8_t[]> pixels = GlyphSheetPixels(sheet, 32);
    C3DTextureRaw image(nullptr);
    // A failed pixel allocation becomes kStatusOutOfMemory. The sides are cast to uint16_t for the
    // texture.
    status = pixels ? image.AttachPixels(uint16_t(kGlyphSheetWidth), uint16_t(sheet.height), 32, pixels.get())
                    : kStatusOutOfMemory;
    if (Succeeded(status))
        status = image.SaveToFile(UtilsString_FromUtf8(picture.WriterPath().c_str()).c_str(), false);
    if (Failed(status)) {
        std::fprintf(stderr, "vornel font: cannot write %s: %s\n", picture.Path().c_str(),
                     WriteFailure(status).c_str());
        return 1;
    }
    std::string failure;
    if (!CommitTogether({&picture, &table}, failure)) {
        std::fprintf(stderr, "vornel font: %s\n", failure.c_str());
        return 1;
    }
    // The folder is marked to keep only after both files are committed.
    made.Keep();
    std::printf("%s\n%s\n", picture.Path().c_str(), table.Path().c_str());
    return 0;
}

bool EndsWith(const std::string& text, const char* tail)
{
    const size_t length = std::strlen(tail);
    // The text must be strictly longer than the tail, so a bare ".charset" does not match and a
    // matching name always leaves a non-empty stem.
    return text.size() > length && text.compare(text.size() - length, length, tail) == 0;
}

// A charset by its file, each page's sheet NAME.%d.png beside it on the group of its number.
Status LoadShowCharset(CVornelFontEx& font, const std::string& path, std::string& why)
{
    if (Failed(font.Init(kFontCharset, kFontScreenObject, kFontDefaultMaxChars))) {
        why = "the font cannot be made";
        return kStatusFailed;
    }
    if (Failed(font.LoadFontCharsetFromFile(UtilsString_FromUtf8(path.c_str()).c_str()))) {
        why = "not a charset of version 7 (or a damaged one)";
        return kStatusFailed;
    }
    // For example, "fonts/main.charset" gives the stem "fonts/main", so page 1 is read from
    // "fonts/main.1.png" into texture slot 1.
    const std::string stem = path.substr(0, path.size() - std::strlen(".charset"));
    for (uint32_t p = 0; p < font.GetTextureCount(); ++p) {
        const std::string page = stem + "." + std::to_string(p) + ".png";
        if (Failed(font.GetObject()->LoadTextureFromFileEx(kFontTextureKind, kFontTextureFlags,
                                                           UtilsString_FromUtf8(page.c_str()).c_str(), int32_t(p), 0))) {
            why = "cannot read its page " + page;
            return kStatusFailed;
        }
    }
    return kStatusOk;
}

// These are the options of `vornel font show`. A charSize of 0 means it was not given, which
// LoadShowFont refuses for a TrueType face.
struct ShowRequest {
    std::string font;
    uint32_t charSize = 0;
    uint32_t width = 0, height = 0;  // 0: fitted to the text
    uint32_t wrapWidth = 0;          // 0: not wrapped
    uint32_t flags = 0;
};

// A side of a picture fitted to a text of this size, margins on both sides.
uint32_t FittedSide(float size)
{
    // For example, a size of 123.4 gives ceil 124 plus 2 × 10 = 144. Anything at or past 4096 is
    // held to 4096.
    const double side = std::ceil(std::fabs(double(size))) + 2 * kShowMargin;
    return side < kLargestPicture ? uint32_t(side) : kLargestPicture;
}

// Opens a renderer of the size with the font loaded on it: false after saying why.
bool OpenWithFont(COffscreenRenderer& renderer, std::unique_ptr<CVornelFont>& font, const ShowRequest& request,
                  uint32_t width, uint32_t height)
{
    std::string why;
    if (!renderer.Open(uint16_t(width), uint16_t(height), why)) {
        std::fprintf(stderr, "vornel font: %s\n", why.c_str());
        return false;
    }
    // The class is chosen by extension, and LoadShowFont then picks the loader from the object's
    // dynamic type.
    if (EndsWith(request.font, ".charset"))
        font = std::make_unique<CVornelFontEx>(renderer.World());
    else
        font = std::make_unique<CVornelFont>(renderer.World());
    if (Failed(LoadShowFont(*font, request.font, request.charSize, why))) {
        std::fprintf(stderr, "vornel font: %s: %s\n", request.font.c_str(), why.c_str());
        // The font is unloaded on failure too, before the caller drops it.
        font->Unload();
        return false;
    }
    return true;
}

// A charset draws codes: the text's characters become them through the symbols table that
// `vornel font build` wrote beside the charset. False after saying why.
bool MapToCharset(const std::string& charset, std::u16string& text)
{
    // The table has a fixed name in the charset's own folder, the one Build writes, so every
    // charset in a folder shares it.
    const fs::path path = fs::path(charset).parent_path() / "_symbols.utf8.indexed.ucs2.raw";
    CStringsManager symbols(nullptr, nullptr);
    UtilsStream_File stream(kStreamRead, UtilsString_FromUtf8(path.string().c_str()).c_str());
    if (Failed(stream.Open()) || Failed(symbols.ReadSymbols(&stream))) {
        std::fprintf(stderr, "vornel font: %s: no symbols table beside it (%s)\n", charset.c_str(),
                     path.string().c_str());
        return false;
    }
    // The characters are remapped in place, keeping the string's length.
    symbols.RemapChars(text.data());
    return true;
}

// The text wrapped as asked, measured, then drawn on a picture of its size (or the size
// asked) with a margin, one text unit a pixel of the font's sheet.
int Show(const ShowRequest& request, const char* utf8, const char* out)
{
    std::u16string source = UtilsString_FromUtf8(utf8);
    if (EndsWith(request.font, ".charset") && !MapToCharset(request.font, source))
        return 1;
    // For example, 5 characters give 11 slots: one per character, one line feed before each, and
    // the terminator.
    std::vector<char16_t> text(source.size() * 2 + 1);  // a line feed at most before each character
    float scale = 0.0f;
    C3DVector3 size{};
    {
        // The font lives on a renderer's world, so this 16×16 renderer serves only to measure
        // before the real picture size is known. It ends at the closing brace.
        COffscreenRenderer measuring;
        std::unique_ptr<CVornelFont> font;
        if (!OpenWithFont(measuring, font, request, 16, 16))
            return 1;
        // The scale is the character height, so the drawn text keeps the pixel size of the font's
        // sheet.
        scale = float(font->GetMetrics()->charHeight);
        CVornelFontEx* charset = dynamic_cast<CVornelFontEx*>(font.get());
        // A charset wraps through its own WrapText, which takes no last argument. Both wrap at
        // spaces within wrapWidth.
        if (request.wrapWidth && charset)
            charset->WrapText(scale, 0, source.c_str(), text.data(), uint32_t(text.size()),
                              uint16_t(request.wrapWidth), u' ', u"", u"");
        else if (request.wrapWidth)
            font->WrapText(scale, 0, source.c_str(), text.data(), uint32_t(text.size()), uint16_t(request.wrapWidth),
                           u' ', u"", u"", 1);
        else
            UtilsString_Copy(text.data(), text.size(), source.c_str());
        // The size is measured on the wrapped text, so the fitted height counts the added lines.
        size = font->GetTextSize(text.data(), scale, scale);
        font->Unload();
    }
    // Text starts half a pixel in (pens stand on pixel centres).
    const uint32_t width = request.width ? request.width : FittedSide(std::fabs(size.x) + 1.0f);
    const uint32_t height = request.height ? request.height : FittedSide(size.y);
    COffscreenRenderer renderer;
    std::unique_ptr<CVornelFont> font;
    // The font is loaded again because the measuring renderer and its font are already gone.
    if (!OpenWithFont(renderer, font, request, width, height))
        return 1;
    renderer.BeginFrame(kBackground);
    font->DrawText(text.data(), float(kShowMargin), float(kShowMargin), 0.0f, request.flags, kTextColor, scale, scale,
                   nullptr, nullptr, 0);
    const Status saved = renderer.SavePicture(out);
    // The message is taken before the font is unloaded, and the check follows so the font is
    // unloaded on both paths.
    const std::string failure = Failed(saved) ? WriteFailure(saved) : "";
    font->Unload();
    if (Failed(saved)) {
        std::fprintf(stderr, "vornel font: cannot write %s: %s\n", out, failure.c_str());
        return 1;
    }
    std::printf("%s: %ux%u\n", out, unsigned(width), unsigned(height));
    return 0;
}

// The arguments are FONT TEXT OUT, then option and value pairs from index 3.
int Show(int argc, char** argv)
{
    if (argc < 3)
        return kExitUsage;
    ShowRequest request;
    request.font = argv[0];
    for (int i = 3; i < argc; i += 2) {
        const char* option = argv[i];
        // An option at the end with no value leaves value null, so it is refused and printed
        // without a value.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = value != nullptr;
        if (ok && std::strcmp(option, "--size") == 0)
            ok = ParseSize(value, request.width, request.height);
        else if (ok && std::strcmp(option, "--width") == 0)
            ok = ParseNumber(value, 1, 0xFFFF, request.wrapWidth);
        else if (ok && std::strcmp(option, "--flags") == 0)
            ok = ParseNumber(value, 0, 0xFFFF, request.flags);
        else if (ok && std::strcmp(option, "--char-size") == 0)
            ok = ParseNumber(value, 1, 255, request.charSize);
        else
            ok = false;
        if (!ok) {
            std::fprintf(stderr, "vornel font: bad option %s%s%s\n", option, value ? " " : "", value ? value : "");
            return kExitUsage;
        }
    }
    return Show(request, argv[1], argv[2]);
}

bool ReadText(const char* path, std::u16string& text)
{
    // The file is read as raw bytes in 64 KiB chunks. Text is still set after a read error, but
    // false is returned.
    std::FILE* in = std::fopen(path, "rb");
    if (!in)
        return false;
    std::string bytes;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        bytes.append(buffer, n);
    const bool ok = std::ferror(in) == 0;
    std::fclose(in);
    text = UtilsString_FromUtf8(bytes.c_str());
    return ok;
}

// Writes what `write` puts in a memory stream to the output's temporary file in one piece.
template <typename Writer>
bool WriteFile(COutputFile& output, Writer write)
{
    // A growable memory stream holds the whole file, so the temporary file gets a single Write.
    UtilsStream_Static out(kStreamReadWriteGrowable, nullptr, 0);
    const Status status = Failed(out.Open()) ? kStatusOutOfMemory : write(&out);
    if (Failed(status) || !output.Write(out.GetBlock(), out.GetSize())) {
        std::fprintf(stderr, "vornel font: cannot write %s: %s\n", output.Path().c_str(),
                     Failed(status) ? StatusWords(status).c_str() : WriteFailure(kStatusFailed).c_str());
        return false;
    }
    return true;
}

// The pages NAME.N.png in the folder from N = `count` on.
std::vector<std::string> PagesPast(const fs::path& folder, const std::string& name, size_t count)
{
    std::vector<std::string> pages;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string file = entry.path().filename().string();
        // This skips NAME plus its dot. A file must be longer than that prefix plus ".png", so at
        // least one character is left for the number.
        const size_t digits = name.size() + 1;
        if (file.size() <= digits + 4 || file.compare(0, digits, name + ".") != 0 || !EndsWith(file, ".png"))
            continue;
        const std::string number = file.substr(digits, file.size() - digits - 4);
        // For name "charset" and count 3, "charset.3.png" and "charset.12.png" are kept.
        // "charset.1.png", "charset.03.png" (fails the round trip) and "charset.x.png" are not.
        // Fewer than 6 digits keeps stoul in range.
        if (number.find_first_not_of("0123456789") == std::string::npos && number.size() < 6 &&
            std::stoul(number) >= count && number == std::to_string(std::stoul(number)))
            pages.push_back(entry.path().string());
    }
    return pages;
}

// The charset of the texts' characters: NAME.charset, its pages NAME.%d.png and the symbols
// table that `vornel strings build --symbols` writes indexed tables with.
int Build(int argc, char** argv)
{
    uint32_t charSize = 0;
    if (argc < 3 || !ParseNumber(argv[1], 1, 255, charSize))
        return kExitUsage;
    const fs::path folder = argv[2];
    std::string name = "charset";
    std::vector<CharsetText> texts;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--name") == 0 && i + 1 < argc) {
            name = argv[++i];
            continue;
        }
        if (std::strcmp(argv[i], "--text") != 0 || i + 1 >= argc)
            return kExitUsage;
        // --text LANG:FILE, one or more of them.
        for (; i + 1 < argc && argv[i + 1][0] != '-'; ++i) {
            const char* pair = argv[i + 1];
            const char* colon = std::strchr(pair, ':');
            // The language code is the text before the first colon.
            const std::u16string code = colon ? UtilsString_FromUtf8(std::string(pair, colon).c_str()) : u"";
            const StringsLanguage* language = nullptr;
            // The code is matched against every entry, and the last match wins.
            for (const StringsLanguage& l : kStringsLanguages)
                if (code == l.code)
                    language = &l;
            if (!language) {
                std::fprintf(stderr, "vornel font: %s: LANG:FILE with a language code (en, fr ... tr)\n", pair);
                return kExitUsage;
            }
            CharsetText text{language->charsetMask, u""};
            if (!ReadText(colon + 1, text.text)) {
                std::fprintf(stderr, "vornel font: cannot read %s\n", colon + 1);
                return 1;
            }
            texts.push_back(std::move(text));
        }
    }
    CFontFace face;
    CharsetBuild build;
    if (Failed(face.OpenForSheet(argv[0])) || Failed(face.FitFaceToPixelHeight(charSize))) {
        std::fprintf(stderr, "vornel font: %s: not a TrueType face that fits %u pixels\n", argv[0], unsigned(charSize));
        return 1;
    }
    // The face is already fitted to charSize, which is 1 to 255 and so fits uint8_t.
    const Status status = BuildCharset(face, uint8_t(charSize), kCharsetSpacing, texts, build);
    if (Failed(status)) {
        std::fprintf(stderr, "vornel font: %s: no charset: %s\n", argv[0], StatusWords(status).c_str());
        return 1;
    }
    COutputFolder made;
    made.Make(folder.string());
    const fs::path charset = folder / (name + ".charset");
    const fs::path symbols = folder / "_symbols.utf8.indexed.ucs2.raw";
    COutputFile charsetOutput(charset.string()), symbolsOutput(symbols.string());
    std::vector<std::unique_ptr<COutputFile>> pages;
    for (size_t p = 0; p < build.sheets.size(); ++p)
        pages.push_back(std::make_unique<COutputFile>((folder / (name + "." + std::to_string(p) + ".png")).string()));
    // The charset and symbols table are serialised in memory first, so a writer failure leaves
    // only temporary files.
    if (!WriteFile(charsetOutput, [&](UtilsStream* s) { return WriteCharset(build, s); }) ||
        !WriteFile(symbolsOutput, [&](UtilsStream* s) { return WriteCharsetSymbols(build, s); }))
        return 1;
    // Each sheet is saved as a 32-bit picture to the temporary file of its page, named NAME.p.png.
    for (size_t p = 0; p < build.sheets.size(); ++p) {
        std::unique_ptr<uint8_t[]> pixels = GlyphSheetPixels(build.sheets[p], 32);
        C3DTextureRaw image(nullptr);
        Status saved = pixels ? image.AttachPixels(uint16_t(kGlyphSheetWidth), uint16_t(build.sheets[p].height), 32,
                                                    pixels.get())
                               : kStatusOutOfMemory;
        errno = 0;
        if (Succeeded(saved))
            saved = image.SaveToFile(UtilsString_FromUtf8(pages[p]->WriterPath().c_str()).c_str(), false);
        if (Failed(saved)) {
            std::fprintf(stderr, "vornel font: cannot write %s: %s\n", pages[p]->Path().c_str(),
                         WriteFailure(saved).c_str());
            return 1;
        }
    }
    // The charset, its pages and the symbols table are one output: all of them are put in place,
    // or none, the charset last; the pages of an earlier charset past the new one's go with it.
    std::vector<COutputFile*> outputs = {&symbolsOutput};
    for (const std::unique_ptr<COutputFile>& page : pages)
        outputs.push_back(page.get());
    outputs.push_back(&charsetOutput);
    std::string failure;
    // Pages numbered from the new count up belong to an earlier, larger charset and are passed to
    // the commit. For example, with 2 new pages, an old "charset.2.png" goes too.
    if (!CommitTogether(outputs, failure, PagesPast(folder, name, pages.size()))) {
        std::fprintf(stderr, "vornel font: %s\n", failure.c_str());
        return 1;
    }
    made.Keep();
    std::printf("%s\n", charset.string().c_str());
    for (const std::unique_ptr<COutputFile>& page : pages)
        std::printf("%s\n", page->Path().c_str());
    std::printf("%s\n", symbols.string().c_str());
    return 0;
}

// The pages of a charset: masks, remapping tables, cells and metrics.
int Info(int argc, char** argv)
{
    if (argc != 1)
        return kExitUsage;
    // Loading a charset needs a renderer's world, so a 16×16 one is opened just for that.
    COffscreenRenderer renderer;
    std::string why;
    if (!renderer.Open(16, 16, why)) {
        std::fprintf(stderr, "vornel font: %s\n", why.c_str());
        return 1;
    }
    CVornelFontEx font(renderer.World());
    if (Failed(font.Init(kFontCharset, kFontScreenObject, kFontDefaultMaxChars)) ||
        Failed(font.LoadFontCharsetFromFile(UtilsString_FromUtf8(argv[0]).c_str()))) {
        std::fprintf(stderr, "vornel font: %s: not a charset of version 7 (or a damaged one)\n", argv[0]);
        font.Unload();
        return 1;
    }
    std::printf("pages %u, textures %u, characters per page slice %u\n", unsigned(font.GetPageCount()),
                unsigned(font.GetTextureCount()), unsigned(font.GetMaxCharsPerRender()));
    for (uint32_t p = 0; p < font.GetPageCount(); ++p) {
        const CharsetPage& page = font.GetPages()[p];
        const FontMetrics& metrics = font.GetMetrics()[p];
        std::printf("page %u: mask 0x%X, height %u, sheet %gx%g, %u characters\n", unsigned(p), unsigned(page.mask),
                    unsigned(metrics.charHeight), double(metrics.sheetWidth), double(metrics.sheetHeight),
                    unsigned(page.remapLength));
        // Each page has 256 cells, found at p × 256 + r in one shared table.
        for (uint32_t r = 0; r < 256; ++r) {
            const CharRect& cell = font.GetCharTable()[p * 256 + r];
            if (IsAbsent(cell))
                continue;
            // A remapped cell shows its table entry, and a cell past the table shows its own code.
            // For example, page 1, cell 0x41 without a remap gives U+0141.
            const std::u16string character(1, r < page.remapLength ? page.pRemap[r] : char16_t(p * 256 + r));
            std::printf("  0x%04X U+%04X %s (%g, %g)-(%g, %g)\n", unsigned(p * 256 + r), unsigned(character[0]),
                        UtilsString_ToUtf8(character.c_str()).c_str(), double(cell.left), double(cell.top),
                        double(cell.right), double(cell.bottom));
        }
    }
    font.Unload();
    return 0;
}

}  // namespace

// The loader depends on what is asked: a charset by dynamic type, then a .glyph table with its
// sheet, otherwise a TrueType face at charSize with the default spacing.
Status LoadShowFont(CVornelFont& font, const std::string& path, uint32_t charSize, std::string& why)
{
    if (CVornelFontEx* charset = dynamic_cast<CVornelFontEx*>(&font))
        return LoadShowCharset(*charset, path, why);
    if (Failed(font.Init(kFontGlyph, kFontScreenObject, kFontDefaultMaxChars))) {
        why = "the font cannot be made";
        return kStatusFailed;
    }
    const std::u16string wide = UtilsString_FromUtf8(path.c_str());
    if (EndsWith(path, ".glyph")) {
        // For example, "x.glyph" reads "x.png", the pair that Render writes under one name.
        const std::string sheet = path.substr(0, path.size() - std::strlen(".glyph")) + ".png";
        if (Failed(font.LoadGlyphTextureFromFile(UtilsString_FromUtf8(sheet.c_str()).c_str()))) {
            why = "cannot read its sheet " + sheet;
            return kStatusFailed;
        }
        if (Failed(font.LoadGlyphTableFromFile(wide.c_str()))) {
            why = "not a glyph table of version 2";
            return kStatusFailed;
        }
        return kStatusOk;
    }
    if (charSize == 0) {
        why = "a TrueType face needs --char-size";
        return kStatusFailed;
    }
    if (Failed(font.LoadFontTTFFromFile(wide.c_str(), charSize, kDefaultSpacing))) {
        why = "not a TrueType face that fits " + std::to_string(charSize) + " pixels";
        return kStatusFailed;
    }
    return kStatusOk;
}

// The first argument names the subcommand, and the rest are passed on without it.
int CommandFont(int argc, char** argv)
{
    if (argc >= 1 && std::strcmp(argv[0], "build") == 0)
        return Build(argc - 1, argv + 1);
    if (argc >= 1 && std::strcmp(argv[0], "info") == 0)
        return Info(argc - 1, argv + 1);
    if (argc >= 1 && std::strcmp(argv[0], "render") == 0)
        return Render(argc - 1, argv + 1);
    if (argc >= 1 && std::strcmp(argv[0], "show") == 0)
        return Show(argc - 1, argv + 1);
    return kExitUsage;
}
