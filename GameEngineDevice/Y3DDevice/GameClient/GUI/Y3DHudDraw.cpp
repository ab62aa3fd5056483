/*
 * Draws the parts of the in-game bar and the map preview: power and experience bars, scheme
 * layers, command grid, help box, video and radar. Each callback measures its window on the screen
 * and reads the current player, scheme or map data on every draw, so nothing has to tell it about
 * changes. What is kept between frames is image pointers and one name key. The images sit in an
 * ImageSet local to each function, and resetHudDrawImages makes all of these sets look their names
 * up again at their next use.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DHudDraw.h"

#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/RTS/Rank.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameClient/ClientInGameUI.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/GUI/ControlBar.h"
#include "GameEngine/GameClient/GUI/GameWindow.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/GameClient/GUI/MapPreviewEntry.h"
#include "GameEngine/GameClient/Input/ControlBarScheme.h"
#include "GameEngine/GameClient/Radar.h"
#include "GameEngine/GameLogic/RTS/GamePlayer.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGameWindow.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

namespace {

// Bumped by resetHudDrawImages: each callback looks its names up again once.
uint32_t imageGeneration = 1;

// N images looked up once per generation.
template <int N>
struct ImageSet {
    const Image* images[N] = {};
    // Starts at 0 while imageGeneration starts at 1, so the first find does the lookup.
    uint32_t generation = 0;

    const Image* const* find(const char* const (&names)[N])
    {
        if (generation != imageGeneration) {
            generation = imageGeneration;
            // Without a window manager the entries become null and the generation still counts as
            // done, so they stay null until the next reset.
            for (int i = 0; i < N; ++i)
                images[i] = TheWindowManager != nullptr ? TheWindowManager->findImage(names[i]) : nullptr;
        }
        return images;
    }
    // Callbacks that size or stack their images test this first, because imageWidth and
    // imageHeight dereference the image without a check.
    bool complete() const
    {
        for (const Image* image : images)
            if (image == nullptr)
                return false;
        return true;
    }
};

struct Rect {
    int32_t x = 0, y = 0, w = 0, h = 0;
};

Rect screenRect(GameWindow* window)
{
    Rect r;
    window->getScreenPosition(&r.x, &r.y);
    window->getSize(&r.w, &r.h);
    return r;
}

int32_t imageWidth(const Image* image)
{
    return image->getImageSize().x;
}
int32_t imageHeight(const Image* image)
{
    return image->getImageSize().y;
}

void drawImage(const Image* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (TheWindowManager != nullptr)
        TheWindowManager->drawImage(image, x1, y1, x2, y2);
}

// The image over (x1, y1)-(x2, y2) with only the part inside the clip rectangle shown.
void drawClipped(const Image* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const IRegion2D& clip)
{
    if (TheDisplay == nullptr)
        return;
    // Clipping is switched off again after the draw, or later images would be cut by the same
    // rectangle. A clip that was active before the call is not put back.
    TheDisplay->setClipRegion(clip);
    drawImage(image, x1, y1, x2, y2);
    TheDisplay->enableClipping(false);
}

// The player the bar shows: the observed one, else the local one.
const Player* shownPlayer()
{
    if (ThePlayerList == nullptr)
        return nullptr;
    // A negative index means nobody is observed. An index that yields no player falls through to
    // the local one.
    if (TheControlBar != nullptr && TheControlBar->getObservedPlayerIndex() >= 0)
        if (const Player* observed = ThePlayerList->getNthPlayer(TheControlBar->getObservedPlayerIndex()))
            return observed;
    return ThePlayerList->getLocalPlayer();
}

// Images stacked from the top edge `first` downwards to `last` (each `height` high), the last one
// clipped to `last`.
void stackDown(const Image* image, int32_t x, int32_t width, int32_t first, int32_t last, int32_t height)
{
    // The height must be above zero, as it divides here; the callers check that. With first 0,
    // last 50 and height 20, two whole images land at 0 and 20, and a third at 40 is cut off at
    // 50. If last is not below first, nothing is drawn.
    const int32_t count = (last - first) / height;
    int32_t y = first;
    for (int32_t k = 0; k < count; ++k, y += height)
        drawImage(image, x, y, x + width, y + height);
    if (y < last)
        drawClipped(image, x, y, x + width, y + height, IRegion2D{{x, y}, {x + width, last}});
}

} // namespace

void resetHudDrawImages()
{
    ++imageGeneration;
}

// Shows production as a row of segments and consumption as a slider, both on the same logarithmic
// scale, so the two can be compared by position.
void Y3DPowerDraw(GameWindow* window, WinInstanceData* instance)
{
    (void)instance;
    static const char* const names[] = {"PowerPointY", "PowerPointR", "PowerPointG", "PowerBarSlider"};
    static ImageSet<4> set;
    const Image* const* images = set.find(names);
    if (window == nullptr || !set.complete() || TheWritableGlobalData == nullptr)
        return;
    const auto* player = gamePlayerOf(shownPlayer());
    if (player == nullptr)
        return;
    const GlobalData& data = *TheWritableGlobalData;
    const int32_t consumption = player->getEnergy().getConsumption();
    const int32_t production = player->getEnergy().getProduction();

    const Image* segment = images[2];
    // The colour depends on the surplus. With a yellow range of 5 and consumption 8, production 7
    // takes images[1], 12 takes images[0] because its surplus of 4 is below the range, and 13
    // takes images[2].
    if (production < consumption)
        segment = images[1];
    else if (production - data.powerBarYellowRange < consumption)
        segment = images[0];

    const Rect r = screenRect(window);
    // The width of one interval in pixels; each interval stands for one more power of the base.
    // With a base of 10 and 4 intervals on a 200 pixel window the scale is 50, so a production of
    // 100 gives log 2 and a length of 100 pixels.
    const float scale = static_cast<float>(r.w) / data.powerBarIntervals;
    const float logBase = std::log10(static_cast<float>(data.powerBarBase));
    // log10(0) has no value: no production draws no bar, no consumption no slider.
    int32_t length = 0;
    // A base of 1 has a logarithm of 0 and would divide by zero, hence the test on logBase. The
    // minimum keeps a large production inside the window.
    if (production > 0 && logBase > 0.0f)
        length = std::min(static_cast<int32_t>(std::log10(static_cast<float>(production)) / logBase * scale), r.w);

    bool reachedEdge = false;
    const int32_t segmentWidth = imageWidth(segment);
    if (length > 0 && segmentWidth > 0) {
        const int32_t count = length / segmentWidth;
        int32_t x = r.x;
        for (int32_t k = 0; k < count; ++k, x += segmentWidth)
            drawImage(segment, x, r.y, x + segmentWidth, r.y + r.h);
        // One more segment follows the whole ones, clipped at the window's right edge and not at
        // the length, so the bar is made of full segments: a length of 100 with segments 30 wide
        // reaches 120.
        if (x < r.x + r.w) {
            drawClipped(segment, x, r.y, x + segmentWidth, r.y + r.h, IRegion2D{{x, r.y}, {r.x + r.w, r.y + r.h}});
            x += segmentWidth;
        }
        reachedEdge = x >= r.x + r.w;
    }

    if (consumption <= 0 || !(logBase > 0.0f))
        return;
    // The logarithm of 1 is 0, which would put the slider at the very start. Using 1.5 gives it a
    // small visible offset, about 8 pixels at a scale of 50 with base 10.
    const float used = consumption == 1 ? 1.5f : static_cast<float>(consumption);
    const float sliderAt = std::log10(used) / logBase * scale;
    // A slider less than a pixel from the start is left out when there is no bar or the bar fills
    // the window.
    if (sliderAt < 1.0f && (length <= 0 || reachedEdge))
        return;
    const Image* slider = images[3];
    const int32_t w = imageWidth(slider);
    const int32_t h = imageHeight(slider);
    const int32_t s = static_cast<int32_t>(sliderAt);
    // The slider is centred on its position, or set against the right edge once the position
    // reaches the window's width. The clamp below keeps it from sticking out on the left.
    int32_t left = s < r.w ? r.x + s - w / 2 : r.x + r.w - w;
    if (left < r.x)
        left = r.x;
    drawImage(slider, left, r.y + r.h - h, left + w, r.y + r.h);
}

namespace {

void drawSchemeLayers(bool background)
{
    static uint32_t markerKey = 0;
    // 0 stands for a key not yet resolved, so the name is looked up once and tried again on later
    // draws while there is no key generator. Both layers share the key.
    if (markerKey == 0 && TheNameKeyGenerator != nullptr)
        markerKey = TheNameKeyGenerator->nameToKey("ControlBar.wnd:BackgroundMarker");
    if (TheWindowManager == nullptr || markerKey == 0)
        return;
    GameWindow* marker = TheWindowManager->getWindowById(nullptr, static_cast<int32_t>(markerKey));
    ControlBarSchemeManager* schemes = TheControlBarSchemeManager;
    if (marker == nullptr || schemes == nullptr)
        return;
    ICoord2D now{0, 0};
    marker->getScreenPosition(&now.x, &now.y);
    const ICoord2D stored = background ? TheControlBarSchemeLooks.backgroundMarkerPosition
                                       : TheControlBarSchemeLooks.foregroundMarkerPosition;
    // The layers move with the marker window: if its stored position is (0, 400) and it is now at
    // (0, 450), the scheme is drawn 50 pixels lower.
    const ICoord2D offset{now.x - stored.x, now.y - stored.y};
    if (background)
        schemes->drawBackground(offset);
    else
        schemes->drawForeground(offset);
}

} // namespace

void Y3DCommandBarBackgroundDraw(GameWindow* window, WinInstanceData* instance)
{
    (void)window, (void)instance;
    drawSchemeLayers(true);
}

void Y3DCommandBarForegroundDraw(GameWindow* window, WinInstanceData* instance)
{
    (void)window, (void)instance;
    drawSchemeLayers(false);
}

void Y3DCommandBarGridDraw(GameWindow* window, WinInstanceData* instance)
{
    if (window == nullptr)
        return;
    if ((window->getStatus() & WIN_STATUS_IMAGE) != 0) {
        Y3DGameWinDefaultDraw(window, instance);
        return;
    }
    const Color colour = TheControlBarSchemeLooks.commandBarBorderColor;
    // The colour is written into the window's enabled look before the default draw, which takes
    // the outline from there, so outline and grid lines match.
    window->setEnabledBorderColor(0, colour);
    Y3DGameWinDefaultDraw(window, instance);
    if (TheWindowManager == nullptr)
        return;
    const Rect r = screenRect(window);
    // Each pass draws one horizontal and one vertical line at the same fraction, which makes three
    // by three cells. A 100 pixel side is divided at 33 and 66.
    for (const float at : {0.33f, 0.66f}) {
        const int32_t y = r.y + static_cast<int32_t>(static_cast<float>(r.h) * at);
        const int32_t x = r.x + static_cast<int32_t>(static_cast<float>(r.w) * at);
        TheWindowManager->drawLine(colour, 1.0f, r.x, y, r.x + r.w, y);
        TheWindowManager->drawLine(colour, 1.0f, x, r.y, x, r.y + r.h);
    }
}

void Y3DCommandBarGenExpDraw(GameWindow* window, WinInstanceData* instance)
{
    (void)instance;
    static const char* const names[] = {"GenExpBarTop1", "GenExpBarBottom1", "GenExpBar1"};
    static ImageSet<3> set;
    const Image* const* images = set.find(names);
    if (window == nullptr || !set.complete() || ThePlayerList == nullptr)
        return;
    const Player* local = ThePlayerList->getLocalPlayer();
    // The player is fetched by the local player's index. Unlike the power bar, this one does not
    // follow an observed player.
    const GamePlayer* player = local != nullptr ? ThePlayerList->playerAt(local->getPlayerIndex()) : nullptr;
    if (player == nullptr || !player->isInPlay())
        return;
    const int32_t t = imageHeight(images[0]);
    const int32_t b = imageHeight(images[1]);
    const int32_t m = imageHeight(images[2]);
    const RankInfo* rank = TheRankInfoStore != nullptr ? TheRankInfoStore->rankInfo(player->getRankLevel()) : nullptr;
    const int32_t rankStart = rank != nullptr ? rank->definition().skillPointsNeeded : 0;
    const int32_t rankSpan = player->getSkillPointsForNextRank() - rankStart;
    // A zero-height image would stack without end; a rank without a span has no progress.
    if (t <= 0 || b <= 0 || m <= 0 || rankSpan <= 0)
        return;
    // Progress counts from the current rank's threshold: 150 points between 100 and 300 give 50 *
    // 100 / 200 = 25 percent. The product is taken in 64 bits so that large point counts do not
    // overflow.
    int32_t percent = static_cast<int32_t>(static_cast<int64_t>(player->getSkillPoints() - rankStart) * 100 / rankSpan);
    if (percent < 1)
        return;
    percent = std::min(percent, 100);
    const Rect r = screenRect(window);
    const int32_t fill = percent * r.h / 100;
    const int32_t bottomTop = r.y + r.h - b;
    const int32_t middleTop = r.y + r.h - t - fill;
    // True when the fill plus the top cap is taller than the bottom cap. With a height of 200,
    // both caps 10 high and 25 percent, fill is 50: the middle runs from 140 to 190, the bottom
    // cap from 190 to 200, and the top cap is laid over the middle from 140 to 150, so it must be
    // drawn after it.
    if (bottomTop > middleTop) {
        stackDown(images[2], r.x, r.w, middleTop, bottomTop, m);
        drawImage(images[1], r.x, bottomTop, r.x + r.w, r.y + r.h);
        drawImage(images[0], r.x, r.y + r.h - fill - t, r.x + r.w, r.y + r.h - fill);
    } else {
        // The fill is too short to show a middle part, so the top cap sits directly on the bottom
        // one.
        drawImage(images[1], r.x, bottomTop, r.x + r.w, r.y + r.h);
        drawImage(images[0], r.x, bottomTop - t, r.x + r.w, bottomTop);
    }
}

void Y3DCommandBarHelpPopupDraw(GameWindow* window, WinInstanceData* instance)
{
    (void)instance;
    static const char* const names[] = {"Helpbox-top", "Helpbox-bottom", "Helpbox-middle"};
    static ImageSet<3> set;
    const Image* const* images = set.find(names);
    if (window == nullptr || !set.complete())
        return;
    const int32_t t = imageHeight(images[0]);
    const int32_t b = imageHeight(images[1]);
    const int32_t m = imageHeight(images[2]);
    if (t <= 0 || b <= 0 || m <= 0)
        return;
    const Rect r = screenRect(window);
    // With room between the caps, the middle image fills exactly that space.
    if (r.h - t - b > 0) {
        stackDown(images[2], r.x, r.w, r.y + t, r.y + r.h - b, m);
        drawImage(images[1], r.x, r.y + r.h - b, r.x + r.w, r.y + r.h);
        drawImage(images[0], r.x, r.y, r.x + r.w, r.y + t);
    } else {
        // In a window too short for both caps the bottom one keeps its place and the top one is
        // stacked on it, reaching above the window: with a height of 30 and caps of 20, the top
        // cap starts 10 pixels above the window.
        drawImage(images[1], r.x, r.y + r.h - b, r.x + r.w, r.y + r.h);
        drawImage(images[0], r.x, r.y + r.h - b - t, r.x + r.w, r.y + r.h - b);
    }
}

void Y3DCommandBarTopDraw(GameWindow* window, WinInstanceData* instance)
{
    (void)window, (void)instance;
}

void Y3DCameoMovieDraw(GameWindow* window, WinInstanceData* instance)
{
    (void)instance;
    ClientInGameUI* ui = ControlBar::clientInterface();
    if (window == nullptr || ui == nullptr || ui->cameoVideoBuffer() == nullptr || TheDisplay == nullptr)
        return;
    const Rect r = screenRect(window);
    TheDisplay->drawVideoBuffer(ui->cameoVideoBuffer(), r.x, r.y, r.x + r.w, r.y + r.h);
}

void Y3DLeftHUDDraw(GameWindow* window, WinInstanceData* instance)
{
    (void)instance;
    if (window == nullptr)
        return;
    const Rect r = screenRect(window);
    ClientInGameUI* ui = ControlBar::clientInterface();
    // A running video replaces the radar, and the return below keeps the radar from being drawn
    // over it.
    if (ui != nullptr && ui->videoBuffer() != nullptr) {
        if (TheDisplay != nullptr)
            TheDisplay->drawVideoBuffer(ui->videoBuffer(), r.x, r.y, r.x + r.w, r.y + r.h);
        return;
    }
    if (TheRadar == nullptr)
        return;
    const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    // A forced radar is drawn even if it is hidden or the local player has none. The inset leaves
    // one pixel free on each side of the window.
    if (TheRadar->isForced() || (!TheRadar->isHidden() && local != nullptr && local->hasRadar()))
        TheRadar->draw(r.x + 1, r.y + 1, r.w - 2, r.h - 2);
}

void Y3DRightHUDDraw(GameWindow* window, WinInstanceData* instance)
{
    if (window != nullptr && (window->getStatus() & WIN_STATUS_IMAGE) != 0)
        Y3DGameWinDefaultDraw(window, instance);
}

namespace {

// The frame images around (L, T)-(R, B).
void drawPreviewFrame(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    static const char* const names[] = {"FrameT",        "FrameB",        "FrameL",        "FrameR",
                                        "FrameCornerUL", "FrameCornerUR", "FrameCornerLL", "FrameCornerLR"};
    static ImageSet<8> set;
    const Image* const* images = set.find(names);
    if (TheDisplay == nullptr)
        return;
    const auto draw = [](const Image* image, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        TheDisplay->drawImage(image, x1, y1, x2, y2, 0xFFFFFFFFu, DRAW_IMAGE_ALPHA);
    };
    // One edge: 5-pixel pieces from `start` while they fit before `end` - 5, then 2-pixel pieces
    // closing the gap; `piece` draws one piece from `at` to `at + length` along the edge.
    const auto edge = [](int32_t start, int32_t end, auto&& piece) {
        // From 0 to 101 the 5-pixel pieces end at 93 and a 2-pixel piece reaches 95. One pixel
        // remains before 96, so the last piece covers 95 to 97. Its extra pixel is hidden by the
        // corner, which starts at 96 and is drawn after the edges.
        int32_t u = start + 3;
        for (; u <= end - 10; u += 5)
            piece(u, 5);
        if ((end - 5) - u > 1) {
            piece(u, 2);
            u += 2;
        }
        if (u < end - 5) {
            u += ((end - 5 - u + 1) / 2) * 2;
            piece(u - 2, 2);
        }
    };
    edge(left, right, [&](int32_t u, int32_t length) {
        draw(images[0], u, top - 2, u + length, top + 3);
        draw(images[1], u, bottom - 5, u + length, bottom);
    });
    edge(top, bottom, [&](int32_t v, int32_t length) {
        draw(images[2], left - 2, v, left + 3, v + length);
        draw(images[3], right - 5, v, right, v + length);
    });
    draw(images[4], left - 2, top - 2, left + 3, top + 3);
    draw(images[5], right - 5, top - 2, right, top + 3);
    draw(images[6], left - 2, bottom - 5, left + 3, bottom);
    draw(images[7], right - 5, bottom - 5, right, bottom);
}

} // namespace

// Fits the map into the window without distorting it, blackens the two strips left over, and then
// draws the preview, the icons and the frame in that order, so that each lies on top of the one
// before.
void Y3DDrawMapPreview(GameWindow* window, WinInstanceData* instance)
{
    if (window == nullptr)
        return;
    const Rect r = screenRect(window);
    // The window's user data must be null or point to a MapPreviewEntry, as the cast cannot check
    // it.
    const auto* entry = static_cast<const MapPreviewEntry*>(window->getUserData());
    // The negated comparisons also catch NaN extents. Past this point both extents are above zero,
    // so the aspect can be divided by.
    if (entry == nullptr || TheDisplay == nullptr || !(entry->extentWidth > 0.0f) || !(entry->extentHeight > 0.0f)) {
        Y3DGameWinDefaultDraw(window, instance);
        drawPreviewFrame(r.x - 1, r.y - 1, r.x + r.w + 1, r.y + r.h + 1);
        return;
    }
    constexpr Color Black = 0xFF000000u;
    constexpr Color Edge = 0xFF323232u;
    const float mapAspect = entry->extentWidth / entry->extentHeight;
    // A window without height gets aspect 0, which selects the first branch and avoids dividing by
    // zero.
    const float windowAspect = r.h > 0 ? static_cast<float>(r.w) / static_cast<float>(r.h) : 0.0f;
    Rect fitted = r;
    if (mapAspect > windowAspect) {
        // The map is wider than the window, so the strips go above and below. An aspect of 2 in a
        // 200 by 201 window gives a height of 100 and a margin of 50.
        fitted.h = static_cast<int32_t>(static_cast<float>(r.w) / mapAspect);
        const int32_t margin = (r.h - fitted.h) / 2;
        fitted.y = r.y + margin;
        TheDisplay->drawFillRect(r.x, r.y, r.w, margin, Black);
        // The lower strip takes whatever is left and not the margin again, so an odd pixel is
        // covered too: 51 pixels in a window 201 high.
        TheDisplay->drawFillRect(r.x, fitted.y + fitted.h, r.w, r.y + r.h - (fitted.y + fitted.h), Black);
        TheDisplay->drawLine(fitted.x, fitted.y, fitted.x + fitted.w, fitted.y, 1.0f, Edge);
        TheDisplay->drawLine(fitted.x, fitted.y + fitted.h, fitted.x + fitted.w, fitted.y + fitted.h, 1.0f, Edge);
    } else {
        // The same fit turned sideways: the map takes the full height and the strips go left and
        // right, the right one taking the odd pixel.
        fitted.w = static_cast<int32_t>(static_cast<float>(r.h) * mapAspect);
        const int32_t margin = (r.w - fitted.w) / 2;
        fitted.x = r.x + margin;
        TheDisplay->drawFillRect(r.x, r.y, margin, r.h, Black);
        TheDisplay->drawFillRect(fitted.x + fitted.w, r.y, r.x + r.w - (fitted.x + fitted.w), r.h, Black);
        TheDisplay->drawLine(fitted.x, fitted.y, fitted.x, fitted.y + fitted.h, 1.0f, Edge);
        TheDisplay->drawLine(fitted.x + fitted.w, fitted.y, fitted.x + fitted.w, fitted.y + fitted.h, 1.0f, Edge);
    }
    const Image* preview = instance != nullptr ? instance->m_enabledDrawData[0].image : nullptr;
    // Without an image to show, the fitted area is filled with the same grey as its border lines.
    if ((window->getStatus() & WIN_STATUS_IMAGE) != 0 && preview != nullptr)
        drawImage(preview, fitted.x, fitted.y, fitted.x + fitted.w, fitted.y + fitted.h);
    else
        TheDisplay->drawFillRect(fitted.x, fitted.y, fitted.w, fitted.h, Edge);

    static const char* const icons[] = {"TecBuilding", "Cash"};
    static ImageSet<2> iconSet;
    const Image* const* iconImages = iconSet.find(icons);
    // Each icon is 15 by 15 pixels with its top left corner on the point. Points count from the
    // window's corner and not from the fitted rectangle, so they must already include the strips.
    // If one icon image is missing, the other kind is still drawn.
    const auto drawIcons = [&](const Image* image, const std::vector<ICoord2D>& points) {
        if (image == nullptr)
            return;
        for (const ICoord2D& point : points)
            drawImage(image, r.x + point.x, r.y + point.y, r.x + point.x + 15, r.y + point.y + 15);
    };
    drawIcons(iconImages[0], entry->techPositions);
    drawIcons(iconImages[1], entry->supplyPositions);
    drawPreviewFrame(r.x - 1, r.y - 1, r.x + r.w + 1, r.y + r.h + 1);
}
