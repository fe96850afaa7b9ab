#include "VornelOutputFile/OutputFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "VornelUtils/StatusWords.h"

namespace {

// The folder a path is in, "." for a bare name.
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Where a name's extension begins (its end when it has none), so that kinds of files beside it
// go between its stem and its extension.
size_t ExtensionAt(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : path.size();
}

bool SyncFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

// Some file systems cannot sync a folder; their renames are as durable as they get.
bool SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

// The process of that id has ended: its files beside an output are no one's. A process of
// another user still runs; this process's own files are its own.
bool Ended(long pid)
{
    return pid > 0 && pid != long(::getpid()) && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// The process id in "STEM<kind><digits>EXT"; 0 when the entry is not named so.
long LeftoverOf(const std::string& entry, const std::string& stem, const char* kind, const std::string& extension)
{
    const std::string head = stem + kind;
    if (entry.size() <= head.size() + extension.size() || entry.compare(0, head.size(), head) != 0 ||
        entry.compare(entry.size() - extension.size(), extension.size(), extension) != 0)
        return 0;
    const std::string digits = entry.substr(head.size(), entry.size() - head.size() - extension.size());
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::strtol(digits.c_str(), nullptr, 10);
}

// The names in a folder that may be files of killed runs (".partial" or ".previous" in them),
// read once for all the outputs this run writes there: a command writing thousands of files to
// one folder (a video's frames) would otherwise read the whole folder again for each. A run
// that ends after this one has looked leaves its files to the next run.
const std::vector<std::string>& LeftoverNames(const std::string& folder)
{
    static std::map<std::string, std::vector<std::string>> s_folders;
    static const std::vector<std::string> s_none;
    const auto read = s_folders.find(folder);
    if (read != s_folders.end())
        return read->second;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return s_none;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
        if (std::strstr(entry->d_name, ".partial") || std::strstr(entry->d_name, ".previous"))
            names.push_back(entry->d_name);
    ::closedir(dir);
    return s_folders.emplace(folder, std::move(names)).first->second;
}

} // namespace

COutputFile::COutputFile(std::string path) : m_path(std::move(path))
{
    m_temporary = Beside(".partial", long(getpid()));
    ClearLeftovers();
    errno = 0;
}

COutputFile::~COutputFile()
{
    const int error = errno;
    if (!m_committed)
        std::remove(m_temporary.c_str());
    errno = error;
}

std::string COutputFile::Beside(const char* kind, long pid) const
{
    const size_t stem = ExtensionAt(m_path);
    return m_path.substr(0, stem) + kind + std::to_string(pid) + m_path.substr(stem);
}

void COutputFile::ClearLeftovers() const
{
    const std::string folder = FolderOf(m_path);
    const size_t slash = m_path.find_last_of('/');
    const std::string name = slash == std::string::npos ? m_path : m_path.substr(slash + 1);
    const size_t dot = ExtensionAt(name);
    const std::string stem = name.substr(0, dot), extension = name.substr(dot);
    std::vector<std::string> partial, previous;
    for (const std::string& entry : LeftoverNames(folder)) {
        if (Ended(LeftoverOf(entry, stem, ".partial", extension)))
            partial.push_back(folder + "/" + entry);
        else if (Ended(LeftoverOf(entry, stem, ".previous", extension)))
            previous.push_back(folder + "/" + entry);
    }
    struct stat file;
    for (const std::string& path : partial)
        if (::lstat(path.c_str(), &file) == 0 && S_ISREG(file.st_mode))
            ::unlink(path.c_str());
    for (const std::string& path : previous) {
        if (::lstat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode))
            continue;
        struct stat output;
        if (::lstat(m_path.c_str(), &output) != 0 && errno == ENOENT)
            ::rename(path.c_str(), m_path.c_str());
        else
            ::unlink(path.c_str());
    }
}

