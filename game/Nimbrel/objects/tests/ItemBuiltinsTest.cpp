// The item builtins of the seek-and-find core: visibility and fades, clicks and click waits,
// click functions, locks, the event waits (the finish of a level among them) and counts.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "BuiltinFixture.h"
#include "FixedFont.h"
#include "NimbrelObjects/CExtraDimTextNumber.h"
#include "NimbrelManagers/CParticules.h"
#include "NimbrelManagers/FadeModes.h"

namespace {

// Tests for the item builtins of the objects, with each builtin run either directly on a
// hand-built call record or through scripts loaded into the fixture world's hall, frame and bar
// objects. Record packs text pointers and float bit patterns into the argument words, and
// LiveCommands counts the armed commands a builtin leaves in the shared command list manager. Time
// passes through world.Frames, and clicks are delivered with BurnAll and then world.Pump. Each
// test calls Build first, and a scripted test also calls LoadScript, SetWanted and SetEventMask
// before Call. Every record carries this same host word.
constexpr uint32_t kHostWord = 4;

// A call record of texts, then optional floats, as the call adapter makes it.
ScriptBuiltinCall Record(std::initializer_list<const char*> texts, std::initializer_list<float> floats = {})
{
    // Zero-initialised, so unused argument slots and the tail and result fields start at zero.
    ScriptBuiltinCall call{};
    uint32_t i = 0;
    for (const char* text : texts)
        call.arguments[i++] = reinterpret_cast<uintptr_t>(text);
    for (float value : floats) {
        uint32_t bits = 0;
        // Copies the raw IEEE bits into the word, so 0.5f arrives as its bit pattern and not as
        // the integer 0.
        std::memcpy(&bits, &value, 4);
        call.arguments[i++] = bits;
    }
    // The count covers texts and floats together: a record of three texts and two floats has five
    // arguments.
    call.argumentCount = i;
    call.hostWord = kHostWord;
    return call;
}

// Commands of the command list manager that are armed and not an object's own.
uint32_t LiveCommands(CCommandListManager* commands)
{
    uint32_t live = 0;
    // A record counts only when its magicIndex is nonzero and keep is false; GetRecord is taken to
    // return non-null for every index below GetCount.
    for (uint32_t i = 0; i < commands->GetCount(); ++i)
        if (const CommandRecord* record = commands->GetRecord(i); record->magicIndex && !record->keep)
            ++live;
    return live;
}

uint32_t ListCount(const CCommandList* list)
{
    // A null list counts as zero, so a test can ask for the click list of an element that never
    // received one.
    return list ? list->GetCount() : 0;
}

class ItemBuiltinsTest : public ::testing::Test {
protected:
    // In the hall, index 0 is key, 1 is candle and 2 is book, as the item lists in the tests show
    // ("key,book" reaches 0 and 2).
    ElementRecord* Hall(uint32_t i) { return world.hall->GetItemRecord(i); }
    // Frame's element 0 is the one named corner in "@frame@corner".
    ElementRecord* Frame(uint32_t i) { return world.frame->GetItemRecord(i); }
    uint32_t Live() { return LiveCommands(world.GetCommandListManager()); }

    // Each test calls Build again with the script text for each object, so one test's state does
    // not carry over to the next.
    CBuiltinWorld world;
};

}  // namespace

TEST_F(ItemBuiltinsTest, FlagRules)
{
    // An empty script is enough here because the builtins are called directly, not from a script.
    world.Build("");
    using Builtin = Status (CObjectsBase::*)(ScriptBuiltinCall&);
    // mode is the second text, and it is null for builtins that read only the item list. before
    // and after are the flags, and action is the expected action word.
    struct Case {
        const char* name;
        Builtin builtin;
        const char* mode;
        uint32_t before, after;
        uint32_t action;
    };
    // These four kinds are the ones setItemsClickable clears; hidden and locked survive it, as the
    // first case shows.
    const uint32_t all = kElementFound | kElementRotatable | kElementHasDropRecord | kElementDraggable;
    // Only setItemsClickable writes the action (the fade mode, or 0 for "none"). The other
    // builtins leave the 0x77 sentinel untouched.
    const Case cases[] = {
        {"clickable clears the other kinds and found", &CObjectsBase::setItemsClickable, "fade_hide",
         all | kElementHidden | kElementLocked, kElementClickable | kElementHidden | kElementLocked, kFadeHide},
        {"clickable with no fade", &CObjectsBase::setItemsClickable, "none", kElementFound, kElementClickable, 0},
        {"consumed sets found", &CObjectsBase::setItemsConsumed, nullptr, kElementClickable,
         kElementClickable | kElementFound, 0x77},
        {"locked", &CObjectsBase::setItemsLocked, nullptr, kElementHidden, kElementHidden | kElementLocked, 0x77},
        {"unlocked", &CObjectsBase::setItemsUnlocked, nullptr, kElementLocked | kElementFound, kElementFound, 0x77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint32_t i = 0; i < 3; ++i) {
            Hall(i)->flags = c.before;
            // The sentinel 0x77 shows which builtins write the action word.
            Hall(i)->action = 0x77;
        }
        // A null mode still makes a second argument, holding a zero pointer, which the single-list
        // builtins ignore.
        auto call = Record({"key,book", c.mode});
        // Calls the member through its pointer on the hall object.
        EXPECT_EQ((world.hall.get()->*c.builtin)(call), kStatusDoneStoreResult);
        for (uint32_t i : {0u, 2u}) {
            EXPECT_EQ(Hall(i)->flags, c.after);
            EXPECT_EQ(Hall(i)->action, c.action);
        }
        // Candle is not in "key,book", so it keeps its starting flags.
        EXPECT_EQ(Hall(1)->flags, c.before);
    }

    // Invert twice gives back what each element had.
    Hall(0)->flags = kElementHidden;
    Hall(0)->alpha = 0.0f;
    Hall(1)->flags = kElementClickable;
    Hall(1)->alpha = 1.0f;
    // Invert toggles only the hidden bit. It sets alpha to 1 when shown and 0 when hidden, and
    // leaves clickable alone.
    auto call = Record({"key,candle"});
    EXPECT_EQ(world.hall->setItemsInvert(call), kStatusDoneStoreResult);
    // Key was only hidden, so it ends with no flags at all.
    EXPECT_EQ(Hall(0)->flags, 0u);
    EXPECT_EQ(Hall(0)->alpha, 1.0f);
    EXPECT_EQ(Hall(1)->flags, kElementClickable | kElementHidden);
    EXPECT_EQ(Hall(1)->alpha, 0.0f);
    EXPECT_EQ(world.hall->setItemsInvert(call), kStatusDoneStoreResult);
    EXPECT_EQ(Hall(0)->flags, kElementHidden);
    EXPECT_EQ(Hall(0)->alpha, 0.0f);
    EXPECT_EQ(Hall(1)->flags, kElementClickable);
    EXPECT_EQ(Hall(1)->alpha, 1.0f);
}

