// The test program ends on SIGTERM as any program does, and the programs it started (each made
// to die with it) go with it. The platform's handler, which turns a first request into a game's
// quit, is the game's own asking: a display opened does not bring it.
#include <gtest/gtest.h>

#include <signal.h>

#include "VornelPlatform/PlatformWindow.h"

namespace {

// Both signals at their default before any test starts, as a terminal leaves them, for this
// program and the games its tests start: a run started in the background of a script ignores
// SIGINT, and what ignores it goes on ignoring it through a fork and an exec.
const bool kDefaultTermination = [] {
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    return true;
}();

}  // namespace

TEST(TestProgram, KeepsTheDefaultTerminationWithADisplayOpen)
{
    if (!Platform_HasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    for (const int signal : {SIGTERM, SIGINT}) {
        struct sigaction current {};
        ASSERT_EQ(sigaction(signal, nullptr, &current), 0);
        EXPECT_EQ(current.sa_handler, SIG_DFL) << "signal " << signal;
    }
}
