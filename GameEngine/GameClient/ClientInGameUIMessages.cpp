// The in-game interface's transient texts and pictures: the six message lines, the military
// caption, floating text, world animations and the popup message.
#include "GameEngine/GameClient/ClientInGameUI.h"

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Audio/Manager/AudioManager.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/DisplayString.h"
#include "GameEngine/GameClient/GUI/WindowLayout.h"
#include "GameEngine/GameClient/GlobalLanguage.h"
#include "GameEngine/GameClient/System/Anim2D.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"

#include <algorithm>

namespace {

// Converts milliseconds to logic frames as ms * 30 / 1000, rounded down: 1000 ms give 30 frames
// and 50 ms give 1.
constexpr int32_t FramesPerSecond = 30;
constexpr int32_t WorldAnimationFadeFrames = 30;
constexpr int32_t MinimumPopupWidth = 50;
constexpr char16_t LineBreak = 10;

// Colours are packed with alpha in the top byte, then red, green and blue: 0x80FF0000 gives 128.
uint32_t alphaOf(Color colour)
{
    return colour >> 24;
}

// The clamp lets fading code pass an alpha below zero: -3 becomes 0 instead of wrapping to nearly
// opaque. With a colour of 0 the result is black at the given alpha, which the draw methods use
// for shadows.
Color withAlpha(Color colour, int32_t alpha)
{
    return (colour & 0x00FFFFFFu) | (static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24);
}

// Components are expected between 0 and 1 and are rounded down, so 0.5 gives 127. The mask does
// not clamp: 1.1 gives 280, of which the low byte 24 remains. The result is fully opaque.
Color argbOf(const RGBColor& colour)
{
    const auto channel = [](float value) {
        return static_cast<uint32_t>(static_cast<int32_t>(value * 255.0f)) & 0xFFu;
    };
    return 0xFF000000u | (channel(colour.red) << 16) | (channel(colour.green) << 8) | channel(colour.blue);
}

} // namespace

// ---- Message lines.

void ClientInGameUI::message(const UnicodeString& text, uint32_t logicFrame)
{
    addMessageText(text, nullptr);
    // Has to follow addMessageText, which shifts the lines and stamps the new one with the current
    // frame. Done earlier, it would stamp the line that is about to move to index 1.
    m_messageLines[0].timestamp = logicFrame;
}

// Index 0 holds the newest line and the last index the oldest. Adding a line drops the oldest,
// even if it has not faded yet.
void ClientInGameUI::addMessageText(const UnicodeString& text, const RGBColor* colour)
{
    // A given colour fills both choices, so the alternation below yields it either way.
    const Color first = colour != nullptr ? argbOf(*colour) : m_data.messageColor1;
    const Color second = colour != nullptr ? argbOf(*colour) : m_data.messageColor2;
    // The shift overwrites this pointer, so the string has to be released first or it would be
    // lost.
    freeDisplayString(m_messageLines[MESSAGE_LINES - 1].displayString);
    // Runs from the end towards the front so that a line is copied before it is overwritten.
    for (int32_t line = MESSAGE_LINES - 1; line > 0; --line)
        m_messageLines[static_cast<std::size_t>(line)] = m_messageLines[static_cast<std::size_t>(line - 1)];
    UIMessageLine& newest = m_messageLines[0];
    newest.fullText = text;
    newest.timestamp = currentFrame();
    newest.displayString = newDisplayString(m_data.messageFont, text);
    // Lines without a colour of their own alternate between the two message colours.
    const UIMessageLine& previous = m_messageLines[1];
    const bool previousExists = !previous.fullText.isEmpty();
    newest.color = previousExists && previous.color != second ? second : first;
}

