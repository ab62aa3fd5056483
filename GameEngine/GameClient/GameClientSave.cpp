// The game client's save block "CHUNK_GameClient", version 3: the logic frame; the template table
// (version byte 1, a count, then each resolved template name with its index, counting from 1 in
// the order the drawables first use them); the drawable count (unsigned short); per drawable its
// template index and a sized block with its object id (0: none) and the drawable's own save; then
// (version 2 on) the briefing labels.
//
// A load skips a drawable whose template no longer exists, and replaces an object's drawable of
// another template by one of the saved template. A template index without entry, an object id
// that names nothing, an object without drawable, a drawable that cannot be made, or a count that
// cannot fit in the bytes left is SAVE_CODE_INVALID_DATA.
#include "GameEngine/GameClient/GameClient.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/InGameUI.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>

namespace {

constexpr XferVersion CLIENT_SAVE_VERSION = 3;

void countFits(const Xfer& xfer, int64_t count, int64_t bytesEach)
{
    const int64_t left = xfer.bytesLeftToRead();
    if (count < 0 || (left >= 0 && count * bytesEach > left))
        throw SAVE_CODE_INVALID_DATA;
}

const AsciiString& templateNameOf(const Drawable& drawable)
{
    static const AsciiString none;
    const ThingTemplate* thing = drawable.resolvedTemplate();
    return thing != nullptr ? thing->getName() : none;
}

} // namespace

bool GameClient::isSaved(const Drawable& drawable)
{
    return (drawable.statusBits() & DRAWABLE_STATUS_NO_SAVE) == 0 || drawable.getObject() != nullptr;
}

