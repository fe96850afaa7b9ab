/*
 * Wraps FreeType for the toolbox: a CFontFace owns one library and one face, which Open or
 * OpenForSheet must load before the fitting, measuring and drawing calls do anything. Measure and
 * Draw share Walk, which turns UTF-8 into code points, kerns each pair and rounds the 26.6 pen to
 * whole pixels for each glyph. For sheets, a face is first fitted by size (FitFaceToPixelHeight or
 * FitGlyphsToPixelHeight). BuildGlyphSheet then lays out and renders the glyphs at that size, and
 * GlyphSheetPixels and WriteGlyphTable turn the result into image rows and a cell table. Each fit
 * leaves its size set on the face, and later calls use it.
 */
#include "Vornel3D_ToolBox/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "VornelUtils/UtilsStream.h"
#include "VornelUtils/UtilsString.h"

namespace {

// The text's code points, from its 16-bit form (pairs of surrogates joined).
std::vector<uint32_t> CodePoints(const std::string& utf8)
{
    const std::u16string wide = UtilsString_FromUtf8(utf8.c_str());
    std::vector<uint32_t> points;
    for (size_t i = 0; i < wide.size(); ++i) {
        const uint32_t unit = wide[i];
        // A high surrogate followed by a low one makes one point: D83D DE00 gives 0x10000 + (0x3D
        // << 10) + 0x200 = 0x1F600. An unpaired surrogate falls to the else branch and is kept as
        // its own value.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000) {
            points.push_back(0x10000 + ((unit - 0xD800) << 10) + (wide[i + 1] - 0xDC00));
            ++i;
        } else {
            points.push_back(unit);
        }
    }
    return points;
}

} // namespace

// Releases the face before the library that created it; either may be null when opening never
// reached it.
CFontFace::~CFontFace()
{
    if (m_face)
        FT_Done_Face(static_cast<FT_Face>(m_face));
    if (m_library)
        FT_Done_FreeType(static_cast<FT_Library>(m_library));
}

// The library is created on first use and kept across reopens. Any earlier face is released before
// the new one loads, so a failed open leaves no face and later calls see a null handle. With path
// null the face reads from data, which FreeType does not copy.
Status CFontFace::OpenFace(const std::string* path, const void* data, uint32_t size)
{
    if (m_library == nullptr) {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0)
            return kStatusFailed;
        m_library = library;
    }
    if (m_face) {
        FT_Done_Face(static_cast<FT_Face>(m_face));
        m_face = nullptr;
    }
    FT_Face face = nullptr;
    const FT_Error error = path ? FT_New_Face(static_cast<FT_Library>(m_library), path->c_str(), 0, &face)
                                : FT_New_Memory_Face(static_cast<FT_Library>(m_library),
                                                     static_cast<const FT_Byte*>(data), FT_Long(size), 0, &face);
    // Every FreeType open error, a missing file or an unknown format alike, is reported as
    // kStatusFileNotOpened.
    if (error != 0)
        return kStatusFileNotOpened;
    m_face = face;
    return kStatusOk;
}

Status CFontFace::Open(const std::string& path, uint32_t pixelSize)
{
    const Status status = OpenFace(&path, nullptr, 0);
    if (Failed(status))
        return status;
    // The size is checked only after opening, so on kStatusFailed the face is still open.
    if (pixelSize < 1 || pixelSize > 1024 || FT_Set_Pixel_Sizes(static_cast<FT_Face>(m_face), 0, pixelSize) != 0)
        return kStatusFailed;
    return kStatusOk;
}

namespace {

// Sheets are made from outlines measured horizontally.
Status CheckSheetFace(void* handle)
{
    const FT_Face face = static_cast<FT_Face>(handle);
    // Bitmap-only faces and faces without horizontal metrics are refused, since sheets scale
    // outlines and read advance.x.
    return face && FT_IS_SCALABLE(face) && FT_HAS_HORIZONTAL(face) ? kStatusOk : kStatusFailed;
}

}  // namespace

Status CFontFace::OpenForSheet(const std::string& path)
{
    // Any open error, kStatusFileNotOpened included, becomes kStatusFailed here.
    return Failed(OpenFace(&path, nullptr, 0)) ? kStatusFailed : CheckSheetFace(m_face);
}

