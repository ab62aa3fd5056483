/*
 * Runs the persona selection screen out of one static state record that the layout callbacks
 * share. ChallengeMenuInit resolves the windows and prepares the setup record, so it has to run
 * before the other callbacks can do useful work. ChallengeMenuUpdate then advances the timed
 * parts: the opening fade, the announcer line, the bio typing, the videos and a pending close.
 * ChallengeMenuSystem turns hover and button messages into a bio, a selection or a game start,
 * with the selected index (-1 for none) linking these steps. ChallengeMenuShutdown either finishes
 * at once or plays the fade backwards and leaves the close pending for the updates.
 */
#include "GameEngine/GameClient/Menus/ChallengeMenu.h"

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Audio/Manager/AudioManager.h"
#include "GameEngine/Common/Campaign/CampaignManager.h"
#include "GameEngine/Common/Campaign/ChallengeValdors.h"
#include "GameEngine/Common/GameSetup/GameSlot.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/Version.h"
#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetPushButton.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/GUI/Shell.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/GUI/WindowTransitions.h"
#include "GameEngine/GameClient/GUI/WindowVideoManager.h"
#include "GameEngine/GameClient/Menus/MainMenu.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <array>
#include <cstdio>
#include <memory>

namespace {

constexpr int32_t ChallengePersonaCount = ChallengeValdors::PERSONA_COUNT;
// Counted down by the update: the first update takes 2 to 1, the second finds 1, starts the fade
// group and stores 0.
constexpr int32_t ChallengeFadeInCountdown = 2;
constexpr int32_t ChallengeAnnouncerUpdates = 10;   // updates with every transition done before the line
constexpr int32_t ChallengeCharactersPerUpdate = 2; // bio typing speed
constexpr int32_t ChallengeBioTexts = 4;            // name, rank, branch, strategy
constexpr int32_t ChallengeLogicFramesPerSecond = 30;
constexpr const char* ChallengeFadeGroup = "ChallengeMenuFade";
constexpr const char* ChallengeAnnouncerEvent = "Taunts_VCAnnouncer01";
constexpr const char* ChallengeMouseOverEvent = "GUILogoMouseOver";

// The record is static and outlives a visit, so values that must start fresh are set again by Init
// or Shutdown. The window pointers are not owned here; each Init looks them up again.
struct ChallengeMenuState {
    WindowLayout* layout = nullptr;
    GameWindow* parent = nullptr;
    GameWindow* buttonPlay = nullptr;
    GameWindow* buttonBack = nullptr;
    GameWindow* bioPortrait = nullptr;
    GameWindow* bioParent = nullptr;
    std::array<GameWindow*, ChallengeBioTexts> bioEntries{}; // name, DOB, birthplace, strategy entries
    std::array<GameWindow*, ChallengePersonaCount> generals{};

    // Index into generals, or -1 while nothing is selected.
    int32_t selected = -1;
    int32_t fadeCountdown = 0; // 0: not counting
    // Advances only on updates in which no transition is running, and only until the line has been
    // played.
    int32_t announcerCount = 0;
    bool announcerPlayed = false;
    // 0 means there is no preview to stop.
    AudioHandle previewHandle = 0;
    // True only while uncheckChallengeGeneral sends its own button message.
    bool ignoreNextButton = false;
    ScreenLeaving leaving;

    // The complete texts; the entry windows show only the part typed so far.
    std::array<UnicodeString, ChallengeBioTexts> bioTexts;
    // Characters shown so far, counted across all four texts together, from 0 up to bioLength.
    int32_t typed = 0;
    int32_t bioLength = 0;

