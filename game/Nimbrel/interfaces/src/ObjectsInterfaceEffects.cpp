/*
 * Plays one element of this object as a click effect, as many independent copies drawn over
 * elements that were clicked in other objects. setObjectParameters binds the effect element and
 * stops it drawing on its own; StartClickEffect snapshots the element's animation track states
 * into a ClickEffectCopy in m_running and sets the clicked object's byte in m_pMarks. When that
 * object draws, DrawClickEffects loads each of its copies' states into the effect element, draws
 * it over the clicked element and drops copies whose animation ended, clearing the byte once none
 * play. m_pMarks has one byte per object of the objects manager, so AllocateMarks must run again
 * once the game's objects exist (CheckSetup, LoadFromProfile).
 */
#include "NimbrelInterfaces/CObjectsInterfaceEffects.h"

#include <cstring>

#include "NimbrelObjects/BuiltinTrace.h"
#include "NimbrelWorld/CNimbrelWorld.h"
#include "NimbrelWorld/CObjectsManager.h"
#include "NimbrelWorld/ObjectKindTable.h"
#include "NimbrelWorld/ProfileChunks.h"
#include "Vornel3D/C3DMath.h"
#include "VornelUtils/UtilsMemory.h"
#include "VornelUtils/UtilsStream_Chunk.h"
#include "VornelUtils/WorldData.h"

using namespace ChunkField;

CObjectsInterfaceEffects::CObjectsInterfaceEffects(WorldData* pWorldData, uint32_t objectNumber,
                                                   uint32_t constructWord)
    : CObjectsInterface(pWorldData, objectNumber, constructWord)
{
    m_typeCode = kObjectKindEffects;
}

CObjectsInterfaceEffects::~CObjectsInterfaceEffects()
{
    ResetClickEffects();
    UTILS_FREE(m_pMarks);
}

Status CObjectsInterfaceEffects::Release()
{
    ResetClickEffects();
    return CObjectsInterface::Release();
}

// With no world, no objects manager or zero objects, no marks are left, and every later
// StartClickEffect then fails its bounds check.
Status CObjectsInterfaceEffects::AllocateMarks()
{
    auto* world = m_pWorldData ? dynamic_cast<CNimbrelWorld*>(m_pWorldData->pWorld) : nullptr;
    CObjectsManager* objects = world ? world->GetObjectsManager() : nullptr;
    const uint32_t count = objects ? objects->GetObjectCount() : 0;
    UTILS_FREE(m_pMarks);
    m_pMarks = nullptr;
    m_markCount = 0;
    if (count == 0)
        return kStatusOk;
    m_pMarks = static_cast<uint8_t*>(UTILS_CALLOC(count, 1));
    if (!m_pMarks)
        return OutOfMemory();
    m_markCount = count;
    return kStatusOk;
}

Status CObjectsInterfaceEffects::CheckSetup()
{
    // Running copies go before the marks are resized, so no mark is left without its copy.
    ResetClickEffects();
    return AllocateMarks();
}

Status CObjectsInterfaceEffects::setObjectParameters(ScriptBuiltinCall& call)
{
    const char* word = call.Text(0);
    if (!word || std::strcmp(word, "register_click_effect") != 0)
        return kStatusDoneStoreResult;
    const char* value = call.Text(1);
    const int32_t element = value ? FindElementByName(value) : -1;
    if (element < 0) {
        TraceCall(call, kTraceError, "no element %s for the click effect", value ? value : "");
        return kStatusFailed;
    }
    // Copies of a former effect element hold that element's track states, so they are freed before
    // another element is bound.
    ResetClickEffects();
    m_effectObject = int32_t(m_objectNumber);
    m_effectElement = element;
    // It plays only through its copies.
    GetItemRecord(uint32_t(element))->noDraw = 1;
    return kStatusDoneStoreResult;
}

Status CObjectsInterfaceEffects::getObjectParameters(ScriptBuiltinCall&)
{
    return kStatusFailed;
}