Status CFontFace::OpenForSheet(const void* data, uint32_t size)
{
    if (!data || size == 0)
        return kStatusFailed;
    return Failed(OpenFace(nullptr, data, size)) ? kStatusFailed : CheckSheetFace(m_face);
}

Status CFontFace::FitFaceToPixelHeight(uint32_t h)
{
    // FreeType takes pixel sizes up to 0xFFFF; the walk stops at either end.
    constexpr uint32_t kLargestSize = 0xFFFF;
    const FT_Face face = static_cast<FT_Face>(m_face);
    if (!face || h == 0 || h > kLargestSize)
        return kStatusFailed;
    // The face's bounding box in font units; the fit scales this height, not the em.
    const FT_Long box = face->bbox.yMax - face->bbox.yMin;
    if (box <= 0 || face->units_per_EM == 0)
        return kStatusFailed;
    // Worked: 2048 units per EM, a box of 2500 units and h 32 give 2048 x 32 / 2500 = 26, a first
    // guess the walks below correct.
    uint64_t nominal = uint64_t(face->units_per_EM) * h / uint64_t(box);
    uint32_t n = uint32_t(nominal < 1 ? 1 : nominal > kLargestSize ? kLargestSize : nominal);
    if (FT_Set_Pixel_Sizes(face, n, n) != 0)
        return kStatusFailed;
    // Scaled heights are 26.6 fixed point, so h is compared as h x 64.
    const FT_Long target = FT_Long(h) * 64;
    auto scaled = [&] { return FT_MulFix(box, face->size->metrics.y_scale); };
    // Up until the box reaches h, then down while it exceeds h; since the box grows with the size,
    // the walks end at the largest size whose box is at most h, or at size 1 when even that is
    // taller.
    while (scaled() < target && n < kLargestSize) {
        if (FT_Set_Pixel_Sizes(face, n + 1, n + 1) != 0)
            return kStatusFailed;
        ++n;
    }
    while (scaled() > target && n > 1) {
        if (FT_Set_Pixel_Sizes(face, n - 1, n - 1) != 0)
            return kStatusFailed;
        --n;
    }
    return kStatusOk;
}

void CFontFace::Walk(const std::string& utf8, bool draw, const std::function<void(int64_t)>& glyph)
{
    // Reset first, so a call without a face measures 0.
    m_lastAdvance = 0;
    FT_Face face = static_cast<FT_Face>(m_face);
    if (face == nullptr)
        return;
    int64_t pen = 0;  // 26.6
    FT_UInt previous = 0;
    for (uint32_t point : CodePoints(utf8)) {
        const FT_UInt index = FT_Get_Char_Index(face, point);
        // Kerning applies only between two found glyphs; index 0, the missing glyph, is still
        // loaded and placed but starts no pair.
        if (previous != 0 && index != 0 && FT_HAS_KERNING(face)) {
            FT_Vector kerning{};
            if (FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &kerning) == 0)
                pen += kerning.x;
        }
        // A glyph that fails to load adds no advance and does not become previous, so its
        // neighbours are kerned as a pair.
        if (FT_Load_Glyph(face, index, draw ? FT_LOAD_RENDER : FT_LOAD_DEFAULT) != 0)
            continue;
        // Each position is the 26.6 pen rounded to the nearest pixel: a pen of 100 (1.5625 px)
        // gives (100 + 32) >> 6 = 2. The pen itself stays unrounded, so rounding does not
        // accumulate along the line.
        glyph((pen + 32) >> 6);
        pen += face->glyph->advance.x;
        previous = index;
    }
    m_lastAdvance = pen;
}

int64_t CFontFace::Measure(const std::string& utf8)
{
    Walk(utf8, false, [](int64_t) {});
    return (m_lastAdvance + 32) >> 6;
}

