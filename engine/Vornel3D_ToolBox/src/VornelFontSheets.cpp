// Font sheets made at load time: a bitmap picture with its cell grid in settings text, a
// TrueType face laid out live, and the prepared pair that RenderTTF writes from a face.
#include <cstring>
#include <memory>
#include <new>

#include "Vornel3D/C3DEngine.h"
#include "Vornel3D/C3DObject.h"
#include "Vornel3D/C3DTexture.h"
#include "Vornel3D/C3DTextureRaw.h"
#include "Vornel3D_ToolBox/CVornelFont.h"
#include "Vornel3D_ToolBox/FontFace.h"
#include "VornelUtils/UtilsLog.h"
#include "VornelUtils/UtilsParameters.h"
#include "VornelUtils/UtilsStream_File.h"
#include "VornelUtils/UtilsStream_Packer.h"
#include "VornelUtils/UtilsString.h"
#include "VornelUtils/WorldData.h"

namespace {

// The key of each code in a bitmap sheet's "FONT" section; codes without one stay absent.
const char16_t* const* CharsetKeys()
{
    // Fonts are loaded here in three ways. A bitmap picture becomes the object's texture, its
    // "FONT" settings give a grid size and, for each code with a key from CharsetKeys, a cell
    // counted from one, and ReadCharsetGrid measures the metrics against one cell of that texture.
    // A TrueType face is fitted to a pixel height, laid out by BuildGlyphSheet and made into an
    // 8-bit texture, with a cell set for each sheet code. RenderTTF lays out a face the same way
    // but writes a glyph table and a 32-bit PNG beside it instead of making a texture.
    static const char16_t* keys[kFontCharCount] = {};
    static bool made = false;
    // The table is built on the first call only and kept in statics, so the key strings it points
    // to last for the program.
    if (made)
        return keys;
    static const char16_t kSingles[] = u"!\"#$&'()*+-/0123456789<>?\\_{}";
    // Each single key is the character followed by the zero the array starts with, so '#' is keyed
    // "#".
    static char16_t singleKeys[sizeof kSingles / sizeof kSingles[0]][2] = {};
    for (uint32_t i = 0; kSingles[i]; ++i) {
        singleKeys[i][0] = kSingles[i];
        keys[kSingles[i]] = singleKeys[i];
    }
    static const struct {
        char16_t code;
        const char16_t* key;
    } kNamed[] = {{u' ', u"SPACE"},        {u',', u"VIRGULE"},      {u'.', u"POINT"},
                  {u':', u"2POINTS"},      {u';', u"POINT_VIRG"},   {u'=', u"EGAL"},
                  {u'@', u"AROBAZ"},       {u'[', u"CROCHET_OPEN"}, {u']', u"CROCHET_CLOSE"},
                  {0x89, u"POURCENT"}};
    for (const auto& row : kNamed)
        keys[row.code] = row.key;
    static char16_t letterKeys[52][6] = {};
    for (uint32_t i = 0; i < 26; ++i) {
        // Letters are keyed "MAJ_" plus the capital or "MIN_" plus the small letter, as "MAJ_A"
        // and "MIN_b": five characters and the terminator fill the six.
        UtilsString_Format(letterKeys[i], 6, u"MAJ_%c", char16_t(u'A' + i));
        UtilsString_Format(letterKeys[26 + i], 6, u"MIN_%c", char16_t(u'a' + i));
        keys[u'A' + i] = letterKeys[i];
        keys[u'a' + i] = letterKeys[26 + i];
    }
    made = true;
    return keys;
}

}  // namespace

// ---- bitmap sheets --------------------------------------------------------------------------

void CVornelFont::LoadCharset(UtilsParameters* pSettings, float cellWidth, float cellHeight)
{
    if (!pSettings)
        return;
    const char16_t* const* keys = CharsetKeys();
    for (uint32_t code = 0; code < kFontCharCount; ++code) {
        if (!keys[code])
            continue;
        char16_t value[kWorldTextSize] = {};
        // A missing key reads as "1.1", the top-left cell.
        pSettings->GetString(u"FONT", keys[code], u"1.1", value, kWorldTextSize);
        char16_t* dot = value;
        while (*dot && *dot != u'.')
            ++dot;
        // A value without a full stop leaves the code's cell as it was.
        if (!*dot)
            continue;
        *dot = 0;
        const uint32_t column = uint32_t(UtilsString_ToInt(value)) & 0xFFFF;
        const uint32_t row = uint32_t(UtilsString_ToInt(dot + 1)) & 0xFFFF;
        // Column and row count from one: "3.2" on a 1/16 grid gives left 0.125, top 0.0625, right
        // 0.1875 and bottom 0.125.
        SetCharRect(code, CharRect{float(column) * cellWidth - cellWidth, float(row) * cellHeight - cellHeight,
                                   float(column) * cellWidth, float(row) * cellHeight});
    }
}

