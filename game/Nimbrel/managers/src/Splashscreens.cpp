/*
 * Plays the splash sequence that the application settings' SPLASHSCREENS section defines, one
 * picture or video after another. Each entry is drawn by one group of a four-group quad object,
 * and the group is chosen by the entry's kind. A second one-quad object is laid over the virtual
 * screen in the entry's corner colour. Load must run first: it creates both objects and the
 * command list, and reads the count, the per-picture time and the transition. After that, Advance
 * or CheckEnd runs each frame, LoadNext searches forward from m_nNextIndex for the next entry that
 * loads, and Layout places the quad from the size written in the entry's name. SaveToStream and
 * LoadFromStream keep the sequence state in a profile chunk, and ReadSplashChunk checks the values
 * before any of them are applied.
 */
#include "NimbrelManagers/CSplashscreens.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "NimbrelManagers/PictureSize.h"
#include "NimbrelObjects/ObjectProfile.h"
#include "NimbrelWorld/CNimbrelWorld.h"
#include "NimbrelWorld/ScreenFit.h"
#include "Vornel3D/C3DEngine.h"
#include "Vornel3D/C3DObject.h"
#include "Vornel3D/C3DTexture.h"
#include "Vornel3D/C3DVideo.h"
#include "Vornel3D/CWorld.h"
#include "Vornel3D_ToolBox/AutoLoad.h"
#include "Vornel3D_ToolBox/CManagedWorld.h"
#include "Vornel3D_ToolBox/CStringsManager.h"
#include "VornelPlatform/PlatformMessage.h"
#include "VornelUtils/PowerOfTwo.h"
#include "VornelUtils/UtilsLog.h"
#include "VornelUtils/UtilsMemory.h"
#include "VornelUtils/UtilsPack.h"
#include "VornelUtils/UtilsParameters.h"
#include "VornelUtils/UtilsParameters_Packer.h"
#include "VornelUtils/UtilsScramble.h"
#include "VornelUtils/UtilsStream_Chunk.h"
#include "VornelUtils/UtilsString.h"
#include "VornelUtils/WorldData.h"

namespace {

constexpr const char16_t* kSection = u"SPLASHSCREENS";
constexpr const char16_t* kVolumesName = u"videos/_volumes.ini";
constexpr uint32_t kScreenObjectFlags = 0x8011;
constexpr uint32_t kScreenObjectCreation = 0xC29;
constexpr uint32_t kTextureKind = 1;
constexpr uint32_t kTextureFlags = 0x52;
constexpr uint32_t kVideoFlags = 4;
constexpr uint32_t kQuadFaceMode = 1;
constexpr uint32_t kGroups = 4;
// Converts the settings' seconds into the frame-step units that Advance adds up from frameTime:
// the default 1.0 s becomes 30 units.
constexpr float kUnitsPerSecond = 30.0f;
// The first two numbered entries prefer the picture made for the screen's definition.
constexpr uint32_t kDefinitionEntries = 2;

// Yields null for null world data, and also when the world is not a CNimbrelWorld; StartTransition
// then does nothing.
CNimbrelWorld* WorldOf(WorldData* w)
{
    return w ? dynamic_cast<CNimbrelWorld*>(w->pWorld) : nullptr;
}

// Stops at the first mismatch, so a text shorter than the prefix fails at its terminator and is
// never read past. An empty prefix always matches.
bool StartsWith(const char16_t* text, const char16_t* prefix)
{
    while (*prefix)
        if (*text++ != *prefix++)
            return false;
    return true;
}

// The numbered entries the settings define.
uint32_t DefinedCount(UtilsParameters* settings)
{
    // A missing, zero or negative count gives 0 (for example -3 becomes 0), and LoadNext's search
    // then runs no steps.
    const int32_t count = settings ? settings->GetInt(kSection, u"SPLASHSCREENS_COUNT", 0) : 0;
    return count > 0 ? uint32_t(count) : 0;
}

// The file name part of a path.
const char16_t* FileNameOf(const char16_t* path)
{
    // Either slash counts as a separator: "videos/intro.ogv" gives "intro.ogv", and a path with no
    // separator is returned whole.
    const char16_t* name = path;
    for (const char16_t* c = path; *c; ++c)
        if (*c == u'/' || *c == u'\\')
            name = c + 1;
    return name;
}

}  // namespace

