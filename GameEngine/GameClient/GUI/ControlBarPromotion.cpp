// The player's rank on the command bar: the promotion window (science purchases of the faction's
// three rank tiers, the experience bar, the general button's flash) and the special-power shortcut
// bar beside the bar. Both stay passive while the game-end countdown runs.

#include "GameEngine/Common/GameTextInterface.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/RTS/Rank.h"
#include "GameEngine/Common/RTS/Science.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/System/Version.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameClient/ClientInGameUI.h"
#include "GameEngine/GameClient/GUI/AnimateWindowManager.h"
#include "GameEngine/GameClient/GUI/ControlBar.h"
#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetProgressBar.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetPushButton.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/GUI/WindowTransitions.h"
#include "GameEngine/GameClient/Input/ControlBarScheme.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <cstdio>
#include <string>

namespace {

// The unnamed window status bit the shortcut buttons carry.
constexpr uint32_t SHORTCUT_STATUS_BIT = 0x4000000;
constexpr uint32_t SHORTCUT_SLIDE_MS = 500;
const char* const PROMOTION_LAYOUT = "ValdorsExpPoints.wnd";

// With no script engine loaded the countdown counts as not running, so the windows stay usable.
bool promotionCountdownRuns()
{
    return TheScriptEngine != nullptr && TheScriptEngine->isEndOfGameCountdownRunning();
}

// Missing global data counts as animations on; only a loaded shellAnimation of false turns the
// fades off.
bool promotionAnimationsOn()
{
    return TheWritableGlobalData == nullptr || TheWritableGlobalData->shellAnimation;
}

// Looks a window up by its full name, which is the layout file, a colon and the window's own name,
// such as "ValdorsExpPoints.wnd:GenExpParent". Null means a manager is absent or no such window
// was found, so callers must test the result.
GameWindow* promotionWindowNamed(const std::string& name)
{
    if (TheWindowManager == nullptr || TheNameKeyGenerator == nullptr)
        return nullptr;
    return TheWindowManager->getWindowById(nullptr, static_cast<int32_t>(TheNameKeyGenerator->nameToKey(name.c_str())));
}

// The bar's members hold a WindowRef instead of a raw pointer. Each use goes through resolve() and
// tests the result for null, because a layout may lack the window.
WindowRef promotionRef(GameWindow* window)
{
    return TheWindowManager != nullptr ? TheWindowManager->refOf(window) : WindowRef{};
}

const PlayerTemplate* templateOfPlayer(const Player* player)
{
    const auto* game = gamePlayerOf(player);
    return game != nullptr ? game->getPlayerTemplate() : nullptr;
}

// Without the text store the result is an empty string, so a caller can pass it straight on to a
// gadget.
UnicodeString promotionText(const char* label)
{
    return TheGameText != nullptr ? TheGameText->lookUp(label) : UnicodeString(u"");
}

// Puts the image in slot 0 and empties slots 5 and 6, so nothing set there earlier is left beside
// the new image. The window must not be null; the caller checks that.
void setPromotionImage(GameWindow* window, const Image* image)
{
    window->setEnabledImage(0, image);
    window->setEnabledImage(5, nullptr);
    window->setEnabledImage(6, nullptr);
}

// Objects of the type the player has, not under construction.
int32_t countFinishedOfType(const GamePlayer& player, const ThingTemplate* thing)
{
    // A button definition may name no thing. Counting that as zero makes the callers skip or hide
    // the button.
    if (thing == nullptr)
        return 0;
    int32_t count = 0;
    // The call takes an array of types and fills an array of counts; the address of one pointer
    // and of one integer serve as arrays of length one.
    player.countObjectsOfTypes(1, &thing, true, &count, true);
    return count;
}

// The command button a shortcut window holds; none for a window that is no push button (a layout
// may make the named window of another kind).
const CommandButton* shortcutCommandOf(const GameWindow* window)
{
    // The input function is tested before the command is read, since pushButtonCommand is meant
    // for push buttons alone.
    return window != nullptr && window->getInputFunction() == GadgetPushButtonInput ? pushButtonCommand(window)
                                                                                    : nullptr;
}

void startTransitionGroup(const char* name)
{
    if (TheTransitionHandler != nullptr)
        TheTransitionHandler->startGroup(AsciiString(name), false);
}

} // namespace

// ---- Promotion window.