    // Made by Init when absent and destroyed by Shutdown, so an update during the closing fade has
    // to test it for null.
    std::unique_ptr<WindowVideoManager> videos;
};

ChallengeMenuState& challengeMenu()
{
    static ChallengeMenuState state;
    return state;
}

// The index is passed on without a range check here, and -1 does arrive when nothing is selected.
// Callers take a null result as "no persona" and do nothing for it.
const GeneralPersona* challengePersona(int32_t index)
{
    return TheChallengeValdors != nullptr ? TheChallengeValdors->personaAt(index) : nullptr;
}

// Goes from name to index to template. Callers must be ready for null, which is also the answer
// when there is no template store.
const PlayerTemplate* challengeTemplateNamed(const AsciiString& name)
{
    return ThePlayerTemplateStore != nullptr
               ? ThePlayerTemplateStore->templateAt(ThePlayerTemplateStore->indexOfName(name))
               : nullptr;
}

// The mapped image of that name, or none (an empty name, no collection, no such image).
const Image* challengeImageNamed(const AsciiString& name)
{
    if (name.isEmpty() || TheMappedImageCollection == nullptr)
        return nullptr;
    return static_cast<const ImageCollection*>(TheMappedImageCollection)->findImageByName(name);
}

// Finds which persona button a control id belongs to by scanning the resolved windows; -1 means
// the id belongs to some other control. Id 0 is turned away first, so it can never match a button,
// and positions whose window was not found are skipped.
int32_t challengeGeneralIndexOf(int32_t windowId)
{
    const ChallengeMenuState& state = challengeMenu();
    if (windowId == 0)
        return -1;
    for (int32_t i = 0; i < ChallengePersonaCount; ++i)
        if (state.generals[static_cast<std::size_t>(i)] != nullptr &&
            state.generals[static_cast<std::size_t>(i)]->getId() == windowId)
            return i;
    return -1;
}

// The range check lets callers pass -1 for "no selection" and get null instead of reading outside
// the array.
GameWindow* challengeGeneralButton(int32_t index)
{
    return index >= 0 && index < ChallengePersonaCount ? challengeMenu().generals[static_cast<std::size_t>(index)]
                                                       : nullptr;
}

// For one-shot sounds: the handle is dropped, so a sound started here cannot be stopped later the
// way the preview can.
void playChallengeSound(const AsciiString& eventName)
{
    if (TheAudio != nullptr && !eventName.isEmpty())
        TheAudio->addAudioEvent(AudioEventRTS(eventName));
}

// The handle is zeroed even without an audio manager, so calling this twice in a row removes the
// event once at most.
void stopChallengePreview()
{
    ChallengeMenuState& state = challengeMenu();
    if (TheAudio != nullptr && state.previewHandle != 0)
        TheAudio->removeAudioEvent(state.previewHandle);
    state.previewHandle = 0;
}

// Clears a persona button's check mark the way a click does: the owner hears the button message,
// which the ignore flag set here swallows, so exactly that message is not acted on.
void uncheckChallengeGeneral(int32_t index)
{
    ChallengeMenuState& state = challengeMenu();
    GameWindow* button = challengeGeneralButton(index);
    if (button == nullptr)
        return;
    pushButtonSetChecked(button, false);
    // The flag has to be up before the send. ChallengeMenuSystem tests it in its WMSG_SELECTED
    // branch; without it the message would count as a press and select the very persona being
    // unchecked.
    state.ignoreNextButton = true;
    if (TheWindowManager != nullptr && state.parent != nullptr)
        TheWindowManager->sendSystemMessage(state.parent, WMSG_SELECTED, pointerParameter(button),
                                            static_cast<WindowMsgData>(button->getId()));
    // A parent that did not pass the message on leaves no flag behind for the next real press.
    state.ignoreNextButton = false;
}

// The persona's bio in the bio windows, typed from the start; an index outside 0..11 does nothing.
void showChallengeBio(int32_t index)
{
    ChallengeMenuState& state = challengeMenu();
    const GeneralPersona* general = challengePersona(index);
    if (general == nullptr)
        return;
    if (state.bioParent != nullptr)
        state.bioParent->hide(false);
    // A persona without a small portrait leaves the previous picture in place.
    if (state.bioPortrait != nullptr && general->m_bioPortraitSmall != nullptr) {
        state.bioPortrait->setEnabledImage(0, general->m_bioPortraitSmall);
        state.bioPortrait->setStatus(WIN_STATUS_IMAGE);
    }
    // The order must match bioEntries, because text i is typed into entry i: the rank goes into
    // the window found as BioDOBEntry and the branch into BioBirthplaceEntry.
    const AsciiString* labels[ChallengeBioTexts] = {&general->m_bioNameString, &general->m_bioRankString,
                                                    &general->m_bioBranchString, &general->m_bioStrategyString};
    state.bioLength = 0;
    for (int32_t i = 0; i < ChallengeBioTexts; ++i) {
        UnicodeString& text = state.bioTexts[static_cast<std::size_t>(i)];
        text = menuText(labels[i]->str());
        state.bioLength += text.getLength();
        // Blanked now because typing only ever rewrites an entry once it reaches that entry's
        // text; the old persona's later texts would otherwise stay visible until then.
        setGadgetText(state.bioEntries[static_cast<std::size_t>(i)], UnicodeString());
    }
    state.typed = 0;
}

// The next characters of the bio: the four texts are one sequence; each character goes into the
// window of the text it falls in. Nothing happens at the end.
void typeChallengeBio(int32_t characters)
{
    ChallengeMenuState& state = challengeMenu();
    for (int32_t step = 0; step < characters && state.typed < state.bioLength; ++step) {
        int32_t at = state.typed;
        std::size_t text = 0;
        // Turns the overall position into a text and an offset within it. With lengths 5, 4, 0 and
        // 10, position 5 gives text 1, offset 0; position 9 passes the empty third text and gives
        // text 3, offset 0. The entry then shows offset + 1 characters.
        while (text < state.bioTexts.size() && at >= state.bioTexts[text].getLength()) {
            at -= state.bioTexts[text].getLength();
            ++text;
        }
        // While typed is below the sum of the lengths a text is found; the test keeps the index
        // inside the arrays should the two ever disagree.
        if (text == state.bioTexts.size())
            break;
        ++state.typed;
        setGadgetText(state.bioEntries[text], UnicodeString(state.bioTexts[text].str(), at + 1));
    }
}

// Shows the buttons of personas that exist and start enabled, and hides the rest. Medallion images
// come from the persona's player template, each replaced only when its image is found, so a
// missing one leaves the layout's own picture.
void setUpChallengeButtons()
{
    for (int32_t i = 0; i < ChallengePersonaCount; ++i) {
        GameWindow* button = challengeGeneralButton(i);
        if (button == nullptr)
            continue;
        const GeneralPersona* general = challengePersona(i);
        const bool enabled = general != nullptr && general->m_startsEnabled;
        button->enable(enabled);
        button->hide(!enabled);
        const PlayerTemplate* faction =
            general != nullptr ? challengeTemplateNamed(general->m_playerTemplate) : nullptr;
        if (faction == nullptr)
            continue; // the layout's looks stay
        if (const Image* regular = challengeImageNamed(faction->getMedallionRegular())) {
            button->setEnabledImage(0, regular);
            button->setSize(regular->getImageSize().x, regular->getImageSize().x);
        }
        if (const Image* select = challengeImageNamed(faction->getMedallionSelect())) {
            button->setHiliteImage(1, select);
            button->setDisabledImage(1, select);
        }
        if (const Image* hilite = challengeImageNamed(faction->getMedallionHilite()))
            button->setHiliteImage(0, hilite);
    }
}

// With persona 3 selected, pressing 7 unchecks button 3 with its message swallowed, stops 3's
// preview, starts 7's and stores 7. The first press, coming from -1, has nothing to uncheck, and
// pressing the selected persona again restarts its preview without unchecking it.
void selectChallengeGeneral(int32_t index)
{
    ChallengeMenuState& state = challengeMenu();
    if (state.selected >= 0 && state.selected != index)
        uncheckChallengeGeneral(state.selected);
    // Only one handle is kept, so the old preview must be stopped before the new handle overwrites
    // it.
    stopChallengePreview();
    if (const GeneralPersona* general = challengePersona(index);
        general != nullptr && TheAudio != nullptr && !general->m_previewSound.isEmpty())
        state.previewHandle = TheAudio->addAudioEvent(AudioEventRTS(general->m_previewSound));
    state.selected = index;
    // Init hides Play; it appears with the first selection.
    if (state.buttonPlay != nullptr)
        state.buttonPlay->hide(false);
}

// Fills slot 0 of the setup record with the local player's faction and starts the campaign's
// current map. Without a setup record or a selected persona the press does nothing.
void playChallenge()
{
    ChallengeMenuState& state = challengeMenu();
    SkirmishGameInfo* setup = TheCampaignManager != nullptr ? TheCampaignManager->challengeGameInfo() : nullptr;
    const GeneralPersona* general = challengePersona(state.selected);
    if (setup == nullptr || general == nullptr)
        return;
    // Set before currentMissionMap() is read below, so that the map belongs to the persona's
    // campaign and not to one chosen earlier.
    TheCampaignManager->setCampaign(general->m_campaign);
    // -1 stands for "no template" when there is no store; the slot then gets an empty name.
    const int32_t templateIndex =
        ThePlayerTemplateStore != nullptr ? ThePlayerTemplateStore->indexOfName(general->m_playerTemplate) : -1;
    if (TheChallengeValdors != nullptr)
        TheChallengeValdors->setPlayerTemplateIndex(templateIndex);
    if (GameSlot* slot = setup->slotAt(0)) {
        const PlayerTemplate* faction =
            ThePlayerTemplateStore != nullptr ? ThePlayerTemplateStore->templateAt(templateIndex) : nullptr;
        slot->setState(SLOT_PLAYER, faction != nullptr ? faction->getDisplayName() : UnicodeString());
        slot->setPlayerTemplate(templateIndex);
    }
    const AsciiString map = TheCampaignManager->currentMissionMap();
    setup->setMap(map);
    // The button is unchecked while selected still names it; clearing the index first would leave
    // nothing to uncheck.
    uncheckChallengeGeneral(state.selected);
    state.selected = -1;
    const int32_t difficulty = TheChallengeValdors != nullptr ? TheChallengeValdors->difficulty() : 1;
    const int32_t rank = campaignStartRankArgument(isExpansionBuild(), TheCampaignManager->rankPoints());
    // The difficulty is captured by value, so the callback does not depend on this function's
    // locals whenever it runs.
    startShellGame(map, true, {GAME_SINGLE_PLAYER, difficulty, rank, ChallengeLogicFramesPerSecond}, [difficulty] {
        TheCampaignManager->setDifficulty(difficulty);
        if (TheScriptEngine != nullptr)
            TheScriptEngine->setGlobalDifficulty(difficulty);
    });
}

} // namespace