// Fills the corners in the order top-left, top-right, bottom-left, bottom-right, the same order
// Layout uses for the strip's positions. The starred kinds map only the definition's share of the
// power-of-two texture: with u = 0.78125, the right edge samples at 0.78125 instead of 1.
void SplashEntryUV(uint32_t kind, float u, float v, float (*pUV)[2])
{
    // Videos reach their texture top row first, as pictures do: no group flips them.
    const bool starred = kind == kSplashStarredImage || kind == kSplashStarredVideo;
    const float right = starred ? u : 1.0f;
    const float bottom = starred ? v : 1.0f;
    const float uv[4][2] = {{0.0f, 0.0f}, {right, 0.0f}, {0.0f, bottom}, {right, bottom}};
    for (int i = 0; i < 4; ++i) {
        pUV[i][0] = uv[i][0];
        pUV[i][1] = uv[i][1];
    }
}

CSplashscreens::CSplashscreens(WorldData* pWorldData) : CManagedObject(pWorldData) {}

CSplashscreens::~CSplashscreens()
{
    // Releases whatever Load and the entry loaders created.
    Unload();
}

uint32_t CSplashscreens::TextureSource() const
{
    // Without a CManagedWorld, textures and resources fall back to the pack source.
    auto* world = m_pWorldData ? dynamic_cast<CManagedWorld*>(m_pWorldData->pWorld) : nullptr;
    return world ? world->GetTextureSource() : kResourceSourcePack;
}

uint32_t CSplashscreens::ResourceSource() const
{
    auto* world = m_pWorldData ? dynamic_cast<CManagedWorld*>(m_pWorldData->pWorld) : nullptr;
    return world ? world->GetResourceSource() : kResourceSourcePack;
}

// ---- load and unload ---------------------------------------------------------------------------

Status CSplashscreens::Load()
{
    WorldData* w = m_pWorldData;
    C3DEngine* engine = C3DEngine::FromWorld(w);
    if (!engine)
        return kStatusFailed;
    // Clears everything from an earlier Load, so a repeated call does not hold two sets of
    // objects.
    Unload();

    // The volumes of the videos: the external pack first, then the main pack; none is fine.
    auto* managed = dynamic_cast<CManagedWorld*>(w->pWorld);
    PackRecord* pack = nullptr;
    // Prefers the external pack when it has a file and the locator finds the volumes file in it,
    // then the main pack. With neither, m_pVolumes stays null and every video plays at volume 1.0.
    if (managed && managed->GetExternalPackFile() && w->pfnPackLocator &&
        Succeeded(w->pfnPackLocator(kVolumesName, managed->GetExternalPack())))
        pack = managed->GetExternalPack();
    else if (w->pack.pFile && w->pfnPackLocator && Succeeded(w->pfnPackLocator(kVolumesName, &w->pack)))
        pack = &w->pack;
    if (pack)
        m_pVolumes = new (std::nothrow) UtilsParameters_Packer(kVolumesName, w->pfnPackLocator, pack, kScrambleKey);

    UtilsParameters* settings = w->pAppSettings;
    m_nCount = DefinedCount(settings);
    // The default of 1 second gives m_fImageTime = 30 units.
    m_fImageTime = (settings ? settings->GetFloat(kSection, u"SPLASHSCREENS_TIME_SEC", 1.0f) : 1.0f) * kUnitsPerSecond;
    m_nTransitionKind = uint32_t(settings ? settings->GetInt(kSection, u"SPLASHSCREENS_TRANSITION", 2) : 2);

    m_pScreen = engine->CreateObject(kScreenObjectFlags, kScreenObjectCreation);
    m_pDisplay = engine->CreateObject(kScreenObjectFlags, kScreenObjectCreation);
    // m_pScreen is one quad with 4 vertices and 4 indices. m_pDisplay holds kGroups quads, each
    // with its own 4 vertices. Objects created before a failing step stay held until Unload.
    if (!m_pScreen || !m_pDisplay || Failed(m_pScreen->Create(1, 4, 4)) ||
        Failed(m_pDisplay->Create(kGroups, 4 * kGroups, 4 * kGroups)))
        return kStatusFailed;
    m_pScreen->Lock(0, 1);
    m_pScreen->SetGroup(0, 0, 4, 0, 4, 2, kPrimitiveTriangleStrip, kQuadFaceMode, kGroupIdOwnNumber);
    m_pScreen->ResetIndices();
    m_pScreen->Unlock(0);
    m_pDisplay->Lock(0, 1);
    // Indices count from the group's first vertex.
    for (uint32_t g = 0; g < kGroups; ++g) {
        m_pDisplay->SetIndexRange(4 * g, 4);
        // Group g owns vertices 4g to 4g+3. Render draws the group numbered by the entry kind, and
        // Layout gives that group the UVs of its kind.
        m_pDisplay->SetGroup(g, 4 * g, 4, 4 * g, 4, 2, kPrimitiveTriangleStrip, kQuadFaceMode, kGroupIdOwnNumber);
    }
    m_pDisplay->Unlock(0);

    m_pCommands = new (std::nothrow) CCommandList(w);
    if (!m_pCommands) {
        // The world's error code records the allocation failure for the caller.
        w->lastErrorCode = kStatusOutOfMemory;
        return kStatusOutOfMemory;
    }
    return Failed(m_pCommands->Load()) ? kStatusFailed : kStatusOk;
}

