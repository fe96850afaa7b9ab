// Drawing a scene object: the view of the object and of each element, the preparation of an
// element once a frame (its world matrix, colour and alpha from its place, tracks and
// animators) and the draw in draw order, masked by its zone or its material element.
#include <cstring>

#include "NimbrelManagers/CFadeManager.h"
#include "NimbrelManagers/CShaderManager.h"
#include "NimbrelObjects/CObjectsBase.h"
#include "NimbrelObjects/ElementDrawWatch.h"
#include "NimbrelWorld/CCommandListManager.h"
#include "NimbrelWorld/CNimbrelWorld.h"
#include "NimbrelWorld/GameData.h"
#include "NimbrelWorld/ObjectKindTable.h"
#include "Vornel3D/C3DEngine.h"
#include "Vornel3D/C3DMath.h"
#include "Vornel3D/C3DObject.h"
#include "Vornel3D/C3DObjectIndex.h"
#include "Vornel3D/C3DObjectModifier.h"
#include "Vornel3D/C3DTexture.h"
#include "VornelUtils/WorldData.h"

namespace {

// The three colour channels times a factor, each held to 0..255.
uint32_t ScaleChannels(uint32_t color, float factor)
{
    // A factor of exactly 1 returns the three channels untouched and drops the top byte, so the
    // result's top byte is always 0 and the caller can put its own alpha there.
    if (factor == 1.0f)
        return color & 0xFFFFFFu;
    // A zero, negative or NaN factor gives black here instead of going on to convert negative or
    // NaN products to unsigned.
    if (!(factor > 0.0f))
        return 0;
    uint32_t scaled = 0;
    // Only shifts 0, 8 and 16 are visited, so the colour word's top byte is never read. Each
    // channel is scaled on its own.
    for (uint32_t shift = 0; shift < 24; shift += 8) {
        const float channel = float(color >> shift & 0xFFu) * factor;
        // A product of 255 or more is clamped, and a smaller one is rounded to nearest by adding
        // 0.5 before truncation. For example, 101 × 0.5 = 50.5 gives 51, and 200 × 1.5 = 300 gives
        // 255.
        scaled |= uint32_t(channel >= 255.0f ? 255.0f : channel + 0.5f) << shift;
    }
    return scaled;
}

// Codes of the renderers' blend table.
constexpr uint32_t kBlendSourceAlpha = 5;
constexpr uint32_t kBlendOne = 3;
constexpr uint32_t kBlendInverseSourceAlpha = 10;

// Bits of a texture's second word that the element decides: its light is added, and a drifting
// picture repeats both ways as it scrolls.
constexpr uint32_t kTextureAdditive = 0x80;
constexpr uint32_t kTextureRepeat = 0x3000;

// Developer outlines, by what the element answers to.
constexpr uint32_t kOutlineClickable = 0xFFFFE000u;
constexpr uint32_t kOutlineDraggable = 0xFF00E0FFu;
constexpr uint32_t kOutlineOther = 0xFFFF40FFu;

void Add(float* p, float x, float y, float z)
{
    p[0] += x;
    p[1] += y;
    p[2] += z;
}

void Add(float* p, const NamedPosition& q) { Add(p, q.x, q.y, q.z); }

// The element's base position record (0, 0, 0 without records).
void AddBasePosition(float* p, const ElementRecord& e)
{
    if (e.pPositions && e.positionCount > 0)
        Add(p, e.pPositions[0]);
}

// DrawElementDraws sets this hook and its user pointer, and DrawElement calls the hook after each
// element's group is drawn, passing the user pointer back as it was given.
ElementDrawWatch g_drawWatch = nullptr;
void* g_drawWatchUser = nullptr;

// Truncates instead of rounding, so 254.9 gives 254. Values of 255 and above give 255.
uint8_t AlphaByte(float value)
{
    if (!(value > 0.0f))  // NaN too
        return 0;
    return value >= 255.0f ? 255 : uint8_t(value);
}

}  // namespace

// Null when the object has no world data.
C3DEngine* CObjectsBase::Engine() const { return m_pWorldData ? m_pWorldData->p3DEngine : nullptr; }

// ---- views ---------------------------------------------------------------------------------