void ClientInGameUI::updateMessageFading()
{
    // Kept as written: the hold is MessageDelayMS / 30000 frames in integer arithmetic (0 for any
    // delay under 30 s), so a line stays opaque while its age times 0.01 truncates to 0 (100
    // frames) and then fades ever faster.
    const int64_t hold = m_data.messageDelayMS / 30000;
    const int64_t now = currentFrame();
    for (int32_t index = MESSAGE_LINES - 1; index >= 0; --index) {
        UIMessageLine& line = m_messageLines[static_cast<std::size_t>(index)];
        if (line.fullText.isEmpty())
            continue;
        // Signed 64-bit arithmetic makes a timestamp ahead of the current frame give a negative
        // age, which counts as not yet due, instead of a huge one.
        const int64_t age = now - static_cast<int64_t>(line.timestamp);
        if (age <= hold)
            continue;
        const int32_t alpha =
            static_cast<int32_t>(alphaOf(line.color)) - static_cast<int32_t>(static_cast<double>(age) * 0.01);
        // The reduced alpha is stored, so the losses add up. With no hold and one update a frame,
        // a line starting at 255 loses 1 a frame from age 100 and 2 from age 200, and is gone at
        // age 277.
        line.color = withAlpha(line.color, alpha);
        if (alpha <= 0) {
            // The slot is emptied where it stands and the others do not move up; drawing and
            // fading both skip an empty slot.
            line.fullText.clear();
            freeDisplayString(line.displayString);
            line.timestamp = 0;
        }
    }
}

void ClientInGameUI::drawMessageLines()
{
    // Switching messages off only stops the drawing; lines are still added and still fade.
    if (!m_messagesOn)
        return;
    int32_t y = m_data.messagePosition.y;
    // Drawn from the oldest down to the newest, so the newest is at the bottom. An empty slot does
    // not advance y and leaves no gap.
    for (int32_t index = MESSAGE_LINES - 1; index >= 0; --index) {
        const UIMessageLine& line = m_messageLines[static_cast<std::size_t>(index)];
        if (line.displayString == nullptr)
            continue;
        line.displayString->draw(m_data.messagePosition.x, y, line.color,
                                 withAlpha(0, static_cast<int32_t>(alphaOf(line.color))));
        y += lineHeight(line.displayString);
    }
}

void ClientInGameUI::clearMessageLines()
{
    for (UIMessageLine& line : m_messageLines) {
        line.fullText.clear();
        freeDisplayString(line.displayString);
        line.timestamp = 0;
        line.color = 0;
    }
}

// ---- The military caption.

void ClientInGameUI::militarySubtitle(const AsciiString& label, int32_t durationMs, uint32_t logicFrame)
{
    // The old caption goes first, so a label without text or a duration of zero or less still
    // clears the screen. It also resets the end frame, which has to happen before the new end is
    // recorded below.
    removeMilitarySubtitle();
    const UnicodeString text = lookUpText(label);
    if (text.isEmpty() || durationMs <= 0)
        return;
    noteBriefingText(label, false);
    const int32_t start = static_cast<int32_t>(logicFrame);
    // 5000 ms give 150 frames. The product is taken in 64 bits because 32 bits would overflow
    // above about 71 million ms.
    const int32_t end = start + static_cast<int32_t>(static_cast<int64_t>(durationMs) * FramesPerSecond / 1000);
    extendMilitarySubtitleEnd(static_cast<uint32_t>(end));
    // Without a display these defaults leave the configured position unchanged.
    float scale = 1.0f;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    if (TheDisplay != nullptr)
        TheDisplay->computeCenteredLayout(Display::LAYOUT_WIDTH, Display::LAYOUT_HEIGHT, &scale, nullptr, &offsetX,
                                          &offsetY);
    const int32_t delayMs = TheGlobalLanguageData != nullptr ? TheGlobalLanguageData->militaryCaptionDelayMS : 0;
    auto caption = std::make_unique<MilitarySubtitleData>();
    caption->text = text;
    // The position is given in layout units: a y of 100 at scale 1.5 with offset 20 lands on pixel
    // 170.
    caption->position = {static_cast<int32_t>(m_data.militaryCaptionPosition.x * scale + offsetX),
                         static_cast<int32_t>(m_data.militaryCaptionPosition.y * scale + offsetY)};
    // The typing cursor moves from here, while position stays as the left edge to which later
    // lines return.
    caption->cursorPos = caption->position;
    caption->lifetimeEnd = end;
    caption->lastBlinkFrame = start;
    caption->nextLetterFrame = start + static_cast<int32_t>(static_cast<int64_t>(delayMs) * FramesPerSecond / 1000);
    // The first line uses the title font; updateMilitarySubtitle creates the later ones in the
    // normal caption font.
    caption->lines[0] = newDisplayString(m_data.militaryCaptionTitleFont, UnicodeString());
    const RGBAColorInt& c = m_data.militaryCaptionColor;
    caption->color = ((c.alpha & 0xFFu) << 24) | ((c.red & 0xFFu) << 16) | ((c.green & 0xFFu) << 8) | (c.blue & 0xFFu);
    m_militarySubtitle = std::move(caption);
}

