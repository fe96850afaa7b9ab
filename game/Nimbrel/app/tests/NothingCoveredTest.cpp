// Nothing a player needs is covered or cut, at any screen shape, as the game draws it. The scene
// is drawn with the fit and the interfaces with a view of their own that shows the whole
// reference screen centred: the two rules place them differently at every shape but 4:3, so
// only the frame drawn says whether an interface lands on what the player must read or click.
// Where the fitted picture does not fill the window, the borders cover the rest: a band is
// everything of the window beyond the picture (the reference screen as the fit places it),
// whatever the borders' own drawing says.
//
// Every level of the sample, and the title with each of its pages open, is started in this
// process after its opening texts (closed as a player closes them), and drawn at 1024x768,
// 1920x1080, 1920x1200, 1024x576, 1366x768 (bands at the sides), 1280x1024 (bands above and
// below), 3440x1440 (21:9) and 1229x691 (the window a 1366x768 desktop gives,
// nine tenths of it), the window's size changed within the one start, in English and in
// French. Then the places a level reaches later are reached as a player reaches them and looked
// at too, at the shapes that band or cut the picture and at 1920x1080: the hall once its last
// find shows the door, the study lit with its drawer open, the clock room's case open with its
// stairs, a mini-game's board after a few clicks on its pieces. Every element draw of a frame
// is watched as it is drawn: its quad through the matrix it is drawn with, taken to the
// window's pixels, and its picture laid on it along its texture coordinates; a transparent
// texel shows nothing. Then
// - an element drawn through the interfaces' view after a needed element of the scene covers
//   it where a pixel of the window shows both;
// - a needed element drawn after the level's goal line, its picture to copy or a banner shown
//   lies on it likewise (a piece dealt onto the goal);
// - a needed element, of the scene or of an interface, whose seen part reaches past the window
//   is cut, and one whose seen part reaches into a band lies under it;
// - a row or column of the safe rectangle (reference x 32-992, y 114-654) the window does not
//   show is missing.
// Needed, as the game knows it: an element not marked `decorative` in its scene source that
// takes clicks, drags or drops, or shows a picture (a plain colour plate carries nothing to
// read); for the scene, one drawn in the scene's fit; for the interfaces, one drawn through
// their view or an anchor of its own (the menu button, the monitor's plate, the hint, the items
// list, the inventory bar, the popups, the tutorial's frame). Each piece a level draws through
// an element counts as that element. A banner the level shows at its end ("solved", "done",
// the hall's "well_done") is shown for one frame at each shape, as it will stand, and a
// mini-game's board is dealt again a few times on each, a deal being drawn at random. Texts
// (the credits' lines, a popup's words) are no element draws and are not looked at here.
#include "NimbrelHarness.h"
#include "Patience.h"
#include "SampleGamePlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "NimbrelInterfaces/CObjectsInterfaceMenu.h"
#include "NimbrelInterfaces/CObjectsInterfaceToolbarInventory.h"
#include "NimbrelLevels/CObjectsLevelGame.h"
#include "NimbrelManagers/CPopupManager.h"
#include "NimbrelManagers/CTransitions.h"
#include "NimbrelManagers/CTutoManager.h"
#include "NimbrelObjects/CObjectsBase.h"
#include "NimbrelObjects/ElementDrawWatch.h"
#include "NimbrelWorld/CNimbrelWorld.h"
#include "NimbrelWorld/CObjectsManager.h"
#include "NimbrelWorld/CScriptBase.h"
#include "NimbrelWorld/ConstructionFile.h"
#include "NimbrelWorld/ObjectKindTable.h"
#include "Vornel3D/C3DMath.h"
#include "Vornel3D/C3DObject.h"
#include "Vornel3D/C3DObjectIndex.h"
#include "Vornel3D/C3DTexture.h"
#include "Vornel3D/C3DTextureRaw.h"
#include "VornelPlatform/PlatformMessage.h"
#include "VornelPlatform/PlatformWindow.h"
#include "VornelUtils/UtilsString.h"
#include "VornelUtils/WorldData.h"

