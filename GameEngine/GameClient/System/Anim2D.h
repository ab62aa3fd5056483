#pragma once
// 2D animations: flip-book animations of mapped images drawn in screen space, read from "Animation"
// blocks of "Data\INI\Animation2D.ini". Anim2DTemplate describes one animation (its images, play
// mode and speed); Anim2D is one running instance; Anim2DCollection owns the templates, reads the
// "Animation" blocks while it exists (installBlockReader) and advances every instance registered
// with it once per client update (never in render-only frames).
//
// Animation time is counted in logic frames, which the collection reads from the clock its owner
// gives it (the game client's: the game logic's frame). Client-side only: starting frames come from
// the client generator, and nothing here enters the simulation.
//
// Main thread, or the thread that loads definitions while the main thread waits.

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"
#include "GameEngine/Settings/Snapshot.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class Anim2DCollection;
class INI;
class Image;
class Xfer;

// Play modes; their INI names are Anim2DModeNames in this order. Modes 2, 4 and 6 run backwards.
enum Anim2DMode : int32_t {
    ANIM_2D_NONE = 0,
    ANIM_2D_ONCE = 1,
    ANIM_2D_ONCE_BACKWARDS = 2,
    ANIM_2D_LOOP = 3,
    ANIM_2D_LOOP_BACKWARDS = 4,
    ANIM_2D_PING_PONG = 5,
    ANIM_2D_PING_PONG_BACKWARDS = 6,
};
extern const char* const Anim2DModeNames[];

// What an "Animation" block sets.
struct Anim2DDefinition {
    std::vector<const Image*> images; // numFrames slots, null while empty
    uint16_t numFrames = 0;
    uint16_t framesBetweenUpdates = 0; // logic frames between two advances (AnimationDelay)
    int32_t mode = ANIM_2D_LOOP;
    bool randomizeStartFrame = false;
};

class Anim2DTemplate : public MemoryPoolObject {
    MEMORY_POOL_GLUE_WITH_NAME(Anim2DTemplate, "Anim2DTemplate")

public:
    explicit Anim2DTemplate(const AsciiString& name) : m_name(name) {}

    const AsciiString& getName() const { return m_name; }
    // The image of a frame; null for an empty slot or a frame out of range.
    const Image* getFrame(uint16_t frame) const
    {
        return frame < m_definition.images.size() ? m_definition.images[frame] : nullptr;
    }
    uint16_t getNumFrames() const { return m_definition.numFrames; }
    uint16_t getNumFramesBetweenUpdates() const { return m_definition.framesBetweenUpdates; }
    Anim2DMode getAnimMode() const { return static_cast<Anim2DMode>(m_definition.mode); }
    bool isRandomizedStartFrame() const { return m_definition.randomizeStartFrame; }

    Anim2DDefinition& definition() { return m_definition; }

    // Field table of an "Animation" block over an Anim2DDefinition: NumberImages, Image,
    // ImageSequence, AnimationMode, AnimationDelay, RandomizeStartFrame. Bad values are ERROR_BAD_INI.
    static const FieldParse* getFieldParse();

private:
    AsciiString m_name;
    Anim2DDefinition m_definition;
};

// One running animation (pool "Anim2D"). With a collection it is advanced by the collection's
// update; without one it advances itself each time it is drawn. Its owner deletes it.
class Anim2D : public MemoryPoolObject, public Snapshot {
    MEMORY_POOL_GLUE_WITH_NAME(Anim2D, "Anim2D")

public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    // Status bits.
    static constexpr uint8_t STATUS_FROZEN = 0x1;   // no advancing at all
    static constexpr uint8_t STATUS_REVERSED = 0x2; // a ping-pong running backwards
    static constexpr uint8_t STATUS_COMPLETE = 0x4; // a one-shot animation reached its end

    // Starts at a client-random frame when the template asks for one, else at the first frame of
    // its direction. A collection links it at the head of its live list.
    Anim2D(const Anim2DTemplate* animation, Anim2DCollection* collection);
    ~Anim2D() override;
    Anim2D(const Anim2D&) = delete;
    Anim2D& operator=(const Anim2D&) = delete;