// Takes the later of the two frames, so a short text cannot bring forward the end set by a longer
// one.
void ClientInGameUI::extendMilitarySubtitleEnd(uint32_t frame)
{
    m_militarySubtitleEndFrame = std::max(m_militarySubtitleEndFrame, frame);
}

void ClientInGameUI::removeMilitarySubtitle()
{
    if (m_militarySubtitle == nullptr)
        return;
    clearMilitarySubtitleEnd();
    // The strings are raw pointers obtained from newDisplayString, so they are given back while
    // the caption that holds them still exists.
    for (DisplayString*& line : m_militarySubtitle->lines)
        freeDisplayString(line);
    m_militarySubtitle.reset();
}

// Advances the caption by at most one character per call. Past its end it fades instead, and
// neither types nor blinks any more.
void ClientInGameUI::updateMilitarySubtitle()
{
    MilitarySubtitleData* caption = m_militarySubtitle.get();
    if (caption == nullptr)
        return;
    const int32_t now = static_cast<int32_t>(currentFrame());
    // Frozen script time pushes the caption's three deadlines back a frame each frame, so it holds.
    if (isScriptTimeFrozen()) {
        ++caption->lifetimeEnd;
        ++caption->lastBlinkFrame;
        ++caption->nextLetterFrame;
    }
    if (caption->lifetimeEnd < now) {
        // The loss grows with the time past the end and adds up: nothing for 9 frames, then 1 a
        // frame, then 2 from the 20th. Updated once a frame from alpha 255, the caption is removed
        // 76 frames after its end.
        const int32_t alpha = static_cast<int32_t>(alphaOf(caption->color)) -
                              static_cast<int32_t>(static_cast<double>(now - caption->lifetimeEnd) * 0.1);
        if (alpha < 0)
            removeMilitarySubtitle();
        else
            caption->color = withAlpha(caption->color, alpha);
        // After the removal above, caption points to a destroyed object, so nothing below may run.
        return;
    }
    // The cursor block flips once ten frames have passed since the last flip, a third of a second
    // at 30 frames a second.
    if (caption->lastBlinkFrame + 9 < now) {
        caption->lastBlinkFrame = now;
        caption->blinkOn = !caption->blinkOn;
    }
    // The frame has to be passed, not just reached: a speed of 0 types a letter every frame and a
    // speed of 1 every second frame.
    if (caption->nextLetterFrame >= now)
        return;
    const int32_t length = caption->text.getLength();
    if (static_cast<int32_t>(caption->index) >= length)
        return;
    const char16_t character = caption->text.getCharAt(static_cast<int32_t>(caption->index));
    const std::size_t current = caption->lineIndex;
    if (character == LineBreak) {
        // Uses the height of the line being finished, so it has to come before lineIndex moves on;
        // the title line may differ in height from the rest.
        caption->cursorPos.y += lineHeight(caption->lines[current]);
        if (caption->lineIndex + 1 >= MilitarySubtitleData::MAX_LINES) {
            // A fifth line is never started: the rest of the text is not shown.
            caption->index = static_cast<uint32_t>(length);
            caption->nextLetterFrame = caption->lifetimeEnd + 1;
            return;
        }
        ++caption->lineIndex;
        caption->cursorPos.x = caption->position.x;
        caption->lines[caption->lineIndex] = newDisplayString(m_data.militaryCaptionFont, UnicodeString());
        // Shows the block at once at the start of the new line instead of waiting for the next
        // flip.
        caption->blinkOn = true;
        const int32_t delayMs = TheGlobalLanguageData != nullptr ? TheGlobalLanguageData->militaryCaptionDelayMS : 0;
        caption->nextLetterFrame = now + static_cast<int32_t>(static_cast<int64_t>(delayMs) * FramesPerSecond / 1000);
    } else {
        caption->lineTexts[current].concat(character);
        if (DisplayString* line = caption->lines[current]) {
            line->appendChar(character);
            // Measured from the whole line rather than summed letter by letter, so the cursor
            // block sits exactly at the end of the drawn text.
            caption->cursorPos.x = caption->position.x + line->getWidth();
        }
        if (TheAudio != nullptr)
            TheAudio->addAudioEvent(AudioEventRTS(AsciiString("MilitarySubtitlesTyping")));
        // This speed is a number of frames, unlike the caption delay, which is in milliseconds and
        // converted.
        const int32_t speed = TheGlobalLanguageData != nullptr ? TheGlobalLanguageData->militaryCaptionSpeed
                                                               : m_data.militaryCaptionSpeed;
        caption->nextLetterFrame = now + speed;
    }
    ++caption->index;
    // Once the last character is out, the next letter is set beyond the caption's end, so the
    // check above returns early for the rest of its life. Frozen time moves both values together
    // and keeps this true.
    if (static_cast<int32_t>(caption->index) >= length)
        caption->nextLetterFrame = caption->lifetimeEnd + 1;
}

