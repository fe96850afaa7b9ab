// vornel profile dump: every chunk of a profile file, and the profile's own chunks and the
// scene objects' decoded by the game's readers.
#include "Commands.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <cstring>
#include <string>

#include "NimbrelManagers/CEasedAnimators.h"
#include "NimbrelManagers/CFadeManager.h"
#include "NimbrelManagers/CPopupManager.h"
#include "NimbrelManagers/CToolboxManager.h"
#include "NimbrelManagers/CSplashscreens.h"
#include "NimbrelManagers/CTimerManager.h"
#include "NimbrelObjects/ObjectProfile.h"
#include "NimbrelWorld/CCommandListManager.h"
#include "NimbrelWorld/CObjectiveManager.h"
#include "NimbrelWorld/CObjectsManager.h"
#include "NimbrelWorld/CScriptManager.h"
#include "NimbrelWorld/ProfileChunks.h"
#include "ProfileManagerDump.h"
#include "ProfileObjectDump.h"
#include "VornelUtils/UtilsMemory.h"
#include "VornelUtils/UtilsStream_Chunk.h"
#include "VornelUtils/UtilsStream_ChunkList.h"
#include "VornelUtils/UtilsStream_File.h"
#include "VornelUtils/UtilsStream_Static.h"
#include "VornelUtils/UtilsString.h"
#include "VornelUtils/WorldData.h"

