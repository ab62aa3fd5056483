/*
 * Turns an emitter's motion and the elapsed sync time into queued particle records. A definition
 * is unpacked into settings, from which the constructor sizes and creates the buffer that the
 * emitter shares with the scene. The first frame update in a scene registers that buffer and fixes
 * the starting pose; from then on Emit compares the stored pose with the current one and
 * Emission_Step writes the births that fall between them. Start, the scene callbacks and the
 * visibility setters only switch emission on and off. The time left over from one step is carried
 * into the next, so bursts keep their spacing whatever the frame rate.
 */
#include "Renderer/YY3D2/Common/renderdevice/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "BaseLib/FastMath.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

namespace ParticleEmitterDetail {

Vector3 Rotate(const Quaternion& q, const Vector3& v)
{
    return Build_Matrix3x3(q) * v;
}

} // namespace ParticleEmitterDetail

using namespace ParticleEmitterDetail;

// Velocities arrive per second and are stored per millisecond, hence the factor 0.001 here and
// 1e-6 for the acceleration. An emitter built this way does not emit until Start runs, whereas a
// clone begins with emission on.
ParticleEmitterClass::ParticleEmitterClass(float rate, uint32_t burst, std::unique_ptr<Vector3Randomizer> volume,
                                           const Vector3& velocity, std::unique_ptr<Vector3Randomizer> random,
                                           float outward, float inherit, const BufferSettings& settings)
    : burstSize(std::max(burst, 1u)), creationVolume(std::move(volume)), baseVelocity(velocity * 0.001f),
      velocityRandom(std::move(random)), outwardVelocity(outward * 0.001f), inheritance(inherit),
      remainingBudget(int32_t(std::min<uint32_t>(settings.budget, 0x7FFFFFFF))), budget(remainingBudget)
{
    // At least 1 ms: above 1,000 bursts per second the interval would be 0 and emission never end.
    interval = rate > 0.0f ? std::max<uint32_t>(Saturated(1000.0 / double(rate), 1000000u), 1u) : 1000u;
    if (velocityRandom)
        velocityRandom->Scale(0.001f);
    const float lifetime = settings.lifetime > 0.0f ? settings.lifetime : 1.0f;
    // Room for all particles alive at once plus one second of slack: bursts of 2 at a rate of 10
    // with a lifetime of 3 give 2 * 10 * 4 = 80. A budget or maxBufferSize can only lower this,
    // and the floor of 2 also covers a rate of zero or less.
    const double wanted = double(burstSize) * double(rate) * (double(lifetime) + 1.0);
    uint32_t capacity = Saturated(wanted, MAX_CAPACITY);
    if (budget > 0)
        capacity = std::min(capacity, uint32_t(budget));
    if (settings.maxBufferSize > 0)
        capacity = std::min(capacity, settings.maxBufferSize);
    capacity = std::max(capacity, 2u);
    buffer = new ParticleBufferClass(this, capacity, settings.colour, settings.opacity, settings.size,
                                     settings.rotation, settings.orientationRandom, settings.frame, settings.blurTime,
                                     settings.acceleration * 1e-6f, lifetime, settings.extraValue, settings.texture,
                                     settings.shader, settings.doubleBuffer, settings.renderMode, settings.frameMode,
                                     settings.line);
}

// Settings, pose and remaining budget are copied, but firstUpdate, bufferToScene, inScene and
// groupId take their defaults, so the clone has to put its own buffer into a scene on its first
// update.
ParticleEmitterClass::ParticleEmitterClass(const ParticleEmitterClass& source)
    : Y3DMPO(), RenderObjClass(source), interval(source.interval), burstSize(source.burstSize),
      creationVolume(source.creationVolume ? source.creationVolume->Clone() : nullptr),
      baseVelocity(source.baseVelocity),
      velocityRandom(source.velocityRandom ? source.velocityRandom->Clone() : nullptr),
      outwardVelocity(source.outwardVelocity), inheritance(source.inheritance), accumulated(source.accumulated),
      previousOrientation(source.previousOrientation), previousPosition(source.previousPosition), emitting(true),
      remainingBudget(source.remainingBudget), budget(source.budget), budgetSpent(source.budgetSpent), name(source.name)
{
    buffer = static_cast<ParticleBufferClass*>(source.buffer->Clone());
    // The cloned buffer must ask this emitter for particles, not the source.
    buffer->Set_Emitter(this);
}