Status CObjectsInterfaceEffects::StartClickEffect(CObjectsBase* pObject, const ElementRecord* pElement)
{
    // A null object yields 0 here, but the test below rejects it before the number is used.
    const uint32_t number = pObject ? pObject->GetObjectNumber() : 0;
    // The marks come with the game's objects: a click before them has nowhere to play.
    if (!pObject || !pElement || m_effectElement < 0 || uint32_t(m_effectElement) >= m_elementCount ||
        number >= m_markCount)
        return kStatusFailed;
    const auto effect = uint32_t(m_effectElement);
    bool tracks = false;
    // Only an element with at least one animation track can play as a copy.
    for (uint32_t kind = 0; kind < kElementTrackKinds; ++kind)
        tracks = tracks || GetElementTrack(effect, kind);
    if (!tracks)
        return kStatusFailed;
    auto* copy = static_cast<ClickEffectCopy*>(UTILS_CALLOC(1, sizeof(ClickEffectCopy)));
    if (!copy)
        return OutOfMemory();
    copy->object = number;
    copy->element = pElement->index;
    // Every copy plays from the start of the element's animation, wherever the element's own
    // playback stands: its object's draw pass prepares it unseen, and so plays it on to its end.
    RestartElementTrack(effect);
    const ElementRecord* record = GetItemRecord(effect);
    // The element's track range is narrowed to its current track alone (count 1).
    if (record->currentTrack < record->trackCount)
        SetElementTrackRange(effect, &record->pTracks[record->currentTrack], 1);
    for (uint32_t kind = 0; kind < kElementTrackKinds; ++kind) {
        C3DObjectModifier* track = GetElementTrack(effect, kind);
        if (!track)
            continue;
        copy->pTracks[kind] = static_cast<C3DModifierState*>(UTILS_MALLOC(sizeof(C3DModifierState)));
        if (!copy->pTracks[kind]) {
            FreeCopy(copy);
            return OutOfMemory();
        }
        *copy->pTracks[kind] = track->GetState();
    }
    // When the add fails, the copy and every state already taken are freed and no mark is set.
    if (Failed(m_running.Add(copy, 0))) {
        FreeCopy(copy);
        return OutOfMemory();
    }
    m_pMarks[number] = 1;
    return kStatusOk;
}

// A null array hands each track back its own state; otherwise each track uses the saved state of
// its kind.
void CObjectsInterfaceEffects::UseTracks(C3DModifierState* const* pStates)
{
    if (m_effectElement < 0)
        return;
    for (uint32_t kind = 0; kind < kElementTrackKinds; ++kind)
        if (C3DObjectModifier* track = GetElementTrack(uint32_t(m_effectElement), kind))
            track->UseState(pStates ? pStates[kind] : nullptr);
}

void CObjectsInterfaceEffects::PlaceAt(ElementRecord* pEffect, const ElementRecord* pClicked)
{
    C3DMath* math = m_pWorldData->pMath;
    // The element's own place is the first step of its local matrix: taken out, the effect
    // turns and scales about its centre, which then goes where the clicked element is.
    float own[3];
    GetElementPosition(own, pEffect);
    float back[16], local[16];
    math->SetIdentity(back);
    math->Translate(back, -own[0], -own[1], -own[2]);
    math->Multiply(local, pEffect->localMatrix, back);
    math->Multiply(pEffect->worldMatrix, local, pClicked->worldMatrix);
}

