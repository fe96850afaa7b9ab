// The scene source: its reader (for `vornel scene build`) and its printer (for `dump`). The
// element keys live in one table, so that what the printer writes the reader takes back, and
// a dump built again gives the same bytes.
#include "NimbrelSceneSource/SceneSource.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace {

// A word of a line. `quoted` is set when any part of the word sat between quotes, so NameOf can
// tell a written "-" (a name) from a bare - (no name).
struct Token {
    std::string text;
    bool quoted = false;
};

// Words of a line; a quoted part keeps its blanks; '#' at the start of a word ends the line.
bool Tokenize(const std::string& line, std::vector<Token>& tokens, std::string& error)
{
    // Walks the line once, and a word ends at the first blank outside quotes. A trailing carriage
    // return counts as a blank, so lines ending in CR LF give the same words as LF ones.
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        // A '#' starts a comment only where a word would begin; inside a word, as in a#b, it is
        // kept as text.
        if (i >= line.size() || line[i] == '#')
            break;
        Token token;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
            // Quotes may sit inside a word and are removed: a"b c"d reads as the one word "ab cd".
            // An empty pair "" gives an empty quoted word, which the name checks reject.
            if (line[i] == '"') {
                const size_t end = line.find('"', i + 1);
                if (end == std::string::npos) {
                    error = "unterminated quote";
                    return false;
                }
                token.text += line.substr(i + 1, end - i - 1);
                token.quoted = true;
                i = end + 1;
            } else {
                token.text += line[i++];
            }
        }
        tokens.push_back(token);
    }
    return true;
}

// Reads decimal, or hexadecimal after a 0x or 0X prefix, and the whole text must be consumed. No
// sign is accepted, and values past 32 bits fail as out of range. Example: "0x1F" gives 31 and
// "12a" fails. "0x" alone fails because it is too short to count as a prefix, so it is read as
// decimal and stops at the x.
bool ParseU32(const std::string& text, uint32_t* pValue)
{
    const char* first = text.data();
    const char* last = first + text.size();
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        first += 2;
        base = 16;
    }
    const auto result = std::from_chars(first, last, *pValue, base);
    return first != last && result.ec == std::errc() && result.ptr == last;
}

// Decimal only, with an optional leading minus. It is used for the reference word, the object's
// bias and its marks, where -1 is a value the code looks for.
bool ParseI32(const std::string& text, int32_t* pValue)
{
    const char* last = text.data() + text.size();
    const auto result = std::from_chars(text.data(), last, *pValue);
    return !text.empty() && result.ec == std::errc() && result.ptr == last;
}

// Takes any ParseU32 form, so 0x prefixes work, and narrows it to one byte: "255" and "0xFF" pass,
// "256" fails.
template <typename T>
bool ParseByte(const std::string& text, T* pValue)
{
    uint32_t value = 0;
    if (!ParseU32(text, &value) || value > 0xFF)
        return false;
    *pValue = T(value);
    return true;
}

// The whole text must be one float in std::from_chars general form. A leading '+' or blank is not
// accepted.
bool ParseFloat(const std::string& text, float* pValue)
{
    const char* last = text.data() + text.size();
    const auto result = std::from_chars(text.data(), last, *pValue);
    return !text.empty() && result.ec == std::errc() && result.ptr == last;
}

// N comma-separated values.
template <typename T, typename Parse>
bool ParseList(const std::string& text, T* pValues, size_t count, Parse parse)
{
    // Each field but the last ends at the next comma, and the last field runs to the end of the
    // text. Surplus fields, such as the ",3" of "1,2,3" read as two values, stay in the last field
    // and make its parse fail. Example: "1,2" read as two values gives the fields "1" and "2", and
    // `at` ends at 4, one past the size 3.
    size_t at = 0;
    for (size_t i = 0; i < count; ++i) {
        const size_t comma = i + 1 < count ? text.find(',', at) : text.size();
        if (comma == std::string::npos || !parse(text.substr(at, comma - at), &pValues[i]))
            return false;
        at = comma + 1;
    }
    return at == text.size() + 1;
}

// A track's range word holds its length in seconds as float bits.
bool ParseSeconds(const std::string& text, uint32_t* pWord)
{
    // Negative lengths are refused. The float's own bit pattern is stored in the word, and
    // SecondsOf turns it back when printing.
    float seconds = 0.0f;
    if (!ParseFloat(text, &seconds) || seconds < 0.0f)
        return false;
    std::memcpy(pWord, &seconds, 4);
    return true;
}

float SecondsOf(uint32_t word)
{
    float seconds;
    std::memcpy(&seconds, &word, 4);
    return seconds;
}

bool ParseFloats(const std::string& text, float* pValues, size_t count)
{
    return ParseList(text, pValues, count, ParseFloat);
}

// Accepts "#RRGGBB" or "#AARRGGBB" with hex digits of either case. The short form gets a full
// alpha byte, so "#102030" and "#FF102030" give the same word.
bool ParseColour(const std::string& text, uint32_t* pValue)
{
    if (text.size() != 7 && text.size() != 9)
        return false;
    if (text[0] != '#' || !ParseU32("0x" + text.substr(1), pValue))
        return false;
    if (text.size() == 7)
        *pValue |= 0xFF000000u;
    return true;
}

