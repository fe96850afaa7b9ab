#pragma once
// Whether two outputs of one command would be written at one path, which would leave only the
// one put in place last.
#include <string>

// True when the two paths name the same file: the same name in the same folder, however the
// folder is spelt (relative or absolute, with "." and "..", through a link). Two links to
// one file are two outputs: each name is replaced on its own.
bool SameOutputFile(const std::string& first, const std::string& second);