Status CVornelFont::ReadCharsetGrid(UtilsParameters* pSettings)
{
    // Counts default to 16 and keep 16 bits, so 65536 reads as 0 and is refused.
    const int32_t columns = pSettings ? pSettings->GetInt(u"FONT", u"NB_COL", 16) & 0xFFFF : 0;
    const int32_t rows = pSettings ? pSettings->GetInt(u"FONT", u"NB_ROW", 16) & 0xFFFF : 0;
    // The cell is 1 / (256 / count): no count of 0, and none above 256 (an infinite cell).
    if (columns == 0 || rows == 0 || columns > 256 || rows > 256)
        return kStatusFailed;
    // The division is in integers: 10 columns give 256 / 10 = 25, a cell 0.04 wide rather than
    // 0.1.
    const float cellWidth = 1.0f / float(256 / columns);
    const float cellHeight = 1.0f / float(256 / rows);
    // The cells are set before the texture is checked, so they stay even when the metrics cannot
    // be made.
    LoadCharset(pSettings, cellWidth, cellHeight);
    // Characters are measured against one cell's height in pixels on the sheet. The height
    // is kept in a byte: a taller cell scales the sheet width with it, so widths stay exact.
    const C3DTexture* texture = GetTexture(0);
    if (!m_pMetrics || !texture || texture->GetHeight() == 0)
        return kStatusFailed;
    // Example: 16 rows on a 128-pixel-high sheet give an 8-pixel cell, so charHeight is 8 and a
    // 64-pixel sheet keeps width 64.
    float cellPixels = cellHeight * float(texture->GetHeight());
    float sheetWidth = float(texture->GetWidth());
    // A 510-pixel cell on a 1024-wide sheet becomes 255 with width 512, halving both.
    if (cellPixels > 255.0f) {
        sheetWidth *= 255.0f / cellPixels;
        cellPixels = 255.0f;
    }
    m_pMetrics->charHeight = uint8_t(cellPixels < 1.0f ? 1.0f : cellPixels + 0.5f);
    // Scaling the width by charHeight / cellPixels keeps width over height after the rounding: a
    // 7.6-pixel cell rounds to 8 and the width grows by 8 / 7.6. A cell under one pixel counts as
    // 1.
    m_pMetrics->sheetWidth = sheetWidth * float(m_pMetrics->charHeight) / (cellPixels < 1.0f ? 1.0f : cellPixels);
    m_pMetrics->sheetHeight = float(texture->GetHeight());
    return kStatusOk;
}

Status CVornelFont::MakeTextureFromAddress(UtilsParameters* pSettings, const char16_t* name, const void* data,
                                           uint32_t size)
{
    if (!m_pObject || Failed(m_pObject->MakeTextureFromAddress(kFontTextureKind, kFontTextureFlags, data, size, 0,
                                                               name)))
        return LogAndReturn(kStatusFailed, m_pWorldData ? m_pWorldData->logPath : nullptr, 0,
                            u"# CVornelFont::MakeTextureFromAddress failed! (\"%s\")\n", name ? name : u"");
    // The grid is read only once the texture is in place, since the metrics measure it.
    return ReadCharsetGrid(pSettings);
}

Status CVornelFont::LoadTextureFromPacker(UtilsParameters* pSettings, PackRecord* pEntry)
{
    if (!m_pObject || !pEntry ||
        Failed(m_pObject->LoadTextureFromPacker(kFontTextureKind, kFontTextureFlags, pEntry, 0)))
        return LogAndReturn(kStatusFailed, m_pWorldData ? m_pWorldData->logPath : nullptr, 0,
                            u"# CVornelFont::LoadTextureFromPacker failed! (\"%s\")\n",
                            pEntry ? pEntry->lastEntryName : u"");
    return ReadCharsetGrid(pSettings);
}

Status CVornelFont::LoadTextureFromFile(UtilsParameters* pSettings, const char16_t* path)
{
    if (!m_pObject || !path || Failed(m_pObject->LoadTextureFromFile(kFontTextureKind, kFontTextureFlags, path, 0)))
        return LogAndReturn(kStatusFailed, m_pWorldData ? m_pWorldData->logPath : nullptr, 0,
                            u"# CVornelFont::LoadTextureFromFile failed! (\"%s\")\n", path ? path : u"");
    return ReadCharsetGrid(pSettings);
}

// ---- live TrueType sheets -------------------------------------------------------------------

Status CVornelFont::MakeLiveSheet(CFontFace& face, uint32_t charHeight, uint32_t spacing)
{
    GlyphSheet sheet;
    if (Failed(face.FitFaceToPixelHeight(charHeight)))
        return kStatusFailed;
    const Status status = BuildGlyphSheet(face, spacing, sheet);
    if (Failed(status))
        return status;
    // Only the sheet's kGlyphSheetCodes codes, from kGlyphSheetFirstCode on, get cells; other
    // codes keep theirs.
    for (uint32_t i = 0; i < kGlyphSheetCodes; ++i)
        SetCharRect(kGlyphSheetFirstCode + i, sheet.cells[i]);
    // The sheet becomes 8-bit pixels for the texture; RenderTTF asks for 32 bits for its picture.
    std::unique_ptr<uint8_t[]> pixels = GlyphSheetPixels(sheet, 8);
    if (!pixels)
        return LatchOutOfMemory();
    // The object makes the texture on every group's stage 0, and lets it go with them.
    if (!m_pObject ||
        Failed(m_pObject->CreateTexture(kFontTextureKind | k3DTextureOnceOnly, kFontTextureFlags, k3DAllGroups, 0)))
        return kStatusFailed;
    C3DTexture* texture = m_pObject->GetTexture(0, 0);
    const Status made = texture ? texture->MakeFromRaw(uint16_t(kGlyphSheetWidth), uint16_t(sheet.height), 8,
                                                       pixels.get(), nullptr)
                                : kStatusFailed;
    if (Failed(made))
        m_pObject->ReleaseTextureAllGroups(0);
    if (m_pMetrics)
        *m_pMetrics = FontMetrics{uint8_t(charHeight), float(kGlyphSheetWidth), float(sheet.height)};
    return Failed(made) ? made : kStatusOk;
}

