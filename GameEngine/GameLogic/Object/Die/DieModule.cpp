/*
 * Carries out what an object does at its death: telling the scripts, destroying itself, leaving
 * objects, pilots, crates or a rebuild hole, playing effects and marking crush damage. The onDie
 * methods act only when dieApplies finds that the death type, veterancy level and status bits fit
 * the module's data. Several then look up the killer by the damage's source id and must cope with
 * there being none. Random choices use the logic generator, so the number and order of draws are
 * part of the game's state and must be the same on every peer.
 */
#include "GameEngine/GameLogic/Object/Die/DieModule.h"

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ModelCondition.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameLogic/AI/AI.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationList.h"
#include "GameEngine/GameLogic/Object/ObjectStatusTypes.h"
#include "GameEngine/GameLogic/Object/Update/AIUpdate.h"
#include "GameEngine/GameLogic/Partition/PartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/GameLogic/System/CrateSystem.h"
#include "GameEngine/GameLogic/System/GameLogic.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

namespace {

// The bit of a death type or veterancy level in a die-condition mask.
uint32_t dieMaskBit(int32_t value)
{
    // Value 1 takes bit 0 and value 2 bit 1, while value 0 wraps round to bit 31, since -1 & 31 is
    // 31. Masks tested against this must be built with the same mapping. The & 31 also keeps the
    // shift below the width of the type.
    return 1u << (static_cast<uint32_t>(value - 1) & 31u);
}

// Adds the shared die-condition rows first, then the module's own. The offset is 0 because the
// rows in `table` already hold offsets from the start of the module data.
void addDieDataTable(FieldParseChain& chain, const FieldParse* table)
{
    DieModuleData::buildFieldParse(chain);
    chain.add(table, 0);
}

// The killer of a death: the damage's source, while it exists.
Object* dieKillerOf(const DamageInfo& damage)
{
    // Callers treat null as a death without a killer, which also covers a source that no longer
    // exists.
    return TheGameLogic != nullptr ? TheGameLogic->findObjectByID(damage.in.sourceID) : nullptr;
}

// Every object of the game, in list order.
template <typename Visit>
void dieForEachGameObject(Visit&& visit)
{
    if (TheGameLogic == nullptr)
        return;
    for (Object* object = TheGameLogic->getFirstObject(); object != nullptr;) {
        // The next object is fetched before the visit, so a visit may take the current object off
        // the list. It must not remove the one after it.
        Object* next = object->getNextObject();
        visit(*object);
        object = next;
    }
}

} // namespace

// All four tests must pass. One shared bit is enough to exempt, but every required bit must be
// present: with status 0b010, an exempt mask of 0b110 refuses the death, and a required mask of
// 0b110 refuses it as well.
bool dieConditionsApply(const DieMuxData& conditions, const Object& object, const DamageInfo& damage)
{
    if ((conditions.getDeathTypes() & dieMaskBit(damage.in.deathType)) == 0)
        return false;
    if ((conditions.getVeterancyLevels() & dieMaskBit(object.getVeterancyLevel())) == 0)
        return false;
    const uint64_t status = object.getStatusBits();
    const uint64_t exempt = conditions.getExemptStatus();
    if (exempt != 0 && (exempt & status) != 0)
        return false;
    // Bits that stand for no defined status are dropped, so they can't make the requirement
    // impossible to meet. A mask made up only of such bits counts as no requirement.
    const uint64_t required = conditions.getRequiredStatus() & OBJECT_STATUS_DEFINED_BITS;
    return required == 0 || (required & status) == required;
}

void DieModule::xfer(Xfer& xfer)
{
    xferVersionAndBase<BehaviorModule>(this, xfer);
}

// A true answer also means that the object exists, which lets the onDie methods use getObject()
// without a null check after it. The cast needs the module to have been made with data derived
// from DieModuleData.
bool DieModule::dieApplies(const DamageInfo& damage) const
{
    const Object* object = getObject();
    return object != nullptr &&
           dieConditionsApply(static_cast<const DieModuleData&>(*getModuleData()).getDieMuxData(), *object, damage);
}

// --- SpecialPowerCompletionDie ---