void ClientInGameUI::drawMilitarySubtitle()
{
    const MilitarySubtitleData* caption = m_militarySubtitle.get();
    if (caption == nullptr)
        return;
    const Color shadow = withAlpha(0, static_cast<int32_t>(alphaOf(caption->color)));
    int32_t y = caption->position.y;
    // The bound is inclusive because lineIndex names the line now being typed, not a count.
    for (uint32_t index = 0; index <= caption->lineIndex; ++index) {
        DisplayString* line = caption->lines[index];
        if (line == nullptr)
            continue;
        line->draw(caption->position.x, y, caption->color, shadow);
        y += lineHeight(line);
    }
    if (caption->blinkOn && TheDisplay != nullptr) {
        // The block is as high as the current line and four fifths as wide: 16 pixels for a height
        // of 20. It uses the caption's colour and so fades with the text.
        const int32_t height = lineHeight(caption->lines[caption->lineIndex]);
        TheDisplay->drawFillRect(caption->cursorPos.x, caption->cursorPos.y, static_cast<int32_t>(height * 0.8f),
                                 height, caption->color);
    }
}

// ---- Floating text.

void ClientInGameUI::floatingText(const UnicodeString& text, const Coord3D& position, Color colour, uint32_t startFrame)
{
    FloatingTextData entry;
    entry.color = colour;
    entry.text = text;
    // The list entry holds this string as a raw pointer, so whoever removes the entry has to free
    // the string first.
    entry.displayString = newDisplayString(m_data.messageFont, text);
    entry.position = position;
    // A time-out of 0 counts as not set and becomes 10 frames, so the text does not start fading
    // at once.
    const uint32_t timeOut = m_data.floatingTextTimeOut != 0 ? m_data.floatingTextTimeOut : 10u;
    entry.timeOutFrame = static_cast<int32_t>(startFrame + timeOut);
    m_floatingTexts.push_back(entry);
}