void ControlBar::initPromotionWindow()
{
    // The hook captures nothing and gets the bar as its argument, so the stored function holds no
    // pointer to this object.
    m_hidePromotion = [](ControlBar& bar) { bar.hidePromotionWindowNow(); };
    // The layout is loaded once and starts hidden. A later call keeps the loaded layout and just
    // looks the windows up again.
    if (m_promotionLayout == nullptr && TheWindowManager != nullptr) {
        m_promotionLayout = TheWindowManager->loadLayout(AsciiString(PROMOTION_LAYOUT));
        if (m_promotionLayout != nullptr)
            m_promotionLayout->setHidden(true);
    }
    const std::string prefix = std::string(PROMOTION_LAYOUT) + ":";
    m_promotionParent = promotionRef(promotionWindowNamed(prefix + "GenExpParent"));
    // Generic over the array type, so one lambda serves all three ranks and takes the number of
    // buttons from the array itself. Numbers start at 0 here: the first button of rank 3 is
    // "ButtonRank3Number0". The shortcut bar's window names start at 1 instead.
    auto bind = [&prefix](auto& refs, int32_t rank) {
        for (std::size_t i = 0; i < refs.size(); ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "ButtonRank%dNumber%d", rank, static_cast<int>(i));
            GameWindow* window = promotionWindowNamed(prefix + name);
            if (window != nullptr)
                window->setStatus(WIN_STATUS_USE_OVERLAY_STATES);
            refs[i] = promotionRef(window);
        }
    };
    bind(m_rank1Buttons, 1);
    bind(m_rank3Buttons, 3);
    bind(m_rank8Buttons, 8);
}

// Maps a rank and a zero-based slot to its window. A rank other than 1, 3 or 8, or a slot beyond
// that rank's array, gives null, which lets fillPromotionWindow run the same slot range over all
// three ranks.
GameWindow* ControlBar::promotionButton(int32_t rank, int32_t slot) const
{
    auto at = [slot](const auto& refs) {
        return slot >= 0 && static_cast<std::size_t>(slot) < refs.size() ? resolve(refs[static_cast<std::size_t>(slot)])
                                                                         : nullptr;
    };
    switch (rank) {
    case 1: return at(m_rank1Buttons);
    case 3: return at(m_rank3Buttons);
    case 8: return at(m_rank8Buttons);
    default: return nullptr;
    }
}

// Both the parent window and the layout have to be visible. The opening paths therefore unhide
// both, while hiding the layout alone is enough to close.
bool ControlBar::isPromotionWindowShown() const
{
    const GameWindow* parent = resolve(m_promotionParent);
    return parent != nullptr && !parent->isHidden() && m_promotionLayout != nullptr && !m_promotionLayout->isHidden();
}

// Progress inside the current rank, from 0 to 100, not progress from zero points. With the rank
// starting at 800, the next at 1500 and the player at 1000, the span is 700 and 200 * 100 / 700
// gives 28.
int32_t ControlBar::experiencePercent(const Player* player)
{
    const auto* game = gamePlayerOf(player);
    if (game == nullptr)
        return 0;
    const RankInfo* rank = TheRankInfoStore != nullptr ? TheRankInfoStore->rankInfo(game->getRankLevel()) : nullptr;
    // Without rank data the rank is taken to start at 0 points, so the bar then measures the whole
    // way to the next rank.
    const int32_t start = rank != nullptr ? rank->definition().skillPointsNeeded : 0;
    const int32_t span = game->getSkillPointsForNextRank() - start;
    // The next rank starting where this one did (the last rank) shows a full bar.
    if (span <= 0)
        return 100;
    // The product is formed in 64 bits because a large point count times 100 can exceed 32 bits.
    // The clamp after it covers points below the rank's start and points past the next threshold.
    const int64_t percent = static_cast<int64_t>(game->getSkillPoints() - start) * 100 / span;
    return static_cast<int32_t>(percent < 0 ? 0 : percent > 100 ? 100 : percent);
}