TEST_F(ItemBuiltinsTest, VisibilityOfAnotherObjectsItem)
{
    world.Build("");
    Frame(0)->flags = kElementHidden;
    Frame(0)->alpha = 0.0f;
    // The non-waiting setItemsShow accepts an element of another object and applies show to it:
    // hidden cleared, alpha 1.
    auto call = Record({"@frame@corner"});
    EXPECT_EQ(world.hall->setItemsShow(call), kStatusDoneStoreResult);
    EXPECT_EQ(Frame(0)->flags, 0u);
    EXPECT_EQ(Frame(0)->alpha, 1.0f);

    // The waiting form takes the calling object's own items only, and leaves nothing behind.
    const uint32_t live = Live();
    // The waiting form refuses the foreign item with this trace, starts no fade and arms no
    // command.
    EXPECT_EQ(world.hall->_setItemsHide(call), kStatusFailed);
    EXPECT_EQ(world.traces.back(), ": invalid out of object item @frame@corner");
    EXPECT_EQ(Live(), live);
    EXPECT_EQ(Frame(0)->fadeId, 0u);
    // The whole list is refused before any fade starts, so the valid key gets no fade either.
    auto mixed = Record({"key,@frame@corner"});
    EXPECT_EQ(world.hall->_setItemsShow(mixed), kStatusFailed);
    EXPECT_EQ(Hall(0)->fadeId, 0u);
    EXPECT_EQ(Live(), live);
    // A list of nothing starts no fade: the script goes on, with no command left.
    auto none = Record({"nothing"});
    // Unlike the click wait, an empty match here is not a failure.
    EXPECT_EQ(world.hall->_setItemsShow(none), kStatusDoneStoreResult);
    EXPECT_EQ(Live(), live);
}

TEST_F(ItemBuiltinsTest, FadeModesAndTimes)
{
    world.Build("");
    const uint32_t live = Live();
    // The float is the fade time in seconds, carried as the third argument.
    auto none = Record({"key", "none"}, {0.5f});
    // "none" is refused as a fade mode by both the plain and the waiting form.
    EXPECT_EQ(world.hall->setItemsFade(none), kStatusFailed);
    EXPECT_EQ(world.traces.back(), ": invalid item fade none");
    EXPECT_EQ(world.hall->_setItemsFade(none), kStatusFailed);
    auto zero = Record({"key", "fade_hide"}, {0.0f});
    // A zero time is refused for the waiting form, and the trace points to the instant builtins
    // instead.
    EXPECT_EQ(world.hall->_setItemsFade(zero), kStatusFailed);
    EXPECT_EQ(world.traces.back(), ": invalid time fade, use setItemsShow or setItemsHide instead");
    EXPECT_EQ(Live(), live);

    // Forced: hidden at once, nothing to wait for.
    auto forced = Record({"key", "force_hide"}, {0.5f});
    // force_hide takes effect in the same call, stores its mode as the action and arms no command.
    EXPECT_EQ(world.hall->_setItemsFade(forced), kStatusDoneStoreResult);
    EXPECT_EQ(Hall(0)->flags & kElementHidden, kElementHidden);
    EXPECT_EQ(Hall(0)->action, FadeModeFromName("force_hide"));
    EXPECT_EQ(Live(), live);

    // A fade on another object's element runs on that object, and the element keeps its id.
    world.frame->SetWanted(1);
    auto foreign = Record({"@frame@corner", "fade_hide"}, {0.5f});
    // The plain form accepts the foreign element, and the fade id lands on frame's element 0, not
    // on hall's element at the same index.
    EXPECT_EQ(world.hall->setItemsFade(foreign), kStatusDoneStoreResult);
    ASSERT_NE(Frame(0)->fadeId, 0u);
    EXPECT_EQ(Hall(0)->fadeId, 0u);
    const CFadeItem* fade = world.Fades()->GetFade(Frame(0)->fadeId);
    ASSERT_NE(fade, nullptr);
    // Object index 1 is frame, so the fade advances on the element's owner.
    EXPECT_EQ(fade->GetObjectIndex(), 1u);
    EXPECT_EQ(fade->GetElementIndex(), 0u);
    // Twenty frames is more than the fifteen a half-second fade takes. After them the element is
    // hidden and its fade id is reset to 0.
    world.Frames(20);
    EXPECT_EQ(Frame(0)->flags & kElementHidden, kElementHidden);
    EXPECT_EQ(Frame(0)->fadeId, 0u);
}

