// The black jack level: the table's items and callback, the buttons' states, and the table
// drawn with its coin piles and the cards from the mesh of sheet cells.
#include "NimbrelLevels/CObjectsLevelBlackJack.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "NimbrelObjects/ObjectsWrap.h"
#include "NimbrelWorld/CNimbrelWorld.h"
#include "NimbrelWorld/GameData.h"
#include "NimbrelWorld/ObjectKindTable.h"
#include "Vornel3D/C3DEngine.h"
#include "Vornel3D/C3DMath.h"
#include "Vornel3D/C3DObject.h"
#include "Vornel3D/C3DObjectIndex.h"
#include "Vornel3D_ToolBox/CVornelFont.h"
#include "VornelUtils/WorldData.h"

namespace {

constexpr uint32_t kMeshFlags = 0x8010;
constexpr uint32_t kMeshCreation = 0x8C29;
constexpr uint32_t kQuadFaceMode = 1;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// An enabled button loses these flags and gains kElementClickable. A disabled button only gains
// kElementFound, so enabling it again is what clears that mark.
constexpr uint32_t kButtonEnabledClears = kElementDraggable | kElementHasDropRecord | kElementRotatable | kElementFound;
// The alpha of a disabled button; an enabled one is drawn at 1.
constexpr float kDisabledAlpha = 0.75f;
// Each coin of a pile stands this share of the coin's height above the one below it.
constexpr float kPileStep = 0.08f;
// The text beside a pile is this share of the coin's width high.
constexpr float kPileTextSize = 0.65f;

// A null text never matches, so a missing command or name falls through to the other cases.
bool Is(const char* text, const char* word) { return text && std::strcmp(text, word) == 0; }

// Bounds are read as min x, min y, max x, max y; the width and height give the card quads and the
// pile spacing their size.
float Width(const ElementRecord& e) { return e.bounds[2] - e.bounds[0]; }
float Height(const ElementRecord& e) { return e.bounds[3] - e.bounds[1]; }

}  // namespace

CObjectsLevelBlackJack::CObjectsLevelBlackJack(WorldData* pWorldData, uint32_t objectNumber, uint32_t constructWord)
    : CObjectsLevelBoard<BlackJackBoard>(pWorldData, objectNumber, constructWord)
{
    // Tags the object as the black jack kind, so lookups by kind can find it.
    m_typeCode = kObjectKindBlackJack;
}

// ReleaseMesh hands the mesh object back to the engine, not only its device data.
CObjectsLevelBlackJack::~CObjectsLevelBlackJack() { ReleaseMesh(); }

// ---- resources ----------------------------------------------------------------------------------

Status CObjectsLevelBlackJack::Load()
{
    // The base load runs first; the mesh object is created once and kept across loads. If there is
    // no engine and no mesh yet, the load fails.
    if (Failed(CObjectsLevelBoard<BlackJackBoard>::Load()))
        return kStatusFailed;
    C3DEngine* engine = C3DEngine::FromWorld(m_pWorldData);
    if (!m_pMesh && engine)
        m_pMesh = engine->CreateObject(kMeshFlags, kMeshCreation);
    return m_pMesh ? kStatusOk : kStatusFailed;
}

Status CObjectsLevelBlackJack::Release()
{
    // The mesh goes before the base release, while the world data that ReleaseMesh reads from is
    // still in place.
    ReleaseMesh();
    return CObjectsLevelBoard<BlackJackBoard>::Release();
}

Status CObjectsLevelBlackJack::ReleaseModel(uint8_t force)
{
    // The quads go with the device data; the next draw builds them again.
    if (m_pMesh) {
        // Only the mesh's device data is dropped here; the object stays, so BuildMesh can fill it
        // again. Clearing m_cardsBuilt makes the next table draw in DrawElement rebuild first.
        m_pMesh->SetTextureAllGroups(nullptr, 0);
        m_pMesh->Release();
    }
    m_cardsBuilt = false;
    return CObjectsLevelBoard<BlackJackBoard>::ReleaseModel(force);
}