namespace {

struct Shape {
    uint16_t width, height;
    bool later;  // the places a level reaches later are looked at on it too
};
constexpr Shape kShapes[] = {{1024, 768, false},  {1920, 1080, true}, {1920, 1200, false}, {1024, 576, false},
                             {1366, 768, true},   {1280, 1024, true}, {3440, 1440, true},  {1229, 691, true}};

// The safe rectangle of the reference screen: what every shape shows.
constexpr float kSafe[4] = {32.0f, 114.0f, 992.0f, 654.0f};

// Coverings that are the design: `covering` over `covered` ("object:element", a final '*'
// takes any rest) in the place named ('*' for every place); a modal one only while a popup text
// is open.
struct Exception {
    const char* place;
    const char* covering;
    const char* covered;
    bool modal;
    const char* reason;
};
constexpr Exception kExceptions[] = {
    {"*", "popups:*", "*", true,
     "a popup text is modal: the scene waits under it, out of play, until the player closes it (the title's pages, "
     "drawn in the same frame, are no popup text)"},
    {"sliding", "sliding:done", "sliding:goal", false,
     "the chapter's banner takes the goal line's place once the goal is reached, for the moment before the title"},
};

// How many deals of a mini-game's board are looked at on each shape.
constexpr int kDeals = 6;

// A texel at least this opaque is drawn.
constexpr uint8_t kSeen = 16;

struct Rect {
    float left, top, right, bottom;
    bool Empty() const { return !(right > left && bottom > top); }
};

std::string Text(const Rect& r)
{
    char text[96];
    std::snprintf(text, sizeof text, "[%.0f,%.0f %.0fx%.0f]", r.left, r.top, r.right - r.left, r.bottom - r.top);
    return text;
}

// By how much two rectangles overlap along the axis where they overlap least; 0 when apart.
float Overlap(const Rect& a, const Rect& b)
{
    return std::max(0.0f, std::min(std::min(a.right, b.right) - std::max(a.left, b.left),
                                   std::min(a.bottom, b.bottom) - std::max(a.top, b.top)));
}

bool Matches(const char* pattern, const std::string& name)
{
    const size_t n = std::strlen(pattern);
    if (n > 0 && pattern[n - 1] == '*')
        return name.compare(0, n - 1, pattern, n - 1) == 0;
    return name == pattern;
}

// The alpha of a picture, its rows from the top down; empty for a picture without alpha or one
// not found.
struct Alpha {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> values;
};

// How a draw lays its picture on the window: the affine map of texture coordinates (u, v) to
// window pixels (x, y), through three corners of the quad, and back.
struct Plane {
    bool laid = false;
    float x0 = 0, y0 = 0, u0 = 0, v0 = 0;
    float xu = 0, xv = 0, yu = 0, yv = 0;

    static Plane Through(const std::array<float, 4>& a, const std::array<float, 4>& b, const std::array<float, 4>& c)
    {
        Plane p;
        const float du1 = b[2] - a[2], dv1 = b[3] - a[3], du2 = c[2] - a[2], dv2 = c[3] - a[3];
        const float det = du1 * dv2 - du2 * dv1;
        if (std::fabs(det) < 1e-9f)
            return p;
        p.x0 = a[0];
        p.y0 = a[1];
        p.u0 = a[2];
        p.v0 = a[3];
        p.xu = (dv2 * (b[0] - a[0]) - dv1 * (c[0] - a[0])) / det;
        p.xv = (du1 * (c[0] - a[0]) - du2 * (b[0] - a[0])) / det;
        p.yu = (dv2 * (b[1] - a[1]) - dv1 * (c[1] - a[1])) / det;
        p.yv = (du1 * (c[1] - a[1]) - du2 * (b[1] - a[1])) / det;
        p.laid = std::fabs(p.xu * p.yv - p.xv * p.yu) > 1e-9f;
        return p;
    }
    void To(float u, float v, float* x, float* y) const
    {
        *x = x0 + xu * (u - u0) + xv * (v - v0);
        *y = y0 + yu * (u - u0) + yv * (v - v0);
    }
    void From(float x, float y, float* u, float* v) const
    {
        const float d = xu * yv - xv * yu;
        *u = u0 + (yv * (x - x0) - xv * (y - y0)) / d;
        *v = v0 + (xu * (y - y0) - yu * (x - x0)) / d;
    }
};

// One element draw of a frame: its quad's corners in the window's pixels, each with its texture
// coordinates, and what of it is seen.
struct Draw {
    CObjectsBase* object = nullptr;
    uint32_t element = 0;
    uint32_t order = 0;   // in the frame's draw order
    uint32_t piece = 0;   // how many draws of the element came before this one
    bool interfaceView = false;  // through the interfaces' view
    std::vector<std::array<float, 4>> corners;  // x, y, u, v
    std::u16string texture;
    Rect box{};           // the quad's bounds
    float uv[4] = {};     // the bounds of its texture coordinates
    Plane plane;
    const Alpha* alpha = nullptr;  // null: every texel is seen
    Rect rect{};          // the bounds of the part of the quad its picture covers
    std::string name;     // object:element, the piece's number after a '#' when there are more
};

// Whether the draw shows something at a point of the window: inside its quad, where its
// picture is not transparent.
bool ShowsAt(const Draw& d, float x, float y)
{
    if (x < d.box.left || x > d.box.right || y < d.box.top || y > d.box.bottom)
        return false;
    if (!d.plane.laid)
        return true;
    float u, v;
    d.plane.From(x, y, &u, &v);
    constexpr float e = 1e-4f;
    if (u < d.uv[0] - e || u > d.uv[2] + e || v < d.uv[1] - e || v > d.uv[3] + e)
        return false;
    if (!d.alpha)
        return true;
    const Alpha& a = *d.alpha;
    const uint32_t c = uint32_t(std::clamp(int64_t(std::floor(u * float(a.width))), int64_t(0), int64_t(a.width) - 1));
    const uint32_t r = uint32_t(std::clamp(int64_t(std::floor(v * float(a.height))), int64_t(0), int64_t(a.height) - 1));
    return a.values[size_t(r) * a.width + c] >= kSeen;
}

// The window's pixels where both draws show something (their centres), counted up to `enough`.
uint32_t Shared(const Draw& a, const Draw& b, uint32_t enough = 4)
{
    const int32_t left = int32_t(std::floor(std::max(a.rect.left, b.rect.left)));
    const int32_t top = int32_t(std::floor(std::max(a.rect.top, b.rect.top)));
    const int32_t right = int32_t(std::ceil(std::min(a.rect.right, b.rect.right)));
    const int32_t bottom = int32_t(std::ceil(std::min(a.rect.bottom, b.rect.bottom)));
    uint32_t shared = 0;
    for (int32_t y = top; y < bottom && shared < enough; ++y)
        for (int32_t x = left; x < right && shared < enough; ++x)
            shared += ShowsAt(a, float(x) + 0.5f, float(y) + 0.5f) && ShowsAt(b, float(x) + 0.5f, float(y) + 0.5f) ? 1 : 0;
    return shared;
}

// The elements of the scene sources marked `decorative`: "object:element".
std::set<std::string> ReadDecorative()
{
    std::set<std::string> marked;
    for (const auto& folder : std::filesystem::directory_iterator(std::string(VORNEL_SOURCE_DIR) + "/data/sample/scenes"))
        for (const auto& file : std::filesystem::directory_iterator(folder.path())) {
            if (file.path().extension() != ".scene")
                continue;
            std::ifstream in(file.path());
            std::string line, object;
            while (std::getline(in, line)) {
                std::istringstream words(line);
                std::string first, name, word;
                words >> first >> name;
                if (first == "object")
                    object = name;
                if (first != "element")
                    continue;
                while (words >> word)
                    if (word == "decorative")
                        marked.insert(object + ":" + name);
            }
        }
    return marked;
}

// A place to start: a level by its name and chapter, or the title (chapter 0).
struct Place {
    const char* name;
    uint32_t chapter;
    bool french;
};

void PrintTo(const Place& place, std::ostream* out)
{
    *out << place.name << (place.french ? " in French" : " in English");
}

// A level that goes on to the next by itself, without the player (the spider fades in and out
// and leaves): it is looked at while it stays, from its first settled frame.
bool PassesOn(const char* name) { return std::strcmp(name, "spider") == 0; }

class NothingCovered : public SampleGamePlay, public ::testing::WithParamInterface<Place> {
protected:
    // A wait's limit, which only a hang reaches: half a minute, times the patience of a loaded machine.
    NothingCovered() : SampleGamePlay(30 * kPatience) {}

