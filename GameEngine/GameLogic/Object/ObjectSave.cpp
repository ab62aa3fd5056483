// The object's save, version 12. Layout, in order (v: the version in hand):
//  id; placement (v < 7: position and facing; else the transform, then from v 12 the facing, which
//  older saves take from the transform); team id (4 raw bytes);
//  producer and builder ids; drawable id; name; status (v < 8: 32 bits, bit i standing for status
//  i + 1; else by name); script status, private flags; geometry; look, reveal-to-all (v >= 9) and
//  shroud records; spied-by counters (64 raw bytes) and mask (2); vision, shroud-clearing and shroud
//  ranges; disabled states by name; single-use command used (v >= 2); the 13 disabled until-frames
//  (52 raw bytes); special model condition end; experience tracker; contained-by id (v >= 6),
//  contained-by frame, construction percent, upgrades by name; team name, indicator colour, health
//  box offset; trigger-area records (at most 5); layer, destination layer, selectable, safe
//  occlusion frame, formation id (and offset when not 0); modules by tag, each in a sized block;
//  sole healer and its end frame (v >= 3); weapon-set flags by name, bonus conditions, weapon status
//  rows, weapon set, special powers by name, command set override, constructed (v >= 4); difficulty
//  bonus (v >= 5); the partition cell last stood in (v >= 10; -1, -1 for none); the object's own
//  model conditions by name (v >= 11; none for an older save).
//
// Drawable ids are local to each machine: the save writes 0 and a load ignores the value.
#include "GameEngine/GameLogic/Object/Object.h"

#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/Map/PolygonTrigger.h"
#include "GameEngine/Common/RTS/SpecialPower.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/BitNamesXfer.h"
#include "GameEngine/Common/Thing/ModuleListXfer.h"
#include "GameEngine/Common/Thing/WeaponTemplateSet.h"
#include "GameEngine/GameLogic/AI/PathfindLayerEnum.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/BehaviorModule.h"
#include "GameEngine/GameLogic/Object/ExperienceTracker.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <cmath>
#include <cstring>

namespace {

static_assert(DISABLED_COUNT == 13, "the save holds 13 disabled until-frames");

// A 32-bit set through the 64-bit form.
void xferBitsByName32(Xfer& xfer, uint32_t& bits, int32_t bitCount, const char* const* names, const void* crcBytes,
                      int32_t crcSize)
{
    uint64_t word = bits;
    xferBitsByName(xfer, &word, bitCount, names, crcBytes, crcSize);
    bits = static_cast<uint32_t>(word);
}

} // namespace

