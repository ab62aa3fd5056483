// Particle emitters on the renderer's sync time: interval and capacity, the budget, births spread
// over a frame, long pauses, inherited velocity, group ids, fast rates and empty steps.
#include <gtest/gtest.h>

#include <cmath>

#include "Renderer/YY3D2/Common/renderdevice/ParticleEmitter.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

namespace {

struct EmitterSetup {
    float rate = 10.0f;
    uint32_t burst = 2;
    float lifetime = 1.0f;
    uint32_t budget = 0;
    float inheritance = 0.0f;
    Vector3 velocity;
};

ParticleEmitterClass* Make_Emitter(const EmitterSetup& setup)
{
    ParticleEmitterClass::BufferSettings settings;
    settings.lifetime = setup.lifetime;
    settings.budget = setup.budget;
    settings.renderMode = ParticleBufferClass::RENDER_POINT_QUADS;
    return new ParticleEmitterClass(setup.rate, setup.burst, nullptr, setup.velocity, nullptr, 0.0f, setup.inheritance,
                                    settings);
}

// One frame: the sync time moves from `from` to `to`, then the emitter emits.
void Frame(ParticleEmitterClass& emitter, uint32_t from, uint32_t to)
{
    YY3D::Sync(from);
    YY3D::Sync(to);
    emitter.Emit();
}

} // namespace

TEST(ParticleEmitterTest, IntervalCapacityAndBudget)
{
    ParticleEmitterClass* plain = Make_Emitter({});
    EXPECT_EQ(plain->Get_Emission_Interval(), 100u);
    EXPECT_EQ(plain->Peek_Buffer()->Get_Capacity(), 40u);
    plain->Release_Ref();

    EmitterSetup limited;
    limited.budget = 5;
    ParticleEmitterClass* emitter = Make_Emitter(limited);
    EXPECT_EQ(emitter->Peek_Buffer()->Get_Capacity(), 5u);
    emitter->Start();
    const uint32_t expected[3] = {2, 4, 5};
    for (uint32_t step = 0; step < 3; ++step) {
        Frame(*emitter, 1000 + 101 * step, 1000 + 101 * (step + 1));
        EXPECT_EQ(emitter->Peek_Buffer()->Get_Queued_Count(), expected[step]) << "step " << step;
    }
    EXPECT_TRUE(emitter->Is_Complete());
    Frame(*emitter, 2000, 2500);
    EXPECT_EQ(emitter->Peek_Buffer()->Get_Queued_Count(), 5u) << "the budget is spent";
    emitter->Restart();
    EXPECT_FALSE(emitter->Is_Complete());
    emitter->Release_Ref();

    // Capacity saturates at 16,384; 5,000 bursts a second give a 1 ms interval and the step ends.
    EmitterSetup fast;
    fast.rate = 5000.0f;
    fast.burst = 100;
    fast.lifetime = 10.0f;
    ParticleEmitterClass* quick = Make_Emitter(fast);
    EXPECT_EQ(quick->Get_Emission_Interval(), 1u);
    EXPECT_EQ(quick->Peek_Buffer()->Get_Capacity(), 16384u);
    quick->Start();
    Frame(*quick, 3000, 3050);
    EXPECT_GT(quick->Peek_Buffer()->Get_Queued_Count(), 0u);
    quick->Release_Ref();
}

TEST(ParticleEmitterTest, BirthsSpreadOverTheFrameAndLongPausesKeepThePhase)
{
    ParticleEmitterClass* emitter = Make_Emitter({});
    emitter->Start();
    Frame(*emitter, 1000, 1250);
    const ParticleBufferClass& buffer = *emitter->Peek_Buffer();
    ASSERT_EQ(buffer.Get_Queued_Count(), 4u);
    EXPECT_EQ(buffer.Peek_Queued(0).BirthTime, 1250u - 150u);
    EXPECT_EQ(buffer.Peek_Queued(2).BirthTime, 1250u - 50u);

    // 20 s at interval 100, capacity 40, burst 2: the period is 2000 ms and 20000 mod 2000 = 0.
    Frame(*emitter, 2000, 22000);
    EXPECT_EQ(buffer.Get_Queued_Count(), 4u);
    // No time: no emission and no division by zero.
    Frame(*emitter, 22000, 22000);
    EXPECT_EQ(buffer.Get_Queued_Count(), 4u);
    emitter->Release_Ref();
}

TEST(ParticleEmitterTest, InheritedVelocityAndGroupIds)
{
    EmitterSetup moving;
    moving.inheritance = 1.0f;
    moving.velocity = Vector3(0.0f, 1.0f, 0.0f);
    ParticleEmitterClass* emitter = Make_Emitter(moving);
    emitter->Start();
    const uint8_t group = emitter->Get_Group_Id();
    Matrix3D moved;
    moved.Set_Translation(Vector3(2.0f, 0.0f, 0.0f));
    emitter->Set_Transform(moved);
    Frame(*emitter, 1000, 1200);
    const ParticleBufferClass& buffer = *emitter->Peek_Buffer();
    ASSERT_GT(buffer.Get_Queued_Count(), 0u);
    // 2 units over 200 ms, plus the base velocity of 1 per second.
    EXPECT_NEAR(buffer.Peek_Queued(0).Velocity.X, 0.01f, 1e-6f);
    EXPECT_NEAR(buffer.Peek_Queued(0).Velocity.Y, 0.001f, 1e-6f);
    EXPECT_EQ(buffer.Peek_Queued(0).GroupId, group);

    // Hidden and shown again in a scene: a new start, one group id higher.
    auto* scene = new SimpleSceneClass();
    emitter->Add_To_Scene(scene);
    emitter->Set_Hidden(true);
    EXPECT_FALSE(emitter->Is_Emitting());
    emitter->Set_Hidden(false);
    EXPECT_TRUE(emitter->Is_Emitting());
    EXPECT_EQ(emitter->Get_Group_Id(), uint8_t(group + 1));
    EXPECT_EQ(buffer.Get_Current_Group_Id(), uint8_t(group + 1));
    emitter->Remove_From_Scene();
    scene->Release_Ref();
    emitter->Release_Ref();
}