void GameClient::xfer(Xfer& xfer)
{
    XferVersion version = CLIENT_SAVE_VERSION;
    xfer.xferVersion(version, CLIENT_SAVE_VERSION);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    // The loaded objects' requests name their drawables by the ids those have now: they run before
    // this block gives the drawables their saved ids.
    if (loading && TheLogicToClient != nullptr)
        TheLogicToClient->flush();
    uint32_t frame = m_frameNumber;
    xfer.xferUnsignedInt(frame);
    GameClient::setFrame(frame);

    // The template table.
    m_templateNameTable.clear();
    std::vector<Drawable*> saved;
    if (!loading) {
        for (Drawable* drawable = m_drawableList; drawable != nullptr; drawable = drawable->next()) {
            if (xfer.mode() == XFER_MODE_SAVE && !isSaved(*drawable))
                continue;
            saved.push_back(drawable);
            const AsciiString& name = templateNameOf(*drawable);
            const bool known = std::any_of(m_templateNameTable.begin(), m_templateNameTable.end(),
                                           [&](const auto& entry) { return entry.first == name; });
            if (!known)
                m_templateNameTable.emplace_back(name, static_cast<uint16_t>(m_templateNameTable.size() + 1));
        }
        if (saved.size() > 0xFFFFu)
            throw SAVE_CODE_ERROR;
    }
    XferVersion tableVersion = 1;
    xfer.xferVersion(tableVersion, 1);
    auto tableCount = static_cast<uint32_t>(m_templateNameTable.size());
    xfer.xferUnsignedInt(tableCount);
    if (loading) {
        countFits(xfer, tableCount, 3); // a name's length byte and the index
        for (uint32_t i = 0; i < tableCount; ++i) {
            AsciiString name;
            uint16_t index = 0;
            xfer.xferAsciiString(name);
            xfer.xferUnsignedShort(index);
            m_templateNameTable.emplace_back(name, index);
        }
    } else {
        for (auto& [name, index] : m_templateNameTable) {
            xfer.xferAsciiString(name);
            xfer.xferUnsignedShort(index);
        }
    }

    // The drawables.
    auto count = static_cast<uint16_t>(saved.size());
    xfer.xferUnsignedShort(count);
    if (!loading) {
        for (Drawable* drawable : saved) {
            const AsciiString& name = templateNameOf(*drawable);
            uint16_t index = 0;
            for (const auto& entry : m_templateNameTable)
                if (entry.first == name)
                    index = entry.second;
            xfer.xferUnsignedShort(index);
            xfer.beginBlock();
            ObjectID object = drawable->getObject() != nullptr ? drawable->getObject()->getID() : INVALID_ID;
            xfer.xferObjectID(object);
            xfer.xferSnapshot(drawable);
            xfer.endBlock();
        }
    } else {
        countFits(xfer, count, 10); // index, block size and object id
        for (uint16_t i = 0; i < count; ++i) {
            uint16_t index = 0;
            xfer.xferUnsignedShort(index);
            const auto entry = std::find_if(m_templateNameTable.begin(), m_templateNameTable.end(),
                                            [index](const auto& e) { return e.second == index; });
            if (entry == m_templateNameTable.end())
                throw SAVE_CODE_INVALID_DATA;
            const ThingTemplate* thing =
                TheThingFactory != nullptr ? TheThingFactory->findTemplateByName(entry->first) : nullptr;
            const int32_t size = xfer.beginBlock();
            if (thing == nullptr) {
                xfer.skip(size); // a type since removed from the game
                xfer.endBlock();
                continue;
            }
            ObjectID objectId = INVALID_ID;
            xfer.xferObjectID(objectId);
            Drawable* drawable = nullptr;
            if (objectId == INVALID_ID) {
                drawable = allocateDrawable(thing, DRAWABLE_STATUS_NONE);
                if (drawable == nullptr)
                    throw SAVE_CODE_INVALID_DATA;
            } else {
                Object* object = TheGameLogic != nullptr ? TheGameLogic->findObjectByID(objectId) : nullptr;
                if (object == nullptr || object->getDrawable() == nullptr)
                    throw SAVE_CODE_INVALID_DATA;
                drawable = object->getDrawable();
                // The logic's binding request of a loaded object may not have run yet.
                if (drawable->getObject() != object)
                    drawable->bindToObject(object);
                if (templateNameOf(*drawable) != entry->first) {
                    std::erase(saved, drawable); // a drawable this load read already
                    discardDrawable(drawable);
                    drawable = allocateDrawable(thing, DRAWABLE_STATUS_NONE);
                    if (drawable == nullptr)
                        throw SAVE_CODE_INVALID_DATA;
                    object->setDrawable(drawable);
                    drawable->bindToObject(object);
                }
            }
            xfer.xferSnapshot(drawable);
            xfer.endBlock();
            saved.push_back(drawable);
        }
        // The list takes the saved order again (newest first), so that a loaded game saves as it was
        // saved.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
            (*it)->removeFromList(&m_drawableList);
            (*it)->prependToList(m_drawableList);
            m_drawableList = *it;
        }
    }
    m_templateNameTable.clear();

    if (version >= 2) {
        // The diplomacy window's briefing list, when the shell menus keep one, is what is saved, and
        // a load rebuilds it in the saved order.
        const DiplomacyHooks& diplomacy = diplomacyHooks();
        if (!loading && diplomacy.briefingLabels != nullptr)
            m_briefingLabels = diplomacy.briefingLabels();
        auto labels = static_cast<int32_t>(m_briefingLabels.size());
        xfer.xferInt(labels);
        if (loading) {
            countFits(xfer, labels, 1);
            m_briefingLabels.clear();
            for (int32_t i = 0; i < labels; ++i) {
                AsciiString label;
                xfer.xferAsciiString(label);
                m_briefingLabels.push_back(label);
            }
            if (diplomacy.addBriefingText != nullptr) {
                diplomacy.addBriefingText(AsciiString(), true);
                for (const AsciiString& label : m_briefingLabels)
                    diplomacy.addBriefingText(label, false);
            }
        } else {
            for (AsciiString& label : m_briefingLabels)
                xfer.xferAsciiString(label);
        }
    }
}

void GameClient::loadPostProcess()
{
    uint64_t largest = 0;
    for (const Drawable* drawable = m_drawableList; drawable != nullptr; drawable = drawable->next())
        largest = std::max<uint64_t>(largest, drawable->drawableId());
    if (largest + 1 > m_nextDrawableId)
        m_nextDrawableId = largest + 1;
}

void GameClient::drawableSetAmbientSoundEnabled(Drawable& drawable, bool enabled)
{
    drawable.enableAmbientSound(enabled);
}

void GameClient::drawableSetAmbientSoundEnabledByScript(Drawable& drawable, bool enabled)
{
    drawable.enableAmbientSoundFromScript(enabled);
}

void GameClient::resumeAmbientSounds()
{
    for (Drawable* drawable = m_drawableList; drawable != nullptr; drawable = drawable->next())
        drawable->resumeAmbientSound();
}
