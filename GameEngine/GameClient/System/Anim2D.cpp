/*
 * Reads "Animation" blocks into templates and plays them as Anim2D instances. The collection
 * registers itself as the store for these blocks, keeps the templates, and links the instances
 * into a list through pointers held in the instances themselves. Its update walks that list from
 * newest to oldest, and each instance steps its frame once its own delay has passed on the
 * collection's clock. The current frame stays between a minimum and maximum frame, which the
 * setters, the stepping and the check after xfer all rely on.
 */
#include "GameEngine/GameClient/System/Anim2D.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/INI/DefinitionStoreRegistration.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"

#include <algorithm>
#include <cstddef>
#include <limits>

// A name's index is the mode value, so the order must follow the ANIM_2D constants; the null ends
// the list.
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
    // A null entry marks a free slot, so an image beyond the count given by NumberImages, or one
    // that comes before NumberImages, is an error.
    const auto slot = std::find(animation.images.begin(), animation.images.end(), nullptr);
    if (slot == animation.images.end())
        throw ERROR_BAD_INI;
    *slot = image;
}

// "NumberImages n": n empty slots (earlier ones dropped). 0, or more frames than a frame index
// holds, is ERROR_BAD_INI.
void parseNumImages(INI& ini, void* instance, void*, const void*)
{
    // The range is tested before the count is narrowed to 16 bits, where 65536 would turn into 0.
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
    // An ignored name uses up no slot; the next known image takes it. Slots can thus stay null
    // after the block, and users of a frame have to test for that.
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
        // Three digits are a minimum: frame 7 gives base007, frame 1000 gives base1000.
        name.format("%s%03d", base.str(), static_cast<int32_t>(frame));
        const Image* image = findDefinition<Image>(DefinitionKind::MAPPED_IMAGE, name);
        if (image == nullptr)
            throw ERROR_BAD_INI;
        // The sequence needs a free slot for every frame. With NumberImages 3 and one slot already
        // filled by an Image line, the third image of the sequence finds none and throws.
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
        {"AnimationDelay", INI::parseMillisecondsToFramesShort, nullptr,
         offsetof(Anim2DDefinition, framesBetweenUpdates)},
        {"RandomizeStartFrame", INI::parseBool, nullptr, offsetof(Anim2DDefinition, randomizeStartFrame)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

Anim2DCollection::Anim2DCollection()
{
    // The pointer registered here is what readAnimation casts back to this class, so it has to be
    // withdrawn before the collection goes.
    installDefinitionStore(this, {{"Animation", &readAnimation}});
}

Anim2DCollection::~Anim2DCollection()
{
    removeDefinitionStore(this, {"Animation"});
    // Instances may outlive the collection. Unlinking clears their back pointer, so their
    // destructors leave the dead list alone; each call also moves m_newest on, which ends the
    // loop.
    while (m_newest != nullptr)
        unlink(*m_newest);
}

void Anim2DCollection::update()
{
    // The step to m_older reads the instance after its advanceSelf, so advanceSelf must neither
    // unlink nor destroy it.
    for (Anim2D* animation = m_newest; animation != nullptr; animation = animation->m_older)
        animation->advanceSelf();
}

// The instance must not be in a list yet: its old neighbours would keep pointing at it.
void Anim2DCollection::link(Anim2D& animation)
{
    animation.m_collection = this;
    animation.m_newer = nullptr;
    animation.m_older = m_newest;
    if (m_newest != nullptr)
        m_newest->m_newer = &animation;
    m_newest = &animation;
}

void Anim2DCollection::unlink(Anim2D& animation)
{
    if (animation.m_older != nullptr)
        animation.m_older->m_newer = animation.m_newer;
    if (animation.m_newer != nullptr)
        animation.m_newer->m_older = animation.m_older;
    if (m_newest == &animation)
        m_newest = animation.m_older;
    animation.m_older = animation.m_newer = nullptr;
    animation.m_collection = nullptr;
}

Anim2DTemplate* Anim2DCollection::findTemplateByName(const AsciiString& name) const
{
    for (const auto& animation : m_templates)
        if (animation->getName() == name)
            return animation.get();
    return nullptr;
}

// The caller has checked that the name is new; nothing here prevents a duplicate, and the search
// would return only the first.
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
    Anim2DDefinition& definition = newTemplate(name)->definition();
    ini.parseFields(&definition, Anim2DTemplate::getFieldParse());
    // An animation without frames has nothing to show, and every frame range would underflow.
    if (definition.numFrames == 0)
        throw ERROR_BAD_INI;
}

// ---- Anim2D.

namespace {

bool runsBackwards(int32_t mode)
{
    return mode == ANIM_2D_ONCE_BACKWARDS || mode == ANIM_2D_LOOP_BACKWARDS || mode == ANIM_2D_PING_PONG_BACKWARDS;
}

// Relies on the play modes being consecutive values from ANIM_2D_ONCE to
// ANIM_2D_PING_PONG_BACKWARDS.
bool isPlayMode(int32_t mode)
{
    return mode >= ANIM_2D_ONCE && mode <= ANIM_2D_PING_PONG_BACKWARDS;
}

} // namespace

Anim2D::Anim2D(const Anim2DTemplate* animation, Anim2DCollection* collection) : m_template(animation)
{
    const uint16_t frames = animation != nullptr ? animation->getNumFrames() : 0;
    m_maxFrame = frames > 0 ? static_cast<uint16_t>(frames - 1) : 0;
    m_framesBetweenUpdates = animation != nullptr ? animation->getNumFramesBetweenUpdates() : 0;
    // Linking comes before the first call of now, which prefers the clock of the instance's own
    // collection. An instance without frames is linked as well; advanceSelf passes over it.
    if (collection != nullptr)
        collection->link(*this);
    if (frames == 0)
        return;
    bool chosen = true;
    // A random start takes precedence over the mode, even over one that does not play.
    if (animation->isRandomizedStartFrame())
        m_currentFrame = static_cast<uint16_t>(getClientRandomInt(0, frames - 1));
    else if (isPlayMode(animation->getAnimMode()))
        m_currentFrame = runsBackwards(animation->getAnimMode()) ? m_maxFrame : m_minFrame;
    else
        chosen = false;
    m_lastUpdateFrame = chosen ? now() : 0;
}

Anim2D::~Anim2D()
{
    if (m_collection != nullptr)
        m_collection->unlink(*this);
}

uint32_t Anim2D::now() const
{
    // An unlinked instance falls back to the global collection's clock, and to a constant 0 when
    // there is none.
    const Anim2DCollection* clock = m_collection != nullptr ? m_collection : TheAnim2DCollection;
    return clock != nullptr ? clock->now() : 0;
}

void Anim2D::setCurrentFrame(uint16_t frame)
{
    // std::clamp requires minimum <= maximum, which setMinFrame and setMaxFrame preserve.
    m_currentFrame = std::clamp(frame, m_minFrame, m_maxFrame);
}

void Anim2D::setMinFrame(uint16_t frame)
{
    m_minFrame = std::min(frame, m_maxFrame);
    m_currentFrame = std::max(m_currentFrame, m_minFrame);
}

void Anim2D::setMaxFrame(uint16_t frame)
{
    const uint16_t frames = m_template != nullptr ? m_template->getNumFrames() : 0;
    const uint16_t last = frames > 0 ? static_cast<uint16_t>(frames - 1) : 0;
    // The minimum wins over a smaller request. To move a range from 0..3 to 5..8, raise the
    // maximum first: setMinFrame(5) on 0..3 would stop at 3.
    m_maxFrame = std::max(std::min(frame, last), m_minFrame);
    m_currentFrame = std::min(m_currentFrame, m_maxFrame);
}

void Anim2D::restart()
{
    if (m_template == nullptr || !isPlayMode(m_template->getAnimMode()))
        return;
    // The ping-pong direction bit can stay as it is, because a step taken at either end turns the
    // direction when needed.
    m_currentFrame = runsBackwards(m_template->getAnimMode()) ? m_maxFrame : m_minFrame;
    m_lastUpdateFrame = now();
}

void Anim2D::advanceSelf()
{
    if (m_template == nullptr || m_template->getNumFrames() == 0 || (m_status & STATUS_FROZEN) != 0)
        return;
    const uint32_t frame = now();
    // The unsigned difference stays right when the counter wraps: from 0xFFFFFFFE to 1 it is 3.
    // With a delay of 3, a step at frame 10 is followed by one at 13.
    if (frame - m_lastUpdateFrame < m_framesBetweenUpdates)
        return;
    switch (m_template->getAnimMode()) {
    case ANIM_2D_ONCE:
        // Completion is reported one delay after the last frame was reached, so that frame gets
        // its full time on screen.
        if (m_currentFrame >= m_maxFrame) {
            m_status |= STATUS_COMPLETE;
            return;
        }
        ++m_currentFrame;
        break;
    case ANIM_2D_ONCE_BACKWARDS:
        if (m_currentFrame <= m_minFrame) {
            m_status |= STATUS_COMPLETE;
            return;
        }
        --m_currentFrame;
        break;
    case ANIM_2D_LOOP:
        m_currentFrame = m_currentFrame >= m_maxFrame ? m_minFrame : static_cast<uint16_t>(m_currentFrame + 1);
        break;
    case ANIM_2D_LOOP_BACKWARDS:
        m_currentFrame = m_currentFrame > m_minFrame ? static_cast<uint16_t>(m_currentFrame - 1) : m_maxFrame;
        break;
    case ANIM_2D_PING_PONG:
    case ANIM_2D_PING_PONG_BACKWARDS:
        // Both ping-pong modes share this path and differ only in their starting end. The turn
        // steps away at once, so an end is not shown twice: 0..2 runs 0, 1, 2, 1, 0, 1. A range of
        // a single frame stays put while the bit flips.
        if ((m_status & STATUS_REVERSED) == 0) {
            if (m_currentFrame >= m_maxFrame) {
                m_currentFrame = m_currentFrame > m_minFrame ? static_cast<uint16_t>(m_currentFrame - 1) : m_minFrame;
                m_status |= STATUS_REVERSED;
            } else {
                ++m_currentFrame;
            }
        } else if (m_currentFrame <= m_minFrame) {
            m_currentFrame = m_currentFrame < m_maxFrame ? static_cast<uint16_t>(m_currentFrame + 1) : m_maxFrame;
            m_status &= static_cast<uint8_t>(~STATUS_REVERSED);
        } else {
            --m_currentFrame;
        }
        break;
    default: return; // NONE and unknown modes stand still
    }
    // Counts from the current frame, not from when the step was due, so a late update makes one
    // step and does not catch up.
    m_lastUpdateFrame = frame;
}

uint32_t Anim2D::currentImageWidth() const
{
    const Image* image = m_template != nullptr ? m_template->getFrame(m_currentFrame) : nullptr;
    // A negative size becomes 0 here; cast directly, it would turn into a huge unsigned width.
    return image != nullptr ? static_cast<uint32_t>(std::max(image->getImageSize().x, 0)) : 0;
}

uint32_t Anim2D::currentImageHeight() const
{
    const Image* image = m_template != nullptr ? m_template->getFrame(m_currentFrame) : nullptr;
    return image != nullptr ? static_cast<uint32_t>(std::max(image->getImageSize().y, 0)) : 0;
}

// The order of the calls is the data layout. The template is not part of it, so the instance must
// already have the right one.
void Anim2D::xfer(Xfer& xfer)
{
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    xfer.xferUnsignedShort(m_currentFrame);
    xfer.xferUnsignedInt(m_lastUpdateFrame);
    xfer.xferUnsignedByte(m_status);
    xfer.xferUnsignedShort(m_minFrame);
    xfer.xferUnsignedShort(m_maxFrame);
    xfer.xferUnsignedInt(m_framesBetweenUpdates);
    xfer.xferReal(m_alpha);
    const uint16_t frames = m_template != nullptr ? m_template->getNumFrames() : 0;
    // Checks the values against the template at hand, since they serve as frame indices. Without a
    // template the frame count is 0 and even frame 0 is refused.
    if (m_currentFrame >= frames || m_minFrame >= frames || m_maxFrame >= frames || m_minFrame > m_maxFrame)
        throw XFER_STATUS_BAD_VALUE;
}
