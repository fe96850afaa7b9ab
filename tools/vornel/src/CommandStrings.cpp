// vornel strings: string tables written from a UTF-8 text, one string a line, and printed back
// as text; with a symbols table, remapped for the indexed tables of charset fonts. With
// --credits, the text is one block of lines (the menu's credits file).
#include "Commands.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "NimbrelInterfaces/MenuCredits.h"
#include "Vornel3D_ToolBox/CStringsManager.h"
#include "Vornel3D_ToolBox/CStringsRaw.h"
#include "VornelOutputFile/OutputFile.h"
#include "VornelUtils/UtilsStream_File.h"
#include "VornelUtils/UtilsStream_Static.h"
#include "VornelUtils/UtilsString.h"

namespace {

// Appends the file's bytes to *text without clearing it first. Returns false when the file cannot
// be opened or a read error occurs.
bool ReadWholeFile(const char* path, std::string* text)
{
    std::FILE* in = std::fopen(path, "rb");
    if (!in)
        return false;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
        text->append(buffer, n);
    const bool ok = std::ferror(in) == 0;
    std::fclose(in);
    return ok;
}

// Opens the file and hands the stream to `read` (the engine's reader of that table); false
// after saying why on standard error.
template <typename Reader>
bool ReadTableFile(const char* path, Reader read)
{
    // The engine's streams take UTF-16 paths, so the UTF-8 command-line path is converted first.
    const std::u16string widePath = UtilsString_FromUtf8(path);
    UtilsStream_File stream(kStreamRead, widePath.c_str());
    if (Failed(stream.Open())) {
        std::fprintf(stderr, "vornel strings: cannot read %s\n", path);
        return false;
    }
    return read(&stream);
}

// Loads a symbols table into the manager, for RemapChars when building and UnmapChars when
// dumping.
bool LoadSymbols(const char* path, CStringsManager* pManager)
{
    return ReadTableFile(path, [&](UtilsStream* stream) {
        if (Succeeded(pManager->ReadSymbols(stream)))
            return true;
        std::fprintf(stderr, "vornel strings: %s: not a symbols table (or a damaged one)\n", path);
        return false;
    });
}

// One line of the text as the string it stands for; false with the reason when it is bad.
bool ParseLine(const std::string& line, std::u16string* out, std::string* reason)
{
    // This is checked before converting, because the conversion below reads the line as a
    // NUL-ended C string and would stop at the NUL.
    if (line.find('\0') != std::string::npos)
        return *reason = "a NUL character", false;
    const std::u16string wide = UtilsString_FromUtf8(line.c_str());
    // Validity is tested by a round trip: bytes that do not come back unchanged after conversion
    // to UTF-16 and back are taken as bad UTF-8.
    if (UtilsString_ToUtf8(wide.c_str()) != line)
        return *reason = "not valid UTF-8", false;
    out->clear();
    for (size_t i = 0; i < wide.size(); ++i) {
        const char16_t c = wide[i];
        // Any surrogate unit means a character above U+FFFF, which UTF-16 writes as a pair. Only
        // single-unit characters are accepted.
        if (c >= 0xD800 && c <= 0xDFFF)
            return *reason = "a character outside UCS-2 (above U+FFFF)", false;
        if (c != u'\\') {
            out->push_back(c);
            continue;
        }
        // A backslash starts a two-character escape. For example, the line a\tb becomes a, a tab
        // and b, while a\q is refused.
        if (++i == wide.size())
            return *reason = "a backslash at the end of the line (write \\\\ for one)", false;
        switch (wide[i]) {
        case u'n': out->push_back(u'\n'); break;
        case u't': out->push_back(u'\t'); break;
        case u'\\': out->push_back(u'\\'); break;
        default:
            return *reason = "unknown escape \\" + UtilsString_ToUtf8(std::u16string(1, wide[i]).c_str()) +
                             " (\\n, \\t and \\\\ are known)",
                   false;
        }
    }
    return true;
}

// Reverses ParseLine's escapes, so a printed line read back by ParseLine gives the same string.
std::string Escape(const char16_t* text)
{
    std::u16string escaped;
    for (; *text; ++text) {
        switch (*text) {
        case u'\\': escaped += u"\\\\"; break;
        case u'\n': escaped += u"\\n"; break;
        case u'\t': escaped += u"\\t"; break;
        default: escaped.push_back(*text);
        }
    }
    return UtilsString_ToUtf8(escaped.c_str());
}

// Writes the stream's block to the file: false after saying why.
bool WriteBlock(UtilsStream_Static& out, const char* outPath)
{
    if (!WriteWholeFile(outPath, out.GetBlock(), out.GetSize())) {
        std::fprintf(stderr, "vornel strings: cannot write %s: %s\n", outPath, WriteFailure(kStatusFailed).c_str());
        return false;
    }
    return true;
}

int Build(const char* inPath, const char* outPath, const char* symbolsPath, bool credits)
{
    // Without --symbols this manager stays empty and is not used.
    CStringsManager symbols(nullptr, nullptr);
    if (symbolsPath && !LoadSymbols(symbolsPath, &symbols))
        return 1;
    std::string text;
    if (!ReadWholeFile(inPath, &text)) {
        std::fprintf(stderr, "vornel strings: cannot read %s\n", inPath);
        return 1;
    }
    // A leading UTF-8 byte order mark is dropped so that it does not become part of the first
    // string.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    CStringsRaw table(nullptr);
    std::u16string block;   // the credits: the lines, each ended by a NUL
    size_t lineNumber = 0;
    // Splits the text on LF. Because the loop stops at the end of the text, a final newline adds
    // no empty string, but an empty line inside the text is an empty string. For example, a, an
    // empty line, then b with a final newline gives three strings: a, the empty string and b.
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        // Comment lines are still counted, so error messages give the line number in the file.
        ++lineNumber;
        // A CR before the LF is dropped, so files with CRLF line ends read the same as files with
        // LF.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.compare(0, 2, "//") == 0)
            continue;
        std::u16string string;
        std::string reason;
        if (ParseLine(line, &string, &reason)) {
            if (symbolsPath) {
                const size_t length = string.size();
                // Remapping works in place, and a character mapped to 0 ends the string early;
                // comparing the NUL-ended length with the length before remapping detects this.
                symbols.RemapChars(string.data());
                if (UtilsString_Length(string.c_str()) != length)
                    reason = std::string("a character that ") + symbolsPath + " maps to 0";
            }
            if (reason.empty() && credits) {
                // Credits keep every line in one block with a NUL after each. The size test counts
                // those NULs, so for example 3 lines of 10 characters take 33.
                block += string;
                block.push_back(u'\0');
                if (block.size() > kCreditsFileCapacity)
                    reason = "the credits pass " + std::to_string(kCreditsFileCapacity) + " characters";
            } else if (reason.empty() && table.Insert(string.c_str(), -1) < 0) {
                reason = "out of memory";
            }
        }
        if (!reason.empty()) {
            std::fprintf(stderr, "vornel strings: %s:%zu: %s\n", inPath, lineNumber, reason.c_str());
            return 1;
        }
    }
    // The whole table or credits block is first written into a growable memory stream. The file is
    // written only after that succeeds.
    UtilsStream_Static out(kStreamReadWriteGrowable, nullptr, 0);
    const Status written = Failed(out.Open()) ? kStatusFailed
                           : credits          ? WriteCreditsText(&out, block.data(), uint32_t(block.size()))
                                              : table.Save(&out);
    if (Failed(written)) {
        std::fprintf(stderr, "vornel strings: cannot write %s: %s\n", outPath, StatusWords(written).c_str());
        return 1;
    }
    return WriteBlock(out, outPath) ? 0 : 1;
}

