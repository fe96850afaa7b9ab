// Every scene of the sample keeps what a player must see, read or click inside the safe
// rectangle: on a screen wider than 4:3 the fit shows the reference rows 114 to 690 only, and
// the safe rectangle (x 32-992, y 114-654) is what every shape keeps. The sources are read with
// the tool's own reader, which knows the `decorative` word the built file does not keep.
//
// Which elements the rule holds: those drawn in the scene's fit. An element whose anchor lacks
// the safe-rectangle bit and is not 0 is drawn with the interface view, and so is every element
// of an interface other than the menu: the interface view shows the whole reference screen, so
// those are always on screen. The menu ("title") is drawn with the scene's view like a level, so
// the rule holds it too. A picture the level draws only at its own places (a disc, a coin, a
// card, the water) is known by the parameter its script hands it to the level with; the places
// and boards the level draws it on are elements of the scene, held to the rule. A picture a
// script shows whole (the study's map) is fitted as the scene is, and held the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "NimbrelObjects/ElementRecord.h"
#include "NimbrelSceneSource/SceneSource.h"
#include "NimbrelWorld/ObjectKindTable.h"
#include "SafeRectCheck.h"
#include "ToolTestSupport.h"
#include "VornelUtils/UtilsString.h"

namespace {

namespace fs = std::filesystem;

const std::string kSample = std::string(VORNEL_SOURCE_DIR) + "/data/sample";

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

// The construction's objects: each one's index (which names its script) and whether it is an
// interface drawn with the interface view (every interface kind but the menu, which is drawn
// with the scene's view).
struct Construction {
    std::map<std::string, int> index;
    std::set<std::string> interfaces;
};

Construction ReadConstruction()
{
    Construction c;
    std::ifstream in(kSample + "/construct/Nimbrel.construct");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string what, name, kind;
        words >> what >> name >> kind;
        if (what != "object")
            continue;
        c.index.emplace(name, int(c.index.size()));
        if (kind != "MENU" && IsInterfaceCode(kind))
            c.interfaces.insert(name);
    }
    return c;
}

std::string ScriptOf(int index)
{
    return tooltest::ReadFile(kSample + "/scripts/Nimbrel_object_" + std::to_string(index) + ".0.script");
}

// The recipes a shown picture is drawn from, every language's: "textures/map_1024x768.jpg" is
// drawn by art/textures/map_1024x768.jpg.recipe and, for French players,
// art/textures/map_1024x768.fr.jpg.recipe; a scene's own picture "textures/SCENE/X.png" lies
// beside the scene's source.
std::vector<fs::path> RecipesOf(std::string name)
{
    if (!name.empty() && name[0] == '*')
        name.erase(0, 1);
    const fs::path picture(name);
    std::vector<fs::path> folders = {fs::path(kSample) / "art" / picture.parent_path()};
    if (picture.parent_path().parent_path() == "textures")
        folders.push_back(fs::path(kSample) / "scenes" / picture.parent_path().filename());
    const std::string stem = picture.stem().string(), extension = picture.extension().string() + ".recipe";
    std::vector<fs::path> recipes;
    for (const fs::path& folder : folders) {
        std::error_code error;
        for (const auto& file : fs::directory_iterator(folder, error)) {
            const std::string own = file.path().filename().string();
            if (own == stem + extension ||
                (own.rfind(stem + ".", 0) == 0 && own.size() > stem.size() + extension.size() &&
                 own.compare(own.size() - extension.size(), extension.size(), extension) == 0 &&
                 own.substr(stem.size() + 1, own.size() - stem.size() - 1 - extension.size()).find('.') ==
                     std::string::npos))
                recipes.push_back(file.path());
        }
    }
    return recipes;
}

// A scene source written for one case.
struct Fixture {
    const char* what;
    const char* scene;
    const char* script;
    // The fault's words, or null when the scene keeps the rule.
    const char* fault;
};

void PrintTo(const Fixture& f, std::ostream* out) { *out << f.what; }

class SafeRectFixture : public ::testing::TestWithParam<Fixture> {};

