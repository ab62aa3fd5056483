#pragma once
// Display (TheDisplay): the device-independent screen of the game client. It knows the screen size,
// colour depth and windowed mode, keeps the list of views drawn on it, and declares the 2D drawing
// through which windows, gadgets and the in-game interface draw in screen pixels. The device
// display implements the drawing; HeadlessDisplay is the display of a run without a window.
//
// Screen coordinates are pixels with (0, 0) at the top left; colours are 0xAARRGGBB. The logic
// calls only isMoviePlaying, and never reads anything that depends on the display.
//
// Main thread.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/GameClient/VideoBuffer.h"

#include <cstdint>
#include <cstdio>
#include <memory>

class DebugDisplay;
class DisplayString;
class GameFont;
class Image;
class VideoStream;
class View;

// How drawImage blends an image with what is on the screen.
enum DrawImageMode : int32_t {
    DRAW_IMAGE_SOLID = 0,     // opaque: no blending
    DRAW_IMAGE_GRAYSCALE = 1, // the image in grey
    DRAW_IMAGE_ALPHA = 2,     // blended by its alpha: every window and gadget
    DRAW_IMAGE_ADDITIVE = 3,  // added to the screen
};

class Display : public SubsystemInterface {
public:
    // The size the window layouts are designed for.
    static constexpr int32_t LAYOUT_WIDTH = 800;
    static constexpr int32_t LAYOUT_HEIGHT = 600;

    Display() = default;
    // Deletes every attached view.
    ~Display() override;

    // Stops any movie, then resets every attached view.
    void reset() override;
    // Draws the views, then the in-game interface over them: every display draws the same frame.
    void draw() override;

    virtual void setWidth(uint32_t width) { m_width = width; }
    virtual void setHeight(uint32_t height) { m_height = height; }
    virtual uint32_t width() const { return m_width; }
    virtual uint32_t height() const { return m_height; }
    virtual void setBitDepth(uint32_t depth) { m_bitDepth = depth; }
    virtual uint32_t bitDepth() const { return m_bitDepth; }
    virtual void setWindowed(bool windowed) { m_windowed = windowed; }
    virtual bool isWindowed() const { return m_windowed; }
    // Changes the display mode; false (nothing changed) when the device refuses it. The base stores
    // the new size and scales the tactical view's rectangle with it (depth and windowed flag are the
    // device's business); a device display calls it once its device has the mode.
    virtual bool setDisplayMode(uint32_t width, uint32_t height, uint32_t bitDepth, bool windowed);
    // The display modes the game offers. The base offers one, the current mode; the outputs stay as
    // they are for an index out of range.
    virtual int32_t displayModeCount() const { return 1; }
    virtual void displayModeAt(int32_t index, int32_t* width, int32_t* height, int32_t* depth) const;

    virtual bool hasSeveralRenderBackends() const { return true; }
    // The device display sets the screen's gamma ramp; the base does nothing.
    virtual void setGamma(float gamma, float brightness, float contrast, bool calibrate)
    {
        (void)gamma, (void)brightness, (void)contrast, (void)calibrate;
    }
    // Three feature flags of the device; the base sets each and answers true.
    virtual bool queryFeatures(bool& first, bool& second, bool& third)
    {
        first = second = third = true;
        return true;
    }
    // Loads every model named in the list file (one name a line; ';' starts a comment line).
    virtual void preloadModelList(const AsciiString& listFile) = 0;

    // ---- views: owned by the display, newest first ----
    virtual void attachView(View* view);
    virtual View* firstView() const { return m_viewList; }
    // The view after `view`; null for a null view.
    virtual View* nextView(const View* view) const;
    virtual void drawViews();
    virtual void updateViews();
    // Deletes every attached view and empties the list.
    virtual void deleteViews();