// A credits file (its size is its header's and its characters' exactly) printed a line at a
// time; false when the file is not one.
bool DumpCredits(const std::string& bytes, const CStringsManager* symbols)
{
    uint32_t count = 0;
    if (bytes.size() < kCreditsHeaderSize)
        return false;
    // The character count is read from offset 1 of the header. The file must be exactly the header
    // plus two bytes per character, for example kCreditsHeaderSize + 200 bytes for 100 characters;
    // otherwise it is not taken as credits.
    std::memcpy(&count, bytes.data() + 1, sizeof count);
    if (uint64_t(bytes.size()) != kCreditsHeaderSize + 2 * uint64_t(count))
        return false;
    // The buffer is zero-filled and one longer than the capacity, so a full block read into it
    // still has a NUL after it for the string built next.
    std::vector<char16_t> text(kCreditsFileCapacity + 1);
    UtilsStream_Static stream(kStreamRead, const_cast<char*>(bytes.data()), uint32_t(bytes.size()));
    if (Failed(stream.Open()) || Failed(ReadCreditsText(&stream, text.data(), u'\0', &count)))
        return false;
    // The last line's end is the block's terminator.
    std::u16string block(text.data());
    if (!block.empty() && block.back() == u'\n')
        block.pop_back();
    // Prints each LF-separated line, undoing the symbols per line before escaping. A count of 0
    // prints nothing.
    for (size_t at = 0; count > 0;) {
        const size_t end = std::min(block.find(u'\n', at), block.size());
        std::u16string line = block.substr(at, end - at);
        if (symbols)
            symbols->UnmapChars(line.data());
        std::printf("%s\n", Escape(line.c_str()).c_str());
        if (end == block.size())
            break;
        at = end + 1;
    }
    return true;
}