TEST_F(ItemBuiltinsTest, AFadeWaitResumesOnceAfterTheLastFade)
{
    // The parameter is set only after the waiting fade resumes the script, so its presence marks
    // the resume.
    world.Build("function hideAll() { _setItemsFade(\"key,candle,book\", \"fade_hide\", 0.5);\n"
                "  setObjectParameters(\"after\", \"fade\"); }\n");
    // The script must be loaded, wanted and given an open event mask before Call, or the resume
    // events are not received.
    ASSERT_EQ(world.hall->LoadScript(0, 0), kStatusOk);
    world.hall->SetWanted(1);
    world.hall->GetScript()->SetEventMask(0x0FFFFFFFu);
    // Wait means the script is suspended inside _setItemsFade.
    ASSERT_EQ(CBuiltinWorld::Call(world.hall.get(), "hideAll"), kStatusWait);
    // Half a second is fifteen frames; the last fade started last.
    world.Frames(14);
    EXPECT_TRUE(world.hall->parameters.empty());
    EXPECT_GT(Hall(2)->alpha, 0.0f);
    world.Frames(4);
    // After eighteen frames the resume has happened exactly once, with a single parameter entry
    // even though three fades ended.
    EXPECT_EQ(world.hall->parameters, (std::vector<std::string>{"after=fade"}));
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(Hall(i)->flags & kElementHidden, kElementHidden) << i;
    // No commands remain once the wait is over.
    EXPECT_EQ(Live(), 0u);
}

TEST_F(ItemBuiltinsTest, AClickWaitListensOnTheElementsOwnObject)
{
    // The script compares the wait's return value with 5, so the parameter appears only if the
    // click's value comes back as the result.
    world.Build("function waitCorner() { if (_waitItemClicked(\"@frame@corner\", \"fade_hide\") == 5)\n"
                "  setObjectParameters(\"after\", \"click 5\"); }\n");
    ASSERT_EQ(world.hall->LoadScript(0, 0), kStatusOk);
    world.hall->SetWanted(1);
    world.hall->GetScript()->SetEventMask(0x0FFFFFFFu);
    ASSERT_EQ(CBuiltinWorld::Call(world.hall.get(), "waitCorner"), kStatusWait);
    // The wait itself makes the element clickable, with fade_hide stored as its action.
    EXPECT_EQ(Frame(0)->flags, kElementClickable);
    EXPECT_EQ(Frame(0)->action, kFadeHide);
    // The click command is added to frame's list for element 0, the element's own object, and
    // hall's list stays empty.
    EXPECT_EQ(ListCount(world.hall->GetElementClickList(0)), 0u);
    ASSERT_EQ(ListCount(world.frame->GetElementClickList(0)), 1u);
    // The last value, 5, is what the script's wait returns, as the expected parameter shows.
    world.frame->GetElementClickList(0)->BurnAll(kCommandEventClick, 1, 0, 5);
    world.Pump();
    EXPECT_EQ(world.hall->parameters, (std::vector<std::string>{"after=click 5"}));

    auto nothing = Record({"nothing", "none"});
    // A list matching nothing fails for the click wait, where the show wait succeeds.
    EXPECT_EQ(world.hall->_waitItemClicked(nothing), kStatusFailed);
    auto tail = Record({"key", "none"});
    tail.tail = 1;
    // With tail set, the builtin returns at once without suspending, yet still makes key clickable
    // and arms no command.
    EXPECT_EQ(world.hall->_waitItemClicked(tail), kStatusDoneStoreResult);
    EXPECT_EQ(Hall(0)->flags, kElementClickable);
    EXPECT_EQ(Live(), 0u);
}

