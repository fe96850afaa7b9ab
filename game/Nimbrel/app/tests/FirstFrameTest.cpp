// The very first frame of a first start, full screen on a display larger than the reference
// screen, drawn by the game in this process and read back.
#include "BareXServer.h"
#include "NimbrelHarness.h"
#include "SampleGameFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "Vornel3D_ToolBox/CManagedWorld.h"
#include "VornelPlatform/PlatformWindow.h"

namespace {

// The display's libraries that this process has loaded stay loaded when the display is let
// go: the leak check at the exit could not name the ones unloaded, and nothing would then
// tell the system's own leaks from ours.
void KeepLoadedLibraries()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && *info->dlpi_name)
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

// An X server of one size, bare, as this process's display while it lives: the game opens the
// display named when it starts, so the suite's one is let go first, and taken up again after.
class OwnDisplay {
public:
    OwnDisplay(int width, int height)
    {
        std::string name;
        m_server = StartBareXServer(width, height, &name);
        if (m_server < 0)
            return;
        const char* before = std::getenv("DISPLAY");
        m_previous = before ? before : "";
        KeepLoadedLibraries();
        Platform_ShutdownDisplay();
        setenv("DISPLAY", name.c_str(), 1);
        // The window code keeps the desktop's size once read.
        GetManagedWindowState().fit = WindowFitState{};
        m_ready = true;
    }
    ~OwnDisplay()
    {
        if (m_ready) {
            KeepLoadedLibraries();
            Platform_ShutdownDisplay();
            setenv("DISPLAY", m_previous.c_str(), 1);
            GetManagedWindowState().fit = WindowFitState{};
        }
        if (m_server > 0) {
            kill(m_server, SIGTERM);
            waitpid(m_server, nullptr, 0);
        }
    }
    bool Ready() const { return m_ready; }

private:
    pid_t m_server = -1;
    std::string m_previous;
    bool m_ready = false;
};

// The first splash picture's warm tones.
bool Warm(uint32_t color)
{
    return int(color >> 16 & 0xFF) > int(color & 0xFF) + 6;
}

}  // namespace

// A first start is full screen at the display's size, and the world is laid out for that size
// from its load on: a frame drawn before the window's size message is read (the first one, on a
// loaded machine) shows the first splash picture over the whole window, not in a corner of the
// size the start-up asked for.
TEST_F(SampleGameFolder, TheFirstFrameOfAFullScreenFirstStartFillsTheWindow)
{
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs Xvfb";
    OwnDisplay display(1600, 1200);
    ASSERT_TRUE(display.Ready());
    NimbrelStartOptions options = NimbrelHarness::DefaultOptions();
    options.forceWindow = false;
    NimbrelHarness game(options);
    game.PlaySplash(true);
    ASSERT_EQ(game.Start(), 0) << boxes;
    ASSERT_TRUE(Platform_IsWindowFullScreen(game.Session().window));
    ASSERT_EQ(game.World()->Frame(), kStatusOk);
    // The middle of each quarter of the window, and its middle.
    for (const auto& [x, y] : {std::pair{400, 300}, {1200, 300}, {400, 900}, {1200, 900}, {800, 600}}) {
        uint32_t color = 0;
        ASSERT_TRUE(game.ReadPixel(x, y, &color));
        EXPECT_TRUE(Warm(color)) << x << "," << y << ": " << std::hex << color;
    }
    EXPECT_EQ(game.Stop(), 0);
    EXPECT_EQ(boxes, "");
}