    // The current frame's image over (x, y)-(x + width, y + height), white with the alpha in the
    // top byte, alpha-blended (DRAW_IMAGE_ALPHA). Nothing without an image for the frame. An
    // animation without collection then advances itself. Defined in the client library
    // (Anim2DDraw.cpp), which owns the display.
    void drawInRect(int32_t x, int32_t y, int32_t width, int32_t height);
    // Back to the first frame of the direction (the last for the backward modes), now.
    void restart();
    // One advance when it is due (the collection's update calls it).
    void advanceSelf();

    // The size of the current image, 0 without one.
    uint32_t currentImageWidth() const;
    uint32_t currentImageHeight() const;

    const Anim2DTemplate* animationTemplate() const { return m_template; }
    uint16_t currentFrame() const { return m_currentFrame; }
    // Clamped into the played range.
    void setCurrentFrame(uint16_t frame);
    void setMinFrame(uint16_t frame);
    void setMaxFrame(uint16_t frame);
    uint16_t minFrame() const { return m_minFrame; }
    uint16_t maxFrame() const { return m_maxFrame; }
    uint32_t lastUpdateFrame() const { return m_lastUpdateFrame; }
    uint8_t status() const { return m_status; }
    void setStatus(uint8_t bits) { m_status |= bits; }
    void clearStatus(uint8_t bits) { m_status &= static_cast<uint8_t>(~bits); }
    float alpha() const { return m_alpha; }
    void setAlpha(float alpha) { m_alpha = alpha; }

    // ---- Snapshot: version 1, then the frame, the last advance, status, range, delay and alpha.
    // The template is not saved (owners save its name and recreate the animation); a loaded frame
    // outside the template's frames is XFER_STATUS_BAD_VALUE.
    void crc(Xfer& xfer) override { (void)xfer; }
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

private:
    friend class Anim2DCollection;
    uint32_t now() const;

    uint16_t m_currentFrame = 0;
    uint32_t m_lastUpdateFrame = 0;
    const Anim2DTemplate* m_template = nullptr;
    uint8_t m_status = 0;
    uint16_t m_minFrame = 0;
    uint16_t m_maxFrame = 0;
    uint32_t m_framesBetweenUpdates = 0;
    float m_alpha = 1.0f;
    Anim2DCollection* m_collection = nullptr;
    Anim2D* m_older = nullptr;
    Anim2D* m_newer = nullptr;
};

class Anim2DCollection {
public:
    // Installs itself as the reader of "Animation" blocks.
    Anim2DCollection();
    // Live animations belong to their owners; those still linked are unlinked.
    ~Anim2DCollection();
    Anim2DCollection(const Anim2DCollection&) = delete;
    Anim2DCollection& operator=(const Anim2DCollection&) = delete;

    // The logic frame the animations count in; 0 without a clock.
    void setFrameClock(std::function<uint32_t()> clock) { m_clock = std::move(clock); }
    uint32_t now() const { return m_clock ? m_clock() : 0; }
    // Advances every live animation once, newest first (once per client update).
    void update();
    // The newest live animation; older ones follow through their links.
    const Anim2D* newestAnimation() const { return m_newest; }

    // Exact (case-sensitive) name; null when none.
    Anim2DTemplate* findTemplateByName(const AsciiString& name) const;
    // A new template of that name with the defaults.
    Anim2DTemplate* newTemplate(const AsciiString& name);
    std::size_t getTemplateCount() const { return m_templates.size(); }

    // "Animation <name>": a new name gets a template that receives the block; the block of a name
    // that already has one is skipped to its End. A block that leaves its template without frames
    // is ERROR_BAD_INI.
    void readAnimationBlock(INI& ini);

private:
    friend class Anim2D;
    void link(Anim2D& animation);
    void unlink(Anim2D& animation);

    std::vector<std::unique_ptr<Anim2DTemplate>> m_templates; // oldest first
    Anim2D* m_newest = nullptr;
    std::function<uint32_t()> m_clock;
};