Status CSplashscreens::Unload()
{
    C3DEngine* engine = C3DEngine::FromWorld(m_pWorldData);
    // Without an engine, the pointers are cleared below without any release.
    if (engine) {
        if (m_pScreen)
            engine->ReleaseObject(m_pScreen);
        if (m_pDisplay)
            engine->ReleaseObject(m_pDisplay);
        if (m_pTexture)
            engine->ReleaseTexture(m_pTexture, 1);
        if (m_pVideo)
            engine->ReleaseVideo(m_pVideo);
    }
    m_pScreen = m_pDisplay = nullptr;
    m_pTexture = nullptr;
    m_pVideo = nullptr;
    if (m_pCommands) {
        m_pCommands->Unload();
        delete m_pCommands;
        m_pCommands = nullptr;
    }
    // Back to opaque black, the colour a new entry starts from when its own colour is not yet
    // known.
    m_nColor = 0xFF000000u;
    delete m_pVolumes;
    m_pVolumes = nullptr;
    return kStatusOk;
}

void CSplashscreens::Render()
{
    // A kind of kGroups or more, or a finished sequence, draws nothing.
    if (!m_bDone && m_pDisplay && m_nEntryKind < kGroups)
        m_pDisplay->DrawEx(m_nEntryKind);
}

// ---- the sequence ----------------------------------------------------------------------------

bool CSplashscreens::IsSkipRequested()
{
    const WorldData* w = m_pWorldData;
    // A skip is a release of Escape or Space, or of the left button, in this frame.
    return w && (w->keyReleased[CWorld_EngineKey(VK_ESCAPE)] || w->keyReleased[CWorld_EngineKey(VK_SPACE)] ||
                 w->leftReleased);
}

void CSplashscreens::ClearSkip()
{
    // Consumes the releases so that the one that started an entry cannot also skip it.
    if (WorldData* w = m_pWorldData) {
        w->keyReleased[CWorld_EngineKey(VK_ESCAPE)] = 0;
        w->keyReleased[CWorld_EngineKey(VK_SPACE)] = 0;
        w->leftReleased = 0;
    }
}

void CSplashscreens::StartTransition(uint32_t kind)
{
    if (CNimbrelWorld* world = WorldOf(m_pWorldData))
        world->StartScreenTransition(kind, 0);
}