void SpecialPowerCompletionDieModuleData::buildFieldParse(FieldParseChain& chain)
{
    static const FieldParse table[] = {
        {"SpecialPowerTemplate", &INI::parseSpecialPowerTemplate, nullptr,
         MODULE_DATA_OFFSET(SpecialPowerCompletionDieModuleData, specialPowerTemplate)},
        {nullptr, nullptr, nullptr, 0},
    };
    addDieDataTable(chain, table);
}

void SpecialPowerCompletionDie::onDie(const DamageInfo& damage)
{
    if (dieApplies(damage))
        notifyScriptEngine();
}

// The first call wins and later ones are ignored. The separate flag makes this hold even when the
// first creator is INVALID_ID, in which case no completion is ever recorded.
void SpecialPowerCompletionDie::setCreator(ObjectID creator)
{
    if (m_creatorSet)
        return;
    m_creatorId = creator;
    m_creatorSet = true;
}

// Credits the player who controls the object at the moment of the call. Without a creator, a
// script engine or a controlling player nothing is recorded.
void SpecialPowerCompletionDie::notifyScriptEngine()
{
    const Object* object = getObject();
    const Player* player = object != nullptr ? object->getControllingPlayer() : nullptr;
    if (m_creatorId == INVALID_ID || TheScriptEngine == nullptr || player == nullptr)
        return;
    TheScriptEngine->recordCompletedSpecialPower(player->getPlayerIndex(), getData().specialPowerTemplate, m_creatorId);
}

void SpecialPowerCompletionDie::xfer(Xfer& xfer)
{
    xferVersionAndBase<DieModule>(this, xfer);
    // Saving and loading share this order: version and base part, then id, then flag. Changing it
    // would make existing saves unreadable.
    xfer.xferObjectID(m_creatorId);
    xfer.xferBool(m_creatorSet);
    // A creator id without the flag would let a later creator replace it.
    if (xfer.mode() == XFER_MODE_LOAD && m_creatorId != INVALID_ID && !m_creatorSet)
        throw SAVE_CODE_INVALID_DATA;
}

// --- DestroyDie, KeepObjectDie ---

void DestroyDie::onDie(const DamageInfo& damage)
{
    if (dieApplies(damage) && TheGameLogic != nullptr)
        TheGameLogic->destroyObject(getObject());
}

// Takes no action whether or not the conditions hold; the answer is discarded.
void KeepObjectDie::onDie(const DamageInfo& damage)
{
    (void)dieApplies(damage);
}

// --- DamDie ---

void DamDieModuleData::buildFieldParse(FieldParseChain& chain)
{
    // The module has no fields of its own, but the call below still gives it the shared die
    // conditions.
    static const FieldParse table[] = {{nullptr, nullptr, nullptr, 0}};
    addDieDataTable(chain, table);
}

// Reaches every object of the WAVEGUIDE kind in the game, whatever its owner or distance from the
// dying one, and lifts its default disabling.
void DamDie::onDie(const DamageInfo& damage)
{
    if (!dieApplies(damage))
        return;
    // The kind is looked up by name once, at the first death that applies. Being static, it can be
    // used in the lambda without a capture.
    static const KindOfType waveGuide = KindOfMaskType::bitOf("WAVEGUIDE");
    dieForEachGameObject([](Object& object) {
        if (object.getTemplate() != nullptr && object.getTemplate()->isKindOf(waveGuide))
            object.clearDisabled(DISABLED_DEFAULT);
    });
}

// --- UpgradeDie ---

void UpgradeDieModuleData::buildFieldParse(FieldParseChain& chain)
{
    static const FieldParse table[] = {
        {"UpgradeToRemove", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(UpgradeDieModuleData, upgradeToRemove)},
        {nullptr, nullptr, nullptr, 0},
    };
    addDieDataTable(chain, table);
}

