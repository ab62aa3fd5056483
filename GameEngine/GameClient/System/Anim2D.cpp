#include "GameEngine/GameClient/System/Anim2D.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/GameClient/GUI/Image.h"

#include <algorithm>
#include <cstddef>
#include <limits>

const char* const Anim2DModeNames[] = {
    "NONE", "ONCE", "ONCE_BACKWARDS", "LOOP", "LOOP_BACKWARDS", "PING_PONG", "PING_PONG_BACKWARDS", nullptr,
};

namespace {

Anim2DDefinition& definitionOf(void* instance)
{
    return *static_cast<Anim2DDefinition*>(instance);
}

void storeInFirstEmptySlot(Anim2DDefinition& animation, const Image* image)
{
    const auto slot = std::find(animation.images.begin(), animation.images.end(), nullptr);
    if (slot == animation.images.end())
        throw ERROR_BAD_INI;
    *slot = image;
}

// "NumberImages n": n empty slots (earlier ones dropped). 0, or more frames than a frame index
// holds, is ERROR_BAD_INI.
void parseNumImages(INI& ini, void* instance, void*, const void*)
{
    const uint32_t count = INI::scanUnsignedToken(ini.nextToken());
    if (count == 0 || count > std::numeric_limits<uint16_t>::max())
        throw ERROR_BAD_INI;
    Anim2DDefinition& animation = definitionOf(instance);
    animation.numFrames = static_cast<uint16_t>(count);
    animation.images.assign(count, nullptr);
}

// "Image name": a known image fills the first empty slot; an unknown name is ignored.
void parseImage(INI& ini, void* instance, void*, const void*)
{
    const Image* image = findDefinition<Image>(DefinitionKind::MAPPED_IMAGE, AsciiString(ini.nextToken()));
    if (image != nullptr)
        storeInFirstEmptySlot(definitionOf(instance), image);
}

// "ImageSequence base": after NumberImages, the images base000, base001 ... one per frame, each of
// which must exist.
void parseImageSequence(INI& ini, void* instance, void*, const void*)
{
    Anim2DDefinition& animation = definitionOf(instance);
    const AsciiString base(ini.nextToken());
    if (animation.numFrames == 0)
        throw ERROR_BAD_INI;
    for (uint32_t frame = 0; frame < animation.numFrames; ++frame) {
        AsciiString name;
        name.format("%s%03d", base.str(), static_cast<int32_t>(frame));
        const Image* image = findDefinition<Image>(DefinitionKind::MAPPED_IMAGE, name);
        if (image == nullptr)
            throw ERROR_BAD_INI;
        storeInFirstEmptySlot(animation, image);
    }
}

void readAnimation(INI& ini, void* store)
{
    static_cast<Anim2DCollection*>(store)->readAnimationBlock(ini);
}

} // namespace

const FieldParse* Anim2DTemplate::getFieldParse()
{
    static const FieldParse table[] = {
        {"NumberImages", parseNumImages, nullptr, 0},
        {"Image", parseImage, nullptr, 0},
        {"ImageSequence", parseImageSequence, nullptr, 0},
        {"AnimationMode", INI::parseNameIndex, Anim2DModeNames, offsetof(Anim2DDefinition, mode)},
        {"AnimationDelay", INI::parseMillisecondsToFramesShort, nullptr, offsetof(Anim2DDefinition, framesBetweenUpdates)},
        {"RandomizeStartFrame", INI::parseBool, nullptr, offsetof(Anim2DDefinition, randomizeStartFrame)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

Anim2DCollection::Anim2DCollection()
{
    installBlockReader("Animation", &readAnimation, this);
}

Anim2DCollection::~Anim2DCollection()
{
    removeBlockReader("Animation", this);
}

Anim2DTemplate* Anim2DCollection::findTemplateByName(const AsciiString& name) const
{
    for (const auto& animation : m_templates)
        if (animation->getName() == name)
            return animation.get();
    return nullptr;
}

Anim2DTemplate* Anim2DCollection::newTemplate(const AsciiString& name)
{
    return m_templates.emplace_back(new Anim2DTemplate(name)).get(); // from the "Anim2DTemplate" pool
}

void Anim2DCollection::readAnimationBlock(INI& ini)
{
    const AsciiString name = ini.nextToken();
    if (findTemplateByName(name) != nullptr) {
        skipBlock(ini, "Animation"); // the first definition of a name stands
        return;
    }
    ini.parseFields(&newTemplate(name)->definition(), Anim2DTemplate::getFieldParse());
}
