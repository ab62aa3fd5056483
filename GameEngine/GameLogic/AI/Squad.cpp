/*
 * Holds a squad as a list of object IDs and looks the objects up only when a caller needs them.
 * Adding, removing and membership tests touch the ID list alone, so an ID can outlive its object
 * until collectLiveMembers prunes it. That call also fills a second list of pointers, which is
 * scratch data and is not saved.
 */
#include "GameEngine/GameLogic/AI/Squad.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/AI/AIGroup.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <limits>

namespace {

constexpr XferVersion SQUAD_VERSION = 1;

} // namespace

void Squad::addObject(const Object* object)
{
    if (object != nullptr)
        m_memberIds.push_back(object->getID());
}

void Squad::addObjectId(ObjectID id)
{
    m_memberIds.push_back(id);
}

// Erases the first match only: with IDs 7, 9, 7, removing object 7 leaves 9, 7, and contains still
// answers true for it.
void Squad::removeObject(const Object* object)
{
    if (object == nullptr)
        return;
    const auto found = std::find(m_memberIds.begin(), m_memberIds.end(), object->getID());
    if (found != m_memberIds.end())
        m_memberIds.erase(found);
}

bool Squad::contains(const Object* object) const
{
    return object != nullptr && std::find(m_memberIds.begin(), m_memberIds.end(), object->getID()) != m_memberIds.end();
}

void Squad::clear()
{
    m_memberIds.clear();
    m_liveMembers.clear();
}

// Without clearFirst the team is appended unchecked, so a member already listed gets a second
// entry.
void Squad::setFromTeam(const Team* team, bool clearFirst)
{
    if (team == nullptr)
        return;
    if (clearFirst)
        m_memberIds.clear();
    for (const Object* member = team->getFirstMember(); member != nullptr; member = member->getNextTeamMember())
        m_memberIds.push_back(member->getID());
}

void Squad::setFromGroup(const AIGroup* group)
{
    if (group == nullptr)
        return;
    m_memberIds.clear();
    for (const Object* member : group->getMembers())
        m_memberIds.push_back(member->getID());
}

// The returned reference is the squad's own list, which the next call or clear() overwrites.
const std::vector<Object*>& Squad::collectLiveMembers()
{
    m_liveMembers.clear();
    std::erase_if(m_memberIds, [this](ObjectID id) {
        Object* object = id != INVALID_ID && TheGameLogic != nullptr ? TheGameLogic->findObjectByID(id) : nullptr;
        if (object == nullptr)
            return true;
        m_liveMembers.push_back(object);
        return false;
    });
    // Unselectable members leave the result but keep their ID, so a later call can return them.
    // With IDs 4, 5, 6, where 5 no longer exists and 6 is unselectable, the squad keeps 4, 6 and
    // returns only 4.
    std::erase_if(m_liveMembers, [](const Object* object) { return !object->isSelectable(); });
    return m_liveMembers;
}

void Squad::addLiveMembersToGroup(AIGroup* group)
{
    if (group == nullptr)
        return;
    for (Object* member : collectLiveMembers())
        group->addMember(member);
}

void Squad::crc(Xfer& xfer)
{
    Squad::xfer(xfer);
}

void Squad::xfer(Xfer& xfer)
{
    XferVersion version = SQUAD_VERSION;
    xfer.xferVersion(version, SQUAD_VERSION);
    // The saved count is 16 bits wide: a save that cannot hold every member fails rather than
    // dropping some.
    if (xfer.mode() == XFER_MODE_SAVE && m_memberIds.size() > std::numeric_limits<uint16_t>::max())
        throw SAVE_CODE_ERROR;
    uint16_t count = static_cast<uint16_t>(m_memberIds.size());
    xfer.xferUnsignedShort(count);
    // Every mode but loading passes the existing IDs through and leaves the list unchanged.
    if (xfer.mode() != XFER_MODE_LOAD) {
        for (ObjectID id : m_memberIds)
            xfer.xferObjectID(id);
        return;
    }
    if (!m_liveMembers.empty())
        throw SAVE_CODE_INVALID_DATA;
    for (uint16_t i = 0; i < count; ++i) {
        ObjectID id = INVALID_ID;
        xfer.xferObjectID(id);
        m_memberIds.push_back(id);
    }
}

// The death test is separate because membership goes by ID alone, and a dead object's ID may still
// be listed.
bool PartitionFilterAcceptOnSquad::allow(const Object& other) const
{
    return m_squad != nullptr && m_squad->contains(&other) && !other.isEffectivelyDead();
}
