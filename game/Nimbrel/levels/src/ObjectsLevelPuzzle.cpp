// The puzzle level: the board's pointer input at points of the play item's coordinates, its
// host (items, hit tests on the models, the drop sound, the play area), its saved state and
// the pieces drawn through the play item.
#include "NimbrelLevels/CObjectsLevelPuzzle.h"

#include <cstring>

#include "NimbrelObjects/ObjectsWrap.h"
#include "NimbrelWorld/GameData.h"
#include "NimbrelWorld/ObjectKindTable.h"
#include "NimbrelWorld/ScreenFit.h"
#include "Vornel3D/C3DObject.h"
#include "VornelUtils/WorldData.h"

namespace {

constexpr float kQuarter = 1.57079632679490f;

}  // namespace

// Only the kind code is set beyond the base's construction.
CObjectsLevelPuzzle::CObjectsLevelPuzzle(WorldData* pWorldData, uint32_t objectNumber, uint32_t constructWord)
    : Base(pWorldData, objectNumber, constructWord)
{
    m_typeCode = kObjectKindPuzzle;
}

// ---- the board's host --------------------------------------------------------------------------

bool CObjectsLevelPuzzle::ItemPlace(int32_t item, float* pHome3, float* pHalfSize2)
{
    // Gives the item's position and half its size; a negative or missing item returns false.
    const ElementRecord* e = item >= 0 ? GetItemRecord(uint32_t(item)) : nullptr;
    if (!e)
        return false;
    GetElementPosition(pHome3, e);
    pHalfSize2[0] = e->size[0] * 0.5f;
    pHalfSize2[1] = e->size[1] * 0.5f;
    return true;
}

// Without models, the hit is a half-open bounds test. With models, a ray is tested against the
// item's triangles, first on the collision model and then on the render model.
bool CObjectsLevelPuzzle::PieceHit(int32_t item, float x, float y)
{
    const ElementRecord* e = item >= 0 ? GetItemRecord(uint32_t(item)) : nullptr;
    if (!e)
        return false;
    // A level played without its models (the tools) hits a piece by its bounds.
    if (!m_pCollisionModel && !m_pRenderModel)
        return x >= e->bounds[0] && x < e->bounds[2] && y >= e->bounds[1] && y < e->bounds[3];
    // A ray from above the piece's plane.
    const float ray[3] = {x, y, 1.0f};
    // The render model is tried only when the collision model is absent or missed.
    if (m_pCollisionModel && Succeeded(HitTestMeshTriangles(m_pCollisionModel, ray, uint32_t(item), nullptr, nullptr)))
        return true;
    return m_pRenderModel && Succeeded(HitTestMeshTriangles(m_pRenderModel, ray, uint32_t(item), nullptr, nullptr));
}

void CObjectsLevelPuzzle::PlayItemSound(int32_t item)
{
    if (const ElementRecord* e = item >= 0 ? GetItemRecord(uint32_t(item)) : nullptr)
        PlayClickSound(e);
    else
        PlayDefaultClick();
}

// Uses the game's play area when there is world data with a game; otherwise it computes one for
// the default reference size.
void CObjectsLevelPuzzle::PlayArea(float* pArea4)
{
    const GameData* game = m_pWorldData ? m_pWorldData->pGame : nullptr;
    if (game)
        std::memcpy(pArea4, game->playArea, 4 * sizeof(float));
    else
        ComputePlayArea(kDefaultReferenceWidth, kDefaultReferenceHeight, pArea4);
}

// Returns false when the piece's box overlaps a visible element that is not a piece, among those
// met in the draw slots before the play item. With no play item or no elements, it returns true.
bool CObjectsLevelPuzzle::ClearOfPicturesUnder(const float* pAt2, const float* pHalf2)
{
    const int32_t play = m_board.PlayItem();
    if (play < 0 || !m_pElements)
        return true;
    float area[4];
    PlayArea(area);
    // The box is centred at pAt2: at (50,50) with half size (10,5) it is {40,45,60,55}.
    const float piece[4] = {pAt2[0] - pHalf2[0], pAt2[1] - pHalf2[1], pAt2[0] + pHalf2[0], pAt2[1] + pHalf2[1]};
    // The pieces are drawn with the play item: what comes after it in the draw order lies over them.
    for (uint32_t k = 0; k < m_elementCount; ++k) {
        const uint32_t index = GetDrawSlotElement(k);
        if (index == uint32_t(play))
            break;
        const ElementRecord* e = index < m_elementCount ? GetItemRecord(index) : nullptr;
        // Inactive elements, hidden ones with zero alpha, and the pieces themselves never block.
        if (!e || e->inactive || ((e->flags & kElementHidden) && e->alpha == 0.0f) || IsPiece(e))
            continue;
        float at[3];
        GetElementPosition(at, e);
        const float box[4] = {at[0] - e->size[0] * 0.5f, at[1] - e->size[1] * 0.5f, at[0] + e->size[0] * 0.5f,
                              at[1] + e->size[1] * 0.5f};
        // A floor under the whole play area leaves no place clear of it, and hides nothing to read.
        if (box[0] <= area[0] && box[1] <= area[1] && box[2] >= area[2] && box[3] >= area[3])
            continue;
        // The overlap is strict, so boxes that only touch at an edge do not block.
        if (piece[0] < box[2] && box[0] < piece[2] && piece[1] < box[3] && box[1] < piece[3])
            return false;
    }
    return true;
}

// ---- run state and saved state -----------------------------------------------------------------

