/*
 * Plays timed effects that bring windows onto the screen or take them off. Groups of effects are
 * read from WindowTransition blocks; starting a group builds a fresh effect object for each of its
 * entries, and the handler then steps the group's frame counter once per update, up when coming in
 * and down when reversed. An effect's apply step sets the window's hidden flag and a stage number,
 * and its draw step paints from that stage alone. The handler keeps one current group and at most
 * one pending group, which takes over when the current one has finished.
 */
#include "GameEngine/GameClient/GUI/WindowTransitions.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionStoreRegistration.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/DisplayString.h"
#include "GameEngine/GameClient/DisplayStringManager.h"
#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetStaticText.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/GameLogic/System/LogicNeighbours.h"

#include <algorithm>
#include <cstddef>
#include <strings.h>

// A name's position is the style number the Style field stores, so the order has to match the
// TRANSITION_ values that makeTransition switches on. The null ends the table.
const char* const TransitionStyleNames[] = {
    "FLASH",           "BUTTONFLASH",  "WINFADE",      "WINSCALEUP",  "MAINMENUSCALEUP",       "TYPETEXT",
    "SCREENFADE",      "COUNTUP",      "FULLFADE",     "TEXTONFRAME", "MAINMENUMEDIUMSCALEUP", "MAINMENUSMALLSCALEDOWN",
    "CONTROLBARARROW", "SCORESCALEUP", "REVERSESOUND", nullptr,
};

namespace {

// The alpha byte is left at zero so that whiteAt can put its own there: alpha 0x64 gives
// 0x64FFFFFF.
constexpr Color White = 0x00FFFFFFu;

// White at alpha a.
Color whiteAt(int32_t alpha)
{
    // Without the clamp a value above 255 would spill past the top byte and wrap to a faint
    // colour.
    return static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24 | White;
}

GameWindow* findWindow(const AsciiString& name)
{
    if (TheWindowManager == nullptr || TheNameKeyGenerator == nullptr || name.isEmpty())
        return nullptr;
    // Window ids are the name keys of the full window names, so a lookup by name is a lookup by
    // key.
    return TheWindowManager->getWindowById(nullptr, static_cast<int32_t>(TheNameKeyGenerator->nameToKey(name)));
}

WindowRef refOf(const GameWindow* window)
{
    return window != nullptr && TheWindowManager != nullptr ? TheWindowManager->refOf(window) : WindowRef{};
}

// Effects hold a WindowRef and turn it into a pointer at each use, so callers have to handle null
// at any frame, not just at the start.
GameWindow* resolve(WindowRef ref)
{
    return TheWindowManager != nullptr ? TheWindowManager->resolve(ref) : nullptr;
}

const Image* enabledImage(const GameWindow& window, int32_t index)
{
    return window.getInstanceData()->m_enabledDrawData[index].image;
}

void drawImage(const Image* image, int32_t x, int32_t y, int32_t width, int32_t height, Color colour)
{
    // Callers pass a size, while the display takes the right and bottom edges.
    if (TheDisplay != nullptr && image != nullptr)
        TheDisplay->drawImage(image, x, y, x + width, y + height, colour, DRAW_IMAGE_ALPHA);
}

void fillRect(int32_t x, int32_t y, int32_t width, int32_t height, Color colour)
{
    if (TheDisplay != nullptr)
        TheDisplay->drawFillRect(x, y, width, height, colour);
}

void openRect(int32_t x, int32_t y, int32_t width, int32_t height, Color colour)
{
    if (TheDisplay != nullptr)
        TheDisplay->drawOpenRect(x, y, width, height, 1.0f, colour);
}

// The text a window shows: a static text's own string, else the window's text.
UnicodeString shownText(const GameWindow& window)
{
    return (window.getStyle() & GWS_STATIC_TEXT) != 0 ? staticTextContents(&window) : window.getText();
}

void showText(GameWindow& window, const UnicodeString& text)
{
    if ((window.getStyle() & GWS_STATIC_TEXT) != 0)
        setGadgetText(&window, text);
    else
        window.setText(text);
}

void play(const char* eventName)
{
    playGadgetSound(AsciiString(eventName));
}

// ---- the kinds ----

class FlashTransition final : public Transition {
public:
    // Eight frames: 1 to 7 draw the flash and 8 is the end that applyEnds handles. Both tables in
    // draw are indexed by stage, so their first entries are never read.
    FlashTransition() : Transition(8) {}

    void draw() override
    {
        static constexpr int32_t Outline[] = {0, 0x64, 0x96, 0xC8, 0xFA, 0xFA, 0xFA, 0xFA};
        static constexpr int32_t Fill[] = {0, 0x21, 0x42, 0x63, 0x4B, 0x32, 0x19, 0x0A};
        if (m_stage < 1 || m_stage > 7)
            return;
        openRect(m_x + 1, m_y + 1, m_width - 2, m_height, whiteAt(Outline[m_stage]));
        fillRect(m_x + 1, m_y + 1, m_width - 2, m_height, whiteAt(Fill[m_stage]));
    }

protected:
    void apply(int32_t frame, GameWindow* window) override
    {
        // Cleared first, so the end frames, where the window speaks for itself, draw no flash.
        m_stage = -1;
        if (applyEnds(frame, *window))
            return;
        // For frames 1 to 3 only the flash is seen; from 4 on the window lies under it. Played
        // backwards the same split hides the window once the count is down to 3.
        if (frame >= 1 && frame <= 3) {
            if (frame == 1 && m_forward)
                play("GUIBoarderFadeIn");
            window->hide(true);
            m_stage = frame;
        } else if (frame >= 4 && frame <= 7) {
            window->hide(false);
            m_stage = frame;
        }
    }
};

// Two flashes with a plain button between them: frames 1 to 7, then 8 to 10, then the gradient
// over 11 to 16, ending at 17. While the window is hidden, draw paints the button's pieces itself,
// so the picture does not vanish with the window.
class ButtonFlashTransition final : public Transition {
public:
    ButtonFlashTransition() : Transition(17) {}

