#include "VornelOutputFile/OutputFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <vector>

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

// A file of that kind beside the output, with its extension: "NAME<kind>TOKEN.EXT".
std::string Beside(const std::string& path, const char* kind, const std::string& token)
{
    const size_t stem = ExtensionAt(path);
    return path.substr(0, stem) + kind + token + path.substr(stem);
}

// Some file systems cannot sync a folder; their renames are as durable as they get.
bool SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
    ::close(fd);  // read only: closing it leaves the sync's reason
    return synced;
}

// What makes a file beside an output the tool's own: no one names a file so. Between the
// output's stem and its extension, followed by the run's token: "NAME.~vornel-partial-TOKEN.EXT".
constexpr char kPartial[] = ".~vornel-partial-";
constexpr char kPrevious[] = ".~vornel-previous-";
constexpr size_t kTokenMost = 16;
// Names tried for one file before giving up: a name that is taken is never opened.
constexpr int kCreateAttempts = 16;

// The token of the run's files: its process id first, so that files made by one pattern (the
// atlas's pages) share it; when that name is taken (a run of the same id in another process
// namespace, or a file planted there), a random one that no one can foresee.
std::string Token(int attempt)
{
    if (attempt == 0)
        return std::to_string(long(::getpid()));
    static std::random_device s_random;
    std::string token;
    for (int i = 0; i < 12; ++i)
        token += "0123456789abcdefghijklmnopqrstuvwxyz"[s_random() % 36];
    return token;
}