// Goes back to -1 when a game is started from the screen as well as when the screen shuts down, so
// the choice has to be read before either.
int32_t challengeMenuSelection()
{
    return challengeMenu().selected;
}

void ChallengeMenuInit(WindowLayout* layout, void* /*userData*/)
{
    ChallengeMenuState& state = challengeMenu();
    state.layout = layout;
    if (TheCampaignManager != nullptr) {
        // An immediate close keeps the record, so it may still hold an earlier game's setup; it is
        // emptied and its slots closed before playChallenge fills slot 0.
        SkirmishGameInfo* setup = TheCampaignManager->makeChallengeGameInfo();
        setup->reset();
        setup->closeAllSlots();
        setup->enterSetup();
    }
    if (TheShell != nullptr)
        TheShell->toggleShellMap(true);

    // Resolved first, because the other windows are searched for beneath it.
    state.parent = findMenuWindow(nullptr, "ChallengeMenu.wnd:ParentChallengeMenu");
    state.buttonPlay = findMenuWindow(state.parent, "ChallengeMenu.wnd:ButtonPlay");
    state.buttonBack = findMenuWindow(state.parent, "ChallengeMenu.wnd:ButtonBack");
    state.bioPortrait = findMenuWindow(state.parent, "ChallengeMenu.wnd:BioPortrait");
    state.bioEntries = {findMenuWindow(state.parent, "ChallengeMenu.wnd:BioNameEntry"),
                        findMenuWindow(state.parent, "ChallengeMenu.wnd:BioDOBEntry"),
                        findMenuWindow(state.parent, "ChallengeMenu.wnd:BioBirthplaceEntry"),
                        findMenuWindow(state.parent, "ChallengeMenu.wnd:BioStrategyEntry")};
    state.bioParent = findMenuWindow(state.parent, "ChallengeMenu.wnd:ValdorsBioParent");
    for (int32_t i = 0; i < ChallengePersonaCount; ++i) {
        // The longest name, with position 11, takes 35 characters and the terminator, so 48 is
        // enough.
        char name[48];
        std::snprintf(name, sizeof(name), "ChallengeMenu.wnd:GeneralPosition%d", static_cast<int>(i));
        GameWindow* button = findMenuWindow(state.parent, name);
        state.generals[static_cast<std::size_t>(i)] = button;
        if (button != nullptr)
            button->hide(true);
    }
    // The bio panel stays hidden until showChallengeBio has a persona to show, and Play until one
    // is selected.
    for (GameWindow* window :
         {state.bioParent, state.buttonPlay, findMenuWindow(state.parent, "ChallengeMenu.wnd:GadgetParent")})
        if (window != nullptr)
            window->hide(true);

    state.ignoreNextButton = false;
    // Needs the generals array filled by the loop above, and runs before the layout is revealed so
    // that the buttons appear in their final state.
    setUpChallengeButtons();

    if (layout != nullptr)
        layout->setHidden(false);
    if (state.parent != nullptr && TheWindowManager != nullptr)
        TheWindowManager->setFocus(state.parent);
    state.fadeCountdown = ChallengeFadeInCountdown;
    state.leaving.clear();
    if (state.videos == nullptr)
        state.videos = std::make_unique<WindowVideoManager>();
    state.videos->init();
    state.announcerCount = 0;
    state.announcerPlayed = false;
    // An immediate shutdown does not stop the preview and can leave its handle behind; forgetting
    // it keeps a later stop from using a handle of the previous visit.
    state.previewHandle = 0;
}