    void init(GameWindow* window) override
    {
        m_gradient = TheWindowManager != nullptr ? TheWindowManager->findImage(AsciiString("Gradient")) : nullptr;
        Transition::init(window);
    }

    void draw() override
    {
        const GameWindow* shown = window();
        // The stage is not the frame: stages run 1 to 7, 11 to 16, and 18 for the plain button,
        // with no stage 17.
        if (shown == nullptr || m_stage < 1)
            return;
        const auto outlineAndFill = [this](int32_t outline, int32_t fill) {
            openRect(m_x, m_y, m_width, m_height, whiteAt(outline));
            fillRect(m_x, m_y, m_width, m_height, whiteAt(fill));
        };
        const auto gradient = [this](int32_t alpha) {
            drawImage(m_gradient, m_x, m_y, m_width, m_height, whiteAt(alpha));
        };
        switch (m_stage) {
        case 1: outlineAndFill(0x64, 0x4B); break;
        case 2: outlineAndFill(0x96, 0x96); break;
        case 3: outlineAndFill(0xC8, 0xC8); break;
        case 4:
            drawButton(*shown);
            outlineAndFill(0xFA, 0x96);
            break;
        case 5:
            drawButton(*shown);
            outlineAndFill(0xFA, 0x64);
            break;
        case 6:
            drawButton(*shown);
            outlineAndFill(0xFA, 0x32);
            break;
        case 7:
            drawButton(*shown);
            outlineAndFill(0xFA, 0x0F);
            break;
        case 11:
            if (m_forward)
                drawButton(*shown);
            gradient(0x64);
            break;
        case 12: gradient(0xC8); break;
        case 13:
        case 14:
        case 15:
        case 16: {
            static constexpr int32_t Alpha[] = {0x96, 0x64, 0x32, 0x11};
            // Backwards, stages 13 to 16 fall on frames 14 to 11, where apply has hidden the
            // window, so its picture has to be painted here under the gradient.
            if (!m_forward)
                drawButton(*shown);
            gradient(Alpha[m_stage - 13]);
            break;
        }
        case 18: drawButton(*shown); break;
        default: break;
        }
    }

protected:
    void apply(int32_t frame, GameWindow* window) override
    {
        if (applyEnds(frame, *window)) {
            m_stage = -1;
        } else if (frame >= 1 && frame <= 7) {
            // Coming in, the button is shown (and takes its click) from the first frame that draws
            // its picture: a user clicks what is drawn.
            window->hide(!m_forward || frame < 4);
            // Mirrored so that each flash still runs from its first stage to its last when the
            // frames count down: frame 7 gives stage 1 and frame 1 gives stage 7.
            m_stage = m_forward ? frame : 8 - frame;
            if (frame == 1 && m_forward)
                play("GUIButtonsFadeIn");
        } else if (frame >= 8 && frame <= 10) {
            window->hide(!m_forward);
            m_stage = 18;
        } else if (frame >= 11 && frame <= 16) {
            // Going out, the window stays visible for frames 16 and 15 and is hidden from 14 down.
            window->hide(frame <= 14 && !m_forward);
            // Backwards frame 16 gives 27 - 16 = 11 and frame 11 gives 16.
            m_stage = m_forward ? frame : 27 - frame;
        }
    }

private:
    // The push button's three pieces: the left end, the middle repeated, the right end, opaque.
    void drawButton(const GameWindow& window) const
    {
        const Image* left = enabledImage(window, 0);
        const Image* middle = enabledImage(window, 5);
        const Image* right = enabledImage(window, 6);
        const int32_t leftWidth = left != nullptr ? left->getImageSize().x : 0;
        const int32_t rightWidth = right != nullptr ? right->getImageSize().x : 0;
        drawImage(left, m_x, m_y, leftWidth, m_height, whiteAt(255));
        const int32_t middleEnd = m_x + m_width - rightWidth;
        const int32_t middleWidth = middle != nullptr ? middle->getImageSize().x : 0;
        // An image without width would never move x forward, so the loop needs this test. With 100
        // pixels to fill and a middle 30 wide, the pieces are 30, 30, 30 and 10 wide.
        if (middleWidth > 0)
            for (int32_t x = m_x + leftWidth; x < middleEnd; x += middleWidth)
                drawImage(middle, x, m_y, std::min(middleWidth, middleEnd - x), m_height, whiteAt(255));
        drawImage(right, middleEnd, m_y, rightWidth, m_height, whiteAt(255));
    }

    const Image* m_gradient = nullptr;
};

// Fades the window's first enabled image while the window itself stays hidden; the real window
// takes over at frame 10.
class FadeTransition final : public Transition {
public:
    FadeTransition() : Transition(10) {}

    void draw() override
    {
        // Alpha runs from 25 at stage 1 to 225 at stage 9, and down again when the group plays
        // backwards.
        if (const GameWindow* shown = window(); shown != nullptr && m_stage >= 1 && m_stage <= 9)
            drawImage(enabledImage(*shown, 0), m_x, m_y, m_width, m_height, whiteAt(25 * m_stage));
    }

protected:
    void apply(int32_t frame, GameWindow* window) override
    {
        m_stage = -1;
        if (!applyEnds(frame, *window) && frame >= 1 && frame <= 9) {
            window->hide(true);
            m_stage = frame;
        }
    }
};

// Covers the window with black, swaps its visibility under the cover, then clears the cover again.
class FullFadeTransition final : public Transition {
public:
    FullFadeTransition() : Transition(10) {}

