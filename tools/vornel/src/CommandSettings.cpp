// vornel settings: turns a settings text into the scrambled block form the program stores
// (and the settings readers recognise by its leading size word).
#include "Commands.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "VornelOutputFile/OutputFile.h"
#include "VornelUtils/UtilsScramble.h"

namespace {

// Reads the whole input in 64 KiB pieces, scrambles it with the program's key and writes exactly
// the scrambled size. It returns 0, or 1 after a message on standard error.
int Scramble(const char* inPath, const char* outPath)
{
    std::FILE* in = std::fopen(inPath, "rb");
    if (in == nullptr) {
        std::fprintf(stderr, "vornel settings: cannot read %s\n", inPath);
        return 1;
    }
    std::vector<uint8_t> text;
    uint8_t buffer[65536];
    size_t n;
    // fread returns 0 both at the end of the file and on an error, so the ferror check after the
    // loop tells the two apart.
    while ((n = std::fread(buffer, 1, sizeof(buffer), in)) > 0)
        text.insert(text.end(), buffer, buffer + n);
    const bool readOk = std::ferror(in) == 0;
    std::fclose(in);
    if (!readOk) {
        std::fprintf(stderr, "vornel settings: cannot read %s\n", inPath);
        return 1;
    }
    // The output buffer is the text's size plus the block's fixed overhead. `size` receives how
    // much of it the scramble filled, and only that much is written.
    std::vector<uint8_t> block(text.size() + kScrambledBlockOverhead);
    size_t size = 0;
    if (Failed(ScrambleSettingsBlock(text.data(), text.size(), kScrambleKey, block.data(), block.size(), &size))) {
        std::fprintf(stderr, "vornel settings: %s is too large\n", inPath);
        return 1;
    }
    if (!WriteWholeFile(outPath, block.data(), size)) {
        std::fprintf(stderr, "vornel settings: cannot write %s: %s\n", outPath, WriteFailure(kStatusFailed).c_str());
        return 1;
    }
    return 0;
}

} // namespace

int CommandSettings(int argc, char** argv)
{
    // Only `scramble IN OUT` is accepted; any other form is a usage error.
    if (argc == 3 && std::strcmp(argv[0], "scramble") == 0)
        return Scramble(argv[1], argv[2]);
    return kExitUsage;
}
