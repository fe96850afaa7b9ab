// The whole sample played in this process through the harness, as a new player plays it: from
// the title into the hall, whose tutorial the player follows and whose frames all go once the
// hunt is over, the study's goal read and the study lit and the game closed there; the next
// start continues it from the title, the study still lit, on through the clock room, whose goal
// line and hint say where its stairs are once its weight hangs, to chapter 2, whose puzzles the
// developer skip solves (each has its own player elsewhere) and whose banners are watched frame
// by frame (the programs' tests, whose looks may miss a moment, see the next level only), until
// the last one ends the game, which the profile counts, and the title shows again; continued
// from there, a new game starts clean. It is played on the reference screen, on a 16:9 one and
// on 1366x768, where bands stand at the picture's sides, every click on the picture the window
// shows.
#include "NimbrelHarness.h"
#include "ProfileDump.h"
#include "SampleGamePlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "NimbrelInterfaces/CObjectsInterfaceMenu.h"
#include "NimbrelInterfaces/CObjectsInterfaceMonitor.h"
#include "NimbrelLevels/CObjectsLevelExploration.h"
#include "NimbrelManagers/CPopupManager.h"
#include "NimbrelManagers/CToolboxManager.h"
#include "NimbrelManagers/CTransitions.h"
#include "NimbrelManagers/CTutoManager.h"
#include "NimbrelObjects/CExtraDimTextNumber.h"
#include "NimbrelObjects/CExtraDimTextString.h"
#include "NimbrelObjects/CObjectsBase.h"
#include "NimbrelObjects/ElementDrawWatch.h"
#include "NimbrelWorld/CNimbrelWorld.h"
#include "NimbrelWorld/CObjectsManager.h"
#include "NimbrelWorld/CScriptBase.h"
#include "NimbrelWorld/ConstructionFile.h"
#include "NimbrelWorld/ObjectKindTable.h"
#include "NimbrelWorld/PrefetchParams.h"
#include "NimbrelWorld/ProfileManager.h"
#include "Vornel3D/C3DMath.h"
#include "Vornel3D/C3DObject.h"
#include "Vornel3D/C3DObjectIndex.h"
#include "Vornel3D/C3DTexture.h"
#include "Vornel3D_ToolBox/CStringsManager.h"
#include "VornelPlatform/PlatformMessage.h"
#include "VornelUtils/UtilsString.h"

namespace {

class WholeGame : public SampleGamePlay {
protected:
    // A wait lasts two minutes at most, a limit only a hang reaches.
    WholeGame() : SampleGamePlay(120) {}

