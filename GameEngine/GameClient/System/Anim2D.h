#pragma once
// 2D animation templates: flip-book animations of mapped images, read from "Animation" blocks of
// "Data\INI\Animation2D.ini". Anim2DTemplate describes one animation (its images, play mode and
// speed); Anim2DCollection owns the templates and, while it exists, reads the "Animation" blocks
// (installBlockReader). Running animations are not kept here.
//
// Main thread, or the thread that loads definitions while the main thread waits.

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/MemoryPoolObject.h"

#include <cstdint>
#include <memory>
#include <vector>

class INI;
class Image;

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

class Anim2DCollection {
public:
    // Installs itself as the reader of "Animation" blocks.
    Anim2DCollection();
    ~Anim2DCollection();
    Anim2DCollection(const Anim2DCollection&) = delete;
    Anim2DCollection& operator=(const Anim2DCollection&) = delete;

    // Exact (case-sensitive) name; null when none.
    Anim2DTemplate* findTemplateByName(const AsciiString& name) const;
    // A new template of that name with the defaults.
    Anim2DTemplate* newTemplate(const AsciiString& name);
    std::size_t getTemplateCount() const { return m_templates.size(); }

    // "Animation <name>": a new name gets a template that receives the block; the block of a name
    // that already has one is skipped to its End.
    void readAnimationBlock(INI& ini);

private:
    std::vector<std::unique_ptr<Anim2DTemplate>> m_templates; // oldest first
};