    void draw() override
    {
        if (m_stage < 0 || m_stage > 10)
            return;
        // A ramp up and down: stage 5 gives 5 * 51 = 255, stage 6 gives 4 * 51 = 204, and stage 10
        // is back at 0.
        const int32_t t = m_stage < 6 ? m_stage : 10 - m_stage;
        const uint32_t alpha = static_cast<uint32_t>(std::min(255, t * 51));
        if (alpha == 0)
            return; // nothing to see
        fillRect(m_x, m_y, m_width, m_height, alpha << 24);
        openRect(m_x, m_y, m_width, m_height, alpha << 24 | 0x3C3CB4u);
    }

protected:
    void apply(int32_t frame, GameWindow* window) override
    {
        m_stage = std::clamp(frame, 0, 10);
        // Frame 5 is the one fully opaque stage, so the window appears or disappears there without
        // being seen to jump.
        if (!applyEnds(frame, *window) && frame == 5)
            window->hide(!m_forward);
    }
};

// The window's image growing from its centre; the score screen's kind plays its own sound.
class ScaleUpTransition final : public Transition {
public:
    explicit ScaleUpTransition(const char* sound) : Transition(6), m_sound(sound) {}

    void init(GameWindow* window) override
    {
        // The base call comes first because it fills the position and size the lines below divide
        // up.
        Transition::init(window);
        m_centreX = m_x + m_width / 2;
        m_centreY = m_y + m_height / 2;
        // Whole-number steps: a window 100 wide grows by 16 a stage, reaching 80 at stage 5. The
        // rest is made up at frame 6, when the real window replaces the image.
        m_stepX = m_width / 6;
        m_stepY = m_height / 6;
    }

    void draw() override
    {
        const GameWindow* shown = window();
        if (shown == nullptr || m_stage < 1 || m_stage > 5)
            return;
        const int32_t width = m_stage * m_stepX;
        const int32_t height = m_stage * m_stepY;
        drawImage(enabledImage(*shown, 0), m_centreX - width / 2, m_centreY - height / 2, width, height, whiteAt(255));
    }

protected:
    void apply(int32_t frame, GameWindow* window) override
    {
        m_stage = -1;
        if (!applyEnds(frame, *window) && frame >= 1 && frame <= 5) {
            if (frame == 1 && m_forward)
                play(m_sound);
            // Hidden while the image grows, or the window would show at full size behind it.
            window->hide(true);
            m_stage = frame;
        }
    }

private:
    const char* m_sound;
    int32_t m_centreX = 0;
    int32_t m_centreY = 0;
    int32_t m_stepX = 0;
    int32_t m_stepY = 0;
};

// The main menu's logo growing onto the grow marker.
class MainMenuScaleUpTransition final : public Transition {
public:
    MainMenuScaleUpTransition() : Transition(5) {}

    void init(GameWindow* window) override
    {
        GameWindow* marker = findWindow(AsciiString("MainMenu.wnd:WinGrowMarker"));
        m_marker = refOf(marker);
        if (marker != nullptr && window != nullptr) {
            marker->setEnabledImage(0, window->getInstanceData()->m_disabledDrawData[0].image);
            int32_t wx = 0, wy = 0, mx = 0, my = 0;
            window->getScreenPosition(&wx, &wy);
            marker->getScreenPosition(&mx, &my);
            // Position and size each move a fifth of the way per frame. With the marker 50 to the
            // right the step is 10, so stage 4 is drawn at 40 and the marker itself stands at 50
            // on frame 5.
            m_positionStepX = (mx - wx) / 5;
            m_positionStepY = (my - wy) / 5;
            m_sizeStepX = (marker->getWidth() - window->getWidth()) / 5;
            m_sizeStepY = (marker->getHeight() - window->getHeight()) / 5;
        }
        // Without a marker the base gets no window, which marks the transition finished, so it
        // cannot hold up its group.
        Transition::init(marker != nullptr ? window : nullptr);
    }

    void draw() override
    {
        const GameWindow* marker = resolve(m_marker);
        if (marker == nullptr || m_stage < 1 || m_stage > 4)
            return;
        drawImage(enabledImage(*marker, 0), m_x + m_stage * m_positionStepX, m_y + m_stage * m_positionStepY,
                  m_width + m_stage * m_sizeStepX, m_height + m_stage * m_sizeStepY, whiteAt(255));
    }

protected:
    void apply(int32_t frame, GameWindow* window) override
    {
        GameWindow* marker = resolve(m_marker);
        // The marker may have gone since init; finishing here lets the rest of the group go on.
        if (marker == nullptr) {
            finish();
            return;
        }
        m_stage = -1;
        if (frame == 1)
            play("GUILogoSelect");
        if (frame == 0 && !m_forward) {
            marker->hide(true);
            finish();
        } else if (frame >= 1 && frame <= 4) {
            window->hide(true);
            marker->hide(true);
            m_stage = frame;
        } else if (frame == 5 && m_forward) {
            window->hide(true);
            marker->hide(false);
            finish();
        }
    }

private:
    WindowRef m_marker;
    int32_t m_positionStepX = 0;
    int32_t m_positionStepY = 0;
    int32_t m_sizeStepX = 0;
    int32_t m_sizeStepY = 0;
};

// A main-menu button changing into its companion window (the window's name with a suffix): the
// medium kind grows over 3 frames, the small kind shrinks over 6 and lends the companion its image.
class MainMenuCompanionTransition final : public Transition {
public:
    explicit MainMenuCompanionTransition(bool medium) : Transition(medium ? 3 : 6), m_medium(medium) {}

