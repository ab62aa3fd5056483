// The load screens that play the mission's intro movie: the campaign's and the challenge's.
#include "GameEngine/GameClient/Menus/LoadScreens.h"

#include "GameEngine/Common/Audio/Manager/AudioManager.h"
#include "GameEngine/Common/Campaign/CampaignManager.h"
#include "GameEngine/Common/Campaign/ChallengeValdors.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/FloatingPoint.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/GUI/WindowVideoManager.h"
#include "GameEngine/GameClient/Menus/ShellKit.h"

#include <string>

namespace {

// A portrait or versus movie plays once and holds its last frame.
constexpr int32_t PlayOnceAndHold = 2;

// One row per campaign: its name, compared without regard to case, the background picture and the
// fill of the progress bar. A campaign with no row, or a picture that isn't found, leaves the
// layout's own images in place.
struct CampaignBackdrop {
    const char* campaign;
    const char* image;
    const char* barFill;
};
constexpr CampaignBackdrop CampaignBackdrops[] = {
    {"USA", "MissionLoad_USA", "LoadingBar_ProgressCenter2"},
    {"ZUV", "MissionLoad_ZUV", "LoadingBar_ProgressCenter3"},
    {"China", "MissionLoad_China", "LoadingBar_ProgressCenter1"},
};

const Image* movieScreenImage(const char* name)
{
    if (TheMappedImageCollection == nullptr)
        return nullptr;
    // The cast to const makes the call use the collection's read-only lookup.
    return static_cast<const ImageCollection*>(TheMappedImageCollection)->findImageByName(AsciiString(name));
}

void showIf(GameWindow* window, bool shown)
{
    if (window != nullptr)
        window->hide(!shown);
}

void textIf(GameWindow* window, const UnicodeString& text)
{
    if (window != nullptr)
        setGadgetText(window, text);
}

// One more character of `text` in the window (emptied before typing began) when one is left.
void typeCharacter(GameWindow* window, const UnicodeString& text, int32_t& position)
{
    // The whole prefix is rebuilt on each call: for "Tank" and position 2 the window gets "Tan"
    // and position becomes 3. Past the end the window is left alone, but position still grows, so
    // a caller may go on calling after the text is complete.
    if (window != nullptr && position >= 0 && position < text.getLength()) {
        UnicodeString shown;
        for (int32_t i = 0; i <= position; ++i)
            shown.concat(text.getCharAt(i));
        setGadgetText(window, shown);
    }
    ++position;
}

// Returns 0 when there is no audio manager or the name is empty; stopEvent ignores that value, so
// callers can keep the handle without testing it.
AudioHandle playEvent(const AsciiString& name)
{
    return TheAudio != nullptr && !name.isEmpty() ? TheAudio->addAudioEvent(AudioEventRTS(name)) : 0;
}

void stopEvent(AudioHandle handle)
{
    if (TheAudio != nullptr && handle != 0)
        TheAudio->removeAudioEvent(handle);
}

UnicodeString percentText(int32_t shown)
{
    UnicodeString text;
    // The doubled percent sign prints one, so 42 gives "42%".
    text.format(u"%d%%", shown);
    return text;
}

} // namespace

// --- SinglePlayerLoadScreen ---

SinglePlayerLoadScreen::SinglePlayerLoadScreen(bool expansionBuild)
    : MenuLoadScreen("SinglePlayerLoadScreen.wnd"), m_expansionBuild(expansionBuild)
{}

SinglePlayerLoadScreen::~SinglePlayerLoadScreen()
{
    // Runs also when init returned early or had already closed the movie, so closeMovie has to
    // accept having nothing open.
    closeMovie();
    stopEvent(m_ambientHandle);
}

