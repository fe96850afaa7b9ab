/*
 * Turns SDL events, posted messages, quit and termination requests, and timers into message
 * records, handed out one per call. Platform_PeekMessage looks in a fixed order: a pending raise
 * request, the posted queue, messages left over from the last SDL event, fresh SDL events, a
 * termination request, a posted quit, and then the earliest due timer. One SDL event can translate
 * into several messages; the first is returned and the rest wait in g_translated.
 * Platform_WaitMessage sleeps until the timeout or the nearest timer deadline, whichever is
 * sooner. All state is file-scope globals with no locking, and the signal handler only sets a
 * flag.
 */
#include "VornelPlatform/PlatformPump.h"

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <vector>

#include "PlatformSdl.h"
#include "VornelPlatform/PlatformInstance.h"
#include "VornelPlatform/PlatformTime.h"
#include "VornelPlatform/PlatformWindow.h"

namespace {

using Clock = std::chrono::steady_clock;

// One entry per (window, id) pair, which Platform_SetTimer keeps unique by updating a match in
// place. due is the next deadline. TakeDueTimer moves it to now plus the period, so a timer that
// is late by several periods still fires only once.
struct Timer {
    PlatformWindow* window;
    uintptr_t id;
    uint32_t periodMs;
    Clock::time_point due;
};

// Floor applied by Platform_SetTimer: a request for 0 or 5 ms runs every 10 ms.
constexpr uint32_t kMinimumTimerPeriod = 10;

std::deque<PlatformMessage> g_posted;      // Platform_PostMessage
// One SDL event can yield two messages, such as a key plus WM_CHAR or WM_ACTIVATE plus a focus
// message. The extras are delivered before the next SDL event is read, so the pair stays together.
std::deque<PlatformMessage> g_translated;  // the rest of one window event's messages
std::vector<Timer> g_timers;
// Set by Platform_PostQuitMessage and cleared when WM_QUIT is delivered. Two posts before delivery
// give one WM_QUIT carrying the later code.
bool g_quitRequested = false;
int32_t g_quitCode = 0;
// A request to end (SIGTERM, Ctrl+C), set by the handler and read as a quit message.
volatile sig_atomic_t g_terminationRequested = 0;
// Changed only by button events; motion messages take SDL's own button state instead.
uint32_t g_buttons = 0;  // MK_ button bits as the pump has reported them

// Every field that is not set here stays zero.
PlatformMessage Make(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    PlatformMessage m{};
    m.window = window;
    m.message = message;
    m.wParam = wParam;
    m.lParam = lParam;
    return m;
}

// Only Shift and Control have MK_ bits; Alt is not reported in mouse messages.
uintptr_t ModifierBits()
{
    SDL_Keymod mod = SDL_GetModState();
    uintptr_t bits = 0;
    if (mod & KMOD_SHIFT)
        bits |= MK_SHIFT;
    if (mod & KMOD_CTRL)
        bits |= MK_CONTROL;
    return bits;
}

// Buttons other than these five map to 0, and Translate drops their events.
uint32_t ButtonBit(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return MK_LBUTTON;
    case SDL_BUTTON_RIGHT: return MK_RBUTTON;
    case SDL_BUTTON_MIDDLE: return MK_MBUTTON;
    case SDL_BUTTON_X1: return MK_XBUTTON1;
    case SDL_BUTTON_X2: return MK_XBUTTON2;
    default: return 0;
    }
}

// Full set of held buttons, taken from the state that SDL attaches to a motion event.
uint32_t ButtonBitsFromState(Uint32 state)
{
    uint32_t bits = 0;
    if (state & SDL_BUTTON_LMASK)
        bits |= MK_LBUTTON;
    if (state & SDL_BUTTON_RMASK)
        bits |= MK_RBUTTON;
    if (state & SDL_BUTTON_MMASK)
        bits |= MK_MBUTTON;
    if (state & SDL_BUTTON_X1MASK)
        bits |= MK_XBUTTON1;
    if (state & SDL_BUTTON_X2MASK)
        bits |= MK_XBUTTON2;
    return bits;
}