TEST_P(SafeRectFixture, HoldsEveryPlaceOfWhatAPlayerNeeds)
{
    const Fixture& f = GetParam();
    tooltest::TempFolder folder("safe_rect_");
    const fs::path path = folder.Path() / "case.scene";
    ASSERT_TRUE(tooltest::WriteFile(path, std::string("object case\nsize 1\nvariant 1\n") + f.scene));
    SceneSource source;
    std::string error;
    ASSERT_TRUE(SceneSource_Read(path.string(), source, error)) << error;
    const std::vector<std::string> faults = SafeRect_SceneFaults(source, false, SafeRect_PlacedByTheLevel(f.script));
    if (!f.fault) {
        EXPECT_TRUE(faults.empty()) << faults.front();
        return;
    }
    ASSERT_FALSE(faults.empty());
    const auto named = std::find_if(faults.begin(), faults.end(),
                                    [&](const std::string& fault) { return fault.find(f.fault) != std::string::npos; });
    EXPECT_NE(named, faults.end()) << faults.front();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SafeRectFixture,
    ::testing::Values(
        // A goal line at the origin is needed all the same: only its role lets a picture be.
        Fixture{"goal_at_the_origin", "element goal at=0,0 size=800,72 pickable=0\n", "",
                "case: goal at its first place, (0, 0) to (800, 72)"},
        Fixture{"level_placed_coin",
                "element coin at=0,0 size=52,52 pickable=0\nelement piles at=40,600 size=300,50 pickable=0\n",
                "setObjectParameters(\"black_jack_register_item_one_coin\", \"coin\");", nullptr},
        Fixture{"level_placed_disc_in_a_list", "element red at=0,0 size=76,76 pickable=0\n",
                "setObjectParameters(\"wheel_stack_register_dummy\", "
                "\"group_name=left,dummy_item_name=left_0,linked_item_name=red\");",
                nullptr},
        // The same picture handed to the level for another role is drawn as itself.
        Fixture{"other_role", "element red at=0,0 size=76,76 pickable=0\n",
                "setObjectParameters(\"wheel_stack_register_dummy\", \"group_name=left,dummy_item_name=red\");",
                "case: red at its first place"},
        Fixture{"decorative_ground", "element floor at=0,0 size=1024,768 pickable=0 decorative\n", "", nullptr},
        // The study's drawer, opened 40 down, left the rows every shape shows.
        Fixture{"named_position",
                "element drawer at=420,520 size=184,96\n  position - 0 0 0\n  position open 0 40 0\n",
                "", "case: drawer at position \"open\", (420, 560) to (604, 656)"},
        Fixture{"named_position_inside",
                "element drawer at=420,470 size=184,96\n  position - 0 0 0\n  position open 0 40 0\n",
                "", nullptr},
        Fixture{"object_position", "position - 0 0 0\nposition low 0 80 0\nelement sign at=400,560 size=200,40\n", "",
                "case: sign at the object's position \"low\""},
        Fixture{"position_track",
                "element leaf at=480,300 size=40,40\n  track fall word=0 flag=0 range=0 first=0 last=0\n"
                "  anim position 30=0,0,0 30=0,400,0\n",
                "", "case: leaf at the position track, key 2"},
        Fixture{"scale_track", "element badge at=800,300 size=160,160\n  anim scale 10=1 10=1.5\n", "",
                "case: badge at the scale track, key 2"},
        Fixture{"named_scale", "element coin at=960,300 size=24,24\n  scale - 1\n  scale shine 2\n", "",
                "case: coin at scale \"shine\""},
        // Turned about its top, a long pendulum swings its foot past the side.
        Fixture{"rotation_track",
                "element pendulum at=970,200 size=16,200 pivot=0,-100\n  rotation - 0\n"
                "  anim rotation 30=0,0,-0.3 30=0,0,0.3\n",
                "", "case: pendulum at the rotation track"}),
    [](const ::testing::TestParamInfo<Fixture>& info) { return std::string(info.param.what); });

// A picture shown whole is held as drawn: what it draws over its ground, not its ground.
TEST(SafeRectPicture, WhatAShownPictureDrawsLiesInsideTheSafeRectangle)
{
    const struct {
        const char* what;
        const char* marks;
        bool inside;
    } cases[] = {
        {"a heading above the rows shown", "text 512 84 48 centre #4a3420 \"Manor\"\n", false},
        {"a heading below them", "text 512 170 48 centre #4a3420 \"Manor\"\n", true},
        {"a line along the bottom", "line 212 660 812 660 6 #4a3420\n", false},
        {"only its ground", "", true},
    };
    tooltest::TempFolder folder("safe_rect_");
    for (const auto& c : cases) {
        const fs::path path = folder.Path() / "map_1024x768.jpg.recipe";
        ASSERT_TRUE(tooltest::WriteFile(
            path, std::string("size 1024x768\nfill #d8c08a\nseed 7\nnoise 24 0.04 grey\n") + c.marks));
        const std::string fault = SafeRect_PictureFault(path.string(), "map");
        EXPECT_EQ(fault.empty(), c.inside) << c.what << ": " << fault;
    }
}