    void SetUp() override
    {
        SampleGamePlay::SetUp();
        if (IsSkipped())
            return;
        decorative = ReadDecorative();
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

    static bool Shows(const ElementRecord* e) { return e && !(e->flags & kElementHidden) && e->alpha == 1.0f && !e->fadeId; }

    // The game in the place's language, started at the place.
    void Start(const Place& place)
    {
        StartIn(place.french ? "fr_FR.UTF-8" : "en_US.UTF-8", place.chapter > 0 ? place.name : nullptr, place.chapter);
    }

    // The level's opening, as a player meets it: its texts closed one by one, until the level
    // waits for the player (the hall's hunt with its tutorial, the study's portraits read, a
    // puzzle's goal shown) and no text has come for two seconds.
    bool PastTheOpening(const char* name)
    {
        using Clock = NimbrelHarness::Clock;
        auto quiet = Clock::now(), pressed = Clock::time_point{};
        return StepUntil([&] {
            const auto now = Clock::now();
            CObjectsBase* level = Settled();
            CPopupManager* popups = game->World()->GetPopupManager();
            CTutoManager* tutorial = game->World()->GetTutoManager();
            if (!level || !popups || !tutorial) {
                quiet = now;
                return false;
            }
            if (popups->IsPopupOpen() || popups->IsObjectPopupOpen()) {
                if (now - pressed >= std::chrono::milliseconds(500)) {
                    game->PostKey(VK_ESCAPE);
                    pressed = now;
                }
                quiet = now;
                return false;
            }
            bool waits = Plays(name);
            if (waits && std::strcmp(name, "hall") == 0)
                waits = Variable(level, "settled") == 1u && tutorial->IsShowingFor(level->GetObjectNumber());
            else if (waits && std::strcmp(name, "study") == 0)
                waits = Variable(level, "portraitsRead") == 1u;
            else if (waits && Element(level, "goal"))
                waits = Shows(Element(level, "goal"));
            if (!waits)
                quiet = now;
            return waits && (PassesOn(name) || now - quiet >= std::chrono::seconds(2));
        });
    }


    // ---- one frame, watched ----------------------------------------------------------------

    static void Watch(CObjectsBase& object, const ElementRecord& e, void* user)
    {
        auto* self = static_cast<NothingCovered*>(user);
        C3DObject* model = object.GetRenderModel();
        C3DObjectIndex* groups = model ? model->GetObjectIndex() : nullptr;
        const C3DGroupRecord* group = groups ? groups->GetGroup(e.index) : nullptr;
        const WorldData* w = self->game->World()->GetWorldData();
        if (!group || e.drawAlpha == 0 || !w->pMath)
            return;
        Draw draw;
        draw.object = &object;
        draw.element = e.index;
        draw.order = uint32_t(self->draws.size());
        draw.interfaceView = object.UsesOverlay(&e);
        for (const Draw& before : self->draws)
            draw.piece += before.object == &object && before.element == e.index ? 1 : 0;
        for (uint32_t k = 0; k < group->vertexCount; ++k) {
            const C3DVector3 p = model->GetVertexPosition(group->baseVertex + k);
            const C3DVector2 uv = model->GetVertexUV0(group->baseVertex + k);
            C3DVector3 v;
            w->pMath->Vec3TransformCoord(&v, p.x, p.y, p.z, e.worldMatrix);
            draw.corners.push_back({v.x * w->scaleX, v.y * w->scaleY, uv.x, uv.y});
        }
        if (C3DTexture* texture = model->GetTexture(e.index, 0))
            if (texture->GetName())
                draw.texture = texture->GetName();
        self->draws.push_back(std::move(draw));
    }

    // The alpha of a picture of the pack (cached by its name).
    const Alpha& AlphaOf(const std::u16string& name)
    {
        auto found = alphas.find(name);
        if (found != alphas.end())
            return found->second;
        Alpha& alpha = alphas[name];
        WorldData* w = game->World()->GetWorldData();
        C3DTextureRaw raw(w);
        if (!w->pfnPackLocator || Failed(w->pfnPackLocator(name.c_str(), &w->pack)) ||
            Failed(raw.LoadFromPacker(&w->pack)) || !raw.GetPixels())
            return alpha;
        const uint32_t bytes = raw.GetDepth() / 8u;
        if (bytes != 2 && bytes != 4)
            return alpha;
        alpha.width = raw.GetWidth();
        alpha.height = raw.GetHeight();
        alpha.values.resize(size_t(alpha.width) * alpha.height);
        // The image's rows are stored from its bottom up; the texture coordinate v runs from its top.
        for (uint32_t r = 0; r < alpha.height; ++r)
            for (uint32_t c = 0; c < alpha.width; ++c)
                alpha.values[size_t(r) * alpha.width + c] =
                    raw.GetPixels()[(size_t(alpha.height - 1 - r) * alpha.width + c) * bytes + bytes - 1];
        return alpha;
    }

    // Where the draw lays its picture and the bounds of what it shows: the quad cut to the texels
    // of its picture that are seen.
    void Lay(Draw& d)
    {
        d.box = {1e9f, 1e9f, -1e9f, -1e9f};
        float* uv = d.uv;
        uv[0] = uv[1] = 1e9f;
        uv[2] = uv[3] = -1e9f;
        for (const auto& c : d.corners) {
            d.box = {std::min(d.box.left, c[0]), std::min(d.box.top, c[1]), std::max(d.box.right, c[0]),
                     std::max(d.box.bottom, c[1])};
            uv[0] = std::min(uv[0], c[2]);
            uv[1] = std::min(uv[1], c[3]);
            uv[2] = std::max(uv[2], c[2]);
            uv[3] = std::max(uv[3], c[3]);
        }
        d.rect = d.box;
        // The plane through three corners, the two most apart in texture coordinates from the first.
        size_t b = 1, c = 2;
        float best = 0.0f;
        for (size_t i = 1; i < d.corners.size(); ++i)
            for (size_t j = i + 1; j < d.corners.size(); ++j) {
                const float det = (d.corners[i][2] - d.corners[0][2]) * (d.corners[j][3] - d.corners[0][3]) -
                                  (d.corners[j][2] - d.corners[0][2]) * (d.corners[i][3] - d.corners[0][3]);
                if (std::fabs(det) > best) {
                    best = std::fabs(det);
                    b = i;
                    c = j;
                }
            }
        if (best < 1e-6f)
            return;
        d.plane = Plane::Through(d.corners[0], d.corners[b], d.corners[c]);
        // A picture repeated across its quad (a drift) is taken as seen everywhere.
        if (!d.plane.laid || d.texture.empty() || uv[0] < -0.001f || uv[1] < -0.001f || uv[2] > 1.001f ||
            uv[3] > 1.001f)
            return;
        const Alpha& alpha = AlphaOf(d.texture);
        if (alpha.values.empty())
            return;
        d.alpha = &alpha;
        const float W = float(alpha.width), H = float(alpha.height);
        const int32_t c0 = std::max(0, int32_t(std::floor(uv[0] * W))), c1 = std::min(int32_t(W), int32_t(std::ceil(uv[2] * W)));
        const int32_t r0 = std::max(0, int32_t(std::floor(uv[1] * H))), r1 = std::min(int32_t(H), int32_t(std::ceil(uv[3] * H)));
        int32_t seen[4] = {INT32_MAX, INT32_MAX, -1, -1};
        for (int32_t r = r0; r < r1; ++r)
            for (int32_t col = c0; col < c1; ++col)
                if (alpha.values[size_t(r) * alpha.width + size_t(col)] >= kSeen) {
                    seen[0] = std::min(seen[0], col);
                    seen[1] = std::min(seen[1], r);
                    seen[2] = std::max(seen[2], col);
                    seen[3] = std::max(seen[3], r);
                }
        if (seen[2] < 0) {
            d.rect = Rect{0, 0, 0, 0};
            return;
        }
        const float part[4] = {std::max(uv[0], seen[0] / W), std::max(uv[1], seen[1] / H),
                               std::min(uv[2], (seen[2] + 1) / W), std::min(uv[3], (seen[3] + 1) / H)};
        Rect cut{1e9f, 1e9f, -1e9f, -1e9f};
        for (float u : {part[0], part[2]})
            for (float v : {part[1], part[3]}) {
                float x, y;
                d.plane.To(u, v, &x, &y);
                cut = {std::min(cut.left, x), std::min(cut.top, y), std::max(cut.right, x), std::max(cut.bottom, y)};
            }
        d.rect = {std::max(cut.left, d.box.left), std::max(cut.top, d.box.top), std::min(cut.right, d.box.right),
                  std::min(cut.bottom, d.box.bottom)};
    }

    // The next frame, every element draw of it watched.
    bool WatchAFrame()
    {
        draws.clear();
        WatchElementDraws(&NothingCovered::Watch, this);
        const bool stepped = game->Step();
        WatchElementDraws(nullptr, nullptr);
        std::map<std::pair<CObjectsBase*, uint32_t>, uint32_t> count;
        for (const Draw& d : draws)
            ++count[{d.object, d.element}];
        for (Draw& d : draws) {
            Lay(d);
            const ElementRecord* e = d.object->GetItemRecord(d.element);
            d.name = std::string(d.object->GetName() ? d.object->GetName() : "?") + ":" + (e->pName ? e->pName : "?");
            if (count[{d.object, d.element}] > 1)
                d.name += "#" + std::to_string(d.piece + 1);
        }
        return stepped;
    }

    std::string Plain(const Draw& d) const { return d.name.substr(0, d.name.find('#')); }
    bool Interface(const Draw& d) const
    {
        return d.interfaceView || (d.object->IsInterface() && d.object->GetTypeCode() != kObjectKindMenu);
    }
    // What the player must see, read or click, of the scene (or, with `face`, of the interfaces).
    bool Needed(const Draw& d, bool face = false) const
    {
        if (Interface(d) != face || decorative.count(Plain(d)) || d.rect.Empty())
            return false;
        const uint32_t flags = d.object->GetItemRecord(d.element)->flags;
        return !d.texture.empty() || (flags & (kElementClickable | kElementDraggable | kElementDropTarget |
                                               kElementRotatable | kElementHasDropRecord)) != 0;
    }
    // The part of the window the fitted picture shows; the rest of the window is banded.
    Rect Shown() const
    {
        const GameScreenScale& s = game->Game()->screen;
        const WorldData* w = game->World()->GetWorldData();
        return {std::max(0.0f, s.viewX), std::max(0.0f, s.viewY),
                std::min(float(w->realWidth), s.viewX + s.viewScaleX * s.referenceWidth),
                std::min(float(w->realHeight), s.viewY + s.viewScaleY * s.referenceHeight)};
    }
    // What the player reads on the level: its goal line and picture to copy, and its banners.
    static bool Read(const std::string& element)
    {
        return element == "goal" || element.rfind("goal_", 0) == 0 || element == "solved" || element == "done" ||
               element == "well_done";
    }
    bool Excepted(const char* place, const Draw& over, const Draw& under) const
    {
        const CPopupManager* popups = game->World()->GetPopupManager();
        const bool modal = popups && popups->IsPopupOpen();
        for (const Exception& x : kExceptions)
            if ((std::strcmp(x.place, "*") == 0 || std::strcmp(x.place, place) == 0) && (modal || !x.modal) &&
                Matches(x.covering, Plain(over)) && Matches(x.covered, Plain(under)))
                return true;
        return false;
    }

    // What the frame watched shows wrong, one line each, prefixed with `where`; `only`, when
    // given, keeps the lines that name it.
    void Check(const std::string& where, const char* place, const std::string& only = "")
    {
        const WorldData* w = game->World()->GetWorldData();
        const Rect window{0.0f, 0.0f, float(w->realWidth), float(w->realHeight)};
        auto note = [&](const std::string& line, const Draw& a, const Draw* b) {
            if (!only.empty() && Plain(a).substr(Plain(a).find(':') + 1) != only &&
                (!b || Plain(*b).substr(Plain(*b).find(':') + 1) != only))
                return;
            if (seen.insert(where + " " + line).second)
                findings.push_back(where + " " + line);
        };
        const Rect shown = Shown();
        const auto past = [](const Rect& r, const Rect& edge) {
            return r.left < edge.left - 0.5f || r.top < edge.top - 0.5f || r.right > edge.right + 0.5f ||
                   r.bottom > edge.bottom + 0.5f;
        };
        for (const Draw& under : draws) {
            const bool face = Needed(under, true);
            if (!face && !Needed(under))
                continue;
            const Rect& r = under.rect;
            const std::string what = (face ? "interface " : "") + under.name + " " + Text(r);
            if (past(r, window))
                note(what + " is cut by the window's edge", under, nullptr);
            else if (past(r, shown))
                note(what + " lies under a band (the picture shows " + Text(shown) + ")", under, nullptr);
            if (face)
                continue;
            const std::string element = Plain(under).substr(Plain(under).find(':') + 1);
            for (const Draw& over : draws) {
                if (over.order <= under.order || Overlap(over.rect, r) <= 0.0f || Excepted(place, over, under) ||
                    Shared(over, under) == 0)
                    continue;
                if (Interface(over))
                    note("interface " + over.name + " " + Text(over.rect) + " covers " + under.name + " " + Text(r),
                         over, &under);
                else if (Read(element) && Needed(over) && over.object == under.object && over.element != under.element)
                    note(over.name + " " + Text(over.rect) + " lies on " + under.name + " " + Text(r), over, &under);
            }
        }
    }

    // The rows and columns of the safe rectangle that the window does not show, as the fit
    // places them.
    void CheckSafeRectangle(const std::string& where)
    {
        const GameScreenScale& s = game->Game()->screen;
        const WorldData* w = game->World()->GetWorldData();
        // The reference screen's part in the window.
        const float left = -s.viewX / s.viewScaleX, top = -s.viewY / s.viewScaleY;
        const float right = (float(w->realWidth) - s.viewX) / s.viewScaleX;
        const float bottom = (float(w->realHeight) - s.viewY) / s.viewScaleY;
        const auto missing = [&](const char* what, float from, float to) {
            const std::string line = where + " the safe rectangle's " + what + " " + std::to_string(int(from)) + "-" +
                                     std::to_string(int(std::ceil(to))) + " do not show";
            if (seen.insert(line).second)
                findings.push_back(line);
        };
        if (top > kSafe[1] + 0.5f)
            missing("rows", kSafe[1], std::min(top, kSafe[3]));
        if (bottom < kSafe[3] - 0.5f)
            missing("rows", std::max(bottom, kSafe[1]), kSafe[3]);
        if (left > kSafe[0] + 0.5f)
            missing("columns", kSafe[0], std::min(left, kSafe[2]));
        if (right < kSafe[2] - 0.5f)
            missing("columns", std::max(right, kSafe[0]), kSafe[2]);
    }

    // The frame at each shape checked (at the shapes looked at later only, for a place reached
    // later: `page` names it), with each banner the level shows at its end, and a mini-game's
    // board dealt again a few times (a deal is drawn at random).
    void CheckAtEveryShape(const Place& place, const std::string& page = "", bool later = false)
    {
        uint32_t shapes = 0;
        CObjectsBase* start = Objects()->GetCurrentObject();
        for (const Shape& shape : kShapes) {
            if (later && !shape.later)
                continue;
            ASSERT_TRUE(Resize(shape.width, shape.height)) << shape.width << "x" << shape.height;
            if (Objects()->GetCurrentObject() != start && PassesOn(place.name))
                break;
            ++shapes;
            const std::string where = std::string(place.name) + (page.empty() ? "" : " (" + page + ")") + " " +
                                      std::to_string(shape.width) + "x" + std::to_string(shape.height) + " " +
                                      (place.french ? "fr" : "en") + ":";
            CheckSafeRectangle(where);
            ASSERT_TRUE(WatchAFrame());
            Check(where, place.name);
            if (later)
                continue;
            CObjectsBase* level = Objects()->GetCurrentObject();
            for (const char* banner : {"solved", "done", "well_done"}) {
                ElementRecord* e = level ? Element(level, banner) : nullptr;
                if (!e || Shows(e))
                    continue;
                const uint32_t flags = e->flags;
                const float alpha = e->alpha;
                e->flags &= ~kElementHidden;
                e->alpha = 1.0f;
                const bool watched = WatchAFrame();
                e->flags = flags;
                e->alpha = alpha;
                ASSERT_TRUE(watched);
                Check(where, place.name, banner);
            }
            if (auto* board = dynamic_cast<CObjectsLevelGame*>(level))
                for (int deal = 0; deal < kDeals; ++deal) {
                    ASSERT_EQ(board->OnCommand("reset"), kStatusOk) << place.name;
                    ASSERT_TRUE(WatchAFrame());
                    Check(where, place.name);
                }
        }
        EXPECT_GT(shapes, 0u) << place.name << " left before it was looked at";
    }

    // ---- the places a level reaches later, reached as a player reaches them ------------------

    CObjectsBase* Named(const char* name) const
    {
        const int32_t index = Objects()->FindLevelIndexByName(name);
        return index >= 0 ? Objects()->GetObject(uint32_t(index)) : nullptr;
    }
    // Steps until `done`, a popup text closed as it comes, `act` done again now and then (a click
    // taken while the screen changed is lost).
    bool Until(const std::function<bool()>& done, const std::function<bool()>& act = nullptr)
    {
        using Clock = NimbrelHarness::Clock;
        auto acted = Clock::time_point{};
        CPopupManager* popups = game->World()->GetPopupManager();
        return StepUntil([&] {
            if (done())
                return true;
            if (popups->IsPopupOpen() || popups->IsObjectPopupOpen())
                game->PostKey(VK_ESCAPE);
            else if (act && Settled() && Clock::now() - acted >= std::chrono::milliseconds(1500)) {
                if (!act())
                    return false;
                acted = Clock::now();
            }
            return game->Step(5) && done();
        });
    }
    bool Click(Point at)
    {
        game->PostClick(at.x, at.y);
        return true;
    }

    // The hall after its last find: the tutorial's welcome closed by a click in its frame, each
    // item clicked until all are found, and the door shown with the congratulations.
    bool HallDone(CObjectsBase* hall)
    {
        CObjectsBase* tuto = Named("tuto");
        if (!tuto || !Until([&] { return Variable(hall, "welcomed") == 1u; },
                            [&] { return Click(Centre(tuto, "center")); }))
            return false;
        for (const char* item : {"key", "candle", "book", "apple", "quill", "coin", "coin2", "coin3"})
            if (!Until([&] { return (Element(hall, item)->flags & kElementFound) != 0; },
                       [&] { return Click(Centre(hall, item)); }))
                return false;
        return Until([&] { return (Element(hall, "door")->flags & kElementClickable) != 0 && Shows(Element(hall, "door")); });
    }
    // The study lit, its notebook and its drawer's note read, the hall's key (put in the bar as
    // its find there puts it) turned in the drawer: the drawer open and the way on shown.
    bool StudyOpen(CObjectsBase* study)
    {
        auto* bar = dynamic_cast<CObjectsInterfaceToolbarInventory*>(Named("inventory"));
        CObjectsBase* notebook = Objects()->GetInterfaceObject(kInterfaceToolbox);
        if (!bar || !notebook || Failed(bar->AddItem(uint32_t(bar->FindElementByName("key")), 1)))
            return false;
        return Until([&] { return Variable(study, "lit") == 1u; }, [&] { return Click(Centre(study, "lamp")); }) &&
               Until([&] { return Variable(study, "notebookRead") == 1u; },
                     [&] { return Click(Centre(notebook, "close")); }) &&
               Until([&] { return Variable(study, "drawerRead") == 1u && Element(bar, "key")->alpha == 1.0f; }) &&
               Until([&] { return Variable(study, "drawerOpen") == 1u; },
                     [&] { return PostDrag(Centre(bar, "key"), {Centre(study, "drawer")}); }) &&
               Until([&] { return (Element(study, "clock_door")->flags & kElementClickable) != 0 && Settled(); });
    }
    // The clock room's dial turned a half round, its case open, the weight hung: the stairs.
    bool ClockRoomOpen(CObjectsBase* room)
    {
        const auto around = [&](float degrees) {
            const Point dial = Centre(room, "dial");
            const float radius = 45.0f * game->Game()->screen.viewScaleX;
            const float a = degrees * 3.14159265f / 180.0f;
            return Point{dial.x + int32_t(std::lround(radius * std::cos(a))),
                         dial.y + int32_t(std::lround(radius * std::sin(a)))};
        };
        return Until([&] { return Variable(room, "opened") == 1u; },
                     [&] {
                         return PostDrag(around(0.0f), {around(45.0f), around(90.0f), around(135.0f), around(180.0f)});
                     }) &&
               Until([&] { return Variable(room, "hung") == 1u; },
                     [&] { return PostDrag(Centre(room, "weight"), {Centre(room, "hook")}); }) &&
               Until([&] { return Shows(Element(room, "stairs")) && Settled(); });
    }
    // A board after a few moves: a click on each of a few of its pieces as the frame draws them.
    bool BoardPlayed(CObjectsBase* board)
    {
        if (!WatchAFrame())
            return false;
        std::vector<Point> pieces;
        for (const Draw& d : draws)
            if (d.object == board && pieces.size() < 6 && !d.rect.Empty() &&
                (d.object->GetItemRecord(d.element)->flags & (kElementClickable | kElementDraggable)))
                pieces.push_back({int32_t(std::lround((d.rect.left + d.rect.right) * 0.5f)),
                                  int32_t(std::lround((d.rect.top + d.rect.bottom) * 0.5f))});
        for (const Point& at : pieces) {
            game->PostClick(at.x, at.y);
            if (!game->Step(10))
                return false;
        }
        return Until([&] { return Plays(board->GetName()); });
    }

    // The place the level reaches later, when it has one, looked at.
    void CheckLater(const Place& place)
    {
        ASSERT_TRUE(Resize(kShapes[0].width, kShapes[0].height));
        CObjectsBase* level = Objects()->GetCurrentObject();
        const char* later = nullptr;
        if (std::strcmp(place.name, "hall") == 0) {
            ASSERT_TRUE(HallDone(level)) << "the hall's door does not show";
            later = "door shown";
        } else if (std::strcmp(place.name, "study") == 0) {
            ASSERT_TRUE(StudyOpen(level)) << "the study's drawer does not open";
            later = "lit, drawer open";
        } else if (std::strcmp(place.name, "clock_room") == 0) {
            ASSERT_TRUE(ClockRoomOpen(level)) << "the clock room's stairs do not show";
            later = "case open, stairs";
        } else if (dynamic_cast<CObjectsLevelGame*>(level) && !PassesOn(place.name)) {
            ASSERT_TRUE(BoardPlayed(level)) << place.name << " left while it was played";
            later = "after moves";
        }
        if (later) {
            // Looked at as it stands, once the narrator's line on the way there has gone.
            CPopupManager* popups = game->World()->GetPopupManager();
            ASSERT_TRUE(Until([&] { return !popups->IsNarratorShowing() && Settled(); }));
            ASSERT_NO_FATAL_FAILURE(CheckAtEveryShape(place, later, true));
        }
    }

    std::set<std::string> decorative;
    std::vector<Draw> draws;
    std::map<std::u16string, Alpha> alphas;
    std::vector<std::string> findings;
    std::set<std::string> seen;
};

std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "\n  " + line;
    return text;
}

TEST_P(NothingCovered, AtAnyShape)
{
    const Place& place = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(place));
    if (place.chapter == 0) {
        CObjectsInterfaceMenu* menu = nullptr;
        ASSERT_TRUE(StepUntil([&] { return (menu = Title()) != nullptr; }));
        const std::pair<uint32_t, const char*> pages[] = {{kMenuMain, "main"},       {kMenuOptions, "options"},
                                                          {kMenuLanguages, "language"}, {kMenuCredits, "credits"},
                                                          {kMenuLeave, "leave"},     {kMenuProfileName, "name"},
                                                          {kMenuProfiles, "profiles"}};
        for (const auto& page : pages) {
            menu->SetPage(page.first);
            ASSERT_TRUE(StepUntil([&] { return Settled() == menu && menu->GetPage() == page.first; }));
            ASSERT_TRUE(game->Step(10));
            ASSERT_NO_FATAL_FAILURE(CheckAtEveryShape(place, page.second));
        }
    } else {
        ASSERT_TRUE(PastTheOpening(place.name)) << "not settled in " << place.name << boxes;
        ASSERT_NO_FATAL_FAILURE(CheckAtEveryShape(place));
        ASSERT_NO_FATAL_FAILURE(CheckLater(place));
    }
    EXPECT_TRUE(findings.empty()) << findings.size() << " found:" << Lines(findings);
    EXPECT_EQ(boxes, "");
}

std::vector<Place> Places()
{
    const std::pair<const char*, uint32_t> levels[] = {
        {"title", 0},    {"hall", 1},      {"study", 1},     {"clock_room", 1}, {"puzzles", 2},
        {"tubing", 2},   {"wheels", 2},    {"wheelstack", 2}, {"switch", 2},    {"circles", 2},
        {"spider", 2},   {"mixture", 2},   {"jigsaw", 2},    {"puzzle", 2},     {"labyrinth", 2},
        {"blackjack", 2}, {"match3", 2},   {"sliding", 2}};
    std::vector<Place> places;
    for (bool french : {false, true})
        for (const auto& level : levels)
            places.push_back({level.first, level.second, french});
    return places;
}

INSTANTIATE_TEST_SUITE_P(Sample, NothingCovered, ::testing::ValuesIn(Places()),
                         [](const ::testing::TestParamInfo<Place>& info) {
                             return std::string(info.param.name) + (info.param.french ? "_fr" : "_en");
                         });

}  // namespace
