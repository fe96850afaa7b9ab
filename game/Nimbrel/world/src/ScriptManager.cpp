// The script manager: contexts, handler entries, calls by name and the queue of results that
// continue waiting calls.
#include <new>
#include <string>

#include "NimbrelScript/ScriptHost.h"
#include "NimbrelScript/ScriptRun.h"
#include "NimbrelScript/ScriptStatus.h"
#include "NimbrelManagers/CTimerManager.h"
#include "NimbrelWorld/CCommandListManager.h"
#include "NimbrelWorld/CNimbrelWorld.h"
#include "NimbrelWorld/CScriptManager.h"
#include "NimbrelWorld/ScriptCommonBuiltins.h"
#include "VornelUtils/UtilsLog.h"
#include "VornelUtils/UtilsMemory.h"
#include "VornelUtils/UtilsString.h"
#include "VornelUtils/UtilsTimer.h"
#include "VornelUtils/WorldData.h"

const ScriptEventRow* ObjectEventTable()
{
    // IsRunningEvent compares a handler's name with the name at an event's position, so the row
    // order here is the event numbering.
    static const ScriptEventRow kEvents[kScriptEventCount] = {
        {"OnDepedencies", 0x00000004u}, {"OnStart", 0x0FFFFFFFu}, {"OnRun", 0x1FFFFFFFu},
        {"OnFocus", 0x0FFFFFFFu},       {"OnShow", 0x0FFFFFFFu},  {"OnHide", 0x0FFFFFFFu},
        {"OnCheatCodes", 0x0FFFFFFFu},  {"OnReceiveMessage", 0x0FDFFFFFu},
    };
    return kEvents;
}

CScriptManager::CScriptManager(WorldData* pWorldData) : CManagedObject(pWorldData) {}

CScriptManager::~CScriptManager()
{
    // Unload frees the queued results and every context, so nothing the manager made outlives it.
    Unload();
}

CNimbrelWorld* CScriptManager::GetWorld() const
{
    // dynamic_cast gives null for any other kind of world, and every caller checks for that.
    return m_pWorldData ? dynamic_cast<CNimbrelWorld*>(m_pWorldData->pWorld) : nullptr;
}

bool CScriptManager::IsActivated(uint32_t objectNumber)
{
    // The main script's object number is always active. Any other object needs a world that
    // reports it activated.
    if (objectNumber == kMainScriptObject)
        return true;
    CNimbrelWorld* world = GetWorld();
    return world && world->IsObjectActivated(objectNumber);
}

void CScriptManager::RequestExtraUpdate()
{
    if (m_pWorldData && m_pWorldData->pTimer)
        m_pWorldData->pTimer->RequestExtraUpdate();
}

ScriptContext* CScriptManager::ContextOf(CScriptBase* script) const
{
    if (!script)
        return nullptr;
    // Looked up by the script's own index and accepted only if the context still points back at
    // that script. A slot that RemoveContext has cleared gives null.
    ScriptContext* context = GetContext(script->GetContextIndex()) ? m_contexts[script->GetContextIndex()] : nullptr;
    return context && context->script == script ? context : nullptr;
}

// ---- life ------------------------------------------------------------------------------------

Status CScriptManager::Init()
{
    // The main script is created once; later calls only load it again.
    if (!m_pMainScript) {
        if (!CreateScript(kMainScriptObject, nullptr)) {
            if (m_pWorldData)
                m_pWorldData->lastErrorCode = kStatusOutOfMemory;
            return kStatusOutOfMemory;
        }
    }
    return LoadMainScript();
}

Status CScriptManager::Load()
{
    // A loaded main script makes Load do nothing; otherwise Load runs the whole Init.
    return m_pMainScript && m_pMainScript->IsLoaded() ? kStatusOk : Init();
}

Status CScriptManager::LoadMainScript()
{
    WorldData* w = m_pWorldData;
    if (!m_pMainScript || !w || !w->pGame)
        return kStatusFailed;
    char16_t name[kWorldTextSize];
    UtilsString_Format(name, kWorldTextSize, u"%S_main.script", w->pGame->constructBaseName);
    if (Succeeded(m_pMainScript->LoadFromPack(name)))
        return kStatusOk;
    // The player sees what went wrong in the error box: the script's own message when it has one.
    char16_t text[kScriptErrorTextSize];
    m_pMainScript->GetLastError(text);
    if (text[0])
        UtilsString_Copy(w->lastErrorText, kWorldTextSize, text);
    else
        UtilsString_Format(w->lastErrorText, kWorldTextSize, u"Missing file: %s", name);
    return kStatusFailed;
}