Status CObjectsLevelPuzzle::ResetRunState()
{
    // Clears both flags and the board's run; this always reports kStatusOk.
    m_paused = m_solved = 0;
    m_board.ResetRun();
    return kStatusOk;
}

Status CObjectsLevelPuzzle::ResetBoard()
{
    m_paused = 0;
    // The pause is cleared before the base reset, whatever its result.
    return Base::ResetBoard();
}

void CObjectsLevelPuzzle::StateFields(LevelState& state) { m_board.StateFields(state, m_paused, m_solved); }

// Both flags hold 0 or 1; anything larger is rejected before the base's own check.
bool CObjectsLevelPuzzle::StateFits() { return m_paused <= 1 && m_solved <= 1 && Base::StateFits(); }

// ---- input -------------------------------------------------------------------------------------

bool CObjectsLevelPuzzle::PlayPoint(float x, float y, float* pOut3)
{
    // Returns false without a play item. Unlike the grid's test, no bounds check is made, so any
    // point counts. Adding the item's position puts the point in the frame of ItemPlace's homes,
    // and z is forced to 0.
    const ElementRecord* play = m_board.PlayItem() >= 0 ? GetItemRecord(uint32_t(m_board.PlayItem())) : nullptr;
    if (!play)
        return false;
    // The point through the play item's view, in the frame of the items' offsets.
    float local[3], at[3];
    ScreenToElement(local, x, y, 0.0f, play);
    GetElementPosition(at, play);
    for (int i = 0; i < 3; ++i)
        pOut3[i] = local[i] + at[i];
    pOut3[2] = 0.0f;
    return true;
}

Status CObjectsLevelPuzzle::OnMouseDown(float x, float y, uint32_t state)
{
    float p[3];
    if (!InPlay() || !PlayPoint(x, y, p))
        return Base::OnMouseDown(x, y, state);
    // A press goes to the board during play whenever a play item exists.
    return m_board.Press(p);
}

Status CObjectsLevelPuzzle::OnMouseMove(float x, float y, uint32_t state)
{
    float p[3];
    if (!InPlay() || !PlayPoint(x, y, p))
        return Base::OnMouseMove(x, y, state);
    // Moves reach the board only while the play item exists.
    return m_board.Move(p);
}

Status CObjectsLevelPuzzle::OnMouseUp(float x, float y, uint32_t state)
{
    // A release goes to the board only while it holds a piece; no position is needed for it.
    if (!InPlay() || m_board.Held() < 0)
        return Base::OnMouseUp(x, y, state);
    return m_board.Release();
}

// ---- drawing -----------------------------------------------------------------------------------

bool CObjectsLevelPuzzle::IsPiece(const ElementRecord* pElement) const
{
    // A linear scan over the pieces for one whose element is this record.
    for (uint32_t i = 0; i < m_board.Count(); ++i)
        if (m_board.Piece(i).element == int32_t(pElement->index))
            return true;
    return false;
}

Status CObjectsLevelPuzzle::DrawElement(ElementRecord* pElement)
{
    // A null element fails before any flag is read.
    if (!pElement)
        return kStatusFailed;
    // Set by DrawPiece, so a piece item drawn through the play item passes straight through.
    if (m_drawingPiece)
        return ObjectsWrap_DrawElement<CObjectsLevel>(*this, pElement);
    // Drawn on its own, a piece item is refused, so pieces appear only through the play item.
    if (IsPiece(pElement))
        return kStatusFailed;
    if (int32_t(pElement->index) != m_board.PlayItem() || m_board.Count() == 0 || m_solved)
        return ObjectsWrap_DrawElement<CObjectsLevel>(*this, pElement);
    const uint32_t n = m_board.Count();
    // Lower ranks are drawn first, so the highest rank lies on top; this costs n squared checks.
    for (uint32_t rank = 0; rank < n; ++rank)
        for (uint32_t i = 0; i < n; ++i)
            if (m_board.Piece(i).rank == rank)
                DrawPiece(m_board.Piece(i));
    return kStatusOk;
}

void CObjectsLevelPuzzle::DrawPiece(const PuzzlePiece& piece)
{
    ElementRecord* item = piece.element >= 0 ? GetItemRecord(uint32_t(piece.element)) : nullptr;
    if (!item)
        return;
    // The item moved to the piece's place and turned for this draw only.
    float keptDrag[3], keptMatrix[16];
    std::memcpy(keptDrag, item->dragOffset, sizeof keptDrag);
    std::memcpy(keptMatrix, item->worldMatrix, sizeof keptMatrix);
    const float keptTurn = item->turnAngle;
    const uint32_t keptState = item->drawState;
    // The offset moves the item from home to its current place: home (10,0,0) and current (30,5,0)
    // give (20,5,0).
    for (int i = 0; i < 3; ++i)
        item->dragOffset[i] = piece.current[i] - piece.home[i];
    item->turnAngle = float(piece.turn) * kQuarter;
    m_drawingPiece = true;
    // The flag lets DrawElement pass the item through while it is drawn in the piece's place.
    if (Succeeded(CObjectsLevel::PrepareElementDraw(item, 1.0f, 1)))
        ObjectsWrap_DrawElement<CObjectsLevel>(*this, item);
    m_drawingPiece = false;
    // Offset, matrix, turn and draw state are put back, so the item's own record is unchanged
    // after the draw.
    std::memcpy(item->dragOffset, keptDrag, sizeof keptDrag);
    std::memcpy(item->worldMatrix, keptMatrix, sizeof keptMatrix);
    item->turnAngle = keptTurn;
    item->drawState = keptState;
}
