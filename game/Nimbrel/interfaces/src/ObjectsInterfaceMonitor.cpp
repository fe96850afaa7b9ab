// The score monitor's records: their parameters, the score updates, the bounds and the callback,
// and the text each display type shows.
#include "NimbrelInterfaces/CObjectsInterfaceMonitor.h"

#include <cfloat>
#include <cstring>
#include <string>

#include "NimbrelLevels/LevelValues.h"
#include "NimbrelObjects/BuiltinTrace.h"
#include "NimbrelWorld/CNimbrelWorld.h"
#include "NimbrelWorld/ObjectKindTable.h"
#include "Vornel3D_ToolBox/CStringsManager.h"
#include "Vornel3D_ToolBox/CVornelFont.h"
#include "Vornel3D_ToolBox/FontRecords.h"
#include "VornelUtils/UtilsMemory.h"
#include "VornelUtils/UtilsString.h"
#include "VornelUtils/WorldData.h"

namespace {

// The words of "monitor_type", by display type.
constexpr const char* kTypeWords[] = {"score",        "score_count",      "score_multiply",
                                      "score_countdown", "timer_count", "timer_countdown"};
// SetParameters stores a word's index in this array as the record's display type, so the order of
// kTypeWords must match the type values that HoldsScore and Format test.
constexpr uint32_t kTypeWordCount = sizeof kTypeWords / sizeof kTypeWords[0];

// The callback's arguments: the leading 0, the monitor's name and the event word.
constexpr uint32_t kCallbackArguments = 0x30000441u;
// CallBack passes both words unchanged to CallScriptFunction.
constexpr uint32_t kCallbackMask = 0x0FFFFFFFu;

// A null text never matches, so a missing word or value falls through every comparison in this
// file.
bool Is(const char* text, const char* word) { return text && std::strcmp(text, word) == 0; }

// The types that hold a score: the timers never change their text or reach a bound.
bool HoldsScore(uint32_t type) { return type <= kMonitorScoreCountdown; }

}  // namespace

// No record exists yet: MakeRecord creates the array and each level's record on the first
// SetParameters for that level.
CObjectsInterfaceMonitor::CObjectsInterfaceMonitor(WorldData* pWorldData, uint32_t objectNumber, uint32_t constructWord)
    : CObjectsInterface(pWorldData, objectNumber, constructWord)
{
    m_typeCode = kObjectKindMonitor;
}

CObjectsInterfaceMonitor::~CObjectsInterfaceMonitor()
{
    // Frees each level's callback name and record, then the pointer array.
    FreeRecords();
}

// Resetting the count to 0 makes the next MakeRecord allocate a fresh array sized to the scene
// object count at that time.
void CObjectsInterfaceMonitor::FreeRecords()
{
    for (uint32_t i = 0; i < m_recordCount; ++i)
        if (MonitorRecord* record = m_ppRecords[i]) {
            UTILS_FREE(record->pCallback);
            UTILS_FREE(record);
        }
    UTILS_FREE(m_ppRecords);
    m_ppRecords = nullptr;
    m_recordCount = 0;
}

Status CObjectsInterfaceMonitor::Release()
{
    // The records go before the base release runs.
    FreeRecords();
    return CObjectsInterface::Release();
}

// Returns the level's record and creates it on first use; a record that already exists comes back
// unchanged with its parameters. For example, with 3 scene objects, level 5 gives kStatusFailed
// and a null record.
MonitorRecord* CObjectsInterfaceMonitor::MakeRecord(uint32_t level, Status* pStatus)
{
    *pStatus = kStatusOk;
    if (!m_ppRecords) {
        const uint32_t count = SceneObjectCount();
        // At least one slot is allocated so a zero object count still yields an array, but
        // m_recordCount stays 0 and every level is then refused below.
        m_ppRecords = static_cast<MonitorRecord**>(UTILS_CALLOC(count ? count : 1, sizeof(MonitorRecord*)));
        if (!m_ppRecords) {
            *pStatus = OutOfMemory();
            return nullptr;
        }
        m_recordCount = count;
    }
    if (level >= m_recordCount) {
        *pStatus = kStatusFailed;
        return nullptr;
    }
    if (!m_ppRecords[level]) {
        auto* record = static_cast<MonitorRecord*>(UTILS_CALLOC(1, sizeof(MonitorRecord)));
        if (!record) {
            *pStatus = OutOfMemory();
            return nullptr;
        }
        // The losing score is the smallest positive float: a score that falls to 0 has lost.
        record->maximum = FLT_MAX;
        record->minimum = FLT_MIN;
        record->displayType = kMonitorNothing;
        m_ppRecords[level] = record;
    }
    return m_ppRecords[level];
}

