/*
 * Runs the collapse of a building that dies, from the fatal hit to the rubble, as a state machine
 * stepped by update. onDie picks the fall direction, the topple point and the start frame, then
 * wakes the sleeping module. From then on update waits, speeds up the tilt, turns the object's
 * transform and settles it, while crush fires the weapon strip by strip as the top nears the
 * ground. Delays and directions come from the shared logic random generator, so the number and
 * order of draws matter.
 */
#include "GameEngine/GameLogic/Object/Update/StructureToppleUpdate.h"

#include "BaseLib/Matrix3D.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Damage.h"
#include "GameEngine/GameLogic/Object/Damage/DamageModule.h"
#include "GameEngine/GameLogic/Object/Die/DieModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/ObjectCreationList.h"
#include "GameEngine/GameLogic/System/LogicHelpers.h"
#include "GameEngine/GameLogic/Weapon/WeaponStore.h"
#include "GameEngine/Settings/SaveCode.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cmath>

using LogicHelpers::currentFrame;
using LogicHelpers::findObject;

namespace {

const char* const topplePhaseNames[] = {"INITIAL", "DELAY", "FINAL", nullptr};

void parseToppleOCL(INI& ini, void*, void* store, const void*)
{
    auto& lists = *static_cast<StructurePhaseLists<ST_PHASE_COUNT>*>(store);
    parseStructurePhaseLine<ObjectCreationList>(ini, lists.ocl.data(), topplePhaseNames,
                                                DefinitionKind::OBJECT_CREATION_LIST);
}

// "<degrees> <FX list>": one more effect played when the tilt passes that angle.
void parseAngleFX(INI& ini, void*, void* store, const void*)
{
    // The tokens are read in separate statements because the angle must be consumed before the
    // effect name. Radians match m_tiltAngle: 45 is stored as about 0.785.
    const float angle = INI::scanRealToken(ini.nextToken()) * PI / 180.0f;
    const FXList* fx = findDefinition<FXList>(DefinitionKind::FX_LIST, AsciiString(ini.nextToken()));
    static_cast<std::vector<std::pair<float, const FXList*>>*>(store)->emplace_back(angle, fx);
}

float terrainGroundHeight(float x, float y)
{
    return TheTerrainLogic != nullptr ? TheTerrainLogic->getGroundHeight(x, y) : 0.0f;
}

float directionAngle(const Coord2D& direction)
{
    return direction.x == 0.0f && direction.y == 0.0f ? 0.0f : GameMath::atan2(direction.y, direction.x);
}

} // namespace

void StructureToppleUpdateModuleData::buildFieldParse(FieldParseChain& chain)
{
    UpdateModuleData::buildFieldParse(chain);
    using D = StructureToppleUpdateModuleData;
    static const FieldParse table[] = {
        {"MinToppleDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, minToppleDelay)},
        {"MaxToppleDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, maxToppleDelay)},
        {"MinToppleBurstDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, minToppleBurstDelay)},
        {"MaxToppleBurstDelay", &INI::parseMillisecondsToFrames, nullptr, MODULE_DATA_OFFSET(D, maxToppleBurstDelay)},
        {"StructuralIntegrity", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, structuralIntegrity)},
        {"StructuralDecay", &INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, structuralDecay)},
        {"DamageFXTypes", &INI::parseBitMask39, nullptr, MODULE_DATA_OFFSET(D, damageFXTypes)},
        {"ToppleStartFX", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, toppleStartFX)},
        {"ToppleDelayFX", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, toppleDelayFX)},
        {"TopplingFX", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, topplingFX)},
        {"ToppleDoneFX", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, toppleDoneFX)},
        {"CrushingFX", &INI::parseFXList, nullptr, MODULE_DATA_OFFSET(D, crushingFX)},
        {"CrushingWeaponName", &INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, crushingWeaponName)},
        {"OCL", &parseToppleOCL, nullptr, MODULE_DATA_OFFSET(D, lists)},
        {"AngleFX", &parseAngleFX, nullptr, MODULE_DATA_OFFSET(D, angleFX)},
        {nullptr, nullptr, nullptr, 0},
    };
    chain.add(table, 0);
    chain.add(DieMuxData::fieldParseTable(), MODULE_DATA_OFFSET(D, dieMuxData));
}