TEST_F(ItemBuiltinsTest, ClickFunctionsRunPerClickUntilTheElementGoes)
{
    // The first script is hall's and the second is frame's. In hall, candle is set to hide on
    // click, key is not.
    world.Build("var clicks = 0;\n"
                "function onFind(item) { clicks++; }\n"
                "function setup() { onItemsClickFunction(\"key,candle\", \"onFind\");\n"
                "  setItemsClickable(\"candle\", \"fade_hide\"); }\n",
                "var clicks = 0;\n"
                "function onFind(item) { clicks++; }\n"
                "function setup() { onItemsClickFunction(\"corner\", \"onFind\"); }\n");
    ASSERT_EQ(world.hall->LoadScript(0, 0), kStatusOk);
    world.hall->SetWanted(1);
    world.hall->GetScript()->SetEventMask(0x0FFFFFFFu);
    ASSERT_EQ(world.frame->LoadScript(0, 0), kStatusOk);
    world.frame->SetWanted(1);
    world.frame->GetScript()->SetEventMask(0x0FFFFFFFu);
    // setup runs to completion, returning Ok, because neither builtin waits.
    ASSERT_EQ(CBuiltinWorld::Call(world.hall.get(), "setup"), kStatusOk);
    ASSERT_EQ(CBuiltinWorld::Call(world.frame.get(), "setup"), kStatusOk);
    // A plain element keeps its callback; a hiding one spends it on the first click.
    for (int i = 0; i < 2; ++i) {
        world.hall->GetElementClickList(0)->BurnAll(kCommandEventClick, 0, 0, 0);
        world.hall->GetElementClickList(1)->BurnAll(kCommandEventClick, 0, 1, 0);
        world.Pump();
    }
    // Three clicks reached the handler, as in the traced rounds: key twice and candle once,
    // because candle's hiding spent its callback on the first click.
    EXPECT_EQ(CBuiltinWorld::Global(world.hall.get(), "clicks"), 3u);
    EXPECT_EQ(ListCount(world.hall->GetElementClickList(0)), 1u);
    EXPECT_EQ(ListCount(world.hall->GetElementClickList(1)), 0u);
    // Set again, the old callback goes: one call per click still.
    auto again = Record({"key", "onFind"});
    // Replacing the function leaves one entry in the list, not two.
    EXPECT_EQ(world.hall->onItemsClickFunction(again), kStatusDoneStoreResult);
    EXPECT_EQ(ListCount(world.hall->GetElementClickList(0)), 1u);

    // Another object's element: its callback would call this script with the owner's handler.
    auto foreign = Record({"@frame@corner", "onFind"});
    EXPECT_EQ(world.hall->onItemsClickFunction(foreign), kStatusFailed);
    EXPECT_EQ(world.traces.back(), ": invalid out of object item @frame@corner");
    // Cleared through another object, the element's own list loses its callback; the caller's
    // list at the same index keeps its own.
    Frame(0)->loadOnClick = 1;
    auto clear = Record({"@frame@corner"});
    EXPECT_EQ(world.hall->onItemsClickNull(clear), kStatusDoneStoreResult);
    EXPECT_EQ(Frame(0)->loadOnClick, 0);
    EXPECT_EQ(ListCount(world.frame->GetElementClickList(0)), 0u);
    EXPECT_EQ(ListCount(world.hall->GetElementClickList(0)), 1u);
    // The one live command is key's callback, since candle's was spent and corner's was cleared.
    EXPECT_EQ(Live(), 1u);
}

// A callback whose run fails (here a division by zero) stays armed: each later click, message
// or event runs it again from its beginning.
TEST_F(ItemBuiltinsTest, AFailingCallbackRunsAgainOnTheNextCall)
{
    // n stays 0, so each handler counts first and then fails on the division.
    world.Build("var clicks = 0; var got = 0; var shows = 0; var n = 0;\n"
                "function onFind(item) { clicks++; var t = 1 / n; }\n"
                "function OnReceiveMessage(text, w, l) { got++; var t = 1 / n; }\n"
                "function OnShow() { shows++; var t = 1 / n; }\n"
                "function setup() { onItemsClickFunction(\"key\", \"onFind\"); }\n");
    ASSERT_EQ(world.hall->LoadScript(0, 0), kStatusOk);
    world.hall->SetWanted(1);
    world.hall->GetScript()->SetEventMask(0x0FFFFFFFu);
    ASSERT_EQ(CBuiltinWorld::Call(world.hall.get(), "setup"), kStatusOk);
    for (int i = 0; i < 3; ++i) {
        world.hall->GetElementClickList(0)->BurnAll(kCommandEventClick, 0, 0, 0);
        // The message text is duplicated before posting, and DispatchMessages runs
        // OnReceiveMessage with it.
        ASSERT_EQ(world.hall->PostMessage(UtilsString_DupA("ping"), 1, 2), kStatusOk);
        world.hall->DispatchMessages();
        // The show event reports failure because OnShow fails.
        EXPECT_TRUE(Failed(world.hall->FireScriptEvent(kEventShow)));
        world.Pump();
    }
    // Each count reaches 3, so all three handlers ran in every round despite failing each time.
    EXPECT_EQ(CBuiltinWorld::Global(world.hall.get(), "clicks"), 3u);
    EXPECT_EQ(CBuiltinWorld::Global(world.hall.get(), "got"), 3u);
    EXPECT_EQ(CBuiltinWorld::Global(world.hall.get(), "shows"), 3u);
    // The failed click callback is still in the list.
    EXPECT_EQ(ListCount(world.hall->GetElementClickList(0)), 1u);
}