// Decides between hidden, visible but disabled, and purchasable. The tests run in order and
// several return early, so what has been set on the window before each return is its final state.
void ControlBar::applyPurchaseButtonState(GameWindow* window, const CommandButton* button, const Player& player,
                                          int32_t rank)
{
    if (window == nullptr)
        return;
    // A slot without a button, or one reserved for scripts, is hidden and gets no command bound.
    if (button == nullptr || (button->definition().options & SCRIPT_ONLY) != 0) {
        window->hide(true);
        return;
    }
    window->hide(false);
    // Disabled first, so that the early returns below leave a visible button that cannot be
    // pressed. The line that weighs points and prerequisites is the one place that enables it.
    window->enable(false);
    bindCommandButton(window, button);
    const ScienceVec& sciences = button->definition().sciences;
    if (sciences.empty()) {
        // Rank 1 and 8 keep an empty button in sight; rank 3 hides it.
        if (rank == 3)
            window->hide(true);
        return;
    }
    // The first science of the button decides its state; further entries are not looked at.
    const ScienceType science = sciences.front();
    const auto* game = gamePlayerOf(&player);
    // A disabled science stays in view but cannot be bought. As this test comes before the hidden
    // one, a science that is both disabled and hidden remains visible.
    if (game != nullptr && game->isScienceDisabled(science))
        return;
    if (game != nullptr && game->isScienceHidden(science)) {
        window->hide(true);
        return;
    }
    const bool owned = player.hasScience(science);
    const bool prerequisites = TheScienceStore != nullptr && TheScienceStore->playerHasPrerequisites(player, science);
    const int32_t cost = TheScienceStore != nullptr ? TheScienceStore->purchaseCost(science) : 0;
    const int32_t points = game != nullptr ? game->getSciencePurchasePoints() : 0;
    // Purchasable means not yet owned, prerequisites met and enough points. With a cost of 1 and 1
    // point left the button is enabled; once the science is owned it is disabled again and carries
    // the always-color status instead.
    window->enable(!owned && prerequisites && points >= cost);
    if (owned)
        window->setStatus(WIN_STATUS_ALWAYS_COLOR);
    else
        window->clearStatus(WIN_STATUS_ALWAYS_COLOR);
    // Missing direct prerequisites merely disable the button, while missing root prerequisites
    // remove it from view. This comes last so that it overrides the visibility set above.
    const bool roots = TheScienceStore != nullptr && TheScienceStore->playerHasRootPrerequisites(player, science);
    if (!roots)
        window->hide(true);
}

// Rebuilds the window's buttons and texts for a player without changing whether the window is
// shown; refreshPromotionWindow and togglePromotionWindow do that part.
void ControlBar::fillPromotionWindow(Player* player)
{
    if (promotionCountdownRuns())
        return;
    const PlayerTemplate* faction = templateOfPlayer(player);
    if (faction == nullptr)
        return;
    const int32_t ranks[3] = {1, 3, 8};
    const CommandSet* sets[3] = {};
    // All three names are read before any window is touched. If one is empty the function returns
    // and the window keeps what it showed before.
    for (int32_t i = 0; i < 3; ++i) {
        const AsciiString& name = faction->getPurchaseScienceCommandSet(ranks[i]);
        if (name.isEmpty())
            return;
        sets[i] = commandSetByName(name);
    }
    // Start from all hidden, so buttons of an earlier faction or rank set cannot linger. The bound
    // of 15 is the longest rank; for a shorter array promotionButton returns null and the slot is
    // passed over.
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t slot = 0; slot < 15; ++slot)
            if (GameWindow* window = promotionButton(ranks[i], slot))
                window->hide(true);
    // The buttons are filled when all three sets were found, otherwise they stay hidden. The texts
    // and the experience bar below are updated in either case.
    if (sets[0] != nullptr && sets[1] != nullptr && sets[2] != nullptr) {
        // Slots used per rank, in the order of ranks 1, 3 and 8.
        const int32_t slots[3] = {4, 15, 4};
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t slot = 0; slot < slots[i]; ++slot)
                applyPurchaseButtonState(promotionButton(ranks[i], slot), sets[i]->buttonAt(slot), *player, ranks[i]);
    }
    const auto* game = gamePlayerOf(player);
    const int32_t points = game != nullptr ? game->getSciencePurchasePoints() : 0;
    const int32_t level = game != nullptr ? game->getRankLevel() : 0;
    const std::string prefix = std::string(PROMOTION_LAYOUT) + ":";
    if (GameWindow* available = promotionWindowNamed(prefix + "StaticTextRankPointsAvailable"))
        setGadgetText(available, UnicodeString().format(u"%d", points));
    if (!isExpansionBuild())
        if (GameWindow* levelText = promotionWindowNamed(prefix + "StaticTextLevel"))
            setGadgetText(levelText, UnicodeString().format(promotionText("SCIENCE:Rank"), level));
    // The title is picked by rank: level 3 looks up "SCIENCE:Rank3". The level text above uses
    // "SCIENCE:Rank" without a number, as a format string that receives the level.
    if (GameWindow* title = promotionWindowNamed(prefix + "StaticTextTitle")) {
        char label[32];
        std::snprintf(label, sizeof label, "SCIENCE:Rank%d", static_cast<int>(level));
        setGadgetText(title, promotionText(label));
    }
    refreshExperienceBar();
}