const float* CObjectsBase::GetViewMatrix() const
{
    // Interface objects other than the menu ignore m_overlay. Popups and the toolbox take the
    // popup matrix, and every other interface kind takes the overlay matrix.
    const GameViewRecord& view = m_pWorldData->game.view;
    if (IsInterface() && m_typeCode != kObjectKindMenu) {
        if (m_typeCode == kObjectKindPopups || m_typeCode == kObjectKindToolbox)
            return view.matrixPopup;
        return view.matrixOverlay;
    }
    return m_overlay ? view.matrixAlternate : view.matrixScene;
}

bool CObjectsBase::UsesOverlay(const ElementRecord* pElement) const
{
    // The safe-rect bit wins over everything else. Any other non-zero anchor word sends the
    // element to the overlay matrix, as does an element of a non-menu interface object.
    const uint16_t word = AnchorWord(pElement->anchor);
    if (word & kAnchorSafeRect)
        return false;
    return word != 0 || (IsInterface() && m_typeCode != kObjectKindMenu);
}

const float* CObjectsBase::GetElementViewMatrix(const ElementRecord* pElement) const
{
    return UsesOverlay(pElement) ? m_pWorldData->game.view.matrixOverlay : GetViewMatrix();
}

void WatchElementDraws(ElementDrawWatch watch, void* pUser)
{
    // Replaces any earlier watch. Passing null stops the calls.
    g_drawWatch = watch;
    g_drawWatchUser = pUser;
}

// ---- the draw pass -----------------------------------------------------------------------------

Status CObjectsBase::Draw()
{
    // Pass 0 switches off the pass filter in DrawElements, so every active element is drawn in
    // slot order.
    BeginDraw(0);
    DrawElements(-1, 0);
    return kStatusOk;
}

Status CObjectsBase::BeginDraw(uint8_t pass)
{
    m_drawPass = pass;
    // Every element goes back to not prepared, so each one is prepared at most once per frame by
    // whichever draw reaches it first.
    for (uint32_t i = 0; i < m_elementCount; ++i) {
        ElementRecord* element = GetItemRecord(i);
        element->drawState = kDrawNotPrepared;
        element->animationEnded = 0;
    }
    // No mask of the object drawn before survives into this one.
    ResetMaterialCache();
    return kStatusOk;
}

// Walks the draw slots in order and returns how many elements were drawn. Slots that map outside
// the element range are skipped.
int32_t CObjectsBase::DrawElements(int32_t pass, uint8_t matchAll)
{
    if (!m_pRenderModel || !m_pElements)
        return 0;
    int32_t drawn = 0;
    ElementRecord* last = nullptr;
    for (uint32_t k = 0; k < m_elementCount; ++k) {
        const uint32_t index = GetDrawSlotElement(k);
        if (index >= m_elementCount)
            continue;
        ElementRecord* e = GetItemRecord(index);
        if (e->inactive)
            continue;
        if (m_drawPass != 0 && (e->flags & kElementPassFiltered)) {
            // With matchAll, the element's pass mask must equal the pass exactly; otherwise, the
            // pass bits must all be in the mask. For example, with pass 0b0110 and mask 0b0111,
            // matchAll skips the element (7 ≠ 6), while the other mode draws it (7 & 6 = 6).
            const uint32_t mask = matchAll ? e->passMask : e->passMask & uint32_t(pass);
            if (mask != uint32_t(pass))
                continue;
        }
        // An element counts as dragged while it is draggable, not yet found, and held either by
        // this object or through the manager.
        const bool dragged = (e->flags & kElementDraggable) && !(e->flags & kElementFound) &&
                             (m_heldElement == int32_t(index) || IsDraggedByManager(e));
        if (dragged) {
            if (e->drawState == kDrawNotPrepared)
                PrepareElementDraw(e, 1.0f, 0);
            // The shadow named by dragParameters[1] is prepared if needed and then takes the
            // dragged element's draw state, so it shows or hides with it.
            const int32_t shadow = e->dragParameters[1];
            if (shadow >= 0 && uint32_t(shadow) < m_elementCount && uint32_t(shadow) != index) {
                ElementRecord* s = GetItemRecord(uint32_t(shadow));
                if (s->drawState == kDrawNotPrepared)
                    PrepareElementDraw(s, 1.0f, 0);
                s->drawState = e->drawState;
            }
            // A dragged element that has a click action is held back rather than drawn in its
            // slot.
            if (!(e->action & kActionNoClickAction)) {
                last = e;
                continue;
            }
        }
        DrawElementWithTexts(e, pass);
        ++drawn;
    }
    // The held element goes over everything else of its object.
    if (last) {
        // The element held back is drawn once, here, after all the others.
        DrawElementWithTexts(last, pass);
        ++drawn;
    }
    return drawn;
}