TEST_F(ItemBuiltinsTest, ClickableAndLoadAddsTheTargetsLevelHandleOnce)
{
    world.Build("");
    auto call = Record({"key", "frame"});
    // Preset to fade_hide so the test can see the builtin reset the action to 0.
    Hall(0)->action = kFadeHide;
    EXPECT_EQ(world.hall->setItemsClickableAndLoad(call), kStatusDoneStoreResult);
    // A second call adds no second handle, so the list keeps one entry.
    EXPECT_EQ(world.hall->setItemsClickableAndLoad(call), kStatusDoneStoreResult);
    EXPECT_EQ(Hall(0)->flags, kElementClickable);
    EXPECT_EQ(Hall(0)->action, 0u);
    EXPECT_EQ(Hall(0)->loadOnClick, 1);
    ASSERT_EQ(ListCount(world.hall->GetElementClickList(0)), 1u);
    // The stored handle is frame's level handle, matched by magicIndex.
    EXPECT_EQ(world.hall->GetElementClickList(0)->GetHandle(0)->magicIndex, world.frame->GetLevelHandle().magicIndex);

    auto unknown = Record({"key", "attic"});
    // A name that matches no object gets one trace.
    EXPECT_EQ(world.hall->setItemsClickableAndLoad(unknown), kStatusFailed);
    EXPECT_EQ(world.traces.back(), ": unrecognized object attic");
    auto bar = Record({"key", "bar"});
    // bar exists but cannot be loaded, so it gets the other trace.
    EXPECT_EQ(world.hall->setItemsClickableAndLoad(bar), kStatusFailed);
    EXPECT_EQ(world.traces.back(), ": unrecognized loadable object bar");
}

TEST_F(ItemBuiltinsTest, EventWaits)
{
    world.Build("");
    auto clicked = Record({"clicked"});
    // A wait for "clicked" suspends and arms one command.
    EXPECT_EQ(world.hall->_waitForEvent(clicked), kStatusWait);
    EXPECT_EQ(Live(), 1u);
    clicked.tail = 1;
    // With tail set, it returns without adding a command; the first wait is still the only live
    // one.
    EXPECT_EQ(world.hall->_waitForEvent(clicked), kStatusDoneStoreResult);
    EXPECT_EQ(Live(), 1u);
    auto dragged = Record({"dragged"});
    EXPECT_EQ(world.hall->_waitForEvent(dragged), kStatusWait);
    // A wait for "dragged" goes into the dragged event list.
    EXPECT_EQ(ListCount(world.hall->GetDraggedEventList()), 1u);
    auto bad = Record({"opened"});
    EXPECT_EQ(world.hall->_waitForEvent(bad), kStatusFailed);
    EXPECT_EQ(world.traces.back(), ": invalid event name opened");
    // "finished" belongs to the mini-game levels.
    auto finished = Record({"finished"});
    // "finished" is refused in both hall and bar with this trace.
    EXPECT_EQ(world.hall->_waitForEvent(finished), kStatusFailed);
    EXPECT_EQ(world.traces.back(), ": command not allowed in this type of object finished");
    EXPECT_EQ(world.bar->_waitForEvent(finished), kStatusFailed);
    // The clicked and dragged waits are the two live commands.
    EXPECT_EQ(Live(), 2u);
    // A level's own answer ends the builtin: done is done, a status is passed on.
    world.frame->onCommand = [](CObjectsBase*, const char* command) {
        return std::strcmp(command, "pause") == 0 ? kStatusOk : kStatusFailed;
    };
    auto pause = Record({"pause"});
    // The Ok answer becomes a finished builtin with a stored result.
    EXPECT_EQ(world.frame->_waitForEvent(pause), kStatusDoneStoreResult);
}

TEST_F(ItemBuiltinsTest, FinishedResumesTheWaitingCall)
{
    const char* script = "function waitFinish() {\n"
                         "  if (_waitForEvent(\"finished\") == 1) { setObjectParameters(\"finish\", \"1\"); }\n"
                         "  else { setObjectParameters(\"finish\", \"0\"); }\n"
                         "}\n";
    // Hall gets an empty script; only frame, a fixture level, runs waitFinish.
    world.Build("", script);
    CFixtureEmptyLevel* frame = world.frame.get();
    ASSERT_EQ(frame->LoadScript(0, 0), kStatusOk);
    frame->SetWanted(1);
    frame->GetScript()->SetEventMask(0x0FFFFFFFu);

    ASSERT_EQ(CBuiltinWorld::Call(frame, "waitFinish"), kStatusWait);
    // Waiting on "finished" arms nothing in the command list manager.
    EXPECT_EQ(Live(), 0u);
    EXPECT_TRUE(frame->Finish(1));
    // Finish(1) makes the wait return 1, and the resumed script records finish=1.
    world.Pump();
    EXPECT_EQ(frame->parameters, (std::vector<std::string>{"finish=1"}));

    // A finish with no waiter is kept for the next one; "reset" drops it.
    frame->OnCommand("reset");
    frame->Finish(1);
    // The finish made with no waiter would be kept, but the second reset drops it, so the next
    // wait does not resume on its own.
    frame->OnCommand("reset");
    ASSERT_EQ(CBuiltinWorld::Call(frame, "waitFinish"), kStatusWait);
    world.Pump();
    // Still a single entry, so nothing resumed without a new Finish.
    EXPECT_EQ(frame->parameters.size(), 1u);
    frame->Finish(1);
    world.Pump();
    EXPECT_EQ(frame->parameters, (std::vector<std::string>{"finish=1", "finish=1"}));

    // The level finishes inside its own answer to "finished" (a timed mini-game that is over).
    frame->OnCommand("reset");
    // The hook finishes with 0 while answering "finished" and returns Wait. The waiter still
    // receives that finish and records finish=0.
    frame->onCommand = [](CObjectsBase* object, const char* command) {
        if (std::strcmp(command, "finished") != 0)
            return kStatusFailed;
        object->Finish(0);
        return kStatusWait;
    };
    ASSERT_EQ(CBuiltinWorld::Call(frame, "waitFinish"), kStatusWait);
    world.Pump();
    EXPECT_EQ(frame->parameters, (std::vector<std::string>{"finish=1", "finish=1", "finish=0"}));
}