// Reads the local player itself, so it can be called by itself when only the experience has
// changed.
void ControlBar::refreshExperienceBar()
{
    GameWindow* bar = promotionWindowNamed(std::string(PROMOTION_LAYOUT) + ":ProgressBarExperience");
    if (bar != nullptr)
        progressBarSetPercent(bar, experiencePercent(localPlayer()));
}

// Refills the window and opens it if it was closed. An open window is just refilled, so the fade
// does not start again on each refresh.
void ControlBar::refreshPromotionWindow()
{
    if (promotionCountdownRuns())
        return;
    fillPromotionWindow(localPlayer());
    // With the window in front of the player the flash has done its job; onPurchasePointsChanged
    // sets it again.
    m_rankFlash = false;
    if (!isPromotionWindowShown()) {
        if (m_promotionLayout != nullptr)
            m_promotionLayout->setHidden(false);
        if (GameWindow* parent = resolve(m_promotionParent))
            parent->hide(false);
        if (promotionAnimationsOn())
            startTransitionGroup("GenExpFade");
    }
}

void ControlBar::togglePromotionWindow()
{
    // Closing is handled before the countdown test, so a window that is already open can still be
    // closed while the countdown runs.
    if (isPromotionWindowShown()) {
        hidePromotionWindowNow();
        return;
    }
    if (promotionCountdownRuns())
        return;
    fillPromotionWindow(localPlayer());
    m_rankFlash = false;
    if (m_promotionLayout != nullptr)
        m_promotionLayout->setHidden(false);
    if (GameWindow* parent = resolve(m_promotionParent))
        parent->hide(false);
    if (promotionAnimationsOn())
        startTransitionGroup("GenExpFade");
}

// Hides at once, without a transition, and does nothing if the window is not shown. It is also
// what the m_hidePromotion hook calls.
void ControlBar::hidePromotionWindowNow()
{
    if (!isPromotionWindowShown())
        return;
    if (m_promotionLayout != nullptr)
        m_promotionLayout->setHidden(true);
}

// Reacts to the local player's points alone; changes of other players are ignored.
void ControlBar::onPurchasePointsChanged(Player* player)
{
    if (player == nullptr || player != localPlayer())
        return;
    const auto* game = gamePlayerOf(player);
    const int32_t points = game != nullptr ? game->getSciencePurchasePoints() : 0;
    const InGameUI* ui = TheInGameUI;
    // The arrow plays when points have not fallen below the remembered count and the player has
    // input. With 2 remembered, a change to 3 plays it and a purchase that leaves 1 does not.
    if (points >= m_lastPurchasePoints && TheTransitionHandler != nullptr && ui != nullptr && ui->getInputEnabled())
        startTransitionGroup("ControlBarArrow");
    // Set for gains and purchases alike. updateRankFlash makes the final decision and clears it
    // when the points dropped or none are left.
    m_rankFlash = true;
    markUIDirty();
}

// Meant to be called repeatedly, since the blink is worked out from the current logic frame and no
// timer is kept. The flag and the remembered points are updated before the button is looked up, so
// they stay current even if it is absent.
void ControlBar::updateRankFlash()
{
    const auto* game = gamePlayerOf(localPlayer());
    if (game == nullptr)
        return;
    const int32_t points = game->getSciencePurchasePoints();
    if (points < m_lastPurchasePoints || points < 1)
        m_rankFlash = false;
    else
        m_lastPurchasePoints = points;
    GameWindow* general = barWindow("ButtonGeneral");
    const ControlBarSchemeLooks& looks = TheControlBarSchemeLooks;
    if (general == nullptr || (looks.generalButtonEnable == nullptr && looks.generalButtonHighlight == nullptr))
        return;
    const uint32_t frame = TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
    // Frames are taken in cycles of 30: remainders 0 to 15 show the normal image, 16 to 29 the
    // highlight. Frame 46 leaves 16 and is lit, frame 60 leaves 0 and is not.
    const bool lit = m_rankFlash && frame % 30 > 15;
    setPromotionImage(general, lit ? looks.generalButtonHighlight : looks.generalButtonEnable);
}

