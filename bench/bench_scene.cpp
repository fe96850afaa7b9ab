// One frame of a scene object of 200 elements, a 1024 x 768 textured background and 199
// alpha-blended 128 x 128 sprites, through the object's Draw (view, per-element preparation,
// draw order, masks cache) against the same 200 groups drawn straight through the engine with
// their matrices and colour set and nothing else. Both end with glFinish, in the same window.
// Needs a display (make bench runs under xvfb-run).
#include <benchmark/benchmark.h>

#include <GL/glew.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchSamePicture.h"
#include "BenchScreenWorld.h"
#include "BenchTimedApart.h"
#include "BenchTiming.h"
#include "NimbrelLevels/CObjectsLevel.h"
#include "NimbrelObjects/ElementInfoWriter.h"
#include "NimbrelObjects/ObjectModelFiles.h"
#include "NimbrelWorld/CCommandListManager.h"
#include "NimbrelWorld/CNimbrelWorld.h"
#include "NimbrelWorld/CObjectsManager.h"
#include "NimbrelWorld/CScriptManager.h"
#include "NimbrelWorld/GameData.h"
#include "Vornel3D/C3DObject.h"
#include "Vornel3D/C3DObjectRaw.h"
#include "Vornel3D/C3DTexture.h"
#include "Vornel3D/C3DView.h"
#include "Vornel3D_GL/C3DEngine_GL.h"
#include "Vornel3D_GL/Module3D_GL.h"
#include "VornelPlatform/PlatformWindow.h"
#include "VornelUtils/UtilsPack.h"
#include "VornelUtils/UtilsPackWriter.h"
#include "VornelUtils/UtilsStream_Static.h"
#include "VornelUtils/UtilsString.h"
#include "VornelUtils/WorldData.h"

namespace {

// The background is 1024 x 768 and every sprite 128 x 128, so the sprites' corners must fall
// within 896 x 640.
constexpr uint16_t kWidth = 1024, kHeight = 768, kSprite = 128;
// Element 0 is the background and elements 1 to 199 are the sprites, each with its own group in
// the model.
constexpr uint32_t kElements = 200;

// The modulus 1024 - 128 = 896 keeps a sprite's left edge inside the window; for example, i = 6
// gives 1038 % 896 = 142.
float SpriteX(uint32_t i) { return float((i * 173) % (kWidth - kSprite)); }
// The modulus 768 - 128 = 640 keeps a sprite's top edge inside the window; for example, i = 7
// gives 679 % 640 = 39.
float SpriteY(uint32_t i) { return float((i * 97) % (kHeight - kSprite)); }

// Adds nothing to the level but the base's constructors, so the scene can own one directly.
class CBenchLevel : public CObjectsLevel {
public:
    using CObjectsLevel::CObjectsLevel;
};

// Runs `write` against a growable in-memory stream and returns a copy of what it wrote. The
// writer's own return value is dropped here, and the bytes are copied before Close.
template <typename Writer>
std::vector<uint8_t> Written(Writer write)
{
    UtilsStream_Static stream(kStreamReadWriteGrowable, nullptr, 0);
    stream.Open();
    write(&stream);
    const auto* block = static_cast<const uint8_t*>(stream.GetBlock());
    std::vector<uint8_t> bytes(block, block + stream.GetSize());
    stream.Close();
    return bytes;
}

struct Scene {
    std::unique_ptr<CNimbrelWorld> world;
    std::unique_ptr<C3DMath> math;
    PlatformWindow* window = nullptr;
    C3DEngine_GL* engine = nullptr;
    std::unique_ptr<CObjectsManager> objects;
    std::unique_ptr<CBenchLevel> level;
    C3DTexture* background = nullptr;
    C3DTexture* sprite = nullptr;
    std::string pack;
    bool ready = false;

