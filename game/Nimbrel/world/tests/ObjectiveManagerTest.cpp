// The objective manager: sequences of script operations and what they leave (the current
// objective, the order, the flags, the order numbers, the notifications), and its profile chunk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NimbrelWorld/CObjectiveManager.h"
#include "VornelUtils/UtilsStream.h"
#include "VornelUtils/UtilsStream_Chunk.h"
#include "VornelUtils/WorldData.h"

namespace {

// Counts the change notifications.
class CountingObjectives : public CObjectiveManager {
public:
    using CObjectiveManager::CObjectiveManager;
    // Each call of the override adds one, so a case can compare how many times the manager
    // reported a change.
    void OnObjectivesChanged() override { ++notifications; }
    int notifications = 0;
};

// The list as text: "id:flags#order" per record, flags 'i' implicit and 'd' done, sub-objectives
// in brackets.
std::string Describe(CObjectiveManager& manager)
{
    // Formats one record as identifier, colon, then 'i' if implicit and 'd' if done, then '#' and
    // the order number; an implicit open record 3 with order 1 gives "3:i#1".
    auto one = [](const ObjectiveRecord* r) {
        std::string text = std::to_string(r->identifier) + ":";
        if (r->implicit)
            text += "i";
        if (r->done)
            text += "d";
        return text + "#" + std::to_string(r->orderNumber);
    };
    std::string text;
    CFIFOList& list = manager.GetObjectives();
    // GetNext takes no position, so each list keeps its own cursor; the inner loop walks the
    // separate sub-objective list and leaves this cursor in place.
    for (void* p = list.GetFirst(); p; p = list.GetNext()) {
        const auto* objective = static_cast<ObjectiveRecord*>(p);
        text += (text.empty() ? "" : " ") + one(objective);
        if (CFIFOList* subs = objective->pSubObjectives) {
            text += "[";
            for (void* s = subs->GetFirst(); s; s = subs->GetNext())
                text += (text.back() == '[' ? "" : " ") + one(static_cast<ObjectiveRecord*>(s));
            text += "]";
        }
    }
    return text;
}

// One operation and the status it must return; sub is only used by the sub-objective operations
// and stays 0 otherwise.
struct Step {
    char op;  // a add, c complete, t to top, s add sub, x complete sub, u sub to top
    uint32_t id = 0, sub = 0;
    Status status = kStatusOk;
};

// Expected end state of one sequence: the current objective (-1 when none), the Describe text and
// the notification count.
struct SequenceCase {
    const char* name;
    std::vector<Step> steps;
    int32_t current;
    const char* list;
    int notifications;
};

// Any op other than the five listed falls to the default, so 'u' and any unknown letter both call
// PutSubObjectiveToTop.
Status Apply(CObjectiveManager& m, const Step& s)
{
    switch (s.op) {
    case 'a': return m.AddObjective(s.id);
    case 'c': return m.CompleteObjective(s.id);
    case 't': return m.PutObjectiveToTop(s.id);
    case 's': return m.AddSubObjective(s.id, s.sub);
    case 'x': return m.CompleteSubObjective(s.id, s.sub);
    default: return m.PutSubObjectiveToTop(s.id, s.sub);
    }
}

TEST(ObjectiveManager, OperationSequencesLeaveTheExpectedList)
{
    // Worked case: completing unknown 6 records "6:d#1" with no notice, adding 7 notifies once
    // with order 2, and adding done 6 again neither moves it nor notifies, so the count stays 1.
    // In "unknown records to the top", moving up an unknown sub-objective 9 of a known objective
    // returns kStatusOk yet sends no notice.
    const SequenceCase cases[] = {
        {"a completed objective is not current", {{'a', 1}, {'a', 2}, {'c', 2}}, 1, "1:#1 2:d#2", 3},
        {"adding again moves an open objective to the top", {{'a', 1}, {'a', 2}, {'a', 1}}, 1, "2:#2 1:#1", 3},
        {"a sub-objective makes its objective implicit until it is added",
         {{'s', 3, 30}, {'a', 4}},
         4,
         "3:i#1[30:#2] 4:#3",
         2},
        {"adding the implicit objective makes its sub-objective current",
         {{'s', 3, 30}, {'a', 4}, {'a', 3}},
         30,
         "4:#3 3:#1[30:#2]",
         3},
        {"completing an objective completes its sub-objectives",
         {{'a', 5}, {'s', 5, 50}, {'s', 5, 51}, {'c', 5}},
         -1,
         "5:d#1[50:d#2 51:d#3]",
         4},
        {"completed sub-objectives leave the objective open and current",
         {{'a', 5}, {'s', 5, 50}, {'x', 5, 50}, {'x', 5, 51}},
         5,
         "5:#1[50:d#2 51:d#3]",
         4},
        {"an unknown objective completed is recorded done without notice, and stays",
         {{'c', 6}, {'a', 7}, {'a', 6}},
         7,
         "6:d#1 7:#2",
         1},
        {"the current sub-objective is the last open one",
         {{'a', 8}, {'s', 8, 80}, {'s', 8, 81}, {'s', 8, 80}},
         80,
         "8:#1[81:#3 80:#2]",
         4},
        {"moving a sub-objective up moves its objective up",
         {{'a', 8}, {'s', 8, 80}, {'s', 8, 81}, {'a', 9}, {'u', 8, 80}},
         80,
         "9:#4 8:#1[81:#3 80:#2]",
         5},
        {"unknown records to the top",
         {{'a', 1}, {'t', 2, 0, kStatusFailed}, {'u', 2, 1, kStatusFailed}, {'u', 1, 9}},
         1,
         "1:#1",
         1},
        {"a done sub-objective added again stays where it is",
         {{'a', 1}, {'x', 1, 10}, {'s', 1, 11}, {'s', 1, 10}},
         11,
         "1:#1[10:d#2 11:#3]",
         3},
    };
    // One zeroed world is shared by every case; only the manager is made fresh per case.
    WorldData world = {};
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new manager per case, so orders, flags and counts never carry over between sequences.
        CountingObjectives manager(&world);
        for (const Step& step : c.steps)
            EXPECT_EQ(Apply(manager, step), step.status) << step.op << step.id;
        EXPECT_EQ(manager.GetCurrentObjective(), c.current);
        EXPECT_EQ(Describe(manager), c.list);
        EXPECT_EQ(manager.notifications, c.notifications);
    }
}

