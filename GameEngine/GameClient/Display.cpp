/*
 * Runs the parts of the screen that need no device: a full-screen movie, the linked list of
 * attached views, and the arithmetic that fits layouts to the screen. openMovie takes a stream
 * from TheVideoPlayer and a buffer from createVideoBuffer; update then passes one due frame per
 * call through that buffer, and stopMovie gives both back. Drawing, updating, resetting and
 * deleting views walk the list from m_viewList.
 */
#include "GameEngine/GameClient/Display.h"

#include "GameEngine/Common/GameTextInterface.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/FrameClock.h"
#include "GameEngine/GameClient/ClientInGameUI.h"
#include "GameEngine/GameClient/DisplayString.h"
#include "GameEngine/GameClient/DisplayStringManager.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/GameFont.h"
#include "GameEngine/GameClient/GlobalLanguage.h"
#include "GameEngine/GameClient/Video/VideoPlayer.h"
#include "GameEngine/GameClient/Video/VideoStream.h"
#include "GameEngine/GameClient/View.h"
#include <cmath>

#include <algorithm>
#include <cmath>

namespace {

constexpr float FOUR_BY_THREE = 1.3333334f;
constexpr float WIDEST_ASPECT = 2.4f;

} // namespace

Display::~Display()
{
    stopMovie();
    deleteViews();
    clearSingleton(TheDisplay, this);
}

void Display::playMovie(const AsciiString& name)
{
    openMovie(name, -1, -1);
}

void Display::playMovieWithCopyright(const AsciiString& name, int32_t delayMs, int32_t durationMs)
{
    openMovie(name, delayMs, durationMs);
}

void Display::openMovie(const AsciiString& name, int32_t delayMs, int32_t durationMs)
{
    stopMovie();
    if (TheVideoPlayer == nullptr)
        return;
    m_videoStream = TheVideoPlayer->open(name);
    if (m_videoStream == nullptr)
        return;
    m_currentMovie = name;
    if (delayMs >= 0 || durationMs >= 0) {
        m_copyrightDelayMs = delayMs;
        m_copyrightDurationMs = durationMs;
        m_movieStartMs = currentTimeMs();
    }
    m_videoBuffer = createVideoBuffer();
    // The stream is already stored, so each failure goes through stopMovie to close it. The size
    // tests come before the casts, which would turn a negative size into a huge one.
    if (m_videoBuffer == nullptr || m_videoStream->width() <= 0 || m_videoStream->height() <= 0 ||
        !m_videoBuffer->allocate(static_cast<uint32_t>(m_videoStream->width()),
                                 static_cast<uint32_t>(m_videoStream->height())))
        stopMovie();
}

void Display::stopMovie()
{
    m_videoBuffer.reset();
    if (m_videoStream != nullptr)
        m_videoStream->close();
    m_videoStream = nullptr;
    m_currentMovie.clear();
    releaseCopyrightString();
    m_copyrightDelayMs = -1;
    m_copyrightDurationMs = -1;
}

void Display::releaseCopyrightString()
{
    if (m_copyrightString != nullptr && TheDisplayStringManager != nullptr)
        TheDisplayStringManager->freeDisplayString(m_copyrightString);
    m_copyrightString = nullptr;
}

