// Playing effect lists: the shroud tests of a play call and every nugget kind's steps.
#include "GameEngine/GameClient/FXList.h"

#include "BaseLib/Matrix3D.h"
#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Audio/Manager/AudioManager.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/Thing/ThingFactory.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/Drawable/DrawModule.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/ParticleSystemManager.h"
#include "GameEngine/GameClient/System/ParticleSystem.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <cmath>
#include <set>
#include <string>

namespace {

// The object's shroud status above 2 (fogged, shrouded) hides it.
constexpr int32_t OBJECT_SHROUD_PARTIALLY_CLEAR = 2;

// Returns -1 when there is no player list or no local player. Both shroud tests below read a
// negative index as "no viewer" and let the effect play.
int32_t localPlayerIndex()
{
    const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    return local != nullptr ? local->getPlayerIndex() : -1;
}

// Whether the local player sees the spot clear in the partition's cells; clear without a cell
// partition or a local player.
bool spotClearForLocalPlayer(const Coord3D& position)
{
    const PartitionManager* cells = ThePartitionManager;
    const int32_t player = localPlayerIndex();
    if (cells == nullptr || player < 0)
        return true;
    // Stricter than the object test in playAtObject, which still passes status 2: here a cell that
    // is anything but fully clear hides the effect.
    return cells->shroudStatusAtCell(player, position) == CELL_STATUS_CLEAR;
}

Vector3 toVector(const Coord3D& c)
{
    return {c.x, c.y, c.z};
}

} // namespace

// --- List ---

void FXList::playAtObject(const Object* primary, const Object* secondary) const
{
    // A null object skips the shroud test, not the list: the nuggets still run and each copes with
    // null itself, so a sound, for one, plays unplaced. Only the primary's status is tested; the
    // secondary may be hidden.
    if (primary != nullptr) {
        const int32_t player = localPlayerIndex();
        if (player >= 0 && primary->getShroudedStatus(player) > OBJECT_SHROUD_PARTIALLY_CLEAR)
            return;
    }
    for (const FXNugget* nugget : m_nuggets)
        nugget->doFXObj(primary, secondary);
}

void FXList::playAtPosition(const Coord3D* primary, const Matrix3D* primaryTransform, float primarySpeed,
                            const Coord3D* secondary, float overrideRadius) const
{
    // The null test has to come first, as the spot test takes the position by reference.
    if (primary == nullptr || !spotClearForLocalPlayer(*primary))
        return;
    for (const FXNugget* nugget : m_nuggets)
        nugget->doFXPos(primary, primaryTransform, primarySpeed, secondary, overrideRadius);
}

// --- Nuggets ---

void FXNugget::doFXObj(const Object* primary, const Object* secondary) const
{
    // Speed 0 leaves a tracer without a speed of its own on the one-frame rule below, and radius 0
    // means "no override" to a particle step.
    doFXPos(primary != nullptr ? primary->getPosition() : nullptr,
            primary != nullptr ? primary->getTransformMatrix() : nullptr, 0.0f,
            secondary != nullptr ? secondary->getPosition() : nullptr, 0.0f);
}

void SoundFXNugget::doFXPos(const Coord3D* primary, const Matrix3D*, float, const Coord3D*, float) const
{
    if (TheAudio == nullptr)
        return;
    AudioEventRTS event(name);
    if (primary != nullptr)
        event.setPosition(primary);
    TheAudio->addAudioEvent(event);
}

void SoundFXNugget::doFXObj(const Object* primary, const Object*) const
{
    if (TheAudio == nullptr)
        return;
    AudioEventRTS event(name);
    if (primary != nullptr) {
        // An object without a controlling player still gets a placed sound; only the player index
        // is then left as the event was made with.
        if (const Player* owner = primary->getControllingPlayer())
            event.setPlayerIndex(owner->getPlayerIndex());
        event.setPosition(primary->getPosition());
    }
    TheAudio->addAudioEvent(event);
}

