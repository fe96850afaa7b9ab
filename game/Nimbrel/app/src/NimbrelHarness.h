#pragma once
// The real game in the calling process, for tests and benchmarks: started on the data folder
// of the working directory, stepped frame by frame, fed with input through the world's
// message path, its state and its picture read back.
//
//   NimbrelHarness game;                 // a window, frames only when asked
//   ASSERT_EQ(game.Start(), 0);
//   game.Step(60);
//   game.PostKey(VK_RETURN);
//   game.Step();
//   EXPECT_EQ(game.State(), kGameStateIdle);
//   EXPECT_EQ(game.Stop(), 0);           // the program's exit status
//
// The game's timer reads a frame clock, which each step moves by one frame step (a thirtieth
// of a second) before its frame: what the game has done after so many frames does not depend on
// how long the machine took for them. What the game does not time by its timer goes on in real
// time: the sounds, the network, the loading bar's nested frames. A test or benchmark that needs
// the machine's time asks for the wall clock before the start.
#include <chrono>
#include <cstdint>
#include <ratio>
#include <vector>

#include "NimbrelApp.h"
#include "NimbrelWorld/CNimbrelWorld.h"

class CDragInertia;

class NimbrelHarness {
public:
    // Any argument given (no single-instance check), a window, manual frames.
    static NimbrelStartOptions DefaultOptions();

    explicit NimbrelHarness(const NimbrelStartOptions& options = DefaultOptions());
    ~NimbrelHarness();
    NimbrelHarness(const NimbrelHarness&) = delete;
    NimbrelHarness& operator=(const NimbrelHarness&) = delete;

    // The program's start-up: 0 when the game runs, else the exit status it gave. Unless the
    // splash sequence is to be played, it is skipped as the developer key does: the world load
    // is then the first state.
    int Start();
    void PlaySplash(bool play) { m_playSplash = play; }
    void UseWallClock(bool wall) { m_wallClock = wall; }
    // Runs frames (the waiting messages first, each time), the frame clock moved one frame step
    // before each; false once the loop has ended.
    bool Step(uint32_t frames = 1);
    // The program's shutdown: its exit status. Nothing more runs afterwards.
    int Stop();

    // Posted to the window like the platform's own messages; they arrive with the next step.
    void PostKey(uint32_t virtualKey);
    void PostCharacter(char16_t character);
    // A left click at a point of the window's client area (real pixels).
    void PostClick(int32_t x, int32_t y);
    void Post(uint32_t message, uintptr_t wParam, intptr_t lParam);

    bool Running() const { return m_started && !m_session.ended; }
    CNimbrelWorld* World() const { return m_session.world; }
    GameData* Game() const { return m_session.world ? m_session.world->GetGameData() : nullptr; }
    int32_t State() const { return m_session.world ? m_session.world->GetGameState() : -1; }
    NimbrelSession& Session() { return m_session; }

    // The colour of a pixel of the last frame drawn (x, y from the top left of the client
    // area), as 0xAARRGGBB; false without a picture or outside it.
    bool ReadPixel(int32_t x, int32_t y, uint32_t* pColor);
    // The pixels of a rectangle of the last frame drawn, row by row from its top, in one read
    // (a picture's worth of single reads takes a loaded machine seconds); false without a
    // picture or when the rectangle is not all inside it.
    bool ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, std::vector<uint32_t>* pColors);

    // The clock the game's timer reads, as a std::chrono clock: a test times by it what it waits
    // for from the game (a click made again when nothing came of it), at the game's pace rather
    // than the machine's. The frame clock goes on from the wall clock's reading at the first
    // start, so that, as for the steady clock, its epoch lies far back. One clock for the
    // process, as the timer takes a plain function: one harness plays at a time.
    struct Clock {
        using rep = int64_t;
        using period = std::ratio<1, 3000>;
        using duration = std::chrono::duration<rep, period>;
        using time_point = std::chrono::time_point<Clock>;
        static constexpr bool is_steady = true;
        static time_point now();
    };

private:
    NimbrelStartOptions m_options;
    NimbrelSession m_session;
    bool m_started = false;
    bool m_stopped = false;
    bool m_playSplash = false;
    bool m_wallClock = false;
    CDragInertia* m_clockedDrag = nullptr;  // the drag tracker last put on the frame clock
};
