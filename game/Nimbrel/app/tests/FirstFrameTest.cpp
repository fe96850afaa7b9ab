// The very first frame of a first start, full screen on a display larger than the reference
// screen, and the first frame after a switch of the display, drawn by the game in this process
// and read back.
#include "BareXServer.h"
#include "NimbrelHarness.h"
#include "SampleGameFolder.h"
#include "WindowPicture.h"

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
#include "VornelUtils/UtilsTimer.h"

// Last: Xlib's macros (Status, None) would rename the game's own.
#include <X11/Xlib.h>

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
            CloseWindowPictures();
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

// The game's time stands still: the picture on show stays the same from one frame to the next.
bool StoppedClock(int64_t* value)
{
    *value = 0;
    return true;
}
bool StoppedClockFrequency(int64_t* value)
{
    *value = 1000;
    return true;
}

// The X id of the one window on the bare display (decimal, as the pictures take it); empty
// without one.
std::string OnlyWindow()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return "";
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    std::string id;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) && count == 1)
        id = std::to_string(children[0]);
    if (children)
        XFree(children);
    XCloseDisplay(display);
    return id;
}

size_t PixelsDiffering(const RootPicture& a, const RootPicture& b)
{
    size_t differing = 0;
    for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
        differing += a.pixels[i] != b.pixels[i] ? 1 : 0;
    return differing;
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

// Alt+Enter switches the window in place between full screen and a window of the reference
// size. The first frame drawn after the switch, before any of the window's messages is read,
// is the picture of the frames after the size message: fitted to the window the switch gave,
// not the full screen's picture with its top left corner in the window. (Until that frame the X
// server shows the window's old pixels, kept from its top left corner.)
TEST_F(SampleGameFolder, TheFirstFrameAfterAltEnterIsDrawnAtTheNewWindowsFit)
{
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs Xvfb";
    OwnDisplay display(2256, 1504);
    ASSERT_TRUE(display.Ready());
    NimbrelStartOptions options = NimbrelHarness::DefaultOptions();
    options.forceWindow = false;
    NimbrelHarness game(options);
    game.PlaySplash(true);
    ASSERT_EQ(game.Start(), 0) << boxes;
    UtilsTimer* timer = game.World()->GetTimer();
    ASSERT_NE(timer, nullptr);
    timer->SetClock(StoppedClock, StoppedClockFrequency);
    ASSERT_EQ(timer->Init(), kStatusOk);
    ASSERT_TRUE(game.Step(2));
    PlatformWindow* window = game.Session().window;
    ASSERT_TRUE(Platform_IsWindowFullScreen(window));
    const std::string id = OnlyWindow();
    ASSERT_FALSE(id.empty());

    struct Switch {
        bool fullScreen;
        int width, height;
    };
    for (const Switch& to : {Switch{false, 1024, 768}, Switch{true, 2256, 1504}}) {
        SCOPED_TRACE(to.fullScreen ? "to full screen" : "to a window");
        PlatformMessage key{};
        key.window = window;
        key.message = WM_SYSKEYDOWN;
        key.wParam = VK_RETURN;
        key.lParam = 1;
        ASSERT_EQ(game.World()->OnMessage(&key), kStatusOk);
        key.message = WM_SYSKEYUP;
        ASSERT_EQ(game.World()->OnMessage(&key), kStatusOk);
        ASSERT_EQ(Platform_IsWindowFullScreen(window), to.fullScreen);
        ASSERT_EQ(game.World()->Frame(), kStatusOk);
        const RootPicture first = ReadWindowPicture(id);
        ASSERT_EQ(first.width, to.width);
        ASSERT_EQ(first.height, to.height);
        EXPECT_TRUE(Warm(first.At(to.width / 2, to.height / 2))) << std::hex << first.At(to.width / 2, to.height / 2);
        ASSERT_TRUE(game.Step(3));
        const RootPicture after = ReadWindowPicture(id);
        ASSERT_EQ(after.width, to.width);
        ASSERT_EQ(after.height, to.height);
        EXPECT_EQ(PixelsDiffering(first, after), 0u) << "of " << to.width * to.height;
    }
    EXPECT_EQ(game.Stop(), 0);
    EXPECT_EQ(boxes, "");
}