void TracerFXNugget::doFXPos(const Coord3D* primary, const Matrix3D*, float primarySpeed, const Coord3D* secondary,
                             float) const
{
    // The random draw is the first operand, so each call takes one number from the client
    // generator, even when a null input then stops the step. A draw equal to the probability
    // counts as a miss, so 0 shows no tracer.
    if (getClientRandomReal(0.0f, 1.0f) >= probability || primary == nullptr || secondary == nullptr ||
        TheThingFactory == nullptr)
        return;
    // A missing tracer type is a data fault of one client effect: it is logged once and the step
    // does nothing, rather than stopping the game on every peer that sees the shot.
    const ThingTemplate* tracer = TheThingFactory->findTemplateByName(tracerName);
    if (tracer == nullptr) {
        static std::set<std::string> logged;
        // insert() reports true only for a name not yet in the set. The set is static, so a name
        // is logged once for the whole run and not once per list or per shot.
        if (logged.insert(tracerName.str()).second)
            logText(LogCategory::Client, LogLevel::Warn,
                    std::string("FXList Tracer names the unknown object type '") + tracerName.str() + "'");
        return;
    }
    Drawable* drawable = TheThingFactory->createDrawable(tracer);
    if (drawable == nullptr)
        return;

    Vector3 direction(secondary->x - primary->x, secondary->y - primary->y, secondary->z - primary->z);
    const float distance = direction.Length();
    // With both ends on the same spot the direction stays the zero vector, which avoids a division
    // by zero.
    if (distance != 0.0f)
        direction = Vector3(direction.X / distance, direction.Y / distance, direction.Z / distance);
    Matrix3D transform;
    transform.Set_From_Direction(toVector(*primary), direction);
    drawable->setTransform(transform);
    drawable->setPosition(*primary);

    // The nugget's own speed wins; the caller's speed is used only when that is 0.
    const float travelSpeed = speed != 0.0f ? speed : primarySpeed;
    // The module array ends with a null pointer, not a count. Modules without a tracer interface
    // are passed over.
    for (DrawModule* const* module = drawable->drawModules(); *module != nullptr; ++module)
        if (TracerDrawInterface* look = (*module)->getTracerDrawInterface())
            look->setTracerParms(travelSpeed, length, width, color, 1.0f);

    // Without any speed there is no travel time: the tracer lasts one frame.
    const float ahead = distance - length;
    // The tracer's own length is taken off the distance. At distance 110, length 10 and speed 20
    // there are 100 units to cover, so 5 frames. A shot shorter than the tracer also gets one
    // frame.
    const float frames = ahead >= 0.0f && travelSpeed > 0.0f ? ahead / travelSpeed : 1.0f;
    const uint32_t now = TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
    // decayAt scales the lifetime and a started frame counts as a whole one: 5 frames with decayAt
    // 0.5 give 2.5, so the drawable expires 3 frames from now.
    drawable->setExpirationFrame(now + static_cast<uint32_t>(std::ceil(frames * decayAt)));
}

void RayEffectFXNugget::doFXPos(const Coord3D* primary, const Matrix3D*, float, const Coord3D* secondary, float) const
{
    if (primary == nullptr || secondary == nullptr || TheThingFactory == nullptr || TheGameClient == nullptr)
        return;
    const ThingTemplate* ray = TheThingFactory->findTemplateByName(name);
    if (ray == nullptr)
        return;
    // Both offsets are added along the world axes. Unlike a particle step's offset they are not
    // turned with the object.
    const Coord3D start{primary->x + primaryOffset.x, primary->y + primaryOffset.y, primary->z + primaryOffset.z};
    const Coord3D end{secondary->x + secondaryOffset.x, secondary->y + secondaryOffset.y,
                      secondary->z + secondaryOffset.z};
    TheGameClient->createRayEffect(&start, &end, ray);
}