void CSplashscreens::ReleaseVideo()
{
    C3DEngine* engine = C3DEngine::FromWorld(m_pWorldData);
    if (m_pVideo && engine)
        engine->ReleaseVideo(m_pVideo);
    m_pVideo = nullptr;
}

Status CSplashscreens::Advance()
{
    // A video holds the sequence until its player reports the end. A picture holds it until the
    // summed frameTime reaches m_fImageTime: with 30 units and a frameTime of 1, that is the 30th
    // call. A video kind without a player, the nothing kind, or a skip moves on at once.
    if (!IsSkipRequested()) {
        if (m_nEntryKind == kSplashStarredVideo || m_nEntryKind == kSplashVideo) {
            if (m_pVideo) {
                m_pVideo->OnFrame();
                if (!m_pVideo->IsFinished())
                    return kStatusOk;
            }
        } else if (m_nEntryKind == kSplashStarredImage || m_nEntryKind == kSplashImage) {
            m_fElapsed += float(m_pWorldData->frameTime);
            if (m_fElapsed < m_fImageTime)
                return kStatusOk;
        }
    }
    ReleaseVideo();
    // LoadNext sets m_bDone itself when no entry is left. Here done is set for every failure,
    // including a world without game data.
    if (Failed(LoadNext())) {
        m_bDone = 1;
        return kStatusFailed;
    }
    // The transition starts only after the next entry has loaded, and the picture timer restarts
    // from zero.
    StartTransition(m_nTransitionKind);
    m_fElapsed = 0.0f;
    return kStatusOk;
}

Status CSplashscreens::CheckEnd()
{
    // kStatusFailed here means the sequence is over. A finished video is released first; on a skip
    // the player is left as it is.
    if (!IsSkipRequested()) {
        // A picture stays until it is skipped.
        if (!m_pVideo || (m_nEntryKind != kSplashStarredVideo && m_nEntryKind != kSplashVideo))
            return kStatusOk;
        m_pVideo->OnFrame();
        if (!m_pVideo->IsFinished())
            return kStatusOk;
        ReleaseVideo();
    }
    m_bDone = 1;
    return kStatusFailed;
}

Status CSplashscreens::LoadNext()
{
    WorldData* w = m_pWorldData;
    const GameData* game = w ? w->pGame : nullptr;
    if (!game)
        return kStatusFailed;
    const GameScreenScale& screen = game->screen;
    UtilsParameters* settings = w->pAppSettings;
    // Textures load with the screen's level shift only during the search; the shift is reset to 0
    // before returning.
    w->textureMipShift = screen.textureLevelShift;
    uint32_t i = m_nNextIndex;
    // Entries are numbered from 1, so index i is entry i + 1. The search resumes at m_nNextIndex,
    // and each entry that fails to load is passed over.
    for (; i < m_nCount; ++i) {
        const uint32_t n = i + 1;
        char16_t path[kWorldTextSize] = {};
        // Entries 1 and 2 first try a picture named for the definition from the file source: entry
        // 1 at 1024 x 768 looks for "splashscreen_1_1024x768.jpg". When it loads, the settings
        // path of that same entry is never read.
        if (n <= kDefinitionEntries) {
            UtilsString_Format(path, kWorldTextSize, u"splashscreen_%d_%dx%d.jpg", int(n), int(screen.referenceWidth),
                               int(screen.referenceHeight));
            // The picture for the definition is optional: one that is not there is no failure
            // worth a line in the player's log on every start.
            char16_t present[kWorldTextSize];
            LocalisedName(path, kResourceSourceFile, present);
            if (AutoLoadResourceExists(kResourceSourceFile, present, w) &&
                Succeeded(LoadPicture(path, 1, kResourceSourceFile)))
                break;
        }
        char16_t key[64];
        UtilsString_Format(key, 64, u"SPLASHSCREENS_%d_TEXTURE_PATH", int(n));
        // Clears the definition name that the block above wrote, so that without settings the path
        // is empty and no prefix matches it.
        path[0] = 0;
        if (settings)
            settings->GetString(kSection, key, u"", path, kWorldTextSize);
        // A leading '*' selects the starred kind and is stripped: "*videos/intro.ogv" loads
        // "videos/intro.ogv" as a starred video. Paths outside textures/ and videos/ are skipped.
        const uint8_t asGiven = path[0] != u'*';
        const char16_t* name = asGiven ? path : path + 1;
        if (StartsWith(name, u"textures/") && Succeeded(LoadImage(name, asGiven)))
            break;
        if (StartsWith(name, u"videos/") && Succeeded(LoadVideo(name, asGiven, 0)))
            break;
    }
    w->textureMipShift = 0;
    // When the loop runs out (i equals m_nCount), nothing new was loaded.
    if (i >= m_nCount) {
        m_bDone = 1;  // nothing is loaded
        return kStatusFailed;
    }
    // The next search starts after the entry just loaded.
    m_nNextIndex = i + 1;
    return kStatusOk;
}