// ---- Shortcut bar.

GameWindow* ControlBar::shortcutWindow(int32_t index) const
{
    return index >= 0 && index < SHORTCUT_BUTTON_COUNT ? resolve(m_shortcutButtons[static_cast<std::size_t>(index)])
                                                       : nullptr;
}

GameWindow* ControlBar::shortcutButtonParent(int32_t index) const
{
    return index >= 0 && index < SHORTCUT_BUTTON_COUNT
               ? resolve(m_shortcutButtonParents[static_cast<std::size_t>(index)])
               : nullptr;
}

// Tears the old bar down and builds the one of the player's faction. The new layout starts hidden
// and its buttons hold nothing useful until fillShortcutBar has run.
void ControlBar::initShortcutBar(Player* player)
{
    // The references are dropped before the layout goes, so no member refers to a window that is
    // being destroyed.
    m_shortcutButtons.fill(WindowRef{});
    m_shortcutButtonParents.fill(WindowRef{});
    m_shortcutParent = WindowRef{};
    if (m_shortcutLayout != nullptr) {
        // The windows are destroyed first, while the layout object that is asked to do it still
        // exists.
        m_shortcutLayout->destroyWindows();
        delete m_shortcutLayout;
        m_shortcutLayout = nullptr;
    }
    // A count of zero is what marks the bar as absent: fillShortcutBar returns on it, so each
    // early return below leaves a consistent empty state.
    m_shortcutCount = 0;
    const PlayerTemplate* faction = templateOfPlayer(player);
    // The order matters: player and faction are tested for null before the later terms call into
    // them.
    if (player == nullptr || player != localPlayer() || faction == nullptr || !player->isInPlay() ||
        faction->getSpecialPowerShortcutButtonCount() <= 0 || faction->getSpecialPowerShortcutWinName().isEmpty() ||
        TheWindowManager == nullptr)
        return;
    const std::string name = faction->getSpecialPowerShortcutWinName().str();
    m_shortcutLayout = TheWindowManager->loadLayout(faction->getSpecialPowerShortcutWinName());
    if (m_shortcutLayout != nullptr)
        m_shortcutLayout->setHidden(true);
    GameWindow* parent = promotionWindowNamed(name + ":GenPowersShortcutBarParent");
    m_shortcutParent = promotionRef(parent);
    // The faction's count is capped at the size of the button arrays, so loops up to
    // m_shortcutCount stay within them.
    m_shortcutCount = std::min(faction->getSpecialPowerShortcutButtonCount(), SHORTCUT_BUTTON_COUNT);
    if (parent == nullptr)
        return;
    // All windows are bound, even those past m_shortcutCount, so that fillShortcutBar can hide the
    // surplus ones. Names count from 1 and the arrays from 0: "ButtonCommand1" goes to index 0.
    for (int32_t i = 1; i <= SHORTCUT_BUTTON_COUNT; ++i) {
        char button[32];
        char buttonParent[32];
        std::snprintf(button, sizeof button, ":ButtonCommand%d", static_cast<int>(i));
        std::snprintf(buttonParent, sizeof buttonParent, ":ButtonParent%d", static_cast<int>(i));
        // The key generator needs no null test here, because a parent was found and
        // promotionWindowNamed returns null without the generator.
        const int32_t buttonKey = static_cast<int32_t>(TheNameKeyGenerator->nameToKey((name + button).c_str()));
        const int32_t parentKey = static_cast<int32_t>(TheNameKeyGenerator->nameToKey((name + buttonParent).c_str()));
        GameWindow* window = TheWindowManager->getWindowById(parent, buttonKey);
        if (window != nullptr)
            window->setStatus(WIN_STATUS_USE_OVERLAY_STATES | SHORTCUT_STATUS_BIT);
        m_shortcutButtons[static_cast<std::size_t>(i - 1)] = promotionRef(window);
        m_shortcutButtonParents[static_cast<std::size_t>(i - 1)] =
            promotionRef(TheWindowManager->getWindowById(parent, parentKey));
    }
}

