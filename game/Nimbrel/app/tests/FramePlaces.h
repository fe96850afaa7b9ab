// Where a display's window manager puts a program's window, move by move, as the X server
// reports it: a test that reads the window's place now and then can miss where it stood between.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct FramePlace {
    int x = 0, y = 0, width = 0, height = 0;
};

class FramePlaces {
public:
    // Watches the display from now on; Watching() is false when it cannot be opened.
    explicit FramePlaces(const std::string& display);
    ~FramePlaces();
    bool Watching() const;

    // Each place the top-level window holding `window` (its decimal X id, as xdotool prints it:
    // under a window manager, the frame around it) was given since the last call, in order.
    std::vector<FramePlace> Read(const std::string& window);

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};