    // Members are destroyed in reverse order only after this body has run. The level is therefore
    // released and reset here, while the world and its pack are still open. The pack file is then
    // deleted from disk, even after a failed setup.
    ~Scene()
    {
        if (level)
            level->Release();
        level.reset();
        if (world)
            ClosePackFile(&world->GetWorldData()->pack);
        if (!pack.empty())
            std::remove(pack.c_str());
    }
};

// The object's element-info file and models, one quad per element, in a pack of their own.
bool WritePack(Scene& s)
{
    // The four vectors run in parallel, one slot per element. The `names` vector is never resized,
    // so `pName` pointers into its strings stay valid until the view is written.
    std::vector<ElementRecord> elements(kElements);
    std::vector<std::string> names(kElements);
    std::vector<ObjectModelElement> parts(kElements);
    std::vector<uint32_t> nameIndex(kElements);
    for (uint32_t i = 0; i < kElements; ++i) {
        ElementRecord& e = elements[i];
        CObjectsBase::ResetElement(&e);
        char name[16];
        // The names run from "e000" to "e199", which fit in 16 bytes with their terminator.
        std::snprintf(name, sizeof name, "e%03u", i);
        names[i] = name;
        e.pName = &names[i][0];
        // The draw slot follows the index, so the background is drawn before every sprite.
        e.drawSlot = i;
        e.color = 0xFFFFFFFFu;
        const float w = i == 0 ? kWidth : kSprite, h = i == 0 ? kHeight : kSprite;
        e.size[0] = w;
        e.size[1] = h;
        // The base offset is the element's centre. For i = 1 it is 173 + 64 = 237 across and 97 +
        // 64 = 161 down; for the background it is 512 and 384.
        e.baseOffset[0] = (i == 0 ? 0.0f : SpriteX(i)) + w * 0.5f;
        e.baseOffset[1] = (i == 0 ? 0.0f : SpriteY(i)) + h * 0.5f;
        parts[i] = {w, h, nullptr, nullptr, 0};
        nameIndex[i] = i;
    }
    ElementInfoView view = {};
    view.pName = "bench";
    view.pElements = elements.data();
    view.elementStride = sizeof(ElementRecord);
    view.elementCount = kElements;
    view.pNameIndex = nameIndex.data();
    view.firstMark = view.lastMark = -1;
    std::map<std::string, std::vector<uint8_t>> entries;
    // std::map keeps the entries sorted by name, so the pack records below are written in that
    // order.
    entries["Nimbrel_object_1.raw"] = Written([&](UtilsStream* out) { return WriteElementInfo(out, view); });
    // The same quads are built twice, once as the drawn model and once with the collision flag,
    // into the ".obj.3dx" and ".col.3dx" entries.
    for (bool collision : {false, true}) {
        C3DObjectRaw raw(s.world->GetWorldData());
        if (BuildObjectModel(&raw, parts.data(), kElements, collision) != kStatusOk)
            return false;
        entries[collision ? "Nimbrel_object_1.col.3dx" : "Nimbrel_object_1.obj.3dx"] =
            Written([&](UtilsStream* out) { return raw.Write3dx(out, kObjectModelFileFlags); });
    }
    // Every track of every element is null, so no element is animated.
    std::vector<C3DObjectModifier*> tracks(kElements * kElementTrackKinds, nullptr);
    entries["Nimbrel_object_1.ani.raw"] =
        Written([&](UtilsStream* out) { return WriteObjectAnimation(out, kElements, tracks.data()); });
    // A one-line main script gives the script manager's Load at the end an entry to read.
    const std::string script = "var frames = 0;\n";
    entries["Nimbrel_main.script"] = std::vector<uint8_t>(script.begin(), script.end());

    // mkstemp only reserves a unique name. Its descriptor is closed at once and the file is
    // reopened by name with "wb", which truncates it.
    char path[] = "/tmp/nimbrel_bench_scene_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return false;
    close(fd);
    // The path is kept before any write, so the destructor removes the file even when writing
    // fails.
    s.pack = path;
    std::FILE* file = std::fopen(path, "wb");
    // The count record comes first and one record per entry follows it. Once `ok` is false, no
    // further record is written, but the file is still closed.
    bool ok = file && WritePackCountRecord(file, uint32_t(entries.size())) == kStatusOk;
    for (const auto& [entry, bytes] : entries)
        ok = ok && WritePackRecord(file, entry.c_str(), bytes.data(), uint32_t(bytes.size())) == kStatusOk;
    if (file)
        std::fclose(file);
    WorldData* w = s.world->GetWorldData();
    // The pack is opened only after fclose, so every written byte is on disk when it is read back.
    return ok && OpenPackFile(&w->pack, UtilsString_FromUtf8(path).c_str(), 0) == kStatusOk &&
           s.world->GetScriptManager()->Load() == kStatusOk;
}

bool MakeTextures(Scene& s)
{
    std::vector<uint8_t> picture(size_t(kWidth) * kHeight * 3);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = uint8_t((i * 31) ^ (i >> 11));
    // RGBA disc: alpha is 0xB0 inside radius 64 and 0 outside. At corner (0,0), dx = dy = -64
    // gives 8192, which is not below 4096, so that pixel is transparent.
    std::vector<uint8_t> disc(size_t(kSprite) * kSprite * 4);
    for (int y = 0; y < kSprite; ++y)
        for (int x = 0; x < kSprite; ++x) {
            uint8_t* p = &disc[(size_t(y) * kSprite + x) * 4];
            const int dx = x - kSprite / 2, dy = y - kSprite / 2;
            p[0] = uint8_t(x * 2);
            p[1] = uint8_t(y * 2);
            p[2] = 200;
            p[3] = dx * dx + dy * dy < (kSprite / 2) * (kSprite / 2) ? 0xB0 : 0;
        }
    s.background = s.engine->CreateTexture(0x08, 0);
    s.sprite = s.engine->CreateTexture(0x08, 0x40);
    return s.background && s.sprite &&
           s.background->MakeFromRaw(kWidth, kHeight, 24, picture.data(), u"background.raw") == kStatusOk &&
           s.sprite->MakeFromRaw(kSprite, kSprite, 32, disc.data(), u"sprite.raw") == kStatusOk;
}

// `made` makes the setup run once even when it fails. Every early return leaves `ready` false, so
// each benchmark skips rather than drawing a half-built scene.
Scene& GetScene()
{
    static Scene scene;
    static bool made = false;
    if (made)
        return scene;
    made = true;
    Scene& s = scene;
    if (!Platform_HasDisplay())
        return s;
    s.world = std::make_unique<CNimbrelWorld>();
    WorldData* w = s.world->GetWorldData();
    s.math = std::make_unique<C3DMath>(w);
    InitScreenWorld(*w, s.math.get(), kWidth, kHeight);
    w->renderPair = {1, 1};
    w->alpha = {1, 1};
    PlatformWindowDesc desc;
    desc.title = "bench_scene";
    desc.width = kWidth;
    desc.height = kHeight;
    desc.visible = true;
    s.window = Platform_CreateWindow(desc);
    s.engine = s.window ? static_cast<C3DEngine_GL*>(CreateModule3D_GL(w)) : nullptr;
    if (!s.engine || s.engine->Load(s.window) != kStatusOk)
        return s;
    s.engine->GetView()->ResetView();
    s.engine->GetView()->ComputeProjection();
    // The prefix given to the game data and the view matches the "Nimbrel_" names of the pack
    // entries that FindPackEntry is asked for.
    GameDataSetConstruction(*s.world->GetGameData(), "Nimbrel");
    std::strcpy(w->game.view.dataNamePrefix, "Nimbrel");
    w->pfnPackLocator = FindPackEntry;
    s.world->SetManager(kManagerScript, new CScriptManager(w));
    s.world->SetManager(kManagerCommandList, new CCommandListManager(w));
    GameScreenScale& screen = s.world->GetGameData()->screen;
    screen.referenceWidth = kWidth;
    screen.referenceHeight = kHeight;
    s.world->ComputeScreenScale(kWidth, kHeight, 0.0f);
    s.world->ComputeView();
    s.objects = std::make_unique<CObjectsManager>(w);
    s.objects->UpdateView(1);
    // WritePack ends by loading scripts, so it runs only after the script and command-list
    // managers are set.
    if (!WritePack(s) || !MakeTextures(s))
        return s;
    s.level = std::make_unique<CBenchLevel>(w, 1, 0);
    if (s.level->Load() != kStatusOk || s.level->BuildFromRaw(u"Nimbrel_object_1.raw") != kStatusOk ||
        s.level->LoadReleaseModel(1) != kStatusOk)
        return s;
    // Each element's stage-0 texture is set by index: the background for element 0 and the sprite
    // for the rest.
    C3DObject* model = s.level->GetRenderModel();
    for (uint32_t i = 0; i < kElements; ++i)
        model->SetTexture(i == 0 ? s.background : s.sprite, i, 0);
    // One draw makes every element's world matrix, which the straight loop then reuses.
    s.level->Draw();
    s.ready = true;
    return s;
}

// The object's Draw does all its own work (view, per-element preparation, order, masks) inside the
// measured time.
void DrawObjectFrame(Scene& s)
{
    s.engine->BeginScene();
    s.level->Draw();
    glFinish();
}

// Reuses the world matrices that the one Draw in GetScene stored in the item records. Only the
// matrix and a white colour are set before drawing each group by index, with no sorting or view
// step.
void DrawStraightFrame(Scene& s)
{
    s.engine->BeginScene();
    C3DObject* model = s.level->GetRenderModel();
    for (uint32_t i = 0; i < kElements; ++i) {
        model->SetMatrix(s.level->GetItemRecord(i)->worldMatrix);
        model->SetColor(0xFFFFFFFFu);
        model->DrawEx(i);
    }
    glFinish();
}

// The macro declares `s` in the caller's scope and returns from it on failure, so it needs a
// `benchmark::State` named `state` in scope.
#define SCENE_OR_SKIP(s)                                          \
    Scene& s = GetScene();                                        \
    if (!s.ready) {                                               \
        state.SkipWithError("no display or no scene object");     \
        return;                                                   \
    }

void ObjectFrame(benchmark::State& state)
{
    SCENE_OR_SKIP(s);
    for (auto _ : state)
        DrawObjectFrame(s);
}

void StraightFrame(benchmark::State& state)
{
    SCENE_OR_SKIP(s);
    for (auto _ : state)
        DrawStraightFrame(s);
}

// "ratio": the object's frames over the straight loop's.
void ObjectOverStraight(benchmark::State& state)
{
    SCENE_OR_SKIP(s);
    // The pictures are compared before timing, so a ratio is reported only when both loops draw
    // the same frame.
    if (!SamePicture(kWidth, kHeight, [&] { DrawObjectFrame(s); }, [&] { DrawStraightFrame(s); })) {
        state.SkipWithError("the object and the straight loop draw different pictures");
        return;
    }
    TimeApart(state, [&] { DrawObjectFrame(s); }, [&] { DrawStraightFrame(s); });
}

}  // namespace

// The machine is shared: medians of repeated runs are compared. Wall times: llvmpipe draws in
// threads of its own, which the main thread's CPU time misses.
BENCHMARK(ObjectFrame)->Unit(benchmark::kMicrosecond)->Apply(Timed<1000, 5>)->UseRealTime()
    ->ReportAggregatesOnly(true);
BENCHMARK(StraightFrame)->Unit(benchmark::kMicrosecond)->Apply(Timed<1000, 5>)->UseRealTime()
    ->ReportAggregatesOnly(true);
// With NIMBREL_BENCH_ONCE set to 1, each of these three benchmarks runs a single iteration instead
// of its timed repetitions.
BENCHMARK(ObjectOverStraight)->Unit(benchmark::kMicrosecond)->Apply(Timed<2000, 5>)->UseRealTime()
    ->ReportAggregatesOnly(true);
