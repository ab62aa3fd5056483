#pragma once
// The commander opponent's save block of any version 1 to 20, written field by field from the
// block's own layout (never through the commander's xfer), for load tests and fuzz seeds. The
// values come from a CommanderState, a commander whose every saved field a caller may set; the
// skirmish opponent's block and the planner's block (from version 5) are those blocks' own saves.
//
// Layout after the version byte and the skirmish block, by the version that added each field:
//  1: help ally index, threat and ally positions, last reinforcement, threat value, help start,
//     last threat, next step, next help, help count, help units
//  2: focus change, attack phase, target player, gather and target positions, target id, phase
//     start, start value, last reinforcement, next attack, gathered, attack count, attack units
//  3: units and upgrades ordered; 4: the growth timers, economy orders, income reserve, capture
//  5: the planner's block; 6: supply sample stock and frame, gather rate, hacker lead
//  7: attack target change; 8: the raid (state, transport, riders, target, three frames, riders
//     wanted, both type names, count); 9: the combat timers and counters
//  10: last forecast, bad forecasts, next attack minimum value and its end frame
//  11: sightings (32-bit count; id, owner, position, frame, value, structure), the scout (id,
//      target, order frame), seen start positions; 12: rush frame; 13: turtle, air, stealth frames
//  14: superweapon wait; 15: personality; 15 and 16 only: one more int, read and dropped
//  16: last ally beacon, followed beacon (id, position, frame, enemy), own beacon id, and a bool
//      "the own beacon is a help beacon"; 17: defence sites; 18: build orders
//  19: own beacon kind and expiry; 20: enemy air share, superweapon guards
// Ints, frames, ids and reals are 4 bytes (little-endian), bools 1, positions three reals,
// strings a length byte and the characters, lists (but the sightings) a 16-bit count.

#include "GameEngine/GameLogic/AI/AICommanderPlayer.h"
#include "Tests/Support/MemoryXfer.h"

#include <cstdint>
#include <cstring>
#include <variant>
#include <vector>

namespace Tests {

class CommanderState : public AICommanderPlayer {
public:
    using AICommanderPlayer::AICommanderPlayer;

    // The special entries of the layout.
    struct PlannerBlock {};
    struct DroppedInt {};
    struct HelpBeaconFlag {};
    struct BeaconKind {};
    using Member =
        std::variant<int32_t AICommanderPlayer::*, uint32_t AICommanderPlayer::*, float AICommanderPlayer::*,
                     bool AICommanderPlayer::*, ObjectID AICommanderPlayer::*, Coord3D AICommanderPlayer::*,
                     AsciiString AICommanderPlayer::*, std::vector<ObjectID> AICommanderPlayer::*,
                     std::vector<Sighting> AICommanderPlayer::*, std::vector<DefenseSite> AICommanderPlayer::*,
                     std::vector<BuildOrder> AICommanderPlayer::*, PlannerBlock, DroppedInt, HelpBeaconFlag,
                     BeaconKind>;
    struct Field {
        int since;
        int last; // the last version holding it
        Member member;
        const char* name;
    };