Status CObjectsBase::DrawSingleElement(ElementRecord* pElement, float alpha)
{
    // Preparation runs again even if the element was already prepared this frame, so the given
    // alpha takes effect. A hidden or fully transparent result returns failure without drawing.
    if (!pElement || Failed(PrepareElementDraw(pElement, alpha, 0)))
        return kStatusFailed;
    return DrawElement(pElement);
}

// The parent is the element whose index the model group's link names.
ElementRecord* CObjectsBase::GetParentElement(const ElementRecord* pElement)
{
    C3DObjectIndex* groups = m_pRenderModel ? m_pRenderModel->GetObjectIndex() : nullptr;
    const C3DGroupRecord* own = groups ? groups->GetGroup(pElement->index) : nullptr;
    if (!own || own->link == kGroupLinkUnset)
        return nullptr;
    // The whole chain must stay inside the object and end: a model may link anywhere.
    uint32_t at = own->link;
    // Fails when the chain leaves the element range, comes back to the element itself, or runs for
    // as many steps as there are elements. With three elements where 2→0, 0→1 and 1→0, the chain
    // is cut at step 3.
    for (uint32_t steps = 0;; ++steps) {
        if (at >= m_elementCount || at == pElement->index || steps >= m_elementCount)
            return nullptr;
        const C3DGroupRecord* next = groups->GetGroup(at);
        if (!next || next->link == kGroupLinkUnset)
            break;
        at = next->link;
    }
    // Returns the direct parent, not the root of the chain.
    return GetItemRecord(own->link);
}