// These keys get KF_EXTENDED_BIT, which tells right Control apart from left, and the arrow block
// apart from the keypad.
bool IsExtendedKey(SDL_Scancode scancode)
{
    switch (scancode) {
    case SDL_SCANCODE_RCTRL: case SDL_SCANCODE_RALT: case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI: case SDL_SCANCODE_APPLICATION: case SDL_SCANCODE_INSERT:
    case SDL_SCANCODE_DELETE: case SDL_SCANCODE_HOME: case SDL_SCANCODE_END:
    case SDL_SCANCODE_PAGEUP: case SDL_SCANCODE_PAGEDOWN: case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_RIGHT: case SDL_SCANCODE_UP: case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_KP_DIVIDE: case SDL_SCANCODE_KP_ENTER: case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_PRINTSCREEN:
        return true;
    default:
        return false;
    }
}

// Characters that the keyboard types without a text event: Return, Backspace, Tab, Escape.
uint16_t ControlCharacter(uint32_t virtualKey, bool control)
{
    // Control changes two results: Ctrl+Return gives 10 instead of 13, and Ctrl+Backspace gives
    // 0x7F instead of 8.
    switch (virtualKey) {
    case VK_RETURN: return control ? 10 : 13;
    case VK_BACK: return control ? 0x7F : 8;
    case VK_TAB: return 9;
    case VK_ESCAPE: return 27;
    default: return 0;
    }
}

// Keys without a virtual-key code produce nothing. Otherwise this emits one key message and, for
// an ordinary press of a control key, a WM_CHAR.
void TranslateKey(const SDL_KeyboardEvent& key, PlatformWindow* window,
                  std::vector<PlatformMessage>& out)
{
    const SDL_Keymod mod = static_cast<SDL_Keymod>(key.keysym.mod);
    const uint32_t vk = Platform_VirtualKeyFromScancode(key.keysym.scancode, (mod & KMOD_NUM) != 0);
    if (vk == 0)
        return;
    const bool down = key.type == SDL_KEYDOWN;
    // Testing vk as well makes a press of Alt itself a system key with ALTDOWN set, whatever the
    // modifier state says.
    const bool alt = (mod & KMOD_ALT) != 0 || vk == VK_MENU;
    const bool control = (mod & KMOD_CTRL) != 0;
    // Alt combinations (and F10) are system keys, which the window handles apart.
    const bool system = (alt && !control) || vk == VK_F10;

    // Repeat count 1 in the low word and the scancode's low byte in bits 16 to 23. A first press
    // of Return (scancode 0x28) gives 0x00280001 before any flags are added.
    uint32_t lParam = 1u | ((static_cast<uint32_t>(key.keysym.scancode) & 0xFFu) << 16);
    if (IsExtendedKey(key.keysym.scancode))
        lParam |= KF_EXTENDED_BIT;
    if (alt)
        lParam |= KF_ALTDOWN_BIT;
    // A repeat or a release means the key was already down; a release also sets the up bit.
    if (!down || key.repeat)
        lParam |= KF_PREVIOUS_DOWN_BIT;
    if (!down)
        lParam |= KF_UP_BIT;

    uint32_t message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    out.push_back(Make(window, message, vk, static_cast<intptr_t>(lParam)));

    // Repeats are not excluded, so holding Backspace sends a WM_CHAR 8 on each repeat.
    if (down && !system) {
        if (uint16_t c = ControlCharacter(vk, control))
            out.push_back(Make(window, WM_CHAR, c, 1));
    }
}