// ---- one entry -------------------------------------------------------------------------------

void CSplashscreens::LocalisedName(const char16_t* path, uint32_t source, char16_t* out)
{
    // The output starts as the path itself and stays so without a strings manager, without a dot
    // in the file name, or when no variant exists.
    UtilsString_Copy(out, kWorldTextSize, path);
    auto* managed = m_pWorldData ? dynamic_cast<CManagedWorld*>(m_pWorldData->pWorld) : nullptr;
    CStringsManager* strings = managed ? managed->GetStringsManager() : nullptr;
    const char16_t* dot = nullptr;
    // The last dot of the file name part only: with language code "fr", "textures/logo.png"
    // becomes "textures/logo.fr.png" when that file exists in the source.
    for (const char16_t* c = FileNameOf(path); *c; ++c)
        if (*c == u'.')
            dot = c;
    if (!strings || !dot)
        return;
    char16_t stem[kWorldTextSize] = {};
    UtilsString_Copy(stem, kWorldTextSize, path);
    // Cuts the copy at the dot, which sits at the same offset in the copy as in the path.
    stem[dot - path] = 0;
    char16_t variant[kWorldTextSize];
    // A variant name that does not fit is not looked for.
    const int length = UtilsString_Format(variant, kWorldTextSize, u"%s.%s%s", stem, strings->GetLanguageCode(), dot);
    if (length < int(kWorldTextSize) - 1 && AutoLoadResourceExists(source, variant, m_pWorldData))
        UtilsString_Copy(out, kWorldTextSize, variant);
}

Status CSplashscreens::LayoutFromName(const char16_t* name)
{
    int32_t width = -1, height = -1;
    // A name without a readable size keeps the current layout and counts as success.
    // "splashscreen_1_1024x768.jpg" gives Layout(1024, 768).
    ParseSizeFromName(name, "%dx%d", &width, &height);
    if (width < 0 || height < 0)
        return kStatusOk;
    return Failed(Layout(float(width), float(height))) ? kStatusFailed : kStatusOk;
}

Status CSplashscreens::Reload()
{
    // The first start's window becomes full screen while the first entry shows: laid out for the
    // window it was loaded in, that entry would keep its old place and size on the new screen.
    if (m_bDone || m_nEntryKind == kSplashNothing)
        return kStatusOk;
    // Takes the current entry's name from the player for the video kinds and from the texture
    // otherwise. A failing layout still returns kStatusOk.
    const char16_t* name = m_nEntryKind == kSplashStarredVideo || m_nEntryKind == kSplashVideo
                               ? (m_pVideo ? m_pVideo->GetName() : nullptr)
                               : (m_pTexture ? m_pTexture->GetName() : nullptr);
    if (name)
        LayoutFromName(name);
    return kStatusOk;
}

Status CSplashscreens::LoadImage(const char16_t* path, uint8_t asGiven)
{
    return LoadPicture(path, asGiven, TextureSource());
}

