#include "StandardOutput.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The error number of the first write or close of standard output that failed; 0 while none did.
int g_failure = 0;
// Whether any text reached the stream's writer: a command that prints nothing has nothing to
// lose on a standard output that was closed before it started.
bool g_wrote = false;
// The C library's own stream, put back once the tool's is closed: whatever prints after the
// tool's end (a destructor's message) then meets a closed file, not a freed stream.
std::FILE* g_library = nullptr;

void Fail(int error)
{
    if (g_failure == 0)
        g_failure = error != 0 ? error : EIO;
}

// What the stream hands on is written whole to the output's file descriptor, or as much of it
// as the system takes before it refuses (the stream marks itself failed on a short count).
ssize_t WriteOutput(void*, const char* bytes, size_t size)
{
    g_wrote = g_wrote || size > 0;
    size_t written = 0;
    while (written < size) {
        const ssize_t n = write(STDOUT_FILENO, bytes + written, size - written);
        if (n > 0) {
            written += size_t(n);
        } else if (n == 0) {
            // Nothing taken and no reason given: asked again it would take nothing forever.
            Fail(EIO);
            break;
        } else if (errno != EINTR) {
            Fail(errno);
            break;
        }
    }
    return ssize_t(written);
}

// A file system may tell only at the close that it could not keep what was written.
int CloseOutput(void*)
{
    if (close(STDOUT_FILENO) == 0 || (errno == EBADF && !g_wrote))
        return 0;
    Fail(errno);
    return EOF;
}

} // namespace

void WatchStandardOutput()
{
    std::FILE* stream = fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, WriteOutput, nullptr, CloseOutput});
    if (stream == nullptr)
        return;
    // Buffered as the C library buffers its own: a line at a time on a terminal.
    std::setvbuf(stream, nullptr, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF, BUFSIZ);
    g_library = stdout;
    stdout = stream;
}

bool CloseStandardOutput(std::string& why)
{
    const bool failed = std::ferror(stdout) != 0;
    const bool closed = std::fclose(stdout) == 0;
    if (g_library != nullptr)
        stdout = g_library;
    if (!closed || failed || g_failure != 0) {
        Fail(errno);
        why = std::strerror(g_failure);
        return false;
    }
    return true;
}
