#pragma once
// RiderChangeContain: a vehicle that one soldier mounts. What the vehicle looks like, fires, shows
// and drives with depends on the rider's type (up to eight rider entries); the vehicle takes the
// rider's veterancy while ridden and hands it back when the rider leaves. Left without a rider it
// becomes unselectable, shows ScuttleStatus and topples ScuttleDelay frames later. A rider of a
// dying vehicle dies with it. The player's selection passes from the rider to the vehicle and back.
//
// Saves: version byte 2, the TransportContain part, the payload-created flag (once more), two 32-bit
// values kept for the block's layout (the first is the extra slots in use, always 0); from version
// 2 the scuttling flag and the scuttle start frame (a version-1 vehicle loads as not scuttling).

#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/GameLogic/Object/Contain/TransportContain.h"

#include <array>
#include <cstdint>

class RiderChangeContainModuleData : public TransportContainModuleData {
public:
    static constexpr int32_t MAX_RIDERS = 8;

    struct RiderEntry {
        AsciiString templateName;
        int32_t modelCondition = -1;
        int32_t weaponSetFlag = -1;
        int32_t objectStatus = 0;
        AsciiString commandSet;
        int32_t locomotorSet = 0;
    };

    static void buildFieldParse(FieldParseChain& chain);
    // "RiderN = <type> <model condition> <weapon-set flag> <object status> <command set> <locomotor
    // set>"; an unknown name of any of the lists is a definition error.
    static void parseRiderEntry(INI& ini, void* instance, void* store, const void* userData);
    // A model-condition name as its index.
    static void parseModelConditionIndex(INI& ini, void* instance, void* store, const void* userData);

    std::array<RiderEntry, MAX_RIDERS> riders;
    uint32_t scuttleDelay = 0; // frames
    int32_t scuttleStatus = 0; // model condition
};

class RiderChangeContain : public TransportContain {
    MODULE_GLUE(RiderChangeContain, RiderChangeContainModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 2;

    RiderChangeContain(Thing* thing, const ModuleData* moduleData);

    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

    bool isRiderChangeContain() const override { return true; }
    bool isValidContainerFor(const Object* object, bool checkCapacity) const override;
    void onContaining(Object* object, bool wasSelected) override;
    void onRemoving(Object* object) override;
    Object* getRiderObject() const override;
    int32_t getExtraSlotsInUse() const override { return m_savedExtraSlots; }
    bool getPipInfo(int32_t& total, int32_t& full) const override
    {
        total = 0;
        full = 0;
        return false;
    }

    bool isScuttling() const { return m_scuttling; }

private:
    // The first rider entry naming the object's type; null when none does.
    const RiderChangeContainModuleData::RiderEntry* entryFor(const Object& rider) const;

    bool m_scuttling = false;
    uint32_t m_scuttleStartFrame = 0;
    bool m_inBoarding = false;
    int32_t m_savedExtraSlots = 0;
    uint32_t m_savedValue = 0;
};
