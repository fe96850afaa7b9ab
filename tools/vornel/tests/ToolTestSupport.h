#pragma once
// What the tool's tests share: running the built vornel program (also under strace, which
// shows and steers its calls on files), a scratch folder for the files they hand it, and
// reading and writing those files whole.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

// The lines of what a run wrote to standard error that are the tool's own ("vornel ..."): a
// library it loads may add its own, as the GL driver does that cannot make its cache folder (in
// a home the run may not write, or when a test fails the run's mkdir calls).
inline std::string ToolLines(const std::string& errors)
{
    std::istringstream lines(errors);
    std::string own;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("vornel ", 0) == 0)
            own += line + "\n";
    return own;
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

// What a command says, after "cannot write FILE: ", of a file that its writer could not write
// in the run's own folder for the system's `reason`: where that folder is.
inline std::string InWritersFolder(const std::string& reason)
{
    return "cannot write a file in " + std::filesystem::temp_directory_path().string() + ": " + reason;
}

// The same on a full disk: no file may grow past 0 bytes, so every write that reaches a file fails.
inline std::pair<int, std::string> RunToolOnFullDisk(const std::string& arguments)
{
    return RunToolWithFileLimit(arguments, 0);
}

// One system call of a traced run, as strace printed it.
struct TracedCall {
    std::string name;                // "rename", "fsync" ...
    std::vector<std::string> paths;  // its file names and the files of its descriptors, in order
};

// A run of "vornel <arguments>" under strace: its exit status (-1 when the program did not end
// normally, as when strace killed it), its standard error and the calls it made that sync,
// link, rename or remove files or read a folder's names, in order; renameat2 is listed as a
// rename of its two names.
struct TracedRun {
    int status;
    std::string errors;
    std::vector<TracedCall> calls;
};

// `inject` is strace's own -e inject=... setting, empty for none, which can fail a chosen call or
// kill the tool there (signal=KILL). The leak checker stays off: it cannot work in a traced
// program.
inline TracedRun RunToolTraced(const std::string& arguments, const std::string& inject = "")
{
    static const std::string kCalls = "fsync,fdatasync,link,linkat,rename,renameat,renameat2,unlink,unlinkat,getdents64";
    const std::string trace =
        (std::filesystem::temp_directory_path() / ("vornel-trace-" + std::to_string(std::random_device()()))).string();
    const auto [status, errors] =
        RunShell("exec env ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace -qq -y -o " + trace +
                 " -e trace=" + kCalls + (inject.empty() ? "" : " -e inject=" + inject) + " " + kTool + " " +
                 arguments + " 2>&1 >/dev/null");
    std::vector<TracedCall> calls;
    std::FILE* file = std::fopen(trace.c_str(), "r");
    char line[8192];
    while (file && std::fgets(line, sizeof line, file)) {
        const std::string text = line;
        const size_t open = text.find('(');
        if (open == std::string::npos || text.compare(0, 3, "+++") == 0 || text.compare(0, 3, "---") == 0)
            continue;
        TracedCall call{text.substr(0, open), {}};
        // Names are quoted, a descriptor's file follows it in angle brackets (but the folders of
        // renameat2's names, which are given whole).
        const bool renameat = call.name == "renameat2";
        if (renameat)
            call.name = "rename";
        for (size_t at = open; at < text.size(); ++at) {
            const char close = text[at] == '"' ? '"' : text[at] == '<' && !renameat ? '>' : 0;
            const size_t end = close ? text.find(close, at + 1) : std::string::npos;
            if (end == std::string::npos)
                continue;
            call.paths.push_back(text.substr(at + 1, end - at - 1));
            at = end;
        }
        calls.push_back(call);
    }
    if (file)
        std::fclose(file);
    std::remove(trace.c_str());
    return {status, errors, calls};
}