StructureToppleUpdate::StructureToppleUpdate(Thing* thing, const ModuleData* moduleData)
    : UpdateModule(thing, moduleData)
{
    // The height is later the length of ground the fall covers. It is not saved, so a loaded
    // object gets it from this constructor again.
    m_extent = getObject()->getGeometryInfo().getMaxHeightAbovePosition();
    setWakeFrame(getObject(), UPDATE_SLEEP_FOREVER);
}

bool StructureToppleUpdate::effectsPass() const
{
    const BodyModuleInterface* body = getObject()->getBodyModule();
    return damageTypeAllowed(getData().damageFXTypes, body != nullptr ? body->getLastDamageInfo() : nullptr);
}

void StructureToppleUpdate::playAtObject(const FXList* fx) const
{
    if (fx != nullptr && TheLogicToClient != nullptr && effectsPass())
        TheLogicToClient->playFXListAtObject(fx, getObject()->getID(), INVALID_ID);
}

void StructureToppleUpdate::doPhase(StructureTopplePhase phase, const Coord3D& position) const
{
    doStructurePhase(nullptr, getData().lists.ocl[phase], *getObject(), position, ObjectCreationNugget::NO_ANGLE);
}

// The delay between bursts. Drawn from the logic generator: the bursts run creation lists in the
// simulation, so every peer must draw the same.
uint32_t StructureToppleUpdate::drawBurstDelay() const
{
    return static_cast<uint32_t>(getLogicRandomInt(static_cast<int>(getData().minToppleBurstDelay),
                                                   static_cast<int>(getData().maxToppleBurstDelay), __FILE__,
                                                   __LINE__));
}

void StructureToppleUpdate::delayBurst()
{
    // The damage filter gates the effect alone; the DELAY creation list below runs on every burst.
    if (getData().toppleDelayFX != nullptr && TheLogicToClient != nullptr && effectsPass())
        TheLogicToClient->playFXListAtPosition(getData().toppleDelayFX, m_topplePoint);
    doPhase(ST_PHASE_DELAY, m_topplePoint);
}

void StructureToppleUpdate::onDie(const DamageInfo& damage)
{
    Object& object = *getObject();
    const Data& data = getData();
    if (!dieConditionsApply(data.getDieMuxData(), object, damage))
        return;
    noticeStructureDeath(object);
    const uint32_t now = currentFrame();
    // The start delay is drawn first, then the angle, then the burst delay; reordering them would
    // hand each a different number from the generator.
    m_toppleFrame =
        now + static_cast<uint32_t>(getLogicRandomInt(static_cast<int>(data.minToppleDelay),
                                                      static_cast<int>(data.maxToppleDelay), __FILE__, __LINE__));
    const Coord3D& position = *object.getPosition();
    float angle;
    // The vector runs from the killer to the building and is spread by up to 22.5 degrees either
    // way. A killer at (0, 0) and a building at (10, 10) give 45 degrees, hence a fall between
    // 22.5 and 67.5. If both share one position, the base angle is 0.
    if (const Object* source = findObject(damage.in.sourceID)) {
        const float dx = position.x - source->getPosition()->x;
        const float dy = position.y - source->getPosition()->y;
        angle = dx == 0.0f && dy == 0.0f ? 0.0f : GameMath::atan2(dy, dx);
        angle += getLogicRandomReal(-PI / 8.0f, PI / 8.0f, __FILE__, __LINE__);
    } else {
        angle = getLogicRandomReal(0.0f, 2.0f * PI, __FILE__, __LINE__);
    }
    m_direction = {GameMath::cos(angle), GameMath::sin(angle)};
    const GeometryInfo& geometry = object.getGeometryInfo();
    // The topple point lies at 90 percent of the mean radius: radii of 40 and 20 give 0.9 * 60 *
    // 0.5 = 27 units along the fall.
    const float reach = 0.9f * (geometry.getMajorRadius() + geometry.getMinorRadius()) * 0.5f;
    m_topplePoint = {position.x + m_direction.x * reach, position.y + m_direction.y * reach, 0.0f};
    m_topplePoint.z = terrainGroundHeight(m_topplePoint.x, m_topplePoint.y);

    if (data.toppleStartFX != nullptr && TheLogicToClient != nullptr && effectsPass())
        TheLogicToClient->playFXListAtPosition(data.toppleStartFX, position);
    doPhase(ST_PHASE_INITIAL, position);
    m_nextBurstFrame = static_cast<int32_t>(now + drawBurstDelay());
    m_state = STRUCTURE_TOPPLE_WAITING;
    // Ends the endless sleep set in the constructor; without it update would not run and the
    // building would stay standing.
    setWakeFrame(&object, UPDATE_SLEEP_NONE);
}