ParticleEmitterClass::~ParticleEmitterClass()
{
    if (buffer != nullptr) {
        // The buffer must be told before the reference goes, because Release_Ref may drop the last
        // one.
        buffer->Emitter_Removed();
        buffer->Release_Ref();
    }
}

ParticleEmitterClass* ParticleEmitterClass::Create_From_Definition(const ParticleEmitterDefClass& definition)
{
    const EmitterInfoRecord& info = definition.Peek_Info();
    const EmitterPropertiesRecord& properties = definition.Peek_Properties();
    BufferSettings settings;
    if (info.TextureFilename[0] != '\0' && TheAssetManager != nullptr)
        settings.texture = TheAssetManager->Get_Texture(info.TextureFilename, 0, 0, true, false, true);
    uint32_t word = 0x8441B;
    Y3DShaderUtil::Convert_Shader_Record(properties.Shader, word);
    settings.shader = ShaderClass(word);
    definition.Get_Color_Keys(settings.colour);
    definition.Get_Opacity_Keys(settings.opacity);
    definition.Get_Size_Keys(settings.size);
    definition.Get_Rotation_Keys(settings.rotation);
    settings.orientationRandom = definition.Get_Initial_Orientation_Random();
    definition.Get_Frame_Keys(settings.frame);
    definition.Get_Blur_Time_Keys(settings.blurTime);
    settings.acceleration = definition.Get_Acceleration();
    settings.lifetime = info.Lifetime;
    settings.extraValue = definition.Get_Extra_Value();
    // Negative and NaN counts become 0, which means unlimited; huge ones stop at the largest value
    // the signed budget can hold.
    settings.budget = Saturated(double(info.MaxEmissions), 0x7FFFFFFF);
    settings.renderMode = properties.RenderMode;
    settings.frameMode = properties.FrameMode;
    // Points into the definition, so the definition must live until the constructor below has
    // returned.
    settings.line = &definition.Peek_Line_Properties();
    const Vector3Randomizer* volume = definition.Peek_Creation_Volume();
    const Vector3Randomizer* random = definition.Peek_Velocity_Random();
    auto* emitter = new ParticleEmitterClass(
        info.EmissionRate, properties.BurstSize, volume ? volume->Clone() : nullptr, definition.Get_Velocity(),
        random ? random->Clone() : nullptr, properties.OutwardVelocity, properties.VelocityInheritance, settings);
    // The key lists are only needed while the constructor runs, so their storage is given back
    // here.
    Free_Particle_Key_Table(settings.colour);
    for (ScalarKeyList* keys :
         {&settings.opacity, &settings.size, &settings.rotation, &settings.frame, &settings.blurTime})
        Free_Particle_Key_Table(*keys);
    emitter->Set_Name(definition.Get_Name());
    // Gives up the reference obtained from the asset manager above.
    if (settings.texture != nullptr)
        settings.texture->Release_Ref();
    return emitter;
}

RenderObjClass* ParticleEmitterClass::Clone() const
{
    return new ParticleEmitterClass(*this);
}

// ---- emission ----

void ParticleEmitterClass::Take_Current_Pose()
{
    const Matrix3D& transform = Get_Transform();
    previousOrientation = Build_Quaternion(transform);
    previousPosition = transform.Get_Translation();
}

void ParticleEmitterClass::Start()
{
    emitting = true;
    // Without this the first step would spread particles along the path from wherever emission
    // last stopped.
    Take_Current_Pose();
    // Only a spent budget is refilled; a partly used one continues where it was.
    if (budgetSpent) {
        remainingBudget = budget;
        budgetSpent = false;
    }
    // A new id for each start keeps particles born before and after a pause in separate groups, so
    // a segmented line does not join them. It wraps from 255 to 0.
    groupId = uint8_t(groupId + 1);
    buffer->Set_Current_Group_Id(groupId);
}

void ParticleEmitterClass::Emit()
{
    if (!emitting || budgetSpent) {
        // The pose is followed even while nothing is emitted, so the stored one never lags behind.
        Take_Current_Pose();
        return;
    }
    const Matrix3D& transform = Get_Transform();
    const Quaternion q1 = Build_Quaternion(transform);
    const Vector3 p1 = transform.Get_Translation();
    Emission_Step(previousOrientation, previousPosition, q1, p1);
    previousOrientation = q1;
    previousPosition = p1;
}

