#pragma once
// ParticleEmitterClass: the render object that gives birth to particles. It draws nothing: every
// frame its buffer's frame update asks it to emit bursts at a fixed interval, spread along the path
// its transform took since the last step, each particle with a random offset in the creation volume
// and a velocity of base, random, outward and inherited parts. Made by the emitter prototype from a
// definition; placed, shown, hidden, moved and scaled like any other render object.
//
// Everything runs on the render core's sync time (unsigned millisecond differences). The emission
// interval is at least 1 ms and a step of zero elapsed time emits nothing, so the emission loop
// always ends; the buffer holds at most 16,384 particles. Render thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "BaseLib/Quaternion.h"
#include "BaseLib/Vector3Randomizer.h"
#include "Renderer/YY3D2/Common/renderdevice/ParticleBuffer.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"

class ParticleEmitterClass final : public Y3DMPO, public RenderObjClass {
    MEMORY_POOL_GLUE_WITH_NAME(ParticleEmitterClass, "ParticleEmitterClass")

public:
    static constexpr uint32_t MAX_CAPACITY = 16384;

    // Everything a buffer needs besides the emission settings.
    struct BufferSettings {
        ColourKeyList colour{};
        ScalarKeyList opacity{};
        ScalarKeyList size{};
        ScalarKeyList rotation{};
        float orientationRandom = 0.0f;
        ScalarKeyList frame{};
        ScalarKeyList blurTime{};
        Vector3 acceleration;  // per second squared
        float lifetime = 1.0f; // seconds
        float extraValue = 0.0f;
        TextureClass* texture = nullptr;
        ShaderClass shader{0x8441B};
        uint32_t budget = 0; // 0: unlimited
        uint32_t maxBufferSize = 0;
        bool doubleBuffer = false;
        uint32_t renderMode = 0;
        uint32_t frameMode = 0;
        const EmitterLinePropertiesRecord* line = nullptr;
    };

    // Velocities per second as in the definition; the randomizers are taken over.
    ParticleEmitterClass(float rate, uint32_t burstSize, std::unique_ptr<Vector3Randomizer> creationVolume,
                         const Vector3& velocity, std::unique_ptr<Vector3Randomizer> velocityRandom,
                         float outwardVelocity, float inheritance, const BufferSettings& buffer);
    ParticleEmitterClass& operator=(const ParticleEmitterClass&) = delete;

    // A new emitter from a definition (its texture through the asset manager when there is one).
    static ParticleEmitterClass* Create_From_Definition(const ParticleEmitterDefClass& definition);

    void Start();
    void Stop() { emitting = false; }
    bool Is_Emitting() const { return emitting; }
    // One emission step from the previous pose to the current one (called by the buffer).
    void Emit();
    void Update_On_Visibility();
    ParticleBufferClass* Peek_Buffer() const { return buffer; }
    uint32_t Get_Emission_Interval() const { return interval; }
    uint32_t Get_Burst_Size() const { return burstSize; }
    uint8_t Get_Group_Id() const { return groupId; }
    int32_t Get_Remaining_Budget() const { return remainingBudget; }

    // ---- render-object operations ----
    RenderObjClass* Clone() const override;
    int32_t Get_Class_Id() const override { return CLASS_ID_PARTICLE_EMITTER; }
    const char* Get_Name() const override { return name.c_str(); }
    void Set_Name(const char* text) override { name = text != nullptr ? text : ""; }
    void Render(RenderInfoClass&) override {}
    void On_Frame_Update() override;
    void Restart() override { Start(); }
    void On_Added_To_Scene(SceneClass* newScene) override;
    void On_Removed_From_Scene(SceneClass* oldScene) override;
    void Get_Local_Sphere(SphereClass& sphere) const override;
    void Get_Local_Box(AxisBoxClass& box) const override;
    void Set_LOD_Bias(float bias) override;
    void Scale(float factor) override;
    void Set_Shown(bool on) override;
    void Set_Hidden(bool on) override;
    void Set_Hidden_By_Animation(bool on) override;
    void Set_Forced_Shown(bool on) override;
    bool Is_Complete() override { return budgetSpent; }
    void Add_Dependencies_To_List(DynamicVectorClass<StringClass>& files, bool texturesOnly) override;
    void Refresh_Bounds() const override;

private:
    ParticleEmitterClass(const ParticleEmitterClass& source);
    ~ParticleEmitterClass() override;

    void Emission_Step(const Quaternion& q0, const Vector3& p0, const Quaternion& q1, const Vector3& p1);
    void Take_Current_Pose();

    uint32_t interval = 1000;
    uint32_t burstSize = 1;
    std::unique_ptr<Vector3Randomizer> creationVolume;
    Vector3 baseVelocity;
    std::unique_ptr<Vector3Randomizer> velocityRandom;
    float outwardVelocity = 0.0f;
    float inheritance = 0.0f;
    uint32_t accumulated = 0;
    Quaternion previousOrientation;
    Vector3 previousPosition;
    bool emitting = false;
    bool firstUpdate = true;
    bool bufferToScene = true;
    int32_t remainingBudget = 0;
    int32_t budget = 0;
    bool budgetSpent = false;
    std::string name = "ParticleEmitter";
    bool removeWhenDone = true;
    bool inScene = false;
    uint8_t groupId = 0;
    ParticleBufferClass* buffer = nullptr;
};