    // ---- 2D drawing in screen pixels ----
    // A new video buffer in the best pixel format the device has; null when it has none.
    virtual std::unique_ptr<VideoBuffer> createVideoBuffer() = 0;
    // Stores the clip region (lo: left, top; hi: right, bottom) and turns clipping on.
    virtual void setClipRegion(const IRegion2D& region) = 0;
    virtual bool isClippingEnabled() const = 0;
    virtual void enableClipping(bool on) = 0;
    virtual void drawLine2Colours(int32_t x1, int32_t y1, int32_t x2, int32_t y2, float width, uint32_t colour1,
                                  uint32_t colour2) = 0;
    virtual void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, float width, uint32_t colour) = 0;
    // The outline of (x, y)–(x + width, y + height).
    virtual void drawOpenRect(int32_t x, int32_t y, int32_t width, int32_t height, float lineWidth,
                              uint32_t colour) = 0;
    virtual void drawFillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour) = 0;
    // The part of the rectangle swept clockwise from 12 o'clock at `percent` (1..100; other values
    // draw nothing).
    virtual void drawPercentClock(int32_t x, int32_t y, int32_t width, int32_t height, int32_t percent,
                                  uint32_t colour) = 0;
    // The part not yet swept at `percent` (0..99; other values draw nothing).
    virtual void drawRemainingPercentClock(int32_t x, int32_t y, int32_t width, int32_t height, int32_t percent,
                                           uint32_t colour) = 0;
    // The image stretched over (left, top)–(right, bottom), modulated by `colour`; a null image draws
    // nothing. The clip region applies while clipping is on.
    virtual void drawImage(const Image* image, int32_t left, int32_t top, int32_t right, int32_t bottom,
                           uint32_t colour = 0xFFFFFFFFu, DrawImageMode mode = DRAW_IMAGE_ALPHA) = 0;
    // The buffer's current picture over (left, top)–(right, bottom).
    virtual void drawVideoBuffer(VideoBuffer* buffer, int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;

    // ---- full-screen movies ----
    // Opens the movie through the video player into a buffer of its size (createVideoBuffer); a
    // movie that does not open, or whose buffer cannot be made or allocated, leaves none playing.
    virtual void playMovie(const AsciiString& name);
    // As playMovie; at the last frame the copyright line ("GUI:NGXCopyright") appears, the last
    // frame stays until `delayMs` after the start and the line for `durationMs`, then the movie
    // stops at the next update.
    virtual void playMovieWithCopyright(const AsciiString& name, int32_t delayMs, int32_t durationMs);
    virtual void stopMovie();
    virtual bool isMoviePlaying() const { return m_videoStream != nullptr && m_videoBuffer != nullptr; }
    // The movie step, once per client frame: the due frame into the buffer and on to the next; at the
    // last frame the copyright line and the end.
    void update() override;
    const AsciiString& currentMovie() const { return m_currentMovie; }
    VideoBuffer* movieBuffer() const { return m_videoBuffer.get(); }
    // The copyright line while it shows (the device display draws it in each rendered frame).
    DisplayString* copyrightString() const { return m_copyrightString; }
    // The cinematic text near the bottom of the screen in `font`, for `frames` rendered frames.
    virtual void showCinematicText(const UnicodeString& text, GameFont* font, int32_t frames)
    {
        m_cinematicText = text;
        m_cinematicFont = font;
        m_cinematicTextFrames = frames;
    }
    const UnicodeString& cinematicText() const { return m_cinematicText; }
    // The letterbox bars of cinematic scenes (the device display fades them in and out).
    virtual void enableLetterBox(bool on) { m_letterBoxEnabled = on; }
    bool isLetterBoxed() const { return m_letterBoxEnabled; }

    // ---- the debug panel: drawn at the end of each rendered frame while a callback is set ----
    // The callback gets the display's debug panel, the stored data and a null file.
    using DebugDisplayCallback = void (*)(DebugDisplay* panel, void* userData, std::FILE* file);
    virtual void setDebugDisplayCallback(DebugDisplayCallback callback, void* userData = nullptr)
    {
        m_debugCallback = callback;
        m_debugCallbackData = userData;
    }
    virtual DebugDisplayCallback debugDisplayCallback() const { return m_debugCallback; }
    void* debugDisplayCallbackData() const { return m_debugCallbackData; }

    // ---- assets and diagnostics ----
    // A light that grows over `increaseFrames` and fades over `decreaseFrames` (effect lists); the
    // device display ignores a pulse whose inner radius plus radius is below 21.
    virtual void addLightPulse(const Coord3D& position, const RGBColor& colour, float innerRadius, float radius,
                               uint32_t increaseFrames, uint32_t decreaseFrames)
    {
        (void)position, (void)colour, (void)innerRadius, (void)radius, (void)increaseFrames, (void)decreaseFrames;
    }
    virtual void preloadModel(const AsciiString& name) = 0;
    virtual void preloadTexture(const AsciiString& name) = 0;
    virtual void logResourceUse() {}
    // Saves the next presented frame as a numbered picture.
    virtual void takeScreenShot() = 0;
    virtual float averageFps() const = 0;
    virtual int32_t frameDrawCount() const = 0;

    // ---- fitting a layout designed for refWidth × refHeight onto the screen ----
    // Scaled to the screen's height and centred when the screen is wider than the layout, else
    // scaled to its width. Any out may be null. A zero size gives scale 1 and offset 0.
    void computeCenteredLayout(int32_t refWidth, int32_t refHeight, float* scale, float* scaleY, int32_t* offsetX,
                               int32_t* offsetY) const;
    // An 800 × 600 layout scaled to the screen's height leaves margins left and right.
    bool needsSideMargins() const;
    // How much wider than 4:3 the screen is (aspect capped at 2.4); 1 for 4:3 and narrower.
    float wideScreenFactor() const;

private:
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_bitDepth = 0;
    bool m_windowed = false;
    bool m_letterBoxEnabled = false;

protected:
    UnicodeString m_cinematicText;
    GameFont* m_cinematicFont = nullptr;
    int32_t m_cinematicTextFrames = 0;

private:
    void openMovie(const AsciiString& name, int32_t delayMs, int32_t durationMs);
    void releaseCopyrightString();

    std::unique_ptr<VideoBuffer> m_videoBuffer;
    VideoStream* m_videoStream = nullptr; // closed, not deleted
    AsciiString m_currentMovie;
    int32_t m_copyrightDelayMs = -1;    // -1: no copyright line
    int32_t m_copyrightDurationMs = -1; // -1: no copyright line
    uint32_t m_movieStartMs = 0;
    uint32_t m_copyrightStartMs = 0;
    bool m_copyrightShown = false;
    DisplayString* m_copyrightString = nullptr; // from TheDisplayStringManager

    DebugDisplayCallback m_debugCallback = nullptr;
    void* m_debugCallbackData = nullptr;
    View* m_viewList = nullptr;
};

// Pixels to normalised device coordinates (-1..1, y up) of a screen `width` × `height`, and back.
void pixelToNormalized(int32_t x, int32_t y, float* normalizedX, float* normalizedY, int32_t width, int32_t height);
void normalizedToPixel(float normalizedX, float normalizedY, int32_t* x, int32_t* y, int32_t width, int32_t height);