// The loading picture is held mark by mark: its skyline runs to its edges and is cut with its
// sky, but a title or a moon inside it shows whole at every shape only inside the rectangle.
TEST(SafeRectPicture, AMarkOfTheLoadingPictureLiesInsideTheSafeRectangleOrReachesItsEdge)
{
    const struct {
        const char* what;
        const char* marks;
        const char* fault;  // the start of the fault's words, or null
    } cases[] = {
        {"a moon above the rows shown", "disc 820 150 60 #f4ecd0\n", "the disc of line 5, (760, 90) to (880, 210)"},
        {"a title above them, its words in quotes", "text 512 150 96 centre #f4ecd0 \"Manor \\\"Nimbrel\\\"\"\n",
         "the text of line 5"},
        {"a title and a moon below them", "text 512 240 96 centre #f4ecd0 \"Nimbrel\"\ndisc 820 210 60 #f4ecd0\n",
         nullptr},
        {"a skyline to the edges, a hill at the foot", "polygon #120c1c 0 768 0 560 512 430 1024 560 1024 768\n"
         "disc 100 768 200 #120c1c\n", nullptr},
    };
    const std::string ground =
        "size 1024x768\ngradient linear 0 0 0 768 0:#1c1430 1:#c07848\nseed 5\nnoise 48 0.04 grey\n";
    tooltest::TempFolder folder("safe_rect_");
    for (const auto& c : cases) {
        const fs::path path = folder.Path() / "loading_1024x768.png.recipe";
        ASSERT_TRUE(tooltest::WriteFile(path, ground + c.marks));
        const std::vector<std::string> faults = SafeRect_MarkFaults(path.string(), "loading");
        if (!c.fault) {
            EXPECT_TRUE(faults.empty()) << c.what << ": " << faults.front();
            continue;
        }
        ASSERT_EQ(faults.size(), 1u) << c.what;
        EXPECT_EQ(faults[0].rfind(std::string("loading: ") + c.fault, 0), 0u) << c.what << ": " << faults[0];
    }
}

TEST(SafeRectPicture, TheScriptsPicturesAreFoundInEveryLanguage)
{
    const std::string script = "function OnMap(item) {\n    _waitForImage(\"textures/map_1024x768.jpg\", \"\");\n}";
    EXPECT_EQ(SafeRect_ShownPictures(script), std::vector<std::string>{"textures/map_1024x768.jpg"});
    std::set<std::string> names;
    for (const fs::path& recipe : RecipesOf("textures/map_1024x768.jpg"))
        names.insert(recipe.filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"map_1024x768.jpg.recipe", "map_1024x768.fr.jpg.recipe"}));
}

TEST(SampleSafeRect, WhatAPlayerMustSeeOrClickLiesInsideTheSafeRectangle)
{
    const Construction construction = ReadConstruction();
    ASSERT_TRUE(construction.interfaces.count("items") && construction.interfaces.count("popups") &&
                !construction.interfaces.count("title"));

    size_t scenes = 0, pictures = 0;
    for (const auto& folder : fs::directory_iterator(kSample + "/scenes")) {
        for (const auto& file : fs::directory_iterator(folder.path())) {
            if (file.path().extension() != ".scene")
                continue;
            SceneSource source;
            std::string error;
            ASSERT_TRUE(SceneSource_Read(file.path().string(), source, error)) << error;
            ++scenes;
            const auto index = construction.index.find(source.name);
            ASSERT_NE(index, construction.index.end()) << source.name;
            const std::string script = ScriptOf(index->second);
            const bool interface = construction.interfaces.count(source.name) != 0;
            for (const std::string& fault : SafeRect_SceneFaults(source, interface, SafeRect_PlacedByTheLevel(script)))
                ADD_FAILURE() << fault;
            for (const std::string& picture : SafeRect_ShownPictures(script)) {
                const std::vector<fs::path> recipes = RecipesOf(picture);
                EXPECT_FALSE(recipes.empty()) << source.name << ": no recipe draws " << picture;
                for (const fs::path& recipe : recipes) {
                    ++pictures;
                    const std::string fault = SafeRect_PictureFault(
                        recipe.string(), source.name + ": " + picture + " (" + recipe.filename().string() +
                                             "), shown whole by its script");
                    EXPECT_TRUE(fault.empty()) << fault;
                }
            }
        }
    }
    EXPECT_GT(scenes, 20u);
    EXPECT_GE(pictures, 2u);
}

// The loading picture the settings name, cut by the fit at every shape wider than 4:3 (to the
// rows 114 to 654 at 21:9), keeps its title and moon whole in the rows all shapes show.
TEST(SampleSafeRect, TheLoadingPicturesMarksLieInsideTheSafeRectangle)
{
    std::istringstream settings(tooltest::ReadFile(kSample + "/settings/app.ini"));
    std::string line, picture;
    while (std::getline(settings, line)) {
        std::istringstream words(line);
        std::string key, equals;
        if (words >> key >> equals && key == "LOADING_TEXTURE_PATH" && equals == "=")
            words >> picture;
    }
    ASSERT_FALSE(picture.empty()) << "the settings name no loading picture";
    const std::vector<fs::path> recipes = RecipesOf(picture);
    ASSERT_FALSE(recipes.empty()) << "no recipe draws " << picture;
    for (const fs::path& recipe : recipes)
        for (const std::string& fault : SafeRect_MarkFaults(recipe.string(), picture))
            ADD_FAILURE() << fault;
}

}  // namespace
