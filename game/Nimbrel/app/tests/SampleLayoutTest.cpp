// Where the sample's pictures stand against one another, as the game draws them in this process:
// each element draw of a frame is watched and its quad taken to the window's pixels, through the
// matrix it is drawn with. The scene is drawn in its fit and the interfaces in a view of their
// own that shows the whole reference screen centred, so an interface and a scene's element meet
// differently at each screen shape: a frame at each shape is looked at.
// - The hall after its last find: the hint button (an interface) lies clear of the door, the
//   thing the player clicks next.
// - A puzzle solved (the circles, the tubing, the wheels): its banner lies clear of the finished
//   board.
// - The title fading in: its first button shows one label, "Play" or "Continue", not both.
// - The profile list: a name of accented letters keeps between its selector and its buttons.
#include "NimbrelHarness.h"
#include "Patience.h"
#include "SampleGamePlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "NimbrelInterfaces/CObjectsInterfaceMenu.h"
#include "NimbrelManagers/CPopupManager.h"
#include "NimbrelManagers/CTransitions.h"
#include "NimbrelObjects/CObjectsBase.h"
#include "NimbrelObjects/ElementDrawWatch.h"
#include "NimbrelWorld/CNimbrelWorld.h"
#include "NimbrelWorld/CObjectsManager.h"
#include "NimbrelWorld/ProfileManager.h"
#include "Vornel3D/C3DMath.h"
#include "Vornel3D/C3DObject.h"
#include "Vornel3D/C3DObjectIndex.h"
#include "Vornel3D_ToolBox/CStringsManager.h"
#include "Vornel3D_ToolBox/CVornelFont.h"
#include "VornelPlatform/PlatformMessage.h"
#include "VornelPlatform/PlatformWindow.h"
#include "VornelUtils/WorldData.h"

