// The saved states of the board kinds, read into a board of their kind and printed.
#include "NimbrelLevels/LevelStateText.h"

#include <cstdio>
#include <cstring>

#include "NimbrelLevels/BlackJackBoard.h"
#include "NimbrelLevels/CirclesBoard.h"
#include "NimbrelLevels/JigsawBoard.h"
#include "NimbrelLevels/LabyrinthBoard.h"
#include "NimbrelLevels/LevelState.h"
#include "NimbrelLevels/Match3Board.h"
#include "NimbrelLevels/PictureGridBoard.h"
#include "NimbrelLevels/PuzzleBoard.h"
#include "NimbrelLevels/SlidingBoard.h"
#include "NimbrelLevels/TubingBoard.h"
#include "NimbrelLevels/WheelsBoard.h"
#include "NimbrelLevels/WheelStackBoard.h"
#include "NimbrelWorld/ObjectKindTable.h"
#include "VornelUtils/UtilsStream_Chunk.h"

namespace {

// A board read from a profile draws nothing and finishes nothing.
class NoHost : public LevelBoardHost {
public:
    // Each override returns a fixed value or does nothing, so a board read through this host for
    // printing has no effect outside itself.
    uint32_t NextRandom() override { return 0; }
    void BoardFinished(uint8_t) override {}
};

// The tubing board's host needs the same fixed answers plus silent water, end and sound callbacks.
class NoTubingHost : public TubingHost {
public:
    uint32_t NextRandom() override { return 0; }
    void BoardFinished(uint8_t) override {}
    void WaterMoving(bool) override {}
    void BoardEnded(uint8_t) override {}
    void PlayBoardSound(bool) override {}
};

// The match-3 host stubs every callback that dealing, input and matching would make, so a board
// read from a chunk only holds its saved fields.
class NoMatch3Host : public Match3Host {
public:
    uint32_t NextRandom() override { return 0; }
    void BoardFinished(uint8_t) override {}
    void EndPause() override {}
    void Reseed() override {}
    void PlayBoardSound(bool) override {}
    void Removed(const char*, int32_t) override {}
    void NoMoveLeft() override {}
    void ShowSparkle(uint32_t) override {}
    void RemoveSparkle() override {}
    void Collected(uint32_t) override {}
};

class NoWheelsHost : public WheelsHost {
public:
    uint32_t NextRandom() override { return 0; }
    void BoardFinished(uint8_t) override {}
    void PlayBoardSound(bool) override {}
};

class NoBlackJackHost : public BlackJackHost {
public:
    uint32_t NextRandom() override { return 0; }
    void BoardFinished(uint8_t) override {}
    void Settled(uint32_t, uint32_t) override {}
    void PlayDealSound() override {}
};

// Builds a throwaway board on a stub host, fills it from the chunk with StateFields and prints it
// into out. A read that ran short replaces the text with "cut short". A board that Fits rejects
// for this element count gets " (does not fit)" appended after its own text.
template <class Board, class Host = NoHost>
void Describe(UtilsStream_Chunk* pChunk, uint32_t elementCount, char* out, uint32_t capacity)
{
    Host host;
    Board board(&host);
    LevelState state(pChunk, false);
    board.StateFields(state);
    // Ok is checked once, after every field, so a chunk that ended partway through shows "cut
    // short" and none of the partly read board.
    if (!state.Ok()) {
        std::snprintf(out, capacity, "cut short");
        return;
    }
    // The note is written at out + length with the room that is left, so snprintf cuts it to fit
    // and keeps the terminator; when Print filled the whole buffer nothing is added.
    const uint32_t length = board.Print(out, capacity);
    if (!board.Fits(elementCount) && length < capacity)
        std::snprintf(out + length, capacity - length, " (does not fit)");
}

// The wheel stack's groups read back name their items by index.
class NoWheelStackHost : public WheelStackHost {
public:
    uint32_t NextRandom() override { return 0; }
    void BoardFinished(uint8_t) override {}
    int32_t FindItem(const char*) override { return -1; }
    const char* ItemName(int32_t) override { return nullptr; }
    void TagItem(int32_t, int32_t) override {}
    void PlacePoint(int32_t, int32_t, float, float* pOut3) override { pOut3[0] = pOut3[1] = pOut3[2] = 0.0f; }
    void PlayItemSound(int32_t) override {}
    void PlayNull() override {}
};

// The labyrinth's pictures are not drawn and its functions not called.
class NoLabyrinthHost : public LabyrinthHost {
public:
    uint32_t NextRandom() override { return 0; }
    void BoardFinished(uint8_t) override {}
    int32_t FindItem(const char*) override { return -1; }
    bool ItemSize(int32_t, float*, float*) override { return false; }
    void ShowArrow(int32_t, bool) override {}
    Status CallElementFunction(const char*, const char*) override { return kStatusOk; }
};

// The paused and solved flags come before the board of the wheel stack and of the labyrinth.
template <class Board, class Host>
void DescribeAfterFlags(UtilsStream_Chunk* pChunk, uint32_t elementCount, char* out, uint32_t capacity)
{
    Host host;
    Board board(&host);
    LevelState state(pChunk, false);
    uint8_t paused = 0, solved = 0;
    // The two bytes must be taken before StateFields, or every later field would be read one or
    // two bytes out of place.
    state.Byte(paused).Byte(solved);
    board.StateFields(state);
    if (!state.Ok()) {
        std::snprintf(out, capacity, "cut short");
        return;
    }
    const uint32_t length = board.Print(out, capacity);
    if ((!board.Fits(elementCount) || paused > 1 || solved > 1) && length < capacity)
        std::snprintf(out + length, capacity - length, " (does not fit)");
    else if (solved && length < capacity)
        std::snprintf(out + length, capacity - length, " solved");
}

// A picture grid level's paused and solved flags stand among the board's fields.
template <class Board>
void DescribeGrid(UtilsStream_Chunk* pChunk, uint32_t elementCount, char* out, uint32_t capacity)
{
    // The grid host is local to the template, so both grid kinds, picture grid and jigsaw, share
    // it.
    class NoGridHost : public PictureGridHost {
    public:
        uint32_t NextRandom() override { return 0; }
        void BoardFinished(uint8_t) override {}
        bool ItemBounds(int32_t, float*) override { return false; }
        void PlayItemSound(int32_t) override {}
        void PlayNull() override {}
    } host;
    Board board(&host);
    LevelState state(pChunk, false);
    uint8_t paused = 0, solved = 0;
    // Here the board reads the flags among its own fields; unlike DescribeAfterFlags, a solved
    // grid adds nothing to the text.
    board.StateFields(state, paused, solved);
    if (!state.Ok()) {
        std::snprintf(out, capacity, "cut short");
        return;
    }
    const uint32_t length = board.Print(out, capacity);
    if ((!board.Fits(elementCount) || paused > 1 || solved > 1) && length < capacity)
        std::snprintf(out + length, capacity - length, " (does not fit)");
}

class NoPuzzleHost : public PuzzleHost {
public:
    uint32_t NextRandom() override { return 0; }
    void BoardFinished(uint8_t) override {}
    int32_t FindItem(const char*) override { return -1; }
    bool ItemPlace(int32_t, float*, float*) override { return false; }
    bool PieceHit(int32_t, float, float) override { return false; }
    void PlayItemSound(int32_t) override {}
    void PlayArea(float* pArea4) override { pArea4[0] = pArea4[1] = pArea4[2] = pArea4[3] = 0.0f; }
    bool ClearOfPicturesUnder(const float*, const float*) override { return true; }
};

// The puzzle's paused and solved flags stand among the board's fields, after the play item.
void DescribePuzzle(UtilsStream_Chunk* pChunk, uint32_t elementCount, char* out, uint32_t capacity)
{
    // The puzzle reads like the grid kinds, with the flags passed into StateFields, but also
    // prints " solved" like DescribeAfterFlags.
    NoPuzzleHost host;
    PuzzleBoard board(&host);
    LevelState state(pChunk, false);
    uint8_t paused = 0, solved = 0;
    board.StateFields(state, paused, solved);
    if (!state.Ok()) {
        std::snprintf(out, capacity, "cut short");
        return;
    }
    const uint32_t length = board.Print(out, capacity);
    if ((!board.Fits(elementCount) || paused > 1 || solved > 1) && length < capacity)
        std::snprintf(out + length, capacity - length, " (does not fit)");
    else if (solved && length < capacity)
        std::snprintf(out + length, capacity - length, " solved");
}

}  // namespace