// The upgrade is taken from the object that produced the dying one, not from the dying object. If
// the producer is gone, nothing happens.
void UpgradeDie::onDie(const DamageInfo& damage)
{
    if (!dieApplies(damage) || TheGameLogic == nullptr || TheUpgradeCenter == nullptr)
        return;
    Object* producer = TheGameLogic->findObjectByID(getObject()->getProducerID());
    if (producer == nullptr)
        return;
    // The data keeps only the upgrade's name, so it is resolved at each death; an unknown name
    // ends without effect.
    const UpgradeTemplate* upgrade =
        TheNameKeyGenerator != nullptr
            ? TheUpgradeCenter->findUpgradeByKey(TheNameKeyGenerator->nameToKey(getData().upgradeToRemove))
            : nullptr;
    if (upgrade != nullptr && producer->hasUpgrade(upgrade->getUpgradeMask()))
        producer->removeUpgrade(upgrade->getUpgradeMask());
}

// --- CreateObjectDie ---

void CreateObjectDieModuleData::buildFieldParse(FieldParseChain& chain)
{
    static const FieldParse table[] = {
        {"CreationList", &INI::parseObjectCreationList, nullptr,
         MODULE_DATA_OFFSET(CreateObjectDieModuleData, creationList)},
        {"TransferPreviousHealth", &INI::parseBool, nullptr,
         MODULE_DATA_OFFSET(CreateObjectDieModuleData, transferPreviousHealth)},
        {nullptr, nullptr, nullptr, 0},
    };
    addDieDataTable(chain, table);
}

void CreateObjectDie::onDie(const DamageInfo& damage)
{
    const ObjectCreationList* list = getData().creationList;
    if (!dieApplies(damage) || list == nullptr)
        return;
    Object* dying = getObject();
    // The killer is passed along and may be null. The list may also answer no object, and then
    // there is nothing to transfer health to.
    Object* created = list->createAtObject(dying, dieKillerOf(damage));
    if (created != nullptr && getData().transferPreviousHealth)
        transferHealth(*dying, *created);
}

// Carries the old body's state over as fresh damage to the new body instead of setting its health
// directly. Subdual damage goes first, then lost health, and each is skipped when it is not above
// 0.
void CreateObjectDie::transferHealth(Object& dying, Object& created) const
{
    const BodyModuleInterface* oldBody = dying.getBodyModule();
    BodyModuleInterface* newBody = created.getBodyModule();
    if (oldBody != nullptr && newBody != nullptr) {
        if (const float subdual = oldBody->getSubdualDamage(); subdual > 0.0f) {
            DamageInfo carried;
            carried.in.damageType = DAMAGE_SUBDUAL_UNRESISTABLE;
            carried.in.deathType = DEATH_NORMAL;
            carried.in.amount = subdual;
            newBody->attemptDamage(carried);
        }
        // Measured from the previous health, not the current one. A maximum of 500 and a previous
        // health of 200 deal 300 to the new body; a previous health of 500 deals nothing.
        if (const float lost = oldBody->getMaxHealth() - oldBody->getPreviousHealth(); lost > 0.0f) {
            DamageInfo carried;
            carried.in.damageType = DAMAGE_UNRESISTABLE;
            carried.in.deathType = DEATH_NORMAL;
            carried.in.amount = lost;
            // Keeps the new body's damage tied to the source of the old body's last damage.
            // Without a last damage the source id stays at its default.
            if (const DamageInfo* last = oldBody->getLastDamageInfo())
                carried.in.sourceID = last->in.sourceID;
            newBody->attemptDamage(carried);
        }
    }
    // Stands outside the body check, so the AIs are retargeted even when one of the two objects
    // has no body.
    retargetEveryAI(dying.getID(), created.getID());
}

// --- EjectPilotDie ---

void EjectPilotDieModuleData::buildFieldParse(FieldParseChain& chain)
{
    static const FieldParse table[] = {
        {"AirCreationList", &INI::parseObjectCreationList, nullptr,
         MODULE_DATA_OFFSET(EjectPilotDieModuleData, airCreationList)},
        {"GroundCreationList", &INI::parseObjectCreationList, nullptr,
         MODULE_DATA_OFFSET(EjectPilotDieModuleData, groundCreationList)},
        {"InvulnerableTime", &INI::parseMillisecondsToFrames, nullptr,
         MODULE_DATA_OFFSET(EjectPilotDieModuleData, invulnerableTime)},
        {nullptr, nullptr, nullptr, 0},
    };
    addDieDataTable(chain, table);
}