    // A point of the virtual screen, where elements and the menu's entries are placed, in the
    // window's pixels, where the player clicks.
    Point Real(float x, float y) const
    {
        const WorldData* w = game->World()->GetWorldData();
        return {int32_t(std::lround(x * w->scaleX)), int32_t(std::lround(y * w->scaleY))};
    }
    // A point of the reference screen (1024 x 768) in the window: where the fit puts the scene's...
    Point Scene(float x, float y) const
    {
        const GameScreenScale& s = game->Game()->screen;
        return {int32_t(std::lround(s.viewX + x * s.viewScaleX)), int32_t(std::lround(s.viewY + y * s.viewScaleY))};
    }
    // ... and the interfaces', which show the whole reference screen centred.
    Point Interface(float x, float y) const
    {
        const GameScreenScale& s = game->Game()->screen;
        const WorldData* w = game->World()->GetWorldData();
        const float width = float(w->realWidth), height = float(w->realHeight);
        const float whole = std::min({s.fitScaleX, width / s.referenceWidth, height / s.referenceHeight});
        return {int32_t(std::lround((width - s.referenceWidth * whole) * 0.5f + x * whole)),
                int32_t(std::lround((height - s.referenceHeight * whole) * 0.5f + y * whole))};
    }
    // A point the player's pointer can reach: on the window, on the fitted picture, not on the
    // bands beyond it. A posted click would find an element lying past the window's edge or
    // under a band too, where no player sees or clicks it: `outside` names such a point.
    void Reach(Point at)
    {
        const WorldData* w = game->World()->GetWorldData();
        const GameScreenScale& s = game->Game()->screen;
        if (at.x < 0 || at.y < 0 || at.x >= int32_t(w->realWidth) || at.y >= int32_t(w->realHeight))
            outside += "pointer at " + std::to_string(at.x) + "," + std::to_string(at.y) + " ";
        else if (float(at.x) < s.viewX || float(at.y) < s.viewY ||
                 float(at.x) >= s.viewX + s.viewScaleX * s.referenceWidth ||
                 float(at.y) >= s.viewY + s.viewScaleY * s.referenceHeight)
            outside += "pointer on a band at " + std::to_string(at.x) + "," + std::to_string(at.y) + " ";
    }
    void Click(Point at)
    {
        Reach(at);
        game->PostClick(at.x, at.y);
    }
    // Clicks there until the condition holds, as a player clicks again when nothing happened
    // for a while: a click is lost while a screen transition shows. (Quicker clicks on nothing
    // would be penalised as random clicking.)
    bool ClickUntil(Point at, const std::function<bool()>& done)
    {
        return StepUntil([&] {
            if (done())
                return true;
            Click(at);
            const auto again = NimbrelHarness::Clock::now() + std::chrono::milliseconds(1500);
            while (!done() && NimbrelHarness::Clock::now() < again)
                if (!game->Step())
                    return false;
            return done();
        });
    }
    // Press, moves of a frame each through every point, release, as a player drags.
    bool Drag(Point from, std::initializer_list<Point> path)
    {
        Reach(from);
        for (const Point& to : path)
            Reach(to);
        return PostDrag(from, path);
    }
    // The title's road into the game: play, then a new player's name, or the returning
    // player's row of the profile list.
    bool PastTheTitle(bool returning)
    {
        CObjectsInterfaceMenu* menu = nullptr;
        if (!StepUntil([&] { return (menu = Title()) != nullptr; }))
            return false;
        float at[3];
        menu->ProjectElementToScreen(at, menu->GetItemRecord(uint32_t(menu->GetRole(kMenuTextPlay))));
        if (!ClickUntil(Real(at[0], at[1]), [&] { return menu->GetPage() != kMenuMain; }))
            return false;
        if (!returning) {
            if (menu->GetPage() != kMenuProfileName)
                return false;
            for (char16_t c : std::u16string(u"Player\r")) {
                game->PostCharacter(c);
                if (!game->Step())
                    return false;
            }
        } else {
            uint32_t count = 0;
            const MenuEntry* rows = menu->GetEntries(kMenuListProfiles, &count);
            if (menu->GetPage() != kMenuProfiles || count == 0)
                return false;
            const Point row = Real(rows[0].x, rows[0].y + rows[0].textHeight * rows[0].scale * 0.5f);
            if (!ClickUntil(row, [&] { return Title() != menu; }))
                return false;
        }
        return StepUntil([&] { return Settled() && !Title(); });
    }
    // The study's opening text, when it shows, closed by Escape.
    bool CloseStudyText(CObjectsBase* study)
    {
        CPopupManager* popups = game->World()->GetPopupManager();
        if (!StepUntil([&] { return popups->IsPopupOpen() || Variable(study, "portraitsRead") == 1u; }))
            return false;
        if (popups->IsPopupOpen())
            game->PostKey(VK_ESCAPE);
        return StepUntil([&] { return Variable(study, "portraitsRead") == 1u && Settled(); });
    }
    // A new game's hall up to its hunt: the welcome text closed; the tutorial, when the player
    // has not skipped it yet, answered as a player who knows the game: its close part, then
    // "yes" (the question's left button) skips it all.
    bool IntoTheHunt(CObjectsBase* hall, bool taught = true)
    {
        CPopupManager* popups = game->World()->GetPopupManager();
        CTutoManager* tutorial = game->World()->GetTutoManager();
        if (!StepUntil([&] {
                if (popups->IsPopupOpen())
                    game->PostKey(VK_ESCAPE);
                return Variable(hall, "settled") == 1u;
            }))
            return false;
        if (!taught)
            return true;
        return StepUntil([&] { return tutorial->IsShowingFor(hall->GetObjectNumber()); }) &&
               ClickUntil(Interface(480.0f, 570.0f), [&] { return tutorial->IsQuestionShown() != 0; }) &&
               ClickUntil(Interface(264.0f, 672.0f), [&] { return !tutorial->IsShowingFor(hall->GetObjectNumber()); });
    }
    // A new player's tutorial followed: the welcome closed by a click inside its frame, then the
    // key, which the arrow points at, found; the step that offers to skip the tutorial shows
    // next, and the player goes on hunting beside it.
    bool FollowTheTutorial(CObjectsBase* hall)
    {
        CTutoManager* tutorial = game->World()->GetTutoManager();
        return StepUntil([&] { return tutorial->IsShowingFor(hall->GetObjectNumber()); }) &&
               ClickUntil(Interface(350.0f, 640.0f), [&] { return Variable(hall, "welcomed") == 1u; }) &&
               Find(hall, {"key"}) && StepUntil([&] {
                   return Variable(hall, "keyTaught") == 1u && tutorial->IsShowingFor(hall->GetObjectNumber());
               });
    }
    // The level's goal line on an object of its own, drawn over the level (the study's, on its
    // buttons panel, over the dark), once it shows; empty while it does not.
    std::string GoalOn(const char* name)
    {
        const int32_t index = Objects()->FindLevelIndexByName(name);
        CObjectsBase* object = index >= 0 ? Objects()->GetObject(uint32_t(index)) : nullptr;
        return object ? GoalShown(object) : "(no " + std::string(name) + ")";
    }
    // The player clicks each of these hall items in turn until all are found, the narrator's
    // lines sent away (the developer skip would tick the list but leave the items whose clicks
    // the hall's script waits for, the key among them).
    bool Find(CObjectsBase* hall, std::initializer_list<const char*> items)
    {
        CPopupManager* popups = game->World()->GetPopupManager();
        auto clicked = NimbrelHarness::Clock::time_point{};
        return StepUntil([&] {
            bool all = true;
            for (const char* item : items)
                all = all && (Element(hall, item)->flags & kElementFound) != 0;
            if (all)
                return true;
            if (popups->IsPopupOpen() || popups->IsObjectPopupOpen()) {
                game->PostKey(VK_ESCAPE);
            } else if (NimbrelHarness::Clock::now() - clicked >= std::chrono::milliseconds(700)) {
                for (const char* item : items)
                    if (!(Element(hall, item)->flags & kElementFound)) {
                        const Point at = Centre(hall, item);
                        Click(at);
                        clicked = NimbrelHarness::Clock::now();
                        break;
                    }
            }
            return game->Step(10) && false;
        });
    }
    // A text as the player reads it (the tables hold the font's codes).
    std::string Readable(const char16_t* text) const
    {
        std::u16string plain = text ? text : u"";
        game->World()->GetStringsManager()->UnmapChars(plain.data());
        return UtilsString_ToUtf8(plain.c_str());
    }
    // The hall's score plate once its count has come to rest, as it reads.
    std::string Score(CObjectsBase* hall)
    {
        ElementRecord* plate = Element(hall, "score_plate");
        if (!StepUntil([&] { return plate->pNumberText && plate->pNumberText->GetRemaining() == 0.0f; }) ||
            !game->Step(2))
            return "(none)";
        const ExtraTextLine* line = plate->pNumberText->GetLine(0);
        return line ? Readable(line->pText) : "(empty)";
    }
    // The monitor's count of the hall's heirlooms, as it reads.
    std::string Count(CObjectsBase* hall) const
    {
        const int32_t index = Objects()->FindLevelByNameAndType("monitor", kObjectKindMonitor);
        auto* monitor = index >= 0 ? dynamic_cast<CObjectsInterfaceMonitor*>(Objects()->GetObject(uint32_t(index)))
                                   : nullptr;
        const MonitorRecord* record = monitor ? monitor->GetRecord(hall->GetObjectNumber()) : nullptr;
        return record ? Readable(record->text) : "(none)";
    }
    // The picture of the level's goal line (or of the line that takes its place later, `name`),
    // once it shows; empty while it does not. The goal and the banners lie inside the rows a
    // screen of any shape shows (the safe rectangle of the reference screen), else `outside`
    // names them; a banner drawn over the goal line while both show is named in `overlaid`.
    std::string GoalShown(CObjectsBase* level, const char* name = "goal")
    {
        ElementRecord* goal = Element(level, name);
        const auto shows = [](const ElementRecord* e) {
            return e && !(e->flags & kElementHidden) && e->alpha > 0.0f;
        };
        for (const char* banner : {name, "solved", "done"}) {
            ElementRecord* e = Element(level, banner);
            if (shows(e) && !InsideTheRowsShown(level, e))
                outside += std::string(level->GetName()) + ":" + banner + " ";
            const std::string name = std::string(level->GetName()) + ":" + banner + " ";
            if (e != goal && shows(e) && shows(goal) && Overlap(level, e, goal) &&
                overlaid.find(name) == std::string::npos)
                overlaid += name;
        }
        if (!shows(goal))
            return "";
        C3DTexture* texture = level->GetRenderModel()->GetTexture(uint32_t(level->FindElementByName(name)), 0);
        return texture && texture->GetName() ? UtilsString_ToUtf8(texture->GetName()) : "(none)";
    }
    bool Overlap(CObjectsBase* level, const ElementRecord* a, const ElementRecord* b) const
    {
        float at[3], bt[3];
        level->GetElementPosition(at, a);
        level->GetElementPosition(bt, b);
        return at[0] + a->bounds[0] < bt[0] + b->bounds[2] && bt[0] + b->bounds[0] < at[0] + a->bounds[2] &&
               at[1] + a->bounds[1] < bt[1] + b->bounds[3] && bt[1] + b->bounds[1] < at[1] + a->bounds[3];
    }
    bool InsideTheRowsShown(CObjectsBase* level, const ElementRecord* e) const
    {
        float at[3];
        level->GetElementPosition(at, e);
        return at[0] + e->bounds[0] >= 32.0f && at[1] + e->bounds[1] >= 114.0f && at[0] + e->bounds[2] <= 992.0f &&
               at[1] + e->bounds[3] <= 654.0f;
    }
    // A puzzle's banner (its "solved", the last level's "done") as the frames drew it after the
    // move that solved its level: its picture, whether it was drawn whole and every time where
    // its element stands, whether its gold read back gold in a frame that drew it whole, and the
    // most frames in a row that drew it whole. Before that move, neither it nor a sign the level
    // shows only after a move (`kLaterSigns`) may be drawn at all: `early` names those a frame
    // drew then.
    struct Banner {
        std::string picture;
        bool whole = false;
        bool misplaced = false;
        bool gold = false;
        std::string early;
        uint32_t frames = 0;
        uint32_t run = 0;
        bool wholeThisFrame = false;
    };
    // The signs a puzzle shows only after a move, which the developer skip does not make: the
    // mixture's "not yet" after a wrong pour, the jigsaw's whole picture once its pieces are
    // home, black jack's hand's end between hands. Each level hides them before its first frame.
    static bool IsLaterSign(const char* name)
    {
        for (const char* sign : {"not_yet", "whole", "result_won", "result_lost", "result_push"})
            if (std::strcmp(name, sign) == 0)
                return true;
        return false;
    }
    // Every element draw is watched: a banner that shows for a moment only cannot come and go
    // between two looks, since each frame is seen.
    static void WatchBanners(CObjectsBase& object, const ElementRecord& e, void* user)
    {
        auto* self = static_cast<WholeGame*>(user);
        if (e.drawAlpha == 0 || !e.pName || !object.GetName())
            return;
        const bool sign = IsLaterSign(e.pName);
        if (!sign && std::strcmp(e.pName, "solved") != 0 && std::strcmp(e.pName, "done") != 0)
            return;
        Banner& banner = self->banners[object.GetName()];
        if (self->solving != object.GetName()) {
            if (banner.early.find(e.pName) == std::string::npos)
                banner.early += std::string(e.pName) + " ";
            return;
        }
        if (sign)
            return;
        if (C3DTexture* texture = object.GetRenderModel()->GetTexture(e.index, 0))
            banner.picture = texture->GetName() ? UtilsString_ToUtf8(texture->GetName()) : "(none)";
        if (e.drawAlpha < 255)
            return;
        banner.whole = true;
        banner.wholeThisFrame = true;
        self->wholeBanner = {&object, &e};
        // The quad drawn, in the window's pixels, against where the fit puts the element's place
        // of the reference screen.
        C3DObject* model = object.GetRenderModel();
        const C3DGroupRecord* group = model->GetObjectIndex() ? model->GetObjectIndex()->GetGroup(e.index) : nullptr;
        const WorldData* w = self->game->World()->GetWorldData();
        if (!w->pMath)
            return;
        float at[3];
        object.GetElementPosition(at, &e);
        const Point low = self->Scene(at[0] + e.bounds[0], at[1] + e.bounds[1]);
        const Point high = self->Scene(at[0] + e.bounds[2], at[1] + e.bounds[3]);
        float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
        for (uint32_t k = 0; group && k < group->vertexCount; ++k) {
            const C3DVector3 p = model->GetVertexPosition(group->baseVertex + k);
            C3DVector3 v;
            w->pMath->Vec3TransformCoord(&v, p.x, p.y, p.z, e.worldMatrix);
            left = std::min(left, v.x * w->scaleX);
            right = std::max(right, v.x * w->scaleX);
            top = std::min(top, v.y * w->scaleY);
            bottom = std::max(bottom, v.y * w->scaleY);
        }
        banner.misplaced |= std::abs(left - float(low.x)) > 2.0f || std::abs(top - float(low.y)) > 2.0f ||
                            std::abs(right - float(high.x)) > 2.0f || std::abs(bottom - float(high.y)) > 2.0f;
    }
    // After a frame that drew a banner whole: its gold read back from the picture, on the bar
    // under a puzzle's words, on the plate of the game's end.
    void ReadTheBannersGold()
    {
        if (!wholeBanner.first)
            return;
        CObjectsBase& object = *wholeBanner.first;
        const ElementRecord& e = *wholeBanner.second;
        wholeBanner = {};
        Banner& banner = banners[object.GetName()];
        if (banner.gold)
            return;
        float at[3];
        object.GetElementPosition(at, &e);
        const float width = e.bounds[2] - e.bounds[0], height = e.bounds[3] - e.bounds[1];
        const bool plate = std::strcmp(e.pName, "done") == 0;
        const Point p = Scene(at[0] + e.bounds[0] + width * (plate ? 16.0f / 320.0f : 0.5f),
                              at[1] + e.bounds[1] + height * (plate ? 0.5f : 59.0f / 80.0f));
        uint32_t rgb = 0;
        banner.gold = game->ReadPixel(p.x, p.y, &rgb) && (rgb >> 16 & 0xFF) > 200 && (rgb >> 8 & 0xFF) > 170 &&
                      (rgb & 0xFF) < 120;
    }
    // After each frame: a banner it drew whole has stayed one frame more in a row.
    void CountTheBannersFrames()
    {
        for (auto& [level, banner] : banners) {
            banner.run = banner.wholeThisFrame ? banner.run + 1 : 0;
            banner.frames = std::max(banner.frames, banner.run);
            banner.wholeThisFrame = false;
        }
    }
    // Each of chapter 2's puzzles showed its banner whole once it was solved, in its picture of
    // the language (".fr" or none), where its element stands, its gold on the screen, for the
    // whole of its hold; and not before.
    void ExpectEveryBanner(const std::string& language)
    {
        // A puzzle's banner is held a second and a half once it has faded in, the game's end
        // three seconds: forty-five and ninety frames on the harness's frame clock. One drawn
        // whole for fewer was cut short.
        const struct {
            const char* level;
            const char* picture;
            uint32_t frames;
        } expected[] = {{"tubing", "circles/solved", 45},       {"wheels", "circles/solved", 45},
                        {"wheelstack", "circles/solved", 45},   {"switch", "circles/solved", 45},
                        {"circles", "circles/solved", 45},      {"mixture", "circles/solved", 45},
                        {"jigsaw", "circles/solved", 45},       {"puzzle", "circles/solved", 45},
                        {"labyrinth", "circles/solved", 45},    {"blackjack", "blackjack/solved", 45},
                        {"match3", "circles/solved", 45},       {"sliding", "sliding/chapter_done", 90}};
        for (const auto& [level, picture, frames] : expected) {
            SCOPED_TRACE(level);
            const Banner& banner = banners[level];
            EXPECT_TRUE(banner.whole) << "no banner drawn";
            EXPECT_EQ(banner.picture, std::string("textures/") + picture + language + ".png");
            EXPECT_FALSE(banner.misplaced);
            EXPECT_TRUE(banner.gold);
            EXPECT_EQ(banner.early, "") << "drawn before the level was solved";
            EXPECT_GE(banner.frames, frames) << "cut short";
        }
    }