int Dump(const char* path, const char* symbolsPath)
{
    CStringsManager symbols(nullptr, nullptr);
    if (symbolsPath && !LoadSymbols(symbolsPath, &symbols))
        return 1;
    std::string bytes;
    // A file with the exact credits shape is printed as credits. Any other file, or one that
    // cannot be read whole, falls through to the string-table reader.
    if (ReadWholeFile(path, &bytes) && DumpCredits(bytes, symbolsPath ? &symbols : nullptr))
        return 0;
    CStringsRaw table(nullptr);
    const bool read = ReadTableFile(path, [&](UtilsStream* stream) {
        if (Succeeded(table.Load(stream)))
            return true;
        std::fprintf(stderr, "vornel strings: %s: not a string table (or a damaged one)\n", path);
        return false;
    });
    if (!read)
        return 1;
    for (uint32_t i = 0; i < table.GetCount(); ++i) {
        std::u16string string = table.GetString(i);
        if (symbolsPath)
            symbols.UnmapChars(string.data());
        // Each string is printed after its index, escaped as ParseLine expects.
        std::printf("%u: %s\n", i, Escape(string.c_str()).c_str());
    }
    return 0;
}

}  // namespace

int CommandStrings(int argc, char** argv)
{
    const char* symbolsPath = nullptr;
    bool credits = false;
    std::vector<const char*> operands;
    // Options may stand anywhere among the operands. A second --symbols, or one with no value
    // after it, is a usage error.
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--credits") == 0) {
            credits = true;
        } else if (std::strcmp(argv[i], "--symbols") == 0) {
            if (++i == argc || symbolsPath)
                return kExitUsage;
            symbolsPath = argv[i];
        } else {
            operands.push_back(argv[i]);
        }
    }
    if (operands.size() == 3 && std::strcmp(operands[0], "build") == 0)
        return Build(operands[1], operands[2], symbolsPath, credits);
    // --credits applies only to build; dump recognises a credits file by its shape.
    if (operands.size() == 2 && std::strcmp(operands[0], "dump") == 0 && !credits)
        return Dump(operands[1], symbolsPath);
    return kExitUsage;
}