void CFontFace::Draw(const std::string& utf8, int64_t x, int64_t y,
                     const std::function<void(int64_t, int64_t, uint8_t)>& plot)
{
    FT_Face face = static_cast<FT_Face>(m_face);
    Walk(utf8, true, [&](int64_t penX) {
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        // Only 8-bit grey bitmaps are plotted; a glyph rendered in any other mode is left out.
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
            return;
        const int64_t left = x + penX + face->glyph->bitmap_left;
        // bitmap_top is the height above the baseline and y grows downwards, so the bitmap's first
        // row is bitmap_top pixels above y.
        const int64_t top = y - face->glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const unsigned char* line = bitmap.buffer + int64_t(row) * bitmap.pitch;
            for (unsigned column = 0; column < bitmap.width; ++column) {
                // Coordinates are not clipped here and can be negative or past any picture; plot
                // gets them as they are.
                if (line[column] != 0)
                    plot(left + column, top + row, line[column]);
            }
        }
    });
}

// ---- glyph sheets ---------------------------------------------------------------------------

namespace {

// Cells start after the left margin, so a row has 1024 - 10 = 1014 pixels for cells.
constexpr uint32_t kRowRoom = kGlyphSheetWidth - kGlyphSheetMargin;

// Loads one code's glyph; rendered in the normal 8-bit mode when render. False when the face
// has nothing to load for it (the cell is then as wide as the margin and empty).
bool LoadSheetGlyph(FT_Face face, uint32_t code, bool render)
{
    // Both paths leave a rendered bitmap in the slot: with render false the load itself renders,
    // so bitmap_top and rows are valid for measuring; with render true the outline is loaded and
    // then rendered in normal mode.
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (!render)
        return FT_Load_Glyph(face, index, FT_LOAD_RENDER) == 0;
    return FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0 &&
           FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) == 0;
}

// The extent of the codes' glyphs at the face's size, as the sheets measure it: the highest
// bitmap top and the lowest bitmap bottom. False when no code has a glyph.
bool MeasureGlyphs(FT_Face face, const std::vector<uint32_t>& codes, uint32_t& ascent, uint32_t& descent)
{
    // Starting at 0 keeps both extents non-negative: glyphs lying wholly below the baseline still
    // report ascent 0.
    int64_t top = 0, depth = 0;
    bool any = false;
    for (uint32_t code : codes) {
        if (!LoadSheetGlyph(face, code, false))
            continue;
        top = std::max<int64_t>(top, face->glyph->bitmap_top);
        depth = std::max<int64_t>(depth, int64_t(face->glyph->bitmap.rows) - face->glyph->bitmap_top);
        any = true;
    }
    ascent = uint32_t(top);
    descent = uint32_t(depth);
    return any;
}

}  // namespace

Status CFontFace::FitGlyphsToPixelHeight(const std::vector<uint32_t>& codes, uint32_t h, uint32_t& ascent,
                                         uint32_t& descent)
{
    // Glyphs grow with the size; past four times h no text's glyphs stay within h.
    const FT_Face face = static_cast<FT_Face>(m_face);
    if (!face || h == 0 || h > 0xFFFF / 4)
        return kStatusFailed;
    uint32_t a = 0, d = 0;
    // Sets the size and measures; a size FreeType refuses counts as not fitting. The face is left
    // at the size last tried.
    const auto fits = [&](uint32_t size) {
        return FT_Set_Pixel_Sizes(face, size, size) == 0 && MeasureGlyphs(face, codes, a, d) && a + d <= h;
    };
    // The bisection keeps low fitting (or 0) and high not fitting (or 4h + 1, never tried), given
    // that glyphs grow with the size. For h 10 it searches sizes 1..40.
    uint32_t low = 0, high = 4 * h + 1;  // the largest fitting size lies in [low, high)
    while (high - low > 1) {
        const uint32_t middle = low + (high - low) / 2;
        (fits(middle) ? low : high) = middle;
    }
    // The last probe may have been a failing size, so low is tried again, which restores the face
    // to it and refreshes a and d; low 0 means even size 1 did not fit.
    if (low == 0 || !fits(low))
        return kStatusFailed;
    ascent = a;
    descent = d;
    return kStatusOk;
}