void CScriptManager::DeleteContext(ScriptContext* context)
{
    // Handlers go first, then the script, then the record. The caller clears or empties the vector
    // slot that held this context.
    FreeHandlers(context);
    delete context->script;
    delete context;
}

Status CScriptManager::Unload()
{
    // Queued results refer to contexts by index, so they go first. RemoveCurrent unlinks the
    // record and yields the next one.
    for (void* p = m_pending.GetFirst(); p; p = m_pending.RemoveCurrent(0))
        delete static_cast<ScriptPendingResult*>(p);
    // Object scripts run in the main script's VM: they go first.
    for (size_t i = m_contexts.size(); i-- > 0;)
        if (m_contexts[i])
            DeleteContext(m_contexts[i]);
    m_contexts.clear();
    // The main script was among the contexts deleted above, so only the pointer is cleared.
    m_pMainScript = nullptr;
    return kStatusOk;
}

CScriptBaseKest* CScriptManager::CreateScript(uint32_t objectNumber, CScriptBase* pSharedScript)
{
    // This table lines up with ScriptCommonBuiltins by position: handler i serves builtin i.
    static const ScriptBuiltinHandler kHandlers[kScriptCommonBuiltinCount] = {
        HandleTrace, HandleAssert, HandleRandomFloat, HandleRandomLong, HandleCommand, HandleSendObjectMessage};
    auto* script = new (std::nothrow)
        CScriptBaseKest(m_pWorldData, objectNumber, static_cast<uint32_t>(m_contexts.size()), pSharedScript);
    if (!script)
        return nullptr;
    // A failed registration stops the loop; the script is then deleted and no context is added.
    bool made = Succeeded(script->CreateModule());
    const ScriptCommonBuiltin* builtins = ScriptCommonBuiltins();
    for (uint32_t i = 0; made && i < kScriptCommonBuiltinCount; ++i)
        made = Succeeded(RegisterFunction(script, builtins[i].prototype, builtins[i].name, this, kHandlers[i],
                                          builtins[i].code));
    // The context starts with current -1, no handlers, and zero in its two remaining fields.
    auto* context = made ? new (std::nothrow) ScriptContext{script, -1, {}, 0, 0} : nullptr;
    if (!context) {
        delete script;
        return nullptr;
    }
    m_contexts.push_back(context);
    // The first script of its own made for no object is the main script.
    if (objectNumber == kMainScriptObject && !pSharedScript && !m_pMainScript)
        m_pMainScript = script;
    return script;
}

Status CScriptManager::RegisterFunction(CScriptBase* script, const char*, const char* name, void* object,
                                        ScriptBuiltinHandler handler, uint32_t code)
{
    if (!script)
        return kStatusFailed;
    // The prototype argument is not used. The handler travels as an integer, and CallAdapter is
    // what the script calls, with the argument code packed by ScriptPackArgumentCode.
    return script->RegisterFunction(name, nullptr, object, reinterpret_cast<uintptr_t>(handler), CallAdapter,
                                    ScriptPackArgumentCode(code));
}

// ---- handlers --------------------------------------------------------------------------------

void CScriptManager::FreeHandler(ScriptContext* context, uint32_t index)
{
    ScriptHandlerEntry* entry = context->handlers[index];
    if (!entry)
        return;
    UTILS_FREE(entry->name);
    delete entry;
    // The slot is nulled rather than erased, so the other indices stay valid; commands, timers and
    // queued results refer to handlers by these indices.
    context->handlers[index] = nullptr;
}

void CScriptManager::FreeHandlers(ScriptContext* context)
{
    for (uint32_t i = 0; i < context->handlers.size(); ++i)
        FreeHandler(context, i);
    context->handlers.clear();
    // current -1 means no handler is running in this context.
    context->current = -1;
}

void CScriptManager::DropPending(uint32_t contextIndex, int64_t handlerIndex)
{
    // Update may stand on a record it is delivering; that one is never removed here.
    FIFONode* cursor = m_pending.GetCurrentNode();
    for (void* p = m_pending.GetFirst(); p;) {
        auto* record = static_cast<ScriptPendingResult*>(p);
        if (!record->delivering && record->contextIndex == contextIndex &&
            (handlerIndex < 0 || record->handlerIndex == handlerIndex)) {
            delete record;
            // RemoveCurrent already moves on, so this branch must not also call GetNext.
            p = m_pending.RemoveCurrent(0);
        } else {
            p = m_pending.GetNext();
        }
    }
    m_pending.SetCurrentNode(cursor);
}