void Display::update()
{
    if (m_videoStream == nullptr || m_videoBuffer == nullptr || !m_videoStream->isFrameReady())
        return;
    m_videoStream->frameDecompress();
    m_videoStream->frameRender(m_videoBuffer.get());
    // A stream whose file ends early never reaches its header's count: its end counts as the last.
    if (m_videoStream->frameIndex() + 1 != m_videoStream->frameCount() && !m_videoStream->isEndReached()) {
        m_videoStream->frameNext();
        return;
    }
    if (m_copyrightDelayMs < 0 && m_copyrightDurationMs < 0) {
        stopMovie();
        return;
    }
    const uint32_t now = currentTimeMs();
    if (!m_copyrightShown) {
        releaseCopyrightString();
        if (TheDisplayStringManager != nullptr) {
            m_copyrightString = TheDisplayStringManager->newDisplayString();
            if (m_copyrightString != nullptr) {
                if (TheGameText != nullptr)
                    m_copyrightString->setText(TheGameText->lookUp("GUI:NGXCopyright"));
                const GlobalLanguage* language = TheGlobalLanguageData;
                // A font named by the language brings its own size and bold flag; otherwise the
                // line uses bold Courier at 12 points, still scaled when language data exists.
                const bool named = language != nullptr && !language->copyrightFont.name.isEmpty();
                const AsciiString fontName = named ? language->copyrightFont.name : AsciiString("Courier");
                const int32_t size =
                    language != nullptr ? language->scaledPointSize(named ? language->copyrightFont.size : 12) : 12;
                if (TheGameClient != nullptr && TheGameClient->fonts() != nullptr)
                    m_copyrightString->setFont(TheGameClient->fonts()->findOrLoadFont(
                        fontName, size, named ? language->copyrightFont.bold : true));
            }
        }
        m_copyrightShown = true;
        m_copyrightStartMs = now;
    }
    // The last frame stays with the line until the delay from the start has passed.
    if (Os::elapsedMilliseconds(now, m_movieStartMs) <= static_cast<uint32_t>(std::max(m_copyrightDelayMs, 0)))
        return;
    // The duration counts from the line's appearance, not from the end of the delay, and both must
    // have passed. With delay 5000 and duration 3000, a last frame reached at 4000 ms holds until
    // after 7000 ms, one reached at 1000 ms until after 5000 ms. The max keeps -1 from becoming a
    // huge unsigned time.
    if (Os::elapsedMilliseconds(now, m_copyrightStartMs) > static_cast<uint32_t>(std::max(m_copyrightDurationMs, 0))) {
        // Negative times send the next update with a ready frame into the stopMovie branch above;
        // the string stays up until then.
        m_copyrightDelayMs = -1;
        m_copyrightDurationMs = -1;
        m_copyrightShown = false;
        m_movieStartMs = 0;
        m_copyrightStartMs = 0;
    }
}

void Display::reset()
{
    stopMovie();
    for (View* view = m_viewList; view != nullptr; view = view->getNextView())
        view->reset();
}

void Display::draw()
{
    drawViews();
    if (TheGameClient != nullptr && TheGameClient->inGameUI() != nullptr)
        TheGameClient->inGameUI()->draw();
}

void Display::attachView(View* view)
{
    if (view != nullptr)
        m_viewList = view->prependViewToList(m_viewList);
}

View* Display::nextView(const View* view) const
{
    return view != nullptr ? view->getNextView() : nullptr;
}

void Display::drawViews()
{
    for (View* view = m_viewList; view != nullptr; view = view->getNextView())
        view->drawView();
}

void Display::updateViews()
{
    for (View* view = m_viewList; view != nullptr; view = view->getNextView())
        view->updateView();
}

void Display::deleteViews()
{
    while (m_viewList != nullptr) {
        // Read before the delete, as the view cannot be asked afterwards.
        View* next = m_viewList->getNextView();
        delete m_viewList;
        m_viewList = next;
    }
}

void Display::computeCenteredLayout(int32_t refWidth, int32_t refHeight, float* scale, float* scaleY, int32_t* offsetX,
                                    int32_t* offsetY) const
{
    float across = 1.0f;
    float down = 1.0f;
    int32_t left = 0;
    if (refWidth > 0 && refHeight > 0 && width() != 0 && height() != 0) {
        const float sx = float(width()) / float(refWidth);
        const float sy = float(height()) / float(refHeight);
        down = sy;
        // For an 800 x 600 layout, 1280 x 720 gives sx 1.6 and sy 1.2, so across is 1.2 and left
        // is (1280 - 960) / 2 = 160. A 600 x 600 screen gives across 0.75 and down 1, without an
        // offset.
        if (sx > sy) {
            across = sy;
            // Rounded: 1280 - 800 x 1.2f is a hair below 320 in floats.
            left = int32_t(std::lround((float(width()) - float(refWidth) * sy) * 0.5f));
        } else {
            across = sx;
        }
    }
    if (scale != nullptr)
        *scale = across;
    if (scaleY != nullptr)
        *scaleY = down;
    if (offsetX != nullptr)
        *offsetX = left;
    if (offsetY != nullptr)
        *offsetY = 0;
}

