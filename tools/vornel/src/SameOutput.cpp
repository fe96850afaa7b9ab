#include "SameOutput.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

bool SameOutputFile(const std::string& first, const std::string& second)
{
    std::error_code error;
    // The folders are not normalised by their spelling: ".." after a link leaves the link's target.
    const fs::path a = fs::absolute(first, error), b = fs::absolute(second, error);
    if (a.filename() != b.filename())
        return false;
    // Folders that do not exist yet are compared as spelt, once their links are followed as
    // far as they go.
    if (fs::equivalent(a.parent_path(), b.parent_path(), error))
        return true;
    return fs::weakly_canonical(a.parent_path(), error) == fs::weakly_canonical(b.parent_path(), error);
}