void LightPulseFXNugget::doFXPos(const Coord3D* primary, const Matrix3D*, float, const Coord3D*, float) const
{
    if (primary != nullptr && TheDisplay != nullptr)
        TheDisplay->addLightPulse(*primary, color, 1.0f, radius, increaseFrames, decreaseFrames);
}

void LightPulseFXNugget::doFXObj(const Object* primary, const Object*) const
{
    if (primary == nullptr || TheDisplay == nullptr)
        return;
    // This does not go through doFXPos, which knows only the fixed radius. A radiusPercent of 1.5
    // on an object with a bounding circle of 20 gives a pulse of radius 30.
    const float pulseRadius =
        radiusPercent > 0.0f ? radiusPercent * primary->getGeometryInfo().getBoundingCircleRadius() : radius;
    TheDisplay->addLightPulse(*primary->getPosition(), color, 1.0f, pulseRadius, increaseFrames, decreaseFrames);
}

void ViewShakeFXNugget::doFXPos(const Coord3D* primary, const Matrix3D*, float, const Coord3D*, float) const
{
    if (primary != nullptr && TheTacticalView != nullptr)
        TheTacticalView->shakeAt(*primary, type);
}

void TerrainScorchFXNugget::doFXPos(const Coord3D* primary, const Matrix3D*, float, const Coord3D*, float) const
{
    if (primary == nullptr || TheGameClient == nullptr)
        return;
    // A fixed type takes no number from the client generator.
    const int32_t kind = type == RANDOM_SCORCH ? getClientRandomInt(0, 3) : type;
    TheGameClient->addScorchMark(primary, radius, kind);
}

void ParticleSystemFXNugget::doFXPos(const Coord3D* primary, const Matrix3D* primaryTransform, float, const Coord3D*,
                                     float overrideRadius) const
{
    // No object is passed on, so attachToObject has no effect for a play at a position and the
    // systems are placed at their computed spots.
    if (primary != nullptr)
        reallyDoFX(*primary, primaryTransform, nullptr, overrideRadius);
}

void ParticleSystemFXNugget::doFXObj(const Object* primary, const Object* secondary) const
{
    if (primary == nullptr)
        return;
    if (ricochet && secondary != nullptr) {
        const Coord3D* from = primary->getPosition();
        const Coord3D* to = secondary->getPosition();
        Matrix3D rotation;
        // The angle runs from the secondary to the primary object, so the x axis ends up pointing
        // away from the secondary. With the primary at (10, 5) and the secondary at (10, 0) it is
        // atan2(5, 0), a quarter turn. Height differences are ignored.
        rotation.Rotate_Z(std::atan2(from->y - to->y, from->x - to->x));
        reallyDoFX(*from, &rotation, primary, 0.0f);
        return;
    }
    reallyDoFX(*primary->getPosition(), primary->getTransformMatrix(), primary, 0.0f);
}