// Prepares all windows and texts first, then plays the movie, which drives the briefing through
// its hooks. Without a mission, or when the movie can't be opened, it stops after the preparation
// and starts no ambient sound.
void SinglePlayerLoadScreen::init(const GameInfo* /*setup*/)
{
    startLayout("ProgressLoad");
    m_percent = window("Percent");
    textIf(m_percent, percentText(0));
    showIf(m_percent, false);
    m_objectives = window("ObjectivesWin");
    showIf(m_objectives, false);
    const Campaign* campaign = TheCampaignManager != nullptr ? TheCampaignManager->currentCampaign() : nullptr;
    const Mission* mission = TheCampaignManager != nullptr ? TheCampaignManager->currentMission() : nullptr;
    // Every line's window is emptied, and its text is kept in m_lines for runBriefing to type. A
    // missing or empty label gives an empty line, which ends the typing when it is reached.
    for (int32_t i = 0; i < OBJECTIVE_LINES; ++i) {
        m_lineWindows[i] = window(("StaticTextLine" + std::to_string(i)).c_str());
        textIf(m_lineWindows[i], UnicodeString());
        const AsciiString* label =
            mission != nullptr ? &mission->m_objectiveLines[static_cast<std::size_t>(i)] : nullptr;
        m_lines[i] = label != nullptr && !label->isEmpty() ? menuText(label->str()) : UnicodeString();
    }
    for (int32_t i = 0; i < CAMEOS; ++i) {
        m_cameos[i] = window(("StaticTextCameoText" + std::to_string(i)).c_str());
        if (mission != nullptr) {
            // The first UNIT_NAMES cameos take the mission's unit names; the ones after them take
            // the location's name.
            const AsciiString& label = i < Mission::UNIT_NAMES ? mission->m_unitNames[static_cast<std::size_t>(i)]
                                                               : mission->m_locationNameLabel;
            textIf(m_cameos[i], menuText(label.str()));
        }
        showIf(m_cameos[i], false);
    }
    // Typing state is reset before playback, because runBriefing carries it from one frame to the
    // next.
    m_typingLine = 0;
    m_typingPosition = 0;
    m_typingDone = false;
    if (mission != nullptr)
        m_briefingVoice = mission->m_briefingVoice;

    if (campaign != nullptr)
        for (const CampaignBackdrop& backdrop : CampaignBackdrops)
            if (campaign->m_name.compareNoCase(backdrop.campaign) == 0) {
                if (GameWindow* parent = window("ParentSinglePlayerLoadScreen"))
                    if (const Image* image = movieScreenImage(backdrop.image)) {
                        parent->setEnabledImage(0, image);
                        parent->setStatus(WIN_STATUS_IMAGE);
                    }
                if (const Image* fill = movieScreenImage(backdrop.barFill); fill != nullptr && m_progressBar != nullptr)
                    m_progressBar->setEnabledImage(6, fill);
            }

    if (mission == nullptr || !openMovie(mission->m_introMovie))
        return;
    MovieHooks hooks;
    hooks.checkpoint = [this](int32_t shown) { textIf(m_percent, percentText(shown)); };
    // The two builds differ here: the expansion build plays the movie without the timed briefing
    // and lets it end when inactive, while the other runs runBriefing before each advance.
    if (m_expansionBuild)
        hooks.endWhenInactive = true;
    else
        hooks.beforeAdvance = [this](int32_t frame) { runBriefing(frame); };
    playMovie(hooks);
    // The expansion build closes the movie at once and draws one frame without it; otherwise it
    // stays open until the destructor.
    if (m_expansionBuild) {
        closeMovie();
        if (TheDisplay != nullptr)
            TheDisplay->draw();
    }
    resetFloatingPointState();
    showIf(m_percent, false);
    m_ambientHandle = TheAudio != nullptr ? TheAudio->addAudioEvent(m_ambient) : 0;
}

void SinglePlayerLoadScreen::update(int32_t step)
{
    clearCursorTooltip();
    // The raw step is converted once, and the bar, the percent text and the base class all receive
    // the converted value, so they can't disagree.
    const int32_t shown = movieScreenStep(step);
    setBar(m_progressBar, shown);
    textIf(m_percent, percentText(shown));
    MenuLoadScreen::update(shown);
}