    void init(GameWindow* window) override
    {
        GameWindow* companion = nullptr;
        if (window != nullptr) {
            // The suffix goes on the full decorated name, so a button X is paired with XMedium or
            // XSmall.
            AsciiString name = window->getInstanceData()->m_decoratedNameString;
            name.concat(m_medium ? "Medium" : "Small");
            companion = findWindow(name);
        }
        m_companion = refOf(companion);
        if (companion != nullptr) {
            // A companion is only ever found when there is a window, so the window can be used
            // here without a test of its own.
            if (!m_medium)
                companion->setEnabledImage(0, enabledImage(*window, 0));
            // The divisor is 3 or 6, as set by the constructor. The steps come out negative when
            // the companion is the smaller window, which makes draw shrink the image.
            m_stepX = (companion->getWidth() - window->getWidth()) / m_frameLength;
            m_stepY = (companion->getHeight() - window->getHeight()) / m_frameLength;
        }
        Transition::init(companion != nullptr ? window : nullptr);
    }

    void reverse() override
    {
        Transition::reverse();
        // Both are hidden at once, before the first backward frame arrives; the shrinking image is
        // then all that is seen until frame 0 shows the window again.
        if (m_medium) {
            if (GameWindow* shown = window())
                shown->hide(true);
            if (GameWindow* companion = resolve(m_companion))
                companion->hide(true);
        }
    }

    void draw() override
    {
        const GameWindow* shown = window();
        if (shown == nullptr || m_stage < 1 || m_stage >= m_frameLength)
            return;
        // Half the growth goes to each side, keeping the image centred. With a step of 20, stage 2
        // gives growX 20: the image starts 20 further left and is 40 wider.
        const int32_t growX = m_stage * m_stepX / 2;
        const int32_t growY = m_stage * m_stepY / 2;
        drawImage(enabledImage(*shown, 0), m_x - growX, m_y - growY, m_width + 2 * growX, m_height + 2 * growY,
                  whiteAt(255));
    }

protected:
    void apply(int32_t frame, GameWindow* window) override
    {
        GameWindow* companion = resolve(m_companion);
        if (companion == nullptr) {
            finish();
            return;
        }
        // Cleared before the branches, so the two end frames leave the picture to the real
        // windows.
        m_stage = -1;
        if (frame == 0 && !m_forward) {
            window->hide(false);
            companion->hide(true);
            finish();
        } else if (frame >= 1 && frame < m_frameLength) {
            if (m_medium && frame == 1 && m_forward)
                play("GUILogoMouseOver");
            window->hide(true);
            companion->hide(true);
            m_stage = frame;
        } else if (frame == m_frameLength && m_forward) {
            window->hide(true);
            companion->hide(false);
            finish();
        }
    }

private:
    bool m_medium;
    WindowRef m_companion;
    int32_t m_stepX = 0;
    int32_t m_stepY = 0;
};

// Types a static text one character a frame on a display string of its own, which it draws while
// the window is hidden. The string is made once in init and given back in the destructor.
class TextTypeTransition final : public Transition {
public:
    static constexpr int32_t MaxLength = 30;

    TextTypeTransition() : Transition(MaxLength) {}
    ~TextTypeTransition() override { giveBackDisplayString(m_typed); }

    void init(GameWindow* window) override
    {
        m_fullText = window != nullptr ? staticTextContents(window) : UnicodeString();
        // One frame per character, at most 30. A longer text is typed up to its 29th character and
        // then appears whole when frame 30 shows the window.
        m_frameLength = std::min(m_fullText.getLength(), MaxLength);
        if (m_typed == nullptr && TheDisplayStringManager != nullptr)
            m_typed = TheDisplayStringManager->newDisplayString();
        if (m_typed != nullptr)
            m_typed->setText(UnicodeString());
        // The length has to be set before this call and an empty text handled after it, since the
        // base hides the window and then clears the finished flag.
        Transition::init(window);
        if (m_frameLength == 0) {
            // Nothing to type: the window shows as it is.
            if (GameWindow* shown = this->window())
                shown->hide(false);
            finish();
        }
    }

    void reverse() override
    {
        Transition::reverse();
        // Backward frames remove one character each, so they have to start from the complete text.
        if (m_typed != nullptr)
            m_typed->setText(m_fullText);
    }

    void draw() override
    {
        GameWindow* shown = window();
        // Stages at or past the length belong to the real window, which is visible by then.
        if (shown == nullptr || m_typed == nullptr || m_stage <= 0 || m_stage >= m_frameLength)
            return;
        const StaticTextData* data = gadgetRecord<StaticTextData>(shown);
        if (m_typed->getFont() != shown->getFont())
            m_typed->setFont(shown->getFont());
        // Wrapping has to be set before the size is read, because the height found here centres
        // the text vertically. A text 80 wide in a window 200 wide starts at 60 when centred, else
        // at 7.
        m_typed->setWordWrap(m_width - 10);
        m_typed->setWordWrapCentered((shown->getStatus() & WIN_STATUS_WRAP_CENTERED) != 0);
        int32_t textWidth = 0;
        int32_t textHeight = 0;
        m_typed->getSize(&textWidth, &textHeight);
        const int32_t x = data != nullptr && data->centeredX ? m_x + (m_width - textWidth) / 2 : m_x + 7;
        const int32_t y = m_y + (m_height - textHeight) / 2;
        m_typed->draw(x, y, shown->getEnabledTextColor(), shown->getEnabledTextBorderColor());
    }

    const UnicodeString& typedText() const
    {
        // The result is a reference, so the case without a display string needs an object that
        // outlives the call.
        static const UnicodeString none;
        return m_typed != nullptr ? m_typed->getText() : none;
    }

protected:
    // No text needs more than 30 frames, so this frame always reaches the end branch in apply,
    // however short the text.
    int32_t skipFrame() const override { return MaxLength; }