Status CSplashscreens::LoadPicture(const char16_t* path, uint8_t asGiven, uint32_t source)
{
    WorldData* w = m_pWorldData;
    C3DEngine* engine = C3DEngine::FromWorld(w);
    if (!engine || !path || !m_pDisplay)
        return kStatusFailed;
    // The kind is set before the load, so it is already the new one if the load fails.
    m_bDone = 0;
    m_nEntryKind = asGiven ? kSplashImage : kSplashStarredImage;
    if (!m_pTexture)
        m_pTexture = engine->CreateTexture(kTextureKind, kTextureFlags);
    if (!m_pTexture)
        return kStatusFailed;
    char16_t name[kWorldTextSize];
    LocalisedName(path, source, name);
    if (Failed(AutoLoadTexture(source, m_pTexture, name, w)))
        return kStatusFailed;
    // Binds the texture to the group of this kind only.
    m_pDisplay->SetTexture(m_pTexture, m_nEntryKind, 0);
    // Layout paints the backing quad in this colour, so the colour must be set before the layout.
    m_nColor = m_pTexture->GetCornerColor() | 0xFF000000u;
    // The size comes from the path as given, not from the localised name.
    if (Failed(LayoutFromName(path)))
        return kStatusFailed;
    // A click that started the entry does not skip it.
    ClearSkip();
    return kStatusOk;
}

float CSplashscreens::VideoVolume(const char16_t* name)
{
    // The volumes file's VIDEOS_VOLUME section is keyed by the bare file name; a missing key, or
    // no volumes file, gives 1.0.
    return m_pVolumes ? m_pVolumes->GetFloat(u"VIDEOS_VOLUME", FileNameOf(name), 1.0f) : 1.0f;
}

Status CSplashscreens::LoadVideo(const char16_t* path, uint8_t asGiven, uint8_t direct)
{
    WorldData* w = m_pWorldData;
    C3DEngine* engine = C3DEngine::FromWorld(w);
    if (!engine || !path || !m_pDisplay)
        return kStatusFailed;
    m_bDone = 0;
    m_nEntryKind = asGiven ? kSplashVideo : kSplashStarredVideo;
    // The player is reused across video entries. It is created with the direct flag of its first
    // use.
    if (!m_pVideo)
        m_pVideo = engine->CreateVideo(kVideoFlags, direct);
    if (!m_pVideo)
        return kStatusFailed;
    Status status = kStatusOk;
    // A direct load uses the path as given, with no localised variant, and writes a failure to the
    // log and to the world's error text. Otherwise the resource source and the localised name are
    // used.
    if (direct) {
        status = m_pVideo->LoadFromFile(path, VideoVolume(path), 0, 0);
        if (Failed(status)) {
            Log(w->logPath, 0, u"# CSplashscreens::LoadVideo failed! (\"%s\")\n", path);
            UtilsString_Format(w->lastErrorText, kWorldTextSize, u"Missing file: %s", path);
        }
    } else {
        const uint32_t source = ResourceSource();
        char16_t name[kWorldTextSize];
        LocalisedName(path, source, name);
        status = AutoLoadVideoObject(source, m_pVideo, name, VideoVolume(name), 0, 0, w);
    }
    // A player without data (a failed load, or a source that loads nothing) must not play.
    if (Failed(status) || !m_pVideo->IsLoaded()) {
        ReleaseVideo();
        return kStatusFailed;
    }
    m_pDisplay->SetTexture(m_pVideo->GetTexture(), m_nEntryKind, 0);
    // A video's backing quad is always opaque black.
    m_nColor = 0xFF000000u;
    if (Failed(LayoutFromName(path)))
        return kStatusFailed;
    ClearSkip();
    return kStatusOk;
}

Status CSplashscreens::ReleaseImage()
{
    // Nothing is left to show: a level activated after a skipped sequence must not wait on it.
    m_bDone = 1;
    C3DEngine* engine = C3DEngine::FromWorld(m_pWorldData);
    if (m_pTexture && engine)
        engine->ReleaseTexture(m_pTexture, 1);
    m_pTexture = nullptr;
    ReleaseVideo();
    if (m_pCommands)
        m_pCommands->BurnAll(kCommandEventFade, 0, 0, 0);
    return kStatusOk;
}

