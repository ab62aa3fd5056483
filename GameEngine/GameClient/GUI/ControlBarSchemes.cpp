// The scheme in use of the command bar: choosing it for a side, applying it to the bar's windows,
// its sliding parts and its layers (the records and their reader are in Input/ControlBarScheme.cpp).

#include "GameEngine/Common/RTS/PlayerTemplate.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/GUI/ControlBar.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/GameClient/Input/ControlBarScheme.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"

#include <string>

namespace {

// The name is turned into a key and that key, cast to a signed integer, is the window's id; the
// null first argument names no parent to search under. The result is null while the window manager
// or the key generator does not exist, so callers must check it or pass it to a helper that
// accepts null.
GameWindow* windowNamed(const char* name)
{
    if (TheWindowManager == nullptr || TheNameKeyGenerator == nullptr)
        return nullptr;
    return TheWindowManager->getWindowById(nullptr, static_cast<int32_t>(TheNameKeyGenerator->nameToKey(name)));
}

// UL x scale + offset (less the parent's screen position), size (LR - UL) x scale; truncated.
void placeOnRectangle(GameWindow* window, const ICoord2D& ul, const ICoord2D& lr, const ControlBarSchemeFit& fit)
{
    if (window == nullptr)
        return;
    // With scale 1.5, offset 20 and ul.x 100 the screen x is 170; under a parent standing at
    // screen x 50 the window gets 120. The offset is added after the truncation, so it is never
    // scaled.
    int32_t x = static_cast<int32_t>(static_cast<float>(ul.x) * fit.scaleX) + fit.offsetX;
    int32_t y = static_cast<int32_t>(static_cast<float>(ul.y) * fit.scaleY) + fit.offsetY;
    if (GameWindow* parent = window->getParent()) {
        int32_t px = 0;
        int32_t py = 0;
        parent->getScreenPosition(&px, &py);
        x -= px;
        y -= py;
    }
    window->setPosition(x, y);
    // The size is scaled from the difference of the corners and takes no offset: corners at x 100
    // and 150 give a width of 75 at scale 1.5.
    window->setSize(static_cast<int32_t>(static_cast<float>(lr.x - ul.x) * fit.scaleX),
                    static_cast<int32_t>(static_cast<float>(lr.y - ul.y) * fit.scaleY));
}

// Enabled 0, highlight 0, highlight 1 and disabled 0 from the four images; the enabled images 5 and
// 6 go after each (2 and 3 after the highlight image 1).
void dressFixedButton(GameWindow* window, const Image* const (&images)[4], const ICoord2D& ul, const ICoord2D& lr,
                      const ControlBarSchemeFit& fit)
{
    // A layout that lacks the button is accepted: the null from windowNamed ends the call here,
    // before any image is set.
    if (window == nullptr)
        return;
    const auto clearSideImages = [window](int32_t first) {
        window->setEnabledImage(first, nullptr);
        window->setEnabledImage(first + 1, nullptr);
    };
    window->setEnabledImage(0, images[0]);
    clearSideImages(5);
    window->setHiliteImage(0, images[1]);
    clearSideImages(5);
    window->setHiliteImage(1, images[2]);
    clearSideImages(2);
    window->setDisabledImage(0, images[3]);
    clearSideImages(5);
    placeOnRectangle(window, ul, lr, fit);
}

std::string barName(const char* name)
{
    return std::string("ControlBar.wnd:") + name;
}

} // namespace

ControlBarSchemeFit ControlBarSchemeFit::forReference(const ICoord2D& reference)
{
    // Without a display the returned fit keeps the values it was constructed with.
    ControlBarSchemeFit fit;
    if (TheDisplay != nullptr)
        TheDisplay->computeCenteredLayout(reference.x, reference.y, &fit.scaleX, &fit.scaleY, &fit.offsetX,
                                          &fit.offsetY);
    return fit;
}