TEST_F(ItemBuiltinsTest, CountsByRestrictionAndOperator)
{
    world.Build("");
    // Key is consumed and shown, candle is hidden and unconsumed, and book is unconsumed and
    // shown.
    Hall(0)->flags = kElementFound;   // key: found, shown
    Hall(1)->flags = kElementHidden;  // candle: hidden
    Hall(2)->flags = kElementClickable;  // book: neither
    struct Case {
        const char* items;
        const char* restrictions;
        const char* op;
        uint32_t result;
    };
    // Restrictions in one text must all hold, so "unconsumed,showed" matches only book. A space
    // after the comma is accepted. "or" gives 1 if any listed item passes and "and" gives 1 only
    // if all do: for "*" with consumed, key passes but candle and book fail, so "and" is 0. An
    // empty list gives 0 for both operators.
    const Case cases[] = {
        {"*", "none", "count", 3},       {"*", "consumed", "count", 1},
        {"*", "unconsumed", "count", 2}, {"*", "showed", "count", 2},
        {"*", "hidden", "count", 1},     {"*", "unconsumed,showed", "count", 1},
        {"*", "consumed, showed", "count", 1}, {"*", "consumed,hidden", "count", 0},
        {"*", "consumed", "or", 1},      {"*", "consumed", "and", 0},
        {"key", "consumed", "and", 1},   {"candle,book", "unconsumed", "and", 1},
        {"", "none", "and", 0},          {"", "none", "or", 0},
        {"nothing", "none", "count", 0},
    };
    for (const Case& c : cases) {
        auto call = Record({c.items, c.restrictions, c.op});
        EXPECT_EQ(world.hall->getItemsCount(call), kStatusDoneStoreResult) << c.items << " " << c.restrictions;
        EXPECT_EQ(call.resultValue, c.result) << c.items << " " << c.restrictions << " " << c.op;
    }
    struct Refusal {
        const char* items;
        const char* restrictions;
        const char* op;
        const char* trace;
    };
    const Refusal refusals[] = {
        {"*", "consumed,bright", "count", ": unrecognize restriction bright"},
        {"*", "none", "xor", ": unrecognize operator xor"},
        {"key,@frame@corner", "none", "count", ": Item list must contains only items contained in the current object"},
    };
    for (const Refusal& r : refusals) {
        auto call = Record({r.items, r.restrictions, r.op});
        // Each refusal fails with its own trace; an item list is refused as soon as it names an
        // element of another object.
        EXPECT_EQ(world.hall->getItemsCount(call), kStatusFailed);
        EXPECT_EQ(world.traces.back(), r.trace);
    }
}

// The texts of items: the score counted on the first listed item, the popup text, the colour,
// and the place of an item in its looped drag.
class TextBuiltinsTest : public ItemBuiltinsTest {
protected:
    void SetUp() override
    {
        // An identity scene matrix keeps positions untransformed, and the fixed font gives known
        // text measures.
        world.Build("");
        WorldData* w = world.GetWorldData();
        w->pMath->SetIdentity(w->game.view.matrixScene);
        world.SetSecondFont(&font);
        ElementRecord* key = Hall(0);
        // Key is 10 wide and 20 high, which the drag-place cases divide by.
        key->size[0] = 10.0f;
        key->size[1] = 20.0f;
        const float bounds[4] = {-50.0f, -20.0f, 50.0f, 20.0f};
        std::memcpy(key->bounds, bounds, sizeof bounds);
    }
    // The font pointer is cleared before the font member is destroyed.
    void TearDown() override { world.SetSecondFont(nullptr); }

    // The base's world is built before this derived member, so GetWorldData is ready when the font
    // is constructed.
    CFixedFont font{world.GetWorldData()};
};