Status CSplashscreens::AddCommand(const CommandHandle& command)
{
    // Without a command list, before Load or after Unload, every command is refused.
    return m_pCommands ? m_pCommands->Add(command) : kStatusFailed;
}

// ---- layout ----------------------------------------------------------------------------------

Status CSplashscreens::Layout(float width, float height)
{
    WorldData* w = m_pWorldData;
    const GameData* game = w ? w->pGame : nullptr;
    if (!game || !m_pScreen || !m_pDisplay)
        return kStatusFailed;
    const GameScreenScale& screen = game->screen;
    const uint32_t definitionWidth = uint32_t(screen.referenceWidth);
    const uint32_t definitionHeight = uint32_t(screen.referenceHeight);
    // The smaller of the two axes' DoublingsToReach results, between the picture's and the
    // definition's power-of-two sizes, plus the screen's texture level shift, is the shift handed
    // to the fit.
    const uint8_t shift = uint8_t(
        std::min(DoublingsToReach(NextPowerOfTwo(uint32_t(width)), NextPowerOfTwo(definitionWidth)),
                 DoublingsToReach(NextPowerOfTwo(uint32_t(height)), NextPowerOfTwo(definitionHeight))) +
        screen.textureLevelShift);
    float fit[4];
    // fit receives the translation in its first two values and the scale in its last two; the
    // display's matrix uses them in that order below.
    ComputeScreenFit(w->virtualWidth, w->virtualHeight, width, height, shift, 0, fit, nullptr, nullptr);

    const float vw = float(w->virtualWidth), vh = float(w->virtualHeight);
    m_pScreen->Lock(2, 0);
    // The backing quad spans the whole virtual screen in m_nColor.
    const float screenCorners[4][2] = {{0.0f, 0.0f}, {vw, 0.0f}, {0.0f, vh}, {vw, vh}};
    for (uint32_t i = 0; i < 4; ++i)
        m_pScreen->SetVertex(i, screenCorners[i][0], screenCorners[i][1], 0.0f, m_nColor, 0.0f, 0.0f, 0.0f, 0.0f,
                             0.0f, 0);
    m_pScreen->Unlock(1);

    // The definition's share of its power-of-two texture: 800 x 600 gives u = 800/1024 = 0.78125
    // and v = 600/1024 = 0.5859375. A zero size gives 1.
    const float u = definitionWidth ? float(definitionWidth) / float(NextPowerOfTwo(definitionWidth)) : 1.0f;
    const float v = definitionHeight ? float(definitionHeight) / float(NextPowerOfTwo(definitionHeight)) : 1.0f;
    // Every group gets the same corners in picture units; only the UVs differ by kind. The matrix
    // below then places and scales the quad.
    const float corners[4][2] = {{0.0f, 0.0f}, {width, 0.0f}, {0.0f, height}, {width, height}};
    m_pDisplay->Lock(2, 0);
    for (uint32_t g = 0; g < kGroups; ++g) {
        float uv[4][2];
        SplashEntryUV(g, u, v, uv);
        for (uint32_t i = 0; i < 4; ++i)
            m_pDisplay->SetVertex(4 * g + i, corners[i][0], corners[i][1], 0.0f, 0xFFFFFFFFu, uv[i][0], uv[i][1],
                                  0.0f, 0.0f, 0.0f, 0);
    }
    m_pDisplay->Unlock(1);
    m_pDisplay->UseOwnMatrix();
    m_pDisplay->SetIdentity();
    m_pDisplay->Translate(fit[0], fit[1], 0.0f);
    m_pDisplay->Scale(fit[2], fit[3], 1.0f);
    return kStatusOk;
}

// ---- the profile chunk -----------------------------------------------------------------------

