// The profile slots: the settings, the header of every slot's file, the clock, the menu's
// operations (names, times, deletion) and the end of a completed game.
#include "NimbrelWorld/ProfileManager.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <string>

#include "NimbrelWorld/CNimbrelWorld.h"
#include "NimbrelWorld/ChaptersManager.h"
#include "VornelPlatform/PlatformFile.h"
#include "VornelPlatform/PlatformTime.h"
#include "VornelUtils/UtilsLog.h"
#include "VornelUtils/UtilsMemory.h"
#include "VornelUtils/UtilsParameters.h"
#include "VornelUtils/UtilsStream_ChunkList.h"
#include "VornelUtils/UtilsStream_File.h"
#include "VornelUtils/UtilsString.h"

namespace {

// The options file keeps the current slot in 8 bits.
constexpr int32_t kProfileMaxCount = 255;
// A byte value of the hours or minutes that marks a time as never set. IsUnsetTime tests for it.
constexpr uint8_t kTimeUnset = 255;
// This is the bit pattern of the largest finite IEEE float. A fraction with exactly these bits
// also marks the time as unset.
constexpr uint32_t kLargestFloatBits = 0x7F7FFFFF;
// Play time's fraction is counted in these units per second: 90 units make 3 whole seconds in
// WholeSeconds.
constexpr float kUnitsPerSecond = 30.0f;

// Any one of the three markers makes the whole time unset, so a time with only some of its fields
// set also counts as unset.
bool IsUnsetTime(const ProfileTime& time)
{
    uint32_t bits = 0;
    // The fraction is compared by its bits through memcpy. This matches the marker exactly and
    // never reads a float's storage through an integer type.
    std::memcpy(&bits, &time.fraction, sizeof bits);
    return time.hours == kTimeUnset || time.minutes == kTimeUnset || bits == kLargestFloatBits;
}

uint32_t WholeSeconds(float fraction)
{
    const float seconds = fraction / kUnitsPerSecond;
    // The division truncates: 95 units are 3.17 s and give 3. NaN, infinity, zero, negatives and
    // 256 s or more all give 0, so the result always fits the byte the menu shows.
    return std::isfinite(seconds) && seconds > 0.0f && seconds < 256.0f ? static_cast<uint32_t>(seconds) : 0;
}

}  // namespace

CProfileManager::~CProfileManager()
{
    FreeSlots();
}

CNimbrelWorld* CProfileManager::GetWorld() const
{
    // The world data's world is always the game world in this program.
    return m_pWorldData ? static_cast<CNimbrelWorld*>(m_pWorldData->pWorld) : nullptr;
}

CChaptersManager* CProfileManager::GetChapters() const
{
    CNimbrelWorld* world = GetWorld();
    return world ? world->GetChaptersManager() : nullptr;
}

// Stores the status as the world's last error code when world data exists, and hands it back
// unchanged so callers can write return Latch(...).
Status CProfileManager::Latch(Status status)
{
    if (m_pWorldData)
        m_pWorldData->lastErrorCode = status;
    return status;
}

void CProfileManager::FreeSlots()
{
    // The names are reached only through the array, so they go before it. m_slotCount must still
    // describe this array here.
    if (m_pSlots)
        for (uint32_t i = 0; i < m_slotCount; ++i)
            UTILS_FREE(m_pSlots[i].name);
    UTILS_FREE(m_pSlots);
    // Clearing the pointer lets the destructor run after Unload without freeing anything twice.
    m_pSlots = nullptr;
}

Status CProfileManager::LoadParameters()
{
    // The setting falls back to kProfileDefaultCount when there are no settings or no such key,
    // and is clamped to 0..255: -3 gives 0, 300 gives 255.
    int32_t count = static_cast<int32_t>(kProfileDefaultCount);
    if (m_pWorldData && m_pWorldData->pAppSettings)
        count = m_pWorldData->pAppSettings->GetInt(u"PROFILES", u"PROFILES_COUNT", count);
    // The slots already allocated keep their count until LoadSlots makes new ones.
    if (!m_pSlots)
        m_slotCount = static_cast<uint32_t>(count < 0 ? 0 : (count > kProfileMaxCount ? kProfileMaxCount : count));
    // Unsigned: -1 is outside too. An index at the count would address no slot.
    if (static_cast<uint32_t>(m_currentIndex) >= m_slotCount)
        m_currentIndex = -1;
    return kStatusOk;
}

