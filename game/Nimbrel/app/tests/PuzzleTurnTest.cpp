// The sample's puzzle of turning pieces, played through the window's messages: a piece dropped
// turned on its home lies there unlocked, and the short presses that bring it upright lock it,
// so that with every other piece home the puzzle is solved and the chapter goes on.
#include "Patience.h"
#include "SampleGamePlay.h"

#include <gtest/gtest.h>

#include <cmath>

#include "NimbrelLevels/CObjectsLevelPuzzle.h"
#include "VornelUtils/WorldData.h"

namespace {

class PuzzleInPlay : public SampleGamePlay {
protected:
    PuzzleInPlay() : SampleGamePlay(60 * kPatience) {}

    void TearDown() override
    {
        if (game)
            game->Stop();
        game.reset();
        SampleGamePlay::TearDown();
    }

    const PuzzleBoard& Board() const { return level->GetBoard(); }

    // Where a point of the play item's coordinates (the frame of the pieces' places) stands in
    // the window's pixels: the play item's view taken at three points of the screen and undone.
    Point Window(const float* at) const
    {
        const ElementRecord* play = level->GetItemRecord(uint32_t(Board().PlayItem()));
        float origin[3], across[3], down[3];
        level->ScreenToElement(origin, 0.0f, 0.0f, 0.0f, play);
        level->ScreenToElement(across, 100.0f, 0.0f, 0.0f, play);
        level->ScreenToElement(down, 0.0f, 100.0f, 0.0f, play);
        float position[3];
        level->GetElementPosition(position, play);
        const float ax = (across[0] - origin[0]) / 100.0f, ay = (across[1] - origin[1]) / 100.0f;
        const float dx = (down[0] - origin[0]) / 100.0f, dy = (down[1] - origin[1]) / 100.0f;
        const float px = at[0] - position[0] - origin[0], py = at[1] - position[1] - origin[1];
        const float det = ax * dy - dx * ay;
        const float sx = (px * dy - dx * py) / det, sy = (ax * py - px * ay) / det;
        const WorldData* w = game->World()->GetWorldData();
        return {int32_t(std::lround(sx * w->scaleX)), int32_t(std::lround(sy * w->scaleY))};
    }

    // The piece taken by a press where it lies: pressed again while the level has not taken it
    // (it takes no press in its first frames).
    bool Take(uint32_t piece)
    {
        bool pressed = false;
        return StepUntil([&] {
            if (Board().Held() == int32_t(piece))
                return true;
            const Point p = Window(Board().Piece(piece).current);
            if (pressed)
                game->Post(WM_LBUTTONUP, 0, Platform_MakeLParam(p.x, p.y));
            game->Post(WM_MOUSEMOVE, 0, Platform_MakeLParam(p.x, p.y));
            game->Post(WM_LBUTTONDOWN, MK_LBUTTON, Platform_MakeLParam(p.x, p.y));
            pressed = true;
            return false;
        });
    }
    // Taken, and let go where it was taken: a short press, which turns it a quarter.
    bool ShortPress(uint32_t piece)
    {
        if (!Take(piece))
            return false;
        const Point p = Window(Board().Piece(piece).current);
        game->Post(WM_LBUTTONUP, 0, Platform_MakeLParam(p.x, p.y));
        return game->Step();
    }
    // Taken, carried onto its home by moves of a frame each, and dropped there.
    bool DragHome(uint32_t piece)
    {
        if (!Take(piece))
            return false;
        const Point from = Window(Board().Piece(piece).current), to = Window(Board().Piece(piece).home);
        for (int i = 1; i <= 6; ++i) {
            game->Post(WM_MOUSEMOVE, MK_LBUTTON,
                       Platform_MakeLParam(from.x + (to.x - from.x) * i / 6, from.y + (to.y - from.y) * i / 6));
            if (!game->Step())
                return false;
        }
        game->Post(WM_LBUTTONUP, 0, Platform_MakeLParam(to.x, to.y));
        return game->Step();
    }
    // The unlocked piece that lies on top of the others, other than `last`; -1 when none.
    int32_t Topmost(uint32_t last) const
    {
        int32_t top = -1;
        for (uint32_t k = 0; k < Board().Count(); ++k)
            if (k != last && !Board().Piece(k).locked &&
                (top < 0 || Board().Piece(k).rank > Board().Piece(uint32_t(top)).rank))
                top = int32_t(k);
        return top;
    }

    CObjectsLevelPuzzle* level = nullptr;
};

}  // namespace

TEST_F(PuzzleInPlay, APieceTurnedUprightOnItsHomeLocksThereAndSolvesThePuzzle)
{
    ASSERT_NO_FATAL_FAILURE(StartIn("C", "puzzle", 2));
    ASSERT_TRUE(StepUntil([&] { return Plays("puzzle"); }));
    CObjectsBase* current = Objects()->GetCurrentObject();
    ASSERT_EQ(current->GetTypeCode(), uint32_t(kObjectKindPuzzle));
    level = static_cast<CObjectsLevelPuzzle*>(current);
    ASSERT_TRUE(StepUntil([&] { return Variable(level, "dealt") == 1; }));
    ASSERT_EQ(Board().Count(), 6u);

    // The last piece is the turned one: turned a quarter further when the scatter left it upright.
    const uint32_t last = 0;
    if (Board().Piece(last).turn == 0) {
        ASSERT_TRUE(ShortPress(last));
    }
    ASSERT_NE(Board().Piece(last).turn, 0);
    // Every other piece upright and home, the one on top first.
    for (int32_t k; (k = Topmost(last)) >= 0;) {
        for (int press = 0; press < 3 && Board().Piece(uint32_t(k)).turn != 0; ++press)
            ASSERT_TRUE(ShortPress(uint32_t(k)));
        ASSERT_EQ(Board().Piece(uint32_t(k)).turn, 0) << "piece " << k + 1;
        // One the scatter left near its home locked as it came upright.
        if (!Board().Piece(uint32_t(k)).locked) {
            ASSERT_TRUE(DragHome(uint32_t(k)));
        }
        ASSERT_EQ(Board().Piece(uint32_t(k)).locked, 1) << "piece " << k + 1;
    }
    ASSERT_FALSE(level->IsSolved());

    // Dropped turned on its home, it lies there unlocked.
    ASSERT_TRUE(DragHome(last));
    const PuzzlePiece& piece = Board().Piece(last);
    EXPECT_EQ(piece.locked, 0);
    EXPECT_LT(std::hypot(piece.current[0] - piece.home[0], piece.current[1] - piece.home[1]), 20.0f);
    // Turned upright there by short presses, it locks at its home, and the puzzle is solved.
    for (int press = 0; press < 3 && piece.turn != 0; ++press) {
        EXPECT_FALSE(level->IsSolved());
        EXPECT_EQ(piece.locked, 0);
        ASSERT_TRUE(ShortPress(last));
    }
    ASSERT_EQ(piece.turn, 0);
    ASSERT_EQ(piece.locked, 1);
    EXPECT_EQ(piece.current[0], piece.home[0]);
    EXPECT_EQ(piece.current[1], piece.home[1]);
    // A level that did not end now never shows what follows: no wait for it.
    ASSERT_TRUE(level->IsSolved());
    // The banner, then the chapter's next puzzle.
    ASSERT_TRUE(StepUntil([&] { return Variable(level, "solved") == 1; }));
    EXPECT_TRUE(StepUntil([&] { return Plays("labyrinth"); }));
}