// Shortest text that reads back to the same float.
std::string Float(float value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string Floats(const float* pValues, size_t count)
{
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += (i ? "," : "") + Float(pValues[i]);
    return text;
}

// Always eight upper-case hex digits, zero-padded, which ParseColour reads back after a '#'.
std::string Hex(uint32_t value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%08X", value);
    return buffer;
}

// Compares bit patterns, not values, so -0.0 is not taken for 0.0. A value is left out as a
// default only when the reader would rebuild the same bytes.
bool SameBits(const float* a, const float* b, size_t count) { return std::memcmp(a, b, count * sizeof(float)) == 0; }

// A name as a word of the source: quoted when it has blanks or characters the reader splits on.
std::string Word(const char* name)
{
    if (!name)
        return "-";
    const std::string text = name;
    // A null name becomes the unnamed word "-". Quoting keeps the empty name, a literal "-" and a
    // leading '#' intact through the reader: NameOf treats only an unquoted - as no name, and the
    // tokenizer treats only an unquoted leading '#' as a comment.
    const bool plain = !text.empty() && text != "-" && text[0] != '#' &&
                       text.find_first_of(" \t\"=,") == std::string::npos;
    return plain ? text : "\"" + text + "\"";
}

// Indexed by effect kind number. The reader searches only from kEffectStorm to kEffectKindLast, so
// an effect line never matches the "none" entry.
const char* const kEffectNames[] = {"none", "storm", "flicker", "pulse", "flicker-cycle", "drift"};
// Track kinds by number; the vertex kinds are made by the modelling tools, not by the source.
const char* const kAnimKindNames[kElementTrackKinds] = {"scale",  "position",        "rotation",      "alpha",
                                                        "colour", "vertex-position", "vertex-texture"};

// The element's centre from its place and size, as the build derives it.
void DeriveOffset(const float* at, const float* size, float* pOffset)
{
    // The centre is the top-left corner plus half the size: at 10,20 with size 100,40 gives 60,40.
    pOffset[0] = at[0] + size[0] * 0.5f;
    pOffset[1] = at[1] + size[1] * 0.5f;
}

void DeriveBounds(const float* size, float* pBounds)
{
    // The bounds are the size about the centre: size 100,40 gives -50,-20,50,20.
    pBounds[0] = -size[0] * 0.5f;
    pBounds[1] = -size[1] * 0.5f;
    pBounds[2] = size[0] * 0.5f;
    pBounds[3] = size[1] * 0.5f;
}

// ---- the element keys -------------------------------------------------------------------------

using Element = SceneSource::Element;
// A value into the element; false when it does not read.
using KeyReader = std::function<bool(Element&, const std::string&)>;
// What the printer writes for the key, empty when the element has the default. `names` and
// `zones` turn indexes into names.
struct PrintContext {
    // `view` lets the printers turn stored indexes into names. `index` is the element's place in
    // file order, which the slot printer compares against.
    const ElementInfoView& view;
    uint32_t index;
};
using KeyPrinter = std::function<std::string(const ElementRecord&, const PrintContext&)>;

// One row per element option. The reader finds a row by its key and calls `read`. The printer
// walks the rows in table order and calls `print`, so table order is the order of options on a
// dumped element line, and a new key needs both halves here.
struct ElementKey {
    const char* key;
    bool raw;       // printed on the element's raw line
    const char* bare;  // the value a bare key stands for, or null when it needs one
    KeyReader read;
    KeyPrinter print;
};

// Gives "" for -1 or any index past the view's elements, so the printer leaves the key out. A real
// name comes back quoted as needed by Word.
std::string ElementName(const PrintContext& c, int32_t index)
{
    return index < 0 || uint32_t(index) >= c.view.elementCount ? "" : Word(c.view.Element(uint32_t(index)).pName);
}

// Same as ElementName, but looks the index up in the zones.
std::string ZoneName(const PrintContext& c, int32_t index)
{
    return index < 0 || uint32_t(index) >= c.view.zoneCount ? "" : Word(c.view.pZones[index].pName);
}

// The text is parsed as a full 32-bit value in decimal or 0x hex, then converted to the field's
// type T.
template <typename T>
KeyReader ReadU32Field(T ElementRecord::*field)
{
    return [field](Element& e, const std::string& v) {
        uint32_t value = 0;
        if (!ParseU32(v, &value))
            return false;
        e.record.*field = T(value);
        return true;
    };
}

// Values go through ParseByte, so anything above 255 is refused.
template <typename T>
KeyReader ReadByteField(T ElementRecord::*field)
{
    return [field](Element& e, const std::string& v) { return ParseByte(v, &(e.record.*field)); };
}

// `rest` is the field's default. The printer writes nothing when the field holds it, so the
// reader's element must start from that same default for an omitted key to read back the same.
template <typename T>
KeyPrinter PrintNumber(T ElementRecord::*field, T rest)
{
    return [field, rest](const ElementRecord& r, const PrintContext&) {
        return r.*field == rest ? std::string() : std::to_string(r.*field);
    };
}

// Stores the name text for Finish to resolve. An empty value fails, so "proxy=" is an error, not a
// way to clear a reference.
KeyReader ReadName(std::string Element::*field)
{
    return [field](Element& e, const std::string& v) {
        e.*field = v;
        return !v.empty();
    };
}

const std::vector<ElementKey>& ElementKeys()
{
    // Built once, on first use, as a function-local static.
    static const std::vector<ElementKey> keys = {
        {"at", false, nullptr, [](Element& e, const std::string& v) { return ParseFloats(v, e.at, 2); },
         [](const ElementRecord& r, const PrintContext&) {
             // The source gives the top-left corner while the record keeps the centre: centre
             // 60,40 with size 100,40 prints at=10,20.
             const float at[2] = {r.baseOffset[0] - r.size[0] * 0.5f, r.baseOffset[1] - r.size[1] * 0.5f};
             return Floats(at, 2);
         }},
        {"size", false, nullptr, [](Element& e, const std::string& v) { return ParseFloats(v, e.record.size, 2); },
         [](const ElementRecord& r, const PrintContext&) { return Floats(r.size, 2); }},
        {"z", false, nullptr, [](Element& e, const std::string& v) { return ParseFloat(v, &e.record.baseOffset[2]); },
         [](const ElementRecord& r, const PrintContext&) {
             // Left out only for positive zero bits; -0 is printed so that it rebuilds
             // identically.
             const float zero = 0.0f;
             return SameBits(&r.baseOffset[2], &zero, 1) ? std::string() : Float(r.baseOffset[2]);
         }},
        {"anchor", false, nullptr, ReadU32Field(&ElementRecord::anchor), PrintNumber(&ElementRecord::anchor, 0u)},
        {"zone", false, nullptr, ReadName(&Element::zone),
         [](const ElementRecord& r, const PrintContext& c) { return ZoneName(c, r.zone); }},
        {"hit", false, nullptr, ReadName(&Element::hit),
         [](const ElementRecord& r, const PrintContext& c) { return ZoneName(c, r.hitRect); }},
        {"proxy", false, nullptr, ReadName(&Element::proxy),
         [](const ElementRecord& r, const PrintContext& c) { return ElementName(c, r.hitProxy); }},
        {"material", false, nullptr, ReadName(&Element::material),
         [](const ElementRecord& r, const PrintContext& c) { return ElementName(c, r.materialElement); }},
        {"lock", false, nullptr, ReadName(&Element::lock),
         [](const ElementRecord& r, const PrintContext& c) { return ElementName(c, r.lockScreenRef); }},
        {"inactive", false, "1", ReadByteField(&ElementRecord::inactive),
         [](const ElementRecord& r, const PrintContext&) {
             // A plain 1 comes back as "1", which PrintElement collapses to the bare key
             // "inactive". Other non-zero bytes print as inactive=N.
             return r.inactive == 0 ? std::string() : r.inactive == 1 ? std::string("1") : std::to_string(r.inactive);
         }},
        {"pickable", false, "1", ReadByteField(&ElementRecord::pickable), PrintNumber(&ElementRecord::pickable, uint8_t(1))},
        // Only the sources' checks read it: nothing of it is built, so a dump never prints it.
        {"decorative", false, "1",
         [](Element& e, const std::string& v) { return v == "1" && (e.decorative = true); },
         [](const ElementRecord&, const PrintContext&) { return std::string(); }},
        {"additive", false, "1", ReadByteField(&ElementRecord::additive), PrintNumber(&ElementRecord::additive, uint8_t(0))},
        {"colour", false, nullptr, [](Element& e, const std::string& v) { return ParseColour(v, &e.record.color); },
         [](const ElementRecord& r, const PrintContext&) {
             // The reader starts each element with every colour bit set, so only other colours are
             // written, as '#' and eight hex digits.
             return r.color == 0xFFFFFFFFu ? std::string() : "#" + Hex(r.color);
         }},
        {"ref", false, nullptr, [](Element& e, const std::string& v) { return ParseI32(v, &e.record.referenceWord); },
         PrintNumber(&ElementRecord::referenceWord, -1)},
        {"textsize", false, nullptr, ReadU32Field(&ElementRecord::textSize), PrintNumber(&ElementRecord::textSize, 0u)},
        {"textrect", false, nullptr, ReadU32Field(&ElementRecord::textRect), PrintNumber(&ElementRecord::textRect, 0u)},
        {"passmask", false, nullptr, ReadU32Field(&ElementRecord::passMask), PrintNumber(&ElementRecord::passMask, 0u)},
        {"margin", false, nullptr, [](Element& e, const std::string& v) { return ParseFloat(v, &e.record.hitMargin); },
         [](const ElementRecord& r, const PrintContext&) {
             const float zero = 0.0f;
             return SameBits(&r.hitMargin, &zero, 1) ? std::string() : Float(r.hitMargin);
         }},
        {"place", false, nullptr, [](Element& e, const std::string& v) { return ParseFloats(v, e.record.placeOffset, 3); },
         [](const ElementRecord& r, const PrintContext&) {
             const float zero[3] = {};
             // Left out only when all three components are positive zero bits.
             return SameBits(r.placeOffset, zero, 3) ? std::string() : Floats(r.placeOffset, 3);
         }},
        {"pivot", false, nullptr, [](Element& e, const std::string& v) { return ParseFloats(v, e.record.pivot, 2); },
         [](const ElementRecord& r, const PrintContext&) {
             const float zero[2] = {};
             return SameBits(r.pivot, zero, 2) ? std::string() : Floats(r.pivot, 2);
         }},
        // The fields whose use lies with the kinds, stored as read, and the derivations' overrides.
        {"lead", true, nullptr, ReadByteField(&ElementRecord::leadByte), PrintNumber(&ElementRecord::leadByte, uint8_t(0))},
        {"flag4", true, nullptr, ReadByteField(&ElementRecord::flagByte4), PrintNumber(&ElementRecord::flagByte4, uint8_t(0))},
        {"word", true, nullptr, ReadU32Field(&ElementRecord::geometryWord), PrintNumber(&ElementRecord::geometryWord, 0u)},
        {"anim", true, nullptr,
         [](Element& e, const std::string& v) {
             // Two bytes written as "A,B", e.g. anim=3,4; both zero is the default and prints
             // nothing. This key on a raw line is separate from the indented anim line, which
             // holds model tracks.
             uint8_t bytes[2];
             if (!ParseList(v, bytes, 2, ParseByte<uint8_t>))
                 return false;
             e.record.animationByteA = bytes[0];
             e.record.animationByteB = bytes[1];
             return true;
         },
         [](const ElementRecord& r, const PrintContext&) {
             return r.animationByteA == 0 && r.animationByteB == 0
                        ? std::string()
                        : std::to_string(r.animationByteA) + "," + std::to_string(r.animationByteB);
         }},
        {"link", true, nullptr, ReadName(&Element::third),
         [](const ElementRecord& r, const PrintContext& c) { return ElementName(c, r.thirdReference); }},
        {"slot", true, nullptr,
         [](Element& e, const std::string& v) { return e.slotGiven = ParseU32(v, &e.record.drawSlot); },
         [](const ElementRecord& r, const PrintContext& c) {
             // Finish gives an element with no slot key its file index as its draw slot, so only a
             // slot that differs from the index is written.
             return r.drawSlot == c.index ? std::string() : std::to_string(r.drawSlot);
         }},
        {"bounds", true, nullptr,
         [](Element& e, const std::string& v) { return e.boundsGiven = ParseFloats(v, e.record.bounds, 4); },
         [](const ElementRecord& r, const PrintContext&) {
             // Derives the bounds from the size as Finish would. An override prints only when its
             // bits differ: size 100,40 with bounds -50,-20,50,20 prints nothing.
             float derived[4];
             DeriveBounds(r.size, derived);
             return SameBits(r.bounds, derived, 4) ? std::string() : Floats(r.bounds, 4);
         }},
        {"offset", true, nullptr,
         [](Element& e, const std::string& v) { return e.offsetGiven = ParseFloats(v, e.record.baseOffset, 2); },
         [](const ElementRecord& r, const PrintContext&) {
             // Given when the place printed as "at" does not lead back to the same centre.
             float at[2] = {r.baseOffset[0] - r.size[0] * 0.5f, r.baseOffset[1] - r.size[1] * 0.5f};
             // Sends each corner coordinate through its printed text and back, so the check sees
             // exactly what the reader will parse. If the centre recomputed from that corner and
             // the size is not the stored centre bit for bit, the centre is written out
             // explicitly.
             for (float& value : at)
                 ParseFloat(Float(value), &value);
             float derived[2];
             DeriveOffset(at, r.size, derived);
             return SameBits(r.baseOffset, derived, 2) ? std::string() : Floats(r.baseOffset, 2);
         }},
    };
    return keys;
}

// A linear search by exact key. Element lines and raw lines share this lookup.
const ElementKey* FindElementKey(const std::string& key)
{
    for (const ElementKey& row : ElementKeys())
        if (key == row.key)
            return &row;
    return nullptr;
}

// ---- reading -----------------------------------------------------------------------------------

class CSceneReader {
public:
    // The reader keeps a reference to `path`, so the path string must outlive the reader.
    CSceneReader(const std::string& path, SceneSource& source) : m_path(path), m_source(source) {}

    bool Read(std::string& error);

private:
    // Builds "PATH:LINE: what" from the current m_line and returns false, so callers can write
    // `return Fail(...)`.
    bool Fail(const std::string& what)
    {
        m_error = m_path + ":" + std::to_string(m_line) + ": " + what;
        return false;
    }
    bool ObjectLine(const std::vector<Token>& words);
    bool ElementLine(const std::vector<Token>& words);
    bool ElementOptions(Element& e, const std::vector<Token>& words, size_t first);
    bool Finish();
    // "-" (not quoted) is no name.
    static std::string NameOf(const Token& token) { return !token.quoted && token.text == "-" ? "" : token.text; }
    // Object, sound, zone and element names go through here, so a literal "-" counts as a name.
    // Empty names (a quoted "") are refused, as are names of kElementInfoTextLimit bytes or more.
    bool Name(const Token& token, std::string& name, const char* what)
    {
        name = token.text;
        if (name.empty())
            return Fail(std::string("empty ") + what + " name");
        if (name.size() >= kElementInfoTextLimit)
            return Fail(std::string(what) + " name of 4096 bytes or more");
        return true;
    }

    const std::string& m_path;
    SceneSource& m_source;
    int m_line = 0;
    // Set by the object line. It refuses a second object line and, at the end, a file with none.
    // Lines of other kinds may come before the object line.
    bool m_objectSeen = false;
    std::string m_error;
};

bool CSceneReader::Read(std::string& error)
{
    std::ifstream in(m_path);
    if (!in) {
        error = "cannot read " + m_path;
        return false;
    }
    std::string line;
    bool ok = true;
    // Reads line by line and stops at the first failure. Whether a line belongs to an element is
    // decided by the raw line's indentation, not by its words.
    while (ok && std::getline(in, line)) {
        ++m_line;
        std::vector<Token> words;
        if (!Tokenize(line, words, m_error)) {
            ok = Fail(m_error);
            break;
        }
        // Blank and comment-only lines are skipped and do not end the current element.
        if (words.empty())
            continue;
        // line[0] exists because a line with words is not empty. Any leading blank or tab makes
        // the line belong to the last element.
        const bool indented = std::isspace(static_cast<unsigned char>(line[0]));
        ok = indented ? ElementLine(words) : ObjectLine(words);
    }
    if (ok && !m_objectSeen) {
        // No line number applies, so the message reads "PATH:0: no object line".
        m_line = 0;
        ok = Fail("no object line");
    }
    // References may name elements and zones that come later in the file, so they are resolved
    // only after every line is read.
    if (ok)
        ok = Finish();
    if (!ok)
        error = m_error;
    return ok;
}

bool CSceneReader::ObjectLine(const std::vector<Token>& words)
{
    const std::string& what = words[0].text;
    SceneSource& s = m_source;
    if (what == "object") {
        if (m_objectSeen)
            return Fail("a second object line");
        if (words.size() < 2)
            return Fail("object needs a name");
        if (!Name(words[1], s.name, "object"))
            return false;
        m_objectSeen = true;
        // Options are KEY=VALUE. A word without '=' gets an empty value and so fails to parse.
        // Example: "bias=-3" stores -3, while "bias=200" fails the range check and falls through
        // to the error.
        for (size_t i = 2; i < words.size(); ++i) {
            const std::string& word = words[i].text;
            const size_t equals = word.find('=');
            const std::string key = word.substr(0, equals), value = equals == std::string::npos ? "" : word.substr(equals + 1);
            int32_t bias = 0;
            if (key == "overlay" && ParseByte(value, &s.overlay))
                continue;
            if (key == "bias" && ParseI32(value, &bias) && bias >= -128 && bias <= 127) {
                s.textureBias = int8_t(bias);
                continue;
            }
            int32_t marks[2];
            if (key == "marks" && ParseList(value, marks, 2, ParseI32)) {
                s.marksGiven = true;
                s.firstMark = marks[0];
                s.lastMark = marks[1];
                continue;
            }
            return Fail("bad object option '" + word + "'");
        }
        return true;
    }
    // Exactly one number, decimal or 0x hex; a later size line replaces it.
    if (what == "size")
        return words.size() == 2 && ParseU32(words[1].text, &s.sizeWord) ? true : Fail("size needs one number");
    // Each variant line appends its bytes, so the bytes may be spread over several lines; a bare
    // "variant" adds nothing.
    if (what == "variant") {
        for (size_t i = 1; i < words.size(); ++i) {
            uint8_t byte = 0;
            if (!ParseByte(words[i].text, &byte))
                return Fail("bad variant byte '" + words[i].text + "'");
            s.variants.push_back(byte);
        }
        return true;
    }
    if (what == "sound") {
        std::string name;
        if (words.size() != 2)
            return Fail("sound needs one name");
        if (!Name(words[1], name, "sound"))
            return false;
        s.sounds.push_back(name);
        return true;
    }
    if (what == "zone") {
        ObjectZone zone = {};
        std::string name;
        // The name is checked only when there is a second word. A shorter line fails on the word
        // count below instead.
        if (words.size() > 1 && !Name(words[1], name, "zone"))
            return false;
        if (words.size() < 6 || !ParseFloat(words[2].text, &zone.left) ||
            !ParseFloat(words[3].text, &zone.top) || !ParseFloat(words[4].text, &zone.right) ||
            !ParseFloat(words[5].text, &zone.bottom))
            return Fail("zone needs a name and left, top, right, bottom");
        // word= and flag= may come in any order and may repeat, the last one winning.
        for (size_t i = 6; i < words.size(); ++i) {
            const std::string& word = words[i].text;
            if (word.rfind("word=", 0) == 0 && ParseU32(word.substr(5), &zone.word))
                continue;
            if (word.rfind("flag=", 0) == 0 && ParseByte(word.substr(5), &zone.flag))
                continue;
            return Fail("bad zone option '" + word + "'");
        }
        // Zone names must be unique because Finish looks zones up by name.
        if (std::find(s.zoneNames.begin(), s.zoneNames.end(), name) != s.zoneNames.end())
            return Fail("a second zone named '" + name + "'");
        s.zones.push_back(zone);
        s.zoneNames.push_back(name);
        return true;
    }
    if (what == "position") {
        NamedPosition position = {};
        if (words.size() != 5 || !ParseFloat(words[2].text, &position.x) || !ParseFloat(words[3].text, &position.y) ||
            !ParseFloat(words[4].text, &position.z))
            return Fail("position needs a name and x, y, z");
        s.positions.push_back(position);
        // Object positions use NameOf, so "-" stores an empty name, which View turns into a null
        // name. Duplicate position names are accepted.
        s.positionNames.push_back(NameOf(words[1]));
        return true;
    }
    if (what == "element") {
        Element e;
        // Pickable 1 and all colour bits set are the values the key table treats as unwritten, so
        // an element dumped without those keys rebuilds to the same record.
        CObjectsBase::ResetElement(&e.record);
        e.record.pickable = 1;
        e.record.color = 0xFFFFFFFFu;
        // Kept so that Finish, which runs after the last line, can report errors at the element's
        // own line.
        e.line = m_line;
        if (words.size() < 2)
            return Fail("element needs a name");
        if (!Name(words[1], e.name, "element"))
            return false;
        if (!ElementOptions(e, words, 2))
            return false;
        // Indented lines attach to elements.back(), so the element must be in the vector before
        // its sub-lines are read.
        s.elements.push_back(std::move(e));
        return true;
    }
    return Fail("unknown line '" + what + "'");
}

bool CSceneReader::ElementOptions(Element& e, const std::vector<Token>& words, size_t first)
{
    for (size_t i = first; i < words.size(); ++i) {
        const std::string& word = words[i].text;
        const size_t equals = word.find('=');
        // The key is the text up to the first '=' and the value is everything after it, so a value
        // may itself contain '='.
        const ElementKey* key = FindElementKey(word.substr(0, equals));
        if (!key)
            return Fail("unknown element option '" + word + "'");
        if (equals == std::string::npos && !key->bare)
            return Fail("option '" + word + "' needs a value");
        // A key without '=' takes its bare value, so "inactive" reads as inactive=1; keys with no
        // bare value, like "at", must have one. A key given twice is read twice, and the later
        // read sets the field.
        const std::string value = equals == std::string::npos ? key->bare : word.substr(equals + 1);
        if (!key->read(e, value))
            return Fail("bad value in '" + word + "'");
    }
    return true;
}

bool CSceneReader::ElementLine(const std::vector<Token>& words)
{
    // An indented line with no element before it is an error, even right after the object line.
    if (m_source.elements.empty())
        return Fail("an indented line before the first element");
    Element& e = m_source.elements.back();
    const std::string& what = words[0].text;
    // Raw lines use the same table as the element line, so any key may be written on either. The
    // raw flag only decides where the printer puts a key.
    if (what == "raw")
        return ElementOptions(e, words, 1);
    if (what == "position") {
        NamedPosition position = {};
        if (words.size() != 5 || !ParseFloat(words[2].text, &position.x) || !ParseFloat(words[3].text, &position.y) ||
            !ParseFloat(words[4].text, &position.z))
            return Fail("position needs a name and x, y, z");
        e.positions.push_back(position);
        // Names and values sit in parallel vectors; View later points each record's name at the
        // matching string.
        e.positionNames.push_back(NameOf(words[1]));
        return true;
    }
    if (what == "rotation" || what == "scale") {
        NamedValue value = {};
        if (words.size() != 3 || !ParseFloat(words[2].text, &value.value))
            return Fail(what + " needs a name and a value");
        (what == "rotation" ? e.rotations : e.scales).push_back(value);
        (what == "rotation" ? e.rotationNames : e.scaleNames).push_back(NameOf(words[1]));
        return true;
    }
    if (what == "track") {
        // All track options are optional and may come in any order; absent ones stay zero.
        // Example: "track walk range=1.5 first=0 last=44" keeps 1.5 seconds as float bits.
        AnimationTrack track = {};
        if (words.size() < 2)
            return Fail("track needs a name");
        for (size_t i = 2; i < words.size(); ++i) {
            const std::string& word = words[i].text;
            const size_t equals = word.find('=');
            const std::string key = word.substr(0, equals), value = equals == std::string::npos ? "" : word.substr(equals + 1);
            const bool ok = key == "word"    ? ParseU32(value, &track.trackWord)
                            : key == "flag"  ? ParseByte(value, &track.flag)
                            : key == "range" ? ParseSeconds(value, &track.rangeWord)
                            : key == "first" ? ParseU32(value, &track.firstKey)
                            : key == "last"  ? ParseU32(value, &track.lastKey)
                                             : false;
            if (!ok)
                return Fail("bad track option '" + word + "'");
        }
        e.tracks.push_back(track);
        e.trackNames.push_back(NameOf(words[1]));
        return true;
    }
    if (what == "effect") {
        if (words.size() != 2 && words.size() != 6)
            return Fail("effect needs a kind and none or four parameters");
        uint32_t kind = 0;
        // Matches the kind by name among the buildable effects. "none" or an unknown word leaves
        // kind at 0 and fails.
        for (uint32_t k = kEffectStorm; k <= kEffectKindLast; ++k)
            if (words[1].text == kEffectNames[k])
                kind = k;
        if (kind == 0)
            return Fail("unknown effect '" + words[1].text + "'");
        e.record.effectKind = kind;
        // Parameters are cleared first, so a two-word effect line leaves them all zero even after
        // an earlier six-word one. A later effect line replaces the earlier kind.
        e.effect = {};
        if (words.size() == 6 &&
            (!ParseFloat(words[2].text, &e.effect.period) || !ParseByte(words[3].text, &e.effect.minimum) ||
             !ParseByte(words[4].text, &e.effect.maximum) || !ParseFloat(words[5].text, &e.effect.angle)))
            return Fail("bad effect parameters");
        return true;
    }
    if (what == "texture") {
        if (words.size() != 2 || words[1].text.empty())
            return Fail("texture needs one name");
        e.texture = words[1].text;
        return true;
    }
    if (what == "hit") {
        // The words are "hit", "polygon" and at least three points, hence five or more words; each
        // point is one X,Y word.
        if (words.size() < 5 || words[1].text != "polygon")
            return Fail("hit polygon needs three points or more");
        // A later hit line replaces the earlier polygon instead of adding to it.
        e.polygon.clear();
        for (size_t i = 2; i < words.size(); ++i) {
            float point[2];
            if (!ParseFloats(words[i].text, point, 2))
                return Fail("bad point '" + words[i].text + "'");
            e.polygon.insert(e.polygon.end(), point, point + 2);
        }
        return true;
    }
    if (what == "anim") {
        // kElementTrackKinds marks "not found". It and the vertex kinds have zero value words, so
        // the check below rejects an unknown kind and the vertex kinds alike.
        uint32_t kind = kElementTrackKinds;
        for (uint32_t k = 0; k < kElementTrackKinds; ++k)
            if (words.size() > 1 && words[1].text == kAnimKindNames[k])
                kind = k;
        const uint32_t valueWords = SceneSource_AnimValueWords(kind);
        if (!valueWords)
            return Fail("anim needs a kind: scale, position, rotation, alpha or colour");
        // An element may have at most one track of each kind.
        for (const auto& other : e.anims)
            if (other.kind == kind)
                return Fail("a second " + words[1].text + " track");
        if (words.size() < 3)
            return Fail("anim needs one key or more");
        // Keys are stored flat, each as its duration followed by the kind's value words. "anim
        // position 15=0,10,0 30=0,0,0" gives {15,0,10,0,30,0,0,0}. For colour, the one slot holds
        // the colour's bits rather than a numeric float.
        Element::Anim anim{kind, {}};
        for (size_t i = 2; i < words.size(); ++i) {
            const std::string& key = words[i].text;
            const size_t equals = key.find('=');
            float duration = 0.0f;
            float values[3] = {};
            // Durations must be positive, in thirtieths of a second: 15 is half a second.
            bool ok = equals != std::string::npos && ParseFloat(key.substr(0, equals), &duration) && duration > 0.0f;
            const std::string value = ok ? key.substr(equals + 1) : "";
            if (ok && kind == kModifierDirectColor) {
                uint32_t colour = 0;
                ok = ParseColour(value, &colour);
                std::memcpy(values, &colour, 4);
            } else if (ok) {
                ok = ParseFloats(value, values, valueWords);
            }
            if (!ok)
                return Fail("bad key '" + key + "'");
            anim.keys.push_back(duration);
            anim.keys.insert(anim.keys.end(), values, values + valueWords);
        }
        e.anims.push_back(anim);
        return true;
    }
    if (what == "extra") {
        ElementExtra extra = {};
        if (words.size() != 5)
            return Fail("extra needs four words");
        // Four 32-bit words, decimal or 0x hex, each refused with its own message.
        for (int i = 0; i < 4; ++i)
            if (!ParseU32(words[i + 1].text, &extra.words[i]))
                return Fail("bad extra word '" + words[i + 1].text + "'");
        e.extras.push_back(extra);
        return true;
    }
    return Fail("unknown element line '" + what + "'");
}

bool CSceneReader::Finish()
{
    SceneSource& s = m_source;
    std::map<std::string, int32_t> elements, zones;
    for (size_t i = 0; i < s.elements.size(); ++i) {
        // m_line is set to the element's own line before each check, so errors point at the line
        // where the element began.
        m_line = s.elements[i].line;
        if (!elements.emplace(s.elements[i].name, int32_t(i)).second)
            return Fail("a second element named '" + s.elements[i].name + "'");
    }
    // ObjectLine already refused duplicate zone names, so every zone lands in the map.
    for (size_t i = 0; i < s.zoneNames.size(); ++i)
        zones.emplace(s.zoneNames[i], int32_t(i));
    auto resolve = [this](const std::map<std::string, int32_t>& names, const std::string& name, const char* what,
                          int32_t* pIndex) {
        // An empty name means the key was not given, and the record keeps the index ResetElement
        // set.
        if (name.empty())
            return true;
        const auto found = names.find(name);
        if (found == names.end())
            return Fail(std::string("unknown ") + what + " '" + name + "'");
        *pIndex = found->second;
        return true;
    };
    const uint32_t count = uint32_t(s.elements.size());
    for (uint32_t i = 0; i < count; ++i) {
        Element& e = s.elements[i];
        ElementRecord& r = e.record;
        m_line = e.line;
        if (!resolve(elements, e.proxy, "element", &r.hitProxy) ||
            !resolve(elements, e.material, "element", &r.materialElement) ||
            !resolve(elements, e.third, "element", &r.thirdReference) ||
            !resolve(elements, e.lock, "element", &r.lockScreenRef) || !resolve(zones, e.zone, "zone", &r.zone) ||
            !resolve(zones, e.hit, "zone", &r.hitRect))
            return false;
        // The game reads a reference to the element itself as none.
        for (int32_t* reference : {&r.hitProxy, &r.materialElement, &r.thirdReference})
            if (*reference == int32_t(i))
                *reference = -1;
        // Anchor codes must be below kAnchorCodeCount.
        if (r.anchor >= kAnchorCodeCount)
            return Fail("anchor " + std::to_string(r.anchor) + " is not 0 to 29");
        // Without a slot key the draw slot is the file index, so file order is draw order. A given
        // slot only has to name an existing index.
        if (!e.slotGiven)
            r.drawSlot = i;
        else if (r.drawSlot >= count)
            return Fail("draw slot " + std::to_string(r.drawSlot) + " names no element");
        // at defaults to 0,0, so an element with a size but no at or offset is centred at half its
        // size: size 100,40 gives 50,20.
        if (!e.offsetGiven)
            DeriveOffset(e.at, r.size, r.baseOffset);
        if (!e.boundsGiven)
            DeriveBounds(r.size, r.bounds);
    }
    // The name index lists element indexes sorted by strcmp of their names, which is byte order:
    // "beta", "Alpha", "alpha" give {1,2,0}.
    s.nameIndex.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        s.nameIndex[i] = i;
    std::sort(s.nameIndex.begin(), s.nameIndex.end(),
              [&s](uint32_t a, uint32_t b) { return std::strcmp(s.elements[a].name.c_str(), s.elements[b].name.c_str()) < 0; });
    // Without marks= the marks are the lowest and highest reference words other than -1: refs 7,
    // -1, 3 give 3 and 7. With no reference words both marks stay -1. SceneSource_Print makes the
    // same derivation to decide whether to write marks.
    if (!s.marksGiven) {
        for (const Element& e : s.elements) {
            const int32_t word = e.record.referenceWord;
            if (word == -1)
                continue;
            if (s.firstMark == -1 || word < s.firstMark)
                s.firstMark = word;
            if (s.lastMark == -1 || word > s.lastMark)
                s.lastMark = word;
        }
    }
    return true;
}

template <typename T>
void NameRecords(std::vector<T>& records, std::vector<std::string>& names)
{
    // Each record's name points at its string, or is null for an empty name. The pointers hold
    // only while neither vector changes.
    for (size_t i = 0; i < records.size(); ++i)
        records[i].pName = names[i].empty() ? nullptr : names[i].data();
}

// ---- printing ----------------------------------------------------------------------------------

void PrintNamedValues(std::ostringstream& out, const char* what, const NamedValue* pValues, uint32_t count)
{
    // One indented line per entry, with "-" for an unnamed one.
    for (uint32_t i = 0; i < count; ++i)
        out << "  " << what << " " << Word(pValues[i].pName) << " " << Float(pValues[i].value) << "\n";
}

void PrintElement(std::ostringstream& out, const ElementInfoView& view, uint32_t index)
{
    const ElementRecord& r = view.Element(index);
    const PrintContext context{view, index};
    out << "element " << Word(r.pName);
    std::string raw;
    // Table order fixes the order of options. at and size are always written; any other key is
    // written only when its printer returns text.
    for (const ElementKey& key : ElementKeys()) {
        const std::string value = key.print(r, context);
        if (value.empty() && std::strcmp(key.key, "at") != 0 && std::strcmp(key.key, "size") != 0)
            continue;
        // A value equal to the bare value is written as the bare key alone, e.g. "inactive" rather
        // than "inactive=1".
        const std::string option = key.bare && value == key.bare ? key.key : std::string(key.key) + "=" + value;
        // Raw keys are collected and written together on one "  raw" line after the element line.
        if (key.raw)
            raw += " " + option;
        else
            out << " " << option;
    }
    out << "\n";
    if (!raw.empty())
        out << "  raw" << raw << "\n";
    for (uint32_t i = 0; i < r.positionCount; ++i) {
        const NamedPosition& p = r.pPositions[i];
        out << "  position " << Word(p.pName) << " " << Float(p.x) << " " << Float(p.y) << " " << Float(p.z) << "\n";
    }
    PrintNamedValues(out, "rotation", r.pRotations, r.rotationCount);
    PrintNamedValues(out, "scale", r.pScales, r.scaleCount);
    for (uint32_t i = 0; i < r.trackCount; ++i) {
        const AnimationTrack& t = r.pTracks[i];
        out << "  track " << Word(t.pName) << " word=" << t.trackWord << " flag=" << unsigned(t.flag)
            << " range=" << Float(SecondsOf(t.rangeWord)) << " first=" << t.firstKey << " last=" << t.lastKey << "\n";
    }
    if (r.effectKind != kEffectNone) {
        out << "  effect " << (r.effectKind <= kEffectKindLast ? kEffectNames[r.effectKind] : "?");
        const EffectParameters p = r.pEffectParameters ? *r.pEffectParameters : EffectParameters{};
        // The four parameters are written only when one of them is non-zero. The reader clears
        // them for a two-word line, so both forms rebuild the same values.
        if (p.period != 0.0f || p.minimum || p.maximum || p.angle != 0.0f)
            out << " " << Float(p.period) << " " << unsigned(p.minimum) << " " << unsigned(p.maximum) << " "
                << Float(p.angle);
        out << "\n";
    }
    for (uint32_t i = 0; i < r.extraCount; ++i) {
        const uint32_t* w = r.pExtras[i].words;
        out << "  extra " << w[0] << " " << w[1] << " " << w[2] << " " << w[3] << "\n";
    }
}

}  // namespace

