/*
 * Draws an image from a recipe, a text file whose first line is "size WxH" and whose other lines
 * each add one layer, onto a CRecipeCanvas. ImageRecipe_Draw and ImageRecipe_DrawText create a
 * CImageRecipeDrawer. Its Draw reads the recipe line by line with a CRecipeReader and hands each
 * line, by its first word, to one drawing routine through Line. A picture or grid layer either
 * loads an image file, converted to top-down RGBA, or draws a nested recipe onto a canvas of its
 * own, and the drawer's list of open recipes refuses self-inclusion and deep nesting. Each text
 * line keeps the box its ink covered, and every enclosing placement scales that box and checks it
 * against its own canvas.
 */
#include "Vornel3D_ToolBox/ImageRecipe.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>

#include "Vornel3D/C3DTextureRaw.h"
#include "Vornel3D_ToolBox/FontFace.h"
#include "Vornel3D_ToolBox/RecipeReader.h"
#include "VornelUtils/UtilsRandom.h"
#include "VornelUtils/UtilsString.h"
#include "VornelUtils/WorldData.h"

namespace fs = std::filesystem;

namespace {

// How deep recipes may include one another: deep enough for a sheet of sheets, and a bound on
// the work one recipe can ask for.
constexpr size_t kNestingLimit = 8;
// The most points of a polygon, cells of a grid side, and the largest text size.
constexpr size_t kPolygonPointLimit = 4096;
constexpr uint32_t kGridSideLimit = 256;
// Bounds every coordinate, length, radius and line width read from a recipe, and the integer
// position of a placed picture.
constexpr double kCoordinateLimit = 1e6;

// A picture as straight RGBA rows top-down, from a file or a recipe.
struct Picture {
    // rgba holds width * height * 4 bytes, and row y starts at byte y * width * 4.
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// True when the last characters of text equal end, case-sensitively. This is the only test that
// tells a nested recipe from an image file.
bool EndsWith(const std::string& text, const char* end)
{
    const size_t n = std::char_traits<char>::length(end);
    return text.size() >= n && text.compare(text.size() - n, n, end) == 0;
}

// The image's pixel block (rows bottom-up; grey, grey+alpha, RGB or RGBA) as straight RGBA rows
// top-down.
bool ToRgba(const C3DTextureRaw& image, Picture& picture)
{
    // Bits per pixel over 8 gives bytes per pixel: 24 gives 3 (RGB) and 16 gives 2 (grey plus
    // alpha).
    const uint32_t channels = image.GetDepth() / 8u;
    if (channels < 1 || channels > 4 || image.GetPixels() == nullptr)
        return false;
    picture.width = image.GetWidth();
    picture.height = image.GetHeight();
    // A very large image can make the allocation throw, and that is turned into a plain failure.
    try {
        picture.rgba.resize(size_t(picture.width) * picture.height * 4);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (uint32_t y = 0; y < picture.height; ++y) {
        // Destination row y reads source row height - 1 - y, so for height 4, row 0 comes from row
        // 3. Source rows are taken as packed, width * channels bytes each.
        const uint8_t* row = image.GetPixels() + size_t(picture.height - 1 - y) * picture.width * channels;
        for (uint32_t x = 0; x < picture.width; ++x) {
            const uint8_t* p = row + size_t(x) * channels;
            uint8_t* q = &picture.rgba[(size_t(y) * picture.width + x) * 4];
            q[0] = p[0];
            // Grey is copied into R, G and B. Alpha comes from byte 1 of grey+alpha or byte 3 of
            // RGBA, and is otherwise 255, so (80, 200) becomes (80, 80, 80, 200).
            q[1] = channels >= 3 ? p[1] : p[0];
            q[2] = channels >= 3 ? p[2] : p[0];
            q[3] = channels == 2 ? p[1] : channels == 4 ? p[3] : 255;
        }
    }
    return true;
}

// The pixels a line of text covered, as drawn: bearings, kerning and alignment included.
struct InkBox {
    static constexpr int64_t kNone = std::numeric_limits<int64_t>::max();
    // The box starts inverted, so the first Add sets all four edges. While left > right the box
    // holds no ink, and Overrun and Placed test for that.
    int64_t left = kNone, top = kNone, right = -kNone, bottom = -kNone;

    // Edges are inclusive pixel coordinates, not clipped to any canvas.
    void Add(int64_t x, int64_t y)
    {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

// How far the ink runs past each edge of a width x height picture ("3 pixels past its right
// edge, ..."); empty when it lies within. The canvas would clip that ink without a word, so a
// line cut at the picture's edges is the recipe's fault, not a picture to ship.
std::string Overrun(const InkBox& ink, uint32_t width, uint32_t height)
{
    // A box with no ink never overruns.
    if (ink.left > ink.right)
        return "";
    // Each entry is how many pixels the ink passes that edge. For width 100 and right 102, that is
    // 102 - 99 = 3, giving "3 pixels past its right edge"; zero or less means no overrun.
    const std::pair<int64_t, const char*> edges[] = {{-ink.left, "left"},
                                                     {ink.right - (int64_t(width) - 1), "right"},
                                                     {-ink.top, "top"},
                                                     {ink.bottom - (int64_t(height) - 1), "bottom"}};
    std::string text;
    for (const auto& [pixels, edge] : edges) {
        if (pixels <= 0)
            continue;
        // Edges are reported in the order left, right, top, bottom, joined by ", ".
        text += (text.empty() ? "" : ", ") + std::to_string(pixels) + (pixels == 1 ? " pixel" : " pixels") +
                " past its " + edge + " edge";
    }
    return text;
}

// Where ink drawn in a width x height picture lies once the picture is scaled into the
// rectangle x, y, w, h: the pixels whose area the ink's pixels cover (the same at its own size).
InkBox Placed(const InkBox& ink, uint32_t width, uint32_t height, int64_t x, int64_t y, uint32_t w, uint32_t h)
{
    InkBox placed;
    // An empty box, or a source with no pixels, stays empty, and this also keeps the divisions
    // below from dividing by zero.
    if (ink.left > ink.right || width == 0 || height == 0)
        return placed;
    // Start edges round down and end edges round the far side up. Example: ink columns 10..19 of a
    // 100-wide picture placed at x 5, width 50, gives left 5 + 500/100 = 10 and right 5 + (1000 +
    // 99)/100 - 1 = 14. At the picture's own size, both formulas give back x plus the original
    // columns.
    placed.left = x + ink.left * w / width;
    placed.right = x + ((ink.right + 1) * w + width - 1) / width - 1;
    placed.top = y + ink.top * h / height;
    placed.bottom = y + ((ink.bottom + 1) * h + height - 1) / height - 1;
    return placed;
}

// A line of text a recipe drew, where its ink lies in that recipe's picture: a recipe that
// places the picture in its own checks the line again against its edges.
struct DrawnText {
    std::string line;   // as quoted in the messages
    std::string where;  // "FILE:LINE" of its text layer
    // In the coordinates of the picture that holds it at this level.
    InkBox ink;
};

// One drawer serves a whole top-level draw: nested recipes go through the same object, so they
// share the inputs list and the stack of open recipes.
class CImageRecipeDrawer {
public:
    // inputs may be null, and then no file is noted.
    explicit CImageRecipeDrawer(std::vector<std::string>* inputs) : m_inputs(inputs) {}

    // Draws one recipe (its text given) onto canvas; the complaint in error. texts gets the
    // lines of text drawn on the canvas, those of the recipes it placed included.
    Status Draw(const std::string& name, const std::string& text, CRecipeCanvas& canvas, std::string& error,
                std::vector<DrawnText>& texts);
    Status DrawFile(const std::string& path, CRecipeCanvas& canvas, std::string& error,
                    std::vector<DrawnText>& texts);

private:
    // Per-recipe state handed to every layer routine, alive only during one Draw. folder is where
    // relative file names resolve, random is this recipe's own generator, and texts collects its
    // drawn lines.
    struct Context {
        CRecipeReader& reader;
        CRecipeCanvas& canvas;
        fs::path folder;
        WorldData& random;
        std::vector<DrawnText>& texts;
    };

    Status Line(Context& context);
    Status Gradient(Context& context);
    Status Rect(Context& context);
    Status Text(Context& context);
    Status PictureLayer(Context& context);
    Status Grid(Context& context);
    // Loads a picture file or draws a recipe file named in the recipe (texts gets its lines).
    Status LoadPicture(Context& context, const std::string& word, Picture& picture, std::vector<DrawnText>& texts);
    // Draws the picture into the rectangle; a line of its text the canvas would cut fails the
    // line placing it.
    Status Place(Context& context, const Picture& picture, const std::vector<DrawnText>& texts, int64_t x, int64_t y,
                 uint32_t w, uint32_t h);
    // Reads words i and i + 1 as x and y, each within plus or minus kCoordinateLimit.
    bool Point(CRecipeReader& reader, size_t i, RecipePoint& point);

    std::vector<std::string>* m_inputs;
    // Canonical paths, pushed by Draw and popped before it returns, so the list is exactly the
    // chain of recipes now being drawn.
    std::vector<std::string> m_open;  // the recipes being drawn, outermost first
};

// Appends path only if absent, keeping the order in which files were first used.
void Note(std::vector<std::string>* inputs, const std::string& path)
{
    if (inputs && std::find(inputs->begin(), inputs->end(), path) == inputs->end())
        inputs->push_back(path);
}

Status CImageRecipeDrawer::DrawFile(const std::string& path, CRecipeCanvas& canvas, std::string& error,
                                    std::vector<DrawnText>& texts)
{
    std::string text;
    // Noted before reading, so a recipe that cannot be read is still listed.
    Note(m_inputs, path);
    if (!CRecipeReader::ReadFile(path, text)) {
        error = path + ": cannot read the recipe";
        return kStatusFailed;
    }
    return Draw(path, text, canvas, error, texts);
}

Status CImageRecipeDrawer::Draw(const std::string& name, const std::string& text, CRecipeCanvas& canvas,
                                std::string& error, std::vector<DrawnText>& texts)
{
    CRecipeReader reader(name, text);
    // Each recipe, nested ones included, gets its own generator seeded with 1. Its noise is then
    // the same on every run and does not shift the parent's sequence; a "seed N" line reseeds it.
    std::unique_ptr<WorldData> random(new (std::nothrow) WorldData());
    if (!random) {
        error = name + ": out of memory";
        return kStatusOutOfMemory;
    }
    UtilsRandom_Seed(random.get(), 1);
    std::error_code ignored;
    // The canonical form lets LoadPicture spot a recipe reached again through a different relative
    // path. Errors in forming it are ignored.
    m_open.push_back(fs::weakly_canonical(fs::u8path(name), ignored).u8string());
    // Relative files resolve against the folder of name, so for ImageRecipe_DrawText the name
    // chosen decides that folder.
    Context context{reader, canvas, fs::u8path(name).parent_path(), *random, texts};
    Status status = kStatusOk;
    bool sized = false;
    // The loop stops at the first failing layer, at the end of the text, or once the reader holds
    // an error.
    while (Succeeded(status) && reader.NextLine() && reader.Error().empty()) {
        if (!sized) {
            uint32_t width = 0, height = 0;
            if (reader.Word(0) != "size")
                status = reader.Fail("the recipe must start with 'size WxH'");
            else if (!reader.Expect(2, "size WxH") || !reader.Size(1, kRecipeCanvasMaxSide, width, height))
                status = kStatusFailed;
            else if (!canvas.Create(width, height))
                status = reader.Fail("out of memory");
            // sized is set whatever the size line did, so a bad size line fails and ends the loop
            // through status.
            sized = true;
            continue;
        }
        status = Line(context);
    }
    // An empty recipe gets the same complaint as one that starts wrongly.
    if (reader.Error().empty() && !sized)
        reader.Fail("the recipe must start with 'size WxH'");
    // Popped on every path after the loop, so a failing nested recipe does not stay open.
    m_open.pop_back();
    if (!reader.Error().empty()) {
        if (error.empty())
            error = reader.Error();
        // A reader error with an OK status, such as the empty recipe, still returns a failure.
        return Failed(status) ? status : kStatusFailed;
    }
    return status;
}

bool CImageRecipeDrawer::Point(CRecipeReader& reader, size_t i, RecipePoint& point)
{
    return reader.Number(i, -kCoordinateLimit, kCoordinateLimit, point.x) &&
           reader.Number(i + 1, -kCoordinateLimit, kCoordinateLimit, point.y);
}

Status CImageRecipeDrawer::Line(Context& context)
{
    CRecipeReader& reader = context.reader;
    CRecipeCanvas& canvas = context.canvas;
    const std::string& key = reader.Word(0);
    RecipeColour colour;
    RecipePoint a, b;
    double radius = 0, width = 0;
    if (key == "seed") {
        int64_t seed = 0;
        // 1 to 0xFFFFFFFF fits uint32_t exactly; zero is refused.
        if (!reader.Expect(2, "seed N") || !reader.Integer(1, 1, 0xFFFFFFFF, seed))
            return kStatusFailed;
        UtilsRandom_Seed(&context.random, uint32_t(seed));
    } else if (key == "fill") {
        if (!reader.Expect(2, "fill COLOUR") || !reader.Colour(1, colour))
            return kStatusFailed;
        canvas.Fill(colour);
    } else if (key == "gradient") {
        return Gradient(context);
    } else if (key == "rect") {
        return Rect(context);
    } else if (key == "disc") {
        if (!reader.Expect(5, "disc CX CY R COLOUR") || !Point(reader, 1, a) ||
            !reader.Number(3, 0, kCoordinateLimit, radius) || !reader.Colour(4, colour))
            return kStatusFailed;
        // A disc is drawn as a ring of width 0; a ring line with width 0 draws nothing.
        canvas.Disc(a, radius, 0, colour);
    } else if (key == "ring") {
        if (!reader.Expect(6, "ring CX CY R WIDTH COLOUR") || !Point(reader, 1, a) ||
            !reader.Number(3, 0, kCoordinateLimit, radius) || !reader.Number(4, 0, kCoordinateLimit, width) ||
            !reader.Colour(5, colour))
            return kStatusFailed;
        if (width > 0)
            canvas.Disc(a, radius, width, colour);
    } else if (key == "polygon") {
        // Words are "polygon", COLOUR and two per point, so the point count is Count/2 - 1. Eight
        // words give 3 points, and 4096 points take 8194 words.
        if (reader.Count() < 8 || reader.Count() % 2 != 0 || reader.Count() / 2 - 1 > kPolygonPointLimit)
            return reader.Fail("expects 'polygon COLOUR X Y X Y X Y ...' (3 to 4096 points)");
        if (!reader.Colour(1, colour))
            return kStatusFailed;
        std::vector<RecipePoint> points(reader.Count() / 2 - 1);
        for (size_t i = 0; i < points.size(); ++i) {
            if (!Point(reader, 2 + 2 * i, points[i]))
                return kStatusFailed;
        }
        canvas.Polygon(points, colour);
    } else if (key == "line") {
        if (!reader.Expect(7, "line X0 Y0 X1 Y1 WIDTH COLOUR") || !Point(reader, 1, a) || !Point(reader, 3, b) ||
            !reader.Number(5, 0, kCoordinateLimit, width) || !reader.Colour(6, colour))
            return kStatusFailed;
        canvas.Line(a, b, width, colour);
    } else if (key == "noise") {
        double scale = 0, amplitude = 0;
        // Scale runs from 1 to the largest canvas side, and amplitude from 0 to 1.
        if (!reader.Expect(4, "noise SCALE AMPLITUDE grey|rgb") || !reader.Number(1, 1, kRecipeCanvasMaxSide, scale) ||
            !reader.Number(2, 0, 1, amplitude))
            return kStatusFailed;
        if (reader.Word(3) != "grey" && reader.Word(3) != "rgb")
            return reader.Fail("'" + reader.Word(3) + "' is not grey or rgb");
        WorldData& random = context.random;
        // The lambda draws from this recipe's generator, so the noise follows the last seed line.
        canvas.Noise(scale, amplitude, reader.Word(3) == "rgb", [&random] { return UtilsRandom_Next(&random); });
    } else if (key == "text") {
        return Text(context);
    } else if (key == "picture") {
        return PictureLayer(context);
    } else if (key == "grid") {
        return Grid(context);
    } else if (key == "size") {
        return reader.Fail("'size' is given twice");
    } else {
        return reader.Fail("unknown layer '" + key + "'");
    }
    return kStatusOk;
}

Status CImageRecipeDrawer::Gradient(Context& context)
{
    CRecipeReader& reader = context.reader;
    // Word 1 picks the kind. Linear takes four numbers (words 2 to 5) and radial three (words 2 to
    // 4), so the stops begin at word 6 or 5.
    const bool linear = reader.Count() > 1 && reader.Word(1) == "linear";
    const bool radial = reader.Count() > 1 && reader.Word(1) == "radial";
    const size_t firstStop = linear ? 6 : 5;
    // At least two stops are required.
    if ((!linear && !radial) || reader.Count() < firstStop + 2)
        return reader.Fail("expects 'gradient linear X0 Y0 X1 Y1 STOP STOP ...' or "
                           "'gradient radial CX CY R STOP STOP ...' (STOP is AT:COLOUR)");
    RecipePoint a, b;
    double radius = 0;
    if (!Point(reader, 2, a) || (linear ? !Point(reader, 4, b) : !reader.Number(4, 0, kCoordinateLimit, radius)))
        return kStatusFailed;
    std::vector<RecipeStop> stops;
    for (size_t i = firstStop; i < reader.Count(); ++i) {
        const std::string& word = reader.Word(i);
        const size_t colon = word.find(':');
        RecipeStop stop;
        // A stop such as "0.5:COLOUR" splits at its first colon, and AT must lie from 0 to 1.
        if (colon == std::string::npos || !Recipe_ParseNumber(word.substr(0, colon), stop.at) || stop.at < 0 ||
            stop.at > 1 || !Recipe_ParseColour(word.substr(colon + 1), stop.colour))
            return reader.Fail("'" + word + "' is not a stop (AT:COLOUR, AT from 0 to 1)");
        // Equal positions pass, which gives a hard edge between two colours.
        if (!stops.empty() && stop.at < stops.back().at)
            return reader.Fail("the stops must go in order");
        stops.push_back(stop);
    }
    if (linear)
        context.canvas.LinearGradient(a, b, stops);
    else
        context.canvas.RadialGradient(a, radius, stops);
    return kStatusOk;
}

Status CImageRecipeDrawer::Rect(Context& context)
{
    CRecipeReader& reader = context.reader;
    double x = 0, y = 0, w = 0, h = 0, outline = 0, radius = 0;
    RecipeColour colour;
    if (reader.Count() < 6)
        return reader.Fail("expects 'rect X Y W H COLOUR [outline WIDTH] [round RADIUS]'");
    if (!reader.Number(1, -kCoordinateLimit, kCoordinateLimit, x) ||
        !reader.Number(2, -kCoordinateLimit, kCoordinateLimit, y) || !reader.Number(3, 0, kCoordinateLimit, w) ||
        !reader.Number(4, 0, kCoordinateLimit, h) || !reader.Colour(5, colour))
        return kStatusFailed;
    // Options come in pairs after the colour. Either may be left out, leaving it 0; given twice,
    // the later value wins.
    for (size_t i = 6; i < reader.Count(); i += 2) {
        const std::string& option = reader.Word(i);
        if (option != "outline" && option != "round")
            return reader.Fail("unknown option '" + option + "'");
        if (!reader.Number(i + 1, 0, kCoordinateLimit, option == "outline" ? outline : radius))
            return kStatusFailed;
    }
    context.canvas.Rectangle(x, y, w, h, radius, outline, colour);
    return kStatusOk;
}

Status CImageRecipeDrawer::Text(Context& context)
{
    CRecipeReader& reader = context.reader;
    RecipePoint at;
    int64_t size = 0;
    RecipeColour colour;
    // Seven words, or nine ending in "font FILE".
    if (reader.Count() != 7 && !(reader.Count() == 9 && reader.Word(7) == "font"))
        return reader.Fail("expects 'text X Y SIZE left|centre|right COLOUR \"TEXT\" [font FILE]'");
    if (!Point(reader, 1, at) || !reader.Integer(3, 1, 1024, size))
        return kStatusFailed;
    const std::string& align = reader.Word(4);
    // Both spellings of centre are accepted.
    if (align != "left" && align != "centre" && align != "center" && align != "right")
        return reader.Fail("'" + align + "' is not left, centre or right");
    if (!reader.Colour(5, colour))
        return kStatusFailed;
    // A named font resolves against the recipe's folder; otherwise kDefaultFontPath is used.
    const std::string font = reader.Count() == 9 ? (context.folder / reader.Word(8)).u8string() : kDefaultFontPath;
    // Noted before opening, so a missing font is still listed among the inputs.
    Note(m_inputs, font);
    CFontFace face;
    const Status status = face.Open(font, uint32_t(size));
    // A font that will not open is told apart from one that opens but lacks the size.
    if (status == kStatusFileNotOpened)
        return reader.Fail("cannot open the font " + font);
    if (Failed(status))
        return reader.Fail("the font " + font + " has no size " + std::to_string(size));
    const std::string& line = reader.Word(6);
    // Only centre and right need the measured width. Example: centre at x 100 with width 41 gives
    // left 79.5, and the rounding below makes it 80.
    const int64_t width = align == "left" ? 0 : face.Measure(line);
    const double left = at.x - (align == "right" ? double(width) : align == "left" ? 0.0 : width / 2.0);
    CRecipeCanvas& canvas = context.canvas;
    InkBox ink;
    // Both positions round to the nearest pixel, with halves going up.
    face.Draw(line, int64_t(std::floor(left + 0.5)), int64_t(std::floor(at.y + 0.5)),
              [&](int64_t x, int64_t y, uint8_t coverage) {
                  canvas.Blend(x, y, colour, coverage / 255.0);
                  ink.Add(x, y);
              });
    const std::string quoted = "\"" + line + "\"";
    // Checked against this recipe's canvas; each canvas that places this picture checks it again
    // in Place.
    const std::string overrun = Overrun(ink, canvas.Width(), canvas.Height());
    if (!overrun.empty())
        return reader.Fail(quoted + " does not fit the picture: " + overrun);
    // The line is kept in this canvas's coordinates, with its recipe name and line number for
    // later messages.
    context.texts.push_back({quoted, reader.Name() + ":" + std::to_string(reader.LineNumber()), ink});
    return kStatusOk;
}

Status CImageRecipeDrawer::LoadPicture(Context& context, const std::string& word, Picture& picture,
                                       std::vector<DrawnText>& texts)
{
    CRecipeReader& reader = context.reader;
    // Relative to the current recipe's folder, not the working directory.
    const fs::path path = context.folder / word;
    if (EndsWith(word, ".recipe")) {
        std::error_code ignored;
        const std::string canonical = fs::weakly_canonical(path, ignored).u8string();
        // Compared against the whole chain of open recipes, so a loop through others (A includes B
        // includes A) is caught too.
        if (std::find(m_open.begin(), m_open.end(), canonical) != m_open.end())
            return reader.Fail(path.u8string() + " includes itself");
        // m_open already counts the current recipe, so with eight open, a ninth fails.
        if (m_open.size() >= kNestingLimit)
            return reader.Fail("recipes are included more than 8 deep");
        // The nested recipe sizes its own canvas with its size line, and its drawn lines arrive in
        // texts in that canvas's coordinates.
        CRecipeCanvas inner;
        std::string error;
        const Status status = DrawFile(path.u8string(), inner, error, texts);
        if (Failed(status)) {
            // The complaint of the recipe included, where it went wrong.
            reader.Fail(error.empty() ? "cannot draw " + path.u8string() : error);
            return status;
        }
        picture.width = inner.Width();
        picture.height = inner.Height();
        picture.rgba = inner.Pixels();
        return kStatusOk;
    }
    // Image files are noted here; recipe files are noted by DrawFile.
    Note(m_inputs, path.u8string());
    WorldData world{};
    C3DTextureRaw image(&world);
    const Status status = image.LoadFromFile(UtilsString_FromUtf8(path.u8string().c_str()).c_str());
    const bool ok = Succeeded(status) && ToRgba(image, picture);
    // Released whether or not the conversion succeeded; picture already holds its own bytes.
    image.Release();
    if (!ok)
        return reader.Fail("cannot read the picture " + path.u8string());
    return kStatusOk;
}

Status CImageRecipeDrawer::PictureLayer(Context& context)
{
    CRecipeReader& reader = context.reader;
    int64_t x = 0, y = 0, w = 0, h = 0;
    // Four words, or six with a size to scale into.
    if (reader.Count() != 4 && reader.Count() != 6)
        return reader.Fail("expects 'picture FILE X Y [W H]'");
    if (!reader.Integer(2, -int64_t(kCoordinateLimit), int64_t(kCoordinateLimit), x) ||
        !reader.Integer(3, -int64_t(kCoordinateLimit), int64_t(kCoordinateLimit), y))
        return kStatusFailed;
    // W and H run from 1 to the largest canvas side; without them the picture keeps its own size.
    if (reader.Count() == 6 && (!reader.Integer(4, 1, kRecipeCanvasMaxSide, w) ||
                                !reader.Integer(5, 1, kRecipeCanvasMaxSide, h)))
        return kStatusFailed;
    Picture picture;
    std::vector<DrawnText> texts;
    const Status status = LoadPicture(context, reader.Word(1), picture, texts);
    if (Failed(status))
        return status;
    if (reader.Count() == 4) {
        w = picture.width;
        h = picture.height;
    }
    return Place(context, picture, texts, x, y, uint32_t(w), uint32_t(h));
}

Status CImageRecipeDrawer::Place(Context& context, const Picture& picture, const std::vector<DrawnText>& texts,
                                 int64_t x, int64_t y, uint32_t w, uint32_t h)
{
    CRecipeCanvas& canvas = context.canvas;
    // The picture is drawn before its lines are checked, so on failure the canvas already holds
    // it.
    canvas.Picture(picture.rgba.data(), picture.width, picture.height, x, y, w, h);
    for (const DrawnText& text : texts) {
        // Each line is mapped into this canvas and passed up, so the next placing canvas checks it
        // against its edges too.
        const InkBox ink = Placed(text.ink, picture.width, picture.height, x, y, w, h);
        const std::string overrun = Overrun(ink, canvas.Width(), canvas.Height());
        if (!overrun.empty())
            return context.reader.Fail(text.line + " (" + text.where + ") does not fit the picture: " + overrun);
        context.texts.push_back({text.line, text.where, ink});
    }
    return kStatusOk;
}

Status CImageRecipeDrawer::Grid(Context& context)
{
    CRecipeReader& reader = context.reader;
    CRecipeCanvas& canvas = context.canvas;
    uint32_t columns = 0, rows = 0, cellWidth = 0, cellHeight = 0;
    if (reader.Count() < 3 || !reader.Size(1, kGridSideLimit, columns, rows))
        return reader.Count() < 3 ? reader.Fail("expects 'grid COLSxROWS [cell WxH] FILE ...'") : kStatusFailed;
    size_t first = 2;
    // With "cell WxH" every cell has that fixed size; otherwise the canvas is divided among the
    // cells.
    if (reader.Word(2) == "cell") {
        if (!reader.Size(3, kRecipeCanvasMaxSide, cellWidth, cellHeight))
            return kStatusFailed;
        first = 4;
    }
    const size_t files = reader.Count() - first;
    // Fewer files than cells leave the last cells empty.
    if (files == 0 || files > size_t(columns) * rows)
        return reader.Fail("a " + reader.Word(1) + " grid takes 1 to " + std::to_string(size_t(columns) * rows) +
                           " files");
    for (size_t i = 0; i < files; ++i) {
        const std::string& word = reader.Word(first + i);
        // "-" leaves its cell empty.
        if (word == "-")
            continue;
        // Files fill row by row: with 4 columns, file 5 lands in column 1 of row 1.
        const uint64_t column = i % columns, row = i / columns;
        uint64_t x0, y0, x1, y1;
        if (cellWidth != 0) {
            x0 = column * cellWidth;
            y0 = row * cellHeight;
            x1 = x0 + cellWidth;
            y1 = y0 + cellHeight;
        } else {
            // Integer division makes cells differ by at most one pixel and meet exactly. A width
            // of 100 in 3 columns gives 0-33, 33-66 and 66-100.
            x0 = column * canvas.Width() / columns;
            x1 = (column + 1) * canvas.Width() / columns;
            y0 = row * canvas.Height() / rows;
            y1 = (row + 1) * canvas.Height() / rows;
        }
        // A cell off the canvas is placed all the same, as a picture there is: a line of its text
        // that the canvas cuts fails the grid line rather than go unseen. A cell without a pixel
        // of its own (a canvas narrower or lower than the grid's cells) still has its file read,
        // so that a missing one fails and the picture's inputs name it.
        Picture picture;
        std::vector<DrawnText> texts;
        Status status = LoadPicture(context, word, picture, texts);
        if (Succeeded(status))
            status = Place(context, picture, texts, int64_t(x0), int64_t(y0), uint32_t(x1 - x0), uint32_t(y1 - y0));
        if (Failed(status))
            return status;
    }
    return kStatusOk;
}

} // namespace

// Public entry: clears error and draws the recipe file at path. The lines drawn are checked here
// and then dropped.
Status ImageRecipe_Draw(const std::string& path, CRecipeCanvas& canvas, std::string& error,
                        std::vector<std::string>* inputs)
{
    error.clear();
    CImageRecipeDrawer drawer(inputs);
    std::vector<DrawnText> texts;
    return drawer.DrawFile(path, canvas, error, texts);
}

// Same, for a recipe held in memory. name labels the messages and decides where relative files
// resolve.
Status ImageRecipe_DrawText(const std::string& name, const std::string& text, CRecipeCanvas& canvas,
                            std::string& error, std::vector<std::string>* inputs)
{
    error.clear();
    CImageRecipeDrawer drawer(inputs);
    std::vector<DrawnText> texts;
    return drawer.Draw(name, text, canvas, error, texts);
}
