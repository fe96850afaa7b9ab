#pragma once
// What the tool's tests share: running the built vornel program, a scratch folder for the
// files they hand it, and reading and writing those files whole.
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <utility>

namespace tooltest {

inline const std::string kTool = std::string(VORNEL_BINARY_DIR) + "/bin/vornel";

// Exit status (-1 when the program did not end normally) and standard output of a shell
// command line.
inline std::pair<int, std::string> RunShell(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {-1, output};
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// Exit status (-1 when the program did not end normally) and standard output of
// "vornel <arguments>"; standard error is dropped, or returned instead of the output with
// `errors`.
inline std::pair<int, std::string> RunTool(const std::string& arguments, bool errors = false)
{
    return RunShell(kTool + " " + arguments + (errors ? " 2>&1 >/dev/null" : " 2>/dev/null"));
}

// Exit status (-1 when the program did not end normally) and standard error of
// "vornel <arguments>" on what stands for a disk with room for files of `blocks` x 512 bytes
// and no more: a write that would take a file past that fails, for the system's reason "File
// too large" (EFBIG). The limit's signal is put back to its default for the tool, as a user's
// shell leaves it, so a tool that does not ignore it dies of it. The tool's output goes to a
// pipe, which the limit leaves alone.
inline std::pair<int, std::string> RunToolWithFileLimit(const std::string& arguments, uintmax_t blocks)
{
    return RunShell("ulimit -f " + std::to_string(blocks) + "; exec env --default-signal=XFSZ " + kTool + " " +
                    arguments + " 2>&1 >/dev/null");
}

// The same on a full disk: no file may grow past 0 bytes, so every write that reaches a file fails.
inline std::pair<int, std::string> RunToolOnFullDisk(const std::string& arguments)
{
    return RunToolWithFileLimit(arguments, 0);
}

// Writes the bytes as the whole file, making its folder; false when it cannot.
inline bool WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

// The whole file; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path)
{
    std::string bytes;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return bytes;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, n);
    std::fclose(file);
    return bytes;
}

// Every file below the folder, by its path relative to it, with its bytes.
inline std::map<std::string, std::string> FolderContents(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), folder).string()] = ReadFile(entry.path());
    return files;
}

// A new folder in the system's temporary folder, removed with all it holds.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix)
    {
        std::random_device random;
        m_path = std::filesystem::temp_directory_path() / (prefix + std::to_string(random()));
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() { std::filesystem::remove_all(m_path); }

    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace tooltest