void ParticleEmitterClass::Emission_Step(const Quaternion& q0, const Vector3& p0, const Quaternion& q1,
                                         const Vector3& p1)
{
    const uint32_t now = YY3D::Get_Sync_Time();
    uint32_t elapsed = now - YY3D::Get_Previous_Sync_Time();
    // A step of no time emits nothing (the step divides by it).
    if (elapsed == 0)
        return;
    if (uint64_t(interval) * 100u < elapsed) {
        // Emitting more than the ring holds only overwrites: keep the phase of the ring's period.
        const uint32_t capacity = buffer->Get_Capacity();
        const uint32_t g = gcd(capacity, burstSize);
        // The period is the time after which bursts land on the same ring slots again. With
        // capacity 80, bursts of 2 and an interval of 100 ms that is 40 bursts or 4000 ms, so a
        // step of 10500 ms shrinks to 2500. It needs 64 bits, as a long interval times a large
        // capacity exceeds 32.
        const uint64_t period = uint64_t(interval) * (capacity / (g != 0 ? g : 1));
        elapsed = period < 2 ? 1 : uint32_t(elapsed % period);
        if (elapsed == 0)
            return;
    }
    accumulated += elapsed;
    SlerpInfoStruct slerp;
    Slerp_Setup(q0, q1, slerp);
    const float e = float(elapsed);
    // Already in world space, so it is added after the particle's own velocity has been rotated.
    const Vector3 inherited = inheritance != 0.0f ? (p1 - p0) * (inheritance / e) : Vector3();
    // s is the fraction of the path at which a burst is born. With interval 100, 30 ms carried
    // over and 250 ms elapsed, accumulated is 280 and s starts at -0.12; the loop then emits at
    // 0.28 and 0.68, with births 180 and 80 ms before now, and carries 80 ms over.
    float s = 1.0f - float(accumulated) / e;
    const float step = float(interval) / e;
    while (accumulated > interval) {
        accumulated -= interval;
        s += step;
        Quaternion q;
        Cached_Slerp(q0, q1, s, slerp, q);
        const Vector3 p = p0 + (p1 - p0) * s;
        const uint32_t birth = now - accumulated;
        uint32_t count = burstSize;
        if (budget > 0) {
            // The last burst may be cut short: a budget of 5 with bursts of 2 gives 2, 2 and 1.
            // With a budget of 0 this block is skipped, so budgetSpent stays false and the emitter
            // never completes.
            count = std::min<uint32_t>(count, uint32_t(std::max(remainingBudget, 0)));
            remainingBudget = std::max<int32_t>(remainingBudget - int32_t(count), 0);
            if (remainingBudget == 0)
                budgetSpent = true;
        }
        for (uint32_t i = 0; i < count; ++i) {
            // The record belongs to the buffer's queue; all four of its fields are filled in
            // below.
            NewParticleStruct* particle = buffer->Add_New_Particle();
            Vector3 offset;
            if (creationVolume)
                creationVolume->Get_Vector(offset);
            particle->Position = Rotate(q, offset) + p;
            Vector3 v;
            if (velocityRandom)
                velocityRandom->Get_Vector(v);
            // The outward part points away from the volume's centre in emitter space. An offset of
            // zero length has no direction, so local X is used instead of dividing by zero.
            if (outwardVelocity != 0.0f) {
                const float length = offset.Length();
                if (length > 0.0f)
                    v = v + offset * (outwardVelocity / length);
                else
                    v.X += outwardVelocity;
            }
            v = v + baseVelocity;
            particle->Velocity = Rotate(q, v) + inherited;
            particle->BirthTime = birth;
            particle->GroupId = groupId;
        }
        if (budgetSpent)
            break;
    }
}

// ---- scene and visibility ----

