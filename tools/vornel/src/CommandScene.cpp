// vornel scene: element-info files "NAME_object_K.raw" built from a readable scene source, and
// printed back in that source's syntax through the game's own reader.
#include "Commands.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "NimbrelLevels/CObjectsLevel.h"
#include "NimbrelObjects/ElementInfoWriter.h"
#include "NimbrelObjects/ObjectModelFiles.h"
#include "Vornel3D/C3DObjectRaw.h"
#include "NimbrelWorld/GameData.h"
#include "VornelOutputFile/OutputFile.h"
#include "NimbrelSceneSource/SceneSource.h"
#include "Vornel3D_ToolBox/CManagedWorld.h"
#include "VornelUtils/UtilsStream_File.h"
#include "VornelUtils/UtilsStream_Static.h"
#include "VornelUtils/UtilsString.h"
#include "VornelUtils/WorldData.h"

namespace {

// What `write` puts into a memory stream, written to the output's temporary file; false with
// the reason said.
template <typename Writer>
bool WriteFile(COutputFile& output, const char* scenePath, const char* what, Writer write)
{
    // The whole file is built in this growable memory stream first, and the writer's status is
    // checked before anything reaches the output, so a writer that fails leaves nothing partial
    // behind.
    UtilsStream_Static stream(kStreamReadWriteGrowable, nullptr, 0);
    stream.Open();
    if (Failed(write(&stream))) {
        std::fprintf(stderr, "vornel scene: %s: cannot be written as %s\n", scenePath, what);
        return false;
    }
    const bool ok = output.Write(stream.GetBlock(), stream.GetSize());
    if (!ok)
        std::fprintf(stderr, "vornel scene: cannot write %s: %s\n", output.Path().c_str(),
                     WriteFailure(kStatusFailed).c_str());
    stream.Close();
    return ok;
}

// The typed keys of a source track, made into a modifier; null when it cannot be made.
C3DObjectModifier* MakeTrack(WorldData* w, const SceneSource::Element::Anim& anim)
{
    // Each key takes 1 + words entries, and any incomplete key at the end is dropped: with 3 value
    // words, 10 entries give count 2 and the last 2 entries are ignored.
    const uint32_t words = SceneSource_AnimValueWords(anim.kind);
    const uint32_t count = uint32_t(anim.keys.size() / (1 + words));
    std::vector<uint32_t> keys;
    for (uint32_t k = 0; k < count; ++k) {
        // Every key record begins with a word kept in memory only.
        keys.push_back(0);
        // With i <= words, the key's leading entry and its value words are all copied, so each
        // record in keys is 2 + words words: the zero, then the 1 + words copied ones.
        for (uint32_t i = 0; i <= words; ++i) {
            uint32_t bits;
            // The entry's bits are copied as they are, with no numeric conversion.
            std::memcpy(&bits, &anim.keys[k * (1 + words) + i], 4);
            keys.push_back(bits);
        }
    }
    C3DObjectModifier* track = CreateObjectModifier(anim.kind, w);
    // A modifier whose keys cannot be set is released and deleted here, so the caller gets either
    // a usable track or null, and null also when CreateObjectModifier gives none.
    if (track && Failed(track->CreateFromKeys(nullptr, 0, keys.data(), count, count, 1.0f))) {
        track->Release();
        delete track;
        track = nullptr;
    }
    return track;
}

// Returns 0 when all four files are committed and 1 after printing why not.
int Build(const char* scenePath, const std::string& outDir, const std::string& base, uint32_t number)
{
    SceneSource source;
    std::string error;
    if (!SceneSource_Read(scenePath, source, error)) {
        std::fprintf(stderr, "vornel scene: %s\n", error.c_str());
        return 1;
    }
    const ElementInfoView view = source.View();
    // For outDir "out", base "Door" and number 3 the stem is "out/Door_object_3", giving
    // "out/Door_object_3.raw", ".obj.3dx", ".col.3dx" and ".ani.raw"; ModelLines looks for the
    // same suffixes beside a dumped file.
    const std::string stem = outDir + "/" + base + "_object_" + std::to_string(number);
    COutputFile info(stem + ".raw");
    COutputFile models[2] = {COutputFile(stem + ".obj.3dx"), COutputFile(stem + ".col.3dx")};
    COutputFile animation(stem + ".ani.raw");
    // The element-info file is written first, and a failure returns before any world or model work
    // is done.
    if (!WriteFile(info, scenePath, "an element-info file", [&](UtilsStream* s) { return WriteElementInfo(s, view); }))
        return 1;

    auto world = std::make_unique<WorldData>();
    std::vector<ObjectModelElement> parts;
    // One slot per element per track kind, at i * kElementTrackKinds + anim.kind; a kind that an
    // element has no track for stays null.
    std::vector<C3DObjectModifier*> tracks(source.elements.size() * kElementTrackKinds, nullptr);
    bool ok = true;
    for (size_t i = 0; i < source.elements.size(); ++i) {
        const SceneSource::Element& e = source.elements[i];
        // An empty texture or polygon is passed as null, and the polygon is counted in x,y pairs,
        // so 6 values make 3 points.
        parts.push_back({e.record.size[0], e.record.size[1], e.texture.empty() ? nullptr : e.texture.c_str(),
                         e.polygon.empty() ? nullptr : e.polygon.data(), uint32_t(e.polygon.size() / 2)});
        for (const SceneSource::Element::Anim& anim : e.anims)
            ok = ok && (tracks[i * kElementTrackKinds + anim.kind] = MakeTrack(world.get(), anim)) != nullptr;
    }
    // The bool indexes models, so false writes the render model (.obj.3dx) and true the collision
    // model (.col.3dx); each pass builds into a fresh C3DObjectRaw.
    for (bool collision : {false, true}) {
        C3DObjectRaw raw(world.get());
        ok = ok && WriteFile(models[collision], scenePath, "a model", [&](UtilsStream* s) {
                 const Status built = BuildObjectModel(&raw, parts.data(), uint32_t(parts.size()), collision);
                 return Failed(built) ? built : raw.Write3dx(s, kObjectModelFileFlags);
             });
    }
    ok = ok && WriteFile(animation, scenePath, "an animation file", [&](UtilsStream* s) {
             return WriteObjectAnimation(s, uint32_t(source.elements.size()), tracks.data());
         });
    // Tracks are freed whether or not the writes succeeded, and null slots are skipped.
    for (C3DObjectModifier* track : tracks)
        if (track) {
            track->Release();
            delete track;
        }
    if (!ok)
        return 1;
    // The element-info file and the models and animation file it names are one output: all of
    // them are put in place, or none, the element-info file last.
    std::string failure;
    if (!CommitTogether({&models[0], &models[1], &animation, &info}, failure)) {
        std::fprintf(stderr, "vornel scene: %s\n", failure.c_str());
        return 1;
    }
    return 0;
}

// The model lines of every element, from the model files beside the element-info file; none
// for a file that is not there.
std::vector<std::string> ModelLines(WorldData* w, const std::string& stem, uint32_t count)
{
    // Texture names and polygons default to empty, so elements past a model's group count print
    // without them.
    std::vector<std::string> texture(count), lines;
    std::vector<std::vector<float>> polygons(count);
    C3DObjectRaw render(w), collision(w);
    const bool haveRender = Succeeded(render.LoadFromFile(UtilsString_FromUtf8((stem + ".obj.3dx").c_str()).c_str()));
    const bool haveCollision =
        Succeeded(collision.LoadFromFile(UtilsString_FromUtf8((stem + ".col.3dx").c_str()).c_str()));
    // Only when neither model loads is the result empty; otherwise it has one entry per element.
    if (!haveRender && !haveCollision)
        return lines;
    const C3DModelRecord* r = haveRender ? render.GetRecord() : nullptr;
    const C3DModelRecord* c = haveCollision ? collision.GetRecord() : nullptr;
    // Group i of each model is taken as element i, bounded by both the element count and the group
    // count.
    for (uint32_t i = 0; r && i < count && i < r->groupCount; ++i)
        texture[i] = r->textureNames[i] ? r->textureNames[i] : "";
    for (uint32_t i = 0; c && i < count && i < c->groupCount; ++i) {
        // A fan: the first triangle's corners, then each later triangle's last one. A shape
        // equal to the render model's quad is the element's own and says nothing.
        const C3DGroupRecord& g = c->groups[i];
        // Groups with fewer than 3 indices, an index count that is not a multiple of 3, or
        // vertices past the vertex array are skipped.
        if (g.indexCount < 3 || g.indexCount % 3 || g.baseVertex + g.vertexCount > c->vertexCount)
            continue;
        if (r && i < r->groupCount && r->groups[i].vertexCount == g.vertexCount &&
            r->groups[i].baseVertex + g.vertexCount <= r->vertexCount &&
            std::memcmp(&r->positions[r->groups[i].baseVertex], &c->positions[g.baseVertex],
                        g.vertexCount * sizeof(C3DVector3)) == 0)
            continue;
        // Indices 0, 1 and 2, then 5, 8 and so on are kept: 6 indices (two triangles) give 4
        // points, of which only x and y are stored.
        for (uint32_t k = 0; k < g.indexCount; ++k) {
            if (k >= 3 && k % 3 != 2)
                continue;
            // A vertex past the vertex array is dropped without a message.
            const uint32_t v = g.baseVertex + c->indices[g.firstIndex + k];
            if (v < c->vertexCount)
                polygons[i].insert(polygons[i].end(), {c->positions[v].x, c->positions[v].y});
        }
    }
    // The flat table is count rows of kElementTrackKinds slots, cast to rows for ReadObjectTracks.
    std::vector<C3DObjectModifier*> tracks(size_t(count) * kElementTrackKinds, nullptr);
    UtilsStream_File file(kStreamRead, UtilsString_FromUtf8((stem + ".ani.raw").c_str()).c_str());
    uint32_t elements = 0;
    if (Succeeded(file.Open())) {
        // Tracks are read only when the file's leading element count equals the info file's count
        // and is not zero; otherwise every slot stays null and the lines carry no animation.
        if (file.Read(&elements, 4, 1) && elements == count && count)
            ReadObjectTracks(&file, w, count, reinterpret_cast<C3DObjectModifier* (*)[kElementTrackKinds]>(tracks.data()));
        file.Close();
    }
    for (uint32_t i = 0; i < count; ++i)
        lines.push_back(SceneSource_PrintModelLines(texture[i].c_str(), polygons[i], &tracks[size_t(i) * kElementTrackKinds]));
    for (C3DObjectModifier* track : tracks)
        if (track) {
            track->Release();
            delete track;
        }
    return lines;
}

// Returns 0 after printing the source text on stdout, or 1 after printing why the file cannot be
// read.
int Dump(const char* path)
{
    auto world = std::make_unique<WorldData>();
    GameData* game = GameDataCreate();
    if (!game) {
        std::fprintf(stderr, "vornel scene: out of memory\n");
        return 1;
    }
    // The world must point at the game data before the level object is made from it.
    world->pGame = game;
    game->modeWord = kResourceSourceFile;  // the path as given, no data folder in front
    int result = 0;
    {
        CObjectsLevel object(world.get(), 0, 0);
        const std::u16string widePath = UtilsString_FromUtf8(path);
        const Status status = object.BuildFromRaw(widePath.c_str());
        if (Failed(status)) {
            std::string reason = StatusWords(status);
            // Only a mismatch adds the world's last error text to the reason.
            if (status == kStatusMismatch)
                reason += ": " + UtilsString_ToUtf8(world->lastErrorText);
            std::fprintf(stderr, "vornel scene: %s: not a readable element-info file: %s\n", path, reason.c_str());
            result = 1;
        } else {
            std::vector<std::string> sounds;
            CFIFOList& list = object.GetSoundList();
            for (void* name = list.GetFirst(); name; name = list.GetNext())
                sounds.emplace_back(static_cast<const char*>(name));
            std::string stem = path;
            // "a/Door_object_3.raw" becomes "a/Door_object_3"; a path without ".raw", or just
            // ".raw", is kept whole as the stem.
            if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".raw") == 0)
                stem.erase(stem.size() - 4);
            const std::vector<std::string> models = ModelLines(world.get(), stem, object.GetElementCount());
            std::fputs(SceneSource_Print(object.GetElementInfoView(), sounds, models).c_str(), stdout);
        }
    }
    GameDataFree(game);
    return result;
}

}  // namespace

// argv[0] names the subcommand: "dump PATH", or "build SCENE OUTDIR" followed by exactly two
// option pairs.
int CommandScene(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[0], "dump") == 0)
        return Dump(argv[1]);
    if (argc == 7 && std::strcmp(argv[0], "build") == 0) {
        std::string base;
        uint32_t number = 0;
        bool numberGiven = false;
        // The pairs start at argv[3] and argv[5]; repeating one option leaves the other unset,
        // which is a usage error below.
        for (int i = 3; i + 1 < argc; i += 2) {
            if (std::strcmp(argv[i], "--base") == 0) {
                base = argv[i + 1];
            } else if (std::strcmp(argv[i], "--number") == 0) {
                const int32_t value = UtilsString_ToIntA(argv[i + 1]);
                // Comparing the text with the value printed back rejects forms such as "007",
                // "+7", "7x" and negatives, and accepts "0" and "7".
                numberGiven = value >= 0 && std::to_string(value) == argv[i + 1];
                number = uint32_t(value);
            } else {
                return kExitUsage;
            }
        }
        // Both --base (not empty) and --number are required.
        if (base.empty() || !numberGiven)
            return kExitUsage;
        return Build(argv[1], argv[2], base, number);
    }
    return kExitUsage;
}