// One WM_CHAR per UTF-16 unit of the typed text.
void TranslateText(const char* text, PlatformWindow* window, std::vector<PlatformMessage>& out)
{
    // Decodes UTF-8 by hand. For "é", bytes C3 A9 give c = 3, then (3 << 6) | 0x29 = 0xE9.
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = p + SDL_strlen(text);
    while (p < end) {
        uint32_t c = *p;
        int extra = 0;
        if (c < 0x80) {
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            c &= 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            c &= 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            c &= 0x07;
            extra = 3;
        } else {
            ++p;  // a stray byte: skipped
            continue;
        }
        // The sequence needs extra bytes after the lead byte; when fewer remain, the rest of the
        // text is dropped.
        if (end - p <= extra) {
            break;  // cut short
        }
        bool valid = true;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            c = (c << 6) | (p[i] & 0x3F);
        }
        // After a bad continuation byte, only the lead byte is skipped, so the offending byte is
        // read again as a possible lead.
        p += valid ? extra + 1 : 1;
        // Surrogate values and values above 0x10FFFF are dropped.
        if (!valid || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            continue;
        if (c < 0x20 || c == 0x7F)
            continue;  // control characters come with their keys
        // Characters above the BMP become a surrogate pair. U+1F600 leaves 0xF600, which gives
        // 0xD83D and then 0xDE00.
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(Make(window, WM_CHAR, 0xD800 + (c >> 10), 1));
            out.push_back(Make(window, WM_CHAR, 0xDC00 + (c & 0x3FF), 1));
        } else {
            out.push_back(Make(window, WM_CHAR, c, 1));
        }
    }
}

void TranslateWindowEvent(const SDL_WindowEvent& event, PlatformWindow* window,
                          std::vector<PlatformMessage>& out)
{
    SDL_Window* sdl = window->sdl;
    // The minimised state goes into the high word of the WM_ACTIVATE wParam as 0x10000.
    const bool minimised = (SDL_GetWindowFlags(sdl) & SDL_WINDOW_MINIMIZED) != 0;
    switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        // Size changes take the new size from the event, but maximise and restore ask the window
        // for its current size.
        uintptr_t kind = (SDL_GetWindowFlags(sdl) & SDL_WINDOW_MAXIMIZED) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        out.push_back(Make(window, WM_SIZE, kind, Platform_MakeLParam(event.data1, event.data2)));
        break;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
        out.push_back(Make(window, WM_SIZE, SIZE_MINIMIZED, 0));
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED: {
        int w = 0, h = 0;
        SDL_GetWindowSize(sdl, &w, &h);
        uintptr_t kind = event.event == SDL_WINDOWEVENT_MAXIMIZED ? SIZE_MAXIMIZED : SIZE_RESTORED;
        out.push_back(Make(window, WM_SIZE, kind, Platform_MakeLParam(w, h)));
        break;
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        out.push_back(Make(window, WM_ACTIVATE, WA_ACTIVE | (minimised ? 0x10000u : 0u), 0));
        out.push_back(Make(window, WM_SETFOCUS, 0, 0));
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        out.push_back(Make(window, WM_ACTIVATE, WA_INACTIVE | (minimised ? 0x10000u : 0u), 0));
        out.push_back(Make(window, WM_KILLFOCUS, 0, 0));
        break;
    case SDL_WINDOWEVENT_ENTER:
        // wParam carries the window pointer itself; lParam pairs HTCLIENT with WM_MOUSEMOVE.
        out.push_back(Make(window, WM_SETCURSOR, reinterpret_cast<uintptr_t>(window),
                           Platform_MakeLParam(HTCLIENT, WM_MOUSEMOVE)));
        break;
    case SDL_WINDOWEVENT_CLOSE:
        out.push_back(Make(window, WM_CLOSE, 0, 0));
        break;
    default:
        break;
    }
}