void EjectPilotDie::onDie(const DamageInfo& damage)
{
    if (!dieApplies(damage))
        return;
    const Object* object = getObject();
    // The list is chosen by whether the object is airborne at its death. If the chosen one is not
    // set, there is no pilot and no sound either, even when the other list is set.
    ejectPilot(object->isSignificantlyAirborne() ? getData().airCreationList : getData().groundCreationList,
               dieKillerOf(damage));
}

void EjectPilotDie::ejectPilot(const ObjectCreationList* creationList, const Object* killer)
{
    if (Object* object = getObject())
        ejectPilotFrom(*object, creationList, killer);
}

// Works as a once-only test: the first call on a unit with an AIUpdate marks it dead and answers
// true, later calls answer false. An object without an AIUpdate has nowhere to keep the mark, so
// it gets true each time.
bool markUnitAIDead(Object& object)
{
    auto* ai = dynamic_cast<AIUpdate*>(object.getAI());
    if (ai == nullptr)
        return true;
    if (ai->isDead())
        return false;
    ai->markAsDead();
    return true;
}

// Does nothing at all without a creation list. The objects are made before the sound checks, so a
// missing type or audio queue costs only the sounds.
void ejectPilotFrom(Object& dying, const ObjectCreationList* creationList, const Object* killer)
{
    Object* object = &dying;
    if (creationList == nullptr)
        return;
    creationList->createAtObject(object, killer);
    const ThingTemplate* type = object->resolvedTemplate();
    if (type == nullptr || TheLogicAudioQueue == nullptr)
        return;
    AudioEventRTS voice(type->findPerUnitSound("VoiceEject"));
    voice.setPosition(object->getPosition());
    // Only the voice carries a player index; the eject sound below is queued without one.
    if (const Player* player = object->getControllingPlayer())
        voice.setPlayerIndex(player->getPlayerIndex());
    // An empty event name means the type has no such sound, and nothing is queued.
    if (!voice.getEventName().isEmpty())
        TheLogicAudioQueue->addAudioEvent(voice);
    AudioEventRTS sound(type->findPerUnitSound("SoundEject"));
    sound.setPosition(object->getPosition());
    if (!sound.getEventName().isEmpty())
        TheLogicAudioQueue->addAudioEvent(sound);
}

// --- CrushDie ---

CrushDieModuleData::CrushDieModuleData()
{
    // 100 makes a sound certain unless the data says otherwise, since the draw in onDie runs from
    // 0 to 99 and must be below the percentage.
    for (int32_t& percent : crushSoundPercent)
        percent = 100;
}

void CrushDieModuleData::buildFieldParse(FieldParseChain& chain)
{
    // The rows must use the same CRUSH_ constants that crushKindFor returns, because onDie indexes
    // both arrays with its answer.
    static const FieldParse table[] = {
        {"TotalCrushSound", &INI::parseAudioEvent, nullptr,
         MODULE_DATA_OFFSET(CrushDieModuleData, crushSounds[CRUSH_TOTAL])},
        {"BackEndCrushSound", &INI::parseAudioEvent, nullptr,
         MODULE_DATA_OFFSET(CrushDieModuleData, crushSounds[CRUSH_BACK_END])},
        {"FrontEndCrushSound", &INI::parseAudioEvent, nullptr,
         MODULE_DATA_OFFSET(CrushDieModuleData, crushSounds[CRUSH_FRONT_END])},
        {"TotalCrushSoundPercent", &INI::parseInt, nullptr,
         MODULE_DATA_OFFSET(CrushDieModuleData, crushSoundPercent[CRUSH_TOTAL])},
        {"BackEndCrushSoundPercent", &INI::parseInt, nullptr,
         MODULE_DATA_OFFSET(CrushDieModuleData, crushSoundPercent[CRUSH_BACK_END])},
        {"FrontEndCrushSoundPercent", &INI::parseInt, nullptr,
         MODULE_DATA_OFFSET(CrushDieModuleData, crushSoundPercent[CRUSH_FRONT_END])},
        {nullptr, nullptr, nullptr, 0},
    };
    addDieDataTable(chain, table);
}