// Steps run in order on key, each starting from the score the previous one left.
TEST_F(TextBuiltinsTest, ScoresChangeByTheirOperationAndWrapAsThirtyTwoBits)
{
    const struct {
        const char* operation;
        float value;
        int32_t score;
    } steps[] = {
        {"", 100.0f, 100},          {"add_score", 50.0f, 150},   {"mul_score", 2.7f, 300},
        {"set", 7.0f, 7},           {"add_score", 3e10f, INT32_MIN + 6},  // clamped, then wrapped
        {"other", -2.9f, -2},       {"mul_score", -1e10f, 0},
    };
    for (const auto& s : steps) {
        auto call = Record({"key,candle", s.operation, "outQuad"}, {s.value, 1.0f});
        ASSERT_EQ(world.hall->setItemTextScore(call), kStatusDoneStoreResult) << s.operation << " " << s.value;
        EXPECT_EQ(Hall(0)->score, s.score) << s.operation << " " << s.value;
        ASSERT_NE(Hall(0)->pNumberText, nullptr);
        EXPECT_EQ(Hall(0)->pNumberText->GetTarget(), uint32_t(s.score));
        // The second float is one second, and the number text counts 30 frames for it.
        EXPECT_FLOAT_EQ(Hall(0)->pNumberText->GetRemaining(), 30.0f);
    }
    // Only the first listed item counts; an unknown curve changes nothing.
    EXPECT_EQ(Hall(1)->pNumberText, nullptr);
    EXPECT_EQ(Hall(0)->scoreEasing, uint32_t(FindEasingIndex("outQuad")));
    auto bad = Record({"key", "add_score", "bounce"}, {5.0f, 1.0f});
    // An unknown ease fails before touching the score, which stays at the 0 the last step left.
    EXPECT_EQ(world.hall->setItemTextScore(bad), kStatusFailed);
    EXPECT_EQ(world.traces.back(), ": invalid ease type bounce");
    EXPECT_EQ(Hall(0)->score, 0);
    auto none = Record({"nothing", "", "linear"}, {5.0f, 1.0f});
    // A list matching nothing succeeds without changing anything.
    EXPECT_EQ(world.hall->setItemTextScore(none), kStatusDoneStoreResult);
}

TEST_F(TextBuiltinsTest, PopupTextAndColourOfTheListedItems)
{
    auto clear = Record({"key", ""});
    Hall(0)->textStringId = 3;
    // An empty popup name clears the text to -1.
    EXPECT_EQ(world.hall->setItemsText(clear), kStatusDoneStoreResult);
    EXPECT_EQ(Hall(0)->textStringId, -1);
    auto unknown = Record({"key", "welcome"});
    EXPECT_EQ(world.hall->setItemsText(unknown), kStatusFailed);
    EXPECT_EQ(world.traces.back(), ": unrecognize popup name welcome");

    const struct {
        const char* colour;
        uint32_t value;
        uint8_t own;
    } colours[] = {{"0x80FF0000", 0x80FF0000u, 1}, {"default", 0, 0}, {"0xFF00FF00", 0xFF00FF00u, 1}, {"", 0, 0},
                   {"red", 0, 1},
                   // Malformed values read as every colour word reads them: eight characters
                   // after a lower-case "0x", no fewer.
                   {"0x80ff00", 0, 1}, {"0X80FF0000", 0, 1}, {"0x80FF0000ab", 0x80FF0000u, 1},
                   {"0x80FF000G", 0x80FF0000u, 1}};
    for (const auto& c : colours) {
        auto call = Record({"key,candle", c.colour});
        EXPECT_EQ(world.hall->setItemsTextColor(call), kStatusDoneStoreResult);
        for (uint32_t i : {0u, 1u}) {
            EXPECT_EQ(Hall(i)->textColor, c.value) << c.colour;
            EXPECT_EQ(Hall(i)->ownTextColor, c.own) << c.colour;
        }
    }
    auto parameters = Record({"key", "anything=1"});
    // Any parameter text is accepted here.
    EXPECT_EQ(world.hall->setItemParameters(parameters), kStatusDoneStoreResult);
}

TEST_F(TextBuiltinsTest, DragPlacesAmongTheBaseAndTheirRefusals)
{
    ElementRecord* key = Hall(0);  // 10 wide, 20 high
    // A nonzero velocity factor is needed for the y place, as the last refusal shows.
    key->fadeVelocityFactor = 1.0f;
    const struct {
        float dx, dy;
        const char* parameters;
        uint32_t result;
    } cases[] = {
        {-15.0f, 0.0f, "get_drag_x_pos_with_base=4", 1},  // 1.5 widths the negative way
        {15.0f, 0.0f, "get_drag_x_pos_with_base=4", 3},   // -1 raised into the base
        {-95.0f, 0.0f, "get_drag_x_pos_with_base=4", 1},  // 9 taken modulo
        {0.0f, -90.0f, "get_drag_y_pos_with_base=3", 1},
        {1e30f, 0.0f, "get_drag_x_pos_with_base=4", 0},   // clamped to 32 bits first
        {-15.0f, -90.0f, "other,get_drag_x_pos_with_base=4,get_drag_y_pos_with_base=3", 1},
    };
    for (const auto& c : cases) {
        key->dragOffset[0] = c.dx;
        key->dragOffset[1] = c.dy;
        auto call = Record({"key", c.parameters});
        ASSERT_EQ(world.hall->getItemParameters(call), kStatusDoneStoreResult) << c.parameters;
        EXPECT_EQ(call.resultValue, c.result) << c.dx << " " << c.dy << " " << c.parameters;
    }
    // A base of 0 or less is refused (it looped for ever); a size of 0 gives place 0.
    for (const char* base : {"get_drag_x_pos_with_base=0", "get_drag_y_pos_with_base=-2"}) {
        auto call = Record({"key", base});
        EXPECT_EQ(world.hall->getItemParameters(call), kStatusFailed);
        EXPECT_EQ(world.traces.back(), ": invalid parameters");
    }
    key->size[0] = 0.0f;
    auto zero = Record({"key", "get_drag_x_pos_with_base=4"});
    // A zero width gives place 0 instead of a division.
    EXPECT_EQ(world.hall->getItemParameters(zero), kStatusDoneStoreResult);
    EXPECT_EQ(zero.resultValue, 0u);
    key->fadeVelocityFactor = 0.0f;
    // With the factor at 0, the y place is refused.
    auto still = Record({"key", "get_drag_y_pos_with_base=4"});
    EXPECT_EQ(world.hall->getItemParameters(still), kStatusFailed);
    EXPECT_EQ(world.traces.back(), ": get_drag_y_pos_with_base must specifies an item with "
                                   "fade_velocity_looped_(randomized)_y parameter");
}