Status BuildGlyphSheet(CFontFace& fontFace, uint32_t spacing, GlyphSheet& sheet, const uint32_t* codes,
                       const GlyphLine* line)
{
    // The cells hold the codes 32..287 unless the caller lists its own.
    auto codeOf = [codes](uint32_t i) { return codes ? codes[i] : kGlyphSheetFirstCode + i; };
    const FT_Face face = static_cast<FT_Face>(fontFace.Handle());
    if (!face || !face->size)
        return kStatusFailed;

    // First pass: each cell's advance, the rows they fill, the tallest ascent and descent.
    uint32_t advance[kGlyphSheetCodes] = {};
    int64_t ascent = 0, descent = 0;
    // Cells fill rows left to right; room is what is left of the current row.
    uint32_t rows = 1, room = kRowRoom;
    for (uint32_t i = 0; i < kGlyphSheetCodes; ++i) {
        // An absent code takes no room, keeps advance 0 and has its CharRect left as it was.
        if (codeOf(i) == kNoSheetGlyph)
            continue;
        // A cell is its advance plus the margin; a code with no loadable glyph is only the margin
        // wide and stays blank.
        uint32_t a = kGlyphSheetMargin;
        if (LoadSheetGlyph(face, codeOf(i), false)) {
            const FT_GlyphSlot glyph = face->glyph;
            // The advance is truncated to whole pixels, unlike the rounding in Walk.
            const int64_t pixels = glyph->advance.x >> 6;
            if (pixels < 0 || pixels > int64_t(kRowRoom))
                return kStatusFailed;
            a += uint32_t(pixels);
            ascent = std::max<int64_t>(ascent, glyph->bitmap_top);
            descent = std::max<int64_t>(descent, int64_t(glyph->bitmap.rows) - glyph->bitmap_top);
        }
        // A glyph wider than a whole row fits on no row.
        if (a > kRowRoom)
            return kStatusFailed;
        // A cell wider than the room left starts a new row: with 20 pixels left, a 25-pixel cell
        // opens the next row and leaves 1014 - 25 = 989.
        if (a > room) {
            ++rows;
            room = kRowRoom;
        }
        room -= a;
        advance[i] = a;
    }
    // A shared line can only raise the extents, never bring them below the sheet's own glyphs.
    if (line) {
        ascent = std::max<int64_t>(ascent, line->ascent);
        descent = std::max<int64_t>(descent, line->descent);
    }
    // Each row is ascent + margin + descent tall, and one more margin closes the bottom: ascent
    // 20, descent 5 and 3 rows need 35 x 3 + 10 = 115, so the height doubles from 16 to 128.
    const uint64_t pitch = uint64_t(ascent) + kGlyphSheetMargin + uint64_t(descent);
    const uint64_t needed = pitch * rows + kGlyphSheetMargin;
    uint32_t height = 16;
    while (height < needed && height <= kGlyphSheetMaxHeight)
        height *= 2;
    // A need above 32768 drives the doubling to 65536, which is refused.
    if (height > kGlyphSheetMaxHeight)
        return kStatusFailed;

    sheet.ascent = uint32_t(ascent);
    sheet.descent = uint32_t(descent);
    sheet.rows = rows;
    sheet.pitch = uint32_t(pitch);
    sheet.height = height;
    // The trailing () zero-fills the coverage, so blank cells and gaps read 0.
    sheet.coverage.reset(new (std::nothrow) uint8_t[size_t(kGlyphSheetWidth) * height]());
    if (!sheet.coverage)
        return kStatusOutOfMemory;

    // Second pass: each glyph rendered into its cell on the baseline of its row.
    uint8_t* coverage = sheet.coverage.get();
    int64_t x = kGlyphSheetMargin;
    // Each baseline lies ascent below its row's top, and the first row starts one margin down.
    int64_t baseline = ascent + kGlyphSheetMargin;
    for (uint32_t i = 0; i < kGlyphSheetCodes; ++i) {
        const uint32_t a = advance[i];
        if (codeOf(i) == kNoSheetGlyph)
            continue;
        // The same wrap as the first pass: 1024 - x equals the room left, because x starts at the
        // margin, so both passes put the same cells on the same rows.
        if (int64_t(a) > int64_t(kGlyphSheetWidth) - x) {
            baseline += int64_t(pitch);
            x = kGlyphSheetMargin;
        }
        CharRect& cell = sheet.cells[i];
        // Cells are fractions of the sheet. The right edge is x + advance + spacing because a
        // includes the margin, and every cell is ascent + descent high, whatever its glyph's
        // bitmap.
        cell.left = float(x) / float(kGlyphSheetWidth);
        cell.top = float(baseline - ascent) / float(height);
        cell.right = float(x + a - kGlyphSheetMargin + spacing) / float(kGlyphSheetWidth);
        cell.bottom = cell.top + float(ascent + descent) / float(height);
        // The glyph is loaded again because the slot holds only the last glyph loaded; a non-grey
        // result leaves the cell blank.
        if (LoadSheetGlyph(face, codeOf(i), true) &&
            face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            const FT_GlyphSlot glyph = face->glyph;
            const FT_Bitmap& bitmap = glyph->bitmap;
            for (unsigned r = 0; r < bitmap.rows; ++r) {
                const int64_t y = baseline - glyph->bitmap_top + r;
                // Pixels outside the sheet are dropped, and the rest are copied over what is
                // there, not blended.
                if (y < 0 || y >= int64_t(height))
                    continue;
                const unsigned char* source = bitmap.buffer + int64_t(r) * bitmap.pitch;
                uint8_t* line = coverage + size_t(y) * kGlyphSheetWidth;
                for (unsigned k = 0; k < bitmap.width; ++k) {
                    const int64_t column = x + glyph->bitmap_left + k;
                    if (column >= 0 && column < int64_t(kGlyphSheetWidth))
                        line[column] = source[k];
                }
            }
        }
        x += a;
    }
    return kStatusOk;
}