// Answers the index of the crush sound to use, or -1 when both ends are already crushed and there
// is nothing left to do. A death without a crusher counts as a total crush.
int32_t CrushDie::crushKindFor(const Object& dying, const Object* crusher) const
{
    if (crusher == nullptr)
        return CRUSH_TOTAL;
    const BodyModuleInterface* body = dying.getBodyModule();
    const bool front = body != nullptr && body->isFrontCrushed();
    const bool back = body != nullptr && body->isBackCrushed();
    if (front && back)
        return -1;
    // With one end already crushed, another crush completes it, whichever end the crusher is
    // nearer to.
    if (front || back)
        return CRUSH_TOTAL;
    const Coord3D& centre = *dying.getPosition();
    const Coord3D* facing = dying.facingDirection2D();
    // The crusher is compared with three points: the centre and one point half the major radius
    // ahead of it and one behind. With the centre at 0, a radius of 20 and the crusher 8 ahead,
    // the squared distances are 4 to the front, 64 to the centre and 324 to the back, so the front
    // end is crushed. At 5 ahead, front and centre tie at 25 and the crush is total.
    const float half = 0.5f * dying.getGeometryInfo().getMajorRadius();
    const Coord3D& at = *crusher->getPosition();
    // Squared distances are enough because they are only compared with each other.
    auto distanceSquared = [&at](float x, float y, float z) {
        return (at.x - x) * (at.x - x) + (at.y - y) * (at.y - y) + (at.z - z) * (at.z - z);
    };
    const float toCentre = distanceSquared(centre.x, centre.y, centre.z);
    const float toFront =
        distanceSquared(centre.x + facing->x * half, centre.y + facing->y * half, centre.z + facing->z * half);
    const float toBack =
        distanceSquared(centre.x - facing->x * half, centre.y - facing->y * half, centre.z - facing->z * half);
    // The centre wins ties with the front, the front or centre wins ties with the back.
    const bool frontNearer = toFront < toCentre;
    const float nearest = frontNearer ? toFront : toCentre;
    if (toBack < nearest)
        return CRUSH_BACK_END;
    return frontNearer ? CRUSH_FRONT_END : CRUSH_TOTAL;
}

void CrushDie::onDie(const DamageInfo& damage)
{
    if (!dieApplies(damage) || damage.in.damageType != DAMAGE_CRUSH)
        return;
    Object* dying = getObject();
    const int32_t kind = crushKindFor(*dying, dieKillerOf(damage));
    if (kind < 0)
        return;
    const AudioEventRTS& sound = getData().crushSounds[kind];
    // The order of these tests matters. The draw is made only for a named sound but before the
    // queue is checked, so whether a peer has an audio queue can't change its number of logic
    // draws. A percentage of 30 plays on draws 0 to 29, and one of 0 never plays.
    if (!sound.getEventName().isEmpty() &&
        getLogicRandomInt(0, 99, __FILE__, __LINE__) < getData().crushSoundPercent[kind] &&
        TheLogicAudioQueue != nullptr) {
        // The sound in the module data is shared by the objects of the type, so a copy is attached
        // to this one.
        AudioEventRTS attached(sound);
        attached.attachToObject(dying->getID());
        TheLogicAudioQueue->addAudioEvent(attached);
    }
    // A total crush sets both flags. As a half-crushed body always gets a total crush, an end
    // already crushed is never reset here.
    const bool frontCrushed = kind != CRUSH_BACK_END;
    const bool backCrushed = kind != CRUSH_FRONT_END;
    if (BodyModuleInterface* body = dying->getBodyModule()) {
        body->setFrontCrushed(frontCrushed);
        body->setBackCrushed(backCrushed);
    }
    static const int frontBit = ModelConditionFlags::bitOf("FRONTCRUSHED");
    static const int backBit = ModelConditionFlags::bitOf("BACKCRUSHED");
    // Both bits go into the clear mask and the wanted ones into the set mask as well, so the
    // result doesn't depend on earlier conditions. This needs the clear mask to be applied before
    // the set mask.
    ModelConditionFlags clear;
    ModelConditionFlags set;
    clear.set(frontBit);
    clear.set(backBit);
    if (frontCrushed)
        set.set(frontBit);
    if (backCrushed)
        set.set(backBit);
    dying->changeModelConditions(clear, set);
}