ElementInfoView SceneSource::View()
{
    // Refreshes every pointer and count from the owning vectors, so it must be called again after
    // any change to the source. Call it after SceneSource_Read, which fills nameIndex.
    for (Element& e : elements) {
        ElementRecord& r = e.record;
        r.pName = e.name.data();
        NameRecords(e.positions, e.positionNames);
        NameRecords(e.rotations, e.rotationNames);
        NameRecords(e.scales, e.scaleNames);
        NameRecords(e.tracks, e.trackNames);
        r.pPositions = e.positions.data();
        r.positionCount = uint32_t(e.positions.size());
        r.pRotations = e.rotations.data();
        r.rotationCount = uint32_t(e.rotations.size());
        r.pScales = e.scales.data();
        r.scaleCount = uint32_t(e.scales.size());
        r.pTracks = e.tracks.data();
        r.trackCount = uint32_t(e.tracks.size());
        r.pExtras = e.extras.data();
        r.extraCount = uint32_t(e.extras.size());
        // Each record points at its element's own effect parameters, even when the element has no
        // effect.
        r.pEffectParameters = &e.effect;
    }
    // Zone names are never empty, so they are pointed at directly instead of through NameRecords.
    for (size_t i = 0; i < zones.size(); ++i)
        zones[i].pName = zoneNames[i].data();
    NameRecords(positions, positionNames);
    // The sound pointers are rebuilt from scratch on each call so that they match the current
    // sound strings.
    soundPointers.clear();
    for (const std::string& sound : sounds)
        soundPointers.push_back(sound.c_str());

    ElementInfoView view = {};
    view.overlay = overlay;
    view.textureBias = textureBias;
    view.sizeWord = sizeWord;
    view.pName = name.c_str();
    view.firstMark = firstMark;
    view.lastMark = lastMark;
    view.pElements = elements.empty() ? nullptr : &elements[0].record;
    // Records sit inside whole Element structs, so the view steps from one record to the next by
    // sizeof(Element), not sizeof(ElementRecord).
    view.elementStride = uint32_t(sizeof(Element));
    view.elementCount = uint32_t(elements.size());
    view.pNameIndex = nameIndex.data();
    view.pZones = zones.data();
    view.zoneCount = uint32_t(zones.size());
    view.pPositions = positions.data();
    view.positionCount = uint32_t(positions.size());
    view.pVariants = variants.data();
    view.variantCount = uint32_t(variants.size());
    view.ppSounds = soundPointers.data();
    view.soundCount = uint32_t(soundPointers.size());
    return view;
}