void Object::xfer(Xfer& xfer)
{
    XferVersion version = SAVE_VERSION;
    xfer.xferVersion(version, SAVE_VERSION);
    const bool loading = xfer.mode() == XFER_MODE_LOAD;

    ObjectID id = m_id;
    xfer.xferObjectID(id);
    if (loading) {
        if (id == INVALID_ID || id > GameLogic::MAX_OBJECT_ID)
            throw SAVE_CODE_INVALID_DATA;
        if (TheGameLogic != nullptr) {
            const Object* holder = TheGameLogic->findObjectByID(id);
            if (holder != nullptr && holder != this)
                throw SAVE_CODE_INVALID_DATA; // two objects of one id
        }
        const bool renumbered = id != m_id;
        setID(id);
        // The drawable's binding request carried the id the object was made with: bind it again by
        // the loaded one (requests run in order, so this one wins).
        if (renumbered && m_drawable != nullptr && TheLogicToClient != nullptr) {
            DrawableRequest request;
            request.kind = DrawableRequest::SET_OBJECT;
            request.objectId = id;
            TheLogicToClient->drawableRequest(m_drawable, request);
        }
    }

    // A placement that is not a number would have the object destroyed while it loads: refused first.
    if (version < 7) {
        Coord3D position = *getPosition();
        float angle = getOrientation();
        xfer.xferCoord3D(position);
        xfer.xferReal(angle);
        if (loading) {
            if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z) ||
                !std::isfinite(angle))
                throw SAVE_CODE_INVALID_DATA;
            setPosition(position);
            setFacingAngle(angle);
        }
    } else {
        Matrix3D transform = *getTransformMatrix();
        xfer.xferMatrix3D(transform);
        // The facing as the object has it: the one derived from the matrix may differ in its last
        // bit, and whatever turns or moves by the facing would then go its own way after the load.
        float angle = getOrientation();
        if (version >= 12)
            xfer.xferReal(angle);
        if (loading) {
            for (int row = 0; row < 3; ++row)
                for (int column = 0; column < 4; ++column)
                    if (!std::isfinite(transform[row][column]))
                        throw SAVE_CODE_INVALID_DATA;
            if (version < 12)
                angle = transform.Get_Z_Rotation();
            else if (!std::isfinite(angle))
                throw SAVE_CODE_INVALID_DATA;
            setTransform(transform, angle);
        }
    }

    uint32_t teamID = m_team != nullptr ? m_team->getTeamID() : 0;
    xfer.xferUser(&teamID, sizeof(teamID));
    xfer.xferObjectID(m_producerID);
    xfer.xferObjectID(m_builderID);
    DrawableID drawableID = static_cast<DrawableID>(0);
    xfer.xferDrawableID(drawableID);
    xfer.xferAsciiString(m_name);

    // An object made complete on a team had its energy counted by that team's player.
    const bool energyCounted = loading && m_team != nullptr && !testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION);
    // The status is read aside: an object already on the destroy list keeps its DESTROYED bit, which
    // keeps it from being listed (and deleted) twice whatever the load does next.
    uint64_t status = m_status;
    if (version < 8) {
        uint32_t oldStatus = static_cast<uint32_t>(status >> 1);
        xfer.xferUnsignedInt(oldStatus);
        status = static_cast<uint64_t>(oldStatus) << 1;
    } else {
        xferBitsByName(xfer, &status, OBJECT_STATUS_COUNT, ObjectStatusNames, &m_status, sizeof(m_status));
    }
    if (loading) {
        // Saves are taken between frames, after the destroy list ran: a saved object is never DESTROYED.
        const uint64_t destroyed = objectStatusBit(OBJECT_STATUS_DESTROYED);
        if ((status & destroyed) != 0)
            throw SAVE_CODE_INVALID_DATA;
        m_status = status | (m_status & destroyed);
    }
    xfer.xferUnsignedByte(m_scriptStatus);
    xfer.xferUnsignedByte(m_privateStatus);

    if (loading) {
        // A saved team id of 0 is an object on no team (the map's road bridges are made before the
        // players exist): it leaves the team the load created it on, so that it looks out for no one.
        Team* team = nullptr;
        if (teamID != 0) {
            team = TheTeamFactory != nullptr ? TheTeamFactory->findTeamByID(teamID) : nullptr;
            if (team == nullptr)
                throw SAVE_CODE_INVALID_DATA;
        }
        // Saved while still being built: the share counted at creation goes back; the team change
        // below counts nothing for an object under construction.
        if (energyCounted && testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION))
            adjustPowerForPlayer(false);
        changeTeam(team, true);
    }

    xfer.xferSnapshot(&m_geometryInfo);
    auto xferSighting = [&xfer](SightingInfo& sighting) {
        XferVersion sightingVersion = 1;
        xfer.xferVersion(sightingVersion, 1);
        xfer.xferCoord3D(sighting.position);
        xfer.xferReal(sighting.radius);
        xfer.xferUser(&sighting.playerMask, sizeof(sighting.playerMask));
        xfer.xferUnsignedInt(sighting.data);
        if (xfer.mode() == XFER_MODE_LOAD)
            sighting.active = sighting.radius > 0.0f;
    };
    xferSighting(m_sighting[SIGHTING_LOOK]);
    if (version >= 9)
        xferSighting(m_sighting[SIGHTING_REVEAL_TO_ALL]);
    else if (loading)
        m_sighting[SIGHTING_REVEAL_TO_ALL].reset();
    xferSighting(m_sighting[SIGHTING_SHROUD]);
    xfer.xferUser(m_spiedBy, sizeof(m_spiedBy));
    xfer.xferUser(&m_spiedByMask, sizeof(m_spiedByMask));
    xfer.xferReal(m_visionRange);
    xfer.xferReal(m_shroudClearingRange);
    xfer.xferReal(m_shroudRange);

    struct DisabledCRC {
        DisabledMaskType mask;
        uint32_t defaultUntil;
    } disabledCRC{m_disabledMask, m_disabledUntil[DISABLED_DEFAULT]};
    xferBitsByName32(xfer, m_disabledMask, DISABLED_COUNT, DisabledTypeNames, &disabledCRC, sizeof(disabledCRC));
    bool singleUseCommandUsed = false;
    if (!loading || version >= 2)
        xfer.xferBool(singleUseCommandUsed);
    xfer.xferUser(m_disabledUntil, sizeof(m_disabledUntil));
    xfer.xferUnsignedInt(m_specialModelConditionUntil);
    if (loading && TheLogicToClient != nullptr)
        TheLogicToClient->radarUntrackObject(m_id);

    if (m_experienceTracker != nullptr) {
        xfer.xferSnapshot(m_experienceTracker);
    } else {
        ExperienceTracker standIn(this);
        xfer.xferSnapshot(&standIn);
    }

    if (version >= 6) {
        ObjectID container = loading ? INVALID_ID : (m_containedBy != nullptr ? m_containedBy->getID() : INVALID_ID);
        xfer.xferObjectID(container);
        if (loading)
            m_xferContainedByID = container;
    }
    xfer.xferUnsignedInt(m_containedByFrame);
    xfer.xferReal(m_constructionPercent);
    xfer.xferUpgradeMask(m_objectUpgradesCompleted);
    xfer.xferAsciiString(m_teamName);
    xfer.xferColor(m_customIndicatorColor);
    xfer.xferCoord3D(m_healthBoxOffset);

    auto triggerCount = static_cast<int8_t>(m_triggerAreaCount);
    xfer.xferByte(triggerCount);
    xfer.xferUnsignedInt(m_triggerAreaFrame);
    xfer.xferIntCoord3D(m_triggerCell);
    if (loading && (triggerCount < 0 || triggerCount > MAX_TRIGGER_AREAS))
        throw SAVE_CODE_INVALID_DATA;
    for (int32_t i = 0; i < triggerCount; ++i) {
        TriggerAreaRecord& record = m_triggerAreas[i];
        AsciiString triggerName = record.trigger != nullptr ? record.trigger->getTriggerName() : AsciiString();
        xfer.xferAsciiString(triggerName);
        if (loading) {
            record.trigger = nullptr;
            if (!triggerName.isEmpty()) {
                record.trigger =
                    TheTerrainLogic != nullptr ? TheTerrainLogic->getTriggerAreaByName(triggerName) : nullptr;
                if (record.trigger == nullptr)
                    throw SAVE_CODE_INVALID_DATA;
            }
        }
        xfer.xferUser(&record.entered, 1);
        xfer.xferUser(&record.exited, 1);
        xfer.xferUser(&record.inside, 1);
    }
    if (loading)
        m_triggerAreaCount = triggerCount;

    xfer.xferUser(&m_layer, sizeof(m_layer));
    xfer.xferUser(&m_destinationLayer, sizeof(m_destinationLayer));
    if (loading && (m_layer < LAYER_INVALID || m_layer > LAYER_LAST || m_destinationLayer < LAYER_INVALID ||
                    m_destinationLayer > LAYER_LAST))
        throw SAVE_CODE_INVALID_DATA;
    xfer.xferBool(m_selectable);
    xfer.xferUnsignedInt(m_safeOcclusionFrame);
    // Formations are not kept by the object: saved as none; a loaded offset is read past.
    int32_t formationID = 0;
    xfer.xferUser(&formationID, sizeof(formationID));
    if (formationID != 0) {
        Coord2D offset{};
        xfer.xferReal(offset.x);
        xfer.xferReal(offset.y);
    }

    xferModulesByTag(xfer, m_modules.data(), m_modules.size());

    if (version >= 3) {
        xfer.xferObjectID(m_soleHealingBenefactorID);
        xfer.xferUnsignedInt(m_soleHealingBenefactorExpirationFrame);
    } else if (loading) {
        m_soleHealingBenefactorID = INVALID_ID;
        m_soleHealingBenefactorExpirationFrame = 0;
    }

    if (version >= 4) {
        struct WeaponCRC {
            WeaponSetFlags flags;
            WeaponBonusConditionFlags bonus;
        } weaponCRC{m_weaponSetFlags, m_weaponBonusCondition};
        xferBitsByName32(xfer, m_weaponSetFlags, WEAPONSET_COUNT, WeaponSetFlagNames, &weaponCRC, sizeof(weaponCRC));
        xfer.xferUnsignedInt(m_weaponBonusCondition);
        xfer.xferUser(m_weaponStatusRows, sizeof(m_weaponStatusRows));
        xfer.xferSnapshot(&m_weaponSet);
        xferBitsByName(xfer, m_specialPowerBits, SPECIALPOWER_COUNT, SpecialPowerTypeNames, m_specialPowerBits,
                       sizeof(m_specialPowerBits) / 2);
        xfer.xferAsciiString(m_commandSetOverride);
        xfer.xferBool(m_constructed);
    } else if (loading) {
        m_weaponSetFlags = 0;
        m_weaponBonusCondition = 0;
    }

    if (version >= 5)
        xfer.xferBool(m_receivingDifficultyBonus);
    else if (loading)
        m_receivingDifficultyBonus = false;

    if (version >= 10) {
        int32_t column = -1;
        int32_t row = -1;
        if (!loading && m_partitionData != nullptr && !m_partitionData->getLastCell(column, row))
            column = row = -1;
        xfer.xferInt(column);
        xfer.xferInt(row);
        if (loading && m_partitionData != nullptr)
            m_partitionData->restoreLastCell(column, row);
    }

    if (version >= 11) {
        xferModelConditionFlags(m_modelConditions, xfer);
    } else if (loading) {
        m_modelConditions.clear();
    }
}

void Object::loadPostProcess()
{
    m_containedBy = m_xferContainedByID != INVALID_ID && TheGameLogic != nullptr
                        ? TheGameLogic->findObjectByID(m_xferContainedByID)
                        : nullptr;
    m_xferContainedByID = INVALID_ID;
}
