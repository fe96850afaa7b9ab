/*
 * Records where the X server places the top-level window holding a given program window. The
 * constructor opens the display and asks for the root's substructure events. Read syncs, finds
 * that window's top-level ancestor, then drains the event queue, keeping that window's configure
 * events in order.
 */
#include "FramePlaces.h"

#include <X11/Xlib.h>

#include <cstdlib>

struct FramePlaces::Connection {
    Display* display = nullptr;
};

namespace {

// The window's ancestor that is a child of the root window; the window itself without a frame.
Window TopLevel(Display* display, Window window)
{
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        // A failed query yields 0, which names no real window, so Read then returns nothing.
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        // A parent that is the root means this window is the top-level one.
        if (parent == root || parent == 0)
            return window;
        window = parent;
    }
}

}  // namespace

FramePlaces::FramePlaces(const std::string& display) : m_connection(new Connection)
{
    m_connection->display = XOpenDisplay(display.c_str());
    if (!m_connection->display)
        return;
    // The root's children are the top-level windows: their moves and sizes come as events.
    XSelectInput(m_connection->display, DefaultRootWindow(m_connection->display), SubstructureNotifyMask);
    XSync(m_connection->display, False);
}

FramePlaces::~FramePlaces()
{
    if (m_connection->display)
        XCloseDisplay(m_connection->display);
}

bool FramePlaces::Watching() const
{
    return m_connection->display != nullptr;
}

std::vector<FramePlace> FramePlaces::Read(const std::string& window)
{
    std::vector<FramePlace> places;
    Display* display = m_connection->display;
    if (!display)
        return places;
    // Flushes requests and waits for the server, so every event it has sent is in the queue before
    // draining.
    XSync(display, False);
    const Window top = TopLevel(display, Window(std::strtoul(window.c_str(), nullptr, 10)));
    // Every queued event is consumed, other windows' included, so the next call sees only later
    // moves.
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ConfigureNotify && event.xconfigure.window == top)
            places.push_back({event.xconfigure.x, event.xconfigure.y, event.xconfigure.width, event.xconfigure.height});
    }
    return places;
}