// The messages of one SDL event (often none).
void Translate(const SDL_Event& event, std::vector<PlatformMessage>& out)
{
    switch (event.type) {
    case SDL_QUIT:
        // The system asks the program to end: the loop ends as on a quit request.
        out.push_back(Make(nullptr, WM_QUIT, 0, 0));
        return;
    case SDL_WINDOWEVENT:
        // Events for a window id that the platform does not know are dropped.
        if (PlatformWindow* window = PlatformSdl::FromWindowId(event.window.windowID))
            TranslateWindowEvent(event.window, window, out);
        return;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (PlatformWindow* window = PlatformSdl::FromWindowId(event.key.windowID))
            TranslateKey(event.key, window, out);
        return;
    case SDL_TEXTINPUT: {
        PlatformWindow* window = PlatformSdl::FromWindowId(event.text.windowID);
        SDL_Keymod mod = SDL_GetModState();
        // Left Alt combinations are commands, not typing (AltGr stays typing).
        if (window && !((mod & KMOD_LALT) && !(mod & KMOD_CTRL)))
            TranslateText(event.text.text, window, out);
        return;
    }
    case SDL_MOUSEMOTION: {
        PlatformWindow* window = PlatformSdl::FromWindowId(event.motion.windowID);
        if (!window)
            return;
        out.push_back(Make(window, WM_MOUSEMOVE, ButtonBitsFromState(event.motion.state) | ModifierBits(),
                           Platform_MakeLParam(event.motion.x, event.motion.y)));
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        PlatformWindow* window = PlatformSdl::FromWindowId(event.button.windowID);
        const uint32_t bit = ButtonBit(event.button.button);
        if (!window || bit == 0)
            return;
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        // g_buttons is updated before packing, so a press message includes its own button and a
        // release message leaves it out.
        if (down)
            g_buttons |= bit;
        else
            g_buttons &= ~bit;
        uint32_t message = 0;
        uintptr_t high = 0;
        switch (bit) {
        case MK_LBUTTON: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
        case MK_RBUTTON: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
        case MK_MBUTTON: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
        case MK_XBUTTON1: message = down ? WM_XBUTTONDOWN : WM_XBUTTONUP; high = 1; break;
        // Only X2 can reach this case, because ButtonBit returns only five bits.
        default: message = down ? WM_XBUTTONDOWN : WM_XBUTTONUP; high = 2; break;
        }
        out.push_back(Make(window, message, (g_buttons | ModifierBits()) | (high << 16),
                           Platform_MakeLParam(event.button.x, event.button.y)));
        return;
    }
    case SDL_MOUSEWHEEL: {
        PlatformWindow* window = PlatformSdl::FromWindowId(event.wheel.windowID);
        if (!window)
            return;
        const float sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        // The wheel message carries the pointer in desktop coordinates.
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(window->sdl, &wx, &wy);
        const intptr_t where = Platform_MakeLParam(wx + event.wheel.mouseX, wy + event.wheel.mouseY);
        // A precise value of 1.0 gives one WHEEL_DELTA, and 0.5 gives half of it rounded. Flipped
        // scrolling reverses the sign.
        const long vertical = std::lround(event.wheel.preciseY * sign * WHEEL_DELTA);
        const long horizontal = std::lround(event.wheel.preciseX * sign * WHEEL_DELTA);
        auto pack = [](long delta) {
            // Clamping keeps the delta within int16 before it goes into the high word: -3 becomes
            // 0xFFFD.
            delta = std::clamp(delta, -32768L, 32767L);
            return (g_buttons | ModifierBits()) |
                   (static_cast<uintptr_t>(static_cast<uint16_t>(static_cast<int16_t>(delta))) << 16);
        };
        // An axis that did not move sends no message; a diagonal scroll sends both.
        if (vertical != 0)
            out.push_back(Make(window, WM_MOUSEWHEEL, pack(vertical), where));
        if (horizontal != 0)
            out.push_back(Make(window, WM_MOUSEHWHEEL, pack(horizontal), where));
        return;
    }
    default:
        return;
    }
}