void CObjectsInterfaceEffects::DrawClickEffects(uint32_t objectNumber)
{
    // Objects without a mark cost only this byte test per draw.
    if (objectNumber >= m_markCount || !m_pMarks[objectNumber] || m_effectElement < 0 ||
        uint32_t(m_effectElement) >= m_elementCount)
        return;
    auto* world = m_pWorldData ? dynamic_cast<CNimbrelWorld*>(m_pWorldData->pWorld) : nullptr;
    CObjectsManager* objects = world ? world->GetObjectsManager() : nullptr;
    CObjectsBase* object = objects ? objects->GetObject(objectNumber) : nullptr;
    ElementRecord* effect = GetItemRecord(uint32_t(m_effectElement));
    bool playing = false;
    // The list keeps its own cursor: GetNext and RemoveCurrent (which yields the following item)
    // are the two ways on, and each pass takes exactly one of them.
    for (void* item = m_running.GetFirst(); item;) {
        auto* copy = static_cast<ClickEffectCopy*>(item);
        const ElementRecord* clicked =
            object && copy->element < object->GetElementCount() ? object->GetItemRecord(copy->element) : nullptr;
        if (copy->object != objectNumber) {
            item = m_running.GetNext();
            continue;
        }
        // A copy over an element that is gone has nothing to play over.
        bool ended = !clicked;
        if (clicked) {
            UseTracks(copy->pTracks);
            if (Succeeded(PrepareElementDraw(effect, 1.0f, 1))) {
                PlaceAt(effect, clicked);
                DrawElement(effect);
            }
            // The end flag is read after drawing with the copy's states, which that draw moved on.
            ended = effect->animationEnded != 0;
            // The element gets its own states back before the next copy or its own use.
            UseTracks(nullptr);
        }
        if (ended) {
            FreeCopy(copy);
            item = m_running.RemoveCurrent(0);
        } else {
            playing = true;
            item = m_running.GetNext();
        }
    }
    // When no copy of this object still plays, its mark is cleared and later draws skip it at
    // once.
    m_pMarks[objectNumber] = playing ? 1 : 0;
}

void CObjectsInterfaceEffects::FreeCopy(ClickEffectCopy* pCopy)
{
    for (C3DModifierState* state : pCopy->pTracks)
        UTILS_FREE(state);
    UTILS_FREE(pCopy);
}

void CObjectsInterfaceEffects::ResetClickEffects()
{
    UseTracks(nullptr);
    // RemoveCurrent returns the next item, so the loop frees every running copy.
    for (void* item = m_running.GetFirst(); item; item = m_running.RemoveCurrent(0))
        FreeCopy(static_cast<ClickEffectCopy*>(item));
    if (m_pMarks)
        std::memset(m_pMarks, 0, m_markCount);
}

Status CObjectsInterfaceEffects::SaveClickEffectState(UtilsStream_Chunk* pChunk)
{
    return pChunk && Put(pChunk, m_effectObject) && Put(pChunk, m_effectElement) ? kStatusOk : kStatusFailed;
}

Status CObjectsInterfaceEffects::LoadClickEffectState(UtilsStream_Chunk* pChunk)
{
    int32_t words[2];
    if (!pChunk || !Get(pChunk, &words[0]) || !Get(pChunk, &words[1]))
        return kStatusFailed;
    // Only (-1, -1), no effect bound, or this object's number with an element index in range is
    // accepted; anything else fails the load and keeps the current binding.
    const bool none = words[0] == -1 && words[1] == -1;
    const bool own = words[0] == int32_t(m_objectNumber) && words[1] >= 0 && uint32_t(words[1]) < m_elementCount;
    if (!none && !own)
        return kStatusFailed;
    m_effectObject = words[0];
    m_effectElement = words[1];
    return kStatusOk;
}

Status CObjectsInterfaceEffects::SaveState(UtilsStream_ChunkList* pList, UtilsStream_Chunk* pChunk)
{
    if (Failed(CObjectsInterface::SaveState(pList, pChunk)))
        return kStatusFailed;
    return SaveClickEffectState(pChunk);
}

Status CObjectsInterfaceEffects::LoadFromProfile(UtilsStream_Chunk* pChunk)
{
    // Copies belong to the state before the load, so they go first; the marks are sized again at
    // the end, since the object count may differ.
    ResetClickEffects();
    if (Failed(CObjectsInterface::LoadFromProfile(pChunk)) || Failed(LoadClickEffectState(pChunk)))
        return kStatusFailed;
    return AllocateMarks();
}