// Pushes the whole scheme out in three steps: the control bar's own settings, the shared looks
// record, then the images and rectangles of the named windows. It changes nothing in the scheme
// itself, so it can be run again for the scheme already in use, as chooseForSide does.
void ControlBarScheme::apply() const
{
    if (TheControlBar != nullptr) {
        TheControlBar->setBarStage(ControlBar::BAR_STAGE_FULL);
        TheControlBar->setCommandMarkerImage(commandMarkerImage);
        TheControlBar->setGenArrowImage(genArrow);
    }
    // A reference to the global record, not a copy: the assignments below are what other code
    // reads from TheControlBarSchemeLooks.
    ControlBarSchemeLooks& looks = TheControlBarSchemeLooks;
    looks.queueButtonImage = queueButtonImage;
    looks.rightHUDImage = rightHUDImage;
    looks.buildUpClockColor = buildUpClockColor;
    looks.borderBuildColor = borderBuildColor;
    looks.borderActionColor = borderActionColor;
    looks.borderUpgradeColor = borderUpgradeColor;
    looks.borderSystemColor = borderSystemColor;
    looks.commandBarBorderColor = commandBarBorderColor;
    for (int i = 0; i < 3; ++i) {
        looks.toggleButtonUp[i] = toggleButtonUp[i];
        looks.toggleButtonDown[i] = toggleButtonDown[i];
    }
    // The indices follow the order dressFixedButton uses: 0 is the enabled image and 1 the first
    // highlight image.
    looks.generalButtonEnable = generalButton[0];
    looks.generalButtonHighlight = generalButton[1];
    const ControlBarSchemeFit fit = ControlBarSchemeFit::forReference(screenCreationRes);

    // The string made by barName lives until the end of the full statement, so its c_str() stays
    // valid during the lookup. Storing that pointer in a variable for a later line would leave it
    // dangling.
    dressFixedButton(windowNamed(barName("PopupCommunicator").c_str()), buddyButton, chatUL, chatLR, fit);
    dressFixedButton(windowNamed(barName("ButtonIdleWorker").c_str()), idleWorkerButton, workerUL, workerLR, fit);
    dressFixedButton(windowNamed(barName("ButtonOptions").c_str()), optionsButton, optionsUL, optionsLR, fit);
    dressFixedButton(windowNamed(barName("ButtonPlaceBeacon").c_str()), beaconButton, beaconUL, beaconLR, fit);
    dressFixedButton(windowNamed(barName("ButtonGeneral").c_str()), generalButton, generalUL, generalLR, fit);

    // Only the image changes here; the scheme gives this window no rectangle, so its position and
    // size stay as they are.
    if (GameWindow* expBar = windowNamed(barName("ExpBarForeground").c_str()))
        expBar->setEnabledImage(0, expBarForegroundImage);
    placeOnRectangle(windowNamed(barName("MoneyDisplay").c_str()), moneyUL, moneyLR, fit);
    placeOnRectangle(windowNamed(barName("PowerWindow").c_str()), powerBarUL, powerBarLR, fit);
    placeOnRectangle(windowNamed(barName("ButtonLarge").c_str()), minMaxUL, minMaxLR, fit);
    // This button has just an enabled and a disabled image, so it is dressed by hand instead of
    // through dressFixedButton, which needs four.
    if (GameWindow* warning = windowNamed(barName("WinUAttack").c_str())) {
        warning->setEnabledImage(0, uAttackButton[0]);
        warning->setDisabledImage(0, uAttackButton[1]);
        placeOnRectangle(warning, uAttackUL, uAttackLR, fit);
    }
    // This window belongs to another layout, so its full name is written out instead of going
    // through barName.
    if (GameWindow* promotion = windowNamed("ValdorsExpPoints.wnd:GenExpParent")) {
        promotion->setEnabledImage(0, powerPurchaseImage);
        // The size comes from the image, not from a rectangle of the scheme: an image of 200 by
        // 100 at scale 1.5 gives 300 by 150. Without an image the window keeps its former size,
        // and its position is not touched in either case.
        if (powerPurchaseImage != nullptr) {
            const ICoord2D& size = powerPurchaseImage->getImageSize();
            promotion->setSize(static_cast<int32_t>(static_cast<float>(size.x) * fit.scaleX),
                               static_cast<int32_t>(static_cast<float>(size.y) * fit.scaleY));
        }
    }
}

// Binds the communicator button to the command that fits the kind of game, then picks the scheme
// by the player's side. A null player leaves both the button and the scheme as they were.
void ControlBarSchemeManager::chooseForPlayer(const Player* player)
{
    if (player == nullptr)
        return;
    if (GameWindow* communicator = windowNamed(barName("PopupCommunicator").c_str());
        communicator != nullptr && TheControlBar != nullptr) {
        // A missing recorder counts as a game that is not multiplayer, so the button then gets the
        // briefing history command.
        const bool multiplayer = TheRecorder != nullptr && TheRecorder->isMultiplayer();
        TheControlBar->bindCommandButton(
            communicator,
            TheControlBar->commandButtonByName(multiplayer ? "NonCommand_Communicator" : "NonCommand_BriefingHistory"));
    }
    chooseForSide(player->getSide());
}

void ControlBarSchemeManager::chooseForTemplate(const PlayerTemplate* playerTemplate)
{
    if (playerTemplate != nullptr)
        chooseForSide(playerTemplate->getSide());
}