    void apply(int32_t frame, GameWindow* window) override
    {
        m_stage = -1;
        if (frame == 0 && !m_forward) {
            window->hide(true);
            finish();
        } else if (frame >= m_frameLength) {
            // Shared by the forward end and by backward frames at the full length; only the
            // forward one finishes the transition.
            window->hide(false);
            if (m_forward) {
                if (m_typed != nullptr)
                    m_typed->setText(m_fullText);
                finish();
            }
        } else if (frame > 0) {
            window->hide(true);
            m_stage = frame;
            play("GUITypeText");
            if (m_typed == nullptr)
                return;
            // The branch holds the frame between 1 and the length minus one, so the index is
            // always inside the text.
            if (m_forward)
                m_typed->appendChar(m_fullText.getCharAt(frame - 1));
            else
                m_typed->removeLastChar();
        }
    }

private:
    UnicodeString m_fullText;
    DisplayString* m_typed = nullptr;
};

// Counts a number up in the window's own text, ending on the exact text it started with. The
// window stays visible while it counts, so draw has nothing to do.
class CountUpTransition final : public Transition {
public:
    static constexpr int32_t MaxFrames = 30;

    CountUpTransition() : Transition(MaxFrames) {}

    void init(GameWindow* window) override
    {
        m_count = 0;
        // A hidden window must not be counted, as the count would show it. The base init is passed
        // over, and a length of 0 keeps the group's end frame from being pushed out.
        if (window == nullptr || window->isHidden()) {
            m_window = refOf(window);
            m_frameLength = 0;
            finish();
            return;
        }
        // Read before the base init, whose frame 0 step overwrites the window's text with "0".
        m_finalText = shownText(*window);
        m_target = leadingNumber(m_finalText);
        // The step grows with the number to keep within 30 frames: 25 takes 25 steps of 1, 2500
        // takes 25 steps of 100, and 29999 takes 29 steps of 1000. Numbers from 30 to 99 divide to
        // 0 frames and are shown at once.
        if (m_target < 30) {
            m_step = 1;
            m_frameLength = std::max(m_target, 0);
        } else if (m_target < 3000) {
            m_step = 100;
            m_frameLength = m_target / 100;
        } else {
            m_step = 1000;
            m_frameLength = m_target > 29999 ? MaxFrames : m_target / 1000;
        }
        Transition::init(window);
        // Has to follow the base init, which hides the window and leaves the transition
        // unfinished.
        if (m_frameLength == 0) {
            // Too small to count: the number shows at once.
            window->hide(false);
            showText(*window, m_finalText);
            finish();
            return;
        }
        showText(*window, UnicodeString(u"0"));
    }

    void reverse() override
    {
        const GameWindow* shown = window();
        // With the window hidden there is nothing to play back, so the transition finishes instead
        // of holding the group.
        if (shown == nullptr || shown->isHidden()) {
            m_frameLength = 0;
            finish();
        } else {
            m_finished = false;
        }
    }

    void skip() override
    {
        if (!m_finished)
            update(MaxFrames);
    }

    void draw() override {}

protected:
    void apply(int32_t frame, GameWindow* window) override
    {
        if (frame > MaxFrames)
            return;
        if (frame == 0 && !m_forward) {
            showText(*window, UnicodeString(u"0"));
            window->hide(true);
            finish();
        } else if (frame == m_frameLength && frame > 0) {
            // The saved text is put back rather than the count. 500000 shows 1000 to 29000 over
            // frames 1 to 29 and jumps to its own text at frame 30, keeping any words after the
            // number.
            window->hide(false);
            showText(*window, m_finalText);
            finish();
        } else if (frame == MaxFrames && m_forward) {
            window->hide(false);
            finish();
        } else if (frame > m_frameLength) {
            window->hide(false);
        } else if (frame > 0) {
            window->hide(false);
            play("GUIScoreScreenTick");
            // The cap keeps the shown count from passing the final number.
            m_count = std::min(m_count + m_step, m_target);
            UnicodeString text;
            text.format(u"%d", m_count);
            showText(*window, text);
        }
    }

private:
    // The integer the text starts with (leading blanks skipped); 0 without one, at most 10^9.
    static int32_t leadingNumber(const UnicodeString& text)
    {
        int32_t index = 0;
        const int32_t length = text.getLength();
        while (index < length && (text.getCharAt(index) == u' ' || text.getCharAt(index) == u'\t'))
            ++index;
        int64_t value = 0;
        // Capping inside the loop keeps the value small enough for the next multiplication,
        // however many digits follow. "  250 units" gives 250; a text that starts with a sign
        // gives 0.
        for (; index < length && text.getCharAt(index) >= u'0' && text.getCharAt(index) <= u'9'; ++index)
            value = std::min<int64_t>(value * 10 + (text.getCharAt(index) - u'0'), 1'000'000'000);
        return static_cast<int32_t>(value);
    }

    UnicodeString m_finalText;
    int32_t m_target = 0;
    int32_t m_step = 1;
    int32_t m_count = 0;
};

// Makes a window appear in a single step, which with a frame delay puts it at a chosen moment of
// the group. A window hidden when the group starts is left hidden.
class TextOnFrameTransition final : public Transition {
public:
    TextOnFrameTransition() : Transition(1) {}

    void init(GameWindow* window) override
    {
        if (window == nullptr || window->isHidden()) {
            // The base init would mark the transition as running and frame 1 would then show the
            // window, so a hidden window ends here.
            m_window = refOf(window);
            m_frameLength = 0;
            finish();
            return;
        }
        m_frameLength = 1;
        Transition::init(window);
    }

    void reverse() override
    {
        Transition::reverse();
        const GameWindow* shown = window();
        // Already out of sight, so there is no backward step to wait for.
        if (shown == nullptr || shown->isHidden()) {
            m_frameLength = 0;
            finish();
        }
    }

    void skip() override
    {
        if (!m_finished)
            update(1);
    }

    void draw() override {}

protected:
    void apply(int32_t frame, GameWindow* window) override { applyEnds(frame, *window); }
};

class ScreenFadeTransition final : public Transition {
public:
    ScreenFadeTransition() : Transition(30) {}

