// The menu object: its parameter words, the world it asks, its page, the main page's roles and
// clicks, and the clicks of the other pages on the popups object's close button.
#include "NimbrelInterfaces/CObjectsInterfaceMenu.h"

#include <cstring>

#include "NimbrelInterfaces/CObjectsInterfacePopups.h"
#include "NimbrelObjects/BuiltinTrace.h"
#include "NimbrelWorld/CNimbrelWorld.h"
#include "NimbrelWorld/CObjectsManager.h"
#include "NimbrelWorld/GameData.h"
#include "NimbrelWorld/ObjectKindTable.h"
#include "NimbrelWorld/ProfileManager.h"
#include "Vornel3D_ToolBox/CStringsManager.h"
#include "Vornel3D_ToolBox/CStringsRaw.h"
#include "Vornel3D_ToolBox/CVornelFont.h"
#include "NimbrelObjects/CExtraDimTextString.h"
#include "VornelUtils/UtilsTimer.h"
#include "VornelUtils/WorldData.h"

const char16_t kMenuNameCharacters[] = u" 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

namespace {

// The parameter words of the roles, in role order; "menu_button_more_games" binds the last one
// too.
constexpr const char* kRoleWords[kMenuRoleCount] = {
    "menu_text_play",        "menu_text_continue",     "menu_text_options",
    "menu_text_extras",      "menu_text_exit",         "menu_button_01",
    "menu_button_02",        "menu_button_03",         "menu_button_04",
    "menu_button_05",        "menu_button_parent",     "menu_button_facebook",
    "menu_button_facebook_publish", "menu_button_twitter", "menu_button_gamecenter",
    "menu_button_quilmark",  "menu_button_fenwright",  "menu_button_brannock",
};
constexpr const char* kMoreGamesWord = "menu_button_more_games";
constexpr const char* kPopupWord = "menu_popup_name";

// The element bits a shown role clears; a hidden one is found and drawn at alpha 0.
constexpr uint32_t kShowClears = kElementHidden | kElementDraggable | kElementHasDropRecord | kElementRotatable |
                                 kElementFound;

}  // namespace

// Every role starts at -1, meaning unbound; HideRole, ShowRole and PlaceTextOn do nothing for such
// a role until setObjectParameters binds an element to it.
CObjectsInterfaceMenu::CObjectsInterfaceMenu(WorldData* pWorldData, uint32_t objectNumber, uint32_t constructWord)
    : CObjectsInterface(pWorldData, objectNumber, constructWord)
{
    m_typeCode = kObjectKindMenu;
    for (int32_t& role : m_roles)
        role = -1;
}

CObjectsInterfaceMenu::~CObjectsInterfaceMenu()
{
    Release();
}

// ---- the world ----------------------------------------------------------------------------------

namespace {

// The dynamic_cast gives null when the world is not a CNimbrelWorld, so each accessor below then
// answers null, false, zero or failure rather than touching the world.
CNimbrelWorld* WorldOf(WorldData* w)
{
    return w ? dynamic_cast<CNimbrelWorld*>(w->pWorld) : nullptr;
}

}  // namespace

// The popups object is given back only once setObjectParameters has stored its index and only if
// the object there reports the popups type code; that check is what makes the static_cast sound.
CObjectsInterfacePopups* CObjectsInterfaceMenu::Popups()
{
    CNimbrelWorld* world = WorldOf(m_pWorldData);
    CObjectsManager* objects = world ? world->GetObjectsManager() : nullptr;
    CObjectsBase* object = objects && m_popups >= 0 ? objects->GetObject(uint32_t(m_popups)) : nullptr;
    return object && object->GetTypeCode() == kObjectKindPopups ? static_cast<CObjectsInterfacePopups*>(object)
                                                                : nullptr;
}

CProfileManager* CObjectsInterfaceMenu::Profiles()
{
    CNimbrelWorld* world = WorldOf(m_pWorldData);
    return world ? world->GetProfileManager() : nullptr;
}

CVornelFont* CObjectsInterfaceMenu::Font()
{
    CNimbrelWorld* world = WorldOf(m_pWorldData);
    return world ? world->GetMainFont() : nullptr;
}

CStringsManager* CObjectsInterfaceMenu::Strings()
{
    CNimbrelWorld* world = WorldOf(m_pWorldData);
    return world ? world->GetStringsManager() : nullptr;
}

// Starts at chapter level 0 and fails when there is no objects manager.
Status CObjectsInterfaceMenu::StartGame()
{
    CNimbrelWorld* world = WorldOf(m_pWorldData);
    CObjectsManager* objects = world ? world->GetObjectsManager() : nullptr;
    return objects ? objects->SelectChapterLevel(0) : kStatusFailed;
}