bool SceneSource_Read(const std::string& path, SceneSource& source, std::string& error)
{
    CSceneReader reader(path, source);
    return reader.Read(error);
}

uint32_t SceneSource_AnimValueWords(uint32_t kind)
{
    // Scale, alpha and colour keys have one value word, position and rotation three. Every other
    // kind, including the vertex kinds and kElementTrackKinds itself, gives 0, which the reader
    // takes as "cannot write".
    switch (kind) {
    case kModifierScale:
    case kModifierDirectAlpha:
    case kModifierDirectColor:
        return 1;
    case kModifierPosition:
    case kModifierRotation:
        return 3;
    default:
        return 0;
    }
}

namespace {

// One key of a value track as the source writes it: "DURATION=VALUE".
template <typename Key>
std::string PrintKeys(const C3DObjectModifier* track, void (*value)(std::string&, const Key&))
{
    // The caller must pick Key to match the track's kind, because static_cast does not check it. A
    // track with no key array prints nothing.
    const auto* keys = static_cast<const C3DObjectModifierTrack<Key>*>(track)->GetKeys();
    std::string text;
    for (uint32_t k = 0; keys && k < track->GetKeyCount(); ++k) {
        // Each key becomes " DURATION=" followed by what `value` appends, e.g. " 15=0.5".
        text += " " + Float(keys[k].duration) + "=";
        value(text, keys[k]);
    }
    return text;
}

}  // namespace