// The level's record is created even for a word this method does not know, and such a word returns
// kStatusOk without changing anything.
Status CObjectsInterfaceMonitor::SetParameters(uint32_t level, const char* word, const char* value)
{
    Status status = kStatusOk;
    MonitorRecord* record = MakeRecord(level, &status);
    if (!record)
        return status;
    // An unmatched type word is traced and fails, and the display type stays as it was.
    if (Is(word, "monitor_type")) {
        for (uint32_t type = 0; type < kTypeWordCount; ++type)
            if (Is(value, kTypeWords[type])) {
                record->displayType = type;
                return kStatusOk;
            }
        NoTrace("invalid monitor type %s", value ? value : "");
        return kStatusFailed;
    }
    if (Is(word, "callback_events")) {
        // The copy is made before the old name is freed, so a failed allocation keeps the old
        // callback; a null value clears the callback.
        char* copy = value ? UtilsString_DupA(value) : nullptr;
        if (value && !copy)
            return OutOfMemory();
        UTILS_FREE(record->pCallback);
        record->pCallback = copy;
    } else if (Is(word, "set_score_to_win")) {
        // The new bounds take effect at the next score update: the current value is not checked
        // against them here.
        record->maximum = TokenFloat(value);
    } else if (Is(word, "set_score_to_lose")) {
        record->minimum = TokenFloat(value);
    }
    return kStatusOk;
}

// Records are only looked up here, never created, so a level that never received a parameter
// fails. The text is empty only until the first Format, so the first update always formats even
// when the score is unchanged: a new record has lastScore 0, and set_score 0 still writes "0".
Status CObjectsInterfaceMonitor::Update(uint32_t level, const char* command, float score)
{
    MonitorRecord* record = level < m_recordCount ? m_ppRecords[level] : nullptr;
    if (!record)
        return kStatusFailed;
    const bool empty = record->text[0] == 0;
    if (Is(command, "set_score")) {
        if (score == record->lastScore && !empty)
            return kStatusOk;
        record->value = record->lastScore = score;
    } else if (Is(command, "add_score")) {
        if (score == 0.0f && !empty)
            return kStatusOk;
        record->value += score;
        record->lastScore = record->value;
    } else if (Is(command, "set_timer") || Is(command, "start_timer") || Is(command, "stop_timer") ||
               Is(command, "pause_timer")) {
        // Timer commands are accepted but change neither the value nor the text.
        return kStatusOk;
    } else {
        return kStatusFailed;
    }
    // The bounds are checked before formatting, so the text shows the value after any clamp.
    const Status status = CheckBounds(level, *record);
    // The callback may have replaced this level's records: look again.
    if (MonitorRecord* now = level < m_recordCount ? m_ppRecords[level] : nullptr)
        Format(*now);
    // A failed callback is still reported after the text has been formatted.
    return Failed(status) ? status : kStatusOk;
}

// The maximum is tested first, so a value that meets both bounds reports only
// on_max_score_reached. For example, with a maximum of 10, a value of 12 becomes 10 and the max
// event fires. The value is left at the bound, so each later change that reaches the bound again
// fires the event again.
Status CObjectsInterfaceMonitor::CheckBounds(uint32_t level, MonitorRecord& record)
{
    if (!HoldsScore(record.displayType))
        return kStatusOk;
    const char* event = nullptr;
    if (record.value >= record.maximum) {
        record.value = record.maximum;
        event = "on_max_score_reached";
    } else if (record.value <= record.minimum) {
        record.value = record.minimum;
        event = "on_min_score_reached";
    }
    return event ? CallBack(level, record, event) : kStatusOk;
}

