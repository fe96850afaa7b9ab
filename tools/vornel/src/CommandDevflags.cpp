// vornel devflags: the developer flags file "prefetch.params" of a data folder.
#include "Commands.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "NimbrelWorld/PrefetchParams.h"
#include "VornelOutputFile/OutputFile.h"
#include "VornelUtils/UtilsStream_File.h"
#include "VornelUtils/UtilsString.h"

namespace {

// "0" or "1" into a flag; false for anything else.
bool ParseFlag(const char* text, uint8_t& flag)
{
    // Only the exact texts "0" and "1" pass, so "01", "" or "true" are refused and the flag keeps
    // its earlier value.
    if (std::strcmp(text, "0") != 0 && std::strcmp(text, "1") != 0)
        return false;
    flag = text[0] == '1' ? 1 : 0;
    return true;
}

// The first argument is the output path, and the rest are option and value pairs. A flag that is
// not named stays 0, and a repeated option takes its last value.
int Write(int argc, char** argv)
{
    // This refuses a missing path and an option left without a value. For example, "out
    // --prefetch" has argc 2 and leaves an odd count of 1.
    if (argc < 1 || (argc - 1) % 2 != 0)
        return kExitUsage;
    PrefetchFlags flags{0, 0, 0};
    for (int i = 1; i < argc; i += 2) {
        uint8_t* flag = nullptr;
        if (std::strcmp(argv[i], "--developer") == 0)
            flag = &flags.developerMode;
        else if (std::strcmp(argv[i], "--prefetch") == 0)
            flag = &flags.prefetch;
        else if (std::strcmp(argv[i], "--truetype") == 0)
            flag = &flags.trueType;
        // An unknown option leaves flag null, which is a usage error, the same as a value other
        // than 0 or 1.
        if (!flag || !ParseFlag(argv[i + 1], *flag))
            return kExitUsage;
    }
    uint8_t bytes[kPrefetchFileSize];
    WritePrefetchParams(flags, bytes);
    if (!WriteWholeFile(argv[0], bytes, sizeof bytes)) {
        std::fprintf(stderr, "vornel devflags: cannot write %s: %s\n", argv[0], WriteFailure(kStatusFailed).c_str());
        return 1;
    }
    return 0;
}

int Show(const char* path)
{
    const std::u16string widePath = UtilsString_FromUtf8(path);
    // Because of nothrow, a failed allocation gives a null stream, which is reported below like an
    // unreadable file.
    std::unique_ptr<UtilsStream_File> stream(new (std::nothrow) UtilsStream_File(kStreamRead, widePath.c_str()));
    if (!stream || Failed(stream->Open())) {
        std::fprintf(stderr, "vornel devflags: cannot read %s\n", path);
        return 1;
    }
    PrefetchFlags flags{};
    const Status status = ReadPrefetchParams(stream.get(), &flags);
    // The stream is closed before the status is checked, so it is released on both the failing
    // path and the succeeding path.
    stream->Close();
    if (Failed(status)) {
        std::fprintf(stderr, "vornel devflags: %s is not a whole developer flags file of version %u: the game "
                             "keeps its defaults\n", path, unsigned(kPrefetchVersion));
        return 1;
    }
    std::printf("developer %u\nprefetch %u\ntruetype %u\n", unsigned(flags.developerMode), unsigned(flags.prefetch),
                unsigned(flags.trueType));
    return 0;
}

} // namespace

int CommandDevflags(int argc, char** argv)
{
    // "write" needs at least the path after it, and "show" takes exactly one path.
    if (argc >= 2 && std::strcmp(argv[0], "write") == 0)
        return Write(argc - 1, argv + 1);
    if (argc == 2 && std::strcmp(argv[0], "show") == 0)
        return Show(argv[1]);
    return kExitUsage;
}