UpdateSleepTime StructureToppleUpdate::update()
{
    const Data& data = getData();
    Object& object = *getObject();
    const uint32_t now = currentFrame();
    // Widened to signed 64 bits because the burst frame is signed and starts at -1. As an unsigned
    // 32-bit value, -1 would become 4294967295 and not count as due.
    const auto burstDue = [&] { return static_cast<int64_t>(now) >= static_cast<int64_t>(m_nextBurstFrame); };
    if (m_state == STRUCTURE_TOPPLE_IDLE || m_state == STRUCTURE_TOPPLE_DONE)
        return UPDATE_SLEEP_FOREVER;

    if (m_state == STRUCTURE_TOPPLE_WAITING) {
        if (burstDue()) {
            delayBurst();
            m_nextBurstFrame = static_cast<int32_t>(now + drawBurstDelay());
        }
        // The falling block below is a separate if, so the first step of the fall happens in this
        // same update.
        if (now >= m_toppleFrame) {
            m_state = STRUCTURE_TOPPLE_FALLING;
            m_structuralIntegrity = data.structuralIntegrity;
        }
    }

    if (m_state == STRUCTURE_TOPPLE_FALLING) {
        // The tilt feeds its own speed, so it must start above 0, where the sine would give no
        // push. With tilt 0.001 and integrity 0.1 the first gain is about 0.001 * 0.9 * 0.02 =
        // 0.000018 radians per update. An integrity of 1 cancels the gain until decay lowers it.
        m_angularSpeed = static_cast<float>(static_cast<double>(m_angularSpeed) +
                                            std::sin(static_cast<double>(m_tiltAngle)) *
                                                (1.0 - static_cast<double>(m_structuralIntegrity)) * 0.02);
        if (m_structuralIntegrity > 0.0f)
            m_structuralIntegrity = std::max(0.0f, m_structuralIntegrity * data.structuralDecay);
        // This must run before the tilt advances. The range excludes the old tilt and includes the
        // new one, so an angle that falls exactly on a step's end plays in that step and not again
        // in the next.
        for (const auto& [angle, fx] : data.angleFX)
            if (m_tiltAngle < angle && angle <= m_tiltAngle + m_angularSpeed)
                playAtObject(fx);
        m_tiltAngle += m_angularSpeed;
        crush(PI / 2.0f - m_tiltAngle);
        if (m_tiltAngle >= PI / 2.0f) {
            // The speed is also this frame's rotation below, so the overshoot comes out of it. A
            // step of 0.05 that ends at 1.60 is about 0.029 too far, and the transform turns by
            // the remaining 0.021.
            m_angularSpeed -= m_tiltAngle - PI / 2.0f;
            m_tiltAngle = PI / 2.0f;
            m_state = STRUCTURE_TOPPLE_DOWN;
            crush(0.0f);
            doPhase(ST_PHASE_FINAL, *object.getPosition());
            playAtObject(data.toppleDoneFX);
            // Makes the DOWN branch due on the next update; as an else of the falling block it
            // cannot run in the landing frame.
            m_toppleFrame = now;
        }
        if (burstDue()) {
            delayBurst();
            m_nextBurstFrame = static_cast<int32_t>(now + drawBurstDelay());
        }
        // The building tips toward its direction about its base.
        Matrix3D transform = *object.getTransformMatrix();
        // The tilt axis is horizontal and at right angles to the fall: direction (1, 0) turns
        // about Y alone, (0, 1) about X alone.
        transform.In_Place_Pre_Rotate_X(-m_angularSpeed * m_direction.y);
        transform.In_Place_Pre_Rotate_Y(m_angularSpeed * m_direction.x);
        object.setTransform(transform);
    } else if (m_state == STRUCTURE_TOPPLE_DOWN && now >= m_toppleFrame) {
        settleStructureRubble(object);
        // The rubble lies along the fall.
        Matrix3D transform = *object.getTransformMatrix();
        // Orientation is read after the settling, so the turn is the difference from the heading
        // that leaves: a fall at 90 degrees and an orientation of 30 turn it by 60.
        transform.Rotate_Z(directionAngle(m_direction) - object.getOrientation());
        object.setTransform(transform);
        m_state = STRUCTURE_TOPPLE_DONE;
        return UPDATE_SLEEP_FOREVER;
    }
    return UPDATE_SLEEP_NONE;
}