Status CObjectsBase::PrepareElementDraw(ElementRecord* pElement, float alpha, uint8_t force)
{
    C3DMath* math = m_pWorldData ? m_pWorldData->pMath : nullptr;
    if (!pElement || !math)
        return kStatusFailed;
    ElementRecord& e = *pElement;
    // A child starts from its parent's local matrix, so the parent must already be prepared this
    // frame. DrawElementWithTexts ensures this.
    ElementRecord* parent = GetParentElement(pElement);
    if (parent)
        std::memcpy(e.localMatrix, parent->localMatrix, sizeof e.localMatrix);
    else
        math->SetIdentity(e.localMatrix);

    float p[3] = {0.0f, 0.0f, 0.0f};
    if (parent) {
        Add(p, e.baseOffset[0] - parent->baseOffset[0], e.baseOffset[1] - parent->baseOffset[1],
            e.baseOffset[2] - parent->baseOffset[2]);
        AddBasePosition(p, e);
    } else {
        GetElementPosition(p, pElement);
    }
    // Index 0 is the base record, already counted.
    if (e.positionIndex != 0 && e.positionIndex < e.positionCount && e.pPositions)
        Add(p, e.pPositions[e.positionIndex]);
    if (e.positionId != 0)
        Add(p, e.positionOffset[0], e.positionOffset[1], e.positionOffset[2]);
    if (!parent) {
        if (e.anchor != kAnchorOwnOffset && m_selectedPosition != 0 && m_selectedPosition < m_positionCount)
            Add(p, m_pPositions[m_selectedPosition]);
        if (m_positionId != 0)
            Add(p, m_positionOffset[0], m_positionOffset[1], m_positionOffset[2]);
    }
    // The drag offset is added last in both cases, so a drag moves a child relative to its parent.
    Add(p, e.dragOffset[0], e.dragOffset[1], e.dragOffset[2]);

    // The tracks step once a frame; the element's animation has ended when every track has.
    bool ended = true;
    float scaleFactor = 1.0f, turn = 0.0f;
    int32_t trackAlpha = 255;
    uint32_t color = e.color;
    // An element with no tracks keeps ended true and the neutral values: scale 1, no turn, alpha
    // 255 and its own colour.
    for (uint32_t kind = 0; kind < kElementTrackKinds; ++kind) {
        C3DObjectModifier* track = GetElementTrack(e.index, kind);
        if (!track)
            continue;
        C3DVector3 v = {0.0f, 0.0f, 0.0f};
        switch (kind) {
        case kModifierScale:
            scaleFactor = static_cast<C3DObjectModifierScale*>(track)->Apply();
            break;
        case kModifierPosition:
            static_cast<C3DObjectModifierPosition*>(track)->Apply(&v);
            Add(p, v.x, v.y, v.z);
            break;
        case kModifierRotation:
            static_cast<C3DObjectModifierRotation*>(track)->Apply(&v);
            turn += v.z;
            break;
        case kModifierDirectAlpha:
            trackAlpha = static_cast<C3DObjectModifierDirectAlpha*>(track)->Apply();
            break;
        case kModifierDirectColor:
            color = static_cast<C3DObjectModifierDirectColor*>(track)->Apply();
            break;
        case kModifierVertexPosition:
            static_cast<C3DObjectModifierVertexPosition*>(track)->Apply();
            break;
        default:
            // Every kind not named above is treated as a vertex-texture track.
            static_cast<C3DObjectModifierVertexTexture*>(track)->Apply();
            break;
        }
        ended = ended && track->IsFinished();
    }

    // A missing or out-of-range scale record leaves the scale at 1 before any offset and track
    // factor are applied.
    float scale = e.pScales && e.scaleIndex < e.scaleCount ? e.pScales[e.scaleIndex].value : 1.0f;
    if (e.scaleId != 0)
        scale += e.scaleOffset;
    scale *= scaleFactor;
    turn += e.turnAngle;
    if (e.pRotations && e.rotationCount > 0)
        turn += e.pRotations[0].value;
    // As with the positions, index 0 is the base rotation just added.
    if (e.pRotations && e.rotationIndex != 0 && e.rotationIndex < e.rotationCount)
        turn += e.pRotations[e.rotationIndex].value;
    if (e.rotationId != 0)
        turn += e.rotationOffset;
    // The corners turn and scale about the pivot, then move to the place; the parent's frame last.
    math->Translate(e.localMatrix, p[0], p[1], p[2]);
    math->Translate(e.localMatrix, e.pivot[0], e.pivot[1], 0.0f);
    math->Rotate(e.localMatrix, turn);
    math->Scale(e.localMatrix, scale, scale, 1.0f);
    math->Translate(e.localMatrix, -e.pivot[0], -e.pivot[1], 0.0f);

    // The colour word's top byte is part of the alpha; the element's and the object's
    // brightness (an element effect's level) scale the channels.
    e.drawColor = ScaleChannels(color, e.brightness * m_brightness);
    // The colour's top byte supplies the 0..255 range, and the other terms are factors. With track
    // alpha 255, every multiplier at 1 and a top byte of 0x80, the result is 128.
    e.drawAlpha = AlphaByte(float(trackAlpha) * (1.0f / 255.0f) * e.alpha * e.alphaMultiplier * m_alpha * alpha *
                            float(color >> 24));

    // This runs on every preparation in which all tracks have finished, which includes elements
    // that have no tracks.
    if (ended)
        if (CCommandList* list = GetElementEndList(e.index))
            list->BurnAll(1, int32_t(m_objectNumber), int32_t(e.index), -1);

    // The world matrix is the local matrix times the view that the element's anchor selects.
    math->Multiply(e.worldMatrix, e.localMatrix, GetElementViewMatrix(pElement));
    e.animationEnded = ended ? 1 : 0;
    // The state is set to hidden before the checks, so a failed preparation still counts as
    // prepared and is not retried in this frame.
    e.drawState = kDrawHidden;
    // An inactive element is never seen; beside a hidden element, one that works out fully
    // transparent has nothing to draw.
    const bool shown = !e.inactive && (force || !(e.flags & kElementHidden) || e.alpha != 0.0f);
    if (!shown || (!force && e.drawAlpha == 0))
        return kStatusFailed;
    e.drawState = kDrawVisible;
    return kStatusOk;
}