bool Display::needsSideMargins() const
{
    if (width() == 0 || height() == 0)
        return false;
    const float w = float(width());
    const float h = float(height());
    if (w / float(LAYOUT_WIDTH) <= h / float(LAYOUT_HEIGHT))
        return false;
    // The cast truncates, so a margin below one whole pixel counts as none: 801 x 600 leaves 0.5 a
    // side and answers false.
    return int32_t((w - h / float(LAYOUT_HEIGHT) * float(LAYOUT_WIDTH)) * 0.5f) > 0;
}

float Display::wideScreenFactor() const
{
    if (width() == 0 || height() == 0)
        return 1.0f;
    // 1920 x 1080 gives about 1.333; the cap keeps the result within 1.8.
    const float aspect = std::min(WIDEST_ASPECT, float(width()) / float(height()));
    return aspect > FOUR_BY_THREE ? aspect / FOUR_BY_THREE : 1.0f;
}

void pixelToNormalized(int32_t x, int32_t y, float* normalizedX, float* normalizedY, int32_t width, int32_t height)
{
    if (normalizedX != nullptr)
        *normalizedX = float(x) * 2.0f / float(width) - 1.0f;
    // Pixel rows grow downwards but normalized y grows upwards: with height 600, y 0 gives 1 and y
    // 600 gives -1.
    if (normalizedY != nullptr)
        *normalizedY = -(float(y) * 2.0f / float(height) - 1.0f);
}

void normalizedToPixel(float normalizedX, float normalizedY, int32_t* x, int32_t* y, int32_t width, int32_t height)
{
    // The cast drops the fraction; 1.0 maps to the width itself, one past the last column.
    if (x != nullptr)
        *x = int32_t((normalizedX + 1.0f) * float(width) * 0.5f);
    if (y != nullptr)
        *y = int32_t((1.0f - normalizedY) * float(height) * 0.5f);
}

void Display::displayModeAt(int32_t index, int32_t* width, int32_t* height, int32_t* depth) const
{
    if (index != 0)
        return;
    if (width != nullptr)
        *width = static_cast<int32_t>(this->width());
    if (height != nullptr)
        *height = static_cast<int32_t>(this->height());
    if (depth != nullptr)
        *depth = static_cast<int32_t>(bitDepth());
}

bool Display::setDisplayMode(uint32_t width, uint32_t height, uint32_t bitDepth, bool windowed)
{
    (void)bitDepth, (void)windowed;
    // Taken before the setters overwrite them, as the view scales by new size over old.
    const uint32_t oldWidth = this->width();
    const uint32_t oldHeight = this->height();
    setWidth(width);
    setHeight(height);
    // An old size of 0 would be a divisor below, so then the view keeps its rectangle.
    if (TheTacticalView == nullptr || oldWidth == 0 || oldHeight == 0)
        return true;
    // From 800 to 1600 across, a view 400 wide at x 200 becomes 800 wide at x 400.
    const auto scaled = [](int32_t value, uint32_t from, uint32_t to) {
        return static_cast<int32_t>(static_cast<float>(value) / static_cast<float>(from) * static_cast<float>(to));
    };
    int32_t x = 0;
    int32_t y = 0;
    TheTacticalView->getScreenPosition(&x, &y);
    TheTacticalView->setWidth(scaled(TheTacticalView->getWidth(), oldWidth, width));
    TheTacticalView->setHeight(scaled(TheTacticalView->getHeight(), oldHeight, height));
    TheTacticalView->setScreenPosition(scaled(x, oldWidth, width), scaled(y, oldHeight, height));
    return true;
}