// Fires the strips the falling top has newly reached. Nothing happens while more than 30 degrees
// remain; at 30 the reach is 1 - sin 30, half the height, and at 0 it is the full height.
void StructureToppleUpdate::crush(float remainingAngle)
{
    if (remainingAngle > PI / 6.0f)
        return;
    const WeaponTemplate* weapon =
        TheWeaponStore != nullptr ? TheWeaponStore->findWeaponTemplate(getData().crushingWeaponName) : nullptr;
    if (weapon == nullptr)
        return;
    const Object& object = *getObject();
    const float angle = directionAngle(m_direction);
    const float across = object.getOrientation() - angle;
    const GeometryInfo& geometry = object.getGeometryInfo();
    const float a = GameMath::sin(across) * geometry.getMajorRadius();
    const float b = GameMath::cos(across) * geometry.getMinorRadius();
    // The width depends on how the footprint lies to the fall: radii of 40 and 20 give a half
    // width of 10 when falling along the object's heading and 20 when falling sideways.
    const float halfWidth = 0.5f * GameMath::sqrt(a * a + b * b);
    const float reach = (1.0f - GameMath::sin(remainingAngle)) * m_extent;
    float progress = m_crushProgress;
    // m_crushProgress keeps the next whole step, and one extra strip marks the current edge. With
    // height 120, a reach of 60 fires at 0, 25, 50 and 60 and keeps 75; a following reach of 70
    // fires at 70 alone.
    for (; progress < reach; progress += CRUSH_STEP)
        crushStrip(*weapon, progress, angle, halfWidth);
    crushStrip(*weapon, reach, angle, halfWidth);
    m_crushProgress = progress;
}

// The strip runs along (sin a, cos a) through the point at `distance` along the fall.
void StructureToppleUpdate::crushStrip(const WeaponTemplate& weapon, float distance, float angle, float halfWidth)
{
    Object& object = *getObject();
    const Coord3D& position = *object.getPosition();
    const float c = GameMath::cos(angle);
    const float s = GameMath::sin(angle);
    const auto hit = [&](float d) {
        Coord3D point{position.x + distance * c + d * s, position.y + distance * s + d * c, 0.0f};
        point.z = terrainGroundHeight(point.x, point.y);
        TheWeaponStore->createAndFireTemporaryWeapon(&weapon, &object, point);
        if (getData().crushingFX != nullptr && TheLogicToClient != nullptr && effectsPass())
            TheLogicToClient->playFXListAtPosition(getData().crushingFX, point);
    };
    // The far edge is hit separately because the steps may not land on it: a half width of 20 hits
    // at -20, 5 and 20, and a half width of 0 hits once at the centre.
    for (float d = -halfWidth; d < halfWidth; d += CRUSH_STEP)
        hit(d);
    hit(halfWidth);
    Coord3D centre{position.x + distance * c, position.y + distance * s, 0.0f};
    centre.z = terrainGroundHeight(centre.x, centre.y);
    doPhase(ST_PHASE_FINAL, centre);
}

void StructureToppleUpdate::xfer(Xfer& xfer)
{
    xferVersionAndBase<UpdateModule>(this, xfer);
    xfer.xferUnsignedInt(m_toppleFrame);
    xfer.xferCoord2D(m_direction);
    int32_t state = m_state;
    xfer.xferInt(state);
    // The state travels as a plain integer and is range-checked before the cast, so a value such
    // as 5 throws before it can reach m_state.
    if (state < STRUCTURE_TOPPLE_IDLE || state > STRUCTURE_TOPPLE_DONE)
        throw SAVE_CODE_INVALID_DATA;
    m_state = static_cast<ToppleState>(state);
    xfer.xferReal(m_angularSpeed);
    xfer.xferReal(m_tiltAngle);
    xfer.xferReal(m_structuralIntegrity);
    xfer.xferReal(m_crushProgress);
    xfer.xferInt(m_nextBurstFrame);
    xfer.xferCoord3D(m_topplePoint);
}
