/*
 * Builds the road and bridge types from their definition blocks and keeps them in two singly
 * linked lists that the collection owns. Both block handlers go through parseTypeDefinition, which
 * rejects a duplicate name, has newRoad or newBridge make and link the type, and then lets the
 * matching field table fill it. Defaults are copied before the fields are read, so a block's own
 * values win. The handlers are static and reach the collection through TheTerrainRoads, so it must
 * exist before the blocks are read.
 */
#include "GameEngine/Common/INI/TerrainRoads.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "Platform/Os/PathText.h"

#include <cstddef>

namespace {

// Walks the chain iteratively; the successor is fetched before the delete because it is stored in
// the node being freed.
void deleteList(TerrainRoadType* type)
{
    while (type != nullptr) {
        TerrainRoadType* next = type->friend_getNext();
        delete type;
        type = next;
    }
}

// One "TransitionToOCL" / "TransitionToFX" line: Transition:Damage|Repair ToState:<state>
// EffectNum:1..3 OCL:<name> (or FX:<name>).
void parseTransition(INI& ini, TerrainRoadType& type, bool effectList)
{
    // The labels are read in a fixed order: Transition, ToState, EffectNum, then the name.
    const char* kind = ini.nextLabeledToken("Transition");
    bool damage = false;
    if (Os::equalsIgnoringAsciiCase(kind, "Damage"))
        damage = true;
    else if (!Os::equalsIgnoringAsciiCase(kind, "Repair"))
        throw ERROR_BAD_INI;
    // The position in BodyDamageTypeNames becomes the row of the effect arrays, so that list has
    // to follow the order of the BodyDamageType values.
    const int32_t state = INI::lookupNameIndex(ini.nextLabeledToken("ToState"), BodyDamageTypeNames);
    const int32_t effect = INI::scanIntToken(ini.nextLabeledToken("EffectNum"));
    // EffectNum counts from 1 in the text and from 0 in the arrays. EffectNum:3 fills column 2,
    // the last of the MAX_BRIDGE_BODY_FX columns; 0 and 4 are errors.
    if (effect < 1 || effect > MAX_BRIDGE_BODY_FX)
        throw ERROR_BAD_INI;
    const AsciiString name = ini.nextLabeledToken(effectList ? "FX" : "OCL");
    // Picks one of four equally shaped arrays by reference, so the store below writes into the
    // type itself. A Repair line read for FX lands in repairedToFX.
    AsciiString(&target)[BODY_DAMAGE_COUNT][MAX_BRIDGE_BODY_FX] =
        effectList ? (damage ? type.damageToFX : type.repairedToFX) : (damage ? type.damageToOCL : type.repairedToOCL);
    target[state][effect - 1] = name;
}

// Uses the instance and ignores the field address, because the target array and slot depend on the
// tokens of the line. This is why the table row has offset 0.
void parseTransitionToOCL(INI& ini, void* instance, void*, const void*)
{
    parseTransition(ini, *static_cast<TerrainRoadType*>(instance), false);
}

void parseTransitionToFX(INI& ini, void* instance, void*, const void*)
{
    parseTransition(ini, *static_cast<TerrainRoadType*>(instance), true);
}

// Linear search from the given head, which is the newest type of its list; null when the list is
// empty or has no such name.
TerrainRoadType* findInList(TerrainRoadType* type, const AsciiString& name)
{
    for (; type != nullptr; type = type->friend_getNext())
        if (type->getName() == name)
            return type;
    return nullptr;
}

} // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define AT(member) static_cast<int32_t>(offsetof(TerrainRoadType, member))

