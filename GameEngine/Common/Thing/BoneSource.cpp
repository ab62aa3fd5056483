/*
 * Answers bone questions from a fixed table in two steps: chooseState picks one state for the type
 * and conditions, then the query searches that state's own lists. There is no fallback to a less
 * specific state, so each state has to list everything it should answer for. Queries that fail
 * leave their output arguments untouched.
 */
#include "GameEngine/Common/Thing/BoneSource.h"

#include "GameEngine/Common/Thing/ThingTemplate.h"

#include <bit>

const BoneSource* TheBoneSource = nullptr;

namespace {

// Whether every bit of `required` is set in `state`, and how many bits `required` has.
bool fits(const ModelConditionFlags& required, const ModelConditionFlags& state, int& bits)
{
    // On a false return the count may cover only the first word, so it means something only after
    // a true one.
    bits = 0;
    for (int word = 0; word < 2; ++word) {
        if ((required.words()[word] & ~state.words()[word]) != 0)
            return false;
        bits += std::popcount(required.words()[word]);
    }
    return true;
}

} // namespace

const BoneTable::State* BoneTable::chooseState(const ThingTemplate& thing, const ModelConditionFlags& state) const
{
    const State* best = nullptr;
    // Starts below zero so that a state requiring nothing can win with 0 bits. With states
    // requiring none, A, and A and B, the condition A alone selects the second: 0 beats -1, 1
    // beats 0, and the third does not fit.
    int bestBits = -1;
    for (const State& candidate : m_states) {
        int bits = 0;
        // The order matters: fits fills `bits` before the comparison reads it. The strict
        // comparison keeps the earlier state on a tie.
        if (candidate.thingName.compareNoCase(thing.getName().str()) == 0 && fits(candidate.required, state, bits) &&
            bits > bestBits) {
            best = &candidate;
            bestBits = bits;
        }
    }
    return best;
}

bool BoneTable::findBone(const ThingTemplate& thing, const ModelConditionFlags& state, const AsciiString& boneName,
                         Matrix3D& transform) const
{
    if (const State* chosen = chooseState(thing, state))
        for (const Bone& bone : chosen->bones)
            if (bone.name.compareNoCase(boneName.str()) == 0) {
                transform = bone.transform;
                return true;
            }
    return false;
}

// The result points into m_states, so it is good only until the next addState, which may move the
// entries.
const BoneTable::LaunchBones* BoneTable::findLaunchBones(const ThingTemplate& thing, const ModelConditionFlags& state,
                                                         int32_t weaponSlot) const
{
    if (const State* chosen = chooseState(thing, state))
        for (const LaunchBones& weapon : chosen->weapons)
            if (weapon.slot == weaponSlot)
                return &weapon;
    return nullptr;
}

int32_t BoneTable::getBarrelCount(const ThingTemplate& thing, const ModelConditionFlags& state,
                                  int32_t weaponSlot) const
{
    const LaunchBones* weapon = findLaunchBones(thing, state, weaponSlot);
    return weapon != nullptr ? static_cast<int32_t>(weapon->barrels.size()) : 0;
}

bool BoneTable::findLaunchBone(const ThingTemplate& thing, const ModelConditionFlags& state, int32_t weaponSlot,
                               int32_t barrel, Matrix3D& transform) const
{
    const LaunchBones* weapon = findLaunchBones(thing, state, weaponSlot);
    // With two barrels, 0 and 1 are valid; 2 and -1 fail and do not wrap round to another barrel.
    if (weapon == nullptr || barrel < 0 || barrel >= static_cast<int32_t>(weapon->barrels.size()))
        return false;
    transform = weapon->barrels[barrel];
    return true;
}

bool BoneTable::getTurretRestAngles(const ThingTemplate& thing, const ModelConditionFlags& state, int32_t turret,
                                    float& angle, float& pitch) const
{
    if (const State* chosen = chooseState(thing, state))
        for (const Turret& entry : chosen->turrets)
            if (entry.turret == turret) {
                angle = entry.angle;
                pitch = entry.pitch;
                return true;
            }
    return false;
}