void ClientInGameUI::updateFloatingText()
{
    const uint32_t now = currentFrame();
    // Runs at most once per frame number, so repeated calls within a frame do not speed up the
    // rise or the fade. The first call merely records the frame.
    if (!m_floatingTextFrameSeen || now == m_lastFloatingTextFrame) {
        m_floatingTextFrameSeen = true;
        m_lastFloatingTextFrame = now;
        return;
    }
    m_lastFloatingTextFrame = now;
    for (auto entry = m_floatingTexts.begin(); entry != m_floatingTexts.end();) {
        ++entry->frameCount;
        if (entry->timeOutFrame < static_cast<int32_t>(now)) {
            // The loss grows with the time past the time-out and is stored back. At a rate of 1 it
            // is 1, 2, 3 and so on, so a text at alpha 255 is gone on the 23rd frame.
            const int32_t alpha =
                static_cast<int32_t>(alphaOf(entry->color)) -
                static_cast<int32_t>((static_cast<int32_t>(now) - entry->timeOutFrame) * m_data.floatingTextVanishRate);
            entry->color = withAlpha(entry->color, alpha);
            if (alpha <= 0) {
                freeDisplayString(entry->displayString);
                entry = m_floatingTexts.erase(entry);
                continue;
            }
        }
        ++entry;
    }
}

// Statuses 0 and 1 count as clear and anything higher hides the position. Without a partition
// manager or a local player everything counts as clear, so texts and animations are still drawn.
bool ClientInGameUI::isClearForLocalPlayer(const Coord3D& position) const
{
    const PartitionManager* partition = ThePartitionManager;
    const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    if (partition == nullptr || local == nullptr)
        return true;
    return partition->shroudStatusAtCell(local->getPlayerIndex(), position) <= 1;
}

void ClientInGameUI::drawFloatingText()
{
    View* view = TheTacticalView;
    if (view == nullptr)
        return;
    for (const FloatingTextData& entry : m_floatingTexts) {
        if (entry.displayString == nullptr || !isClearForLocalPlayer(entry.position))
            continue;
        PixelPoint pixel{0, 0};
        // A result other than 0 means that there is no usable screen point, so the text is skipped
        // for this draw but stays in the list.
        if (view->worldToScreen(&entry.position, &pixel) != 0)
            continue;
        // Screen y grows downwards, so subtracting moves the text up: at a speed of 1 it stands 20
        // pixels higher after 20 updates.
        pixel.y -= static_cast<int32_t>(entry.frameCount * m_data.floatingTextMoveUpSpeed);
        int32_t width = 0;
        entry.displayString->getSize(&width, nullptr);
        entry.displayString->draw(pixel.x - width / 2, pixel.y, entry.color,
                                  withAlpha(0, static_cast<int32_t>(alphaOf(entry.color))));
    }
}

void ClientInGameUI::clearFloatingText()
{
    for (FloatingTextData& entry : m_floatingTexts)
        freeDisplayString(entry.displayString);
    m_floatingTexts.clear();
}

// ---- World animations.

void ClientInGameUI::addWorldAnimation(const Anim2DTemplate* animation, const Coord3D& position, int32_t options,
                                       float durationSeconds, float risePerSecond, uint32_t logicFrame)
{
    if (animation == nullptr || durationSeconds <= 0.0f)
        return;
    WorldAnimationData entry;
    entry.anim = std::make_unique<Anim2D>(animation, TheAnim2DCollection);
    entry.position = position;
    // 2.5 seconds starting at frame 1000 expire at frame 1075.
    entry.expireFrame = static_cast<uint32_t>(durationSeconds * FramesPerSecond + static_cast<float>(logicFrame));
    entry.options = options;
    entry.zRisePerSecond = risePerSecond;
    // The entry owns its animation through a unique_ptr and cannot be copied, so it is moved into
    // the list.
    m_worldAnimations.push_back(std::move(entry));
}