    // The block's entries in their order.
    static const std::vector<Field>& layout()
    {
        using C = CommanderState;
        static const std::vector<Field> fields = {
            {1, 20, &C::m_helpAllyIndex, "helpAllyIndex"},
            {1, 20, &C::m_helpThreatPosition, "helpThreatPosition"},
            {1, 20, &C::m_helpAllyPosition, "helpAllyPosition"},
            {1, 20, &C::m_helpLastReinforceFrame, "helpLastReinforceFrame"},
            {1, 20, &C::m_helpThreatValue, "helpThreatValue"},
            {1, 20, &C::m_helpStartFrame, "helpStartFrame"},
            {1, 20, &C::m_helpLastThreatFrame, "helpLastThreatFrame"},
            {1, 20, &C::m_nextStepFrame, "nextStepFrame"},
            {1, 20, &C::m_nextHelpFrame, "nextHelpFrame"},
            {1, 20, &C::m_helpCount, "helpCount"},
            {1, 20, &C::m_helpUnits, "helpUnits"},
            {2, 20, &C::m_focusChangeFrame, "focusChangeFrame"},
            {2, 20, &C::m_attackPhase, "attackPhase"},
            {2, 20, &C::m_attackTargetPlayer, "attackTargetPlayer"},
            {2, 20, &C::m_gatherPosition, "gatherPosition"},
            {2, 20, &C::m_attackTargetPosition, "attackTargetPosition"},
            {2, 20, &C::m_attackTargetId, "attackTargetId"},
            {2, 20, &C::m_attackPhaseStartFrame, "attackPhaseStartFrame"},
            {2, 20, &C::m_attackStartValue, "attackStartValue"},
            {2, 20, &C::m_attackReinforceFrame, "attackReinforceFrame"},
            {2, 20, &C::m_nextAttackFrame, "nextAttackFrame"},
            {2, 20, &C::m_attackGathered, "attackGathered"},
            {2, 20, &C::m_attackCount, "attackCount"},
            {2, 20, &C::m_attackUnits, "attackUnits"},
            {3, 20, &C::m_unitsOrdered, "unitsOrdered"},
            {3, 20, &C::m_upgradesOrdered, "upgradesOrdered"},
            {4, 20, &C::m_nextEconomyFrame, "nextEconomyFrame"},
            {4, 20, &C::m_nextExpansionFrame, "nextExpansionFrame"},
            {4, 20, &C::m_nextEconomyLogFrame, "nextEconomyLogFrame"},
            {4, 20, &C::m_economyOrders, "economyOrders"},
            {4, 20, &C::m_incomeOrderReserve, "incomeOrderReserve"},
            {4, 20, &C::m_captureUnitId, "captureUnitId"},
            {4, 20, &C::m_captureTargetId, "captureTargetId"},
            {4, 20, &C::m_captureStartFrame, "captureStartFrame"},
            {4, 20, &C::m_captureCount, "captureCount"},
            {5, 20, PlannerBlock{}, "planner"},
            {6, 20, &C::m_supplySampleStock, "supplySampleStock"},
            {6, 20, &C::m_supplySampleFrame, "supplySampleFrame"},
            {6, 20, &C::m_gatherRate, "gatherRate"},
            {6, 20, &C::m_hackerLeadActive, "hackerLeadActive"},
            {7, 20, &C::m_attackTargetChangeFrame, "attackTargetChangeFrame"},
            {8, 20, &C::m_raidState, "raidState"},
            {8, 20, &C::m_raidTransportId, "raidTransportId"},
            {8, 20, &C::m_raidRiders, "raidRiders"},
            {8, 20, &C::m_raidTargetObjectId, "raidTargetObjectId"},
            {8, 20, &C::m_raidStateFrame, "raidStateFrame"},
            {8, 20, &C::m_nextRaidFrame, "nextRaidFrame"},
            {8, 20, &C::m_raidTargetFrame, "raidTargetFrame"},
            {8, 20, &C::m_raidRidersWanted, "raidRidersWanted"},
            {8, 20, &C::m_raidTransportTemplate, "raidTransportTemplate"},
            {8, 20, &C::m_raidRiderTemplate, "raidRiderTemplate"},
            {8, 20, &C::m_raidCount, "raidCount"},
            {9, 20, &C::m_nextCombatFrame, "nextCombatFrame"},
            {9, 20, &C::m_nextScatterFrame, "nextScatterFrame"},
            {9, 20, &C::m_combatFocusCount, "combatFocusCount"},
            {9, 20, &C::m_combatKiteCount, "combatKiteCount"},
            {9, 20, &C::m_combatScatterCount, "combatScatterCount"},
            {9, 20, &C::m_nextCombatLogFrame, "nextCombatLogFrame"},
            {10, 20, &C::m_lastForecastFrame, "lastForecastFrame"},
            {10, 20, &C::m_badForecastCount, "badForecastCount"},
            {10, 20, &C::m_nextAttackMinValue, "nextAttackMinValue"},
            {10, 20, &C::m_nextAttackMinValueUntil, "nextAttackMinValueUntil"},
            {11, 20, &C::m_sightings, "sightings"},
            {11, 20, &C::m_scoutId, "scoutId"},
            {11, 20, &C::m_scoutTarget, "scoutTarget"},
            {11, 20, &C::m_scoutOrderFrame, "scoutOrderFrame"},
            {11, 20, &C::m_seenStartPositions, "seenStartPositions"},
            {12, 20, &C::m_rushSeenFrame, "rushSeenFrame"},
            {13, 20, &C::m_turtleSeenFrame, "turtleSeenFrame"},
            {13, 20, &C::m_airSeenFrame, "airSeenFrame"},
            {13, 20, &C::m_stealthSeenFrame, "stealthSeenFrame"},
            {14, 20, &C::m_superweaponWaitFrame, "superweaponWaitFrame"},
            {15, 20, &C::m_commanderPersonality, "commanderPersonality"},
            {15, 16, DroppedInt{}, "dropped int"},
            {16, 20, &C::m_lastAllyBeaconId, "lastAllyBeaconId"},
            {16, 20, &C::m_followBeaconId, "followBeaconId"},
            {16, 20, &C::m_followBeaconPosition, "followBeaconPosition"},
            {16, 20, &C::m_followBeaconFrame, "followBeaconFrame"},
            {16, 20, &C::m_followBeaconEnemy, "followBeaconEnemy"},
            {16, 20, &C::m_ownBeaconId, "ownBeaconId"},
            {16, 20, HelpBeaconFlag{}, "help beacon bool"},
            {17, 20, &C::m_defenseSites, "defenseSites"},
            {18, 20, &C::m_buildOrders, "buildOrders"},
            {19, 20, BeaconKind{}, "ownBeaconKind"},
            {19, 20, &C::m_ownBeaconExpiry, "ownBeaconExpiry"},
            {20, 20, &C::m_enemyAirShare, "enemyAirShare"},
            {20, 20, &C::m_superweaponGuards, "superweaponGuards"},
        };
        return fields;
    }