// Selects a scheme in three stages: the one in use if its side matches, else the best match among
// the loaded schemes, else the one named "Default". If that is missing too, the current scheme
// stays and nothing is applied.
void ControlBarSchemeManager::chooseForSide(const AsciiString& playerSide)
{
    // The same side skips the search but still applies the scheme, so windows whose images or
    // places have changed since are dressed again.
    if (m_current != nullptr && m_current->side == playerSide) {
        m_current->apply();
        return;
    }
    // A player without a side is given the scheme of the side "Observer".
    const AsciiString side = playerSide.isEmpty() ? AsciiString("Observer") : playerSide;
    ControlBarScheme* best = nullptr;
    // Among schemes of the same side, compared without regard to case, the one made for the widest
    // screen wins: widths 800, 1600 and 1024 select 1600. The strict comparison keeps the earlier
    // scheme when widths are equal.
    for (const auto& scheme : m_schemes)
        if (scheme->side.compareNoCase(side.str()) == 0 &&
            (best == nullptr || scheme->screenCreationRes.x > best->screenCreationRes.x))
            best = scheme.get();
    if (best != nullptr) {
        const ControlBarSchemeFit fit = ControlBarSchemeFit::forReference(best->screenCreationRes);
        m_scaleX = fit.scaleX;
        m_scaleY = fit.scaleY;
        m_offset = {fit.offsetX, fit.offsetY};
        // m_current is a plain pointer to a scheme that m_schemes owns, so it must be changed
        // before that scheme is removed from the list.
        m_current = best;
        m_current->apply();
        return;
    }
    if (ControlBarScheme* fallback = findScheme("Default")) {
        m_current = fallback;
        m_current->apply();
    }
}

// Moves each sliding part one frame per call, so the speed depends on how often this is called.
// From x 100 to 40 in 4 frames the part stands at 85, 70, 55 and 40, and the fifth call puts it
// back at 100.
void ControlBarSchemeManager::update()
{
    if (m_current == nullptr)
        return;
    for (const auto& animation : m_current->animations) {
        ControlBarSchemeImage* part = animation->imagePart;
        // A zero duration has to be skipped here because it is the divisor below.
        if (animation->animationKind != ControlBarSchemeAnimation::SLIDE_RIGHT || part == nullptr ||
            animation->duration == 0)
            continue;
        const int32_t duration = static_cast<int32_t>(animation->duration);
        if (animation->currentFrame == duration) {
            part->position = animation->startPos;
            animation->currentFrame = 0;
            continue;
        }
        // The start is taken from the part at the first frame of each round; the reset above
        // restores that same position, so rounds do not drift.
        if (animation->currentFrame == 0)
            animation->startPos = part->position;
        ++animation->currentFrame;
        // Multiplying before dividing keeps the fraction: 60 * 1 / 4 is 15, while 1 / 4 in
        // integers would be 0 and the part would stand still until the last frame. Only x slides.
        part->position.x = animation->startPos.x +
                           (animation->finalPos.x - animation->startPos.x) * animation->currentFrame / duration;
    }
}

// Draws from the higher layer number down to the lower, both included, so lower layers cover
// higher ones. The first number must not be less than the last, or nothing is drawn.
void ControlBarSchemeManager::drawLayers(int32_t first, int32_t last, const ICoord2D& screenOffset) const
{
    if (m_current == nullptr || TheDisplay == nullptr)
        return;
    const int32_t ox = m_offset.x + screenOffset.x;
    const int32_t oy = m_offset.y + screenOffset.y;
    for (int32_t layer = first; layer >= last; --layer)
        for (const auto& part : m_current->layers[layer]) {
            if (part->image == nullptr)
                continue;
            const auto across = [this](int32_t v) { return static_cast<int32_t>(static_cast<float>(v) * m_scaleX); };
            const auto down = [this](int32_t v) { return static_cast<int32_t>(static_cast<float>(v) * m_scaleY); };
            // Both corners are scaled from their full coordinates instead of scaling the size, so
            // neighbouring parts meet. At scale 1.5 a part at 3 with size 3 runs from 4 to 9,
            // where the next part begins; a scaled size would end it at 8 and leave a gap.
            TheDisplay->drawImage(part->image, across(part->position.x) + ox, down(part->position.y) + oy,
                                  across(part->position.x + part->size.x) + ox,
                                  down(part->position.y + part->size.y) + oy, 0xFFFFFFFFu, DRAW_IMAGE_ALPHA);
        }
}

// Layers 5 to 3 go here and 2 to 0 in drawForeground, so whatever the caller draws between the two
// calls lies between these groups.
void ControlBarSchemeManager::drawBackground(const ICoord2D& screenOffset) const
{
    drawLayers(5, 3, screenOffset);
}

void ControlBarSchemeManager::drawForeground(const ICoord2D& screenOffset) const
{
    drawLayers(2, 0, screenOffset);
}

// Covers the schemes of all sides, not just the current one, but only the queue button and right
// HUD images of each.
void ControlBarSchemeManager::preloadTextures() const
{
    if (TheDisplay == nullptr)
        return;
    for (const auto& scheme : m_schemes)
        for (const Image* image : {scheme->queueButtonImage, scheme->rightHUDImage})
            if (image != nullptr)
                TheDisplay->preloadTexture(image->getFilename());
}

ControlBarSchemeLooks TheControlBarSchemeLooks;

void applyControlBarSchemeForPlayer(const Player* player)
{
    if (player == nullptr)
        return;
    // The flag is raised for any non-null player, even when there is no manager to choose a
    // scheme.
    TheControlBarSchemeLooks.chosen = true;
    if (TheControlBarSchemeManager != nullptr)
        TheControlBarSchemeManager->chooseForPlayer(player);
}