    // Chapter 2 from the level playing on: each puzzle skipped in turn (the mixture poured), to
    // the sliding blocks, whose end is the game's, until the title shows again. Each level's goal
    // picture is read into `goals` by the level's name, and every frame's banners into `banners`.
    bool PlayChapterTwo(std::map<std::string, std::string>& goals, bool& sliding)
    {
        WatchElementDraws(&WholeGame::WatchBanners, this);
        const bool played = SkipChapterTwo(goals, sliding);
        WatchElementDraws(nullptr, nullptr);
        return played;
    }
    bool SkipChapterTwo(std::map<std::string, std::string>& goals, bool& sliding)
    {
        CPopupManager* popups = game->World()->GetPopupManager();
        // A level is skipped once it has shown for a second (its script waits for its events by
        // then), and again every few seconds while it stays.
        sliding = false;
        const CObjectsBase* skipped = nullptr;
        auto since = NimbrelHarness::Clock::now();
        return StepUntil([&] {
            ReadTheBannersGold();
            CountTheBannersFrames();
            CObjectsBase* level = Settled();
            if (!level)
                return false;
            if (level->GetTypeCode() == kObjectKindMenu)
                return true;
            sliding |= std::strcmp(level->GetName(), "sliding") == 0;
            const std::string goal = GoalShown(level);
            if (!goal.empty())
                goals[level->GetName()] = goal;
            const auto now = NimbrelHarness::Clock::now();
            if (popups->IsPopupOpen() || popups->IsObjectPopupOpen()) {
                game->PostKey(VK_ESCAPE);
            } else if (level != skipped) {
                skipped = level;
                since = now + std::chrono::seconds(1);
            } else if (now >= since && std::strcmp(level->GetName(), "mixture") == 0) {
                // The flasks are poured by the player's clicks, red, blue, then green: the developer
                // skip leaves elements whose clicks a handler of the level's takes.
                const char* const flasks[] = {"flask_red", "flask_blue", "flask_green"};
                const uint32_t poured = Variable(level, "poured");
                if (poured < 3) {
                    const Point at = Centre(level, flasks[poured]);
                    Click(at);
                    if (poured == 2)
                        solving = level->GetName();
                }
                since = now + std::chrono::seconds(1);
            } else if (now >= since) {
                game->PostKey(VK_F1 + 3);
                solving = level->GetName();
                since = now + std::chrono::seconds(3);
            }
            return false;
        }, 600);
    }

