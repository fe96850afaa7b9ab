// The safe-rectangle check of the sample's scenes and of the pictures their scripts show.
//
// An element is held at every place the game may draw it, not only at its first: the draw adds
// to its first place one of its named positions and one of the object's (an element placed by
// its own offset takes none of the object's), and its position track; it scales by one of its
// named scales and its scale track, and turns by its first rotation plus one named rotation and
// its rotation track, both about its pivot. The places are all the combinations, so that a
// position a script moves to while a track plays is held too.
#include "SafeRectCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <regex>

#include "NimbrelObjects/ElementRecord.h"
#include "Vornel3D/C3DObjectModifier.h"
#include "Vornel3D_ToolBox/ImageRecipe.h"
#include "Vornel3D_ToolBox/RecipeReader.h"

namespace {

// The parameters by which a level learns a picture it only draws at places of its own: the
// parameter's word and, for a list of KEY=VALUE words, the key of the picture's name (null: the
// whole value is the name).
const struct {
    const char* parameter;
    const char* key;
} kPlacedByTheLevel[] = {
    {"circles_register_items_ref_left", nullptr},
    {"circles_register_items_ref_middle", nullptr},
    {"circles_register_items_ref_right", nullptr},
    {"black_jack_register_item_one_coin", nullptr},
    {"black_jack_register_item_one_card", nullptr},
    {"black_jack_register_item_list_cards", nullptr},
    {"tubing_second_item_name", nullptr},
    {"labyrinthe_register_token", "item"},
    {"labyrinthe_register_sliding_block", "item"},
    {"labyrinthe_register_switch_and_gate", "item_gate_on"},
    {"labyrinthe_register_switch_and_gate", "item_gate_off"},
    {"labyrinthe_register_switch_and_gate", "item_switch_on"},
    {"labyrinthe_register_switch_and_gate", "item_switch_off"},
    {"wheel_stack_register_dummy", "linked_item_name"},
    {"wheel_stack_register_dummy", "finished_item_name"},
    {"register_click_effect", nullptr},
};

// The recipe lines that lay a picture's ground rather than draw on it.
const char* const kGroundLines[] = {"size", "seed", "fill", "gradient", "noise"};

// One way of moving, scaling or turning an element, and how the fault names it (empty for none).
struct Step {
    std::string name;
    float x = 0.0f, y = 0.0f, value = 0.0f;
};

std::string Quoted(const std::string& name) { return name.empty() ? "-" : "\"" + name + "\""; }

// The names of the steps taken together, empty when none has one.
std::string Joined(std::initializer_list<const Step*> steps)
{
    std::string name;
    for (const Step* step : steps)
        if (!step->name.empty())
            name += (name.empty() ? "" : ", ") + step->name;
    return name;
}

std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

std::string Box(const float* box)
{
    return "(" + Number(box[0]) + ", " + Number(box[1]) + ") to (" + Number(box[2]) + ", " + Number(box[3]) + ")";
}

bool Inside(const float* box)
{
    // A quarter pixel of rounding in the turned corners is no fault.
    constexpr float slack = 0.25f;
    return box[0] >= kSafeLeft - slack && box[1] >= kSafeTop - slack && box[2] <= kSafeRight + slack &&
           box[3] <= kSafeBottom + slack;
}

// The keys of one track kind as steps: the key values, and between two keys (the last leading
// back to the first, as a repeating track does) the values on the way, which a turn needs.
std::vector<Step> TrackSteps(const SceneSource::Element& e, uint32_t kind, const char* what)
{
    std::vector<Step> steps;
    const uint32_t words = SceneSource_AnimValueWords(kind);
    for (const SceneSource::Element::Anim& anim : e.anims) {
        if (anim.kind != kind || !words)
            continue;
        std::vector<std::vector<float>> keys;
        for (size_t at = 0; at + 1 + words <= anim.keys.size(); at += 1 + words)
            keys.emplace_back(anim.keys.begin() + long(at) + 1, anim.keys.begin() + long(at) + 1 + long(words));
        constexpr int kBetween = 8;
        for (size_t k = 0; k < keys.size(); ++k) {
            const std::vector<float>& from = keys[k];
            const std::vector<float>& to = keys[(k + 1) % keys.size()];
            for (int i = 0; i < kBetween; ++i) {
                const float t = float(i) / kBetween;
                std::vector<float> v(words);
                for (uint32_t w = 0; w < words; ++w)
                    v[w] = from[w] + (to[w] - from[w]) * t;
                Step step;
                step.name = std::string(what) + " track, key " + std::to_string(k + 1) +
                            (i ? " on the way to the next" : "");
                step.x = v[0];
                step.y = words > 1 ? v[1] : 0.0f;
                step.value = words == 3 ? v[2] : v[0];
                steps.push_back(step);
            }
        }
    }
    return steps;
}

// Where the element stands: its named positions and the object's, added to its first place.
std::vector<Step> Moves(const SceneSource& source, const SceneSource::Element& e)
{
    std::vector<Step> own{{}}, object{{}};
    for (size_t i = 1; i < e.positions.size(); ++i)
        own.push_back({"position " + Quoted(e.positionNames[i]), e.positions[i].x, e.positions[i].y});
    if (e.record.anchor != kAnchorOwnOffset)
        for (size_t i = 1; i < source.positions.size(); ++i)
            object.push_back({"the object's position " + Quoted(source.positionNames[i]), source.positions[i].x,
                              source.positions[i].y});
    std::vector<Step> tracks{{}};
    for (const Step& key : TrackSteps(e, kModifierPosition, "the position"))
        tracks.push_back(key);
    float firstX = 0.0f, firstY = 0.0f;
    if (!e.positions.empty()) {
        firstX = e.positions[0].x;
        firstY = e.positions[0].y;
    }
    if (e.record.anchor != kAnchorOwnOffset && !source.positions.empty()) {
        firstX += source.positions[0].x;
        firstY += source.positions[0].y;
    }
    std::vector<Step> moves;
    for (const Step& a : own)
        for (const Step& b : object)
            for (const Step& c : tracks)
                moves.push_back({Joined({&a, &b, &c}), firstX + a.x + b.x + c.x, firstY + a.y + b.y + c.y});
    return moves;
}

// The element's scales: one of its named scales (1 without any) times its scale track.
std::vector<Step> Scales(const SceneSource::Element& e)
{
    std::vector<Step> named;
    for (size_t i = 0; i < e.scales.size(); ++i)
        named.push_back({i ? "scale " + Quoted(e.scaleNames[i]) : "", 0.0f, 0.0f, e.scales[i].value});
    if (named.empty())
        named.push_back({"", 0.0f, 0.0f, 1.0f});
    std::vector<Step> track{{"", 0.0f, 0.0f, 1.0f}};
    for (const Step& key : TrackSteps(e, kModifierScale, "the scale"))
        track.push_back(key);
    std::vector<Step> scales;
    for (const Step& a : named)
        for (const Step& b : track)
            scales.push_back({Joined({&a, &b}), 0.0f, 0.0f, a.value * b.value});
    return scales;
}

// Its turns: its first rotation, plus one named rotation, plus its rotation track.
std::vector<Step> Turns(const SceneSource::Element& e)
{
    const float first = e.rotations.empty() ? 0.0f : e.rotations[0].value;
    std::vector<Step> named{{"", 0.0f, 0.0f, first}};
    for (size_t i = 1; i < e.rotations.size(); ++i)
        named.push_back({"rotation " + Quoted(e.rotationNames[i]), 0.0f, 0.0f, first + e.rotations[i].value});
    std::vector<Step> track{{}};
    for (const Step& key : TrackSteps(e, kModifierRotation, "the rotation"))
        track.push_back(key);
    std::vector<Step> turns;
    for (const Step& a : named)
        for (const Step& b : track)
            turns.push_back({Joined({&a, &b}), 0.0f, 0.0f, a.value + b.value});
    return turns;
}

// The box of the element's quad scaled and turned about its pivot, then moved.
void PlacedBox(const SceneSource::Element& e, const Step& move, float scale, float turn, float* box)
{
    const float w = e.record.size[0], h = e.record.size[1];
    const float centre[2] = {e.record.baseOffset[0] + move.x, e.record.baseOffset[1] + move.y};
    const float c = std::cos(turn), s = std::sin(turn);
    const float* pivot = e.record.pivot;
    box[0] = box[1] = INFINITY;
    box[2] = box[3] = -INFINITY;
    const float corners[4][2] = {
        {-w * 0.5f, -h * 0.5f}, {w * 0.5f, -h * 0.5f}, {-w * 0.5f, h * 0.5f}, {w * 0.5f, h * 0.5f}};
    for (const auto& corner : corners) {
        const float x = (corner[0] - pivot[0]) * scale, y = (corner[1] - pivot[1]) * scale;
        const float px = centre[0] + pivot[0] + x * c - y * s, py = centre[1] + pivot[1] + x * s + y * c;
        box[0] = std::min(box[0], px);
        box[1] = std::min(box[1], py);
        box[2] = std::max(box[2], px);
        box[3] = std::max(box[3], py);
    }
}

bool DrawnInTheFit(const SceneSource::Element& e, bool interface)
{
    const uint16_t word = AnchorWord(e.record.anchor);
    if (word & kAnchorSafeRect)
        return true;
    return word == 0 && !interface;
}

std::vector<std::string> Words(const std::string& text, char separator)
{
    std::vector<std::string> words;
    size_t at = 0;
    while (at <= text.size()) {
        const size_t end = std::min(text.find(separator, at), text.size());
        words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// The reader's line written again, a word that the reader would split or take for a comment
// in quotes.
std::string LineText(const CRecipeReader& reader)
{
    std::string line;
    for (size_t i = 0; i < reader.Count(); ++i) {
        const std::string& word = reader.Word(i);
        const bool plain = !word.empty() && word != "#" && word.find_first_of(" \t\"\\") == std::string::npos;
        std::string quoted;
        for (char c : word)
            quoted += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
        line += (plain ? word : "\"" + quoted + "\"") + (i + 1 < reader.Count() ? " " : "\n");
    }
    return line;
}

// A recipe's ground lines alone, in their order, so that its noise draws as in the whole.
std::string GroundText(const std::string& recipePath, const std::string& text)
{
    std::string ground;
    CRecipeReader reader(recipePath, text);
    while (reader.NextLine()) {
        if (std::find(std::begin(kGroundLines), std::end(kGroundLines), reader.Word(0)) == std::end(kGroundLines))
            continue;
        ground += LineText(reader);
    }
    return ground;
}

// The box of the pixels where two canvases of one size differ; false where none does.
bool ChangedBox(const CRecipeCanvas& a, const CRecipeCanvas& b, float* box)
{
    const uint32_t width = a.Width(), height = a.Height();
    box[0] = box[1] = INFINITY;
    box[2] = box[3] = -INFINITY;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const size_t at = (size_t(y) * width + x) * 4;
            if (std::equal(&a.Pixels()[at], &a.Pixels()[at] + 4, &b.Pixels()[at]))
                continue;
            box[0] = std::min(box[0], float(x));
            box[1] = std::min(box[1], float(y));
            box[2] = std::max(box[2], float(x + 1));
            box[3] = std::max(box[3], float(y + 1));
        }
    return box[0] <= box[2];
}

}  // namespace

std::set<std::string> SafeRect_PlacedByTheLevel(const std::string& scriptText)
{
    std::set<std::string> names;
    static const std::regex call(R"re(setObjectParameters\(\s*"([^"]*)"\s*,\s*"([^"]*)"\s*\))re");
    for (auto it = std::sregex_iterator(scriptText.begin(), scriptText.end(), call); it != std::sregex_iterator();
         ++it) {
        const std::string parameter = (*it)[1], value = (*it)[2];
        for (const auto& role : kPlacedByTheLevel) {
            if (parameter != role.parameter)
                continue;
            if (!role.key) {
                names.insert(value);
                continue;
            }
            const std::string key = std::string(role.key) + "=";
            for (const std::string& word : Words(value, ','))
                if (word.compare(0, key.size(), key) == 0)
                    names.insert(word.substr(key.size()));
        }
    }
    return names;
}

std::vector<std::string> SafeRect_SceneFaults(const SceneSource& source, bool interface,
                                              const std::set<std::string>& placedByTheLevel)
{
    std::vector<std::string> faults;
    for (const SceneSource::Element& e : source.elements) {
        if (e.decorative || placedByTheLevel.count(e.name) || !DrawnInTheFit(e, interface))
            continue;
        for (const Step& move : Moves(source, e))
            for (const Step& scale : Scales(e))
                for (const Step& turn : Turns(e)) {
                    float box[4];
                    PlacedBox(e, move, scale.value, turn.value, box);
                    if (Inside(box))
                        continue;
                    const std::string place = Joined({&move, &scale, &turn});
                    faults.push_back(source.name + ": " + e.name + " at " +
                                     (place.empty() ? "its first place" : place) + ", " + Box(box) +
                                     ", is outside the safe rectangle");
                }
    }
    return faults;
}

std::vector<std::string> SafeRect_ShownPictures(const std::string& scriptText)
{
    std::vector<std::string> pictures;
    static const std::regex call(R"re(_waitForImage\(\s*"([^"]*)")re");
    for (auto it = std::sregex_iterator(scriptText.begin(), scriptText.end(), call); it != std::sregex_iterator(); ++it)
        pictures.push_back((*it)[1]);
    return pictures;
}

std::string SafeRect_PictureFault(const std::string& recipePath, const std::string& what)
{
    std::string text;
    if (!CRecipeReader::ReadFile(recipePath, text))
        return what + ": cannot read " + recipePath;
    // The ground alone, drawn with the same seed: every pixel the whole picture changes is drawn.
    CRecipeCanvas whole, bare;
    std::string error;
    if (Failed(ImageRecipe_Draw(recipePath, whole, error)) ||
        Failed(ImageRecipe_DrawText(recipePath, GroundText(recipePath, text), bare, error)))
        return what + ": " + error;
    float box[4];
    if (!ChangedBox(whole, bare, box))
        return "";
    const float placed[4] = {box[0] * 1024.0f / float(whole.Width()), box[1] * 768.0f / float(whole.Height()),
                             box[2] * 1024.0f / float(whole.Width()), box[3] * 768.0f / float(whole.Height())};
    return Inside(placed) ? "" : what + ": what it draws, " + Box(placed) + ", runs outside the safe rectangle";
}

std::vector<std::string> SafeRect_MarkFaults(const std::string& recipePath, const std::string& what)
{
    std::string text;
    if (!CRecipeReader::ReadFile(recipePath, text))
        return {what + ": cannot read " + recipePath};
    const std::string ground = GroundText(recipePath, text);
    CRecipeCanvas bare;
    std::string error;
    if (Failed(ImageRecipe_DrawText(recipePath, ground, bare, error)))
        return {what + ": " + error};
    const float width = float(bare.Width()), height = float(bare.Height());
    std::vector<std::string> faults;
    CRecipeReader reader(recipePath, text);
    while (reader.NextLine()) {
        if (std::find(std::begin(kGroundLines), std::end(kGroundLines), reader.Word(0)) != std::end(kGroundLines))
            continue;
        CRecipeCanvas marked;
        if (Failed(ImageRecipe_DrawText(recipePath, ground + LineText(reader), marked, error))) {
            faults.push_back(what + ": " + error);
            continue;
        }
        float box[4];
        if (!ChangedBox(marked, bare, box) || box[0] <= 0.0f || box[1] <= 0.0f || box[2] >= width ||
            box[3] >= height)
            continue;
        const float placed[4] = {box[0] * 1024.0f / width, box[1] * 768.0f / height, box[2] * 1024.0f / width,
                                 box[3] * 768.0f / height};
        if (!Inside(placed))
            faults.push_back(what + ": the " + reader.Word(0) + " of line " + std::to_string(reader.LineNumber()) +
                             ", " + Box(placed) + ", runs outside the safe rectangle");
    }
    return faults;
}
