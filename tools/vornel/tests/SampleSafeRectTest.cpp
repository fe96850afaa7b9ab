// Every scene of the sample keeps what a player must see, read or click inside the safe
// rectangle: on a screen wider than 4:3 the fit shows the reference rows 114 to 690 only, and
// the safe rectangle (x 32-992, y 114-654) is what every shape keeps. The sources are read with
// the tool's own reader, which knows the `decorative` word the built file does not keep.
//
// Which elements the rule holds: those drawn in the scene's fit. An element whose anchor lacks
// the safe-rectangle bit and is not 0 is drawn with the interface view, and so is every element
// of an interface other than the menu: the interface view shows the whole reference screen, so
// those are always on screen. The menu ("title") is drawn with the scene's view like a level, so
// the rule holds it too. A picture the level draws at its own places (a disc, a coin, a card,
// the water) stands at the origin, unclickable, in its source; its place there is none, and the
// places and boards the level draws it on are elements of the scene, held to the rule.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "NimbrelObjects/ElementRecord.h"
#include "NimbrelWorld/ObjectKindTable.h"
#include "VornelUtils/UtilsString.h"
#include "SceneSource.h"

namespace {

const std::string kSample = std::string(VORNEL_SOURCE_DIR) + "/data/sample";

constexpr float kSafeLeft = 32.0f, kSafeTop = 114.0f, kSafeRight = 992.0f, kSafeBottom = 654.0f;

// Whether the kind code of a construction line ("ITEMS_LIST", "MENU" ...) is an interface kind,
// as the game's kind table has it.
bool IsInterfaceCode(const std::string& code)
{
    const ObjectsTypeInfo* rows = ObjectKindTable();
    for (int i = 0; i < kObjectKindCount; ++i) {
        std::string own = UtilsString_ToUtf8(rows[i].code);
        own.erase(own.find_last_not_of(' ') + 1);
        if (own == code)
            return (rows[i].typeCode & kObjectKindInterfaceBit) != 0;
    }
    return false;
}

// The objects of interface kinds but the menu, which is drawn with the scene's view.
std::set<std::string> ReadInterfaces()
{
    std::set<std::string> interfaces;
    std::ifstream in(kSample + "/construct/Nimbrel.construct");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string what, name, kind;
        words >> what >> name >> kind;
        if (what == "object" && kind != "MENU" && IsInterfaceCode(kind))
            interfaces.insert(name);
    }
    return interfaces;
}

bool DrawnInTheFit(const SceneSource::Element& e, bool interface)
{
    const uint16_t word = AnchorWord(e.record.anchor);
    if (word & kAnchorSafeRect)
        return true;
    return word == 0 && !interface;
}

TEST(SampleSafeRect, WhatAPlayerMustSeeOrClickLiesInsideTheSafeRectangle)
{
    const std::set<std::string> interfaces = ReadInterfaces();
    ASSERT_TRUE(interfaces.count("items") && interfaces.count("popups") && !interfaces.count("title"));

    size_t scenes = 0;
    for (const auto& folder : std::filesystem::directory_iterator(kSample + "/scenes")) {
        for (const auto& file : std::filesystem::directory_iterator(folder.path())) {
            if (file.path().extension() != ".scene")
                continue;
            SceneSource source;
            std::string error;
            ASSERT_TRUE(SceneSource_Read(file.path().string(), source, error)) << error;
            ++scenes;
            const bool interface = interfaces.count(source.name) != 0;
            for (const SceneSource::Element& e : source.elements) {
                if (e.decorative || !DrawnInTheFit(e, interface))
                    continue;
                if (e.at[0] == 0.0f && e.at[1] == 0.0f && e.record.pickable == 0)
                    continue;
                const float left = e.at[0], top = e.at[1];
                const float right = left + e.record.size[0], bottom = top + e.record.size[1];
                EXPECT_TRUE(left >= kSafeLeft && top >= kSafeTop && right <= kSafeRight && bottom <= kSafeBottom)
                    << source.name << ": " << e.name << " (" << left << ", " << top << ") to (" << right << ", "
                    << bottom << ") is outside the safe rectangle";
            }
        }
    }
    EXPECT_GT(scenes, 20u);
}

}  // namespace
