// vornel profile dump: a profile the game writes, printed back; files the game cannot read.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "NimbrelLevels/CObjectsLevelExploration.h"
#include "NimbrelManagers/CCursors.h"
#include "NimbrelManagers/CTutoManager.h"
#include "NimbrelManagers/CEasedAnimators.h"
#include "NimbrelManagers/CFadeManager.h"
#include "NimbrelManagers/CPopupManager.h"
#include "NimbrelManagers/CSplashscreens.h"
#include "NimbrelManagers/CSurroundManager.h"
#include "NimbrelManagers/CTimerManager.h"
#include "NimbrelObjects/ObjectLists.h"
#include "NimbrelObjects/ObjectProfile.h"
#include "NimbrelWorld/CCommandListManager.h"
#include "NimbrelWorld/CNimbrelWorld.h"
#include "NimbrelWorld/CObjectiveManager.h"
#include "NimbrelWorld/ChaptersManager.h"
#include "NimbrelWorld/ProfileChunks.h"
#include "NimbrelWorld/ProfileManager.h"
#include "SceneFixture.h"
#include "ToolTestSupport.h"
#include "VornelUtils/UtilsMemory.h"
#include "VornelUtils/UtilsStream_ChunkList.h"
#include "VornelUtils/UtilsStream_Static.h"
#include "VornelUtils/UtilsString.h"
#include "VornelUtils/WorldData.h"

using tooltest::RunTool;
using tooltest::TempFolder;

namespace {

// The bytes the game saves for a slot named "Anna", 1 h 5 min 20 s into chapter 1 (level 4).
std::string SavedProfile()
{
    // Sets up a world with a profile manager and saves one slot into a growable memory stream
    // through a chunk list. The expected dump lines read these values back, such as the identity
    // "Game" from LoadOptions and the stamps 5 and 7.
    std::unique_ptr<CNimbrelWorld> world(CreateNimbrelWorld());
    world->LoadOptions(u"Game", nullptr, 0, 0, 1);
    world->GetGameData()->constructionStampA = 5;
    world->GetGameData()->constructionStampB = 7;
    auto* profiles = new CProfileManager(world->GetWorldData());
    world->SetManager(kManagerProfile, profiles);
    ProfileSlot slot{};
    slot.name = UtilsString_DupW(u"Anna");
    slot.gameInProgress = 1;
    slot.chapterIndex = 1;
    slot.levelObjectIndex = 4;
    // The dump shows this as 01:05 with a fraction of 600 read as 20 s. That is 30 units per
    // second, the same rate the timer lines use, where 2 s is shown as 60 units left.
    slot.playTime = ProfileTime{600.0f, 5, 1, 0};
    // The fields run from the smallest unit up, and the dump prints them in the reverse order.
    slot.completionDate = ProfileDate{1, 2, 3, 4, 5, 2026};
    UtilsStream_Static memory(kStreamReadWriteGrowable, nullptr, 0);
    // The stream must be opened before the chunk list writes into it.
    memory.Open();
    UtilsStream_ChunkList list(&memory);
    EXPECT_EQ(profiles->SaveProfile(&slot, &list), kStatusOk);
    // The chunks reach memory only when WriteAll runs, so GetBlock and GetSize are read after it.
    EXPECT_TRUE(list.WriteAll());
    // The name was duplicated above and is freed here, once SaveProfile has written it.
    UTILS_FREE(slot.name);
    return std::string(reinterpret_cast<const char*>(memory.GetBlock()), memory.GetSize());
}

// The hall with its two items, the key found, as the profile writer puts a scene object.
class CHallLevel : public CObjectsLevelExploration {
public:
    // Two elements are allocated and reset, each given its own index. Element 1's flags come out
    // in the dump as "flags 0x10000002" and element 0's as "flags 0x0".
    explicit CHallLevel(WorldData* w) : CObjectsLevelExploration(w, 1, 0)
    {
        m_pElements = AllocElements(2);
        m_elementCount = 2;
        for (uint32_t i = 0; i < 2; ++i) {
            ResetElement(GetItemRecord(i));
            GetItemRecord(i)->index = i;
        }
        GetItemRecord(1)->flags = kElementFound | kElementClickable;
        ResizeElementCommandLists(2);
        // The posted message appears in the dump as "message \"open\" 3 4".
        PostMessage(UtilsString_DupA("open"), 3, 4);
        // The lamp flashes with the storm and the key pulses.
        CreateEffectManager();
        // Two effects, on elements 0 and 1, give the dump's "2 slots" with one storm, shown as
        // "effect 1: storm on object 1, element 0".
        AddEffect(kEffectStorm, 0);
        AddEffect(kEffectPulse, 1);
    }
    ~CHallLevel() override { Release(); }
};

std::string SavedHall()
{
    // The world data only has to outlive hall, which is destroyed first because it is declared
    // after w.
    auto w = std::make_unique<WorldData>();
    CHallLevel hall(w.get());
    UtilsStream_Static memory(kStreamReadWriteGrowable, nullptr, 0);
    memory.Open();
    UtilsStream_ChunkList list(&memory);
    // The object chunk opens with two words, the type 513 that the dump prints and a 0, followed
    // by the name "hall". Each element chunk is a child of it and starts with the element's name
    // before the element's data.
    UtilsStream_Chunk* chunk = list.CreateChunk(kProfileTagObject, nullptr);
    const uint32_t words[2] = {513, 0};
    EXPECT_TRUE(chunk->Write(words, 4, 2) && chunk->WriteStringA("hall", true));
    EXPECT_EQ(hall.SaveToProfile(&list, chunk), kStatusOk);
    for (uint32_t i = 0; i < 2; ++i) {
        UtilsStream_Chunk* element = list.CreateChunk(kProfileTagElement, chunk);
        EXPECT_TRUE(element->WriteStringA(i ? "key" : "lamp", true));
        EXPECT_EQ(hall.SaveElementToProfile(&list, element, hall.GetItemRecord(i)), kStatusOk);
    }
    EXPECT_TRUE(list.WriteAll());
    return std::string(reinterpret_cast<const char*>(memory.GetBlock()), memory.GetSize());
}

}  // namespace

