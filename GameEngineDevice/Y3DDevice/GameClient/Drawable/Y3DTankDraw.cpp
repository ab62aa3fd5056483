/*
 * Animates a tank's tread textures and the dirt thrown up behind them, on top of the ordinary
 * model draw. A replaced render object leads to a new collection of tread records, and each draw
 * then reads velocity, turning and top speed from the object to choose between pivoting, driving
 * or leaving the treads still. The dirt systems are created with emission stopped, switched by
 * movement and visibility, and rebuilt after a load. TreadSet, the tread field table, the hold
 * test and the data check stand apart from the tank class so that other vehicle kinds can use
 * them.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DTankDraw.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameClient/ParticleSystemManager.h"
#include "GameEngine/GameClient/System/ParticleSystem.h"
#include "GameEngine/GameClient/View.h"
#include "GameEngine/GameLogic/Locomotor/Locomotor.h"
#include "GameEngine/GameLogic/Object/Body/BodyModule.h"
#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptEngine.h"
#include "GameEngine/Settings/Xfer.h"
#include "Renderer/YY3D2/Common/renderdevice/Mesh.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshModel.h"
#include "Renderer/YY3D2/Common/renderdevice/TextureMapper.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>

// ---- Module data.

const FieldParse* TreadFields::fieldTable()
{
    using D = TreadFields;
    // Offsets count from the start of TreadFields and not from a module data record, so whoever
    // adds this table to a chain must also pass where its TreadFields member lies.
    static const FieldParse table[] = {
        {"TreadDebrisLeft", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, treadDebrisLeft)},
        {"TreadDebrisRight", INI::parseAsciiString, nullptr, MODULE_DATA_OFFSET(D, treadDebrisRight)},
        {"TreadAnimationRate", INI::parsePerSecond, nullptr, MODULE_DATA_OFFSET(D, treadAnimationRate)},
        {"TreadPivotSpeedFraction", INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, treadPivotSpeedFraction)},
        {"TreadDriveSpeedFraction", INI::parseReal, nullptr, MODULE_DATA_OFFSET(D, treadDriveSpeedFraction)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

void Y3DTankDrawModuleData::buildFieldParse(FieldParseChain& chain)
{
    Y3DModelDrawModuleData::buildFieldParse(chain);
    // The second argument moves the table's offsets to the treads member; with 0 the parser would
    // write the tread values over the start of the record.
    chain.add(TreadFields::fieldTable(), static_cast<uint32_t>(MODULE_DATA_OFFSET(Y3DTankDrawModuleData, treads)));
}

// Returns the same record it was given once it holds a condition state. Without an INI the check
// is skipped, so data made in code may have no states.
ModuleData* createModelDrawKindDataCheck(ModuleData* data, INI* ini)
{
    // Holds the record during the check, so it is freed if failAtLine leaves by an exception;
    // release() hands it back to the caller on the normal path.
    std::unique_ptr<ModuleData> owned(data);
    const Y3DModelDrawModuleData* model = owned->getAsModelDrawModuleData();
    if (ini != nullptr && (model == nullptr || model->conditionStates().empty()))
        ini->failAtLine("a model draw defines no condition state");
    return owned.release();
}

// ---- Treads.

int32_t TreadSet::sideOfName(const char* name)
{
    // Just the first dot counts: "TANK.TREADSL01" gives left, while "A.B.TREADSL" gives -1 because
    // "B" follows the first dot.
    const char* dot = name != nullptr ? std::strchr(name, '.') : nullptr;
    if (dot == nullptr)
        return -1;
    static constexpr char TREADS[] = "TREADS";
    for (std::size_t i = 0; i < 6; ++i) {
        const char c = dot[1 + i];
        // Stopping at the terminator keeps the read inside short names such as "TANK.TR".
        if (c == '\0' || std::toupper(static_cast<unsigned char>(c)) != TREADS[i])
            return -1;
    }
    // All six letters matched, so this index is at worst the terminator: "TANK.TREADS" ends here
    // and gives SIDE_NEITHER, which is still a tread.
    const char next = dot[7];
    if (next == 'L' || next == 'l')
        return SIDE_LEFT;
    if (next == 'R' || next == 'r')
        return SIDE_RIGHT;
    return SIDE_NEITHER;
}

void TreadSet::clear()
{
    for (int32_t i = 0; i < m_count; ++i) {
        Tread& tread = m_treads[static_cast<std::size_t>(i)];
        if (tread.mesh != nullptr) {
            // The offset is taken off the mesh while the record's reference still keeps it alive;
            // the mesh may live on elsewhere and would otherwise stay shifted.
            tread.mesh->Clear_UV_Offset();
            tread.mesh->Release_Ref();
        }
        tread = Tread{};
    }
    m_count = 0;
}

void TreadSet::collect(RenderObjClass* object, float rate)
{
    clear();
    // Stored even when nothing is collected below. Callers compare it with their current model, so
    // a rate of 0 does not cause a new collection on every frame.
    m_collectedFor = object;
    if (object == nullptr || rate == 0.0f)
        return;
    const int32_t subObjects = object->Get_Num_Sub_Objects();
    for (int32_t i = 0; i < subObjects && m_count < MAX_TREADS; ++i) {
        RenderObjClass* sub = object->Get_Sub_Object(i);
        if (sub == nullptr)
            continue;
        // The class id is tested first, because the cast to MeshClass further down holds just for
        // meshes. Sub-objects that are not treads get -1 and skip the material query.
        const int32_t side = sub->Get_Class_Id() == RenderObjClass::CLASS_ID_MESH ? sideOfName(sub->Get_Name()) : -1;
        MaterialInfoClass* materials = side >= 0 ? sub->Get_Material_Info() : nullptr;
        if (materials != nullptr) {
            auto* mesh = static_cast<MeshClass*>(sub);
            for (int32_t m = 0; m < materials->Vertex_Material_Count(); ++m) {
                const VertexMaterialClass* material = materials->Peek_Vertex_Material(m);
                TextureMapperClass* mapper = material != nullptr ? material->Get_Mapper(0) : nullptr;
                if (mapper == nullptr || mapper->Mapper_ID() != 1)
                    continue;
                // The mapper's own scrolling is stopped so that the offset set through the mesh is
                // what moves the texture. This comes before the capacity test, so the remaining
                // offset mappers of this mesh are stopped even when the records are full.
                static_cast<LinearOffsetTextureMapperClass*>(mapper)->Stop_Scrolling();
                if (m_count >= MAX_TREADS)
                    continue;
                Tread& tread = m_treads[static_cast<std::size_t>(m_count++)];
                // Each record takes its own reference, so a mesh with two matching materials is
                // referenced twice and clear() releases it twice.
                mesh->Add_Ref();
                tread = Tread{mesh, side, 0.0f, 0.0f};
                apply(tread);
            }
            materials->Release_Ref();
        }
        // Balances the reference that came with Get_Sub_Object; tread meshes survive through the
        // one their record added.
        sub->Release_Ref();
    }
}

void TreadSet::apply(Tread& tread)
{
    tread.mesh->Set_UV_Offset(tread.u, tread.v);
}

// Moves the two sides in opposite directions, as a tank turning on the spot does. A negative
// offset reverses both sides, and treads of neither side keep their place.
void TreadSet::pivot(float offset)
{
    for (int32_t i = 0; i < m_count; ++i) {
        Tread& tread = m_treads[static_cast<std::size_t>(i)];
        if (tread.side == SIDE_LEFT)
            tread.u += offset;
        else if (tread.side == SIDE_RIGHT)
            tread.u -= offset;
        // Subtracting the floor wraps in both directions: 1.2 becomes 0.2 and -0.1 becomes 0.9.
        tread.u -= std::floor(tread.u);
        tread.v = 0.0f;
        apply(tread);
    }
}

// Shifts all treads the same way, whatever their side. With U at 0.05 and a rate of 0.1 the result
// is -0.05, which wraps to 0.95.
void TreadSet::driveForward(float rate)
{
    for (int32_t i = 0; i < m_count; ++i) {
        Tread& tread = m_treads[static_cast<std::size_t>(i)];
        const float u = tread.u - rate;
        tread.u = u - std::floor(u);
        tread.v = 0.0f;
        apply(tread);
    }
}

bool vehicleDrawsHeld()
{
    // A frozen view holds the draws just while its camera movement is unfinished; the script
    // engine can hold them independently of that.
    if (TheTacticalView != nullptr && TheTacticalView->isTimeFrozen() && !TheTacticalView->isCameraMovementFinished())
        return true;
    return TheScriptEngine != nullptr && (TheScriptEngine->isHeldByDebugWindow() || TheScriptEngine->isTimeFrozen());
}

// ---- Y3DTankDraw.

Y3DTankDraw::Y3DTankDraw(Thing* thing, const ModuleData* moduleData) : Y3DModelDraw(thing, moduleData)
{
    createTreadDebris();
}

Y3DTankDraw::~Y3DTankDraw() = default;

// Fills just the empty slots, so a second call does not double the dirt. A name without a template
// leaves its slot null, which the other methods test for.
void Y3DTankDraw::createTreadDebris()
{
    if (TheParticleSystemManager == nullptr)
        return;
    const auto make = [this](ParticleSystem*& system, const AsciiString& name) {
        if (system != nullptr)
            return;
        const ParticleSystemTemplate* found = TheParticleSystemManager->findTemplateByName(name);
        if (found == nullptr)
            return;
        system = TheParticleSystemManager->createSystem(found, true);
        if (system == nullptr)
            return;
        system->followDrawable(getDrawable());
        system->setKeepInSaveGame(false);
        // Emission starts off; animateTreads turns it on when the tank is seen moving.
        system->stopEmission();
    };
    make(m_debrisLeft, getData().treads.treadDebrisLeft);
    make(m_debrisRight, getData().treads.treadDebrisRight);
}

void Y3DTankDraw::stopTreadDebris()
{
    for (ParticleSystem* system : {m_debrisLeft, m_debrisRight})
        if (system != nullptr)
            system->stopEmission();
}

// Detaches each system before marking it destroyed, and then drops the pointer because the
// particle manager owns the system. The null slots are what lets createTreadDebris make new ones.
void Y3DTankDraw::destroyTreadDebris()
{
    for (ParticleSystem** system : {&m_debrisLeft, &m_debrisRight}) {
        if (*system == nullptr)
            continue;
        (*system)->followObject(nullptr);
        (*system)->markDestroyed();
        *system = nullptr;
    }
}

void Y3DTankDraw::onRenderObjectReplaced()
{
    m_treads.collect(renderObject(), getData().treads.treadAnimationRate);
}

void Y3DTankDraw::setFullyObscuredByShroud(bool obscured)
{
    // Acts just on the change into the shroud. Coming out starts nothing here; the next
    // animateTreads decides from speed and visibility.
    if (obscured != m_obscured && obscured)
        stopTreadDebris();
    m_obscured = obscured;
    Y3DModelDraw::setFullyObscuredByShroud(obscured);
}

void Y3DTankDraw::setHidden(bool hidden)
{
    Y3DModelDraw::setHidden(hidden);
    if (hidden)
        stopTreadDebris();
}

void Y3DTankDraw::doDrawModule(const Matrix3D* transform)
{
    // Returns before the base class, so a hold skips the model draw's per-frame work as well as
    // the tread motion.
    if (vehicleDrawsHeld())
        return;
    const Drawable* owner = getDrawable();
    const Object* object = owner != nullptr ? owner->getObject() : nullptr;
    // animateTreads dereferences the owner, its object and the physics without tests of its own,
    // so this check must stay ahead of it.
    if (renderObject() == nullptr || object == nullptr || physicsOf(*object) == nullptr)
        return;
    animateTreads();
    Y3DModelDraw::doDrawModule(transform);
}

void Y3DTankDraw::animateTreads()
{
    const TreadFields& data = getData().treads;
    const Drawable& owner = *getDrawable();
    const Object& object = *owner.getObject();
    const PhysicsBehaviorInterface& physics = *physicsOf(object);
    // Catches a model that changed without a collection for it; the records would otherwise still
    // point at the old meshes.
    if (renderObject() != m_treads.collectedFor())
        m_treads.collect(renderObject(), data.treadAnimationRate);

    const Coord3D velocity = physics.getVelocity();
    const float speedSquared = velocity.x * velocity.x + velocity.y * velocity.y;
    const bool visible = !owner.isHidden() && !owner.isHiddenByStealth() && !m_obscured;
    // Compares the squared planar speed, so about 0.003 units per frame is the limit below which
    // the tank counts as standing. Vertical motion does not raise dirt.
    if (speedSquared > 0.00001f && visible) {
        for (ParticleSystem* system : {m_debrisLeft, m_debrisRight})
            if (system != nullptr)
                system->startEmission();
    } else {
        stopTreadDebris();
    }
    const float speed = std::sqrt(speedSquared);
    for (ParticleSystem* system : {m_debrisLeft, m_debrisRight}) {
        if (system == nullptr)
            continue;
        // Dirt grows with speed up to a cap of 1: at speed 1 the planar factor is 0.6 and the
        // upward one already 1, and the planar one reaches 1 at speed 1.8. The added 0.1 keeps
        // both above zero at a standstill.
        const float planar = std::min(1.0f, 0.5f * speed + 0.1f);
        const float upward = std::min(1.0f, speed + 0.1f);
        system->setVelocityMultiplier(Coord3D{planar, planar, upward});
        system->setBurstCountMultiplier(upward);
    }

    // Treads advance by a fixed step per call, so frames that are just rendered must not move
    // them, or their speed would depend on the frame rate.
    if (m_treads.count() == 0 || (TheGameClient != nullptr && TheGameClient->isRenderOnlyFrame()))
        return;
    const AIUpdateInterface* ai = object.getAI();
    const Locomotor* locomotor = ai != nullptr ? ai->getCurLocomotor() : nullptr;
    if (locomotor == nullptr)
        return;
    const BodyDamageType damage =
        object.getBodyModule() != nullptr ? object.getBodyModule()->getDamageState() : BODY_PRISTINE;
    const float topSpeed = locomotor->getMaxSpeedForCondition(damage);
    // A top speed of 0 gives a ratio of 0 instead of a division by zero. The top speed is the one
    // for the present damage state, so a damaged, slower tank reaches the same ratios at lower
    // speeds.
    const float ratio = topSpeed > 0.0f ? physics.speedMagnitude() / topSpeed : 0.0f;
    const float rate = data.treadAnimationRate;
    const int32_t turning = physics.getTurning();
    // Turning wins over driving while the tank is slow. With the default fractions, a ratio of 0.4
    // pivots when turning and drives when not; at 0.7 a turning tank falls through to the drive
    // branch.
    if (turning != 0 && ratio < data.treadPivotSpeedFraction) {
        const Vector3 facing = object.getTransformMatrix()->Get_X_Vector();
        const float dot = facing.Y * m_lastFacing.y + facing.X * m_lastFacing.x;
        // For two level unit vectors the dot product is 1 when the facing has not changed, so a
        // turn state without real rotation leaves the treads still.
        if (std::fabs(1.0f - dot) > 0.00001f)
            m_treads.pivot(turning == -1 ? -rate : rate);
        m_lastFacing = Coord3D{facing.X, facing.Y, facing.Z};
    } else if (physics.isDrivingForceActive() && ratio >= data.treadDriveSpeedFraction) {
        m_treads.driveForward(rate);
    }
}

void Y3DTankDraw::xfer(Xfer& xfer)
{
    xferVersionAndBase<Y3DModelDraw>(this, xfer);
}

void Y3DTankDraw::loadPostProcess()
{
    Y3DModelDraw::loadPostProcess();
    // Destruction has to come first, since createTreadDebris skips slots that are still filled.
    destroyTreadDebris();
    createTreadDebris();
}
