/*
 * Fills, looks up, saves and inverts the small per-player records. The transfer methods make their
 * calls in one fixed order whatever the mode, so that order is the save layout and a reordered
 * call would misread existing saves. BattlePlanBonuses hands its two masks to
 * xferKindOfMaskByNames, the one routine here that branches on the transfer mode.
 */
#include "GameEngine/GameLogic/RTS/PlayerRecords.h"

#include "GameEngine/Common/INI/NameLists.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyDictionary.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"

#include <string>

// The slot `type * 2 + category` repeats the layout of Handicap::index, so the order of both name
// arrays must stay in step with it. Type 1 with category 0 builds "HANDICAP_BUILDTIME_GENERIC" and
// fills slot 2.
void Handicap::readFromDict(const NameKeyDictionary& entry)
{
    if (TheNameKeyGenerator == nullptr)
        return;
    static const char* const types[] = {"BUILDCOST", "BUILDTIME"};
    static const char* const categories[] = {"GENERIC", "BUILDINGS"};
    for (int type = 0; type < 2; ++type)
        for (int category = 0; category < 2; ++category) {
            const std::string key = std::string("HANDICAP_") + types[type] + "_" + categories[category];
            bool found = false;
            const float value = entry.getReal(TheNameKeyGenerator->nameToKey(key.c_str()), &found);
            // The flag tells a missing key from a stored 0, which is a legitimate factor.
            if (found)
                m_values[static_cast<std::size_t>(type * 2 + category)] = value;
        }
}

float Handicap::getHandicap(HandicapType type, const ThingTemplate& thing) const
{
    static const KindOfType structure = KindOfMaskType::bitOf("STRUCTURE");
    return value(type, thing.isKindOf(structure));
}

void MissionStats::xfer(Xfer& xfer)
{
    constexpr XferVersion currentVersion = 1;
    XferVersion version = currentVersion;
    xfer.xferVersion(version, currentVersion);
    // The table goes out as raw memory, so a change of its length or element type changes the
    // block and needs a new version.
    xfer.xferUser(m_firstTable.data(), static_cast<int32_t>(sizeof(m_firstTable)));
    xfer.xferUnsignedInt(m_firstCount);
    xfer.xferUser(m_secondTable.data(), static_cast<int32_t>(sizeof(m_secondTable)));
    xfer.xferUnsignedInt(m_secondCount);
}

void BattlePlanBonuses::xferValues(Xfer& xfer)
{
    xfer.xferReal(armorScalar);
    xfer.xferReal(sightRangeScalar);
    xfer.xferInt(bombardment);
    xfer.xferInt(holdTheLine);
    xfer.xferInt(searchAndDestroy);
    xferKindOfMaskByNames(xfer, validKindOf);
    xferKindOfMaskByNames(xfer, invalidKindOf);
}

// Starts from a copy, so both masks carry over and the inverse applies to the same kinds. An
// armour scalar of 0.8 gives 1.25, and 0 gives 100 because the divisor is raised to 0.01. Plan
// values of 0 or less stay as they are.
BattlePlanBonuses BattlePlanBonuses::inverse(int32_t planOff) const
{
    BattlePlanBonuses inverted = *this;
    inverted.armorScalar = 1.0f / std::max(armorScalar, 0.01f);
    inverted.sightRangeScalar = 1.0f / std::max(sightRangeScalar, 0.01f);
    for (int32_t* plan : {&inverted.bombardment, &inverted.holdTheLine, &inverted.searchAndDestroy})
        if (*plan > 0)
            *plan = planOff;
    return inverted;
}

// The scalars are compared exactly, without a tolerance.
bool BattlePlanBonuses::operator==(const BattlePlanBonuses& other) const
{
    return armorScalar == other.armorScalar && bombardment == other.bombardment &&
           searchAndDestroy == other.searchAndDestroy && holdTheLine == other.holdTheLine &&
           sightRangeScalar == other.sightRangeScalar && validKindOf == other.validKindOf &&
           invalidKindOf == other.invalidKindOf;
}

void xferKindOfMaskByNames(Xfer& xfer, KindOfMaskType& mask)
{
    constexpr XferVersion currentVersion = 1;
    XferVersion version = currentVersion;
    xfer.xferVersion(version, currentVersion);
    const char* const* names = kindOfNames();
    switch (xfer.mode()) {
    case XFER_MODE_SAVE: {
        int32_t count = mask.count();
        xfer.xferInt(count);
        // Names rather than bit numbers are written, so a save still loads after the kinds are
        // renumbered.
        for (KindOfType bit = 0; bit < KINDOF_COUNT; ++bit)
            if (mask.test(bit)) {
                AsciiString name(names[bit]);
                xfer.xferAsciiString(name);
            }
        break;
    }
    case XFER_MODE_LOAD: {
        int32_t count = 0;
        xfer.xferInt(count);
        // Without this, bits set before the load would survive beside the loaded ones.
        mask.clear();
        for (int32_t i = 0; i < count; ++i) {
            AsciiString name;
            xfer.xferAsciiString(name);
            KindOfType found = -1;
            // The search ends at the first match, at a null name or at KINDOF_COUNT, whichever
            // comes first.
            for (KindOfType bit = 0; bit < KINDOF_COUNT && names[bit] != nullptr && found < 0; ++bit)
                if (name.compareNoCase(names[bit]) == 0)
                    found = bit;
            if (found < 0)
                throw XFER_STATUS_READ_FAILED;
            mask.set(found);
        }
        break;
    }
    case XFER_MODE_CRC:
        xfer.xferUser(mask.words(), static_cast<int32_t>(sizeof(uint64_t) * KindOfMaskType::WORD_COUNT));
        break;
    default: throw XFER_STATUS_BAD_MODE;
    }
}