    // The clock room's dial turned a half round, which opens the case, and its weight hung on
    // its hook.
    bool HangTheWeight(CObjectsBase* room)
    {
        const Point dial = Centre(room, "dial");
        const auto around = [&](float degrees) {
            const float radius = 45.0f * game->Game()->screen.viewScaleX;
            const float a = degrees * 3.14159265f / 180.0f;
            return Point{dial.x + int32_t(std::lround(radius * std::cos(a))),
                         dial.y + int32_t(std::lround(radius * std::sin(a)))};
        };
        return StepUntil([&] {
                   return Drag(around(0.0f), {around(45.0f), around(90.0f), around(135.0f), around(180.0f)}) &&
                          game->Step(10) && Variable(room, "turned") == 1u;
               }) &&
               StepUntil([&] { return Variable(room, "opened") == 1u; }) && StepUntil([&] {
                   return Drag(Centre(room, "weight"), {Centre(room, "hook")}) && game->Step(30) &&
                          Variable(room, "hung") == 1u;
               });
    }
    // What the hint lamp's popup text says, read as the player reads it, the popup then closed.
    std::string HintSays()
    {
        CPopupManager* popups = game->World()->GetPopupManager();
        const Point lamp = Centre(Objects()->GetInterfaceObject(kInterfaceHint), "button");
        if (!ClickUntil(lamp, [&] { return popups->IsPopupOpen(); }))
            return "(no popup)";
        const std::string said = Readable(popups->GetText());
        game->PostKey(VK_ESCAPE);
        return StepUntil([&] { return !popups->IsPopupOpen(); }) ? said : "(stays open)";
    }