void CObjectsLevelBlackJack::ReleaseMesh()
{
    // The flag is cleared even without a mesh, so a later draw never trusts quads that are gone.
    m_cardsBuilt = false;
    if (!m_pMesh)
        return;
    // The sheet's texture is the render model's: the mesh only lends it while it draws.
    m_pMesh->SetTextureAllGroups(nullptr, 0);
    if (C3DEngine* engine = C3DEngine::FromWorld(m_pWorldData))
        engine->ReleaseObject(m_pMesh);
    m_pMesh = nullptr;
}

// ---- setup, actions and commands ----------------------------------------------------------------

ElementRecord* CObjectsLevelBlackJack::ItemRecord(BlackJackItem item)
{
    // A negative index means the board has no such item, and the result is null; every caller
    // checks for that.
    const int32_t index = m_board.Item(item);
    return index >= 0 ? GetItemRecord(uint32_t(index)) : nullptr;
}

// Named actions go straight to the board.
Status CObjectsLevelBlackJack::OnAction(const char* name, char* value) { return m_board.Action(name, value); }

Status CObjectsLevelBlackJack::CheckSetup()
{
    // The board's own check comes first, and the quads are built only once it passes. The setup
    // fails if either step fails.
    if (Failed(m_board.CheckSetup()))
        return kStatusFailed;
    return BuildMesh();
}

// Builds one quad per sheet cell, all the card item's size and centred on the origin, so DrawCard
// only has to place a centre. Mesh group q holds cell q, which is why DrawEx(cell) draws that one
// cell. Everything is checked before anything is created: a missing card or sheet item, mesh or
// render model, a sheet index beyond the model's groups, or a group without a texture fails the
// build and leaves m_cardsBuilt false.
Status CObjectsLevelBlackJack::BuildMesh()
{
    m_cardsBuilt = false;
    const ElementRecord* card = ItemRecord(kBlackJackCard);
    const int32_t sheet = m_board.Item(kBlackJackSheet);
    if (!card || sheet < 0 || !m_pMesh || !m_pRenderModel || uint32_t(sheet) >= m_pRenderModel->GetGroupCount() ||
        !m_pRenderModel->GetTexture(uint32_t(sheet), 0))
        return kStatusFailed;
    const uint32_t quads = kBlackJackSheetCells;
    // Room for kBlackJackSheetCells quads; the two counts of 4 * quads give four entries for each
    // quad.
    if (Failed(m_pMesh->Create(quads, 4 * quads, 4 * quads)))
        return kStatusFailed;
    // Cells in texture units of the whole sheet, within the part of the texture the sheet
    // item shows.
    C3DVector2 low = {0.0f, 0.0f}, high = {1.0f, 1.0f};
    m_pRenderModel->GetGroupUVBounds0(uint32_t(sheet), &low, &high);
    // Each cell's size is scaled to the sheet item's UV range. For example, with low.x 0.5, high.x
    // 1 and a cell width of 0.1, cellU is 0.05.
    const float cellU = kBlackJackCellWidth * (high.x - low.x);
    const float cellV = kBlackJackCellHeight * (high.y - low.y);
    const float halfW = Width(*card) * 0.5f, halfH = Height(*card) * 0.5f;
    // Every vertex and group write is bracketed by Lock and Unlock.
    m_pMesh->Lock(0, 2);
    for (uint32_t q = 0; q < quads; ++q) {
        const uint32_t v = 4 * q;
        // Cells run row by row. With 10 columns and the numbers above, cell 12 is column 2 and row
        // 1: u0 = 0.5 + 2 * 0.05 = 0.6, and v0 is one cellV below low.y.
        const float u0 = low.x + float(q % kBlackJackSheetColumns) * cellU;
        const float v0 = low.y + float(q / kBlackJackSheetColumns) * cellV;
        // The four corners run in strip order (low-left, low-right, high-left, high-right), so the
        // two triangles of the strip cover the quad.
        m_pMesh->SetVertex(v, -halfW, -halfH, 0.0f, kWhite, u0, v0, 0.0f, 0.0f, 0.0f, 0);
        m_pMesh->SetVertex(v + 1, halfW, -halfH, 0.0f, kWhite, u0 + cellU, v0, 0.0f, 0.0f, 0.0f, 0);
        m_pMesh->SetVertex(v + 2, -halfW, halfH, 0.0f, kWhite, u0, v0 + cellV, 0.0f, 0.0f, 0.0f, 0);
        m_pMesh->SetVertex(v + 3, halfW, halfH, 0.0f, kWhite, u0 + cellU, v0 + cellV, 0.0f, 0.0f, 0.0f, 0);
        m_pMesh->SetIndexRange(v, 4);
        m_pMesh->SetGroup(q, v, 4, v, 4, 2, kPrimitiveTriangleStrip, kQuadFaceMode, q);
    }
    m_pMesh->Unlock(1);
    // The flag is set only after every quad has been written.
    m_cardsBuilt = true;
    return kStatusOk;
}