// Puts the commands the player can currently use into the shortcut windows, packed from the front,
// then shows the bar if the command bar is visible.
void ControlBar::fillShortcutBar(Player* player)
{
    auto* game = gamePlayerOf(player);
    const PlayerTemplate* faction = templateOfPlayer(player);
    if (game == nullptr || player != localPlayer() || faction == nullptr || m_shortcutCount <= 0)
        return;
    // Hide everything first; the loop below brings back just the windows it fills.
    for (int32_t i = 0; i < SHORTCUT_BUTTON_COUNT; ++i) {
        if (GameWindow* window = shortcutWindow(i))
            window->hide(true);
        if (GameWindow* parent = shortcutButtonParent(i))
            parent->hide(true);
    }
    const AsciiString& setName = faction->getSpecialPowerShortcutCommandSet();
    const CommandSet* set = setName.isEmpty() ? nullptr : commandSetByName(setName);
    if (set == nullptr)
        return;
    // Counts filled windows separately from command set slots, so skipped commands leave no gaps.
    // If slots 0 and 2 qualify and slot 1 does not, they land in windows 0 and 1.
    int32_t placed = 0;
    for (int32_t slot = 0; slot < m_shortcutCount; ++slot) {
        const CommandButton* button = set->buttonAt(slot);
        if (button == nullptr)
            continue;
        const CommandButtonDefinition& definition = button->definition();
        if ((definition.options & NEED_UPGRADE) != 0 && definition.upgradeTemplate != nullptr &&
            !game->hasUpgradeComplete(definition.upgradeTemplate))
            continue;
        if ((definition.options & NEED_SPECIAL_POWER_SCIENCE) != 0) {
            const SpecialPowerTemplate* power = definition.specialPower;
            // Owning the science is not enough: some object must be able to provide the power,
            // otherwise the button would have nothing to fire from.
            if (power == nullptr ||
                game->findMostReadyShortcutSpecialPowerOfType(power->getSpecialPowerType()) == nullptr)
                continue;
            // A power without a required science skips the two science tests and is offered as
            // soon as an object provides it.
            const ScienceType required = power->finalOverride()->definition().requiredScience;
            if (required != SCIENCE_INVALID && !game->hasScience(required))
                continue;
            if (required != SCIENCE_INVALID && !definition.sciences.empty() &&
                game->hasScience(definition.sciences.front())) {
                // Dressed as the purchase button of the highest owned level; without the purchase
                // sets the slot is skipped.
                bool sets = true;
                for (int32_t rank : {1, 3, 8}) {
                    const AsciiString& name = faction->getPurchaseScienceCommandSet(rank);
                    sets = sets && !name.isEmpty() && commandSetByName(name) != nullptr;
                }
                if (!sets)
                    continue;
            }
        }
        if (definition.command == GUI_COMMAND_SELECT_ALL_UNITS_OF_TYPE &&
            countFinishedOfType(*game, definition.thingTemplate) == 0)
            continue;
        GameWindow* window = shortcutWindow(placed);
        GameWindow* parent = shortcutButtonParent(placed);
        // Advanced before the null test, so a window missing from the layout uses up its position
        // and the command meant for it is not shown.
        ++placed;
        if (window == nullptr)
            continue;
        window->hide(false);
        window->enable(true);
        if (parent != nullptr) {
            parent->hide(false);
            parent->enable(true);
        }
        bindCommandButton(window, button);
        // Comes after the binding, and applies just to powers that need a science, because those
        // are the ones whose look depends on the level bought.
        if ((definition.options & NEED_SPECIAL_POWER_SCIENCE) != 0 && definition.specialPower != nullptr &&
            definition.specialPower->finalOverride()->definition().requiredScience != SCIENCE_INVALID)
            dressAsScienceRank(window, button, player, true);
        pushButtonSetAltSound(window, AsciiString("GUIGenShortcutClick"));
    }
    const GameWindow* barParent = resolve(m_windows.parent);
    const GameWindow* shortcut = resolve(m_shortcutParent);
    // Showing the bar calls this function again. That nested call finds the shortcut parent
    // already visible and skips this branch, which ends the recursion.
    if (barParent != nullptr && !barParent->isHidden() && shortcut != nullptr && shortcut->isHidden()) {
        showShortcutBarIfUseful();
        slideShortcutBar(true);
    }
    // The loop above enabled every window it filled; this pass replaces that with the real
    // readiness.
    updateShortcutBar();
}

