// The fixture of the tests that play the sample through the harness, one game at a time: the
// game, its start options, and the looks at what it plays that those tests share.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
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

    std::unique_ptr<NimbrelHarness> game;
    NimbrelStartOptions options = NimbrelHarness::DefaultOptions();

private:
    const int stepSeconds;
};