// --- FXListDie ---

void FXListDieModuleData::buildFieldParse(FieldParseChain& chain)
{
    static const FieldParse table[] = {
        {"DeathFX", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(FXListDieModuleData, deathFX)},
        {"OrientToObject", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(FXListDieModuleData, orientToObject)},
        {"StartsActive", &INI::parseBool, nullptr, MODULE_DATA_OFFSET(FXListDieModuleData, startsActive)},
        {nullptr, nullptr, nullptr, 0},
    };
    addDieDataTable(chain, table);
    // The upgrade fields live in a member of the module data, so their table is added with that
    // member's offset rather than 0.
    chain.add(UpgradeMuxData::fieldParseTable(), MODULE_DATA_OFFSET(FXListDieModuleData, upgradeMuxData));
}

FXListDie::FXListDie(Thing* thing, const ModuleData* moduleData) : DieModule(thing, moduleData)
{
    // Without this the module counts as not applied, and onDie stays silent until an upgrade fires
    // it.
    if (getData().startsActive)
        forceApply();
}

void FXListDie::onDie(const DamageInfo& damage)
{
    if (!hasApplied() || !dieApplies(damage) || conflictIsPresent())
        return;
    const FXList* fx = getData().deathFX;
    Object* object = getObject();
    if (fx == nullptr || TheLogicToClient == nullptr)
        return;
    // The oriented form sends both ids, so the client knows the killer as the second object. The
    // other form sends only a position and depends on neither object.
    if (getData().orientToObject) {
        const Object* killer = dieKillerOf(damage);
        TheLogicToClient->playFXListAtObject(fx, object->getID(), killer != nullptr ? killer->getID() : INVALID_ID);
    } else {
        TheLogicToClient->playFXListAtPosition(fx, *object->getPosition());
    }
}

void FXListDie::xfer(Xfer& xfer)
{
    // A save older than version 2 holds no upgrade part, so loading one derives the applied flag
    // from startsActive.
    const XferVersion version = xferVersionAndBase<DieModule>(this, xfer);
    // The applied flag: without it a loaded module fired by an upgrade would take the upgrade (and
    // remove its RemovesUpgrades) a second time.
    if (version >= 2)
        xferUpgradeMux(xfer);
    else if (xfer.mode() == XFER_MODE_LOAD)
        setUpgradeApplied(getData().startsActive);
}

// --- RebuildHoleExposeDie ---

namespace {

// HoleName, with where it was read for the post-load check.
void parseHoleName(INI& ini, void* instance, void* store, const void*)
{
    auto& data = *static_cast<RebuildHoleExposeDieModuleData*>(instance);
    *static_cast<AsciiString*>(store) = AsciiString(ini.nextToken());
    // The file and line are kept because the reader has moved on by the time checkNamesAfterLoad
    // runs.
    data.holeNameFile = ini.getFilename();
    data.holeNameLine = ini.getLineNumber();
}

} // namespace

void RebuildHoleExposeDieModuleData::checkNamesAfterLoad() const
{
    checkObjectTypeName(holeName, holeNameFile, holeNameLine);
}

void RebuildHoleExposeDieModuleData::buildFieldParse(FieldParseChain& chain)
{
    static const FieldParse table[] = {
        {"HoleName", &parseHoleName, nullptr, MODULE_DATA_OFFSET(RebuildHoleExposeDieModuleData, holeName)},
        {"HoleMaxHealth", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(RebuildHoleExposeDieModuleData, holeMaxHealth)},
        {"TransferAttackers", &INI::parseBool, nullptr,
         MODULE_DATA_OFFSET(RebuildHoleExposeDieModuleData, transferAttackers)},
        {nullptr, nullptr, nullptr, 0},
    };
    addDieDataTable(chain, table);
}