    void init(GameWindow* window) override
    {
        Transition::init(window);
        // The base took the rectangle from the window, if there was one; the fade covers the whole
        // display instead. Without a display the size is 0.
        m_x = m_y = 0;
        m_width = TheDisplay != nullptr ? static_cast<int32_t>(TheDisplay->width()) : 0;
        m_height = TheDisplay != nullptr ? static_cast<int32_t>(TheDisplay->height()) : 0;
    }

    void draw() override
    {
        if (m_stage < 0)
            return;
        const float perStage = 1.0f / 29.0f;
        // Stage 15 gives 131. Stage 30 would come to 263, which the cap brings to 255, so the
        // black is complete at the end.
        const int32_t alpha = std::min(255, static_cast<int32_t>(static_cast<float>(m_stage) * perStage * 255.0f));
        fillRect(m_x, m_y, m_width, m_height, static_cast<uint32_t>(alpha) << 24);
    }

protected:
    // The fade belongs to no window, so an entry whose window is not found still plays.
    bool needsWindow() const override { return false; }

    void apply(int32_t frame, GameWindow*) override
    {
        // The stage stays at 30 after the end, so the black remains for as long as the group is
        // drawn.
        m_stage = std::clamp(frame, 0, 30);
        if (frame == 0 || frame == 30)
            finish();
    }
};

// Drops an arrow from the top of the screen towards the general's button over stages 0 to 15, then
// fades it out over 16 to 22.
class ControlBarArrowTransition final : public Transition {
public:
    ControlBarArrowTransition() : Transition(22) {}

    void init(GameWindow* window) override
    {
        Transition::init(window);
        m_image = TheControlBar != nullptr ? TheControlBar->getGenArrowImage() : nullptr;
        const GameWindow* reference = findWindow(AsciiString("ControlBar.wnd:ButtonGeneral"));
        if (reference == nullptr || m_image == nullptr) {
            // The image doubles as the "can play" flag: cleared here, it makes draw do nothing and
            // apply finish at once.
            m_image = nullptr;
            finish();
            return;
        }
        int32_t rx = 0, ry = 0;
        reference->getScreenPosition(&rx, &ry);
        const ICoord2D& size = m_image->getImageSize();
        // Centred over the button, with the arrow's lower edge 20 pixels from the top at stage 0.
        m_arrowX = rx + reference->getWidth() / 2 - size.x / 2;
        m_arrowY = 20 - size.y;
        // Sixteenths of the button's height on the screen: with ry 480 the step is 30, so the
        // arrow comes to rest 450 below its start.
        m_step = ry / 16;
    }

    void draw() override
    {
        if (m_image == nullptr || m_stage < 0)
            return;
        const ICoord2D& size = m_image->getImageSize();
        if (m_stage <= 15) {
            drawImage(m_image, m_arrowX, m_arrowY + m_stage * m_step, size.x, size.y, whiteAt(255));
            return;
        }
        // Stage 16 is still opaque, stage 19 is at half with alpha 127, and stage 22 is gone.
        const float fading = 1.0f - static_cast<float>(m_stage - 16) / 6.0f;
        const int32_t alpha = std::min(255, static_cast<int32_t>(fading * 255.0f));
        drawImage(m_image, m_arrowX, m_arrowY + 15 * m_step, size.x, size.y, whiteAt(alpha));
    }

protected:
    bool needsWindow() const override { return false; }

    void apply(int32_t frame, GameWindow*) override
    {
        // The base init calls this before the image has been looked up; that early finish is
        // undone by the base itself.
        if (m_image == nullptr) {
            finish();
            return;
        }
        m_stage = std::clamp(frame, 0, 22);
        if (frame == 0 || frame == 22)
            finish();
    }

private:
    const Image* m_image = nullptr;
    int32_t m_arrowX = 0;
    int32_t m_arrowY = 0;
    int32_t m_step = 0;
};

// A sound played as the group reverses; it never holds a group that plays forward.
class ReverseSoundTransition final : public Transition {
public:
    ReverseSoundTransition() : Transition(2) {}

    void init(GameWindow* window) override
    {
        Transition::init(window);
        // Has to follow the base init, which clears the finished flag. Reversing clears it again,
        // and the group then waits for the count to come down to frame 0.
        finish();
    }

    void skip() override
    {
        if (!m_finished)
            update(2);
    }

    void draw() override {}

protected:
    bool needsWindow() const override { return false; }