Status CProfileManager::Unload()
{
    FreeSlots();
    return kStatusOk;
}

ProfileSlot* CProfileManager::GetSlot(int32_t index)
{
    // Any index IsSlotIndex rejects gives null. Every slot method below relies on this as its
    // range check.
    return IsSlotIndex(index) ? &m_pSlots[index] : nullptr;
}

void CProfileManager::Update()
{
    // Called each frame. Only a current slot with a game in progress gains time.
    ProfileSlot* slot = GetCurrentSlot();
    if (!slot || !slot->gameInProgress)
        return;
    // Marked changed so that the next save writes the new time.
    slot->changed = 1;
    // Without world data the step is zero and the clock stands still.
    ProfileTime_Advance(slot->playTime, m_pWorldData ? m_pWorldData->frameTime : 0.0);
}

Status CProfileManager::LoadSlots()
{
    // The old array and its names are freed first, so slots from an earlier count are not kept.
    FreeSlots();
    if (m_slotCount == 0)
        return kStatusOk;
    m_pSlots = static_cast<ProfileSlot*>(UTILS_CALLOC(m_slotCount, sizeof(ProfileSlot)));
    if (!m_pSlots)
        return Latch(kStatusOutOfMemory);
    for (uint32_t i = 0; i < m_slotCount; ++i) {
        // -1 means no chapter is known. After a failed load, ReadProfileHeader treats any other
        // value as a mismatched but usable slot.
        m_pSlots[i].chapterIndex = -1;
        // A null path reads each slot's own file. Missing or unreadable files still give ok, so
        // the loop stops only on a failure reported by ReadProfileHeader.
        const Status status = ReadProfileHeader(static_cast<int32_t>(i), nullptr);
        if (Failed(status))
            return status;
    }
    return kStatusOk;
}

int32_t CProfileManager::ValidMismatchChapter(int32_t chapter) const
{
    const CChaptersManager* chapters = GetChapters();
    // A chapter is kept only if the chapter table knows it. Any other chapter, or having no table,
    // falls back to chapter 0.
    return chapters && chapters->IsChapter(chapter) ? chapter : 0;
}

Status CProfileManager::BuildProfilePath(int32_t index, const char16_t* path, uint8_t createFolder, char16_t* out)
{
    // out is cleared first, so a failed build leaves an empty string. out must hold kWorldTextSize
    // characters.
    out[0] = 0;
    if (path)
        return UtilsString_Copy(out, kWorldTextSize, path) ? kStatusOk : kStatusFailed;
    CNimbrelWorld* world = GetWorld();
    if (!world)
        return kStatusFailed;
    char16_t name[64];
    // For slot 4 this gives profile_full_4.sav, placed inside the user data folder.
    UtilsString_Format(name, 64, u"profile_%s_%d.sav", u"full", index);
    return world->BuildUserDataPath(name, createFolder, kNimbrelUserFolderWord, out);
}

