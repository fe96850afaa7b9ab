#pragma once
// An output file written whole or not at all: the writer fills a temporary file beside the
// output (same extension, so writers that choose the format by the name still do), which is
// renamed over the output only when complete.
#include <cstddef>
#include <string>
#include <vector>

#include "VornelUtils/Status.h"

class COutputFile {
public:
    // Clears the system's error number, so that a write that fails leaves its own reason there
    // for WriteFailure.
    explicit COutputFile(std::string path);
    // Removes the temporary file unless Commit renamed it; the system's error number is kept.
    ~COutputFile();

    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    const std::string& Path() const { return m_path; }
    // Where the writer writes.
    const std::string& TemporaryPath() const { return m_temporary; }
    // Writes the bytes as the whole temporary file; false with the reason in the system's error
    // number.
    bool Write(const void* bytes, size_t size);
    // Renames the temporary file over the output; false (and no output) when it cannot.
    bool Commit();

private:
    friend bool CommitTogether(const std::vector<COutputFile*>& outputs, std::string& failed);

    // Beside the output, with its extension, as the temporary file is: "NAME.KIND<pid>.EXT".
    std::string Beside(const char* kind) const;

    std::string m_path;
    std::string m_temporary;
    bool m_committed = false;
};

// Renames the temporary files of outputs that belong together (pages and the model naming
// them) over their outputs, in order: either all are put in place, or every old output is
// left as it was and false returned with the output that failed in `failed` and its reason in
// the system's error number. Each old output is kept aside until the last rename succeeded.
bool CommitTogether(const std::vector<COutputFile*>& outputs, std::string& failed);

// Why a write failed, for "cannot write FILE: ...": the system's own reason (strerror of the
// error number the failed call left), or the writer's status in words when the system gave
// none (a writer that refused its data).
std::string WriteFailure(Status status);

// Writes the bytes as the whole file at `path` through a COutputFile: true when it is there;
// else the reason is in the system's error number.
bool WriteWholeFile(const std::string& path, const void* bytes, size_t size);