// No call is made when the record has no callback name or the level has no scene object.
Status CObjectsInterfaceMonitor::CallBack(uint32_t level, const MonitorRecord& record, const char* event)
{
    CObjectsBase* target = SceneObject(level);
    if (!record.pCallback || !target)
        return kStatusOk;
    // The function may set another callback, freeing this name, while it runs.
    const std::string name = record.pCallback;
    uintptr_t arguments[3] = {0, reinterpret_cast<uintptr_t>(m_pName ? m_pName : ""),
                              reinterpret_cast<uintptr_t>(event)};
    const Status status = target->CallScriptFunction(name.c_str(), kCallbackMask, 0, arguments, kCallbackArguments);
    // kStatusWait counts as success; any other failure is turned into kStatusFailed.
    return Failed(status) && status != kStatusWait ? kStatusFailed : kStatusOk;
}

// For example, a countdown with maximum 10 and value 3 shows "7/10". Timer and unknown types keep
// their text and skip the character remap.
void CObjectsInterfaceMonitor::Format(MonitorRecord& record)
{
    const int32_t value = TruncateToInt32(record.value), maximum = TruncateToInt32(record.maximum);
    switch (record.displayType) {
    case kMonitorScore:
        UtilsString_Format(record.text, kMonitorTextLength, u"%d", value);
        break;
    case kMonitorScoreCount:
        UtilsString_Format(record.text, kMonitorTextLength, u"%d/%d", value, maximum);
        break;
    case kMonitorScoreMultiply:
        UtilsString_Format(record.text, kMonitorTextLength, u"%d x", value);
        break;
    case kMonitorScoreCountdown:
        UtilsString_Format(record.text, kMonitorTextLength, u"%d/%d", TruncateToInt32(record.maximum - record.value),
                           maximum);
        break;
    default:
        return;
    }
    // A charset font draws its own codes.
    auto* world = m_pWorldData ? dynamic_cast<CNimbrelWorld*>(m_pWorldData->pWorld) : nullptr;
    const CVornelFont* font = world ? world->GetMainFont() : nullptr;
    // Characters are remapped only when the main font is a charset font and the world has a
    // strings manager.
    if (font && font->GetFontType() == kFontCharset)
        if (const CStringsManager* strings = world->GetStringsManager())
            strings->RemapChars(record.text);
}

// ---- words -------------------------------------------------------------------------------------

Status CObjectsInterfaceMonitor::setObjectParameters(ScriptBuiltinCall& call)
{
    // Only monitor_item_name is handled; any other word returns kStatusDoneStoreResult and changes
    // nothing.
    if (!Is(call.Text(0), "monitor_item_name"))
        return kStatusDoneStoreResult;
    // A missing name is treated as an unknown element.
    const int32_t element = call.Text(1) ? FindElementByName(call.Text(1)) : -1;
    if (element < 0) {
        TraceCall(call, kTraceError, "unknown monitor item %s", call.Text(1) ? call.Text(1) : "");
        return kStatusFailed;
    }
    m_monitorElement = element;
    return kStatusDoneStoreResult;
}

// The monitor answers no parameter query.
Status CObjectsInterfaceMonitor::getObjectParameters(ScriptBuiltinCall&) { return kStatusFailed; }

// Setup needs monitor_item_name to have named an element.
Status CObjectsInterfaceMonitor::CheckSetup() { return m_monitorElement < 0 ? kStatusFailed : kStatusOk; }

Status CObjectsInterfaceMonitor::ReloadElementInfos()
{
    const Status status = CObjectsInterface::ReloadElementInfos();
    // After a reload, CheckSetup fails until monitor_item_name names an element again.
    m_monitorElement = -1;
    // The element infos are read again for a new game or a profile: no score of the game before
    // is kept (a profile's are read back after).
    FreeRecords();
    return status;
}