void RebuildHoleExposeDie::onDie(const DamageInfo& damage)
{
    if (!dieApplies(damage) || TheThingFactory == nullptr)
        return;
    Object* dying = getObject();
    const Player* player = dying->getControllingPlayer();
    const Player* neutral = ThePlayerList != nullptr ? ThePlayerList->getNeutralPlayer() : nullptr;
    // No hole is left for an object that is still under construction or whose player is missing,
    // neutral or no longer in play.
    if (player == nullptr || player == neutral || !player->isInPlay() ||
        dying->testStatus(OBJECT_STATUS_UNDER_CONSTRUCTION))
        return;
    const ThingTemplate* holeType = TheThingFactory->findTemplateByName(getData().holeName);
    if (holeType == nullptr)
        return;
    Object* hole = TheThingFactory->createObject(holeType, dying->getTeam());
    if (hole == nullptr)
        return;
    // Position, angle and geometry are copied before the pathfinder is told about the hole below,
    // so that the obstacle it enters has the dying object's place and shape.
    hole->setPosition(*dying->getPosition());
    hole->setFacingAngle(dying->getOrientation());
    hole->setGeometryInfo(dying->getGeometryInfo());
    if (TheScriptEngine != nullptr)
        TheScriptEngine->transferObjectName(*dying, *hole);
    if (TheAI != nullptr)
        if (Pathfinder* pathfinder = TheAI->getPathfinder())
            pathfinder->updateObstacleForObject(*hole, true);
    if (BodyModuleInterface* body = hole->getBodyModule())
        body->setMaxHealth(getData().holeMaxHealth, SAME_CURRENTHEALTH);
    // The hole is given the dying object's type and id, not a pointer, so it holds no reference to
    // an object about to go.
    if (RebuildHoleBehaviorInterface* rebuild = hole->findRebuildHoleInterface())
        rebuild->beginRebuild(dying->resolvedTemplate(), dying->getID());
    if (getData().transferAttackers)
        retargetEveryAI(dying->getID(), hole->getID());
}

// --- CreateCrateDie ---

void CreateCrateDieModuleData::buildFieldParse(FieldParseChain& chain)
{
    static const FieldParse table[] = {
        {"CrateData", &INI::parseStringListAppend, nullptr, MODULE_DATA_OFFSET(CreateCrateDieModuleData, crateNames)},
        {nullptr, nullptr, nullptr, 0},
    };
    addDieDataTable(chain, table);
}

void CreateCrateDie::onDie(const DamageInfo& damage)
{
    if (!dieApplies(damage) || TheCrateSystem == nullptr)
        return;
    Object* dying = getObject();
    const Object* killer = dieKillerOf(damage);
    // A kill by an ally leaves no crate. A death without a killer goes on, and each crate's own
    // conditions decide.
    if (killer != nullptr && killer->getRelationshipTo(dying) == ALLIES)
        return;
    // Each name is tested by itself, so one death can leave several crates or none.
    for (const AsciiString& name : getData().crateNames) {
        const CrateTemplate* crate = TheCrateSystem->findCrateTemplate(name);
        if (crate == nullptr || !testCreationChance(*crate, *dying, killer))
            continue;
        Object* made = createCrate(*crate, *dying);
        if (made == nullptr)
            continue;
        // createCrate makes the crate without a team; it gets one here only when the crate type
        // asks for it and the dying object has a controlling player.
        if (crate->values().ownedByMaker)
            if (const Player* owner = dying->getControllingPlayer())
                made->setTeam(owner->getDefaultTeam());
        // A computer player's killer is sent to collect what its kill left.
        if (killer != nullptr)
            if (const Player* player = killer->getControllingPlayer();
                player != nullptr && player->getPlayerType() == PLAYER_COMPUTER)
                if (auto* ai = dynamic_cast<AIUpdate*>(killer->getAI()))
                    ai->setCrateToCollect(made->getID());
    }
}