bool COutputFile::Write(const void* bytes, size_t size)
{
    // A reason left by an earlier call is not this write's.
    errno = 0;
    std::FILE* file = std::fopen(m_temporary.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(bytes, 1, size, file) == size;
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

bool COutputFile::SyncTemporary() const
{
    return SyncFile(m_temporary);
}

bool COutputFile::Commit()
{
    if (!SyncTemporary() || std::rename(m_temporary.c_str(), m_path.c_str()) != 0)
        return false;
    m_committed = true;
    return SyncFolder(FolderOf(m_path));
}

bool CommitTogether(const std::vector<COutputFile*>& outputs, std::string& failure,
                    const std::vector<std::string>& gone)
{
    const auto cannot = [&](const char* what, const std::string& path) {
        failure = std::string("cannot ") + what + " " + path + ": " + std::strerror(errno);
    };
    // Every file whole on the disk before any takes its name.
    for (COutputFile* output : outputs)
        if (!output->SyncTemporary()) {
            cannot("write", output->m_path);
            return false;
        }
    // The old outputs kept by a second name, empty for an output that had none and for the last,
    // which nothing after it can fail. A folder standing where an output goes is left there for
    // its rename to fail.
    std::vector<std::string> kept(outputs.size());
    size_t done = 0;
    for (; done < outputs.size(); ++done) {
        COutputFile& output = *outputs[done];
        struct stat old;
        if (done + 1 < outputs.size() && ::lstat(output.m_path.c_str(), &old) == 0 && !S_ISDIR(old.st_mode)) {
            const std::string aside = output.Beside(".previous", long(getpid()));
            // A file of this name is an ended process's that had this process's id.
            ::unlink(aside.c_str());
            std::error_code copied;
            // A file system without hard links gets a copy.
            if (::link(output.m_path.c_str(), aside.c_str()) != 0 &&
                !std::filesystem::copy_file(output.m_path, aside, copied)) {
                errno = copied.value();
                break;
            }
            kept[done] = aside;
        }
        // The others' names on the disk before the naming file's: after a power cut it never
        // names what is not there yet.
        if (done + 1 == outputs.size() && done > 0) {
            bool synced = true;
            for (size_t i = 0; synced && i < done; ++i)
                synced = SyncFolder(FolderOf(outputs[i]->m_path));
            if (!synced)
                break;
        }
        if (std::rename(output.m_temporary.c_str(), output.m_path.c_str()) != 0)
            break;
        output.m_committed = true;
    }
    if (done == outputs.size()) {
        bool ok = outputs.empty() || SyncFolder(FolderOf(outputs.back()->m_path));
        if (!ok)
            cannot("write", outputs.back()->m_path);
        for (const std::string& aside : kept)
            if (!aside.empty())
                ::unlink(aside.c_str());
        // After the naming file, not before: a run stopped here leaves files that nothing names
        // (which the next run removes), never an old naming file naming a file that is gone.
        for (const std::string& path : gone)
            if (::unlink(path.c_str()) != 0 && errno != ENOENT && ok) {
                cannot("remove", path);
                ok = false;
            }
        return ok;
    }
    const int error = errno;
    cannot("write", outputs[done]->m_path);
    // The old output is still under its name when its own rename failed.
    if (!kept[done].empty())
        ::unlink(kept[done].c_str());
    // Back as it was: an old output that cannot be put back stays where it was kept rather than
    // be lost, and the failure says where.
    for (size_t i = done; i-- > 0;) {
        const std::string& path = outputs[i]->m_path;
        if (!kept[i].empty() ? std::rename(kept[i].c_str(), path.c_str()) != 0 : std::remove(path.c_str()) != 0)
            failure += "; " + path + " is left new, " +
                       (kept[i].empty() ? std::string("it had no old copy") : "its old copy is kept as " + kept[i]);
    }
    errno = error;
    return false;
}

COutputFolder::~COutputFolder()
{
    const int error = errno;
    for (size_t i = m_made.size(); i-- > 0;)
        ::rmdir(m_made[i].c_str());
    errno = error;
}

bool COutputFolder::Make(const std::string& path)
{
    namespace fs = std::filesystem;
    fs::path folder = fs::path(path).lexically_normal();
    if (!folder.has_filename())
        folder = folder.parent_path();
    std::error_code error;
    std::vector<std::string> missing;
    for (fs::path above = folder; !above.empty() && !fs::exists(above, error); above = above.parent_path())
        missing.push_back(above.string());
    fs::create_directories(folder, error);
    for (size_t i = missing.size(); i-- > 0;)
        m_made.push_back(missing[i]);
    return fs::is_directory(folder, error);
}

std::string WriteFailure(Status status)
{
    return errno != 0 ? std::strerror(errno) : StatusWords(status);
}

bool WriteWholeFile(const std::string& path, const void* bytes, size_t size)
{
    COutputFile output(path);
    return output.Write(bytes, size) && output.Commit();
}