    struct Extras {
        bool helpBeacon = false; // the bool of versions 16 and later
        int32_t dropped = 0;     // the int of versions 15 and 16
    };

    // The block of `version` with this commander's values.
    std::vector<uint8_t> writeBlock(int version, const Extras& extras)
    {
        std::vector<uint8_t> out{static_cast<uint8_t>(version)};
        SaveMemoryXfer skirmish;
        AISkirmishPlayer::xfer(skirmish);
        out.insert(out.end(), skirmish.bytes().begin(), skirmish.bytes().end());
        for (const Field& field : layout())
            if (field.since <= version && version <= field.last)
                writeField(out, field.member, extras);
        return out;
    }
    // As a save would write it: the bool says whether the own beacon is a help beacon.
    std::vector<uint8_t> writeBlock(int version)
    {
        Extras extras;
        extras.helpBeacon = m_ownBeaconKind == 1;
        return writeBlock(version, extras);
    }

    AIPlanner& ownPlanner() { return m_planner; }

    using AICommanderPlayer::m_attackCount;
    using AICommanderPlayer::m_attackGathered;
    using AICommanderPlayer::m_attackPhase;
    using AICommanderPlayer::m_attackPhaseStartFrame;
    using AICommanderPlayer::m_attackStartValue;
    using AICommanderPlayer::m_attackTargetId;
    using AICommanderPlayer::m_attackTargetPlayer;
    using AICommanderPlayer::m_attackTargetPosition;
    using AICommanderPlayer::m_attackUnits;
    using AICommanderPlayer::m_buildOrders;
    using AICommanderPlayer::m_commanderPersonality;
    using AICommanderPlayer::m_defenseSites;
    using AICommanderPlayer::m_followBeaconEnemy;
    using AICommanderPlayer::m_followBeaconFrame;
    using AICommanderPlayer::m_followBeaconId;
    using AICommanderPlayer::m_followBeaconPosition;
    using AICommanderPlayer::m_gatherPosition;
    using AICommanderPlayer::m_helpAllyIndex;
    using AICommanderPlayer::m_helpUnits;
    using AICommanderPlayer::m_nextAttackFrame;
    using AICommanderPlayer::m_nextStepFrame;
    using AICommanderPlayer::m_ownBeaconExpiry;
    using AICommanderPlayer::m_ownBeaconId;
    using AICommanderPlayer::m_ownBeaconKind;
    using AICommanderPlayer::m_sightings;
    using AICommanderPlayer::m_superweaponGuards;

private:
    static void put(std::vector<uint8_t>& out, uint32_t value, int bytes = 4)
    {
        for (int i = 0; i < bytes; ++i)
            out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    static void put(std::vector<uint8_t>& out, float value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        put(out, bits);
    }
    static void put(std::vector<uint8_t>& out, const Coord3D& value)
    {
        put(out, value.x);
        put(out, value.y);
        put(out, value.z);
    }
    static void put(std::vector<uint8_t>& out, const AsciiString& value)
    {
        const auto length = static_cast<uint8_t>(value.getLength());
        out.push_back(length);
        out.insert(out.end(), value.str(), value.str() + length);
    }
    static void count(std::vector<uint8_t>& out, std::size_t size) { put(out, static_cast<uint32_t>(size), 2); }

    void writeField(std::vector<uint8_t>& out, const Member& member, const Extras& extras)
    {
        struct Writer {
            CommanderState& self;
            std::vector<uint8_t>& out;
            const Extras& extras;
            void operator()(int32_t AICommanderPlayer::*m) const { put(out, static_cast<uint32_t>(self.*m)); }
            void operator()(uint32_t AICommanderPlayer::*m) const { put(out, self.*m); }
            void operator()(float AICommanderPlayer::*m) const { put(out, self.*m); }
            void operator()(bool AICommanderPlayer::*m) const { out.push_back(self.*m ? 1 : 0); }
            void operator()(ObjectID AICommanderPlayer::*m) const { put(out, static_cast<uint32_t>(self.*m)); }
            void operator()(Coord3D AICommanderPlayer::*m) const { put(out, self.*m); }
            void operator()(AsciiString AICommanderPlayer::*m) const { put(out, self.*m); }
            void operator()(std::vector<ObjectID> AICommanderPlayer::*m) const
            {
                count(out, (self.*m).size());
                for (ObjectID id : self.*m)
                    put(out, static_cast<uint32_t>(id));
            }
            void operator()(std::vector<Sighting> AICommanderPlayer::*m) const
            {
                put(out, static_cast<uint32_t>((self.*m).size()));
                for (const Sighting& sighting : self.*m) {
                    put(out, static_cast<uint32_t>(sighting.id));
                    put(out, static_cast<uint32_t>(sighting.ownerIndex));
                    put(out, sighting.position);
                    put(out, sighting.frameSeen);
                    put(out, sighting.value);
                    out.push_back(sighting.isStructure ? 1 : 0);
                }
            }
            void operator()(std::vector<DefenseSite> AICommanderPlayer::*m) const
            {
                count(out, (self.*m).size());
                for (const DefenseSite& site : self.*m) {
                    put(out, site.position);
                    put(out, site.orderFrame);
                }
            }
            void operator()(std::vector<BuildOrder> AICommanderPlayer::*m) const
            {
                count(out, (self.*m).size());
                for (const BuildOrder& order : self.*m) {
                    put(out, order.templateName);
                    put(out, order.location);
                    put(out, order.waitFrame);
                }
            }
            void operator()(PlannerBlock) const
            {
                SaveMemoryXfer planner;
                self.m_planner.xfer(planner);
                out.insert(out.end(), planner.bytes().begin(), planner.bytes().end());
            }
            void operator()(DroppedInt) const { put(out, static_cast<uint32_t>(extras.dropped)); }
            void operator()(HelpBeaconFlag) const { out.push_back(extras.helpBeacon ? 1 : 0); }
            void operator()(BeaconKind) const { put(out, static_cast<uint32_t>(self.m_ownBeaconKind)); }
        };
        std::visit(Writer{*this, out, extras}, member);
    }
};

} // namespace Tests