Status CObjectsLevelBlackJack::OnCommand(const char* command)
{
    // A reset skips the board's OnCommand and goes to CObjectsLevel; every other command goes to
    // the board's base.
    if (Is(command, "reset")) {
        // The base clears the finished mark, so that the level can finish again.
        CObjectsLevel::OnCommand(command);
        return kStatusOk;
    }
    return CObjectsLevelBoard<BlackJackBoard>::OnCommand(command);
}

Status CObjectsLevelBlackJack::UpdateState()
{
    const Status status = CObjectsLevelBoard<BlackJackBoard>::UpdateState();
    // The buttons follow the board after every state update, whatever status the base returned.
    SetButton(kBlackJackBetButton, m_board.BetEnabled());
    SetButton(kBlackJackHitButton, m_board.HitEnabled());
    SetButton(kBlackJackStandButton, m_board.StandEnabled());
    return status;
}

void CObjectsLevelBlackJack::SetButton(BlackJackItem item, bool enabled)
{
    ElementRecord* button = ItemRecord(item);
    if (!button)
        return;
    if (enabled) {
        // The flags are set and cleared in one step, so a button that was disabled, dragged or
        // marked comes back clickable at full alpha.
        button->flags = (button->flags | kElementClickable) & ~kButtonEnabledClears;
        button->alpha = 1.0f;
    } else {
        // The clickable flag is left as it is; only the found mark and the dimmed alpha show the
        // button as off.
        button->flags |= kElementFound;
        button->alpha = kDisabledAlpha;
    }
}

void CObjectsLevelBlackJack::StateFields(LevelState& state) { m_board.StateFields(state, m_paused, m_solved); }

// Saved state fits only when the board accepts the element count and both the paused and solved
// marks are 0 or 1.
bool CObjectsLevelBlackJack::StateFits() { return m_board.Fits(m_elementCount) && m_paused <= 1 && m_solved <= 1; }

// ---- the table's host ---------------------------------------------------------------------------

void CObjectsLevelBlackJack::Settled(uint32_t result, uint32_t amount)
{
    // The board names the level function to call; it gets the result and the amount as two integer
    // arguments.
    CallFunction(m_board.Callback().c_str(),
                 {LevelArgument::Int(int32_t(result)), LevelArgument::Int(int32_t(amount))});
}

void CObjectsLevelBlackJack::PlayDealSound()
{
    const ElementRecord* card = ItemRecord(kBlackJackCard);
    // The card item's own click sound is used if it has one, else the default click.
    if (card && card->clickSound != 0)
        PlayElementSound(card->clickSound);
    else
        PlayDefaultClick();
}

// ---- drawing ------------------------------------------------------------------------------------

bool CObjectsLevelBlackJack::IsHidden(uint32_t element) const
{
    // Every item from kBlackJackBetPlace to kBlackJackSheet in the item enumeration is hidden, so
    // those items must stay contiguous there.
    for (uint32_t item = kBlackJackBetPlace; item <= kBlackJackSheet; ++item)
        if (m_board.Item(BlackJackItem(item)) == int32_t(element))
            return true;
    return false;
}