int32_t CScriptManager::FindHandler(CScriptBase* script, const char* name, uint8_t reuse, uint8_t persistent)
{
    // With reuse, an existing entry is returned as it is. Otherwise the old entry, its waiting
    // call, its commands, timers and queued results are removed, and a new entry is made.
    ScriptContext* context = ContextOf(script);
    if (!context || !name)
        return -1;
    int32_t found = -1;
    for (uint32_t i = 0; i < context->handlers.size() && found < 0; ++i)
        if (context->handlers[i] && StringCompareA(context->handlers[i]->name, name) == 0)
            found = static_cast<int32_t>(i);
    if (found >= 0) {
        if (reuse)
            return found;
        // A fresh call of a function that is still waiting ends the old call and what it waits for.
        if (Failed(script->StopFunction(name)))
            return -1;
        CNimbrelWorld* world = GetWorld();
        if (CCommandListManager* commands = world ? world->GetCommandListManager() : nullptr)
            commands->RemoveCommandByFunctionIndex(script->GetObjectNumber(), kCommandResumeWait, kCommandEventFade,
                                                   static_cast<uint32_t>(found));
        if (CTimerManager* timers = world ? world->GetTimerManager() : nullptr)
            timers->RemoveTimersByKey(script->GetObjectNumber(), static_cast<uint32_t>(found));
        FreeHandler(context, static_cast<uint32_t>(found));
        DropPending(script->GetContextIndex(), found);
    }
    // The entry takes the script's current event mask. Its serial starts at 0 and is set below.
    auto* entry = new (std::nothrow) ScriptHandlerEntry{UtilsString_DupA(name), script->GetEventMask(), persistent, 0};
    if (!entry || !entry->name) {
        if (entry)
            UTILS_FREE(entry->name);
        delete entry;
        return -1;
    }
    // Serials come from the same counter as queued results, so each is unique. This lets CallEntry
    // tell a replacement in the same slot from the entry it called.
    entry->serial = ++m_serial;
    // The first free slot is reused, so a new handler can take a freed handler's index. That is
    // why the old index's queued results were dropped above.
    for (uint32_t i = 0; i < context->handlers.size(); ++i)
        if (!context->handlers[i]) {
            context->handlers[i] = entry;
            return static_cast<int32_t>(i);
        }
    context->handlers.push_back(entry);
    return static_cast<int32_t>(context->handlers.size() - 1);
}

bool CScriptManager::EndCall(ScriptContext* context)
{
    // Returns true when the context was removed during the call, and then the caller must not
    // touch it. The last call to end deletes it.
    --context->calls;
    if (!context->removed)
        return false;
    if (!context->calls)
        DeleteContext(context);
    return true;
}

Status CScriptManager::CallEntry(ScriptContext* context, uint32_t index, uint8_t reuse, uintptr_t* arguments,
                                 uint32_t argumentCode, uint32_t resumeValue, bool keep, bool stoppedKeeps)
{
    // The call may free the entry: what is needed of it afterwards is copied first.
    const ScriptHandlerEntry* entry = context->handlers[index];
    const std::string name = entry->name;
    const uint64_t serial = entry->serial;
    // Persistent entries, calls that wait and, when stoppedKeeps is set, calls whose caller was
    // stopped all keep their entry after the call.
    keep = keep || entry->persistent;
    // Counting the call makes a RemoveContext during it defer deletion to EndCall.
    ++context->calls;
    const Status status = context->script->Call(name.c_str(), reuse, index, arguments, argumentCode, resumeValue);
    // A handler written with another number of parameters than the game passes never runs; the
    // script itself cannot tell.
    if (status == kScriptArgumentCount)
        Log(m_pWorldData ? m_pWorldData->logPath : nullptr, 1,
            u"# CScriptManager::CallFunction failed! invalid parameters count in \"%S\" (%u given)\n", name.c_str(),
            ScriptArgumentCount(argumentCode) - 1);
    keep = keep || status == kStatusWait || (stoppedKeeps && status == kScriptCallerStopped);
    // Only the entry this call ran: the call may have restarted its own object meanwhile.
    if (!EndCall(context) && !keep && index < context->handlers.size() && context->handlers[index] &&
        context->handlers[index]->serial == serial)
        FreeHandler(context, index);
    RequestExtraUpdate();
    return status;
}