    // Once the weight hangs, the goal line that says where the stairs are stands in the goal's
    // place, and the hint says it too: the picture shown, then the hint's words.
    void ExpectTheStairsSaid(CObjectsBase* room, const std::string& picture, const std::string& hintStart)
    {
        std::string stairs;
        ASSERT_TRUE(StepUntil([&] { return !(stairs = GoalShown(room, "goal_stairs")).empty() && GoalShown(room).empty(); }));
        EXPECT_EQ(stairs, picture);
        const std::string hint = HintSays();
        EXPECT_EQ(hint.rfind(hintStart, 0), 0u) << hint;
    }

    // Out of the level by the round button in its corner, to the title.
    bool ToTheTitle()
    {
        CObjectsBase* way = Objects()->GetObject(uint32_t(Objects()->FindLevelIndexByName("level_menu")));
        return way && ClickUntil(Centre(way, "menu"), [&] { return Title() != nullptr; });
    }
    std::string ProfileFile() const
    {
        return UserFolder() + "Nimbrel " NIMBREL_APP_NAME "/" NIMBREL_APP_NAME ".v3.profile_full_0.sav";
    }

    std::string outside;
    std::string overlaid;
    std::map<std::string, Banner> banners;
    // The level the player's solving move was last made on (the developer skip, the last flask).
    std::string solving;
    // The banner the last frame drew whole, whose gold is read back after it.
    std::pair<CObjectsBase*, const ElementRecord*> wholeBanner;
};

struct WindowShape {
    uint16_t width, height;
};

// The whole game on the reference screen, on a 16:9 one, where the fit shows the reference
// rows 114 to 690 only, and on 1366x768, where the fit keeps the reference size and bands the
// sides.
class WholeGameOnAScreen : public WholeGame, public ::testing::WithParamInterface<WindowShape> {
protected:
    void SetUp() override
    {
        WholeGame::SetUp();
        InWindowOf(GetParam().width, GetParam().height);
    }
};

TEST_P(WholeGameOnAScreen, APlayerContinuesInTheLitStudyAndPlaysToTheEndAndBackToTheTitle)
{
    // The developer keys let the puzzles be skipped; nothing else changes with them.
    uint8_t flags[kPrefetchFileSize];
    WritePrefetchParams(PrefetchFlags{1, 1, 0}, flags);
    std::ofstream(data + "/prefetch.params", std::ios::binary).write(reinterpret_cast<char*>(flags), sizeof flags);

    // First start: a new player, who follows the tutorial; the hall's finds open the door to the
    // study, and the tutorial's last frame goes with the hunt; the study's goal is read, its
    // lamp is lit, and the game is closed there.
    game = std::make_unique<NimbrelHarness>(options);
    ASSERT_EQ(game->Start(), 0) << boxes;
    EXPECT_EQ(game->World()->GetWorldData()->realWidth, GetParam().width);
    EXPECT_EQ(game->World()->GetWorldData()->realHeight, GetParam().height);
    ASSERT_TRUE(PastTheTitle(false));
    ASSERT_TRUE(StepUntil([&] { return Plays("hall"); }));
    CObjectsBase* hall = Objects()->GetCurrentObject();
    CPopupManager* popups = game->World()->GetPopupManager();
    ASSERT_TRUE(IntoTheHunt(hall, false));
    ASSERT_TRUE(FollowTheTutorial(hall));
    ASSERT_TRUE(Find(hall, {"key", "candle", "book", "apple", "quill", "coin", "coin2", "coin3"}));
    ASSERT_TRUE(StepUntil([&] {
        if (popups->IsPopupOpen() || popups->IsObjectPopupOpen())
            game->PostKey(VK_ESCAPE);
        return game->Step(10) && (Element(hall, "door")->flags & kElementClickable) != 0;
    }));
    CTutoManager* tutorial = game->World()->GetTutoManager();
    EXPECT_TRUE(StepUntil([&] { return !tutorial->IsShowingFor(hall->GetObjectNumber()); }, 10))
        << "the tutorial's frame stays after the hunt";
    // The congratulations go by a click; the door leads on.
    ElementRecord* done = Element(hall, "well_done");
    ASSERT_TRUE(ClickUntil(Centre(hall, "well_done"), [&] { return done->alpha == 0.0f && done->fadeId == 0; }));
    ASSERT_TRUE(ClickUntil(Centre(hall, "door"), [&] { return Plays("study"); }));
    auto* study = dynamic_cast<CObjectsLevelExploration*>(Objects()->GetCurrentObject());
    ASSERT_NE(study, nullptr);
    ASSERT_TRUE(CloseStudyText(study));
    EXPECT_TRUE(study->IsFlashlightMode());
    // In the dark, the study says what it asks and how its light is worked.
    std::string studyGoal;
    ASSERT_TRUE(StepUntil([&] { return !(studyGoal = GoalOn("study_buttons")).empty(); }));
    EXPECT_EQ(studyGoal, "textures/study_buttons/goal.png");
    ASSERT_TRUE(ClickUntil(Centre(study, "lamp"), [&] { return Variable(study, "lit") == 1u; }));
    EXPECT_FALSE(study->IsFlashlightMode());
    ASSERT_TRUE(game->Step(2));
    EXPECT_EQ(game->Stop(), 0);
    game.reset();

    // Next start: the game continued from the title is in the study, lit as it was left.
    game = std::make_unique<NimbrelHarness>(options);
    ASSERT_EQ(game->Start(), 0) << boxes;
    ASSERT_TRUE(PastTheTitle(true));
    ASSERT_TRUE(StepUntil([&] { return Plays("study"); }));
    study = dynamic_cast<CObjectsLevelExploration*>(Objects()->GetCurrentObject());
    ASSERT_NE(study, nullptr);
    popups = game->World()->GetPopupManager();
    EXPECT_EQ(Variable(study, "lit"), 1u);
    EXPECT_FALSE(study->IsFlashlightMode());
    ASSERT_TRUE(game->Step(2));
    uint32_t far = 0;
    const Point corner = Scene(150.0f, 640.0f);
    ASSERT_TRUE(game->ReadPixel(corner.x, corner.y, &far));
    EXPECT_NE(far & 0xFFFFFFu, 0u) << "the study is dark";

    // The button in the corner leads out of the level to the title, and the game is continued
    // from there as it was left.
    CObjectsBase* way = Objects()->GetObject(uint32_t(Objects()->FindLevelIndexByName("level_menu")));
    ASSERT_NE(way, nullptr);
    ASSERT_TRUE(ClickUntil(Centre(way, "menu"), [&] { return Title() != nullptr; }));
    EXPECT_EQ(Title()->GetPage(), uint32_t(kMenuMain));
    ASSERT_TRUE(PastTheTitle(true));
    ASSERT_TRUE(StepUntil([&] { return Plays("study"); }));
    EXPECT_FALSE(study->IsFlashlightMode());

    // The notebook closed, the drawer's note read, the hall's key opens the drawer, and the
    // door behind it leads to the clock room.
    CToolboxManager* toolbox = game->World()->GetToolboxManager();
    ASSERT_TRUE(StepUntil([&] { return toolbox->GetState() == kToolboxShown || Variable(study, "notebookRead"); }));
    const Point close = Centre(Objects()->GetInterfaceObject(kInterfaceToolbox), "close");
    ASSERT_TRUE(ClickUntil(close, [&] { return Variable(study, "notebookRead") == 1u; }));
    ASSERT_TRUE(StepUntil([&] {
        if (popups->IsObjectPopupOpen())
            game->PostKey(VK_ESCAPE);
        return Variable(study, "drawerRead") == 1u;
    }));
    CObjectsBase* bar = Objects()->GetObject(uint32_t(Objects()->FindLevelIndexByName("inventory")));
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(StepUntil([&] { return Settled() && Element(bar, "key")->alpha == 1.0f; }));
    ASSERT_TRUE(StepUntil([&] {
        return Drag(Centre(bar, "key"), {Centre(study, "drawer")}) && game->Step(30) && Variable(study, "drawerOpen");
    }));
    ASSERT_TRUE(StepUntil([&] { return (Element(study, "clock_door")->flags & kElementClickable) != 0; }));
    ASSERT_TRUE(ClickUntil(Centre(study, "clock_door"), [&] { return Plays("clock_room"); }));

    // The clock room: the dial turned a half round, the weight hung on its hook, the stairs,
    // which the goal line and the hint then point out.
    CObjectsBase* room = Objects()->GetCurrentObject();
    if (Element(room, "goal")) {
        std::string goal;
        ASSERT_TRUE(StepUntil([&] { return !(goal = GoalShown(room)).empty(); }));
        EXPECT_EQ(goal, "textures/clock_room/goal.png");
    }
    ASSERT_TRUE(HangTheWeight(room));
    ASSERT_NO_FATAL_FAILURE(ExpectTheStairsSaid(room, "textures/clock_room/goal_stairs.png",
                                                "The weight hangs on its hook: the way down"));
    ASSERT_TRUE(ClickUntil(Centre(room, "stairs"), [&] { return Plays("puzzles"); }));

    // Chapter 2: its title card, then each puzzle skipped in turn (the mixture poured), each
    // banner seen in the frames after it, to the sliding blocks, whose end is the game's: the
    // title shows again.
    CObjectsBase* card = Objects()->GetCurrentObject();
    ASSERT_TRUE(ClickUntil(Centre(card, "card"), [&] { return !Plays("puzzles"); }));
    std::map<std::string, std::string> goals;
    bool sliding = false;
    ASSERT_TRUE(PlayChapterTwo(goals, sliding)) << "stays at " << (Settled() ? Settled()->GetName() : "no level");
    EXPECT_TRUE(sliding);
    // Every puzzle says its goal on its screen, in the player's language.
    for (const char* level : {"circles", "mixture", "wheelstack", "switch", "tubing", "wheels", "jigsaw", "puzzle",
                              "labyrinth", "blackjack", "match3", "sliding"})
        EXPECT_EQ(goals[level], std::string("textures/") + level + "/goal.png") << level;
    // No banner is drawn over a goal line: the sliding blocks' goes before the game's end shows.
    EXPECT_EQ(overlaid, "");
    ExpectEveryBanner("");
    CObjectsInterfaceMenu* title = Title();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetPage(), uint32_t(kMenuMain));
    // The profile counts the completed game, and no game is in progress any more.
    const ProfileSlot* slot = game->World()->GetProfileManager()->GetSlot(0);
    EXPECT_EQ(slot->gameInProgress, 0);
    EXPECT_EQ(slot->completedGames, 1u);