Status CProfileManager::ReadProfileHeader(int32_t index, const char16_t* path)
{
    // Fills a slot for the menu, calling LoadProfile with 1 where LoadProfileFromFile passes 0.
    // Every outcome except an invalid index returns ok; the result is recorded in the slot's used,
    // mismatched and chapter fields instead.
    ProfileSlot* slot = GetSlot(index);
    if (!slot)
        return kStatusFailed;
    char16_t file[kWorldTextSize];
    // A path that cannot be built is treated like a missing file.
    if (Failed(BuildProfilePath(index, path, 0, file)))
        return kStatusOk;
    UtilsStream_File stream(kStreamRead, file);
    if (Failed(stream.Open()))
        return kStatusOk;   // no file: the slot stays as it is
    // An empty file is a deleted slot, not a damaged one.
    const bool empty = stream.BytesLeft() == 0;
    UtilsStream_ChunkList list(&stream);
    const Status r = LoadProfile(slot, &list, 1, 0);
    // A failure whose low 16 bits are 3 carries a chapter number in its upper bits. Any chapter
    // other than kChapterNone marks the slot mismatched at that chapter, and either way the slot
    // counts as used.
    if (Failed(r) && (static_cast<uint32_t>(r) & 0xFFFF) == 3) {
        // kChapterNone is also the mask, so the number taken out never exceeds it.
        const uint32_t chapter = (static_cast<uint32_t>(r) >> 16) & kChapterNone;
        if (chapter != kChapterNone) {
            slot->chapterIndex = ValidMismatchChapter(static_cast<int32_t>(chapter));
            slot->mismatched = 1;
        }
        slot->used = 1;
    } else if (Succeeded(r)) {
        slot->used = 1;
    } else if (slot->chapterIndex != -1) {
        slot->chapterIndex = ValidMismatchChapter(slot->chapterIndex);
        slot->mismatched = 1;
        slot->used = 1;
    } else {
        // Otherwise the slot shows no game. An empty file is not logged.
        slot->gameInProgress = 0;
        if (!empty && m_pWorldData) {
            // The file and its folder apart, as a failed save names them: the folder keeps the
            // system's form, the separator before the name is the game's own.
            const char16_t* name = file;
            // Scans for the last slash or backslash. For saves/profile_full_0.sav, name points at
            // profile_full_0.sav and the folder is saves, without its separator.
            for (const char16_t* c = file; *c; ++c)
                if (*c == u'/' || *c == u'\\')
                    name = c + 1;
            // With no separator, name equals file and the folder is empty.
            const std::u16string folder(file, name > file ? size_t(name - file - 1) : 0);
            Log(m_pWorldData->logPath, 1,
                u"# CProfileManager::ReadProfileHeader - slot %d: \"%s\" in \"%s\" is damaged and is left out\n",
                index, name, folder.c_str());
        }
    }
    stream.Close();
    return kStatusOk;
}

Status CProfileManager::LoadProfileFromFile(int32_t index, const char16_t* path, uint32_t word)
{
    // Unlike ReadProfileHeader, a bad path or a missing file is an error here. A load failure is
    // returned after the slot is marked mismatched and its chapter is checked against the table.
    ProfileSlot* slot = GetSlot(index);
    if (!slot)
        return kStatusFailed;
    char16_t file[kWorldTextSize];
    if (Failed(BuildProfilePath(index, path, 0, file)))
        return kStatusFailed;
    UtilsStream_File stream(kStreamRead, file);
    if (Failed(stream.Open()))
        return LogAndReturn(kStatusFailed, m_pWorldData ? m_pWorldData->logPath : nullptr, 0,
                            u"ERROR: %S : line=%d\n", __FILE__, __LINE__);
    UtilsStream_ChunkList list(&stream);
    const Status r = LoadProfile(slot, &list, 0, word);
    if (Failed(r)) {
        slot->mismatched = 1;
        slot->chapterIndex = ValidMismatchChapter(slot->chapterIndex);
    }
    stream.Close();
    return r;
}

Status CProfileManager::ResetPlayTime(ProfileSlot* pSlot)
{
    if (pSlot)
        pSlot->playTime = ProfileTime{};
    return kStatusOk;
}