// A chunk holding these payload bytes, read from its start.
void Fill(UtilsStream_Chunk& chunk, const std::vector<uint8_t>& bytes)
{
    // Opens a growable chunk and writes the payload; an empty payload writes nothing, giving an
    // empty chunk. The rewind makes LoadFromStream start at byte 0.
    chunk.Open(kStreamReadWriteGrowable);
    if (!bytes.empty())
        chunk.Write(bytes.data(), 1, uint32_t(bytes.size()));
    chunk.Rewind();
}

// Saves into a fresh chunk, rewinds it and copies exactly the payload size back out as the saved
// bytes.
std::vector<uint8_t> Saved(CObjectiveManager& manager)
{
    UtilsStream_Chunk chunk(220000);
    chunk.Open(kStreamReadWriteGrowable);
    EXPECT_EQ(manager.SaveToStream(nullptr, &chunk), kStatusOk);
    chunk.Rewind();
    std::vector<uint8_t> bytes(chunk.GetPayloadSize());
    if (!bytes.empty())
        chunk.Read(bytes.data(), 1, uint32_t(bytes.size()));
    return bytes;
}

TEST(ObjectiveManager, ASavedListLoadsBackAndSavesTheSameBytes)
{
    WorldData world = {};
    CountingObjectives manager(&world);
    // Objective 2 is first made implicitly by its sub-objective, with order 2; unknown sub 21 is
    // recorded done; the final AddObjective(2) turns 2 explicit, giving orders 1 through 5.
    manager.AddObjective(1);
    manager.AddSubObjective(2, 20);
    manager.CompleteSubObjective(2, 21);
    manager.AddSubObjective(2, 22);
    manager.AddObjective(2);
    const std::vector<uint8_t> bytes = Saved(manager);
    // Counter 5, two objectives; the second has three sub-objectives.
    ASSERT_EQ(bytes.size(), 8u + 2 * 14 + 3 * 10);
    // The first byte holds the low byte of the order counter, 5; byte 4 the low byte of the
    // objective count, 2.
    EXPECT_EQ(bytes[0], 5);
    EXPECT_EQ(bytes[4], 2);

    CountingObjectives loaded(&world);
    // A record that exists before the load, so the test shows the load clears the old list instead
    // of adding to it.
    loaded.AddObjective(99);  // replaced by the load
    loaded.notifications = 0;
    UtilsStream_Chunk chunk(220000);
    Fill(chunk, bytes);
    ASSERT_EQ(loaded.LoadFromStream(&chunk), kStatusOk);
    EXPECT_EQ(Describe(loaded), "1:#1 2:#2[20:#3 21:d#4 22:#5]");
    EXPECT_EQ(Describe(loaded), Describe(manager));
    EXPECT_EQ(loaded.GetOrderCounter(), 5u);
    EXPECT_EQ(loaded.GetCurrentObjective(), 22);
    EXPECT_EQ(loaded.notifications, 2);  // the clear and the load
    // Saving the loaded list again must give the same bytes, so the load keeps every order number,
    // flag and the counter.
    EXPECT_EQ(Saved(loaded), bytes);
    // New records go on counting from the saved counter.
    loaded.AddObjective(3);
    // The last four characters hold the new record; order 6 follows the loaded counter 5.
    EXPECT_EQ(Describe(loaded).substr(Describe(loaded).size() - 4), "3:#6");

    // Cut anywhere, the chunk is refused; what was read stays until the next clear.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        CObjectiveManager partial(&world);
        UtilsStream_Chunk piece(220000);
        Fill(piece, std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(cut)));
        EXPECT_EQ(partial.LoadFromStream(&piece), kStatusFailed) << "cut at " << cut;
    }
}

TEST(ObjectiveManager, CountsLargerThanTheChunkAreRefusedBeforeAllocating)
{
    WorldData world = {};
    // The first payload claims 0xFFFFFFFF objectives in an 8-byte chunk; the second gives one
    // objective a sub-objective count far beyond the bytes left.
    const std::vector<std::vector<uint8_t>> payloads = {
        {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
        // One objective whose sub-objective count is 0xFFFFFFFF.
        {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},
    };
    for (const auto& payload : payloads) {
        CObjectiveManager manager(&world);
        UtilsStream_Chunk chunk(220000);
        Fill(chunk, payload);
        EXPECT_EQ(manager.LoadFromStream(&chunk), kStatusFailed);
        // A refused count leaves the world's lastErrorCode at 0.
        EXPECT_EQ(world.lastErrorCode, 0);
    }
    CObjectiveManager manager(&world);
    // A null stream is refused as well.
    EXPECT_EQ(manager.LoadFromStream(nullptr), kStatusFailed);
}

}  // namespace
