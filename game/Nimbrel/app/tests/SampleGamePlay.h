// The fixture of the tests that play the sample through the harness, one game at a time: the
// game, its start options, and the looks at what it plays that those tests share.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "NimbrelHarness.h"
#include "NimbrelInterfaces/CObjectsInterfaceMenu.h"
#include "NimbrelManagers/CTransitions.h"
#include "NimbrelObjects/CObjectsBase.h"
#include "NimbrelWorld/CObjectsManager.h"
#include "NimbrelWorld/CScriptBase.h"
#include "NimbrelWorld/ObjectKindTable.h"
#include "SampleGameFolder.h"
#include "VornelPlatform/PlatformMessage.h"
#include "VornelPlatform/PlatformWindow.h"
#include "VornelUtils/WorldData.h"

class SampleGamePlay : public SampleGameFolder {
protected:
    // `stepSeconds` is how long StepUntil waits when it is given no limit of its own.
    explicit SampleGamePlay(int stepSeconds) : stepSeconds(stepSeconds) {}

    // Frames until `done`, for the fixture's limit or `seconds` at most: fades and timers run on
    // the clock, and a loaded machine gives few frames a second.
    bool StepUntil(const std::function<bool()>& done) { return StepUntil(done, stepSeconds); }
    bool StepUntil(const std::function<bool()>& done, int seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            if (!game->Step())
                return false;
        return done();
    }

    // The game started with `options` in the language of `locale` (set in the variables the
    // platform reads it from, for the start only), at `level` of `chapter`, or at the title
    // when no level is named.
    void StartIn(const char* locale, const char* level = nullptr, uint32_t chapter = 0)
    {
        const char* const variables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
        for (const char* name : variables)
            TestSystem_SetEnv(name, locale);
        if (level) {
            const std::string number = std::to_string(chapter);
            const char* const argv[] = {"nimbrel", "--level", level, "--chapter", number.c_str()};
            options.commandLine = ParseCommandLine(5, argv);
        }
        game = std::make_unique<NimbrelHarness>(options);
        const int started = game->Start();
        for (const char* name : variables)
            TestSystem_SetEnv(name, nullptr);
        ASSERT_EQ(started, 0) << boxes;
    }

    // Games started from now on open a window of this size (a full screen's, for the tests of
    // screen shapes); Resize changes it within a start.
    void InWindowOf(uint16_t width, uint16_t height)
    {
        ShapedWorld::width = width;
        ShapedWorld::height = height;
        options.createWorld = []() -> CNimbrelWorld* { return new ShapedWorld(); };
    }
    // The window at another size, and the game laid out for it.
    bool Resize(uint16_t width, uint16_t height)
    {
        Platform_SetClientSize(game->Session().window, width, height);
        const WorldData* w = game->World()->GetWorldData();
        return StepUntil([&] { return w->realWidth == width && w->realHeight == height; }) && game->Step(3);
    }

    CObjectsManager* Objects() const { return game->World()->GetObjectsManager(); }
    // The object the game plays, once no level change or screen transition is under way.
    CObjectsBase* Settled() const
    {
        CTransitions* transitions = game->World()->GetTransitions();
        if (game->State() != kGameStatePlaying || (transitions && !transitions->IsFadeValueZero()))
            return nullptr;
        return Objects()->GetCurrentObject();
    }
    bool Plays(const char* name) const
    {
        const CObjectsBase* current = Settled();
        return current && current->GetName() && std::strcmp(current->GetName(), name) == 0;
    }
    CObjectsInterfaceMenu* Title() const
    {
        CObjectsBase* current = Settled();
        return current && current->GetTypeCode() == kObjectKindMenu ? static_cast<CObjectsInterfaceMenu*>(current)
                                                                      : nullptr;
    }
    uint32_t Variable(CObjectsBase* object, const char* name) const
    {
        uint32_t value = 0;
        object->GetScript()->GetLong(name, &value, false);
        return value;
    }
    ElementRecord* Element(CObjectsBase* object, const char* name) const
    {
        const int32_t index = object->FindElementByName(name);
        return index >= 0 ? object->GetItemRecord(uint32_t(index)) : nullptr;
    }

    // A point of the window, in its pixels, where the player clicks.
    struct Point {
        int32_t x, y;
    };
    // Where an element stands in the window's pixels.
    Point Centre(CObjectsBase* object, const char* name) const
    {
        float at[3];
        object->ProjectElementToScreen(at, Element(object, name));
        const WorldData* w = game->World()->GetWorldData();
        return {int32_t(std::lround(at[0] * w->scaleX)), int32_t(std::lround(at[1] * w->scaleY))};
    }
    // Press, moves of a frame each through every point, release, as a player drags.
    bool PostDrag(Point from, std::initializer_list<Point> path)
    {
        game->Post(WM_MOUSEMOVE, 0, Platform_MakeLParam(from.x, from.y));
        game->Post(WM_LBUTTONDOWN, MK_LBUTTON, Platform_MakeLParam(from.x, from.y));
        if (!game->Step())
            return false;
        for (const Point& to : path) {
            for (int i = 1; i <= 6; ++i) {
                game->Post(WM_MOUSEMOVE, MK_LBUTTON,
                           Platform_MakeLParam(from.x + (to.x - from.x) * i / 6, from.y + (to.y - from.y) * i / 6));
                if (!game->Step())
                    return false;
            }
            from = to;
        }
        game->Post(WM_LBUTTONUP, 0, Platform_MakeLParam(from.x, from.y));
        return game->Step();
    }

    std::unique_ptr<NimbrelHarness> game;
    NimbrelStartOptions options = NimbrelHarness::DefaultOptions();

private:
    const int stepSeconds;
};