// Tells whether the bar has something to offer. A visible select-all button is enough in either
// build, so the answer depends on the windows as last filled; hidden ones do not count.
bool ControlBar::isShortcutBarWanted(const Player& player) const
{
    for (int32_t i = 0; i < m_shortcutCount; ++i) {
        const GameWindow* window = shortcutWindow(i);
        const CommandButton* button = window != nullptr && !window->isHidden() ? shortcutCommandOf(window) : nullptr;
        if (button != nullptr && button->definition().command == GUI_COMMAND_SELECT_ALL_UNITS_OF_TYPE)
            return true;
    }
    const auto* game = gamePlayerOf(&player);
    if (game == nullptr)
        return false;
    // The base game offers the bar to a player with a command centre of its own side.
    return isExpansionBuild() ? game->hasAnyShortcutSpecialPower() : game->findNaturalCommandCenter() != nullptr;
}

void ControlBar::showShortcutBarIfUseful()
{
    if (promotionCountdownRuns())
        return;
    GameWindow* parent = resolve(m_shortcutParent);
    Player* local = localPlayer();
    if (parent == nullptr || local == nullptr)
        return;
    // At least one window must hold a command, hidden windows included. A bar that was never
    // filled therefore stays closed.
    bool bound = false;
    for (int32_t i = 0; i < SHORTCUT_BUTTON_COUNT && !bound; ++i)
        bound = shortcutCommandOf(shortcutWindow(i)) != nullptr;
    if (!bound || !isShortcutBarWanted(*local))
        return;
    if (m_shortcutLayout != nullptr)
        m_shortcutLayout->setHidden(false);
    // The parent has to be visible before the refill below, because fillShortcutBar opens the bar
    // again whenever it finds the parent hidden.
    parent->hide(false);
    fillShortcutBar(local);
}

// Hides the parent immediately, with no slide, and leaves the buttons bound for the next time the
// bar opens.
void ControlBar::hideShortcutBar()
{
    if (GameWindow* parent = resolve(m_shortcutParent))
        parent->hide(true);
}

// Sliding in registers the parent anew. Sliding out replays the registered animation backwards and
// leaves the parent visible; updateSlideOuts hides it when the movement has ended.
void ControlBar::slideShortcutBar(bool in)
{
    GameWindow* parent = resolve(m_shortcutParent);
    if (parent == nullptr)
        return;
    bool bound = false;
    for (int32_t i = 0; i < SHORTCUT_BUTTON_COUNT && !bound; ++i)
        bound = shortcutCommandOf(shortcutWindow(i)) != nullptr;
    if (!bound)
        return;
    if (m_shortcutAnimations == nullptr)
        m_shortcutAnimations = std::make_shared<AnimateWindowManager>();
    if (in) {
        // Earlier entries are cleared first, so the parent is not registered twice after repeated
        // slides.
        m_shortcutAnimations->reset();
        m_shortcutAnimations->addWindow(parent, 1, true, SHORTCUT_SLIDE_MS);
    } else {
        m_shortcutAnimations->playBackwards();
    }
}

// Advances both slide animations and finishes the outward ones, so it has to be called regularly
// while a bar moves.
void ControlBar::updateSlideOuts()
{
    if (m_shortcutAnimations != nullptr) {
        m_shortcutAnimations->update();
        // Hiding waits until the reversed run has stopped, otherwise the bar would vanish at the
        // start of its slide. The visibility test makes this happen once per slide.
        if (m_shortcutAnimations->isReversed() && !m_shortcutAnimations->isWaitListAnimating())
            if (GameWindow* parent = resolve(m_shortcutParent); parent != nullptr && !parent->isHidden()) {
                parent->hide(true);
                m_shortcutAnimations->reset();
            }
    }
    // The command bar itself follows the same rule with its own animation manager.
    if (m_barAnimations != nullptr) {
        m_barAnimations->update();
        if (m_barAnimations->isReversed() && !m_barAnimations->isWaitListAnimating())
            if (GameWindow* parent = resolve(m_windows.parent); parent != nullptr && !parent->isHidden()) {
                parent->hide(true);
                m_barAnimations->reset();
            }
    }
}