void ParticleEmitterClass::On_Frame_Update()
{
    if (emitting && !budgetSpent && firstUpdate) {
        if (bufferToScene) {
            // firstUpdate stays true on this early return, so the set-up is tried again on the
            // next update.
            if (!Is_In_Scene())
                return;
            buffer->Add_To_Scene(scene);
            bufferToScene = false;
        }
        Take_Current_Pose();
        firstUpdate = false;
    }
    // A spent emitter asks its scene to release it; particles already born live on in the buffer.
    if (Is_Complete() && Is_In_Scene() && removeWhenDone)
        scene->Register(this, SceneClass::RELEASE);
}

void ParticleEmitterClass::On_Added_To_Scene(SceneClass* newScene)
{
    RenderObjClass::On_Added_To_Scene(newScene);
    if (newScene != nullptr)
        newScene->Register(this, SceneClass::ON_FRAME_UPDATE);
    inScene = true;
    // Removal switched emission off, so a return to a scene restarts it. Before the first update
    // this is left to On_Frame_Update, which takes the pose itself.
    if (!firstUpdate)
        Start();
}

// The buffer is not taken out of the scene here, so existing particles can finish their lives.
void ParticleEmitterClass::On_Removed_From_Scene(SceneClass* oldScene)
{
    if (oldScene != nullptr)
        oldScene->Unregister(this, SceneClass::ON_FRAME_UPDATE);
    RenderObjClass::On_Removed_From_Scene(oldScene);
    emitting = false;
    inScene = false;
}

// Starts only when emission is off, so repeated calls on a visible emitter neither refill the
// budget nor change the group. Stop() is not remembered: the next visibility call on a visible
// emitter in a scene starts it again.
void ParticleEmitterClass::Update_On_Visibility()
{
    if (Is_Not_Hidden() && inScene && !emitting)
        Start();
    else if (!Is_Not_Hidden())
        emitting = false;
}

void ParticleEmitterClass::Set_Shown(bool on)
{
    // The base class must record the new state first, because Update_On_Visibility reads it back
    // through Is_Not_Hidden; the three setters below follow the same order.
    RenderObjClass::Set_Shown(on);
    Update_On_Visibility();
}

void ParticleEmitterClass::Set_Hidden(bool on)
{
    RenderObjClass::Set_Hidden(on);
    Update_On_Visibility();
}

void ParticleEmitterClass::Set_Hidden_By_Animation(bool on)
{
    RenderObjClass::Set_Hidden_By_Animation(on);
    Update_On_Visibility();
}

void ParticleEmitterClass::Set_Forced_Shown(bool on)
{
    RenderObjClass::Set_Forced_Shown(on);
    Update_On_Visibility();
}

void ParticleEmitterClass::Get_Local_Sphere(SphereClass& sphere) const
{
    sphere = SphereClass(Vector3(0.0f, 0.0f, 0.0f), 0.0f);
}

void ParticleEmitterClass::Get_Local_Box(AxisBoxClass& box) const
{
    box = AxisBoxClass(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 0.0f));
}

// The emitter counts as a point at its position, since the particles are bounded by the buffer.
void ParticleEmitterClass::Refresh_Bounds() const
{
    const Vector3 position = Get_Transform().Get_Translation();
    worldSphere = SphereClass(position, 0.0f);
    worldBox = AxisBoxClass(position, Vector3(0.0f, 0.0f, 0.0f));
    flags |= FLAG_BOUNDS_VALID;
}

void ParticleEmitterClass::Set_LOD_Bias(float bias)
{
    buffer->Set_LOD_Bias(bias);
}

// Emission interval, burst size and inheritance stay as they are; the inherited velocity comes
// from the distance actually moved.
void ParticleEmitterClass::Scale(float factor)
{
    if (creationVolume)
        creationVolume->Scale(factor);
    if (velocityRandom)
        velocityRandom->Scale(factor);
    baseVelocity = baseVelocity * factor;
    outwardVelocity *= factor;
    buffer->Scale(factor);
}

void ParticleEmitterClass::Add_Dependencies_To_List(DynamicVectorClass<StringClass>& files, bool texturesOnly)
{
    // Get_Texture adds a reference, which is released once the name has been copied into the list.
    if (TextureClass* texture = buffer->Get_Texture()) {
        const std::string& path = texture->Get_Full_Path();
        files.Add(StringClass(path.empty() ? texture->Get_Texture_Name().c_str() : path.c_str()));
        texture->Release_Ref();
    }
    RenderObjClass::Add_Dependencies_To_List(files, texturesOnly);
}