// Besides drawing, this expires and raises the animations; they have no separate update. How often
// it is called therefore affects how fast they rise.
void ClientInGameUI::drawWorldAnimations()
{
    const uint32_t now = currentFrame();
    const bool paused = TheGameLogic != nullptr && TheGameLogic->isGamePaused();
    View* view = TheTacticalView;
    for (auto entry = m_worldAnimations.begin(); entry != m_worldAnimations.end();) {
        // While the game is paused, entries neither expire nor rise, but they are still drawn
        // below.
        if (!paused) {
            const bool finished = (entry->options & WorldAnimationData::EXPIRE_ON_FINISH) != 0 &&
                                  (entry->anim->status() & Anim2D::STATUS_COMPLETE) != 0;
            if (now >= entry->expireFrame || finished) {
                entry = m_worldAnimations.erase(entry);
                continue;
            }
            // The rate is per second, so one call adds a thirtieth of it times the frame time
            // scale: 15 a second at scale 1 adds 0.5.
            if (entry->zRisePerSecond != 0.0f)
                entry->position.z += getFrameTimeScale() * entry->zRisePerSecond / FramesPerSecond;
        }
        if (view != nullptr && isClearForLocalPlayer(entry->position)) {
            // Signed, so that an expiry frame already passed gives a negative number rather than a
            // huge unsigned one. With 15 frames left, a fading entry is drawn at half alpha.
            const int64_t left = static_cast<int64_t>(entry->expireFrame) - now;
            if ((entry->options & WorldAnimationData::FADE_ON_EXPIRE) != 0 && left < WorldAnimationFadeFrames)
                entry->anim->setAlpha(static_cast<float>(left) / WorldAnimationFadeFrames);
            PixelPoint pixel{0, 0};
            if (view->worldToScreen(&entry->position, &pixel) == 0) {
                const float zoom = view->getZoom() != 0.0f ? view->getZoom() : 1.0f;
                const int32_t width = static_cast<int32_t>(entry->anim->currentImageWidth() * zoom);
                const int32_t height = static_cast<int32_t>(entry->anim->currentImageHeight() * zoom);
                // Centres the zoomed image on the projected point in both directions.
                entry->anim->drawInRect(pixel.x - width / 2, pixel.y - height / 2, width, height);
            }
        }
        ++entry;
    }
}

void ClientInGameUI::clearWorldAnimations()
{
    // No loop is needed as for floating text: destroying an entry destroys its animation.
    m_worldAnimations.clear();
}

// ---- The popup message.

void ClientInGameUI::showPopupMessage(const AsciiString& label, int32_t xPercent, int32_t yPercent, int32_t width,
                                      Color colour, bool pause, bool pauseMusic)
{
    // Has to come before the new pause: clearing a popup that paused the game resumes it, which
    // would undo the pause set further down.
    clearPopupMessage();
    noteBriefingText(label, false);
    auto popup = std::make_unique<PopupMessageData>();
    popup->message = lookUpText(label);
    const int64_t screenWidth = TheDisplay != nullptr ? TheDisplay->width() : 0;
    const int64_t screenHeight = TheDisplay != nullptr ? TheDisplay->height() : 0;
    // Percentages outside 0 to 100 are pulled to the nearer bound. Multiplying before dividing
    // keeps the precision: 25 percent of 1920 is 480.
    popup->x = static_cast<int32_t>(screenWidth * std::clamp(xPercent, 0, 100) / 100);
    popup->y = static_cast<int32_t>(screenHeight * std::clamp(yPercent, 0, 100) / 100);
    popup->width = std::max(width, MinimumPopupWidth);
    popup->textColor = colour;
    popup->pause = pause;
    popup->pauseMusic = pauseMusic;
    if (pause)
        pauseGame(true, pauseMusic);
    // The move below empties popup, so a plain pointer is kept for the rest. Storing the message
    // first puts it in m_popupMessage before the layout's init runs.
    PopupMessageData* shown = popup.get();
    m_popupMessage = std::move(popup);
    if (TheWindowManager != nullptr) {
        shown->layout = TheWindowManager->loadLayout(AsciiString(PopupMessageLayout));
        if (shown->layout != nullptr)
            shown->layout->runInit(nullptr);
    }
}

void ClientInGameUI::clearPopupMessage()
{
    if (m_popupMessage == nullptr)
        return;
    // Taking the popup out first leaves the member null while the windows are destroyed, so a call
    // back into this method returns at once instead of destroying them twice.
    std::unique_ptr<PopupMessageData> popup = std::move(m_popupMessage);
    if (popup->layout != nullptr) {
        // The popup owns its layout: the windows are destroyed through it before the layout itself
        // is deleted.
        popup->layout->destroyWindows();
        delete popup->layout;
    }
    // Kept as written: the game resumes even when something else paused it meanwhile.
    if (popup->pause)
        pauseGame(false, popup->pauseMusic);
}