void ChallengeMenuUpdate(WindowLayout* layout, void* /*userData*/)
{
    ChallengeMenuState& state = challengeMenu();
    if (state.fadeCountdown > 0) {
        if (state.fadeCountdown == 1) {
            if (TheTransitionHandler != nullptr)
                TheTransitionHandler->startGroup(AsciiString(ChallengeFadeGroup), false);
            state.fadeCountdown = 0;
        } else {
            --state.fadeCountdown;
        }
    }
    // The count rises only when the earlier conditions hold, so a running transition pauses it
    // without resetting it. The tenth idle update brings it to 10 and plays the line;
    // announcerPlayed then ends the counting for this visit.
    if (!state.announcerPlayed && (TheTransitionHandler == nullptr || TheTransitionHandler->allDone()) &&
        ++state.announcerCount == ChallengeAnnouncerUpdates) {
        playChallengeSound(AsciiString(ChallengeAnnouncerEvent));
        state.announcerPlayed = true;
    }
    typeChallengeBio(ChallengeCharactersPerUpdate);
    state.leaving.update(layout);
    if (state.videos != nullptr)
        state.videos->update();
}

// The immediate path leaves the setup record and the preview sound alone. The faded path plays the
// opening group backwards, marks the close as pending for ChallengeMenuUpdate, deletes the setup
// record and stops the preview.
void ChallengeMenuShutdown(WindowLayout* layout, void* userData)
{
    ChallengeMenuState& state = challengeMenu();
    state.videos.reset();
    state.selected = -1;
    if (shutdownImmediately(userData)) {
        state.leaving.shutdown(layout, userData);
        return;
    }
    if (TheTransitionHandler != nullptr)
        TheTransitionHandler->playGroupBackwards(AsciiString(ChallengeFadeGroup));
    state.leaving.setPending();
    if (TheCampaignManager != nullptr)
        TheCampaignManager->deleteChallengeGameInfo();
    stopChallengePreview();
    // An announcer line not yet played now needs ten more idle updates.
    state.announcerCount = 0;
}