    // Continued at once, in the same run: a new game in the hall, clean.
    ASSERT_TRUE(PastTheTitle(true)) << boxes;
    ASSERT_TRUE(StepUntil([&] { return Plays("hall"); }));
    hall = Objects()->GetCurrentObject();
    ASSERT_TRUE(IntoTheHunt(hall, false));
    for (const char* item : {"key", "candle", "book", "apple", "quill", "coin", "coin2", "coin3"})
        EXPECT_FALSE(Element(hall, item)->flags & kElementFound) << item;
    EXPECT_EQ(Score(hall), "0");
    EXPECT_EQ(Count(hall), "0/6");
    ASSERT_TRUE(Find(hall, {"key"}));
    EXPECT_EQ(Score(hall), "100");
    EXPECT_EQ(Count(hall), "1/6");
    EXPECT_EQ(game->Stop(), 0);
    game.reset();
    EXPECT_EQ(boxes, "");
    EXPECT_EQ(outside, "");
    const std::string dump = ProfileDump(ProfileFile());
    EXPECT_NE(dump.find("game in progress 1, completed games 1,"), std::string::npos) << dump;
}

INSTANTIATE_TEST_SUITE_P(Shapes, WholeGameOnAScreen,
                         ::testing::Values(WindowShape{1024, 768}, WindowShape{1024, 576}, WindowShape{1366, 768}),
                         [](const ::testing::TestParamInfo<WindowShape>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// The hall's score is the player's: continued in the next run and again from the title in the
// same run, the hall shows the score as it was left, counts on from it, and its congratulations
// come with their words.
TEST_F(WholeGame, TheScoreStaysAcrossContinues)
{
    // The developer keys let the last puzzle be skipped.
    uint8_t flags[kPrefetchFileSize];
    WritePrefetchParams(PrefetchFlags{1, 1, 0}, flags);
    std::ofstream(data + "/prefetch.params", std::ios::binary).write(reinterpret_cast<char*>(flags), sizeof flags);

    game = std::make_unique<NimbrelHarness>();
    ASSERT_EQ(game->Start(), 0) << boxes;
    ASSERT_TRUE(PastTheTitle(false));
    ASSERT_TRUE(StepUntil([&] { return Plays("hall"); }));
    CObjectsBase* hall = Objects()->GetCurrentObject();
    ASSERT_TRUE(IntoTheHunt(hall));
    ASSERT_TRUE(Find(hall, {"key", "candle"}));
    EXPECT_EQ(Score(hall), "200");
    EXPECT_EQ(game->Stop(), 0);
    game.reset();

    game = std::make_unique<NimbrelHarness>();
    ASSERT_EQ(game->Start(), 0) << boxes;
    ASSERT_TRUE(PastTheTitle(true));
    ASSERT_TRUE(StepUntil([&] { return Plays("hall"); }));
    hall = Objects()->GetCurrentObject();
    EXPECT_EQ(Score(hall), "200") << "continued in the next run";
    EXPECT_EQ(Count(hall), "2/6");
    ASSERT_TRUE(Find(hall, {"book"}));
    EXPECT_EQ(Score(hall), "300");
    ASSERT_TRUE(ToTheTitle());
    ASSERT_TRUE(PastTheTitle(true));
    ASSERT_TRUE(StepUntil([&] { return Plays("hall"); }));
    EXPECT_EQ(Score(hall), "300") << "continued from the title";
    ASSERT_TRUE(Find(hall, {"apple", "quill", "coin", "coin2", "coin3"}));
    EXPECT_EQ(Score(hall), "800");
    EXPECT_EQ(Count(hall), "6/6");
    ElementRecord* sign = Element(hall, "well_done");
    ASSERT_TRUE(StepUntil([&] { return sign->alpha == 1.0f && !(sign->flags & kElementHidden); }));
    ASSERT_TRUE(game->Step(2));
    const CExtraDimTextString* words = hall->GetElementText(sign);
    ASSERT_TRUE(words && words->GetLine(0));
    EXPECT_EQ(Readable(words->GetLine(0)->pText), "Well done!");

    EXPECT_EQ(game->Stop(), 0);
    game.reset();
    EXPECT_EQ(boxes, "");
}

// A French player reads every puzzle's goal and banner in French: the chapter started at its
// title card, each puzzle skipped in turn, only the goal lines and the banners read.
TEST_F(WholeGame, EveryPuzzleSaysItsGoalAndItsBannerInFrench)
{
    uint8_t flags[kPrefetchFileSize];
    WritePrefetchParams(PrefetchFlags{1, 1, 0}, flags);
    std::ofstream(data + "/prefetch.params", std::ios::binary).write(reinterpret_cast<char*>(flags), sizeof flags);
    ASSERT_NO_FATAL_FAILURE(StartIn("fr_FR.UTF-8", "puzzles", 2));
    ASSERT_TRUE(StepUntil([&] { return Plays("puzzles"); }));
    ASSERT_TRUE(ClickUntil(Centre(Objects()->GetCurrentObject(), "card"), [&] { return !Plays("puzzles"); }));
    std::map<std::string, std::string> goals;
    bool sliding = false;
    ASSERT_TRUE(PlayChapterTwo(goals, sliding)) << "stays at " << (Settled() ? Settled()->GetName() : "no level");
    for (const char* level : {"circles", "mixture", "wheelstack", "switch", "tubing", "wheels", "jigsaw", "puzzle",
                              "labyrinth", "blackjack", "match3", "sliding"})
        EXPECT_EQ(goals[level], std::string("textures/") + level + "/goal.fr.png") << level;
    EXPECT_EQ(overlaid, "");
    ExpectEveryBanner(".fr");
    EXPECT_EQ(outside, "");
    EXPECT_EQ(game->Stop(), 0);
    game.reset();
}

// A French player entering the study reads its goal in French, in the dark, before playing it.
TEST_F(WholeGame, TheStudySaysItsGoalInFrench)
{
    ASSERT_NO_FATAL_FAILURE(StartIn("fr_FR.UTF-8", "study", 1));
    ASSERT_TRUE(StepUntil([&] { return Plays("study"); }));
    auto* study = dynamic_cast<CObjectsLevelExploration*>(Objects()->GetCurrentObject());
    ASSERT_NE(study, nullptr);
    ASSERT_TRUE(CloseStudyText(study));
    EXPECT_TRUE(study->IsFlashlightMode());
    std::string goal;
    ASSERT_TRUE(StepUntil([&] { return !(goal = GoalOn("study_buttons")).empty(); }));
    EXPECT_EQ(goal, "textures/study_buttons/goal.fr.png");
    // Its light letters show over the dark room.
    const int32_t index = Objects()->FindLevelIndexByName("study_buttons");
    CObjectsBase* buttons = Objects()->GetObject(uint32_t(index));
    ASSERT_TRUE(StepUntil([&] { return Element(buttons, "goal")->alpha == 1.0f; }) && game->Step(2));
    const Point middle = Centre(buttons, "goal");
    int letters = 0;
    for (int32_t y = middle.y - 50; y <= middle.y + 50; y += 2)
        for (int32_t x = middle.x - 240; x <= middle.x + 240; x += 2) {
            uint32_t colour = 0;
            letters += game->ReadPixel(x, y, &colour) && (colour >> 16 & 0xFF) > 0xC0 && (colour >> 8 & 0xFF) > 0xC0;
        }
    EXPECT_GT(letters, 200);
    EXPECT_EQ(outside, "");
    EXPECT_EQ(game->Stop(), 0);
    game.reset();
}

// A French player in the clock room reads in French, once the weight hangs, where the stairs are:
// on the goal line in place of the room's goal, and in the hint's text.
TEST_F(WholeGame, TheClockRoomSaysWhereTheStairsAreInFrench)
{
    ASSERT_NO_FATAL_FAILURE(StartIn("fr_FR.UTF-8", "clock_room", 1));
    ASSERT_TRUE(StepUntil([&] { return Plays("clock_room"); }));
    CObjectsBase* room = Objects()->GetCurrentObject();
    std::string goal;
    ASSERT_TRUE(StepUntil([&] { return !(goal = GoalShown(room)).empty(); }));
    EXPECT_EQ(goal, "textures/clock_room/goal.fr.png");
    EXPECT_EQ(GoalShown(room, "goal_stairs"), "");
    ASSERT_TRUE(HangTheWeight(room));
    ASSERT_NO_FATAL_FAILURE(ExpectTheStairsSaid(room, "textures/clock_room/goal_stairs.fr.png",
                                                "Le poids est accroché : pour descendre"));
    EXPECT_EQ(outside, "");
    EXPECT_EQ(game->Stop(), 0);
    game.reset();
}

}  // namespace
