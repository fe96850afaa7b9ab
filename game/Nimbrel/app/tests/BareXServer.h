#pragma once
// An X server of one size for a test of its own, apart from the suite's display.
#include <sys/types.h>

#include <string>

// Starts Xvfb at width x height (24 bits, no listening on TCP), to die with this process: its
// process id and, in `display`, its name (":N") once it takes connections; -1 when it could not
// be started, with the server (if any) already gone.
pid_t StartBareXServer(int width, int height, std::string* display);