// A run of "vornel <arguments>" under strace, stopped once it has made the call that `stop`
// names (strace's options choosing it, as "-e trace=link -e inject=link:signal=STOP:when=1"),
// and let go on when told: what another run does meanwhile beside it is then seen. `prefix`
// goes before the tool's name (as "prlimit --fsize=0"), inside the trace.
class StoppedRun {
public:
    StoppedRun(const std::string& arguments, const std::string& stop, const std::string& prefix = "")
    {
        const std::string name = "vornel-stopped-" + std::to_string(std::random_device()());
        m_trace = (std::filesystem::temp_directory_path() / (name + ".trace")).string();
        m_errors = (std::filesystem::temp_directory_path() / (name + ".errors")).string();
        const std::string command =
            "exec env ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace -qq -o " + m_trace + " " +
            stop + " " + prefix + " " + kTool + " " + arguments + " >/dev/null 2>" + m_errors;
        m_pid = ::fork();
        if (m_pid == 0) {
            // A group of its own, strace and the tool, so that both are let go or ended together.
            ::setpgid(0, 0);
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (m_pid > 0)
            ::setpgid(m_pid, m_pid);
    }

    ~StoppedRun()
    {
        if (m_pid > 0 && !m_ended) {
            ::kill(-m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        std::remove(m_trace.c_str());
        std::remove(m_errors.c_str());
    }

    StoppedRun(const StoppedRun&) = delete;
    StoppedRun& operator=(const StoppedRun&) = delete;

    // Whether it stopped at its call: false when it ended first, or did not stop within the
    // minutes a loaded machine may take.
    bool Stopped()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (m_pid > 0 && !m_ended && std::chrono::steady_clock::now() < deadline) {
            // strace says so once the tool is stopped, not before.
            if (ReadTrace().find("--- stopped by SIGSTOP ---") != std::string::npos)
                return true;
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_ended = true;
                m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Lets it go on to its end, past any later call that `stop` names too: its exit status, -1
    // when it did not end normally.
    int Finish()
    {
        while (m_pid > 0 && !m_ended) {
            ::kill(-m_pid, SIGCONT);
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_ended = true;
                m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        return m_status;
    }

    // What the tool wrote to its standard error.
    std::string Errors() const;

private:
    std::string ReadTrace() const;

    pid_t m_pid = -1;
    bool m_ended = false;
    int m_status = -1;
    std::string m_trace, m_errors;
};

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

inline std::string StoppedRun::Errors() const
{
    return ReadFile(m_errors);
}

inline std::string StoppedRun::ReadTrace() const
{
    return ReadFile(m_trace);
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

// The text of a model of one quad, textured by the picture "a.png" (`model build` reads it).
inline std::string TexturedQuadModel()
{
    std::string model = "model groups 1 vertices 4 indices 6 index-width 1\n"
                        "blocks position normal diffuse color2 uv texture-name\n"
                        "group 0 base 0 vertices 4 first 0 indices 6\ntexture-name \"a.png\"\n";
    for (const char* corner : {"0 0 0 uv 0 1", "1 0 0 uv 1 1", "1 1 0 uv 1 0", "0 1 0 uv 0 0"}) {
        const std::string at(corner);
        model += "vertex " + at.substr(0, 6) + "normal 0 0 -1 diffuse 0xFFFFFFFF color2 0xFF000000 " + at.substr(6) +
                 "\n";
    }
    return model + "index 0 1 2 0 2 3\n";
}

// The inputs of every command that writes, in the folder `in`: a picture's recipe and the
// picture made of it (tex/a.png), settings, a folder to pack, a sound's recipe, a French text, a
// construction, a scene and a model of one quad textured by the picture. False when one cannot be
// made.
inline bool WriteCommandInputs(const std::filesystem::path& in)
{
    const auto path = [&in](const char* name) { return (in / name).string(); };
    std::error_code error;
    return WriteFile(in / "a.recipe", "size 4x4\nfill #ff0000\n") &&
           WriteFile(in / "settings.ini", "[GAME]\nLEVEL=4\n") && WriteFile(in / "data" / "a.txt", "a") &&
           WriteFile(in / "t.wav.recipe", "rate 8000\nbits 8\nchannels 1\ntone 0 0.1 sine 440\n") &&
           WriteFile(in / "fr.txt", "Où est la clé ?") &&
           WriteFile(in / "a.construct", "identity A\nobject title MENU\nobject hall EXPLO\n") &&
           WriteFile(in / "a.scene", "object a\nelement e at=0,0 size=10,10\n") &&
           WriteFile(in / "m.txt", TexturedQuadModel()) && (std::filesystem::create_directories(in / "tex", error) || !error) &&
           RunTool("image new " + path("a.recipe") + " " + path("tex/a.png")).first == 0;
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
