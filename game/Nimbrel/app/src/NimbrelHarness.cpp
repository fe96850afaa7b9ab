#include "NimbrelHarness.h"

#include "NimbrelManagers/CDragInertia.h"
#include "NimbrelWorld/CObjectsManager.h"
#include "Vornel3D_GL/Module3D_GL.h"

#include "VornelPlatform/PlatformGL.h"
#include "VornelPlatform/PlatformPump.h"
#include "VornelPlatform/PlatformTime.h"
#include "VornelPlatform/PlatformWindow.h"
#include "VornelUtils/UtilsTimer.h"

namespace {

// The two OpenGL calls of a read-back, found at run time: the program itself draws only
// through the renderer module.
constexpr uint32_t kGLBack = 0x0405;
constexpr uint32_t kGLRGBA = 0x1908;
constexpr uint32_t kGLUnsignedByte = 0x1401;
using ReadBufferFn = void (*)(uint32_t);
using ReadPixelsFn = void (*)(int32_t, int32_t, int32_t, int32_t, uint32_t, uint32_t, void*);

using Clock = NimbrelHarness::Clock;
constexpr int64_t kFrameClockFrequency = Clock::period::den;
constexpr int64_t kFrameClockStep = kFrameClockFrequency / 30;
int64_t g_frameClock = 0;
bool g_onWallClock = false;  // the harness playing, or last played, reads the platform's counter

// The platform's counter in the frame clock's ticks; 0 when it cannot be read.
int64_t WallTicks()
{
    int64_t counter = 0, frequency = 0;
    if (!Platform_QueryPerformanceCounter(&counter) || !Platform_QueryPerformanceFrequency(&frequency) ||
        frequency <= 0)
        return 0;
    // Whole seconds apart from the rest: a counter of nanoseconds times the ticks would overflow.
    return counter / frequency * kFrameClockFrequency + counter % frequency * kFrameClockFrequency / frequency;
}

bool FrameCounter(int64_t* value)
{
    *value = g_frameClock;
    return true;
}

bool FrameFrequency(int64_t* value)
{
    *value = kFrameClockFrequency;
    return true;
}

}  // namespace

Clock::time_point Clock::now()
{
    return time_point(duration(g_onWallClock ? WallTicks() : g_frameClock));
}

NimbrelStartOptions NimbrelHarness::DefaultOptions()
{
    NimbrelStartOptions options;
    options.commandLine.empty = false;
    options.commandLine.text = "--harness";
    options.forceWindow = true;
    options.manualFrames = true;
    // The pictures are read back through OpenGL: the harness plays on the GL renderer.
    options.commandLine.renderer = kModule3DId_GL;
    return options;
}

NimbrelHarness::NimbrelHarness(const NimbrelStartOptions& options) : m_options(options) {}

NimbrelHarness::~NimbrelHarness()
{
    Stop();
}

int NimbrelHarness::Start()
{
    m_started = true;
    const int status = NimbrelStartUp(m_session, m_options);
    g_onWallClock = m_wallClock;
    if (status == 0 && !m_wallClock) {
        if (g_frameClock == 0)
            g_frameClock = WallTicks();
        // The timer was started on the platform's counter by the world's load: it starts again
        // on the frame clock, before any frame.
        UtilsTimer* timer = m_session.world->GetTimer();
        if (timer) {
            timer->SetClock(FrameCounter, FrameFrequency);
            timer->Init();
        }
    }
    if (status == 0 && !m_playSplash && State() == kGameStateSplash)
        m_session.world->Skip(0);
    return status;
}

bool NimbrelHarness::Step(uint32_t frames)
{
    for (uint32_t i = 0; i < frames; ++i) {
        if (!m_wallClock && m_started && !m_stopped) {
            g_frameClock += kFrameClockStep;
            // The drag tracker times the moves it is fed: on the frame clock too, from the first
            // frame after the world's load made it.
            CObjectsManager* objects = m_session.world ? m_session.world->GetObjectsManager() : nullptr;
            CDragInertia* drag = objects ? objects->GetDragInertia() : nullptr;
            if (drag && drag != m_clockedDrag) {
                drag->SetClock(FrameCounter, FrameFrequency);
                m_clockedDrag = drag;
            }
        }
        if (!NimbrelRunOnce(m_session))
            return false;
    }
    return true;
}

int NimbrelHarness::Stop()
{
    if (!m_started || m_stopped)
        return 0;
    m_stopped = true;
    return m_session.world ? NimbrelShutdown(m_session) : -1;
}

void NimbrelHarness::Post(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (m_session.window)
        Platform_PostMessage(m_session.window, message, wParam, lParam);
}

void NimbrelHarness::PostKey(uint32_t virtualKey)
{
    Post(WM_KEYDOWN, virtualKey, 1);
    Post(WM_KEYUP, virtualKey, static_cast<intptr_t>(1u | KF_PREVIOUS_DOWN_BIT | KF_UP_BIT));
}

void NimbrelHarness::PostCharacter(char16_t character)
{
    Post(WM_CHAR, character, 1);
}

void NimbrelHarness::PostClick(int32_t x, int32_t y)
{
    const intptr_t position = Platform_MakeLParam(x, y);
    Post(WM_MOUSEMOVE, 0, position);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, position);
    Post(WM_LBUTTONUP, 0, position);
}

bool NimbrelHarness::ReadPixel(int32_t x, int32_t y, uint32_t* pColor)
{
    std::vector<uint32_t> colors;
    if (!pColor || !ReadPixels(x, y, 1, 1, &colors))
        return false;
    *pColor = colors[0];
    return true;
}

bool NimbrelHarness::ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, std::vector<uint32_t>* pColors)
{
    int32_t drawableWidth = 0, drawableHeight = 0;
    if (!pColors || !m_session.window || !Platform_GL_GetDrawableSize(m_session.window, &drawableWidth, &drawableHeight) ||
        x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > drawableWidth || y + height > drawableHeight)
        return false;
    auto readBuffer = reinterpret_cast<ReadBufferFn>(Platform_GL_GetProcAddress("glReadBuffer"));
    auto readPixels = reinterpret_cast<ReadPixelsFn>(Platform_GL_GetProcAddress("glReadPixels"));
    if (!readBuffer || !readPixels)
        return false;
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    // The back buffer keeps the frame last drawn after the swap (Mesa copies it); the front
    // buffer of a window without a compositor reads black under Xvfb.
    readBuffer(kGLBack);
    readPixels(x, drawableHeight - y - height, width, height, kGLRGBA, kGLUnsignedByte, rgba.data());
    pColors->resize(size_t(width) * size_t(height));
    // The rows come bottom-up.
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column) {
            const uint8_t* p = &rgba[(size_t(height - 1 - row) * size_t(width) + size_t(column)) * 4];
            (*pColors)[size_t(row) * size_t(width) + size_t(column)] =
                (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        }
    return true;
}