// Opens or closes the bar as the player's options change, then refreshes each visible button. It
// may be entered again through showShortcutBarIfUseful, by which time the parent is visible and
// the opening branch is not taken.
void ControlBar::updateShortcutBar()
{
    GameWindow* parent = resolve(m_shortcutParent);
    auto* game = gamePlayerOf(localPlayer());
    if (parent == nullptr || game == nullptr)
        return;
    const bool wanted = isShortcutBarWanted(*game);
    const GameWindow* barParent = resolve(m_windows.parent);
    // While a slide is under way the parent is still visible although no longer wanted. Without
    // this test each update would start the outward slide again.
    const bool animating = m_shortcutAnimations != nullptr && m_shortcutAnimations->isWaitListAnimating();
    if (wanted && parent->isHidden() && barParent != nullptr && !barParent->isHidden()) {
        showShortcutBarIfUseful();
        slideShortcutBar(true);
    } else if (!wanted && !parent->isHidden() && !animating) {
        slideShortcutBar(false);
    }
    // Visibility is read again, since the branches above may have changed it.
    if (parent->isHidden())
        return;
    // A player who is out of the game loses the bar at once, without the slide.
    if (!game->isInPlay()) {
        parent->hide(true);
        return;
    }
    for (int32_t i = 0; i < m_shortcutCount; ++i) {
        GameWindow* window = shortcutWindow(i);
        const CommandButton* button = window != nullptr && !window->isHidden() ? shortcutCommandOf(window) : nullptr;
        if (button == nullptr)
            continue;
        // Status from the previous pass is removed, so a power that has become ready does not keep
        // its not-ready look.
        window->clearStatus(WIN_STATUS_NOT_READY | WIN_STATUS_ALWAYS_COLOR);
        const CommandButtonDefinition& definition = button->definition();
        if (definition.command == GUI_COMMAND_SELECT_ALL_UNITS_OF_TYPE) {
            // The last finished unit of the type is gone. Once hidden, the window no longer counts
            // in isShortcutBarWanted, so the bar can close on a later update.
            if (countFinishedOfType(*game, definition.thingTemplate) == 0) {
                window->hide(true);
                continue;
            }
            int32_t percent = 0;
            // The percentage is an output the call requires; just the returned object is used
            // here.
            Object* ready = game->findMostReadyShortcutWeaponForThing(definition.thingTemplate, percent);
            const CommandSet* set = nullptr;
            if (ready != nullptr) {
                // The object's own command set comes first; its template's set is the fallback
                // when that name is empty.
                AsciiString setName = ready->getCommandSetString();
                if (setName.isEmpty() && ready->getTemplate() != nullptr)
                    setName = ready->getTemplate()->getCommandSetString();
                set = setName.isEmpty() ? nullptr : commandSetByName(setName);
            }
            // A select-all button has no readiness of its own. It borrows that of the first
            // special power in the unit's command set, and the search stops there. If no such
            // power is found, the button is simply enabled.
            bool tested = false;
            for (int32_t slot = 0; set != nullptr && slot < COMMAND_WINDOW_COUNT && !tested; ++slot) {
                const CommandButton* power = set->buttonAt(slot);
                if (power == nullptr || power->definition().command != GUI_COMMAND_SPECIAL_POWER)
                    continue;
                applyAvailability(window, power, commandAvailability(power, ready, commandWindow(slot), window, false));
                tested = true;
            }
            if (!tested)
                window->enable(true);
            continue;
        }
        // A visible button that neither selects units nor carries a power has nothing to measure,
        // so it is disabled.
        if (definition.specialPower == nullptr) {
            window->enable(false);
            continue;
        }
        // Several objects may offer the same power; the one closest to ready decides how the
        // button looks.
        Object* soonest = game->findMostReadyShortcutSpecialPowerOfType(definition.specialPower->getSpecialPowerType());
        applyAvailability(window, button, commandAvailability(button, soonest, window, window, false));
    }
}

// Writes how many uses of a power are ready onto its shortcut button. Buttons without a power get
// an empty text, which also clears a number left from an earlier binding.
void ControlBar::refreshShortcutCounts()
{
    auto* game = gamePlayerOf(localPlayer());
    for (int32_t i = 0; i < SHORTCUT_BUTTON_COUNT; ++i) {
        GameWindow* window = shortcutWindow(i);
        if (window == nullptr || window->isHidden())
            continue;
        const CommandButton* button = shortcutCommandOf(window);
        const SpecialPowerTemplate* power = button != nullptr ? button->definition().specialPower : nullptr;
        const int32_t ready = power != nullptr && game != nullptr
                                  ? game->countReadyShortcutSpecialPowersOfType(power->getSpecialPowerType())
                                  : 0;
        // The number appears from two upwards: three ready shows "3", while one or none leaves the
        // text blank.
        window->setText(ready >= 2 ? UnicodeString().format(u"%d", ready) : UnicodeString(u""));
    }
}