const FieldParse* TerrainRoadType::roadFieldTable()
{
    // Static, because callers receive a pointer to it; the null row marks the end of the table and
    // has to stay last.
    static const FieldParse table[] = {
        {"Texture", INI::parseAsciiString, nullptr, AT(texture)},
        {"RoadWidth", INI::parseReal, nullptr, AT(roadWidth)},
        {"RoadWidthInTexture", INI::parseReal, nullptr, AT(roadWidthInTexture)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

const FieldParse* TerrainRoadType::bridgeFieldTable()
{
    // Tower names fill one array in the order from-left, from-right, to-left, to-right. The two
    // sound keys write just the BODY_DAMAGED element of their arrays, while the transition keys
    // can reach every state and effect slot and may be repeated for different slots.
    static const FieldParse table[] = {
        {"BridgeScale", INI::parseReal, nullptr, AT(bridgeScale)},
        {"ScaffoldObjectName", INI::parseAsciiString, nullptr, AT(scaffoldObjectName)},
        {"ScaffoldSupportObjectName", INI::parseAsciiString, nullptr, AT(scaffoldSupportObjectName)},
        {"RadarColor", INI::parseColorReal, nullptr, AT(radarColor)},
        {"TransitionEffectsHeight", INI::parseReal, nullptr, AT(transitionEffectsHeight)},
        {"NumFXPerType", INI::parseInt, nullptr, AT(numFXPerType)},
        {"BridgeModelName", INI::parseAsciiString, nullptr, AT(bridgeModelName)},
        {"Texture", INI::parseAsciiString, nullptr, AT(texture)},
        {"BridgeModelNameDamaged", INI::parseAsciiString, nullptr, AT(bridgeModelNameDamaged)},
        {"TextureDamaged", INI::parseAsciiString, nullptr, AT(textureDamaged)},
        {"BridgeModelNameReallyDamaged", INI::parseAsciiString, nullptr, AT(bridgeModelNameReallyDamaged)},
        {"TextureReallyDamaged", INI::parseAsciiString, nullptr, AT(textureReallyDamaged)},
        {"BridgeModelNameBroken", INI::parseAsciiString, nullptr, AT(bridgeModelNameBroken)},
        {"TextureBroken", INI::parseAsciiString, nullptr, AT(textureBroken)},
        {"TowerObjectNameFromLeft", INI::parseAsciiString, nullptr, AT(towerObjectName[0])},
        {"TowerObjectNameFromRight", INI::parseAsciiString, nullptr, AT(towerObjectName[1])},
        {"TowerObjectNameToLeft", INI::parseAsciiString, nullptr, AT(towerObjectName[2])},
        {"TowerObjectNameToRight", INI::parseAsciiString, nullptr, AT(towerObjectName[3])},
        {"DamagedToSound", INI::parseAsciiString, nullptr, AT(damageToSound[BODY_DAMAGED])},
        {"RepairedToSound", INI::parseAsciiString, nullptr, AT(repairedToSound[BODY_DAMAGED])},
        {"TransitionToOCL", parseTransitionToOCL, nullptr, 0},
        {"TransitionToFX", parseTransitionToFX, nullptr, 0},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

#undef AT
#pragma GCC diagnostic pop

TerrainRoadCollection::TerrainRoadCollection()
{
    if (TheTerrainRoads == nullptr)
        TheTerrainRoads = this;
}

TerrainRoadCollection::~TerrainRoadCollection()
{
    // The collection owns every type on both lists, so pointers handed out by the find and new
    // methods end with it.
    deleteList(m_roadList);
    deleteList(m_bridgeList);
    clearSingleton(TheTerrainRoads, this);
}

TerrainRoadType* TerrainRoadCollection::findRoad(AsciiString name) const
{
    return findInList(m_roadList, name);
}

TerrainRoadType* TerrainRoadCollection::findBridge(AsciiString name) const
{
    return findInList(m_bridgeList, name);
}

TerrainRoadType* TerrainRoadCollection::newRoad(AsciiString name)
{
    auto* type = new TerrainRoadType;
    type->m_name = name;
    // Roads and bridges draw from one counter, so an ID is unique across both lists: a road, a
    // bridge and a road made in that order get 1, 2 and 3.
    type->m_id = m_nextID++;
    // The lookup runs before the new type is linked, so DefaultRoad itself finds nothing and
    // starts from the member initializers. Values are copied, not shared.
    if (const TerrainRoadType* defaults = findRoad("DefaultRoad")) {
        type->texture = defaults->texture;
        type->roadWidth = defaults->roadWidth;
        type->roadWidthInTexture = defaults->roadWidthInTexture;
    }
    // Linking at the front makes firstRoad the newest road, and iteration runs from the last
    // defined to the first.
    type->m_next = m_roadList;
    m_roadList = type;
    return type;
}

TerrainRoadType* TerrainRoadCollection::newBridge(AsciiString name)
{
    auto* type = new TerrainRoadType;
    type->m_name = name;
    type->m_id = m_nextID++;
    type->m_isBridge = true;
    // Copies the look, sounds and effects of DefaultBridge. The scaffold names, tower names and
    // radar color are not among the copied fields, so each bridge starts with their initial values
    // and takes them from its own block. A new bridge field that should be inherited needs a line
    // here.
    if (const TerrainRoadType* d = findBridge("DefaultBridge")) {
        type->texture = d->texture;
        type->bridgeScale = d->bridgeScale;
        type->bridgeModelName = d->bridgeModelName;
        type->bridgeModelNameDamaged = d->bridgeModelNameDamaged;
        type->bridgeModelNameReallyDamaged = d->bridgeModelNameReallyDamaged;
        type->bridgeModelNameBroken = d->bridgeModelNameBroken;
        type->textureDamaged = d->textureDamaged;
        type->textureReallyDamaged = d->textureReallyDamaged;
        type->textureBroken = d->textureBroken;
        type->transitionEffectsHeight = d->transitionEffectsHeight;
        type->numFXPerType = d->numFXPerType;
        // The effect tables are copied slot by slot, so a later transition line replaces one
        // inherited effect and leaves the others in place.
        for (int state = 0; state < BODY_DAMAGE_COUNT; ++state) {
            type->damageToSound[state] = d->damageToSound[state];
            type->repairedToSound[state] = d->repairedToSound[state];
            for (int fx = 0; fx < MAX_BRIDGE_BODY_FX; ++fx) {
                type->damageToOCL[state][fx] = d->damageToOCL[state][fx];
                type->damageToFX[state][fx] = d->damageToFX[state][fx];
                type->repairedToOCL[state][fx] = d->repairedToOCL[state][fx];
                type->repairedToFX[state][fx] = d->repairedToFX[state][fx];
            }
        }
    }
    type->m_next = m_bridgeList;
    m_bridgeList = type;
    return type;
}

void TerrainRoadCollection::parseRoadDefinition(INI& ini)
{
    parseTypeDefinition(ini, false);
}

void TerrainRoadCollection::parseBridgeDefinition(INI& ini)
{
    parseTypeDefinition(ini, true);
}

void TerrainRoadCollection::parseTypeDefinition(INI& ini, bool bridge)
{
    // Consumed before the check for the collection, so the header word is gone in either case and
    // skipBlock starts after it.
    const AsciiString name = ini.nextToken();
    if (TheTerrainRoads == nullptr) {
        skipBlock(ini, bridge ? "Bridge" : "Road");
        return;
    }
    TerrainRoadCollection& roads = *TheTerrainRoads;
    // Only the list of the same kind is searched, so a road and a bridge may share a name. The
    // check has to come first, since newRoad and newBridge link without looking for duplicates.
    if ((bridge ? roads.findBridge(name) : roads.findRoad(name)) != nullptr)
        throw ERROR_BAD_INI; // a second type of one name, in every load mode
    if (bridge)
        ini.parseFields(roads.newBridge(name), TerrainRoadType::bridgeFieldTable());
    else
        ini.parseFields(roads.newRoad(name), TerrainRoadType::roadFieldTable());
}