// Used when Platform_TakeRaiseRequest reports a pending request at the start of a peek.
void RaiseAllWindows()
{
    for (PlatformWindow* window : PlatformSdl::Windows())
        Platform_RaiseWindow(window);
}

bool TakeTranslated(PlatformMessage* message)
{
    if (g_translated.empty())
        return false;
    *message = g_translated.front();
    g_translated.pop_front();
    return true;
}

// Reads SDL events until one translates into at least one message and returns the first of those.
// Events that translate into nothing are consumed without a trace. Without video there is nothing
// to read.
bool ReadWindowEvents(PlatformMessage* message)
{
    if (!PlatformSdl::VideoStarted())
        return false;
    std::vector<PlatformMessage> produced;
    SDL_Event event;
    for (;;) {
        if (!SDL_PollEvent(&event)) {
            // SDL ends each poll cycle at a marker of its own; events queued behind the
            // marker (pushed meanwhile) are still waiting and must not be reported as none.
            if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) <= 0 ||
                !SDL_PollEvent(&event))
                return false;
        }
        produced.clear();
        Translate(event, produced);
        if (produced.empty())
            continue;
        g_translated.insert(g_translated.end(), produced.begin(), produced.end());
        return TakeTranslated(message);
    }
    return false;
}

// Picks the most overdue timer; among equal deadlines, the first in the vector wins. At most one
// timer fires per call, and the next deadline is counted from now, not from the missed deadline.
bool TakeDueTimer(PlatformMessage* message, Clock::time_point now)
{
    Timer* earliest = nullptr;
    for (Timer& timer : g_timers)
        if (timer.due <= now && (!earliest || timer.due < earliest->due))
            earliest = &timer;
    if (!earliest)
        return false;
    earliest->due = now + std::chrono::milliseconds(earliest->periodMs);
    *message = Make(earliest->window, WM_TIMER, earliest->id, 0);
    return true;
}

// Covers only what needs no SDL poll and no clock. Platform_WaitMessage checks pending SDL events
// and due timers itself.
bool AnythingQueued()
{
    return !g_posted.empty() || !g_translated.empty() || g_quitRequested || g_terminationRequested;
}

// Only sets a flag and changes dispositions, which are the kinds of work a handler can do.
// SA_RESETHAND has already reset the signal that fired; the loop also resets the other one.
void OnTermination(int)
{
    g_terminationRequested = 1;
    // One request is taken, of either kind: Ctrl+C then SIGTERM ends the program too.
    for (const int kind : {SIGTERM, SIGINT}) {
        struct sigaction current {};
        if (sigaction(kind, nullptr, &current) == 0 && current.sa_handler == OnTermination)
            signal(kind, SIG_DFL);
    }
}

}  // namespace

namespace PlatformSdl {

// Removes queued messages and timers addressed to the window, so nothing later hands out its
// pointer. Messages with a null window stay.
void PumpForgetWindow(PlatformWindow* window)
{
    auto addressed = [window](const PlatformMessage& m) { return m.window == window; };
    g_posted.erase(std::remove_if(g_posted.begin(), g_posted.end(), addressed), g_posted.end());
    g_translated.erase(std::remove_if(g_translated.begin(), g_translated.end(), addressed),
                       g_translated.end());
    g_timers.erase(std::remove_if(g_timers.begin(), g_timers.end(),
                                  [window](const Timer& t) { return t.window == window; }),
                   g_timers.end());
}

}  // namespace PlatformSdl