TEST(CommandProfile, DumpsTheSceneObjectsRowByRow)
{
    TempFolder folder("vornel_profile_");
    const std::string file = (folder.Path() / "profile_full_1.sav").string();
    // The dump is given the raw bytes that SavedHall made, under a file name of the form
    // profile_full_N.sav.
    std::ofstream(file, std::ios::binary) << SavedHall();
    const auto dump = RunTool("profile dump " + file);
    ASSERT_EQ(dump.first, 0) << dump.second;
    for (const char* expected : {"  object \"hall\", type 513, kind state 0\n",
                                 "  run state 0, variant -1, finish waiter -1, finished 0\n", "  message \"open\" 3 4\n",
                                 "  element \"lamp\": offset (0, 0, 0)", "    flags 0x0, action 0x0",
                                 "  element \"key\"", "    flags 0x10000002, action 0x0", "    chunk 20003 at",
                                 "  effects: 2 slots; storms 1, cycles 0\n  effect 1: storm on object 1, element 0\n"
                                 "  effect 2: pulse on object 1, element 1\n  storm: phase 0 at 0, every 10 s at speed 1"})
        EXPECT_NE(dump.second.find(expected), std::string::npos) << expected << "\nin:\n" << dump.second;
}

TEST(CommandProfile, DumpsEveryChunkAndTheSlotsOwnData)
{
    TempFolder folder("vornel_profile_");
    const std::string file = (folder.Path() / "profile_full_0.sav").string();
    const std::string bytes = SavedProfile();
    std::ofstream(file, std::ios::binary) << bytes;
    const auto dump = RunTool("profile dump " + file);
    ASSERT_EQ(dump.first, 0);
    const std::string& text = dump.second;
    // In every expected chunk line, size minus payload is 20 (42 − 22, 30 − 10, 76 − 56, 20 − 0),
    // so 20 bytes is the header. The second chunk starts at 42, right where the first one ends.
    for (const char* expected :
         {"chunk 10001 at 0: size 42, payload 22\n  version 200, layout 274, program 3.115, construction 0x1F1, "
          "stamp A 5, 1 2\n",
          "chunk 10003 at 42: size 30, payload 10\n  identity \"Game\"\n", "  platform \"WIN32\"\n",
          "  name \"Anna\"\n", "  play time 0 days 01:05, fraction 600 (20 s)\n",
          "  completed on 2026-05-04 03:02:01\n", "  game in progress 1, completed games 0, flags 0x0\n",
          "  check version 200, stamp B 7, chapters flag 0\n",
          "  level 4, chapter 1; chapters flag 0, count 0, current -1, identifier 0xFFFFFFFF\n", "  spare 0 0\n"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin:\n" << text;
}

TEST(CommandProfile, NamesWhatMakesAFileUnreadable)
{
    TempFolder folder("vornel_profile_");
    const std::string file = (folder.Path() / "profile.sav").string();
    // A file that does not exist gives status 1. Wrong arguments give status 2: a missing
    // subcommand or file, an unknown subcommand, or an extra file.
    EXPECT_EQ(RunTool("profile dump " + file).first, 1) << "missing";
    for (const char* arguments : {"profile", "profile dump", "profile show x", "profile dump a b"})
        EXPECT_EQ(RunTool(arguments).first, 2) << arguments;
    const std::string bytes = SavedProfile();
    // Each case is a broken copy of a real profile, paired with words the message must contain.
    // The copies are no bytes at all, the last byte cut off, and only the first 30 bytes, which is
    // fewer than the first chunk's 42, so not even the first chunk is whole.
    const struct {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"", "holds no chunk"},
        {bytes.substr(0, bytes.size() - 1), "cut short"},
        {bytes.substr(0, 30), "holds no chunk that can be read"},
    };
    for (const auto& c : cases) {
        // trunc replaces the previous case's bytes, so a shorter case does not leave an earlier
        // tail behind.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        const auto shown = RunTool("profile dump " + file, true);
        EXPECT_EQ(shown.first, 1) << c.reason;
        EXPECT_NE(shown.second.find(c.reason), std::string::npos) << shown.second;
    }
}

// `vornel profile dump` of the chunks written into the memory stream.
std::pair<int, std::string> DumpWritten(UtilsStream_Static& memory)
{
    // The temporary folder is removed when the function returns, after RunTool has finished with
    // the file.
    TempFolder folder("vornel_profile_");
    const std::string file = (folder.Path() / "profile_full_0.sav").string();
    std::ofstream(file, std::ios::binary) << std::string(reinterpret_cast<const char*>(memory.GetBlock()),
                                                         memory.GetSize());
    return RunTool("profile dump " + file);
}

// Each chunk is written either by hand in the layout the game uses or by a manager's own save
// call. The main script is the only child chunk; the others are top-level.
TEST(CommandProfile, DumpsTheInterfacesTheScriptHandlersTheCommandsAndTheTimers)
{
    auto w = std::make_unique<WorldData>();
    UtilsStream_Static memory(kStreamReadWriteGrowable, nullptr, 0);
    memory.Open();
    UtilsStream_ChunkList list(&memory);
    // The interfaces chunk holds seven int32 object indices, with -1 shown as is. The dump names
    // the first three menu, labels and popups, and names the seventh effects, shown as 6.
    UtilsStream_Chunk* interfaces = list.CreateChunk(kProfileTagObjectsManager, nullptr);
    for (int32_t index : {0, -1, 2, -1, -1, -1, 6})
        interfaces->Write(&index, 4, 1);
    // Two contexts: the main script without handlers, an object waiting in "OnRun" with a free
    // slot after it; one queued result.
    UtilsStream_Chunk* scripts = list.CreateChunk(kProfileTagScriptManager, nullptr);
    // The counts start with 2 contexts. After them, one context's slot is written as a present
    // byte, a persistent byte, its flags and its handler name, and a free byte then marks the slot
    // after it.
    const uint32_t counts[] = {2, 0, 2};
    scripts->Write(counts, 4, 3);
    const uint8_t present = 1, persistent = 0, free = 0;
    const uint32_t flags = 0x1FFFFFFF;
    scripts->Write(&present, 1, 1);
    scripts->Write(&persistent, 1, 1);
    scripts->Write(&flags, 4, 1);
    scripts->WriteStringA("OnRun", true);
    scripts->Write(&free, 1, 1);
    // The queued results start with their count 1, followed by one result: context 1, handler 0,
    // value 7, as the dump line reads.
    const uint32_t pending[] = {1, 1, 0, 7};
    scripts->Write(pending, 4, 4);
    // The main script is a child of the scripts chunk. Its words are the globals size 4, those
    // four bytes, the event mask and a run-state size of 0, matching "globals 4 bytes, event mask
    // 0xFFFFFFF, run state 0 bytes".
    UtilsStream_Chunk* main = list.CreateChunk(kProfileTagMainScript, scripts);
    const uint32_t mainWords[] = {4, 0xAAAAAAAA, 0x0FFFFFFF, 0};
    main->Write(mainWords, 4, 4);
    CCommandListManager commands(w.get());
    CommandHandle handle{};
    ASSERT_EQ(commands.AddCommand(1, 0, 3, 1, 0, 0, 0, &handle), kStatusOk);
    // ChunkStream wraps a fresh chunk, so managers that save through a stream can write into the
    // chunk list.
    ChunkStream stream(list.CreateChunk(kProfileTagCommandLists, nullptr));
    ASSERT_EQ(commands.Save(&stream), kStatusOk);
    CTimerManager timers(w.get());
    // The 2.0 s shows in the dump as "60 units left".
    ASSERT_EQ(timers.AddTimer("Ring", "bell", 1, 0x0FFFFFFF, 2.0f, 1, 3), kStatusOk);
    ASSERT_EQ(timers.SaveToStream(&list, list.CreateChunk(kProfileTagTimers, nullptr)), kStatusOk);
    ASSERT_TRUE(list.WriteAll());

    const auto dump = DumpWritten(memory);
    ASSERT_EQ(dump.first, 0) << dump.second;
    for (const char* expected :
         {"  menu object 0\n  labels object -1\n  popups object 2\n", "  effects object 6\n",
          "  2 contexts, 1 queued results\n  context 1 handler 0 \"OnRun\": flags 0x1FFFFFFF\n"
          "  context 1 handler 1: free\n  queued result: context 1 handler 0 value 7\n"
          "  main script: globals 4 bytes, event mask 0xFFFFFFF, run state 0 bytes\n",
          "command 0: magic 1, object 1, kind 3, event 1, function 0, locks 0\n",
          "  1 timers\n  timer of object 1: 60 units left, mode 1, call 3, function \"Ring\" (\"bell\"), key 0xFFFFFFF\n"})
        EXPECT_NE(dump.second.find(expected), std::string::npos) << expected << "\nin:\n" << dump.second;
}

TEST(CommandProfile, DumpsTheSavedFadesAnimatorsAndTimers)
{
    SceneFixtureWorld world;
    auto* fades = new CFadeManager(world.GetWorldData());
    auto* moves = new CPositionManager(world.GetWorldData());
    auto* timers = new CTimerManager(world.GetWorldData());
    // The managers are registered with the world before any fade, move or timer is added.
    world.SetManager(kManagerFade, fades);
    world.SetManager(kManagerPosition, moves);
    world.SetManager(kManagerTimer, timers);
    // Element 3 gets two named positions. Position 1, (40, -20, 0), is what the dump shows as
    // "move by (40, -20, 0)".
    ElementRecord* e = world.level->At(3);
    e->pPositions = static_cast<NamedPosition*>(UTILS_CALLOC(2, sizeof(NamedPosition)));
    e->positionCount = 2;
    e->pPositions[1] = NamedPosition{40.0f, -20.0f, 0.0f, nullptr};
    const CommandHandle command = world.NewCommand();
    // The durations set the dump's rates and times. The 2 s fade runs at 1 / 2 = 0.5/s and the 4 s
    // move at 1 / 4 = 0.25/s, while the 1.5 s and 0.5 s timers show 45 and 15 units left at 30
    // units per second.
    ASSERT_EQ(fades->AddFade(kFadeHide, 2.0f, 1, 2, &command), 1u);
    ASSERT_EQ(moves->AddMove(1, EasingFromName("inEaseOutSin"), 4.0f, 1, 3, nullptr), 1u);
    ASSERT_EQ(timers->AddTimer("OnBell", "twice", kTimerMulti, kTimerFunctionMask, 1.5f, 1, 2), kStatusOk);
    ASSERT_EQ(timers->AddTimer(nullptr, nullptr, kTimerSingleResume, 0x40, 0.5f, 1, 3), kStatusOk);

    UtilsStream_Static memory(kStreamReadWriteGrowable, nullptr, 0);
    memory.Open();
    UtilsStream_ChunkList list(&memory);
    // The rotations chunk is created but never written to, so the dump shows it as a 20-byte
    // header with payload 0 and "no rotations".
    list.CreateChunk(kProfileTagRotations, nullptr);
    ASSERT_EQ(moves->SaveToStream(&list, list.CreateChunk(kProfileTagPositions, nullptr)), kStatusOk);
    ASSERT_EQ(timers->SaveToStream(&list, list.CreateChunk(kProfileTagTimers, nullptr)), kStatusOk);
    // The fades chunk is written last, so cutting bytes from the end of the file cuts into it.
    ASSERT_EQ(fades->SaveToStream(&list, list.CreateChunk(kProfileTagFades, nullptr)), kStatusOk);
    ASSERT_TRUE(list.WriteAll());

    TempFolder folder("vornel_profile_");
    const std::string file = (folder.Path() / "profile_full_0.sav").string();
    const std::string bytes(reinterpret_cast<const char*>(memory.GetBlock()), memory.GetSize());
    std::ofstream(file, std::ios::binary) << bytes;
    const auto dump = RunTool("profile dump " + file);
    ASSERT_EQ(dump.first, 0) << dump.second;
    for (const char* expected :
         {"chunk 90000 at 0: size 20, payload 0\n  no rotations\n",
          "  1 items in 1 slots\n  item 1: kind 1, object 1, element 3, running, rate 0.25/s, inEaseOutSin, ",
          ", move by (40, -20, 0)\n",
          "  2 timers\n  timer of object 1: 45 units left, mode 2, call 2, function \"OnBell\" (\"twice\"), key 0x1FFFFFFF\n"
          "  timer of object 1: 15 units left, mode 1, call 3, a wait, key 0x40\n",
          "  item 1: kind 1, object 1, element 2, running, rate 0.5/s, command 1 0 1 0 0, fading out\n"})
        EXPECT_NE(dump.second.find(expected), std::string::npos) << expected << "\nin:\n" << dump.second;

    // A fade cut off inside its fields is named, not half shown.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() - 3);
    // With three bytes missing from the end, the fade's fields are incomplete, and the dump must
    // fail with status 1 rather than print part of it.
    EXPECT_EQ(RunTool("profile dump " + file, true).first, 1);
}

// Chunk 160000 as the splash screens write it: a picture of the start-up sequence shown for a
// while, no video, two scripts waiting; an entry kind that chooses no group is refused.
TEST(CommandProfile, DumpsTheSplashEntryAndRefusesAnUnknownKind)
{
    auto w = std::make_unique<WorldData>();
    // Builds a splash chunk whose first word is the given kind. The kind is followed by the done
    // byte, the entry count, next, the picture time, elapsed, the transition, the picture name, a
    // null video name and then the waiting command list, and the dump of it is returned.
    const auto written = [&w](uint32_t kind) {
        UtilsStream_Static memory(kStreamReadWriteGrowable, nullptr, 0);
        memory.Open();
        UtilsStream_ChunkList list(&memory);
        UtilsStream_Chunk* chunk = list.CreateChunk(kProfileTagSplash, nullptr);
        const uint8_t done = 0;
        const uint32_t count = 3, next = 2, transition = 2;
        const float imageTime = 60.0f, elapsed = 12.5f;
        // The null string written last is what the dump shows as "video none".
        EXPECT_TRUE(chunk->Write(&kind, 4, 1) && chunk->Write(&done, 1, 1) && chunk->Write(&count, 4, 1) &&
                    chunk->Write(&next, 4, 1) && chunk->Write(&imageTime, 4, 1) && chunk->Write(&elapsed, 4, 1) &&
                    chunk->Write(&transition, 4, 1) &&
                    chunk->WriteString(u"textures/studio_1024x768.png", false) && chunk->WriteString(nullptr, false));
        // The two commands added here appear as "waiting commands 2".
        CCommandList waiting(w.get());
        EXPECT_EQ(waiting.Add(CommandHandle{1, 4, 1, 0, 0}), kStatusOk);
        EXPECT_EQ(waiting.Add(CommandHandle{1, 5, 2, 0, 0}), kStatusOk);
        ChunkStream stream(chunk);
        EXPECT_EQ(waiting.Save(&stream), kStatusOk);
        EXPECT_TRUE(list.WriteAll());
        return DumpWritten(memory);
    };
    const auto dump = written(kSplashImage);
    ASSERT_EQ(dump.first, 0) << dump.second;
    EXPECT_NE(dump.second.find("chunk 160000 at 0: size "), std::string::npos) << dump.second;
    EXPECT_NE(dump.second.find("  splash picture, done 0, entries 3, next 2, picture time 60, elapsed 12.5, "
                               "transition 2, picture \"textures/studio_1024x768.png\", video none, "
                               "waiting commands 2\n"),
              std::string::npos)
        << dump.second;
    // kSplashNothing + 1 is past the last kind and chooses no group, so the whole dump fails with
    // status 1.
    EXPECT_EQ(written(kSplashNothing + 1).first, 1);
}

TEST(CommandProfile, DumpsTheObjectivesInListOrder)
{
    auto w = std::make_unique<WorldData>();
    CObjectiveManager objectives(w.get());
    // Orders follow the order of the calls. Objective 4 gets order 1. Adding sub-objective 90 to
    // objective 9, which was never added, makes 9 an implicit objective with order 2 and gives 90
    // order 3. Completing 91 gives it order 4 and marks it done, which leaves the order counter at
    // 4.
    objectives.AddObjective(4);
    objectives.AddSubObjective(9, 90);
    objectives.CompleteSubObjective(9, 91);
    UtilsStream_Static memory(kStreamReadWriteGrowable, nullptr, 0);
    memory.Open();
    UtilsStream_ChunkList list(&memory);
    ASSERT_EQ(objectives.SaveToStream(&list, list.CreateChunk(kProfileTagObjectives, nullptr)), kStatusOk);
    ASSERT_TRUE(list.WriteAll());
    const auto dump = DumpWritten(memory);
    ASSERT_EQ(dump.first, 0) << dump.second;
    EXPECT_NE(dump.second.find("chunk 220000 at 0: size 76, payload 56\n"
                               "  2 objectives, order counter 4, current 4\n"
                               "  objective 4: order 1\n  objective 9: order 2, implicit\n"
                               "    sub-objective 90: order 3\n    sub-objective 91: order 4, done\n"),
              std::string::npos)
        << dump.second;
}

namespace {

// A game of two scene objects, without sound.
class CTwoObjectSounds : public CSurroundManager {
public:
    using CSurroundManager::CSurroundManager;

protected:
    // Reports two scene objects directly, so the surround manager can run without a loaded level.
    bool SceneObjectCount(uint32_t* pCount) override
    {
        *pCount = 2;
        return true;
    }
};

}  // namespace

TEST(CommandProfile, DumpsTheSurroundSoundsCommandsAndTable)
{
    auto w = std::make_unique<WorldData>();
    CTwoObjectSounds sounds(w.get());
    // PrepareForRun comes first. As the dump shows, the table then already holds three click
    // sounds as sounds 0 to 2, so the added stream becomes sound 3 and the total is 4.
    ASSERT_EQ(sounds.PrepareForRun(), kStatusOk);
    ASSERT_EQ(sounds.AddObjectSound(1, "sounds/birds.stream.wav"), kStatusOk);
    // The options "force_stop,loop" show up as a force_stop command on object 1 for sound 3, and
    // as "looped" on that sound.
    ASSERT_EQ(sounds.ParseCommand(1, BuiltinReport{"setSurroundSound", 0, 1}, "sounds/birds.stream.wav",
                                  "force_stop,loop", 1, 2.0f, 4.0f),
              kStatusOk);
    UtilsStream_Static memory(kStreamReadWriteGrowable, nullptr, 0);
    memory.Open();
    UtilsStream_ChunkList list(&memory);
    ChunkStream chunk(list.CreateChunk(kProfileTagSurround, nullptr));
    ASSERT_EQ(sounds.SaveToStream(&chunk), kStatusOk);
    ASSERT_TRUE(list.WriteAll());
    const auto dump = DumpWritten(memory);
    ASSERT_EQ(dump.first, 0) << dump.second;
    EXPECT_NE(dump.second.find("  surround: 2 objects, 4 sounds\n"
                               "  object 1: sounds 3\n"
                               "    force_stop of sound 3, min 0 s, max 0 s, 0 units left, looped\n"
                               "  sound 0: \"null_click.wav\", 1 holders, kept loaded\n"
                               "  sound 1: \"default_click.wav\", 1 holders, kept loaded\n"
                               "  sound 2: \"negative_click.wav\", 1 holders, kept loaded\n"
                               "  sound 3: \"sounds/birds.stream.wav\", 1 holders, looped\n"),
              std::string::npos)
        << dump.second;
}

TEST(CommandProfile, TheCursorsChunkIsEmpty)
{
    auto w = std::make_unique<WorldData>();
    CCursors cursors(w.get());
    UtilsStream_Static memory(kStreamReadWriteGrowable, nullptr, 0);
    memory.Open();
    UtilsStream_ChunkList list(&memory);
    // The cursors save writes no payload, so the chunk is only its 20-byte header.
    ASSERT_EQ(cursors.SaveToStream(&list, list.CreateChunk(kProfileTagCursors, nullptr)), kStatusOk);
    ASSERT_TRUE(list.WriteAll());
    const auto dump = DumpWritten(memory);
    ASSERT_EQ(dump.first, 0) << dump.second;
    EXPECT_NE(dump.second.find("chunk 190000 at 0: size 20, payload 0\n  cursors: nothing kept\n"), std::string::npos)
        << dump.second;
}

TEST(CommandProfile, TheTutorialChunkShowsTheStepAndTheSkip)
{
    auto w = std::make_unique<WorldData>();
    CTutoManager tuto(w.get());
    // Load comes first. The skip flag set to 1 afterwards is what the dump shows as "skip all 1".
    ASSERT_EQ(tuto.Load(), kStatusOk);
    tuto.SetSkipAll(1);
    UtilsStream_Static memory(kStreamReadWriteGrowable, nullptr, 0);
    memory.Open();
    UtilsStream_ChunkList list(&memory);
    ChunkStream stream(list.CreateChunk(kProfileTagTutorial, nullptr));
    ASSERT_EQ(tuto.SaveToStream(&stream), kStatusOk);
    ASSERT_TRUE(list.WriteAll());
    const auto dump = DumpWritten(memory);
    ASSERT_EQ(dump.first, 0) << dump.second;
    EXPECT_NE(dump.second.find("tutorial: skip all 1, closed, timer 0, waiting commands 0\n"), std::string::npos)
        << dump.second;
}

// Chunk 150000 as the drag-and-drop manager writes it: the key's rule with the drawer, named
// twice, and a refused answer in the study; a free slot; one script waiting for a drop.
TEST(CommandProfile, DumpsTheDropRulesWithTheirPlacesAndAnswers)
{
    auto w = std::make_unique<WorldData>();
    UtilsStream_Static memory(kStreamReadWriteGrowable, nullptr, 0);
    memory.Open();
    UtilsStream_ChunkList list(&memory);
    UtilsStream_Chunk* chunk = list.CreateChunk(kProfileTagDragDrop, nullptr);
    const uint32_t rule[7] = {0, 8, 3, 1, 1, 1, 2};   // index, object, element, consume words, places, uses
    const uint32_t place[3] = {3, 2, 0xFFFFFFFFu};     // object, element, answer level
    // A count of 2 gives two slots. The first slot is present and holds the rule, its one place,
    // the answer "drawerOpened", the refused answer's level 3 and "NoFit". The free byte written
    // last fills the second slot, hence "1 rules in 2 slots".
    const uint32_t count = 2, refusedLevel = 3;
    const uint8_t present = 1, free = 0;
    ASSERT_TRUE(chunk->Write(&count, 4, 1) && chunk->Write(&present, 1, 1) && chunk->Write(rule, 4, 7) &&
                chunk->Write(place, 4, 3) && chunk->WriteStringA("drawerOpened", false) &&
                chunk->Write(&refusedLevel, 4, 1) && chunk->WriteStringA("NoFit", false) && chunk->Write(&free, 1, 1));
    CCommandList waiting(w.get());
    // The one waiting command gives "waiting commands 1".
    ASSERT_EQ(waiting.Add(CommandHandle{1, 4, 1, 0, 0}), kStatusOk);
    ChunkStream stream(chunk);
    ASSERT_EQ(waiting.Save(&stream), kStatusOk);
    ASSERT_TRUE(list.WriteAll());
    const auto dump = DumpWritten(memory);
    ASSERT_EQ(dump.first, 0) << dump.second;
    EXPECT_NE(dump.second.find("  drag and drop: 1 rules in 2 slots, waiting commands 1\n"
                               "  rule 1: element 3 of object 8, places to use 1, places found, refused answer "
                               "\"NoFit\" of object 3\n"
                               "    place: element 2 of object 3, uses 2, answer \"drawerOpened\"\n"),
              std::string::npos)
        << dump.second;
}

// Chunk 70000 as the game saves it while the study's opening text is shown with its label:
// the dump has no label table and shows it all the same; a label channel in a state the game
// never saves is named as refused, not as a short payload.
TEST(CommandProfile, DumpsAPopupTextShownWithItsLabel)
{
    // Writes a popups chunk with a flag byte and three zero command words, then a popup-text child
    // with the page text and its fields, then a labels child whose first word is the given label
    // state. Only that state differs between the two runs.
    const auto popups = [](uint32_t labelState) {
        UtilsStream_Static memory(kStreamReadWriteGrowable, nullptr, 0);
        memory.Open();
        UtilsStream_ChunkList list(&memory);
        UtilsStream_Chunk* chunk = list.CreateChunk(kProfileTagPopups, nullptr);
        // put writes any value at its own size, so each field's width comes from the literal's
        // type, such as uint16_t or float.
        const auto put = [](UtilsStream_Chunk* c, auto value) { EXPECT_TRUE(c->Write(&value, sizeof value, 1)); };
        put(chunk, uint8_t(0));
        for (int i = 0; i < 3; ++i)   // no commands
            put(chunk, uint32_t(0));
        UtilsStream_Chunk* text = list.CreateChunk(kProfileTagPopupText, chunk);
        EXPECT_TRUE(text->WriteString(u"The portraits", false));
        put(text, int32_t(0));
        put(text, int32_t(0));
        put(text, int32_t(-1));
        put(text, uint16_t(0));
        EXPECT_TRUE(text->WriteString(u"The portraits", false));
        put(text, int32_t(-1));
        put(text, uint16_t(0));
        put(text, uint32_t(1));
        put(text, uint32_t(0));
        EXPECT_TRUE(text->WriteString(u"The portraits", false));
        put(text, 40.0f);
        put(text, 30.0f);
        put(text, uint32_t(0));
        put(text, 0.0f);
        put(text, int32_t(12));
        UtilsStream_Chunk* labels = list.CreateChunk(kProfileTagPopupLabels, chunk);
        put(labels, labelState);
        put(labels, 1.0f);
        put(labels, int32_t(2));
        put(labels, uint32_t(1));
        put(labels, int32_t(2));
        put(labels, uint8_t(1));
        EXPECT_TRUE(list.WriteAll());
        return std::string(reinterpret_cast<const char*>(memory.GetBlock()), memory.GetSize());
    };
    TempFolder folder("vornel_profile_");
    const std::string file = (folder.Path() / "profile_full_0.sav").string();
    // kPopupShown is a state the game saves, so the dump prints the text along with "label 2,
    // alpha 1" from the labels chunk.
    std::ofstream(file, std::ios::binary) << popups(kPopupShown);
    const auto dump = RunTool("profile dump " + file);
    ASSERT_EQ(dump.first, 0) << dump.second;
    EXPECT_NE(dump.second.find("  popup text: part 1, page 1 of 1: \"The portraits\"\n  label 2, alpha 1\n"),
              std::string::npos)
        << dump.second;

    // kPopupGone + 1 is past the last state. The dump must name the chunk and refuse it, and must
    // not also report it as cut short.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << popups(kPopupGone + 1);
    const auto refused = RunTool("profile dump " + file, true);
    EXPECT_EQ(refused.first, 1);
    EXPECT_NE(refused.second.find("chunk 70000 at 0 holds a popup state that the game refuses"), std::string::npos)
        << refused.second;
    EXPECT_EQ(refused.second.find("cut short\n"), std::string::npos) << refused.second;
}
