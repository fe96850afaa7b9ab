#include "VornelOutputFile/OutputFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "VornelUtils/StatusWords.h"

COutputFile::COutputFile(std::string path) : m_path(std::move(path))
{
    m_temporary = Beside(".partial");
    errno = 0;
}

COutputFile::~COutputFile()
{
    const int error = errno;
    if (!m_committed)
        std::remove(m_temporary.c_str());
    errno = error;
}

std::string COutputFile::Beside(const char* kind) const
{
    const size_t slash = m_path.find_last_of('/');
    const size_t dot = m_path.find_last_of('.');
    const size_t stem = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : m_path.size();
    return m_path.substr(0, stem) + kind + std::to_string(getpid()) + m_path.substr(stem);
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

bool COutputFile::Commit()
{
    m_committed = std::rename(m_temporary.c_str(), m_path.c_str()) == 0;
    return m_committed;
}

bool CommitTogether(const std::vector<COutputFile*>& outputs, std::string& failed)
{
    // The old outputs moved aside, empty for an output that had none. A folder standing where
    // an output goes is left there for its rename to fail.
    std::vector<std::string> kept(outputs.size());
    size_t done = 0;
    for (; done < outputs.size(); ++done) {
        COutputFile& output = *outputs[done];
        struct stat old;
        if (lstat(output.m_path.c_str(), &old) == 0 && !S_ISDIR(old.st_mode)) {
            const std::string aside = output.Beside(".previous");
            if (std::rename(output.m_path.c_str(), aside.c_str()) != 0)
                break;
            kept[done] = aside;
        }
        if (!output.Commit())
            break;
    }
    if (done == outputs.size()) {
        for (const std::string& aside : kept)
            if (!aside.empty())
                std::remove(aside.c_str());
        return true;
    }
    const int error = errno;
    failed = outputs[done]->m_path;
    // Back as it was, the output that failed included: an old output that cannot be put back
    // stays where it was kept rather than be lost.
    for (size_t i = 0; i <= done; ++i) {
        const std::string& path = outputs[i]->m_path;
        if (!kept[i].empty())
            std::rename(kept[i].c_str(), path.c_str());
        else if (i < done)
            std::remove(path.c_str());
    }
    errno = error;
    return false;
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