namespace {

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// The text ready for one more line of a chunk's decoded text.
std::string& NextLine(std::string& text)
{
    // The first decoded line goes in as it is; each later one starts on a new line with two
    // spaces. Print only decodes top-level chunks, whose indent is empty, so it prints every line
    // after the same two spaces and the lines line up.
    if (!text.empty())
        text += "\n  ";
    return text;
}

// The objects manager's seven interface indices.
bool DescribeInterfaces(UtilsStream_Chunk* chunk, std::string& line)
{
    // The payload holds one 4-byte signed index for each role, in this order. A short read returns
    // false, and Print then reports the chunk as cut short.
    static const char* const kRoles[kInterfaceRoleCount] = {"menu",     "labels", "popups", "tool box",
                                                            "tutorial", "hint",   "effects"};
    for (uint32_t i = 0; i < kInterfaceRoleCount; ++i) {
        int32_t index = 0;
        if (!chunk->Read(&index, 4, 1))
            return false;
        AppendFormat(NextLine(line), "%s object %d", kRoles[i], index);
    }
    return true;
}

// The handler entries of every script context, the queued results and the main script's
// blocks.
bool DescribeScripts(UtilsStream_Chunk* chunk, std::string& line)
{
    ScriptSavedState state;
    // The script manager's own reader parses the contexts and queued results. If it fails, the
    // whole chunk counts as cut short.
    if (Failed(CScriptManager::ReadSavedState(chunk, &state)))
        return false;
    AppendFormat(NextLine(line), "%zu contexts, %zu queued results", state.contexts.size(), state.pending.size());
    // Each context is a list of handler slots. A null slot is printed as free, not skipped, so
    // handler numbers match their slot positions.
    for (size_t c = 0; c < state.contexts.size(); ++c)
        for (size_t h = 0; h < state.contexts[c].size(); ++h) {
            const ScriptHandlerEntry* entry = state.contexts[c][h];
            if (entry)
                AppendFormat(NextLine(line), "context %zu handler %zu \"%s\": flags 0x%X%s", c, h, entry->name, entry->flags,
                           entry->persistent ? ", persistent" : "");
            else
                AppendFormat(NextLine(line), "context %zu handler %zu: free", c, h);
        }
    for (const ScriptPendingResult& record : state.pending)
        AppendFormat(NextLine(line), "queued result: context %u handler %u value %d", record.contextIndex, record.handlerIndex,
                   static_cast<int32_t>(record.value));
    // Only the main-script child is decoded; children with other tags are passed over. Several
    // main-script children would each add a line.
    for (UtilsStream_Chunk* child = chunk->ReadFirstChild(); child; child = chunk->ReadNextChild()) {
        if (child->GetTag() != kProfileTagMainScript)
            continue;
        // Globals: size and bytes; run state: event mask, size and bytes.
        uint32_t globals = 0, mask = 0, run = 0;
        // The globals size is checked against the bytes left before the seek, so the skip cannot
        // move past the payload.
        if (!child->Read(&globals, 4, 1) || globals > child->BytesLeft())
            return false;
        UtilsStream_Static* payload = child->GetInnerStream();
        // The globals are skipped by seeking the inner stream forward from its current position;
        // only their size is shown.
        payload->Seek(payload->Tell() + globals, kSeekStart);
        // The run-state bytes are only checked against the bytes left, not read. Only their size
        // goes into the line.
        if (!child->Read(&mask, 4, 1) || !child->Read(&run, 4, 1) || run > child->BytesLeft())
            return false;
        AppendFormat(NextLine(line), "main script: globals %u bytes, event mask 0x%X, run state %u bytes", globals, mask, run);
    }
    // The result comes from the chunk's last read status instead of true, so a read failure
    // recorded while walking the children still counts.
    return Succeeded(chunk->GetLastReadStatus());
}

// The command list manager's records that are in use.
bool DescribeCommands(UtilsStream_Chunk* chunk, std::string& line)
{
    // The world is declared before the manager, so the manager is destroyed first and never
    // outlives the world it was built with.
    auto world = std::make_unique<WorldData>();
    CCommandListManager commands(world.get());
    // The manager's Load takes a stream, so the chunk is wrapped before it is passed on.
    ChunkStream stream(chunk);
    if (Failed(commands.Load(&stream)))
        return false;
    AppendFormat(NextLine(line), "%u records, next magic index %u, last added %u", commands.GetCount(),
               commands.GetNextMagicIndex(), commands.GetLastAdded());
    // Every record up to GetCount is visited. A zero magic index marks a record that is not in
    // use, and it is left out of the lines.
    for (uint32_t i = 0; i < commands.GetCount(); ++i) {
        const CommandRecord* r = commands.GetRecord(i);
        if (r->magicIndex)
            AppendFormat(NextLine(line), "command %u: magic %u, object %u, kind %u, event %u, function %d, locks %u%s", i,
                       r->magicIndex, r->target, r->kind, r->event, static_cast<int32_t>(r->functionIndex),
                       r->lockCount, r->keep ? ", kept" : "");
    }
    return true;
}

// The fades, scalings or moves of a chunk, read by their manager without a scene to check them
// against (the game refuses items of elements it lacks; the dump shows them).
template <typename Manager>
bool DescribeTimedItems(UtilsStream_Chunk* chunk, std::string& line)
{
    // The manager gets no world, so it loads items without checking the elements they name.
    Manager manager(nullptr);
    if (Failed(manager.LoadItemsFromStream(chunk, 0)))
        return false;
    // Used items and the number of slots are shown together. For example, "3 items in 16 slots"
    // shows how full the table was when it was saved.
    AppendFormat(NextLine(line), "%u items in %u slots", manager.GetCount(), manager.GetCapacity());
    manager.DescribeItems(line);
    return true;
}

// The timers that were running, in their order.
bool DescribeTimers(UtilsStream_Chunk* chunk, std::string& line)
{
    auto world = std::make_unique<WorldData>();
    CTimerManager timers(world.get());
    if (Failed(timers.LoadFromStream(chunk)))
        return false;
    AppendFormat(NextLine(line), "%u timers", timers.GetCount());
    CFIFOList& list = timers.GetTimers();
    for (void* p = list.GetFirst(); p; p = list.GetNext()) {
        const auto* t = static_cast<const TimerRecord*>(p);
        AppendFormat(NextLine(line), "timer of object %d: %g units left, mode %u, call %u, %s%s%s%s, key 0x%X",
                     static_cast<int32_t>(t->objectIndex), double(t->remaining), t->mode, t->callId,
                     t->pFunction ? "function \"" : "a wait", t->pFunction ? t->pFunction : "",
                     t->pFunction ? "\"" : "", t->pParameter ? (std::string(" (\"") + t->pParameter + "\")").c_str() : "",
                     t->handlerKey);
    }
    return true;
}

// The popup manager of a bare world has no label table: the dump takes any label the state
// names, so that a profile saved with a label open is shown as the game reads it.
class CDumpedPopups : public CPopupManager {
public:
    using CPopupManager::CPopupManager;

protected:
    // This reports the largest count a 32-bit signed value can hold, so any label index in the
    // saved state passes the range check.
    uint32_t LabelCount() const override { return uint32_t(INT32_MAX); }
};

// The popup text's page, its label, the narrator line and the object popup's message.
bool DescribePopups(UtilsStream_Chunk* chunk, std::string& line, const char** pFault)
{
    auto world = std::make_unique<WorldData>();
    CDumpedPopups popups(world.get());
    // Load must run before LoadFromStream. Its failure is reported as out of memory rather than
    // with the default "is cut short".
    if (Failed(popups.Load())) {
        *pFault = "cannot be read: out of memory";
        return false;
    }
    if (Failed(popups.LoadFromStream(chunk))) {
        *pFault = "holds a popup state that the game refuses (a part cut short or a value out of range)";
        return false;
    }
    // One line each: a line break shows as "\n".
    const auto text = [](const char16_t* t) {
        std::string out;
        for (char c : UtilsString_ToUtf8(t ? t : u""))
            out += c == '\n' ? std::string("\\n") : std::string(1, c);
        return Quoted(out);
    };
    // Part and page are shown counting from one. A stored part 0, page 0 of 3 prints as "part 1,
    // page 1 of 3".
    if (popups.IsPopupOpen())
        AppendFormat(NextLine(line), "popup text: part %u, page %u of %u: %s", popups.GetPartIndex() + 1,
                     popups.GetPageIndex() + 1, popups.GetPageCount(), text(popups.GetPageText()).c_str());
    else
        AppendFormat(NextLine(line), "no popup text");
    // A label index of -1 means no label is open, and no line is written for it.
    if (popups.GetLabelIndex() != -1)
        AppendFormat(NextLine(line), "label %d, alpha %g", popups.GetLabelIndex(), double(popups.GetLabelAlpha()));
    if (popups.IsNarratorShowing())
        AppendFormat(NextLine(line), "narrator line: alpha %g, %g units held: %s", double(popups.GetNarratorAlpha()),
                     double(popups.GetNarratorHold()), text(popups.GetNarratorText()).c_str());
    if (popups.IsObjectPopupOpen())
        AppendFormat(NextLine(line), "object popup: %s", text(popups.GetMessageText()).c_str());
    return true;
}

// The tool box panel's state and the queued requests.
bool DescribeToolbox(UtilsStream_Chunk* chunk, std::string& line)
{
    auto world = std::make_unique<WorldData>();
    CToolboxManager toolbox(world.get());
    if (Failed(toolbox.Load()) || Failed(toolbox.LoadFromStream(chunk)))
        return false;
    // The state names are in the order of the values GetState returns.
    static const char* const kStates[] = {"fading in", "shown", "fading out", "closed", "idle"};
    AppendFormat(NextLine(line), "panel %s, alpha %g, caller %d; %u queued", kStates[toolbox.GetState()],
                 double(toolbox.GetAlpha()), toolbox.GetCaller(), toolbox.GetQueueCount());
    // The loop sets r to null after its first pass, so at most one request is printed: the first
    // in the queue. The count above still gives how many are queued.
    for (const CToolboxRequest* r = toolbox.GetFirstRequest(); r; r = nullptr) {
        // A nonzero kind is shown as a message; zero is shown as a panel.
        AppendFormat(NextLine(line), "first: %s of object %u for object %u: %s%s%s", r->kind ? "message" : "panel",
                     r->interfaceObject, r->callerObject, Quoted(r->pFirst ? r->pFirst : "").c_str(),
                     r->pSecond ? " " : "", r->pSecond ? Quoted(r->pSecond).c_str() : "");
    }
    return true;
}

// The objectives in list order (the current one last), each with its sub-objectives.
bool DescribeObjectives(UtilsStream_Chunk* chunk, std::string& line)
{
    auto world = std::make_unique<WorldData>();
    CObjectiveManager objectives(world.get());
    if (Failed(objectives.LoadFromStream(chunk)))
        return false;
    // The list keeps the order the loader built. Its count gives the first line before each
    // objective is listed.
    CFIFOList& list = objectives.GetObjectives();
    AppendFormat(NextLine(line), "%u objectives, order counter %u, current %d", list.GetCount(),
                 objectives.GetOrderCounter(), objectives.GetCurrentObjective());
    // The label passed in sets the indent: sub-objectives pass a label with two leading spaces,
    // which puts them under their objective.
    auto describe = [&](const char* what, const ObjectiveRecord* r) {
        AppendFormat(NextLine(line), "%s %u: order %u%s%s", what, r->identifier, r->orderNumber,
                     r->implicit ? ", implicit" : "", r->done ? ", done" : "");
    };
    for (void* p = list.GetFirst(); p; p = list.GetNext()) {
        const auto* objective = static_cast<ObjectiveRecord*>(p);
        describe("objective", objective);
        CFIFOList* subs = objective->pSubObjectives;
        // An objective without a sub-objective list has a null pointer, and the loop then runs no
        // times.
        for (void* s = subs ? subs->GetFirst() : nullptr; s; s = subs->GetNext())
            describe("  sub-objective", static_cast<ObjectiveRecord*>(s));
    }
    return true;
}

// The decoded payload of one of the profile's own chunks, or false when it is cut short.
bool Decode(UtilsStream_Chunk* chunk, std::string& line, const char** pFault)
{
    // Every fixed-format line below is built in this buffer. Snprintf cuts off anything longer
    // than 255 characters rather than overflowing.
    char text[256];
    switch (chunk->GetTag()) {
    case kProfileTagHeader: {
        ProfileHeader h{};
        if (!ProfileChunk_ReadHeader(chunk, &h))
            return false;
        // The program version keeps the major number in its high 16 bits and the minor in its low
        // 16. For example, 0x00020005 prints as "2.5".
        std::snprintf(text, sizeof text, "version %u, layout %u, program %u.%u, construction 0x%X, stamp A %u, %u %u",
                      h.version, h.layout, h.programVersion >> 16, h.programVersion & 0xFFFF, h.constructionVersion,
                      h.stampA, unsigned(h.byte20), unsigned(h.byte21));
        line = text;
        return true;
    }
    case kProfileTagIdentity:
    case kProfileTagPlatform: {
        // The reader hands back a buffer that is freed after use. A null value is shown as "none".
        char* value = nullptr;
        if (!chunk->ReadStringA(&value, false))
            return false;
        line = (chunk->GetTag() == kProfileTagIdentity ? "identity " : "platform ") +
               (value ? Quoted(value) : std::string("none"));
        UTILS_FREE(value);
        return true;
    }
    case kProfileTagName: {
        char16_t* name = nullptr;
        if (!ProfileChunk_ReadName(chunk, &name))
            return false;
        line = "name " + (name ? Quoted(UtilsString_ToUtf8(name)) : std::string("none"));
        UTILS_FREE(name);
        return true;
    }
    case kProfileTagPlayTime: {
        ProfileTime t{};
        if (!ProfileChunk_ReadTime(chunk, &t))
            return false;
        // The seconds figure is the fraction divided by 30, and only when the fraction is at least
        // 0 and below 1800. For example, 900 prints "(30 s)"; any value outside that range prints
        // "(0 s)".
        std::snprintf(text, sizeof text, "play time %u days %02u:%02u, fraction %g (%u s)", t.days, unsigned(t.hours),
                      unsigned(t.minutes), double(t.fraction),
                      t.fraction >= 0.0f && t.fraction < 1800.0f ? unsigned(t.fraction / 30.0f) : 0u);
        line = text;
        return true;
    }
    case kProfileTagDate: {
        ProfileDate d{};
        if (!ProfileChunk_ReadDate(chunk, &d))
            return false;
        std::snprintf(text, sizeof text, "completed on %04u-%02u-%02u %02u:%02u:%02u", unsigned(d.year),
                      unsigned(d.month), unsigned(d.day), unsigned(d.hour), unsigned(d.minute), unsigned(d.second));
        line = text;
        return true;
    }
    case kProfileTagState: {
        uint8_t inProgress = 0;
        uint32_t completed = 0, flags = 0;
        if (!ProfileChunk_ReadState(chunk, &inProgress, &completed, &flags))
            return false;
        std::snprintf(text, sizeof text, "game in progress %u, completed games %u, flags 0x%X", unsigned(inProgress),
                      completed, flags);
        line = text;
        return true;
    }
    case kProfileTagChaptersCheck: {
        uint32_t version = 0, stampB = 0;
        uint8_t flag = 0;
        // Two words come from the shared reader; then one more byte is read here as the chapters
        // flag.
        if (!ProfileChunk_ReadChaptersCheckWords(chunk, &version, &stampB) || !chunk->Read(&flag, 1, 1))
            return false;
        std::snprintf(text, sizeof text, "check version %u, stamp B %u, chapters flag %u", version, stampB,
                      unsigned(flag));
        line = text;
        return true;
    }
    case kProfileTagLevel: {
        uint32_t level = 0;
        int32_t chapter = 0;
        ProfileChapterBlock b{};
        if (!ProfileChunk_ReadLevelWords(chunk, &level, &chapter) || !ProfileChunk_ReadChapterBlock(chunk, &b))
            return false;
        std::snprintf(text, sizeof text,
                      "level %u, chapter %d; chapters flag %u, count %u, current %d, identifier 0x%X", level, chapter,
                      unsigned(b.chaptersFlag), b.chapterCount, int32_t(b.currentChapter), b.identifier);
        line = text;
        return true;
    }
    case kProfileTagSpare: {
        uint8_t c = 0, d = 0;
        if (!ProfileChunk_ReadSpare(chunk, &c, &d))
            return false;
        std::snprintf(text, sizeof text, "spare %u %u", unsigned(c), unsigned(d));
        line = text;
        return true;
    }
    case kProfileTagObject:
        return DescribeObjectChunk(chunk, line);
    case kProfileTagObjectsManager:
        return DescribeInterfaces(chunk, line);
    case kProfileTagScriptManager:
        return DescribeScripts(chunk, line);
    case kProfileTagCommandLists:
        return DescribeCommands(chunk, line);
    // The payload of this chunk is not read; the line is fixed.
    case kProfileTagRotations:
        line = "no rotations";
        return true;
    case kProfileTagPositions:
        return DescribeTimedItems<CPositionManager>(chunk, line);
    case kProfileTagScalings:
        return DescribeTimedItems<CScalingManager>(chunk, line);
    case kProfileTagTimers:
        return DescribeTimers(chunk, line);
    case kProfileTagPopups:
        return DescribePopups(chunk, line, pFault);
    case kProfileTagToolbox:
        return DescribeToolbox(chunk, line);
    case kProfileTagFades:
        return DescribeTimedItems<CFadeManager>(chunk, line);
    case kProfileTagObjectives:
        return DescribeObjectives(chunk, line);
    case kProfileTagSplash:
        return DescribeSplashChunk(chunk, line);
    case kProfileTagSurround:
        return DescribeSurroundChunk(chunk, line);
    case kProfileTagCursors:
        return DescribeCursorsChunk(chunk, line);
    case kProfileTagTutorial:
        return DescribeTutoChunk(chunk, line);
    case kProfileTagDragDrop:
        return DescribeDragDropChunk(chunk, line);
    // Unknown tags leave the line empty, so Print shows only the chunk header and its sizes.
    default:
        return true;   // written by the game's managers: sizes only
    }
}

bool Print(UtilsStream_Chunk* chunk, int depth, const char* path)
{
    // Each nesting level indents by two spaces; a depth of 2 gives four.
    const std::string indent(static_cast<size_t>(depth) * 2, ' ');
    const uint32_t children = chunk->GetChildren().GetCount();
    // The header is printed for every chunk at every depth, before any decoding. A chunk that
    // fails to decode still shows its header.
    std::printf("%schunk %u at %u: size %u, payload %u", indent.c_str(), chunk->GetTag(), chunk->GetPosition(),
                chunk->GetTotalSize(), chunk->GetPayloadSize());
    if (children)
        std::printf(", %u children", children);
    std::printf("\n");
    std::string line;
    // This is the default fault text. Only DescribePopups replaces it with a reason of its own.
    const char* fault = "is cut short";
    // Only top-level chunks are decoded; nested ones show sizes only. A decode failure stops the
    // rest of the dump through the ok flags.
    if (depth == 0 && !Decode(chunk, line, &fault)) {
        std::fprintf(stderr, "vornel profile: %s: the payload of chunk %u at %u %s\n", path, chunk->GetTag(),
                     chunk->GetPosition(), fault);
        return false;
    }
    if (!line.empty())
        std::printf("%s  %s\n", indent.c_str(), line.c_str());
    CFIFOList& list = chunk->GetChildren();
    bool ok = true;
    // Children are printed depth-first in list order, and the walk stops at the first failure.
    for (void* p = list.GetFirst(); p && ok; p = list.GetNext())
        ok = Print(static_cast<UtilsStream_Chunk*>(p), depth + 1, path);
    return ok;
}

int Dump(const char* path)
{
    const std::u16string widePath = UtilsString_FromUtf8(path);
    // The tool takes UTF-8 paths, while the stream takes wide ones.
    UtilsStream_File stream(kStreamRead, widePath.c_str());
    if (Failed(stream.Open())) {
        std::fprintf(stderr, "vornel profile: cannot read %s\n", path);
        return 1;
    }
    UtilsStream_ChunkList list(&stream);
    // No readable first chunk means nothing to print. The message adds "that can be read" only
    // when the list recorded a read failure.
    UtilsStream_Chunk* first = list.ReadFirst();
    if (!first) {
        std::fprintf(stderr, "vornel profile: %s holds no chunk%s: the game reads it as an empty slot\n", path,
                     Failed(list.GetLastReadStatus()) ? " that can be read" : "");
        return 1;
    }
    // A failed tree read does not stop the printing. Every chunk read so far is shown first, and a
    // warning follows.
    const bool whole = Succeeded(list.ReadTree(first));
    bool ok = true;
    CFIFOList& chunks = list.GetChunks();
    for (void* p = chunks.GetFirst(); p && ok; p = chunks.GetNext())
        ok = Print(static_cast<UtilsStream_Chunk*>(p), 0, path);
    stream.Close();
    if (ok && !whole)
        std::fprintf(stderr, "vornel profile: %s: a chunk after the last one shown is cut short or overlaps\n",
                     path);
    // The exit code is 0 only when every top-level chunk decoded and the whole tree was read.
    return ok && whole ? 0 : 1;
}

}  // namespace

int CommandProfile(int argc, char** argv)
{
    // Dump needs exactly the subcommand and one path; any other arguments give the usage exit
    // code.
    if (argc == 2 && std::strcmp(argv[0], "dump") == 0)
        return Dump(argv[1]);
    return kExitUsage;
}
