#pragma once
// Standard output whose failures are told: a command's text cut short by a full disk or a
// closed reader is a failure of the command, with the system's reason. A reader that has gone
// (the end of a pipe closed) ends the tool by SIGPIPE, as it ends `cat`; with the signal
// ignored, the write fails with EPIPE and the command says so.
#include <string>

// Puts standard output through a stream of the tool's own, which keeps the reason of the
// first write that fails: the C library keeps only that one did, and drops the text it held.
void WatchStandardOutput();

// Flushes and closes standard output: true when everything printed was written; else false
// with the system's reason in `why`.
bool CloseStandardOutput(std::string& why);