Status CObjectsBase::DrawElementWithTexts(ElementRecord* pElement, int32_t)
{
    C3DObject* model = m_pRenderModel;
    if (!pElement || !model)
        return kStatusFailed;
    // The ancestors first: each time the highest one not yet prepared.
    for (ElementRecord* parent = GetParentElement(pElement); parent && parent->drawState == kDrawNotPrepared;
         parent = GetParentElement(pElement)) {
        // Climbs to the highest unprepared ancestor, so that each preparation copies an already
        // current parent matrix. For a chain C→B→A with all three unprepared, A is prepared first,
        // then B, and then the outer loop stops.
        ElementRecord* top = parent;
        for (ElementRecord* up = GetParentElement(top); up && up->drawState == kDrawNotPrepared; up = GetParentElement(up))
            top = up;
        PrepareElementDraw(top, 1.0f, 0);
    }

    // The creation word is saved here and restored at the end, so this element's depth-test bit
    // does not carry over to the next draw.
    const uint32_t creation = model->GetCreationWord();
    bool masked = false;
    // A zone takes precedence over a material element, and −1 means the element has no zone.
    if (pElement->zone != -1) {
        masked = SelectZoneMask(pElement->zone);
    } else if (pElement->materialElement >= 0 && uint32_t(pElement->materialElement) < m_elementCount &&
               uint32_t(pElement->materialElement) != pElement->index) {
        ElementRecord* material = GetItemRecord(uint32_t(pElement->materialElement));
        // The material element is prepared first so that its matrix is current when it is selected
        // as the mask.
        if (material->drawState == kDrawNotPrepared)
            PrepareElementDraw(material, 1.0f, 0);
        SelectElementMaterialByIndex(material->index);
        masked = true;
    }
    model->SetCreationWord(masked ? creation | k3DDrawDepthTest : creation & ~k3DDrawDepthTest);

    // An unprepared element marked noAutoPrepare stays unprepared and is therefore not drawn
    // below.
    if (pElement->drawState == kDrawNotPrepared && !pElement->noAutoPrepare)
        PrepareElementDraw(pElement, 1.0f, 0);
    if (pElement->drawState == kDrawVisible && !pElement->noDraw) {
        const int32_t stand = pElement->dragParameters[0];
        const bool dragged = (pElement->flags & kElementDraggable) && !(pElement->flags & kElementFound) &&
                             (m_heldElement == int32_t(pElement->index) || IsDraggedByManager(pElement));
        if (dragged && stand >= 0 && uint32_t(stand) < m_elementCount && uint32_t(stand) != pElement->index) {
            // Drawn as another element while it is dragged.
            ElementRecord* other = GetItemRecord(uint32_t(stand));
            if (other->drawState == kDrawNotPrepared)
                PrepareElementDraw(other, 1.0f, 0);
            std::memcpy(other->worldMatrix, pElement->worldMatrix, sizeof other->worldMatrix);
            other->drawColor = pElement->drawColor;
            other->drawAlpha = pElement->drawAlpha;
            DrawElement(other);
        } else {
            DrawElement(pElement);
        }
        DrawElementTexts(pElement);
        DrawElementOutline(pElement);
    }
    model->SetCreationWord(creation);
    return kStatusOk;
}

void CObjectsBase::DrawElementOutline(const ElementRecord* pElement)
{
    const GameData* game = m_pWorldData->pGame;
    const uint32_t flags = pElement->flags;
    // Outlines appear only in developer mode with item debugging on, and only for interactive
    // elements that have not been found.
    if (!game || !game->developerMode || !game->itemDebug || (flags & kElementFound) ||
        !(flags & (kElementClickable | kElementDraggable | kElementRotatable | kElementDropTarget)))
        return;
    C3DObject* model = m_pRenderModel;
    const uint32_t creation = model->GetCreationWord();
    // When several flags are set, clickable takes precedence over draggable, which takes
    // precedence over the rest.
    const uint32_t color = (flags & kElementClickable)   ? kOutlineClickable
                           : (flags & kElementDraggable) ? kOutlineDraggable
                                                         : kOutlineOther;
    // Drawn as wireframe with the depth test off, so the outline shows even where a mask would
    // hide the element.
    model->SetCreationWord((creation | k3DDrawWireframe) & ~k3DDrawDepthTest);
    model->SetColor(color);
    model->SetMatrix(pElement->worldMatrix);
    model->PrepareGroup(pElement->index);
    model->DrawGroup(pElement->index);
    model->FinishGroup(0);
    model->SetCreationWord(creation);
}