// Sets the world's current game state again with the arguments 3 and 0.
void CObjectsInterfaceMenu::RestartGameState()
{
    if (CNimbrelWorld* world = WorldOf(m_pWorldData))
        world->SetGameState(world->GetGameState(), 3, 0);
}

bool CObjectsInterfaceMenu::HasMusic()
{
    CNimbrelWorld* world = WorldOf(m_pWorldData);
    return world && world->GetMusicManager();
}

bool CObjectsInterfaceMenu::IsLanguageAvailable(uint32_t language)
{
    const CStringsManager* strings = Strings();
    return strings && strings->IsAvailable(language);
}

bool CObjectsInterfaceMenu::HasSoundOptions()
{
    CNimbrelWorld* world = WorldOf(m_pWorldData);
    return world && world->GetAudioEngine() && world->GetSurroundManager();
}

void CObjectsInterfaceMenu::SetPendingDocument(const char16_t* address)
{
    if (CNimbrelWorld* world = WorldOf(m_pWorldData))
        world->SetPendingDocument(address);
}

// pSize must hold two floats, width then height, each taken from the main text style and
// multiplied by the screen text scale; with a style of 20 by 30 and a scale of 1.5 it gives 30 by
// 45, and without a game record the scale is 1.
void CObjectsInterfaceMenu::TextSize(float* pSize)
{
    CNimbrelWorld* world = WorldOf(m_pWorldData);
    const GameData* game = m_pWorldData ? m_pWorldData->pGame : nullptr;
    const float scale = game ? game->screen.textScale : 1.0f;
    pSize[0] = world ? world->MainTextStyle().width * scale : 0.0f;
    pSize[1] = world ? world->MainTextStyle().height * scale : 0.0f;
}

// With 100 strings of which 10 are common, id 3 reads string 93; the common count is clamped to
// the table size, and an id past it or a missing table gives kMissingCommonsStringText.
const char16_t* CObjectsInterfaceMenu::CommonString(uint32_t id)
{
    // The common strings close the table.
    const CStringsManager* strings = Strings();
    const CStringsRaw* table = strings ? strings->GetTable() : nullptr;
    if (!table)
        return kMissingCommonsStringText;
    const uint32_t count = table->GetCount();
    const uint32_t common = strings->GetCommonCount() < count ? strings->GetCommonCount() : count;
    const char16_t* text = id < common ? table->GetString(count - common + id) : nullptr;
    return text ? text : kMissingCommonsStringText;
}

// Characters are remapped only for a charset font, and only when a strings manager exists to do
// it.
bool CObjectsInterfaceMenu::UsesRemappedSymbols()
{
    const CVornelFont* font = Font();
    return font && font->GetFontType() == kFontCharset && Strings();
}

char16_t CObjectsInterfaceMenu::Symbol(char16_t c)
{
    // RemapChars works on a terminated string, so the single character is wrapped in a two-slot
    // buffer.
    char16_t text[2] = {c, 0};
    if (UsesRemappedSymbols())
        Strings()->RemapChars(text);
    return text[0];
}

bool CObjectsInterfaceMenu::DrawsCharacter(char16_t c)
{
    CVornelFont* font = Font();
    if (!font)
        return false;
    if (UsesRemappedSymbols()) {
        // A charset's symbols table gives its missing symbol for a character it was not made with.
        if (c >= Strings()->GetRemapLength() || (c != u'?' && Symbol(c) == Symbol(u'?')))
            return false;
        c = Symbol(c);
    }
    // Drawable means the font gives the (possibly remapped) character a positive width at scale 1.
    return font->CharWidth(c, 1.0f) > 0.0f;
}

// ---- words, checks and the page ------------------------------------------------------------