Status CScriptManager::CallFunction(CScriptBase* script, const char* name, uint8_t reuse, uintptr_t* arguments,
                                    uint32_t argumentCode, uint32_t resumeValue)
{
    // Passes persistent 0, so a fresh entry lasts beyond the call only if the call waits or is
    // stopped.
    const int32_t index = FindHandler(script, name, reuse, 0);
    if (index < 0)
        return kStatusFailed;
    return CallEntry(ContextOf(script), static_cast<uint32_t>(index), reuse, arguments, argumentCode, resumeValue,
                     false, true);
}

Status CScriptManager::CallHandlerByIndex(CScriptBase* script, uint32_t handlerIndex, uint8_t keep,
                                          uintptr_t* arguments, uint32_t argumentCode, uint32_t resumeValue)
{
    ScriptContext* context = ContextOf(script);
    if (!context)
        return kStatusFailed;
    // A handler that is gone, whether freed or out of range, is not an error: nothing runs and the
    // result is ok.
    if (handlerIndex >= context->handlers.size() || !context->handlers[handlerIndex])
        return kStatusOk;
    // reuse is 1 because the entry at this index already exists.
    return CallEntry(context, handlerIndex, 1, arguments, argumentCode, resumeValue, keep != 0, false);
}

Status CScriptManager::RestartContext(CScriptBase* script)
{
    // Every call of the instance stops; its handlers and queued results go with them.
    if (!ContextOf(script) || Failed(script->StopFunction("")))
        return kStatusFailed;
    return ResetContext(script);
}

Status CScriptManager::RemoveContext(CScriptBase* script)
{
    ScriptContext* context = ContextOf(script);
    if (!context)
        return kStatusFailed;
    // An instance whose VM other scripts run in goes after them.
    for (ScriptContext* other : m_contexts)
        if (other && other->script->GetSharedScript() == script)
            return kStatusFailed;
    DropPending(script->GetContextIndex(), -1);
    // The slot is nulled rather than erased, which keeps every other script's context index valid.
    m_contexts[script->GetContextIndex()] = nullptr;
    if (script == m_pMainScript)
        m_pMainScript = nullptr;
    if (context->calls) {
        // Its script is running: the instance goes when the call returns.
        context->removed = 1;
        FreeHandlers(context);
        return kStatusOk;
    }
    DeleteContext(context);
    return kStatusOk;
}

Status CScriptManager::ResetContext(CScriptBase* script)
{
    // Unlike RestartContext, this does not stop running calls.
    ScriptContext* context = ContextOf(script);
    if (!context)
        return kStatusFailed;
    // Results queued for the old handlers would reach whatever takes their slots next.
    DropPending(script->GetContextIndex(), -1);
    FreeHandlers(context);
    return kStatusOk;
}

void CScriptManager::ClearHandlers()
{
    // Drops every queued result except one being delivered, then every context's handlers. The
    // contexts and scripts themselves stay.
    for (void* p = m_pending.GetFirst(); p;) {
        auto* record = static_cast<ScriptPendingResult*>(p);
        if (record->delivering) {
            p = m_pending.GetNext();
        } else {
            delete record;
            p = m_pending.RemoveCurrent(0);
        }
    }
    for (ScriptContext* context : m_contexts)
        if (context)
            FreeHandlers(context);
}

bool CScriptManager::IsRunningEvent(CScriptBase* script, uint32_t event)
{
    const ScriptContext* context = ContextOf(script);
    // True only while the context's current handler, which Update sets during a delivery, has this
    // event's name.
    if (!context || event >= kScriptEventCount || context->current < 0)
        return false;
    const uint32_t current = static_cast<uint32_t>(context->current);
    return current < context->handlers.size() && context->handlers[current] &&
           StringCompareA(context->handlers[current]->name, ObjectEventTable()[event].name) == 0;
}

// ---- the queue of results ---------------------------------------------------------------------

Status CScriptManager::QueueResult(CScriptBase* script, uint32_t handlerIndex, uint32_t value)
{
    if (!ContextOf(script))
        return kStatusFailed;
    return Enqueue(script->GetContextIndex(), handlerIndex, value);
}

