#pragma once
// An output file written whole or not at all: the writer fills a temporary file beside the
// output, which is synced and renamed over the output only when complete, and the folder
// synced after, so that the name always holds one whole version, also after a crash or a power
// cut.
//
// What holds: an output of one file is old or new whatever happens. An output of several files
// (CommitTogether) is all-or-nothing against every failure inside the process (a write, a sync,
// a rename, a full disk) as far as its put-back can see (see CommitTogether). A run killed
// between its renames cannot put back what it renamed: some files are then new, each whole, and
// the file naming the others still old, older than the inputs, so that `make` runs the rule
// again. Two runs at once on one output place their files one by one and both succeed: each file
// is whole, the later move's, and several files can end a mix of both runs' (a picture beside a
// depfile naming the other's inputs), as a compiler's object and depfile can. An output, being a
// new file, has the mode the umask leaves a new file, not the old output's.
//
// The temporary file "NAME.~vornel-partial-TOKEN.EXT" (TOKEN the process id, or random when
// that name is taken) is made new, never opening what stands at its name, and held by a lock
// while the run has it, as is an old output kept by "NAME.~vornel-previous-TOKEN.EXT" by each
// run keeping it; a file of those names that no run holds is a killed run's. Where a run cannot
// lock a file it opens only for reading, as it opens another run's (without locks, or over NFS),
// none is taken for a killed run's: what killed runs left there stays.
//
// Others who may write to the output's folder can swap the temporary's name for a link or a
// file of theirs while the run writes: the temporary is written only through the descriptor
// that made it, never opened again by its name, and takes the output's name only while its
// name is seen holding that file just before the move; else the old output stays and the write
// fails ("its temporary file was replaced by another"). A swap in the instant between that look
// and the move leaves their file at the output's name, as their own rename over it would at any
// time; nothing is written through it either way.
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "VornelUtils/Status.h"

class COutputFile {
public:
    // Clears what earlier runs on this output that were killed left beside it (see
    // ClearLeftovers), makes the temporary file, and clears the system's error number, so that a
    // write that fails leaves its own reason there for WriteFailure.
    explicit COutputFile(std::string path);
    // Removes the temporary file unless Commit renamed it, and lets it go; the system's error
    // number is kept.
    ~COutputFile();

    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    const std::string& Path() const { return m_path; }
    // A stream writing the temporary file from its start, which the caller closes; null with the
    // reason in the system's error number.
    std::FILE* Stream();
    // Where a writer that opens its file by name (the engine's image and model writers) writes
    // it: a file with the output's extension in a folder that only this run can enter, whose
    // bytes become the temporary file's when the output is committed; empty without the folder.
    const std::string& WriterPath();
    // Writes the bytes as the whole temporary file: false with the system's error number set.
    bool Write(const void* bytes, size_t size);
    // Writes the bytes of the file at `path` (one a writer wrote into the run's own folder) as
    // the whole temporary file, a block at a time, and removes that file.
    bool WriteFrom(const std::string& path);
    // Syncs the temporary file, renames it over the output and syncs the folder; false (and the
    // old output) when it cannot, or when only the folder cannot be synced (the new output is
    // then in place, perhaps not yet on disk). What a writer left at WriterPath is written first.
    bool Commit();

private:
    friend bool CommitTogether(const std::vector<COutputFile*>& outputs, std::string& failure,
                               const std::vector<std::string>& gone);

    // The temporary and kept files of this output that no run holds: a temporary file is
    // removed, an old copy too, or put back where no file stands at the output's name (the only
    // whole copy left); where the file system can neither refuse a rename's replacing nor make a
    // second name, it stays. A link, or a file of another's name, is left alone. Each folder's
    // names are read once a process: those of a run that ends later are left to the next.
    void ClearLeftovers() const;
    void CreateTemporary();
    // Takes in what a writer left at WriterPath, and syncs the temporary file.
    bool SyncTemporary();
    // The temporary file has the output's name: nothing is left to hold.
    void Placed();

    std::string m_path;
    std::string m_temporary;
    std::string m_written;  // WriterPath once handed out, until its bytes are taken in
    int m_fd = -1;      // the temporary file, held while it is this run's
    int m_error = 0;    // why it could not be made
};

// Puts the temporary files of outputs that belong together (pages and the file naming them)
// over their outputs in the order given, each name going from its old file to its new one in
// one rename: either all are put in place, or each old output is put back and false returned
// with "cannot write FILE: REASON" in `failure`. An old output goes back where the output's name
// is seen holding this run's new file and the kept name the file kept (held open); else the
// failure says which file is left new, holds another's new file (the copy removed) or is
// missing, and where its old copy is kept. What another does between that look and the rename
// or removal is not seen (their newer output replaced by the old copy, their link taking the
// name), nor that a copy kept before another run placed its output goes back over this run's
// later move: the failure gives only its reason. False as well, with every file in place
// (perhaps not yet on disk), when the last folder cannot be synced.
//
// The file that names the others (the element-info file, the construction, the charset, the
// model, the picture that a depfile is for) comes last: a run stopped part-way then leaves it
// old, older than the inputs, so that `make` runs the rule again.
//
// The files of `gone` (an old output's files that the new one no longer has) are removed once
// all the others are in place; false with "cannot remove FILE: REASON" when one cannot be.
bool CommitTogether(const std::vector<COutputFile*>& outputs, std::string& failure,
                    const std::vector<std::string>& gone = {});

// A folder that outputs go to, made with those above it that were missing. The folders it made
// are removed again when still empty unless Keep is called, so that a failed first run leaves
// no folder behind. Made before the outputs in it, so that it goes after their temporary files.
class COutputFolder {
public:
    COutputFolder() = default;
    // The system's error number is kept.
    ~COutputFolder();

    COutputFolder(const COutputFolder&) = delete;
    COutputFolder& operator=(const COutputFolder&) = delete;

    // False when the folder is not there after.
    bool Make(const std::string& path);
    // The outputs are in place: the folders stay.
    void Keep() { m_made.clear(); }

private:
    std::vector<std::string> m_made;  // the deepest last
};

// The folder where COutputFile::WriterPath's files are, made for this run alone (mode 0700,
// "vornel-XXXXXX" in TMPDIR, or in /tmp when TMPDIR is neither the user's nor root's or others
// may write to it without the sticky bit), held by a lock and removed when the run ends; for
// writers that write several files by one pattern of names. The next run that makes its own
// clears a killed run's, a folder of the user's of that name and permissions (0700, with the
// set-group-id bit or without) that no run holds: only the plain files of the names its writers
// are given go (WriterPath's "N" or "N.EXT", an atlas's "atlas.N.png"), and the folder when
// nothing else is left in it. Without locks (NFS) none is cleared. Empty when it cannot be made.
const std::string& WriterFolder();

// Why a write failed, for "cannot write FILE: ...": that the run's own folder cannot be made
// ("cannot make a folder in TMPDIR: REASON") or a writer's file in it cannot be written ("cannot
// write a file in TMPDIR: REASON"), the system's own reason (strerror of the error number the
// failed call left; that the temporary file was replaced), or the writer's status in words when
// the system gave none (a writer that refused its data).
std::string WriteFailure(Status status);

// Writes the bytes as the whole file at `path` through a COutputFile: true when it is there;
// else the reason is in the system's error number.
bool WriteWholeFile(const std::string& path, const void* bytes, size_t size);