Status CObjectsInterfaceMenu::setObjectParameters(ScriptBuiltinCall& call)
{
    // Argument 0 is the parameter word and argument 1 its value, a level name for the popups word
    // and an element name for every other word.
    const char* word = call.Text(0);
    const char* value = call.Text(1);
    if (!word || !value)
        return kStatusFailed;
    // The popups word is handled before any element lookup because its value names a popups-kind
    // level, not an element of this interface.
    if (std::strcmp(word, kPopupWord) == 0) {
        CNimbrelWorld* world = WorldOf(m_pWorldData);
        CObjectsManager* objects = world ? world->GetObjectsManager() : nullptr;
        const int32_t index = objects ? objects->FindLevelByNameAndType(value, kObjectKindPopups) : -1;
        if (index < 0) {
            TraceCall(call, kTraceError, "unknown popups object %s", value);
            return kStatusFailed;
        }
        m_popups = index;
        return kStatusDoneStoreResult;
    }
    // The element is looked up before the word is matched, so a call with both an unknown word and
    // an unknown element reports the element.
    const int32_t element = FindElementByName(value);
    if (element < 0) {
        TraceCall(call, kTraceError, "unknown element %s", value);
        return kStatusFailed;
    }
    // The first role whose word matches gets the element; binding the same word again replaces the
    // earlier element.
    for (uint32_t role = 0; role < kMenuRoleCount; ++role)
        if (std::strcmp(word, kRoleWords[role]) == 0) {
            m_roles[role] = element;
            return kStatusDoneStoreResult;
        }
    if (std::strcmp(word, kMoreGamesWord) == 0) {
        m_roles[kMenuButtonBrannock] = element;
        return kStatusDoneStoreResult;
    }
    TraceCall(call, kTraceError, "unknown parameter %s", word);
    return kStatusFailed;
}

// Only the popups object, the Play text and the Exit text are required; every other role may stay
// unbound.
Status CObjectsInterfaceMenu::CheckSetup()
{
    return m_popups >= 0 && m_roles[kMenuTextPlay] >= 0 && m_roles[kMenuTextExit] >= 0 ? kStatusOk : kStatusFailed;
}

// The page is stored as given, with no range check, and returned unchanged.
uint32_t CObjectsInterfaceMenu::SetPage(uint32_t page)
{
    m_page = page;
    // The click that changed the page is spent: the new page does not take it as its own.
    if (m_pWorldData)
        m_pWorldData->game.input.clicked = 0;
    // The timer is asked for one extra update after the page change.
    if (m_pWorldData && m_pWorldData->pTimer)
        m_pWorldData->pTimer->RequestExtraUpdate();
    return page;
}

// A list number out of range gives null and a count of 0; pCount may be null.
const MenuEntry* CObjectsInterfaceMenu::GetEntries(uint32_t list, uint32_t* pCount) const
{
    const bool valid = list < kMenuListCount;
    if (pCount)
        *pCount = valid ? m_listCounts[list] : 0;
    return valid ? m_lists[list] : nullptr;
}

// -1 plays the null click, 0 the default click, and any other value is taken as the element sound
// number.
void CObjectsInterfaceMenu::PlayElementClickSound(int32_t sound)
{
    if (sound == -1)
        PlayNullClick();
    else if (sound == 0)
        PlayDefaultClick();
    else
        PlayElementSound(uint32_t(sound));
}

// ---- the main page ------------------------------------------------------------------------

void CObjectsInterfaceMenu::HideRole(uint32_t role)
{
    // A hidden role keeps alpha 0 and the found flag; an unbound role or one without a record is
    // left alone.
    ElementRecord* e = m_roles[role] >= 0 ? GetItemRecord(uint32_t(m_roles[role])) : nullptr;
    if (!e)
        return;
    e->alpha = 0.0f;
    e->flags |= kElementHidden | kElementFound;
}

void CObjectsInterfaceMenu::ShowRole(uint32_t role, bool clickable)
{
    ElementRecord* e = m_roles[role] >= 0 ? GetItemRecord(uint32_t(m_roles[role])) : nullptr;
    if (!e)
        return;
    e->alpha = 1.0f;
    // Clearing kShowClears undoes HideRole and any drag, drop or rotation state, so a role that is
    // shown is only ever clickable or found.
    e->flags &= ~kShowClears;
    if (clickable)
        e->flags |= kElementClickable;
    else
        e->flags |= kElementFound;   // shown, but never under a click
}

// Both the text and the button role must be bound; the text is made clickable, moved onto the
// button and its component refreshed.
void CObjectsInterfaceMenu::PlaceTextOn(uint32_t text, uint32_t button)
{
    ElementRecord* t = m_roles[text] >= 0 ? GetItemRecord(uint32_t(m_roles[text])) : nullptr;
    const ElementRecord* b = m_roles[button] >= 0 ? GetItemRecord(uint32_t(m_roles[button])) : nullptr;
    if (!t || !b)
        return;
    ShowRole(text, true);
    MoveElementOnto(t, b);
    UpdateComponent(t->index);
}

// The base update runs first so that ArrangeRoles has the last word over the roles' flags.
Status CObjectsInterfaceMenu::UpdateState()
{
    const Status status = CObjectsInterface::UpdateState();
    ArrangeRoles();
    return status;
}