void Platform_CatchTermination()
{
    // Installs the handler only where the disposition is still SIG_DFL. SA_RESTART resumes system
    // calls that the signal interrupted.
    for (const int kind : {SIGTERM, SIGINT}) {
        struct sigaction current {};
        if (sigaction(kind, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
            continue;  // a handler of the program's own, or a signal its starter told it to ignore
        struct sigaction action {};
        action.sa_handler = OnTermination;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        sigaction(kind, &action, nullptr);
    }
}

bool Platform_PeekMessage(PlatformMessage* message)
{
    if (!message)
        return false;
    // A raise request is served on every peek, even when a message is already waiting.
    if (Platform_TakeRaiseRequest())
        RaiseAllWindows();
    if (!g_posted.empty()) {
        *message = g_posted.front();
        g_posted.pop_front();
        return true;
    }
    // Leftover messages from an earlier event come before new SDL events.
    if (TakeTranslated(message) || ReadWindowEvents(message))
        return true;
    // After the window's events, as SDL's quit event came: keys pressed before the request
    // are still taken.
    if (g_terminationRequested) {
        // A termination request is reported before a posted quit, and always with exit code 0.
        g_terminationRequested = 0;
        *message = Make(nullptr, WM_QUIT, 0, 0);
        return true;
    }
    if (g_quitRequested) {
        g_quitRequested = false;
        *message = Make(nullptr, WM_QUIT, static_cast<uintptr_t>(static_cast<uint32_t>(g_quitCode)), 0);
        return true;
    }
    return TakeDueTimer(message, Clock::now());
}

bool Platform_WaitMessage(uint32_t timeoutMs)
{
    // Anything already queued ends the wait at once, without touching SDL.
    if (AnythingQueued())
        return true;
    const Clock::time_point now = Clock::now();
    Clock::time_point until = now + std::chrono::milliseconds(timeoutMs);
    // With a timeout of 1000 ms and a timer due in 15 ms, the wait lasts about 16 ms.
    for (const Timer& timer : g_timers)
        until = std::min(until, timer.due);
    if (until <= now)
        return true;
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
    // The extra millisecond makes up for truncating to whole milliseconds, so the wait does not
    // end just short of a timer's deadline.
    const int waitMs = static_cast<int>(std::min<long long>(wait + 1, INT32_MAX));
    if (PlatformSdl::VideoStarted()) {
        // Passing no event record makes SDL wait without removing the event, which leaves it for
        // Platform_PeekMessage.
        if (SDL_WaitEventTimeout(nullptr, waitMs) == 1)
            return true;
    } else {
        // Without video there are no window events to wake on, so this simply sleeps.
        Platform_Sleep(static_cast<uint32_t>(waitMs));
    }
    // A timer that fell due during the wait, or a termination flag set by the signal handler, also
    // counts as waiting.
    const Clock::time_point after = Clock::now();
    for (const Timer& timer : g_timers)
        if (timer.due <= after)
            return true;
    return AnythingQueued();
}

bool Platform_PostMessage(PlatformWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // A null window is accepted. A non-null window must still be live, or the message is refused.
    if (window && !PlatformSdl::IsLive(window))
        return false;
    g_posted.push_back(Make(window, message, wParam, lParam));
    return true;
}

void Platform_PostQuitMessage(int32_t exitCode)
{
    g_quitRequested = true;
    g_quitCode = exitCode;
}

bool Platform_SetTimer(PlatformWindow* window, uintptr_t id, uint32_t periodMs)
{
    if (!PlatformSdl::IsLive(window))
        return false;
    // Restarting a timer keeps its place in the vector and counts its new deadline from now.
    const uint32_t period = std::max(periodMs, kMinimumTimerPeriod);
    const Clock::time_point due = Clock::now() + std::chrono::milliseconds(period);
    for (Timer& timer : g_timers) {
        if (timer.window == window && timer.id == id) {
            timer.periodMs = period;
            timer.due = due;
            return true;
        }
    }
    g_timers.push_back(Timer{window, id, period, due});
    return true;
}

bool Platform_KillTimer(PlatformWindow* window, uintptr_t id)
{
    // At most one entry can match, because Platform_SetTimer never adds a duplicate pair.
    auto it = std::find_if(g_timers.begin(), g_timers.end(), [&](const Timer& t) {
        return t.window == window && t.id == id;
    });
    if (it == g_timers.end())
        return false;
    g_timers.erase(it);
    return true;
}