// The particle command's parameters pick the frame, texture, time and colour; a score pop-up
// reads its number; another command does nothing, and each succeeds.
TEST_F(ItemBuiltinsTest, ParticlesOnItemsByCommand)
{
    world.Build("");
    // The manager is installed into the world for this test only and detached at the end.
    auto* particles = new CParticules(world.GetWorldData());
    world.SetManager(kManagerParticles, particles);
    // Reads the most recently added particle, on which each case's checks are made.
    const auto last = [&] { return static_cast<CParticule*>(particles->GetParticles().GetLast()); };
    const struct {
        const char* command;
        const char* parameters;
        uint32_t count, texture, firstGroup, lastGroup, color;
        const char16_t* text;
    } cases[] = {
        {"add_particule_star", "size=2,quarter=3", 1, 1, 10, 10, 0xFFFFFFFFu, nullptr},
        {"add_particule_star", "", 1, 1, 16, 16, 0xFFFFFFFFu, nullptr},   // the defaults
        {"add_particule_star", "quarter=0,texture=firework", 1, 0, 16, 16, 0xFFFFFFFFu, nullptr},
        {"add_particule_star", "size=3,quarter=9,texture=extra,texture=sparkle", 1, 3, 15, 15, 0xFFFFFFFFu, nullptr},
        {"add_particule_pulse", "texture=star,quarter=-4,other", 1, 1, 19, 19, 0xFFFFFFFFu, nullptr},
        {"add_particule_star", "texture=pulse,size=1,size=9,quarter=7,color=0x80FF0000", 1, 2, 19, 19, 0x80FF0000u, nullptr},
        {"add_particule_pulse", "color=0x80FF0000,texture=extra", 1, 3, 16, 16, 0xFFFFFFFFu, nullptr},
        {"add_particule_text", "-2.9", 1, 1, kParticleGroupCount, kParticleGroupCount, 0xFF0000u, u"-2"},
        // Held within 32 bits before the truncation.
        {"add_particule_text", "1e30", 1, 1, kParticleGroupCount, kParticleGroupCount, 0x00FF00u, u"+2147483647"},
        {"add_particule_text", "-1e30", 1, 1, kParticleGroupCount, kParticleGroupCount, 0xFF0000u, u"-2147483648"},
        // Explosions take the smallest size and a random frame from the quarter on.
        {"add_particule_explosion_around", "size=3,quarter=2", 15, 1, 5, 7, 0xFFFFFFFFu, nullptr},
        {"add_particule_fountain", "size=2", 0, 0, 0, 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        particles->RemoveAll();
        ScriptBuiltinCall call = Record({"key,candle", c.command, c.parameters});
        EXPECT_EQ(world.hall->addParticulesOnItems(call), kStatusDoneStoreResult) << c.command;
        // Zero particles is the only result allowed for the fountain case.
        EXPECT_GE(particles->GetParticleCount(), 2 * c.count) << c.command << " " << c.parameters;
        if (!c.count) {
            EXPECT_EQ(particles->GetParticleCount(), 0u);
            continue;
        }
        EXPECT_EQ(last()->GetTextureIndex(), c.texture) << c.parameters;
        EXPECT_GE(last()->GetGroup(), c.firstGroup) << c.parameters;
        EXPECT_LE(last()->GetGroup(), c.lastGroup) << c.parameters;
        if (auto* text = dynamic_cast<CParticuleText*>(last())) {
            EXPECT_EQ(std::u16string(text->GetText()), c.text);
            // Only the low 24 bits are compared, so alpha is not checked.
            EXPECT_EQ(text->GetColor() & 0xFFFFFFu, c.color);
        } else {
            EXPECT_EQ(last()->GetColor() & 0xFFFFFFu, c.color & 0xFFFFFFu) << c.parameters;
        }
    }
    // The manager is removed so the world does not keep it after the test.
    world.SetManager(kManagerParticles, nullptr);
}