Status CSplashscreens::SaveToStream(UtilsStream_ChunkList*, UtilsStream_Chunk* pStream)
{
    if (!pStream || !m_pCommands)
        return kStatusFailed;
    const char16_t* texture = m_pTexture ? m_pTexture->GetName() : nullptr;
    const char16_t* video = m_pVideo ? m_pVideo->GetName() : nullptr;
    ChunkStream stream(pStream);
    // The order and sizes written here must match ReadSplashChunk field for field: the kind, then
    // a 1-byte done flag, then five 4-byte values, the two names, and last the command list.
    const bool ok = pStream->Write(&m_nEntryKind, 4, 1) && pStream->Write(&m_bDone, 1, 1) &&
                    pStream->Write(&m_nCount, 4, 1) && pStream->Write(&m_nNextIndex, 4, 1) &&
                    pStream->Write(&m_fImageTime, 4, 1) && pStream->Write(&m_fElapsed, 4, 1) &&
                    pStream->Write(&m_nTransitionKind, 4, 1) && pStream->WriteString(texture, false) &&
                    pStream->WriteString(video, false);
    return ok && Succeeded(m_pCommands->Save(&stream)) ? kStatusOk : kStatusFailed;
}

bool ReadSplashChunk(UtilsStream_Chunk* pStream, SplashChunkRecord* r, CCommandList* pCommands,
                     uint32_t definedCount)
{
    *r = SplashChunkRecord{};
    if (!pStream || !pCommands)
        return false;
    bool ok = pStream->Read(&r->entryKind, 4, 1) && pStream->Read(&r->done, 1, 1) && pStream->Read(&r->count, 4, 1) &&
              pStream->Read(&r->nextIndex, 4, 1) && pStream->Read(&r->imageTime, 4, 1) &&
              pStream->Read(&r->elapsed, 4, 1) && pStream->Read(&r->transitionKind, 4, 1) &&
              pStream->ReadString(&r->pTexture, false) && pStream->ReadString(&r->pVideo, false);
    // The kind chooses the group drawn, and a name longer than a path is no name of ours.
    // The count drives the search for the next entry, one step per entry it names.
    ok = ok && r->entryKind <= kSplashNothing && r->count <= definedCount && r->nextIndex <= r->count &&
         !std::isnan(r->imageTime) && !std::isnan(r->elapsed) &&
         (!r->pTexture || UtilsString_Length(r->pTexture) < kWorldTextSize) &&
         (!r->pVideo || UtilsString_Length(r->pVideo) < kWorldTextSize);
    ChunkStream stream(pStream);
    // The commands are read only when every field has passed its check.
    ok = ok && Succeeded(pCommands->Load(&stream));
    if (!ok)
        FreeSplashChunk(r);
    return ok;
}

void FreeSplashChunk(SplashChunkRecord* pRecord)
{
    UTILS_FREE(pRecord->pTexture);
    UTILS_FREE(pRecord->pVideo);
    // Nulls the names so the record holds no freed pointers.
    pRecord->pTexture = pRecord->pVideo = nullptr;
}

Status CSplashscreens::LoadFromStream(UtilsStream_Chunk* pStream)
{
    // Drops the current entry and sets done, so a chunk that fails to read leaves the sequence
    // over.
    ReleaseImage();
    SplashChunkRecord r;
    const uint32_t defined = DefinedCount(m_pWorldData ? m_pWorldData->pAppSettings : nullptr);
    if (!ReadSplashChunk(pStream, &r, m_pCommands, defined))
        return kStatusFailed;
    m_nEntryKind = r.entryKind;
    m_bDone = r.done;
    m_nCount = r.count;
    m_nNextIndex = r.nextIndex;
    m_fImageTime = r.imageTime;
    m_fElapsed = r.elapsed;
    // The restored elapsed time lets a picture resume its timer where it stopped.
    m_nTransitionKind = r.transitionKind;
    // An entry that cannot be shown again is over.
    if (r.pTexture && Failed(LoadImage(r.pTexture, r.entryKind == kSplashImage)))
        m_bDone = 1;
    if (r.pVideo && Failed(LoadVideo(r.pVideo, r.entryKind == kSplashVideo, 0)))
        m_bDone = 1;
    // The record's names are freed here, after both loads have used them.
    FreeSplashChunk(&r);
    return kStatusOk;
}