Status CObjectsLevelBlackJack::PrepareElementDraw(ElementRecord* pElement, float alpha, uint8_t force)
{
    // Outside the table's own draw these items fail their preparation, so the normal pass leaves
    // them out. While m_drawingTable is set, DrawPile prepares the coin through CObjectsLevel
    // directly.
    if (pElement && !m_drawingTable && IsHidden(pElement->index))
        return kStatusFailed;
    return CObjectsLevel::PrepareElementDraw(pElement, alpha, force);
}

Status CObjectsLevelBlackJack::DrawElement(ElementRecord* pElement)
{
    if (!pElement)
        return kStatusFailed;
    // A hidden item counts as drawn, so the level's pass goes on.
    if (!m_drawingTable && IsHidden(pElement->index))
        return kStatusOk;
    // Every item is drawn first; only the play item, and only outside a table draw, then gets the
    // coins and cards on top.
    const Status status = ObjectsWrap_DrawElement<CObjectsLevel>(*this, pElement);
    if (m_drawingTable || int32_t(pElement->index) != m_board.Item(kBlackJackPlay) || !m_pMesh || !m_pRenderModel ||
        !m_pWorldData->pMath)
        return status;
    // After ReleaseModel the quads are rebuilt here. If that fails, the item shows without its
    // cards and its own status is still returned.
    if (!m_cardsBuilt && Failed(BuildMesh()))
        return status;
    ElementRecord* coin = ItemRecord(kBlackJackCoin);
    ElementRecord* coins = ItemRecord(kBlackJackCoinsPlace);
    ElementRecord* bet = ItemRecord(kBlackJackBetPlace);
    ElementRecord* user = ItemRecord(kBlackJackUserCards);
    ElementRecord* bank = ItemRecord(kBlackJackBankCards);
    ElementRecord* deck = ItemRecord(kBlackJackDeck);
    if (!coin || !coins || !bet || !user || !bank || !deck)
        return status;
    // The flag lets the hidden coin item be prepared and drawn, and it keeps the play item from
    // drawing the table again inside DrawPile.
    m_drawingTable = true;
    DrawPile(coin, coins, m_board.Coins());
    // The bet pile is drawn in every game state except kBlackJackWaiting.
    if (m_board.GameState() != kBlackJackWaiting)
        DrawPile(coin, bet, m_board.Bet());
    C3DTexture* sheet = m_pRenderModel->GetTexture(uint32_t(m_board.Item(kBlackJackSheet)), 0);
    // The sheet texture is lent only for the two hands and taken back at once, since it belongs to
    // the render model.
    m_pMesh->SetTextureAllGroups(sheet, 0);
    m_pMesh->SetColor(kWhite);
    // The player's hand is drawn first and the bank's after it, so where they overlap the bank's
    // cards are on top.
    DrawHand(false, user, deck, *pElement);
    DrawHand(true, bank, deck, *pElement);
    m_pMesh->SetTextureAllGroups(nullptr, 0);
    m_drawingTable = false;
    return status;
}