Status CVornelFont::MakeFontTTFFromAddress(const char16_t* name, const void* data, uint32_t size,
                                           uint32_t charHeight, uint32_t spacing)
{
    CFontFace face;
    if (Failed(face.OpenForSheet(data, size)))
        return kStatusFailed;
    // Height and spacing keep their low byte, so 256 becomes 0.
    return MakeLiveSheet(face, charHeight & 0xFF, spacing & 0xFF);
}

Status CVornelFont::LoadFontTTFFromPacker(PackRecord* pEntry, uint32_t charHeight, uint32_t spacing)
{
    if (!pEntry)
        return kStatusFailed;
    UtilsStream_Packer stream(kStreamRead, pEntry);
    if (Failed(stream.Open()))
        return kStatusFailed;
    const uint32_t size = stream.GetEntrySize();
    // The whole entry is read into memory because the face is built from an address; an empty
    // entry leaves the status failed.
    std::unique_ptr<uint8_t[]> buffer(size ? new (std::nothrow) uint8_t[size] : nullptr);
    if (size && !buffer)
        return LatchOutOfMemory();
    Status status = kStatusFailed;
    if (size && stream.Read(buffer.get(), size, 1))
        status = MakeFontTTFFromAddress(pEntry->lastEntryName, buffer.get(), size, charHeight, spacing);
    // The stream is closed whether the read and the build worked or not.
    stream.Close();
    return status;
}

Status CVornelFont::LoadFontTTFFromFile(const char16_t* path, uint32_t charHeight, uint32_t spacing)
{
    if (!path)
        return kStatusFailed;
    CFontFace face;
    if (Failed(face.OpenForSheet(UtilsString_ToUtf8(path))))
        return kStatusFailed;
    return MakeLiveSheet(face, charHeight & 0xFF, spacing & 0xFF);
}

// ---- prepared pairs -------------------------------------------------------------------------

Status CVornelFont::RenderTTF(const char16_t* path, uint32_t charHeight, uint32_t spacing)
{
    if (!path)
        return kStatusFailed;
    // Masked as in the loaders, so the file names and metrics carry the byte values.
    charHeight &= 0xFF;
    spacing &= 0xFF;
    CFontFace face;
    GlyphSheet sheet;
    if (Failed(face.OpenForSheet(UtilsString_ToUtf8(path))) || Failed(face.FitFaceToPixelHeight(charHeight)))
        return kStatusFailed;
    const Status laid = BuildGlyphSheet(face, spacing, sheet);
    if (Failed(laid))
        return laid;
    if (m_pMetrics)
        *m_pMetrics = FontMetrics{uint8_t(charHeight), float(kGlyphSheetWidth), float(sheet.height)};

    char16_t name[kWorldTextSize * 2];
    // The name joins the face path, sheet size, height and spacing: "face.ttf" at 30 and 3 on a
    // 1024x256 sheet gives "face.ttf.1024x256.30.3.glyph".
    UtilsString_Format(name, kWorldTextSize * 2, u"%s.%dx%d.%d.%d.glyph", path, int(kGlyphSheetWidth),
                       int(sheet.height), int(charHeight), int(spacing));
    UtilsStream_File table(kStreamWrite, name);
    if (Failed(table.Open()))
        return kStatusFailed;
    bool written = Succeeded(WriteGlyphTable(sheet, charHeight, &table));
    // Close runs even after a failed write, and either failure fails the table.
    written = Succeeded(table.Close()) && written;

    Status status = written ? kStatusOk : kStatusFailed;
    // The picture is written even if the table was not, and a failure here fails the call while
    // the table file stays written.
    std::unique_ptr<uint8_t[]> pixels = GlyphSheetPixels(sheet, 32);
    C3DTextureRaw image(m_pWorldData);
    UtilsString_Format(name, kWorldTextSize * 2, u"%s.%dx%d.%d.%d.png", path, int(kGlyphSheetWidth),
                       int(sheet.height), int(charHeight), int(spacing));
    if (!pixels || Failed(image.AttachPixels(uint16_t(kGlyphSheetWidth), uint16_t(sheet.height), 32, pixels.get())) ||
        Failed(image.SaveToFile(name, false)))
        status = kStatusFailed;
    return status;
}