std::unique_ptr<uint8_t[]> GlyphSheetPixels(const GlyphSheet& sheet, uint8_t depth)
{
    // Only depths 8 and 32 give 1 or 4 bytes; any other depth, or a sheet without coverage, gives
    // null.
    const size_t bytes = depth / 8;
    if (!sheet.coverage || (bytes != 1 && bytes != 4))
        return nullptr;
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[size_t(kGlyphSheetWidth) * sheet.height * bytes]);
    if (!pixels)
        return nullptr;
    uint8_t* out = pixels.get();
    // Runs from the last row to the first, so the output starts with the sheet's bottom row.
    for (uint32_t row = sheet.height; row-- > 0;) {
        const uint8_t* line = sheet.coverage.get() + size_t(row) * kGlyphSheetWidth;
        if (bytes == 1) {
            std::memcpy(out, line, kGlyphSheetWidth);
            out += kGlyphSheetWidth;
            continue;
        }
        for (uint32_t k = 0; k < kGlyphSheetWidth; ++k, out += 4) {
            // 32-bit pixels have 255 in their first three bytes and the coverage in the fourth.
            out[0] = out[1] = out[2] = 255;
            out[3] = line[k];
        }
    }
    return pixels;
}

Status WriteGlyphTable(const GlyphSheet& sheet, uint32_t charHeight, UtilsStream* pStream)
{
    if (!pStream)
        return kStatusFailed;
    // The version takes 2 bytes, then each cell 4 floats (left, top, right, bottom), 256 x 16
    // bytes; the && stops writing after the first failed write.
    bool written = pStream->Write(&kGlyphTableVersion, 2, 1);
    for (uint32_t i = 0; i < kGlyphSheetCodes && written; ++i) {
        const CharRect& r = sheet.cells[i];
        const float values[4] = {r.left, r.top, r.right, r.bottom};
        written = pStream->Write(values, 4, 4);
    }
    // The record is zero except for the low byte of charHeight in its first byte and the sheet's
    // width and height as floats at offsets 4 and 8, in the machine's byte order.
    uint8_t record[kFontMetricsSize] = {uint8_t(charHeight)};
    const float width = float(kGlyphSheetWidth), height = float(sheet.height);
    std::memcpy(record + 4, &width, 4);
    std::memcpy(record + 8, &height, 4);
    written = written && pStream->Write(record, kFontMetricsSize, 1);
    return written ? kStatusOk : kStatusFailed;
}
