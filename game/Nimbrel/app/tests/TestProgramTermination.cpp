// The test program ends on SIGTERM as any program does, and the programs it started (each made
// to die with it) go with it. The platform's handler, which turns a first request into a game's
// quit, stays out of it: SDL's hint, given through the environment before any display is
// opened, says so. The games it starts get the variable taken away again.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include "VornelPlatform/PlatformWindow.h"

namespace {

const bool g_defaultTermination = setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1) == 0;

}  // namespace

TEST(TestProgram, KeepsTheDefaultTerminationWithADisplayOpen)
{
    ASSERT_TRUE(g_defaultTermination);
    if (!Platform_HasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    for (const int signal : {SIGTERM, SIGINT}) {
        struct sigaction current {};
        ASSERT_EQ(sigaction(signal, nullptr, &current), 0);
        EXPECT_EQ(current.sa_handler, SIG_DFL) << "signal " << signal;
    }
}