Status CScriptManager::Enqueue(uint32_t contextIndex, uint32_t handlerIndex, uint32_t value)
{
    auto* record = new (std::nothrow) ScriptPendingResult{0, contextIndex, handlerIndex, value, 0};
    if (!record || Failed(m_pending.Add(record, 0))) {
        delete record;
        // A wait whose result is lost would never end: the caller must know.
        if (m_pWorldData)
            m_pWorldData->lastErrorCode = kStatusOutOfMemory;
        return kStatusOutOfMemory;
    }
    // A serial above the value Update took at its start shows that the record was queued during
    // that pass, so it waits for the next one.
    record->serial = ++m_serial;
    return kStatusOk;
}

void CScriptManager::Update()
{
    // Results queued by the calls below wait for the next frame.
    const uint64_t last = m_serial;
    // Each queued result goes to the handler it names through a call with reuse 1 and the value as
    // resume value. Records of inactive objects stay queued for a later frame.
    for (void* p = m_pending.GetFirst(); p;) {
        auto* record = static_cast<ScriptPendingResult*>(p);
        // A nested frame (a progress bar drawn from inside a call) leaves its caller's record alone.
        if (record->delivering || record->serial > last) {
            p = m_pending.GetNext();
            continue;
        }
        // An index out of range, or a cleared slot, leaves context null, and the record is dropped
        // below.
        ScriptContext* context = record->contextIndex < m_contexts.size() ? m_contexts[record->contextIndex] : nullptr;
        if (context && !IsActivated(context->script->GetObjectNumber())) {
            p = m_pending.GetNext();
            continue;
        }
        // The call may move the list's cursor, so the node is saved; SetCurrentNode below returns
        // to this record before it is removed.
        FIFONode* node = m_pending.GetCurrentNode();
        const uint32_t index = record->handlerIndex;
        if (context && index < context->handlers.size() && context->handlers[index]) {
            // The mark makes DropPending, ClearHandlers and nested Updates leave this record alone
            // while its call runs.
            record->delivering = 1;
            const ScriptHandlerEntry* entry = context->handlers[index];
            const std::string name = entry->name;
            CScriptBaseKest* script = context->script;
            const uint32_t mask = script->GetEventMask();
            context->current = static_cast<int32_t>(index);
            // During the call the mask is the entry's own flags plus kScriptResumeMask. The old
            // mask comes back afterwards unless the context was removed.
            script->SetEventMask(entry->flags | kScriptResumeMask);
            // Held across the call: a context removed meanwhile goes once it is over.
            ++context->calls;
            // The status is not used: the record is spent whatever the call returns.
            CallFunction(script, name.c_str(), 1, nullptr, 0, record->value);
            if (!EndCall(context)) {
                context->current = -1;
                script->SetEventMask(mask);
            }
        }
        // A record whose context or handler is gone is simply dropped.
        m_pending.SetCurrentNode(node);
        delete record;
        p = m_pending.RemoveCurrent(0);
    }
}

// ---- the main script's functions --------------------------------------------------------------

Status CScriptManager::CallMainFunction(const char* name)
{
    // A missing function fails without making any call.
    if (!m_pMainScript || !m_pMainScript->HasFunction(name))
        return kStatusFailed;
    // kScriptNoResume makes this a plain call rather than a continuation.
    const Status status = CallFunction(m_pMainScript, name, 1, nullptr, 0, kScriptNoResume);
    // A call that waits (a level being chosen) or was stopped has run as far as it may.
    return Failed(status) && status != kStatusWait && status != kScriptCallerStopped ? kStatusFailed : kStatusOk;
}

Status CScriptManager::RunMain()
{
    const Status status = CallMainFunction("main");
    // The status is returned unchanged. Only the error box text is set here: the script's own
    // error, or the missing main text when it has none.
    if (Failed(status) && m_pWorldData) {
        char16_t text[kScriptErrorTextSize] = {};
        if (m_pMainScript)
            m_pMainScript->GetLastError(text);
        UtilsString_Copy(m_pWorldData->lastErrorText, kWorldTextSize,
                         text[0] ? text : u"The main script has no function \"main\"");
    }
    return status;
}

Status CScriptManager::OnStart()
{
    return CallMainFunction("OnStart");
}

Status CScriptManager::OnEnableTutorial()
{
    return CallMainFunction("OnEnableTutorial");
}

Status CScriptManager::OnDisableTutorial()
{
    return CallMainFunction("OnDisableTutorial");
}