void CObjectsLevelBlackJack::DrawPile(ElementRecord* coin, ElementRecord* place, uint32_t count)
{
    // An empty pile draws neither coins nor text.
    if (count == 0)
        return;
    // The coins drawn are capped, but the text shows the real count. If the cap were 10, a count
    // of 25 would draw 10 coins and "x 25".
    const uint32_t shown = count < kBlackJackMostPileCoins ? count : kBlackJackMostPileCoins;
    // The coin item is moved onto the place item, and its position there is the base of the pile.
    MoveElementOnto(coin, place);
    float base[3];
    GetElementPosition(base, coin);
    float at[3] = {base[0], base[1], base[2]};
    for (uint32_t i = 0; i < shown; ++i) {
        // Each copy onto the one below it.
        at[1] = base[1] - float(i) * kPileStep * Height(*coin);
        SetElementPosition(coin, at);
        // The force argument is 1, and the coin is always drawn at full alpha.
        CObjectsLevel::PrepareElementDraw(coin, 1.0f, 1);
        ObjectsWrap_DrawElement<CObjectsLevel>(*this, coin);
    }
    // "x count" to the right of the pile, level with its lowest coin.
    CNimbrelWorld* world = dynamic_cast<CNimbrelWorld*>(m_pWorldData->pWorld);
    CVornelFont* font = world ? world->GetMainFont() : nullptr;
    // Without the world's main font the pile is drawn with no count.
    if (!font)
        return;
    const GameData* game = m_pWorldData->pGame;
    // A missing game or a text scale of zero or less counts as 1.
    const float textScale = game && game->screen.textScale > 0.0f ? game->screen.textScale : 1.0f;
    // For example, a coin 50 wide at scale 1 gives text 32.5 high.
    const float size = kPileTextSize * Width(*coin) * textScale;
    char text[32];
    // The buffer is bounded, so even the largest unsigned count fits.
    std::snprintf(text, sizeof text, "x %u", unsigned(count));
    char16_t wide[32];
    size_t n = 0;
    // The text is plain ASCII, so each char widens directly; the copy stops one short of the
    // buffer to leave room for the terminator.
    for (; text[n] && n + 1 < sizeof wide / sizeof wide[0]; ++n)
        wide[n] = char16_t(text[n]);
    wide[n] = u'\0';
    C3DVector3 screen;
    // The anchor is the base x plus the coin's max x bound, lowered by half the text size. It goes
    // through the coin's view matrix to screen coordinates for the font.
    m_pWorldData->pMath->Vec3TransformCoord(&screen, base[0] + coin->bounds[2], base[1] - size * 0.5f, 0.0f,
                                            GetElementViewMatrix(coin));
    font->DrawText(wide, screen.x, screen.y, 0.0f, 0, kWhite, size, size, nullptr, nullptr, 0);
}

void CObjectsLevelBlackJack::DrawHand(bool bank, ElementRecord* place, ElementRecord* deck, const ElementRecord& table)
{
    const std::vector<BlackJackCard>& hand = m_board.Hand(bank);
    const ElementRecord* card = ItemRecord(kBlackJackCard);
    // An empty hand, or a missing card item, draws nothing.
    if (hand.empty() || !card)
        return;
    float from[3], to[3];
    GetElementPosition(from, deck);
    GetElementPosition(to, place);
    // Progress runs from 0, with the card at the deck, to 1, with the card in its place.
    const float progress = m_board.Progress();
    for (size_t k = 0; k < hand.size(); ++k) {
        const BlackJackCard& c = hand[k];
        // Each card's x comes from its index in the hand and the card width.
        float x = to[0] + BlackJackCardOffset(uint32_t(k), Width(*card));
        float y = to[1];
        if (c.dealtNow) {
            // A card being dealt is pulled back toward the deck by 1 - progress. At progress 0.25
            // it sits three quarters of the way from its place to the deck.
            x += (1.0f - progress) * (from[0] - x);
            y += (1.0f - progress) * (from[1] - y);
        }
        // A card in flight always shows its back; it turns face up only once it has landed.
        const bool shown = c.faceUp && !c.dealtNow;
        DrawCard(shown ? BlackJackBoard::CardCell(c) : kBlackJackBackCell, x, y, table);
    }
}

void CObjectsLevelBlackJack::DrawCard(uint32_t cell, float x, float y, const ElementRecord& table)
{
    // The table item's world matrix less its own place: the object's frame, moved to (x, y).
    float tablePoint[3];
    // The card's offset is taken from the table item's own position, so x and y can be given in
    // the same space as the element positions.
    GetElementPosition(tablePoint, &table);
    // A plain translation stored in the last row, in the row-vector order of Multiply(place,
    // world), so the offset moves the card within the table's frame.
    const float place[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f,
                             x - tablePoint[0], y - tablePoint[1], 0.0f, 1.0f};
    float matrix[16];
    m_pWorldData->pMath->Multiply(matrix, place, table.worldMatrix);
    m_pMesh->SetMatrix(matrix);
    // Each sheet cell is its own mesh group.
    m_pMesh->DrawEx(cell);
}