WindowMsgHandledType ChallengeMenuSystem(GameWindow* /*window*/, uint32_t message, WindowMsgData data1,
                                         WindowMsgData data2)
{
    ChallengeMenuState& state = challengeMenu();
    if (claimScreenMessage(message, data1, data2))
        return MSG_HANDLED;
    switch (message) {
    case WMSG_GADGET_ENTERING: {
        const int32_t index = challengeGeneralIndexOf(controlWindowId(data1));
        // The selected persona's button is passed over, so hovering it neither retypes its bio nor
        // plays the sound.
        if (index >= 0 && index != state.selected) {
            showChallengeBio(index);
            playChallengeSound(AsciiString(ChallengeMouseOverEvent));
        }
        return MSG_HANDLED;
    }
    case WMSG_GADGET_LEAVING: {
        const int32_t index = challengeGeneralIndexOf(controlWindowId(data1));
        // Moving off another button brings back the selected persona's bio. With nothing selected
        // the index is -1, showChallengeBio does nothing and the last hovered bio stays.
        if (index >= 0 && index != state.selected)
            showChallengeBio(state.selected);
        return MSG_HANDLED;
    }
    case WMSG_SELECTED: {
        // Tested before the control is looked up, because the message sent while unchecking
        // carries a persona button's id like a real press.
        if (state.ignoreNextButton) {
            state.ignoreNextButton = false;
            return MSG_HANDLED;
        }
        const int32_t id = controlWindowId(data1);
        if (const int32_t index = challengeGeneralIndexOf(id); index >= 0) {
            selectChallengeGeneral(index);
        } else if (state.buttonPlay != nullptr && id == state.buttonPlay->getId()) {
            playChallenge();
        } else if (state.buttonBack != nullptr && id == state.buttonBack->getId()) {
            if (TheShell != nullptr)
                TheShell->popScreen();
        }
        return MSG_HANDLED;
    }
    default: return MSG_IGNORED;
    }
}

WindowMsgHandledType ChallengeMenuInput(GameWindow* window, uint32_t message, WindowMsgData data1, WindowMsgData data2)
{
    return escapeAsBackButton(window, "ChallengeMenu.wnd:ButtonBack", message, data1, data2);
}