std::string SceneSource_PrintModelLines(const char* texture, const std::vector<float>& polygon,
                                        C3DObjectModifier* const* tracks)
{
    std::string text;
    // A null or empty texture prints no line.
    if (texture && *texture)
        text += "  texture " + Word(texture) + "\n";
    if (!polygon.empty()) {
        text += "  hit polygon";
        // The floats are taken in pairs as X,Y words, the form the reader's hit polygon line takes
        // back.
        for (size_t i = 0; i + 1 < polygon.size(); i += 2)
            text += " " + Floats(&polygon[i], 2);
        text += "\n";
    }
    // `tracks` must hold kElementTrackKinds entries in kind order; null entries are skipped.
    for (uint32_t kind = 0; kind < kElementTrackKinds; ++kind) {
        const C3DObjectModifier* track = tracks[kind];
        if (!track)
            continue;
        std::string keys;
        switch (kind) {
        case kModifierScale:
            keys = PrintKeys<C3DModifierScaleKey>(track, [](std::string& t, const C3DModifierScaleKey& k) { t += Float(k.scale); });
            break;
        case kModifierPosition:
        case kModifierRotation:
            keys = PrintKeys<C3DModifierVectorKey>(track, [](std::string& t, const C3DModifierVectorKey& k) {
                t += Float(k.x) + "," + Float(k.y) + "," + Float(k.z);
            });
            break;
        case kModifierDirectAlpha:
            keys = PrintKeys<C3DModifierAlphaKey>(track, [](std::string& t, const C3DModifierAlphaKey& k) { t += Float(k.alpha); });
            break;
        case kModifierDirectColor:
            keys = PrintKeys<C3DModifierColorKey>(track, [](std::string& t, const C3DModifierColorKey& k) { t += "#" + Hex(k.color); });
            break;
        default:
            // The vertex tracks come from modelling tools: said, not printed as a line to build.
            text += "  # " + std::string(kAnimKindNames[kind]) + " track of " + std::to_string(track->GetKeyCount()) + " keys\n";
            continue;
        }
        // Gives lines such as "  anim alpha 15=0.5 15=1", one per track.
        text += "  anim " + std::string(kAnimKindNames[kind]) + keys + "\n";
    }
    return text;
}