// Every role is hidden on each call, so on any page other than the main one no role stays visible.
void CObjectsInterfaceMenu::ArrangeRoles()
{
    for (uint32_t role = 0; role < kMenuRoleCount; ++role)
        HideRole(role);
    if (m_page != kMenuMain)
        return;
    const GameData* game = m_pWorldData ? m_pWorldData->pGame : nullptr;
    // Index 0 of the social links is the Facebook button and index 1 the Twitter one, matching the
    // order OnClick uses.
    if (game && game->prefetch) {
        if (game->socialLinks[0].enabled)
            ShowRole(kMenuButtonFacebook, true);
        if (game->socialLinks[1].enabled)
            ShowRole(kMenuButtonTwitter, true);
    }
    // The buttons show whenever there is a profile slot to play in.
    CProfileManager* profiles = Profiles();
    // The buttons also need the parent button bound and at least one profile slot.
    const bool texts = m_roles[kMenuTextPlay] >= 0 || m_roles[kMenuTextExit] >= 0;
    if (!texts || m_roles[kMenuButtonParent] < 0 || !profiles || profiles->GetSlotCount() == 0)
        return;
    uint32_t play = kMenuTextPlay;
    // Continue replaces Play only with exactly one slot that has a game in progress or changes and
    // only if Continue is bound; with several slots the text is always Play.
    if (profiles->GetSlotCount() == 1) {
        const ProfileSlot* slot = profiles->GetSlot(0);
        if (slot && (slot->gameInProgress || slot->changed) && m_roles[kMenuTextContinue] >= 0)
            play = kMenuTextContinue;
    }
    // Button 01 carries Play or Continue, button 02 Options and button 03 Exit; a text that is not
    // bound is skipped by PlaceTextOn while its button is still shown.
    ShowRole(kMenuButton01, true);
    PlaceTextOn(play, kMenuButton01);
    ShowRole(kMenuButton02, true);
    PlaceTextOn(kMenuTextOptions, kMenuButton02);
    ShowRole(kMenuButton03, true);
    PlaceTextOn(kMenuTextExit, kMenuButton03);
    // The parent button is shown with the found flag, so it is drawn but never clickable.
    ShowRole(kMenuButtonParent, false);
}

bool CObjectsInterfaceMenu::OnRoleElement(int32_t element, const uint32_t* roles, uint32_t count) const
{
    // A negative element never matches, so a miss of -1 cannot be taken for an unbound role that
    // also holds -1.
    for (uint32_t i = 0; element >= 0 && i < count; ++i)
        if (m_roles[roles[i]] == element)
            return true;
    return false;
}

void CObjectsInterfaceMenu::OpenNameEntry(int32_t slot)
{
    if (CProfileManager* profiles = Profiles())
        profiles->SetCurrentSlot(slot);
    // The name buffer is emptied before the name entry page opens, so the field always starts
    // blank.
    m_name[0] = 0;
    SetPage(kMenuProfileName);
}