CShaderTransitionNoise* CObjectsBase::GetElementDissolve(const ElementRecord* pElement, float* pProgress) const
{
    // Returns null unless the element has a fade id, the world is a CNimbrelWorld, its fade
    // manager holds a dissolve fade under that id, and a shader manager exists. The progress is
    // written only when a transition is returned.
    auto* world = pElement->fadeId ? dynamic_cast<CNimbrelWorld*>(m_pWorldData->pWorld) : nullptr;
    auto* fades = world ? dynamic_cast<CFadeManager*>(world->GetManager(kManagerFade)) : nullptr;
    CFadeItem* fade = fades ? fades->GetFade(pElement->fadeId) : nullptr;
    CShaderManager* shaders = world ? world->GetShaderManager() : nullptr;
    if (!fade || fade->GetKind() != kFadeDissolve || !shaders)
        return nullptr;
    *pProgress = static_cast<CFadeItem4*>(fade)->GetProgress();
    return shaders->GetNoiseTransition();
}

Status CObjectsBase::DrawElement(ElementRecord* pElement)
{
    C3DObject* model = m_pRenderModel;
    C3DEngine* engine = Engine();
    // The element's index must also name a group of the model.
    if (!pElement || !model || !engine || pElement->index >= model->GetGroupCount())
        return kStatusFailed;
    // The draw alpha goes in the top byte. For example, alpha 128 with colour 0xFF8040 gives
    // 0x80FF8040.
    model->SetColor(uint32_t(pElement->drawAlpha) << 24 | (pElement->drawColor & 0xFFFFFFu));
    if (C3DTexture* texture = model->GetTexture(pElement->index, 0)) {
        // The additive bit is cleared before it is decided, so it does not remain from an earlier
        // additive element that used the same texture.
        uint32_t second = texture->GetSecond() & ~kTextureAdditive;
        if (pElement->additive)
            second |= kTextureAdditive;
        if (pElement->effectKind == kEffectDrift)
            second |= kTextureRepeat;
        texture->SetCreationWords(texture->GetFlags(), second);
    }
    model->SetMatrix(pElement->worldMatrix);
    // A dissolving element goes pixel by pixel over the part of its picture it shows.
    float progress = 0.0f;
    CShaderTransitionNoise* dissolve = GetElementDissolve(pElement, &progress);
    if (dissolve) {
        C3DVector2 low, high;
        // The group's UV bounds limit the noise to the part of the texture this element shows.
        model->GetGroupUVBounds0(pElement->index, &low, &high);
        const float minPos[2] = {low.x, low.y}, maxPos[2] = {high.x, high.y};
        dissolve->Apply(minPos, maxPos, progress);
    }
    // The three steps of one group, so that the blend and depth set here outlast the
    // object's own render states.
    model->PrepareGroup(pElement->index);
    if (pElement->additive) {
        // The source is weighted by its alpha and added onto the destination.
        engine->SetSrcBlend(kBlendSourceAlpha);
        engine->SetDestBlend(kBlendOne);
    }
    // A masked element is drawn where the mask stands in front of it or level with it.
    if (model->GetCreationWord() & k3DDrawDepthTest)
        engine->SetDepthFunc(kCompareGreaterEqual);
    model->DrawGroup(pElement->index);
    model->FinishGroup(0);
    // The watch sees the element right after its group is drawn, while its world matrix and colour
    // are still the ones used.
    if (g_drawWatch)
        g_drawWatch(*this, *pElement, g_drawWatchUser);
    if (dissolve)
        dissolve->End();
    if (pElement->additive) {
        // After an additive draw, blending is set back to ordinary source-alpha over
        // inverse-source-alpha.
        engine->SetSrcBlend(kBlendSourceAlpha);
        engine->SetDestBlend(kBlendInverseSourceAlpha);
    }
    // A drawn state is no longer the visible state, so another DrawElementWithTexts in the same
    // frame will not draw this element again.
    pElement->drawState = kDrawDrawn;
    return kStatusOk;
}