void ParticleSystemFXNugget::reallyDoFX(const Coord3D& position, const Matrix3D* transform, const Object* object,
                                        float overrideRadius) const
{
    Coord3D moved = offset;
    if (transform != nullptr) {
        // Only the rotation is applied to the offset; the position is added separately below, so a
        // translation in the transform is not counted twice.
        const Vector3 rotated = transform->Rotate_Vector(toVector(offset));
        moved = Coord3D{rotated.X, rotated.Y, rotated.Z};
    }
    if (TheParticleSystemManager == nullptr)
        return;
    const ParticleSystemTemplate* systemTemplate = TheParticleSystemManager->findTemplateByName(name);
    if (systemTemplate == nullptr)
        return;

    // A count of 0 or less makes nothing. Each system draws its own radius, angle, height and
    // delay, so several systems of one step scatter; one that cannot be created is skipped and the
    // rest still follow.
    for (int32_t made = 0; made < count; ++made) {
        ParticleSystem* system = TheParticleSystemManager->createSystem(systemTemplate, true);
        if (system == nullptr)
            continue;
        const float distance = radius.getClientValue();
        const float angle = getClientRandomReal(0.0f, TWO_PI);
        // The spot lies on a circle around the moved centre: distance 5 at angle 0 with position
        // (100, 50) and no offset gives (105, 50). The height is filled in by one of the branches
        // below.
        Coord3D at{std::cos(angle) * distance + moved.x + position.x, std::sin(angle) * distance + moved.y + position.y,
                   0.0f};
        // On this path the nugget's height is neither drawn nor added, and the offset's z only
        // helps to choose the layer.
        if (createAtGroundHeight && TheTerrainLogic != nullptr) {
            // The layer is the one closest to the caller's height plus the offset's.
            const Coord3D probe{at.x, at.y, position.z + moved.z};
            const int32_t layer = TheTerrainLogic->layerClosestToHeight(probe);
            at.z = TheTerrainLogic->getLayerHeight(at.x, at.y, layer, nullptr, true);
        } else {
            at.z = height.getClientValue() + moved.z + position.z;
        }

        if (orientToObject && transform != nullptr)
            system->setOffsetTransform(*transform);
        // Turns about different axes do not commute, so the order x, y, z is part of the result.
        if (rotateX != 0.0f)
            system->rotateLocalTransformX(rotateX);
        if (rotateY != 0.0f)
            system->rotateLocalTransformY(rotateY);
        if (rotateZ != 0.0f)
            system->rotateLocalTransformZ(rotateZ);

        // An attached system takes its place from the object, and the spot computed above, with
        // its offset, radius and height, goes unused.
        if (attachToObject && object != nullptr)
            system->followObject(object);
        else
            system->moveTo(at);

        const float delay = initialDelay.getClientValue();
        // Milliseconds become frames at 30 per second, rounded up: 110 ms is 3.3, so 4 frames. A
        // delay of 0 is set as such; only a negative one leaves the template's value.
        if (delay >= 0.0f)
            system->setInitialDelay(static_cast<uint32_t>(std::ceil(delay * 0.03f)));

        // Only plays at a position can bring a radius here, since doFXObj passes 0. Other volume
        // shapes keep their own first extent.
        if (useCallersRadius && overrideRadius != 0.0f &&
            (system->volumeType == EMISSION_VOLUME_SPHERE || system->volumeType == EMISSION_VOLUME_CYLINDER))
            system->volumeFirst.x = overrideRadius;
    }
}

void FXListAtBonePosFXNugget::doFXObj(const Object* primary, const Object*) const
{
    if (primary == nullptr)
        return;
    playAtBones(*primary, 0);
    playAtBones(*primary, 1);
}

void FXListAtBonePosFXNugget::playAtBones(const Object& object, int32_t startIndex) const
{
    Drawable* drawable = object.getDrawable();
    if (drawable == nullptr)
        return;
    Coord3D positions[MAX_FX_BONES];
    Matrix3D transforms[MAX_FX_BONES];
    const int32_t found =
        drawable->collectCurrentBonePositions(boneName.str(), startIndex, positions, transforms, MAX_FX_BONES);
    // Only the first `found` entries of both arrays were filled.
    for (int32_t bone = 0; bone < found; ++bone) {
        Coord3D worldPosition;
        Matrix3D worldTransform;
        // The collected bones are relative to the object and must be brought into the world before
        // the shroud test and the nuggets use them.
        object.transformToWorld(&positions[bone], &transforms[bone], &worldPosition, &worldTransform);
        if (fx == nullptr || !spotClearForLocalPlayer(worldPosition))
            continue;
        // The nuggets are run directly because the spot has just been tested. A bone step inside
        // this inner list does nothing, as its doFXPos is empty, so a list that names itself
        // cannot recurse.
        for (const FXNugget* nugget : fx->nuggets())
            nugget->doFXPos(&worldPosition, &worldTransform, 0.0f, nullptr, 0.0f);
    }
}