bool CreateCrateDie::testCreationChance(const CrateTemplate& crate, const Object& dying, const Object* killer)
{
    const CrateValues& values = crate.values();
    // Drawn before the other conditions, so every crate tested takes this draw even if it is
    // refused for another reason. Moving it down would change the random sequence.
    const float draw = getLogicRandomReal(0.0f, 1.0f, __FILE__, __LINE__);
    // A chance of 0.25 passes for draws below 0.25. A chance of 0 never passes, as even a draw of
    // 0 is refused.
    if (values.creationChance <= draw)
        return false;
    // This compares the level of the dying object, not that of its killer.
    if (values.veterancyLevel != CrateValues::ANY_VETERANCY && values.veterancyLevel != dying.getVeterancyLevel())
        return false;
    // The killer's type must have all the listed kinds, so with a list set, a death without a
    // killer is refused.
    if (values.killedByType.any() && (killer == nullptr || killer->resolvedTemplate() == nullptr ||
                                      !killer->resolvedTemplate()->getKindOf().containsAll(values.killedByType)))
        return false;
    // A negative science stands for no condition. Otherwise the killer needs a controlling player
    // who has it.
    if (values.killerScience >= 0) {
        const Player* player = killer != nullptr ? killer->getControllingPlayer() : nullptr;
        if (player == nullptr || !player->hasScience(values.killerScience))
            return false;
    }
    return true;
}

Object* CreateCrateDie::createCrate(const CrateTemplate& crate, const Object& dying)
{
    const float draw = getLogicRandomReal(0.0f, 1.0f, __FILE__, __LINE__);
    // Adds up the chances until the sum passes the draw. With chances of 0.5 and 0.3, a draw of
    // 0.6 passes over the first (0.5) and takes the second (0.8), while a draw of 0.9 takes none.
    // Chances that add up to less than 1 thus leave room for no crate.
    float sum = 0.0f;
    const AsciiString* chosen = nullptr;
    for (const auto& [objectName, chance] : crate.values().crateObjects) {
        sum += chance;
        if (sum > draw) {
            chosen = &objectName;
            break;
        }
    }
    if (chosen == nullptr || TheThingFactory == nullptr)
        return nullptr;
    const ThingTemplate* type = TheThingFactory->findTemplateByName(*chosen);
    if (type == nullptr)
        return nullptr;

    Coord3D position = *dying.getPosition();
    constexpr int32_t groundLayer = 1;
    // Only a crate on the ground layer looks for a clear spot; on other layers it is put exactly
    // where the object died.
    if (dying.getLayer() == groundLayer) {
        if (ThePartitionManager == nullptr)
            return nullptr;
        // The first search stays within 5 and ignores units that are not enemies of the dying
        // object. Only if it fails does the second go out to 125, without that exception.
        SpotSearchOptions near;
        near.flags = SPOT_IGNORE_NON_ENEMY_UNITS;
        near.maxRadius = 5.0f;
        near.relationshipObject = &dying;
        SpotSearchOptions far;
        far.maxRadius = 125.0f;
        // A copy, because `position` receives the result while the centre must stay the same for
        // both searches.
        const Coord3D centre = position;
        // When both searches fail there is no crate. Nothing has been created yet, so there is
        // nothing to undo.
        if (!ThePartitionManager->findClearPositionInRings(&centre, &near, &position) &&
            !ThePartitionManager->findClearPositionInRings(&centre, &far, &position))
            return nullptr;
    }
    Object* made = TheThingFactory->createObject(type, nullptr);
    if (made == nullptr)
        return nullptr;
    made->setPosition(position);
    // One more logic draw, taken only for a crate that was really made.
    made->setFacingAngle(getLogicRandomReal(0.0f, TWO_PI, __FILE__, __LINE__));
    made->setLayer(dying.getLayer());
    // The decal is display only. Without a drawable or a client queue it is left out and the crate
    // is still returned.
    if (Drawable* drawable = made->getDrawable(); drawable != nullptr && TheLogicToClient != nullptr) {
        constexpr int32_t crateDecal = 5;
        // The decal is a square sized from the crate: a major radius of 10 gives sides of 25.
        const float size = 2.5f * made->getGeometryInfo().getMajorRadius();
        TheLogicToClient->drawableSetTerrainDecal(drawable, crateDecal);
        TheLogicToClient->drawableSetTerrainDecalSize(drawable, size, size);
        DrawableRequest fade;
        fade.kind = DrawableRequest::SET_DECAL_FADE;
        fade.decalOpacity = 1.0f;
        fade.decalStep = 0.03f;
        TheLogicToClient->drawableRequest(drawable, fade);
    }
    return made;
}