// Runs the briefing's cues by movie frame and types the objectives at one character per call. The
// cues match exact frame numbers, so a skipped frame loses its cue. Typing starts at frame 357,
// after the objectives window appears at 356, and stops after 730, leaving room for at most 374
// characters with one call per frame.
void SinglePlayerLoadScreen::runBriefing(int32_t frame)
{
    if (frame < 250 || frame > 730)
        return;
    switch (frame) {
    case 251: showIf(m_cameos[3], true); break;
    case 255:
        if (TheAudio != nullptr)
            TheAudio->playImmediately(m_briefingVoice);
        break;
    case 356: showIf(m_objectives, true); break;
    case 434:
    // The first frame of each pair shows the cameo and the second hides it: at 434 the comparison
    // is true, at 459 it is false.
    case 459: showIf(m_cameos[0], frame == 434); break;
    case 464:
    case 492: showIf(m_cameos[1], frame == 464); break;
    case 497:
    case 524: showIf(m_cameos[2], frame == 497); break;
    default: break;
    }
    if (frame <= 356 || m_typingDone)
        return;
    // A finished line passes straight to the next in the same call. A three-character first line
    // is typed at frames 357 to 359, and frame 360 already shows the first character of the second
    // line.
    if (m_typingPosition >= m_lines[m_typingLine].getLength()) {
        ++m_typingLine;
        m_typingPosition = 0;
    }
    // The index is tested before the line is read, since it may have just moved past the last one.
    // Once m_typingDone is set, the early return above keeps it from being used as an index again.
    if (m_typingLine >= OBJECTIVE_LINES || m_lines[m_typingLine].isEmpty()) {
        m_typingDone = true;
        return;
    }
    int32_t position = m_typingPosition;
    typeCharacter(m_lineWindows[m_typingLine], m_lines[m_typingLine], position);
    m_typingPosition = position;
}

// --- ChallengeLoadScreen ---

ChallengeLoadScreen::ChallengeLoadScreen() : MenuLoadScreen("ChallengeLoadScreen.wnd") {}

ChallengeLoadScreen::~ChallengeLoadScreen()
{
    // The window movies are released first, before the intro movie is closed and before the base
    // class is destroyed.
    m_videos.reset();
    closeMovie();
    stopEvent(m_ambientHandle);
}

// The typing positions are shared by all instances and outlive each screen. They are usable only
// because runVersus zeroes them at frame 24, before the first character at frame 26; left-over
// counts would start a new text in its middle or suppress it.
std::array<int32_t, ChallengeLoadScreen::TYPED_ENTRIES>& ChallengeLoadScreen::typedCounters()
{
    static std::array<int32_t, TYPED_ENTRIES> counters{};
    return counters;
}

void ChallengeLoadScreen::init(const GameInfo* /*setup*/)
{
    startLayout("ProgressLoad");
    const Campaign* campaign = TheCampaignManager != nullptr ? TheCampaignManager->currentCampaign() : nullptr;
    const Mission* mission = TheCampaignManager != nullptr ? TheCampaignManager->currentMission() : nullptr;
    if (TheChallengeValdors != nullptr) {
        if (campaign != nullptr)
            m_left = TheChallengeValdors->findPersonaByCampaign(campaign->m_name);
        if (mission != nullptr)
            m_right = TheChallengeValdors->findPersonaByName(mission->m_generalName);
    }
    // Leaving here means no portraits, texts or sounds are set up and m_videos isn't created by
    // this call; the base layout stays usable for update.
    if (mission == nullptr || !openMovie(mission->m_introMovie))
        return;

    static const char* const bioLabels[] = {"BioNameLeft",  "BioBirthplaceLeft",  "BioStrategyLeft",
                                            "BioNameRight", "BioBirthplaceRight", "BioStrategyRight"};
    // The bound is the member array's size, so the name table must have at least as many entries,
    // in the same order.
    for (std::size_t i = 0; i < m_bioLabels.size(); ++i)
        m_bioLabels[i] = window(bioLabels[i]);
    static const char* const typedNames[] = {"BigNameEntry", "BioNameEntry", "BioBirthplaceEntry", "BioStrategyEntry"};
    for (int32_t side = 0; side < 2; ++side) {
        const GeneralPersona* persona = side == 0 ? m_left : m_right;
        for (int32_t entry = 0; entry < 4; ++entry) {
            // The left side fills entries 0 to 3 and the right side 4 to 7, so the right strategy
            // is 1 * 4 + 3 = 7. The window name is built the same way, here
            // "BioStrategyEntryRight". The big and the small name entry share one text, and a
            // missing persona leaves its texts empty, so nothing is typed for it.
            const std::size_t at = static_cast<std::size_t>(side * 4 + entry);
            m_typed[at] = window((std::string(typedNames[entry]) + (side == 0 ? "Left" : "Right")).c_str());
            // The birthplace entry shows the persona's rank.
            const AsciiString* label = nullptr;
            if (persona != nullptr)
                label = entry < 2    ? &persona->m_bioNameString
                        : entry == 2 ? &persona->m_bioRankString
                                     : &persona->m_bioStrategyString;
            m_typedTexts[at] = label != nullptr ? menuText(label->str()) : UnicodeString();
        }
    }
    m_portraitLeft = window("PortraitMovieLeft");
    m_portraitRight = window("PortraitMovieRight");
    m_circleOuter = window("CircleAlphaOuter");
    m_circleInner = window("CircleAlphaInner");
    m_versusBackdrop = window("VersusBackdrop");
    m_overlayVs = window("OverlayVs");
    for (GameWindow* hidden : {m_circleOuter, m_circleInner, m_versusBackdrop, m_overlayVs})
        showIf(hidden, false);
    // Must exist before playback starts, because the hook below uses it without a test.
    m_videos = std::make_unique<WindowVideoManager>();

    MovieHooks hooks;
    // runVersus comes first, so a portrait started on this frame gets its first update on the same
    // frame. Audio is updated here too, so that the name sounds and the announcer are serviced
    // during playback.
    hooks.afterUpdate = [this](int32_t frame) {
        runVersus(frame);
        m_videos->update();
        if (TheAudio != nullptr)
            TheAudio->update();
    };
    playMovie(hooks);
    resetFloatingPointState();
    if (m_right != nullptr) {
        const AsciiString* taunts[] = {&m_right->m_tauntSound1, &m_right->m_tauntSound2, &m_right->m_tauntSound3};
        // The random bounds are the first and last index of the taunt array and must change with
        // its length. A taunt is played only for an opponent that was found.
        playEvent(*taunts[getClientRandomInt(0, 2)]);
    }
    m_ambientHandle = TheAudio != nullptr ? TheAudio->addAudioEvent(m_ambient) : 0;
    if (TheAudio != nullptr)
        TheAudio->update();
}