namespace {

struct Shape {
    uint16_t width, height;
};

// The shapes players have: 4:3, 16:9, 16:10, 5:4, 21:9, the common laptops', and the window a
// 1366x768 desktop gives (the scene at scale 1, its top rows cut, the interfaces at 0.9).
constexpr Shape kShapes[] = {{1024, 768},  {1920, 1080}, {1920, 1200}, {2560, 1440}, {1024, 576},
                             {1229, 691},  {1366, 768},  {1280, 720},  {1280, 1024}, {3440, 1440},
                             {1600, 900}};

// One element draw: "object:element" and the bounds of its quad in the window's pixels.
struct Drawn {
    std::string name;
    float left, top, right, bottom;
};

std::string Text(const Drawn& d)
{
    char text[128];
    std::snprintf(text, sizeof text, "%s [%.0f,%.0f %.0fx%.0f]", d.name.c_str(), d.left, d.top, d.right - d.left,
                  d.bottom - d.top);
    return text;
}

bool Meet(const Drawn& a, const Drawn& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class SampleLayout : public SampleGamePlay {
protected:
    SampleLayout() : SampleGamePlay(60 * kPatience) {}

    void SetUp() override
    {
        SampleGamePlay::SetUp();
        if (IsSkipped())
            return;
        InWindowOf(kShapes[0].width, kShapes[0].height);
    }
    void TearDown() override
    {
        WatchElementDraws(nullptr, nullptr);
        if (game)
            game->Stop();
        game.reset();
        SampleGamePlay::TearDown();
    }

    static void Watch(CObjectsBase& object, const ElementRecord& e, void* user)
    {
        auto* self = static_cast<SampleLayout*>(user);
        Drawn d;
        if (e.drawAlpha != 0 && self->Place(object, e, &d))
            self->drawn.push_back(d);
    }
    // Where the element's quad stands in the window's pixels, through the matrix it was last
    // drawn with.
    bool Place(CObjectsBase& object, const ElementRecord& e, Drawn* d) const
    {
        C3DObject* model = object.GetRenderModel();
        C3DObjectIndex* groups = model ? model->GetObjectIndex() : nullptr;
        const C3DGroupRecord* group = groups ? groups->GetGroup(e.index) : nullptr;
        const WorldData* w = game->World()->GetWorldData();
        if (!group || !w->pMath || group->vertexCount == 0)
            return false;
        *d = Drawn{std::string(object.GetName() ? object.GetName() : "?") + ":" + (e.pName ? e.pName : "?"), 1e9f,
                   1e9f, -1e9f, -1e9f};
        for (uint32_t k = 0; k < group->vertexCount; ++k) {
            const C3DVector3 p = model->GetVertexPosition(group->baseVertex + k);
            C3DVector3 v;
            w->pMath->Vec3TransformCoord(&v, p.x, p.y, p.z, e.worldMatrix);
            d->left = std::min(d->left, v.x * w->scaleX);
            d->right = std::max(d->right, v.x * w->scaleX);
            d->top = std::min(d->top, v.y * w->scaleY);
            d->bottom = std::max(d->bottom, v.y * w->scaleY);
        }
        return true;
    }
    // The next frame, its element draws watched.
    bool WatchAFrame()
    {
        drawn.clear();
        WatchElementDraws(&SampleLayout::Watch, this);
        const bool stepped = game->Step();
        WatchElementDraws(nullptr, nullptr);
        return stepped;
    }
    std::vector<Drawn> Draws(const std::string& name) const
    {
        std::vector<Drawn> found;
        for (const Drawn& d : drawn)
            if (d.name == name)
                found.push_back(d);
        return found;
    }
    // A point of the virtual screen in the window's pixels, where the player clicks.
    void ClickOn(CObjectsBase* object, const char* name)
    {
        float at[3];
        object->ProjectElementToScreen(at, Element(object, name));
        const WorldData* w = game->World()->GetWorldData();
        game->PostClick(int32_t(at[0] * w->scaleX), int32_t(at[1] * w->scaleY));
    }
    static bool Shows(const ElementRecord* e) { return e && !(e->flags & kElementHidden) && e->alpha == 1.0f; }

    std::vector<Drawn> drawn;
};

// The hall played to its last find, its texts closed as they come: the door to the study shows
// and takes clicks. At every shape the hint button, drawn over the scene in the interfaces'
// view, lies clear of the door and its frame.
TEST_F(SampleLayout, TheHintButtonLeavesTheHallsDoorClearAtEveryShape)
{
    ASSERT_NO_FATAL_FAILURE(StartIn("en_US.UTF-8", "hall", 1));
    ASSERT_TRUE(StepUntil([&] { return Plays("hall"); })) << boxes;
    CObjectsBase* hall = Objects()->GetCurrentObject();
    CPopupManager* popups = game->World()->GetPopupManager();
    const char* const items[] = {"key", "candle", "book", "apple", "quill", "coin", "coin2", "coin3"};
    auto clicked = NimbrelHarness::Clock::time_point{};
    ASSERT_TRUE(StepUntil([&] {
        if (Element(hall, "door")->flags & kElementClickable)
            return true;
        const auto now = NimbrelHarness::Clock::now();
        if (now - clicked < std::chrono::milliseconds(500))
            return false;
        clicked = now;
        if (popups->IsPopupOpen() || popups->IsObjectPopupOpen()) {
            game->PostKey(VK_ESCAPE);
            return false;
        }
        for (const char* item : items) {
            const ElementRecord* e = Element(hall, item);
            if ((e->flags & kElementClickable) && !(e->flags & kElementFound) && Settled()) {
                ClickOn(hall, item);
                break;
            }
        }
        return false;
    })) << "the hall's hunt did not end";
    ASSERT_TRUE(StepUntil([&] { return Shows(Element(hall, "door")); }));

    std::string findings;
    for (const Shape& shape : kShapes) {
        ASSERT_TRUE(Resize(shape.width, shape.height));
        ASSERT_TRUE(WatchAFrame());
        const std::string where = std::to_string(shape.width) + "x" + std::to_string(shape.height) + ": ";
        const std::vector<Drawn> hint = Draws("hint:button");
        ASSERT_EQ(hint.size(), 1u) << where << "the hint button is not drawn";
        for (const char* name : {"hall:door", "hall:door_frame"}) {
            const std::vector<Drawn> door = Draws(name);
            ASSERT_EQ(door.size(), 1u) << where << name << " is not drawn";
            if (Meet(hint[0], door[0]))
                findings += "\n  " + where + Text(hint[0]) + " lies on " + Text(door[0]);
        }
    }
    EXPECT_EQ(findings, "");
    EXPECT_EQ(boxes, "");
}

// A solved puzzle's banner, shown as it stands once the board is finished, and the board: the
// elements the level draws its pieces through, at every place it draws them in the frame (the
// circles' rings at their ten places), or, for a board the level draws with a mesh of its own
// (the tubing's pipes, cell by cell inside their item), at the item's place.
struct FinishedBoard {
    const char* level;
    const char* dealt;  // the script's variable that is 1 once the board is dealt, or null
    std::vector<const char*> board;
    size_t places;
};

void PrintTo(const FinishedBoard& b, std::ostream* out) { *out << b.level; }

class SolvedBanner : public SampleLayout, public ::testing::WithParamInterface<FinishedBoard> {};

TEST_P(SolvedBanner, LeavesTheFinishedBoardClear)
{
    const FinishedBoard& b = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartIn("en_US.UTF-8", b.level, 2));
    ASSERT_TRUE(StepUntil([&] {
        CObjectsBase* level = Settled();
        return level && Plays(b.level) && (!b.dealt || Variable(level, b.dealt) == 1u);
    })) << boxes;
    CObjectsBase* level = Objects()->GetCurrentObject();
    ElementRecord* banner = Element(level, "solved");
    ASSERT_NE(banner, nullptr);
    banner->flags &= ~kElementHidden;
    banner->alpha = 1.0f;
    const std::string prefix = std::string(b.level) + ":";
    for (const Shape& shape : {kShapes[0], kShapes[1]}) {
        ASSERT_TRUE(Resize(shape.width, shape.height));
        ASSERT_TRUE(WatchAFrame());
        const std::string where = std::to_string(shape.width) + "x" + std::to_string(shape.height) + ": ";
        const std::vector<Drawn> shown = Draws(prefix + "solved");
        ASSERT_EQ(shown.size(), 1u) << where;
        std::vector<Drawn> places;
        for (const char* name : b.board) {
            std::vector<Drawn> at = Draws(prefix + name);
            Drawn own;
            if (at.empty() && Place(*level, *Element(level, name), &own))
                at.push_back(own);
            EXPECT_FALSE(at.empty()) << where << name << " stands nowhere";
            places.insert(places.end(), at.begin(), at.end());
        }
        EXPECT_EQ(places.size(), b.places) << where << "the board's places";
        for (const Drawn& d : places)
            EXPECT_FALSE(Meet(shown[0], d)) << where << Text(shown[0]) << " lies on " << Text(d);
    }
    EXPECT_EQ(boxes, "");
}

INSTANTIATE_TEST_SUITE_P(Sample, SolvedBanner,
                         ::testing::Values(FinishedBoard{"circles", "dealt", {"red", "green", "blue"}, 10},
                                           FinishedBoard{"tubing", nullptr, {"pipes", "inlet", "outlet"}, 3},
                                           FinishedBoard{"wheels", nullptr, {"dial"}, 1}),
                         [](const ::testing::TestParamInfo<FinishedBoard>& info) {
                             return std::string(info.param.level);
                         });

// The title on a first start at 1600x900, from the first frame that draws it, while it fades in
// and before it is the object played, until it settles: no frame shows both labels of its
// first button, "Play" and "Continue", which its scene lays on the same place.
TEST_F(SampleLayout, TheTitlesFirstButtonShowsOneLabelWhileItFadesIn)
{
    InWindowOf(1600, 900);
    ASSERT_NO_FATAL_FAILURE(StartIn("en_US.UTF-8"));
    uint32_t frames = 0;
    std::string both;
    ASSERT_TRUE(StepUntil([&] {
        const bool settled = Title() != nullptr;
        if (!WatchAFrame())
            return true;
        const size_t play = Draws("title:text_play").size(), more = Draws("title:text_continue").size();
        frames += play + more > 0 ? 1 : 0;
        if (play > 0 && more > 0 && both.empty())
            both = "the title's frame " + std::to_string(frames) + " draws both labels";
        return settled;
    })) << boxes;
    EXPECT_GT(frames, 1u);
    EXPECT_EQ(both, "");
    ASSERT_TRUE(WatchAFrame());
    EXPECT_EQ(Draws("title:text_play").size(), 1u);
    EXPECT_EQ(Draws("title:text_continue").size(), 0u);
    EXPECT_EQ(boxes, "");
}

// The profile list lays each row out from its widest name: a selector at its left, the rename
// and delete buttons at its right. Names of letters beyond ASCII, which the font draws in codes
// of its own, stand between them as drawn: the font's size of the string drawn, at the size and
// scale of the draw, keeps inside the room the row leaves the name.
TEST_F(SampleLayout, AProfilesNameStandsBetweenItsSelectorAndItsButtons)
{
    ASSERT_NO_FATAL_FAILURE(StartIn("en_US.UTF-8"));
    ASSERT_TRUE(StepUntil([&] { return Title() != nullptr; })) << boxes;
    CObjectsInterfaceMenu* menu = Title();
    CProfileManager* profiles = game->World()->GetProfileManager();
    const char16_t* const names[] = {u"Hélène Löwe", u"Zoë çàñúñez"};
    for (int32_t i = 0; i < 2; ++i) {
        profiles->SetCurrentSlot(i);
        ASSERT_EQ(profiles->RenameProfile(i, names[i]), kStatusOk);
        profiles->GetSlot(i)->used = 1;
    }
    // As after a name entry: the menu lays its lists out for the names.
    ASSERT_EQ(menu->UpdateComponents(), kStatusOk);
    menu->SetPage(kMenuProfiles);
    ASSERT_TRUE(StepUntil([&] { return Settled() == menu && menu->GetPage() == kMenuProfiles; }));
    ASSERT_TRUE(game->Step(3));
    uint32_t count = 0;
    const MenuEntry* entries = menu->GetEntries(kMenuListProfiles, &count);
    ASSERT_GE(count, 2u);
    CNimbrelWorld* world = game->World();
    const float textScale = world->GetWorldData()->pGame->screen.textScale;
    const float width = world->MainTextStyle().width * textScale, height = world->MainTextStyle().height * textScale;
    for (int32_t i = 0; i < 2; ++i) {
        std::u16string drawn = names[i];
        world->GetStringsManager()->RemapChars(drawn.data());
        const MenuEntry& e = entries[i];
        const C3DVector3 size = world->GetMainFont()->GetTextSize(drawn.c_str(), width * e.scale, height * e.scale);
        // The selector's centre and the rename button's stand 1.5 marks beyond the room's ends.
        const float room = e.widestText * e.scale;
        EXPECT_LE(size.x, room + 0.5f) << "slot " << i << ": the name drawn is " << size.x << " wide in a room of "
                                       << room;
    }
    EXPECT_EQ(boxes, "");
}

}  // namespace