// Whether the name (in the folder `above`, AT_FDCWD for a whole path) still holds the open file:
// one removed or replaced meanwhile is not it.
bool Names(const std::string& path, int fd, int above = AT_FDCWD)
{
    struct stat named, open;
    return ::fstatat(above, path.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// The system's error number when the temporary file's name no longer holds the file this run
// wrote (someone who may write to the folder put another there): no system call gives it.
constexpr int kReplaced = -1;

std::string Reason(int error)
{
    return error == kReplaced ? "its temporary file was replaced by another" : std::strerror(error);
}

// Gives the temporary's file the output's name, only while the temporary's name still holds
// that file: a name swapped for another's file (a link above all) does not become the output.
// The move then stands unchecked: one who may write to the folder can rename over the output at
// any time anyway, and what holds the name after the move may be another run's output, the later.
bool Place(const std::string& temporary, const std::string& path, int fd)
{
    if (!Names(temporary, fd)) {
        errno = kReplaced;
        return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// Writes the bytes into the open file at `at`, however few each write takes: false with the
// reason in the system's error number.
bool WriteAt(int fd, const char* bytes, size_t size, off_t at)
{
    for (size_t put = 0; put < size;) {
        const ssize_t n = ::pwrite(fd, bytes + put, size - put, at + off_t(put));
        if (n > 0)
            put += size_t(n);
        else if (n == 0)
            errno = EIO;
        if (n == 0 || (n < 0 && errno != EINTR))
            return false;
    }
    return true;
}

// Copies the bytes of the open file `from` over those of `to` from their start, a block at a
// time, so that a file of any size takes no more memory than one block: false with the reason
// in the system's error number.
bool CopyBytes(int from, int to)
{
    char buffer[65536];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(from, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        if (!WriteAt(to, buffer, size_t(n), at))
            return false;
        at += n;
    }
}

// What the run's own folders are named, in the system's temporary folder: "vornel-" and the six
// letters or digits mkdtemp chose.
constexpr char kRunFolder[] = "vornel-";
constexpr size_t kRunFolderLetters = 6;

bool IsRunFolder(const char* name)
{
    const size_t head = sizeof kRunFolder - 1;
    const auto letter = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
    return std::strncmp(name, kRunFolder, head) == 0 && std::strlen(name) == head + kRunFolderLetters &&
           std::all_of(name + head, name + head + kRunFolderLetters, letter);
}

// The names the run's writers are given in its folder, and no others: WriterPath's, the count
// from 1 alone or with a dot and the output's extension, which holds no dot ("1", "2.png"), and
// an atlas's page, "atlas.N.png" from 0; both numbers as std::to_string writes them, with no
// leading zero. A user's "001.jpg" or "1.tar.gz" in a folder of a run's name is not the tool's.
bool IsWritersFile(const char* name)
{
    const bool page = std::strncmp(name, "atlas.", 6) == 0;
    const char* number = page ? name + 6 : name;
    const size_t digits = std::strspn(number, "0123456789");
    if (digits == 0 || (number[0] == '0' && (digits > 1 || !page)))
        return false;
    const char* rest = number + digits;
    return page ? std::strcmp(rest, ".png") == 0 : *rest == '\0' || (*rest == '.' && !std::strchr(rest + 1, '.'));
}

// The names that `wanted` takes in the folder `name` of the folder `above` (AT_FDCWD for a whole
// path; "." for `above` itself).
std::vector<std::string> Entries(int above, const char* name, bool (*wanted)(const char*))
{
    std::vector<std::string> names;
    const int listed = ::openat(above, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!dir) {
        if (listed >= 0)
            ::close(listed);
        return names;
    }
    while (const dirent* entry = ::readdir(dir))
        if (wanted(entry->d_name))
            names.push_back(entry->d_name);
    ::closedir(dir);
    return names;
}

// The run folder `name` in the folder `above` (AT_FDCWD for a whole path), open as `fd` and held:
// the plain files of its writers' names are removed, then the folder, only while its name still
// holds it and nothing else is left in it. What is not the tool's stays, and the folder with it.
void RemoveFolder(int above, const std::string& name, int fd)
{
    struct stat file;
    for (const std::string& entry : Entries(fd, ".", IsWritersFile))
        if (::fstatat(fd, entry.c_str(), &file, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(file.st_mode))
            ::unlinkat(fd, entry.c_str(), 0);
    if (Names(name, fd, above))
        ::unlinkat(above, name.c_str(), AT_REMOVEDIR);
}

// Clears the run folders that killed runs left in `above` (RemoveFolder): only the user's own
// plain folders of that name and permissions (never a link, nor what stands at the name after
// the look) that no run holds. Others cannot move a name there: the folder is the user's or
// root's, or sticky. On a file system without locks no run holds its folder, and none is cleared.
void ClearKilledRuns(const std::string& above)
{
    const int folder = ::open(above.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    for (const std::string& name : Entries(folder, ".", IsRunFolder)) {
        const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat run;
        // The permissions alone: in a set-group-id temporary folder, a run's is made with that bit.
        if (::fstat(fd, &run) == 0 && run.st_uid == ::geteuid() && (run.st_mode & 0777) == S_IRWXU &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            RemoveFolder(folder, name, fd);
        ::close(fd);
    }
    ::close(folder);
}

// The system's temporary folder: TMPDIR, passed over for /tmp when it is not a folder, when it
// is neither the user's nor root's, or when others may write to it without the sticky bit: they
// could move the run's folder away and put a link to another of the user's folders at its name.
std::string TemporaryFolder()
{
    const char* chosen = std::getenv("TMPDIR");
    struct stat above;
    if (!chosen || !*chosen || ::stat(chosen, &above) != 0 || !S_ISDIR(above.st_mode) ||
        (above.st_uid != ::geteuid() && above.st_uid != 0) ||
        ((above.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (above.st_mode & S_ISVTX) == 0))
        return "/tmp";
    return chosen;
}

// Marks the file as a live run's for as long as the run holds it open: the lock goes with the
// run however it ends, and holds across process namespaces, where a process id tells nothing.
// False when another holds it. A file system without locks marks nothing, and nothing there is
// taken for a killed run's (see Abandoned).
bool Hold(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

// The folder, only this run's, where writers that open their file by name write it before its
// bytes go to the temporary file: made new (mode 0700) in the system's temporary folder when a
// file is first to go there, and held by a lock, as the temporary files are, until the run ends,
// when it goes with what is left in it. A killed run's stays until the next run making its own
// clears it.
class CPrivateFolder {
public:
    ~CPrivateFolder()
    {
        if (m_fd < 0)
            return;
        const int error = errno;
        RemoveFolder(AT_FDCWD, m_path, m_fd);
        ::close(m_fd);
        errno = error;
    }

    // Given to a writer: empty when it cannot be made.
    const std::string& Path()
    {
        if (m_fd < 0 && m_error == 0)
            m_error = Make();
        m_given = m_fd >= 0;
        return m_path;
    }
    // The tool writes a file of its own: a failure from now on is not a writer's in the folder.
    void Taken() { m_given = false; }

    // Why a writer's file failed for want of the folder, or in it (its file system full, say),
    // with the system's temporary folder named: empty when neither.
    std::string Failure() const
    {
        if (m_error != 0)
            return "cannot make a folder in " + m_above + ": " + std::strerror(m_error);
        return m_given && errno != 0 ? "cannot write a file in " + m_above + ": " + std::strerror(errno) : "";
    }

private:
    // Makes the folder and holds it, once killed runs' are cleared: the system's error number
    // when it cannot.
    int Make()
    {
        m_above = TemporaryFolder();
        ClearKilledRuns(m_above);
        for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
            std::string path = m_above + "/" + kRunFolder + std::string(kRunFolderLetters, 'X');
            if (!::mkdtemp(path.data()))
                return errno;
            const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0 && errno != ENOENT) {
                const int error = errno;  // no descriptor left, say: none is made
                ::rmdir(path.c_str());
                return error;
            }
            if (fd >= 0 && Hold(fd) && Names(path, fd)) {
                m_fd = fd;
                m_path = path;
                // What the clearing and the tries left there is no writer's reason (Failure).
                errno = 0;
                return 0;
            }
            // Another run clearing killed runs' folders took it before it was held, and removes it.
            if (fd >= 0)
                ::close(fd);
        }
        return EEXIST;
    }

    std::string m_path;
    std::string m_above;
    int m_fd = -1;         // the folder, held while the run has it
    int m_error = 0;       // why it could not be made
    bool m_given = false;  // to a writer, last of the files the tool wrote
};

CPrivateFolder& PrivateFolder()
{
    static CPrivateFolder s_folder;
    return s_folder;
}

// Marks an old output that this run keeps as held, as Hold does, but shared: another run keeping
// the same old file holds it as well, each for as long as it needs it, and no run clearing
// leftovers takes it until none does. False while a run clearing leftovers holds it.
bool Share(int fd)
{
    return ::flock(fd, LOCK_SH | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

// Puts a killed run's kept copy back under the output's name, only where no file stands there (a
// run of this output may have placed its own meanwhile): false with the reason in the system's
// error number, EEXIST when a file stands there.
bool PutBack(const std::string& kept, const std::string& path)
{
    if (::renameat2(AT_FDCWD, kept.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    // A file system whose renames cannot refuse: a second name, which can, then the first removed.
    if (::link(kept.c_str(), path.c_str()) != 0)
        return false;
    ::unlink(kept.c_str());
    return true;
}

// The file "STEM<kind>TOKEN.EXT" beside an output "STEM.EXT" that a run made.
bool IsLeftover(const std::string& entry, const std::string& stem, const char* kind, const std::string& extension)
{
    const std::string head = stem + kind;
    if (entry.size() <= head.size() + extension.size() || entry.compare(0, head.size(), head) != 0 ||
        entry.compare(entry.size() - extension.size(), extension.size(), extension) != 0)
        return false;
    const std::string token = entry.substr(head.size(), entry.size() - head.size() - extension.size());
    return !token.empty() && token.size() <= kTokenMost &&
           token.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyz") == std::string::npos;
}

// A leftover that no live run holds, opened and locked so that no run takes it meanwhile: -1 for
// a live run's file, for what is not a plain file, and where the file system cannot tell.
int Abandoned(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat file;
    if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || !Names(path, fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The names in a folder that may be files of killed runs (the tool's words in them),
// read once for all the outputs this run writes there: a command writing thousands of files to
// one folder (a video's frames) would otherwise read the whole folder again for each. A run
// that ends after this one has looked leaves its files to the next run.
const std::vector<std::string>& LeftoverNames(const std::string& folder)
{
    static std::map<std::string, std::vector<std::string>> s_folders;
    const auto read = s_folders.find(folder);
    if (read != s_folders.end())
        return read->second;
    const auto tools = [](const char* name) { return std::strstr(name, kPartial) || std::strstr(name, kPrevious); };
    return s_folders.emplace(folder, Entries(AT_FDCWD, folder.c_str(), tools)).first->second;
}

} // namespace

COutputFile::COutputFile(std::string path) : m_path(std::move(path))
{
    ClearLeftovers();
    CreateTemporary();
    errno = 0;
}

COutputFile::~COutputFile()
{
    const int error = errno;
    if (!m_written.empty())
        ::unlink(m_written.c_str());
    if (m_fd >= 0) {
        // Removed while still held, so that no other run takes it for a killed run's meanwhile.
        if (Names(m_temporary, m_fd))
            ::unlink(m_temporary.c_str());
        ::close(m_fd);
    }
    errno = error;
}

void COutputFile::CreateTemporary()
{
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        m_temporary = Beside(m_path, kPartial, Token(attempt));
        // Made new, as a plain output is (its mode as the umask leaves it): whatever stands at the
        // name, a link above all, is never opened.
        m_fd = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd < 0 && errno == EEXIST)
            continue;
        if (m_fd < 0) {
            m_error = errno;  // the reason every write to it gives
            return;
        }
        if (Hold(m_fd) && Names(m_temporary, m_fd))
            return;
        // Another run clearing leftovers took it before it was held, and removes it.
        ::close(m_fd);
        m_fd = -1;
    }
    // Every name was taken.
    m_temporary.clear();
    m_error = EEXIST;
}

void COutputFile::ClearLeftovers() const
{
    const std::string folder = FolderOf(m_path);
    const size_t slash = m_path.find_last_of('/');
    const std::string name = slash == std::string::npos ? m_path : m_path.substr(slash + 1);
    const size_t dot = ExtensionAt(name);
    const std::string stem = name.substr(0, dot), extension = name.substr(dot);
    for (const std::string& entry : LeftoverNames(folder)) {
        const bool partial = IsLeftover(entry, stem, kPartial, extension);
        if (!partial && !IsLeftover(entry, stem, kPrevious, extension))
            continue;
        const std::string path = folder + "/" + entry;
        const int fd = Abandoned(path);
        if (fd < 0)
            continue;
        // An old copy that cannot be put back where the output's name is missing stays, the only
        // whole copy left.
        if (partial || (!PutBack(path, m_path) && errno == EEXIST))
            ::unlink(path.c_str());
        ::close(fd);
    }
}

bool COutputFile::Write(const void* bytes, size_t size)
{
    PrivateFolder().Taken();
    if (m_fd < 0) {
        errno = m_error;
        return false;
    }
    // A reason left by an earlier call is not this write's.
    errno = 0;
    return ::ftruncate(m_fd, 0) == 0 && WriteAt(m_fd, static_cast<const char*>(bytes), size, 0);
}

std::FILE* COutputFile::Stream()
{
    PrivateFolder().Taken();
    if (m_fd < 0) {
        errno = m_error;
        return nullptr;
    }
    const int fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    std::FILE* stream = fd >= 0 && ::lseek(fd, 0, SEEK_SET) == 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!stream && fd >= 0)
        ::close(fd);  // a second descriptor: closing it leaves the reason
    return stream;
}

const std::string& WriterFolder()
{
    return PrivateFolder().Path();
}

const std::string& COutputFile::WriterPath()
{
    static unsigned s_files = 0;
    // Without the folder, none: the writer fails, and WriteFailure says why.
    const std::string& folder = WriterFolder();
    if (m_written.empty() && !folder.empty())
        m_written = folder + "/" + std::to_string(++s_files) + m_path.substr(ExtensionAt(m_path));
    return m_written;
}

bool COutputFile::WriteFrom(const std::string& path)
{
    PrivateFolder().Taken();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Its open file is all that is needed of it.
    ::unlink(path.c_str());
    // A reason left by an earlier call is not this write's.
    errno = m_fd < 0 ? m_error : 0;
    const bool copied = m_fd >= 0 && ::ftruncate(m_fd, 0) == 0 && CopyBytes(fd, m_fd);
    ::close(fd);  // read only: closing it leaves the copy's reason
    return copied;
}

bool COutputFile::SyncTemporary()
{
    PrivateFolder().Taken();
    if (m_fd < 0) {
        errno = m_error;
        return false;
    }
    if (!m_written.empty()) {
        const std::string written = std::move(m_written);
        m_written.clear();
        if (!WriteFrom(written))
            return false;
    }
    return ::fsync(m_fd) == 0;
}

void COutputFile::Placed()
{
    ::close(m_fd);
    m_fd = -1;
}

bool COutputFile::Commit()
{
    if (!SyncTemporary() || !Place(m_temporary, m_path, m_fd))
        return false;
    Placed();
    return SyncFolder(FolderOf(m_path));
}

namespace {

// A copy of the old output (open as `old`) made new at `aside`, with its mode, and held as a
// temporary file is: its open file, or -1 with the reason in the system's error number (EEXIST
// when the name is taken, or a run clearing leftovers took the copy before it was held).
int KeepCopy(int old, const std::string& aside)
{
    struct stat file;
    if (::fstat(old, &file) != 0)
        return -1;
    const int fd = ::open(aside.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (!Hold(fd) || !Names(aside, fd)) {
        ::close(fd);
        errno = EEXIST;
        return -1;
    }
    // The old file's mode, where the file system keeps one.
    ::fchmod(fd, file.st_mode & 07777);
    const bool copied = CopyBytes(old, fd);
    if (copied && ::fsync(fd) == 0)
        return fd;
    const int error = errno;
    ::unlink(aside.c_str());
    ::close(fd);
    errno = error;
    return -1;
}

// Keeps the old output at `path` by a second name beside it, held by this run until it lets it
// go: true with `held` the open file that holds it; false with the reason in the system's error
// number.
bool KeepOld(const std::string& path, std::string& aside, int& held)
{
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        aside = Beside(path, kPrevious, Token(attempt));
        // Held before it has its second name, so that no run clearing leftovers sees it unheld.
        // One that cannot be read (a link) is held by its path alone: enough to tell it again
        // when it is put back, though not to lock it, and no run takes it for a killed run's.
        int old = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        const bool readable = old >= 0;
        if (!readable && (old = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC)) < 0) {
            held = -1;
            return false;
        }
        if (!readable || Share(old)) {
            if (::link(path.c_str(), aside.c_str()) == 0) {
                if (Names(aside, old)) {
                    held = old;
                    return true;
                }
                // The output was replaced in between: the second name is another file's.
                ::unlink(aside.c_str());
                ::close(old);
                continue;
            }
            const int error = errno;
            if (error == EEXIST || !readable) {
                ::close(old);
                if (error == EEXIST)
                    continue;
                held = -1;
                errno = error;
                return false;
            }
        }
        // A file system without hard links, or the old file held a moment by a run clearing
        // another name of it that a killed run left: a copy of this run's own.
        held = KeepCopy(old, aside);
        const int error = errno;
        ::close(old);
        if (held >= 0)
            return true;
        if (error != EEXIST) {
            errno = error;
            return false;
        }
    }
    held = -1;
    errno = EEXIST;
    return false;
}

} // namespace

bool CommitTogether(const std::vector<COutputFile*>& outputs, std::string& failure,
                    const std::vector<std::string>& gone)
{
    const auto cannot = [&](const char* what, const std::string& path) {
        failure = std::string("cannot ") + what + " " + path + ": " + Reason(errno);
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
    // What holds each kept copy while this run may still need it.
    std::vector<int> held(outputs.size(), -1);
    size_t done = 0;
    for (; done < outputs.size(); ++done) {
        COutputFile& output = *outputs[done];
        struct stat old;
        if (done + 1 < outputs.size() && ::lstat(output.m_path.c_str(), &old) == 0 && !S_ISDIR(old.st_mode)) {
            std::string aside;
            if (!KeepOld(output.m_path, aside, held[done]))
                break;
            kept[done] = aside;
        }
        // The others' names on the disk before the naming file's: after a power cut it never
        // names what is not there yet.
        const auto synced = [](const COutputFile* placed) { return SyncFolder(FolderOf(placed->m_path)); };
        if (done + 1 == outputs.size() && !std::all_of(outputs.begin(), outputs.begin() + long(done), synced))
            break;
        if (!Place(output.m_temporary, output.m_path, output.m_fd))
            break;
    }
    // This run's new files are told by their open files until it is known that none goes back.
    const auto release = [&] {
        for (size_t i = 0; i < done; ++i)
            outputs[i]->Placed();
        for (int fd : held)
            if (fd >= 0)
                ::close(fd);
    };
    if (done == outputs.size()) {
        bool ok = outputs.empty() || SyncFolder(FolderOf(outputs.back()->m_path));
        if (!ok)
            cannot("write", outputs.back()->m_path);
        for (const std::string& aside : kept)
            if (!aside.empty())
                ::unlink(aside.c_str());
        release();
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
    // Back as it was, but only over this run's own new file and only by the file it kept: an
    // output another placed after this run's move is newer than the old one, and a kept copy's
    // name swapped for another's file is never put in place. What is not as it was is said.
    for (size_t i = done; i-- > 0;) {
        const std::string& path = outputs[i]->m_path;
        const std::string& aside = kept[i];
        const bool ours = Names(path, outputs[i]->m_fd);
        const bool whole = !aside.empty() && Names(aside, held[i]);
        struct stat now;
        const bool stands = ours || ::lstat(path.c_str(), &now) == 0;
        if (ours && (aside.empty() ? ::unlink(path.c_str()) == 0 : whole && std::rename(aside.c_str(), path.c_str()) == 0))
            continue;
        const std::string copy = aside.empty() ? "it had no old copy"
                                 : whole       ? "its old copy is kept as " + aside
                                               : "its old copy " + aside + " was replaced by another";
        if (ours) {
            failure += "; " + path + " is left new, " + copy;
        } else if (stands) {
            if (whole)
                ::unlink(aside.c_str());
            failure += "; " + path + " holds another's new file";
        } else if (!aside.empty()) {
            failure += "; " + path + " is missing, " + copy;
        }
    }
    release();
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
    m_made.insert(m_made.end(), missing.rbegin(), missing.rend());
    return fs::is_directory(folder, error);
}

std::string WriteFailure(Status status)
{
    // A writer that failed in the run's own folder, or for want of it, is told by the folder.
    const std::string folder = PrivateFolder().Failure();
    if (!folder.empty())
        return folder;
    return errno != 0 ? Reason(errno) : StatusWords(status);
}

bool WriteWholeFile(const std::string& path, const void* bytes, size_t size)
{
    COutputFile output(path);
    return output.Write(bytes, size) && output.Commit();
}