bool CProfileManager::FormatPlayTime(int32_t index, char16_t* buffer)
{
    // Writes (hh:mm:ss) into buffer, which needs 11 characters including the terminator. An
    // invalid index still writes zeros but returns false.
    const ProfileSlot* slot = GetSlot(index);
    uint32_t hours = 0, minutes = 0, seconds = 0;
    if (slot && (slot->gameInProgress || slot->mismatched)) {
        hours = slot->playTime.hours;
        minutes = slot->playTime.minutes;
        // A game in progress adds one second to the truncated count: 89 units show 3 seconds, and
        // 90 units show 4.
        seconds = WholeSeconds(slot->playTime.fraction) + (slot->gameInProgress ? 1 : 0);
    } else if (slot && !IsUnsetTime(slot->lastCompletionTime)) {
        hours = slot->lastCompletionTime.hours;
        minutes = slot->lastCompletionTime.minutes;
        seconds = WholeSeconds(slot->lastCompletionTime.fraction);
    }
    // One carry each, in bytes, as the menu has always shown them.
    if (seconds > 59) {
        // For example, 59 seconds plus that extra second make 60: this shows 00 and carries one
        // minute, which may in turn carry into the hours.
        seconds -= 60;
        ++minutes;
    }
    if (minutes > 59) {
        minutes -= 60;
        ++hours;
    }
    UtilsString_Format(buffer, 11, u"(%02d:%02d:%02d)", static_cast<int>(hours & 0xFF),
                       static_cast<int>(minutes & 0xFF), static_cast<int>(seconds & 0xFF));
    return slot != nullptr;
}

bool CProfileManager::AreAllSlotsEmpty()
{
    // Also true when there is no array, so a count of 0 reads as all empty.
    for (uint32_t i = 0; m_pSlots && i < m_slotCount; ++i)
        if (m_pSlots[i].used)
            return false;
    return true;
}

bool CProfileManager::IsNewGameSlot(int32_t index)
{
    const ProfileSlot* slot = GetSlot(index);
    // An invalid index, an unused slot, a slot with no game in progress or a mismatched slot all
    // start a new game instead of resuming.
    return !slot || !slot->used || !slot->gameInProgress || slot->mismatched;
}

bool CProfileManager::CanResumeAfterMismatch(int32_t index)
{
    const ProfileSlot* slot = GetSlot(index);
    // Resuming needs a mismatched slot with a game in progress, a known chapter and
    // chaptersFlagCopy set.
    return slot && slot->chaptersFlagCopy && slot->gameInProgress && slot->mismatched && slot->chapterIndex != -1;
}

Status CProfileManager::OnGameCompleted(int32_t index, uint8_t save)
{
    ProfileSlot* slot = GetSlot(index);
    if (!slot)
        return kStatusFailed;
    // The slot goes back to chapter 0 with one more completed game.
    slot->gameInProgress = 0;
    slot->chapterIndex = 0;
    ++slot->completedGames;
    // Without a chapter table the level stays where it is.
    const CChaptersManager* chapters = GetChapters();
    if (const ChapterEntry* first = chapters ? chapters->GetChapter(0) : nullptr)
        slot->levelObjectIndex = first->firstLevel;
    // The time of this game becomes the last completion time; a game longer than the one
    // before also starts the clock again.
    const bool longer = ProfileTime_Compare(slot->playTime, slot->lastCompletionTime) > 0;
    slot->lastCompletionTime = slot->playTime;
    if (longer)
        ResetPlayTime(slot);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The date is set only when the local time can be read; otherwise the previous completion date
    // stays. tm_mon counts from 0, so a tm_mon of 2 becomes month 3.
    if (Platform_LocalTime(now, &local)) {
        slot->completionDate.second = static_cast<uint8_t>(local.tm_sec);
        slot->completionDate.minute = static_cast<uint8_t>(local.tm_min);
        slot->completionDate.hour = static_cast<uint8_t>(local.tm_hour);
        slot->completionDate.day = static_cast<uint16_t>(local.tm_mday);
        slot->completionDate.month = static_cast<uint8_t>(local.tm_mon + 1);
        slot->completionDate.year = static_cast<uint16_t>(local.tm_year + 1900);
    }
    // Changed first, so that the save below writes it.
    slot->changed = 1;
    // A failed save is logged and reported, but the slot in memory still shows the game as
    // completed.
    if (save && Failed(SaveProfileToFile(index, nullptr, 0)))
        return LogAndReturn(kStatusFailed, m_pWorldData ? m_pWorldData->logPath : nullptr, 0,
                            u"ERROR: %S : line=%d\n", __FILE__, __LINE__);
    return kStatusOk;
}
