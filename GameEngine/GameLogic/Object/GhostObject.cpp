/*
 * Saves and loads the logic side of the ghosts and their manager, whose base version creates none.
 * Parents are stored as object ids and resolved immediately on load, so the objects must already
 * be registered with the game logic. The manager's index part is separate from its ghost list, and
 * its result tells the caller whether a list follows.
 */
#include "GameEngine/GameLogic/Object/GhostObject.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/Xfer.h"

void GhostObject::xfer(Xfer& xfer)
{
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    ObjectID parentID = m_parentObject != nullptr ? m_parentObject->getID() : INVALID_ID;
    xfer.xferObjectID(parentID);
    if (xfer.mode() == XFER_MODE_LOAD) {
        // Cleared first so that a failed lookup's throw leaves null, not a stale pointer.
        m_parentObject = nullptr;
        if (parentID != INVALID_ID) {
            // findObjectByID answers null for an id outside the table.
            m_parentObject = TheGameLogic != nullptr ? TheGameLogic->findObjectByID(parentID) : nullptr;
            if (m_parentObject == nullptr)
                throw ERROR_BAD_INI; // 0xDEAD0006: the parent names no object
        }
    }
    // Goes through a 32-bit local so the block holds four bytes whatever the enum's size.
    int32_t kind = m_geometryType;
    xfer.xferUser(&kind, sizeof(kind));
    m_geometryType = static_cast<GeometryType>(kind);
    xfer.xferUser(&m_geometrySmall, sizeof(m_geometrySmall));
    xfer.xferReal(m_geometryMajorRadius);
    xfer.xferReal(m_geometryMinorRadius);
    xfer.xferReal(m_geometryAngle);
    // m_partitionData is not transferred; loading leaves it unchanged.
    xfer.xferCoord3D(m_position);
}

bool GhostObjectManager::xferManagerPart(Xfer& xfer)
{
    XferVersion version = CURRENT_VERSION;
    xfer.xferVersion(version, CURRENT_VERSION);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;
    // A block of the first layout holds the index alone after its version byte.
    if (loading && xfer.bytesLeftToRead() == 4) {
        // The current layout has at least 7 bytes left here (part version 1, index 4, ghost count
        // 2), so exactly 4 identifies the first layout.
        xfer.xferInt(m_localPlayerIndex);
        m_loadLock = false;
        return false;
    }
    XferVersion partVersion = CURRENT_VERSION;
    xfer.xferVersion(partVersion, CURRENT_VERSION);
    xfer.xferInt(m_localPlayerIndex);
    if (loading)
        m_loadLock = false;
    return true;
}

void GhostObjectManager::xfer(Xfer& xfer)
{
    if (!xferManagerPart(xfer))
        return;
    // Any mode but loading writes a zero count, matching a manager without ghosts.
    if (xfer.mode() != XFER_MODE_LOAD) {
        uint16_t ghosts = 0;
        xfer.xferUnsignedShort(ghosts);
        return;
    }
    // The pictures a display peer saved after the index: display data only, left unread here.
    const int64_t rest = xfer.bytesLeftToRead();
    if (rest > 0)
        xfer.skip(static_cast<int32_t>(rest));
}

GhostObject* GhostObjectManager::createGhostFor(Object&, PartitionData&)
{
    return nullptr;
}

void GhostObjectManager::destroyGhost(GhostObject*) {}