// Picks a describe helper by the object kind, depending on where that kind keeps its paused and
// solved flags. Returns false for zero capacity, an unknown kind, or an exploration scene with no
// byte; otherwise out holds the text.
bool DescribeLevelState(uint32_t typeCode, UtilsStream_Chunk* pChunk, uint32_t elementCount, char* out,
                        uint32_t capacity)
{
    // With no room even for a terminator nothing is written, and out stays as it was.
    if (!capacity)
        return false;
    switch (typeCode) {
    case kObjectKindCircles:
        Describe<CirclesBoard>(pChunk, elementCount, out, capacity);
        return true;
    case kObjectKindWheelStack:
        DescribeAfterFlags<WheelStackBoard, NoWheelStackHost>(pChunk, elementCount, out, capacity);
        return true;
    case kObjectKindLabyrinthe:
        DescribeAfterFlags<LabyrinthBoard, NoLabyrinthHost>(pChunk, elementCount, out, capacity);
        return true;
    case kObjectKindSwitch:
        DescribeGrid<PictureGridBoard>(pChunk, elementCount, out, capacity);
        return true;
    case kObjectKindJigsaw:
        DescribeGrid<JigsawBoard>(pChunk, elementCount, out, capacity);
        return true;
    case kObjectKindPuzzle:
        DescribePuzzle(pChunk, elementCount, out, capacity);
        return true;
    case kObjectKindSliding:
        Describe<SlidingBoard>(pChunk, elementCount, out, capacity);
        return true;
    case kObjectKindTubing:
        Describe<TubingBoard, NoTubingHost>(pChunk, elementCount, out, capacity);
        return true;
    case kObjectKindWheels:
        Describe<WheelsBoard, NoWheelsHost>(pChunk, elementCount, out, capacity);
        return true;
    case kObjectKindMatch3:
        Describe<Match3Board, NoMatch3Host>(pChunk, elementCount, out, capacity);
        return true;
    case kObjectKindBlackJack:
        Describe<BlackJackBoard, NoBlackJackHost>(pChunk, elementCount, out, capacity);
        return true;
    case kObjectKindExploration: {
        // One byte, the flashlight mode; a scene saved before it was kept has none.
        uint8_t flashlight = 0;
        // A null chunk or one with no bytes left gives false and no text, not "cut short".
        if (!pChunk || pChunk->BytesLeft() < 1)
            return false;
        // A read that fails after BytesLeft reported a byte stores 0xFF, which then prints with
        // the "does not fit" note; for example 0 prints "flashlight 0" and 2 prints "flashlight 2
        // (does not fit)".
        if (!pChunk->Read(&flashlight, 1, 1))
            flashlight = 0xFF;
        std::snprintf(out, capacity, flashlight <= 1 ? "flashlight %u" : "flashlight %u (does not fit)",
                      unsigned(flashlight));
        return true;
    }
    default:
        return false;
    }
}