std::string SceneSource_Print(const ElementInfoView& view, const std::vector<std::string>& sounds,
                              const std::vector<std::string>& modelLines)
{
    std::ostringstream out;
    out << "object " << Word(view.pName);
    // Overlay and bias are written only when non-zero, matching the reader's zero defaults.
    if (view.overlay)
        out << " overlay=" << unsigned(view.overlay);
    if (view.textureBias)
        out << " bias=" << int(view.textureBias);
    // Derives the marks from the reference words as Finish does. marks= is written only when the
    // stored marks differ, so a source without marks rebuilds them unchanged.
    int32_t first = -1, last = -1;
    for (uint32_t i = 0; i < view.elementCount; ++i) {
        const int32_t word = view.Element(i).referenceWord;
        if (word == -1)
            continue;
        if (first == -1 || word < first)
            first = word;
        if (last == -1 || word > last)
            last = word;
    }
    if (first != view.firstMark || last != view.lastMark)
        out << " marks=" << view.firstMark << "," << view.lastMark;
    out << "\n";
    // A zero size word is the reader's default and is left out.
    if (view.sizeWord)
        out << "size " << view.sizeWord << "\n";
    if (view.variantCount) {
        out << "variant";
        for (uint32_t i = 0; i < view.variantCount; ++i)
            out << " " << unsigned(view.pVariants[i]);
        out << "\n";
    }
    // Sound names come from the caller's list, not from the view's pointers.
    for (const std::string& sound : sounds)
        out << "sound " << Word(sound.c_str()) << "\n";
    for (uint32_t i = 0; i < view.zoneCount; ++i) {
        const ObjectZone& z = view.pZones[i];
        out << "zone " << Word(z.pName) << " " << Float(z.left) << " " << Float(z.top) << " " << Float(z.right) << " "
            << Float(z.bottom);
        // A zone's word and flag are written only when non-zero, the reader's defaults.
        if (z.word)
            out << " word=" << z.word;
        if (z.flag)
            out << " flag=" << unsigned(z.flag);
        out << "\n";
    }
    // The base point the game makes for an object without positions is not printed.
    const float zero[3] = {};
    // A single unnamed position at exactly positive-zero 0,0,0 is taken for the game's base point
    // and left out. When there are other positions, every one is printed, including such a point.
    const bool onlyBasePoint =
        view.positionCount == 1 && !view.pPositions[0].pName && SameBits(&view.pPositions[0].x, zero, 3);
    for (uint32_t i = 0; !onlyBasePoint && i < view.positionCount; ++i) {
        const NamedPosition& p = view.pPositions[i];
        out << "position " << Word(p.pName) << " " << Float(p.x) << " " << Float(p.y) << " " << Float(p.z) << "\n";
    }
    for (uint32_t i = 0; i < view.elementCount; ++i) {
        // A blank line before each element keeps elements apart, and the reader skips it.
        // modelLines[i] belongs to element i; a shorter list leaves the later elements without
        // model lines.
        out << "\n";
        PrintElement(out, view, i);
        if (i < modelLines.size())
            out << modelLines[i];
    }
    return out.str();
}