Status CObjectsInterfaceMenu::OnClick(float x, float y, uint32_t state)
{
    // On pages other than the main one only the popups' close button is handled here; any other
    // click goes to the base handler, and the page's own entries take their clicks while drawing.
    if (m_page != kMenuMain) {
        CObjectsInterfacePopups* popups = Popups();
        if (!popups || popups->HitTestButtons(x, y, 0) != kPopupsHitClose)
            return CObjectsInterface::OnClick(x, y, state);
        PlayElementClickSound(0);
        CProfileManager* profiles = Profiles();
        const bool single = profiles && profiles->GetSlotCount() == 1;
        // Closing goes back one level: name entry to the profile list, credits (after releasing
        // them) and languages to options, the delete question to options with one slot or to the
        // list otherwise, and every other page to the main one.
        switch (m_page) {
        case kMenuProfileName:
            SetPage(kMenuProfiles);
            break;
        case kMenuCredits:
            ReleaseCredits();
            SetPage(kMenuOptions);
            break;
        case kMenuLanguages:
            SetPage(kMenuOptions);
            break;
        case kMenuDeleteProfile:
            SetPage(single ? kMenuOptions : kMenuProfiles);
            break;
        default:
            SetPage(kMenuMain);
            break;
        }
        return kStatusOk;
    }

    HitRecord record;
    if (Failed(FindElementAt(x, y, &record, 0.0f, -1, nullptr, nullptr)) || record.element < 0)
        return CObjectsInterface::OnClick(x, y, state);
    const int32_t element = record.element;
    const ElementRecord* e = GetItemRecord(uint32_t(element));
    CProfileManager* profiles = Profiles();
    const GameData* game = m_pWorldData ? m_pWorldData->pGame : nullptr;
    // Play and Continue act alike: with no slots only the sound plays, with one slot it becomes
    // current and the game starts, with all slots empty the name entry opens for slot 0, otherwise
    // the profile list opens.
    if (element == m_roles[kMenuTextPlay] || element == m_roles[kMenuTextContinue]) {
        PlayClickSound(e);
        if (!profiles || profiles->GetSlotCount() == 0)
            return kStatusOk;
        if (profiles->GetSlotCount() == 1) {
            profiles->SetCurrentSlot(0);
            StartGame();
        } else if (profiles->AreAllSlotsEmpty()) {
            OpenNameEntry(0);
        } else {
            SetPage(kMenuProfiles);
        }
        return kStatusOk;
    }
    if (element == m_roles[kMenuTextOptions]) {
        PlayClickSound(e);
        SetPage(kMenuOptions);
        return kStatusOk;
    }
    if (element == m_roles[kMenuTextExit]) {
        PlayClickSound(e);
        SetPage(kMenuLeave);
        return kStatusOk;
    }
    // The loop only runs with a game record, since the link addresses come from it.
    for (uint32_t link = 0; link < 2 && game; ++link) {
        const uint32_t role = link == 0 ? kMenuButtonFacebook : kMenuButtonTwitter;
        if (element == m_roles[role]) {
            PlayClickSound(e);
            SetPendingDocument(game->socialLinks[link].address);
            return kStatusOk;
        }
    }
    // A click on no handled role, or one where FindElementAt failed, goes to the base handler.
    return CObjectsInterface::OnClick(x, y, state);
}

Status CObjectsInterfaceMenu::PickElementUnderCursor(float, float, uint32_t)
{
    // Only the credits take a press (they scroll by dragging).
    return m_page == kMenuCredits ? kStatusOk : kStatusFailed;
}

Status CObjectsInterfaceMenu::OnMouseUp(float x, float y, uint32_t state)
{
    // The base handler still runs, but the menu always reports failure for the release.
    CObjectsInterface::OnMouseUp(x, y, state);
    return kStatusFailed;
}

Status CObjectsInterfaceMenu::UpdateCursorState(float x, float y, void* pOut)
{
    // On the main page only the three texts of Play, Continue, Options, Exit and the three buttons
    // turn the cursor to clickable; on other pages only the close button does.
    if (m_page == kMenuMain) {
        static const uint32_t kClickable[] = {kMenuTextPlay, kMenuTextContinue, kMenuTextOptions, kMenuTextExit,
                                              kMenuButton01, kMenuButton02,     kMenuButton03};
        HitRecord record;
        if (Succeeded(FindElementAt(x, y, &record, 0.0f, -1, nullptr, nullptr)) &&
            OnRoleElement(record.element, kClickable, sizeof kClickable / sizeof kClickable[0])) {
            SelectCursor("clickable");
            return kStatusOk;
        }
    } else if (CObjectsInterfacePopups* popups = Popups()) {
        if (popups->HitTestButtons(x, y, 0) == kPopupsHitClose) {
            SelectCursor("clickable");
            return kStatusOk;
        }
    }
    return CObjectsInterface::UpdateCursorState(x, y, pOut);
}

// ---- the questions ------------------------------------------------------------------------

void CObjectsInterfaceMenu::OnConfirm(uint32_t page, bool yes)
{
    // The default click sounds for every answer, yes or no.
    PlayElementClickSound(0);
    // On the leave page no returns to the main page and yes sets the game's stop flag.
    if (page == kMenuLeave) {
        if (!yes) {
            SetPage(kMenuMain);
            return;
        }
        // The player's own end: the main loop stops and the program ends without error.
        if (GameData* game = m_pWorldData ? m_pWorldData->pGame : nullptr)
            game->stop = 1;
        return;
    }
    CProfileManager* profiles = Profiles();
    // The single-slot test is made before any deletion, so the page chosen after it follows the
    // slot count as it was before.
    const bool single = profiles && profiles->GetSlotCount() == 1;
    // Yes deletes the current profile only when there is a current slot; the components are then
    // refreshed so the removed profile no longer shows.
    if (yes && profiles && profiles->GetCurrentSlot())
        profiles->DeleteProfile(profiles->GetCurrentIndex());
    SetPage(single ? kMenuOptions : kMenuProfiles);
    if (yes)
        UpdateComponents();
}