    void apply(int32_t frame, GameWindow*) override
    {
        if (frame == 1)
            play("GUITransitionFade");
        if ((frame == 0 && !m_forward) || ((frame == 1 || frame == 2) && m_forward))
            finish();
    }
};

} // namespace

// ---- Transition ----

bool Transition::applyEnds(int32_t frame, GameWindow& window)
{
    if (frame == 0 && !m_forward) {
        window.hide(true);
        finish();
        return true;
    }
    if (frame == m_frameLength && m_forward) {
        window.hide(false);
        finish();
        return true;
    }
    return false;
}

GameWindow* Transition::window() const
{
    return resolve(m_window);
}

// Measures the window and puts it in its starting state, ready to play forwards. Derived kinds
// that need the window's text have to save it before calling this.
void Transition::init(GameWindow* window)
{
    m_window = refOf(window);
    m_x = m_y = m_width = m_height = 0;
    if (window != nullptr) {
        window->getScreenPosition(&m_x, &m_y);
        window->getSize(&m_width, &m_height);
    }
    m_stage = -1;
    // Frame 0 is run as if playing backwards, as that is the case in which the kinds hide their
    // window. It also finishes the transition, so the finished flag and the direction are set
    // right afterwards, in this order.
    m_forward = false;
    update(0);
    m_finished = false;
    m_forward = true;
    // A transition without its window would never reach its end frame, and the group would wait
    // for it forever.
    if (needsWindow() && window == nullptr)
        m_finished = true;
}

// The window is resolved anew each frame. If it was destroyed while the group plays, the
// transition ends here, so apply gets a null window only in kinds that need none.
void Transition::update(int32_t frame)
{
    GameWindow* target = window();
    if (target == nullptr && needsWindow()) {
        m_stage = -1;
        m_finished = true;
        return;
    }
    apply(frame, target);
}

// Only the flags change here; the frames run backwards because the group's counter does.
void Transition::reverse()
{
    m_finished = false;
    m_forward = false;
}

// Gives null for a style outside the list. The group code tests for that and treats such an entry
// as finished.
std::unique_ptr<Transition> makeTransition(int32_t style)
{
    switch (style) {
    case TRANSITION_FLASH: return std::make_unique<FlashTransition>();
    case TRANSITION_BUTTON_FLASH: return std::make_unique<ButtonFlashTransition>();
    case TRANSITION_WIN_FADE: return std::make_unique<FadeTransition>();
    case TRANSITION_WIN_SCALE_UP: return std::make_unique<ScaleUpTransition>("GUILogoMouseOver");
    case TRANSITION_MAIN_MENU_SCALE_UP: return std::make_unique<MainMenuScaleUpTransition>();
    case TRANSITION_TYPE_TEXT: return std::make_unique<TextTypeTransition>();
    case TRANSITION_SCREEN_FADE: return std::make_unique<ScreenFadeTransition>();
    case TRANSITION_COUNT_UP: return std::make_unique<CountUpTransition>();
    case TRANSITION_FULL_FADE: return std::make_unique<FullFadeTransition>();
    case TRANSITION_TEXT_ON_FRAME: return std::make_unique<TextOnFrameTransition>();
    case TRANSITION_MAIN_MENU_MEDIUM_SCALE_UP: return std::make_unique<MainMenuCompanionTransition>(true);
    case TRANSITION_MAIN_MENU_SMALL_SCALE_DOWN: return std::make_unique<MainMenuCompanionTransition>(false);
    case TRANSITION_CONTROL_BAR_ARROW: return std::make_unique<ControlBarArrowTransition>();
    case TRANSITION_SCORE_SCALE_UP: return std::make_unique<ScaleUpTransition>("GUIScoreScreenPictures");
    case TRANSITION_REVERSE_SOUND: return std::make_unique<ReverseSoundTransition>();
    default: return nullptr;
    }
}

// ---- groups ----

void TransitionGroup::init()
{
    direction = 1;
    currentFrame = 0;
    for (const auto& entry : windows) {
        entry->windowId =
            TheNameKeyGenerator != nullptr ? static_cast<int32_t>(TheNameKeyGenerator->nameToKey(entry->winName)) : 0;
        GameWindow* window = TheWindowManager != nullptr && TheNameKeyGenerator != nullptr
                                 ? TheWindowManager->getWindowById(nullptr, entry->windowId)
                                 : nullptr;
        entry->startFrame = entry->frameDelay;
        // A new object replaces the one from the last run, so no stage, text or count is carried
        // over.
        entry->transition = makeTransition(entry->style);
        if (entry->transition != nullptr)
            entry->transition->init(window);
    }
}

// Sends the group to its latest end, wherever the forward run had got to. Entries with delay 0 and
// length 8 and with delay 5 and length 10 give frame 15; the next update counts down first, so 14
// is the first frame played.
void TransitionGroup::reverse()
{
    direction = -1;
    currentFrame = 0;
    for (const auto& entry : windows) {
        // The length is read before the entry is reversed, because some kinds set theirs to 0 when
        // their window is hidden.
        const int32_t end = entry->startFrame + (entry->transition != nullptr ? entry->transition->frameLength() : 0);
        currentFrame = std::max(currentFrame, end);
        if (entry->transition != nullptr)
            entry->transition->reverse();
    }
}

void TransitionGroup::skip()
{
    for (const auto& entry : windows)
        if (entry->transition != nullptr)
            entry->transition->skip();
}

bool TransitionGroup::isFinished() const
{
    // A group without entries counts as finished straight away.
    return std::all_of(windows.begin(), windows.end(), [](const auto& entry) {
        return entry->transition == nullptr || entry->transition->isFinished();
    });
}

// ---- the definition block ----

namespace {

// What a Window block says (the entry itself also holds its transition).
struct WindowFields {
    AsciiString winName;
    int32_t style = TRANSITION_FLASH;
    int32_t frameDelay = 0;
};

const FieldParse TransitionWindowFields[] = {
    {"WinName", INI::parseAsciiString, nullptr, offsetof(WindowFields, winName)},
    {"Style", INI::parseNameIndex, TransitionStyleNames, offsetof(WindowFields, style)},
    {"FrameDelay", INI::parseInt, nullptr, offsetof(WindowFields, frameDelay)},
    {nullptr, nullptr, nullptr, 0},
};

void parseTransitionWindow(INI& ini, void* instance, void*, const void*)
{
    WindowFields fields;
    ini.parseFields(&fields, TransitionWindowFields);
    auto entry = std::make_unique<TransitionWindow>();
    entry->winName = fields.winName;
    entry->style = fields.style;
    entry->frameDelay = std::max(fields.frameDelay, 0); // a negative delay counts as none
    // Each Window block appends an entry, and the entries are later updated and drawn in that
    // order.
    static_cast<TransitionGroup*>(instance)->windows.push_back(std::move(entry));
}

const FieldParse TransitionGroupFields[] = {
    {"Window", parseTransitionWindow, nullptr, 0},
    {"FireOnce", INI::parseBool, nullptr, offsetof(TransitionGroup, fireOnce)},
    {nullptr, nullptr, nullptr, 0},
};

void readTransitionGroup(INI& ini, void* store)
{
    static_cast<GameWindowTransitionsHandler*>(store)->readGroupBlock(ini);
}

} // namespace

// ---- the handler ----

GameWindowTransitionsHandler::GameWindowTransitionsHandler()
{
    // The block name leads to readTransitionGroup, which gets this object back as its store
    // pointer. The destructor has to remove the entry, or the registry would keep a pointer to a
    // dead handler.
    installDefinitionStore(this, {{"WindowTransition", &readTransitionGroup}});
}

GameWindowTransitionsHandler::~GameWindowTransitionsHandler()
{
    removeDefinitionStore(this, {"WindowTransition"});
}

// Forgets what is playing but keeps the groups read from the definitions, so a reset needs no new
// reading.
void GameWindowTransitionsHandler::init()
{
    m_current = m_pending = m_drawn = m_previouslyDrawn = nullptr;
}

void GameWindowTransitionsHandler::reset()
{
    init();
}

void GameWindowTransitionsHandler::readGroupBlock(INI& ini)
{
    const AsciiString name(ini.nextToken());
    // A second block with the same name adds its windows to the group already there.
    TransitionGroup* group = findGroup(name);
    if (group == nullptr) {
        // Groups are held by pointer, so the plain pointers to the playing groups stay valid when
        // the list grows.
        m_groups.push_back(std::make_unique<TransitionGroup>());
        group = m_groups.back().get();
        group->name = name;
    }
    ini.parseFields(group, TransitionGroupFields);
}

TransitionGroup* GameWindowTransitionsHandler::findGroup(const AsciiString& name) const
{
    if (name.isEmpty())
        return nullptr;
    for (const auto& group : m_groups)
        if (strcasecmp(group->name.str(), name.str()) == 0)
            return group.get();
    return nullptr;
}

// The order matters: note what is drawn, advance the current group, drop it if it fires once, let
// the pending group in, and last drop a group that has finished going out.
void GameWindowTransitionsHandler::update()
{
    // Compared before m_drawn is replaced. After a change of group the old one is drawn for one
    // more update along with the new one.
    m_previouslyDrawn = m_drawn != m_current ? m_drawn : nullptr;
    m_drawn = m_current;

    if (m_current != nullptr && !m_current->isFinished()) {
        m_current->currentFrame += m_current->direction;
        const int32_t frame = m_current->currentFrame;
        // An entry gets frames only from its start to its end, both included, each counted from
        // its own start: with a delay of 5, group frame 8 is its frame 3.
        for (const auto& entry : m_current->windows)
            if (entry->transition != nullptr && entry->startFrame <= frame &&
                frame <= entry->startFrame + entry->transition->frameLength())
                entry->transition->update(frame - entry->startFrame);
    }
    if (m_current != nullptr && m_current->isFinished() && m_current->fireOnce)
        m_current = nullptr;
    // The new group becomes current here but takes its first step in the next update.
    if (m_pending != nullptr && (m_current == nullptr || m_current->isFinished())) {
        m_current = m_pending;
        m_pending = nullptr;
    }
    // A group that finished forwards stays current, so a later startGroup can still play it out.
    // One that finished backwards has nothing left to play.
    if (m_current != nullptr && m_current->isFinished() && m_current->direction < 0)
        m_current = nullptr;
}

void GameWindowTransitionsHandler::draw()
{
    for (TransitionGroup* group : {m_drawn, m_previouslyDrawn})
        if (group != nullptr)
            for (const auto& entry : group->windows)
                if (entry->transition != nullptr)
                    entry->transition->draw();
}

// An empty name is a request of its own: the current group is played out and nothing follows it. A
// name that matches no group changes nothing.
void GameWindowTransitionsHandler::startGroup(const AsciiString& name, bool immediately)
{
    TransitionGroup* group = findGroup(name);
    if (group == nullptr && !name.isEmpty())
        return; // no such group
    if (immediately) {
        // Skipping brings the old group's transitions to their ends before it is let go, since it
        // gets no more updates.
        if (m_current != nullptr)
            m_current->skip();
        m_current = group;
        if (m_current != nullptr)
            m_current->init();
        return;
    }
    if (m_current != nullptr) {
        // A group that fires once runs on to its forward end, and one already going out must not
        // be sent back to its last frame.
        if (!m_current->fireOnce && m_current->direction > 0)
            m_current->reverse();
        m_pending = group;
        // Prepared while it waits, so its windows are already in their starting state as the old
        // group plays out. A group that was waiting before is simply replaced.
        if (m_pending != nullptr)
            m_pending->init();
        return;
    }
    m_current = group;
    if (m_current != nullptr)
        m_current->init();
}

void GameWindowTransitionsHandler::playGroupBackwards(const AsciiString& name)
{
    TransitionGroup* group = findGroup(name);
    if (group == nullptr)
        return;
    if (group == m_current) {
        m_current->reverse();
        return;
    }
    // A waiting group has not played yet, so there is nothing to play back and it is just dropped.
    if (group == m_pending) {
        m_pending = nullptr;
        return;
    }
    for (TransitionGroup* playing : {m_current, m_pending})
        if (playing != nullptr)
            playing->skip();
    m_current = group;
    // The transitions exist only after init. The skip then brings them to the shown state, and the
    // reverse comes last because it clears the finished flags the skip has set.
    m_current->init();
    m_current->skip();
    m_current->reverse();
    m_pending = nullptr;
}

// Ends a group without playing it out; a group that is neither current nor pending is left alone.
void GameWindowTransitionsHandler::stopGroup(const AsciiString& name, bool skipPending)
{
    TransitionGroup* group = findGroup(name);
    if (group == nullptr)
        return;
    if (group == m_pending) {
        if (skipPending)
            m_pending->skip();
        m_pending = nullptr;
    } else if (group == m_current) {
        m_current->skip();
        // The pending group was prepared when it was queued, so it can take over without another
        // init.
        m_current = m_pending;
        m_pending = nullptr;
    }
}

// Looks at the current group alone. A waiting group normally moves up in the very update that
// finds the current one finished.
bool GameWindowTransitionsHandler::allDone() const
{
    return m_current == nullptr || m_current->isFinished();
}