void ChallengeLoadScreen::update(int32_t step)
{
    clearCursorTooltip();
    const int32_t shown = movieScreenStep(step);
    setBar(m_progressBar, shown);
    MenuLoadScreen::update(shown);
}

void ChallengeLoadScreen::playNameSound(const GeneralPersona* persona)
{
    if (persona != nullptr)
        playEvent(persona->m_nameSound);
}

// Plays the versus sequence by exact frame numbers, then advances the typed texts. The order of
// the cues matters: the entries are emptied at frame 24 and typed from 26, and the left name is
// spoken at 35, well before the right one at 140.
void ChallengeLoadScreen::runVersus(int32_t frame)
{
    std::array<int32_t, TYPED_ENTRIES>& counters = typedCounters();
    switch (frame) {
    case 20:
        for (GameWindow* label : m_bioLabels)
            showIf(label, true);
        break;
    case 24:
        counters.fill(0);
        for (GameWindow* entry : m_typed) {
            showIf(entry, true);
            textIf(entry, UnicodeString());
        }
        break;
    case 35:
        if (m_videos != nullptr) {
            // A portrait movie needs both its persona and its window; the windows are shown below
            // even when one of them is missing.
            if (m_left != nullptr && m_portraitLeft != nullptr)
                m_videos->playMovie(m_portraitLeft, m_left->m_portraitMovieLeftName, PlayOnceAndHold);
            if (m_right != nullptr && m_portraitRight != nullptr)
                m_videos->playMovie(m_portraitRight, m_right->m_portraitMovieRightName, PlayOnceAndHold);
        }
        showIf(m_portraitLeft, true);
        showIf(m_portraitRight, true);
        playNameSound(m_left);
        break;
    case 63: showIf(m_circleOuter, true); break;
    case 74: showIf(m_circleInner, true); break;
    case 80: showIf(m_versusBackdrop, true); break;
    case 98:
        showIf(m_versusBackdrop, true);
        showIf(m_overlayVs, true);
        if (m_videos != nullptr && m_overlayVs != nullptr)
            m_videos->playMovie(m_overlayVs, AsciiString("VSSmall"), PlayOnceAndHold);
        playEvent(AsciiString("Taunts_VCAnnouncer12"));
        break;
    case 140: playNameSound(m_right); break;
    default: break;
    }
    // One character every second frame, in all entries at once: a three-letter name appears at
    // frames 26, 28 and 30. Shorter texts simply stay complete while longer ones go on.
    if (frame >= 26 && frame % 2 == 0)
        for (int32_t i = 0; i < TYPED_ENTRIES; ++i)
            typeCharacter(m_typed[i], m_typedTexts[i], counters[i]);
}
