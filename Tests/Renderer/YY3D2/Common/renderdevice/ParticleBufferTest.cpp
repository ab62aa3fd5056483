// Particle buffers on the renderer's sync time over a recording render core: key tables and their
// last slope, the queue and ring when full, constant lists, orientations, sizes, decimation, the
// tail colour of streaks, group lines, completion and equal key times.
#include <gtest/gtest.h>

#include <vector>

#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/ParticleBuffer.h"
#include "Renderer/YY3D2/Common/renderdevice/ParticleEmitter.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Tests/Renderer/YY3D2/Common/renderdevice/LineDrawFixture.h"

// Remembers what registered with it.
class RegisterRecordingScene final : public SceneClass {
public:
    void Add_Render_Object(RenderObjClass* object) override { object->On_Added_To_Scene(this); }
    void Remove_Render_Object(RenderObjClass* object) override { object->On_Removed_From_Scene(this); }
    void Render(RenderInfoClass&) override {}
    // Entries are appended in call order and Unregister removes none, so the last entry is the
    // newest registration, even if the same object registered earlier for another kind.
    void Register(RenderObjClass* object, RegType kind) override { registered.emplace_back(object, kind); }
    void Unregister(RenderObjClass*, RegType) override {}
    std::vector<std::pair<RenderObjClass*, RegType>> registered;
};

class ParticleBufferTest : public LineDrawTest {
protected:
    // Every test starts its buffers at sync time 0, whatever the test before it left.
    void SetUp() override
    {
        LineDrawTest::SetUp();
        YY3D::Sync(0);
    }

    // Each list holds the base value, the random amount, the key count, the key times in seconds
    // and the key values. Without keys a list stays at its base value.
    struct Lists {
        ColourKeyList colour{{1, 1, 1}, {0, 0, 0}, 0, nullptr, nullptr};
        ScalarKeyList opacity{1.0f, 0.0f, 0, nullptr, nullptr};
        ScalarKeyList size{1.0f, 0.0f, 0, nullptr, nullptr};
        ScalarKeyList rotation{0.0f, 0.0f, 0, nullptr, nullptr};
        float orientationRandom = 0.0f;
        ScalarKeyList frame{0.0f, 0.0f, 0, nullptr, nullptr};
        ScalarKeyList blur{0.0f, 0.0f, 0, nullptr, nullptr};
    };

    // The caller gets the one reference and must end with Release_Ref. The default lifetime of 1.0
    // is a maximum age of 1000 ms, which decides when particles die and which keys are dropped.
    ParticleBufferClass* Make(const Lists& lists, uint32_t capacity = 8, uint32_t mode = 1, float lifetime = 1.0f,
                              uint32_t shader = OPAQUE_WORD)
    {
        return new ParticleBufferClass(nullptr, capacity, lists.colour, lists.opacity, lists.size, lists.rotation,
                                       lists.orientationRandom, lists.frame, lists.blur, Vector3(), lifetime, 0.0f,
                                       nullptr, ShaderClass(shader), false, mode, 0, nullptr);
    }

    // Fills the slot that Add_New_Particle hands out. The particle waits in the queue until
    // Update_Kinematics or Render moves it into the ring, so the ring's count and arrays don't
    // show it before that.
    static void Queue(ParticleBufferClass& buffer, uint32_t birth, const Vector3& position = Vector3(),
                      uint8_t group = 0)
    {
        NewParticleStruct* particle = buffer.Add_New_Particle();
        particle->Position = position;
        particle->BirthTime = birth;
        particle->GroupId = group;
    }

    // Must stand before info: members are built in declaration order, and info's initialiser takes
    // the camera.
    CameraClass camera;
    RenderInfoClass info{camera};
};

// The keys lie at 500 and 1000 ms. Index 0 of the table is the value at birth and isn't counted in
// keyCount, so the one key left stands at index 1. Slopes are per millisecond: (3 - 1) / 500 up to
// the key, (5 - 3) / (1000 - 500) after it.
TEST_F(ParticleBufferTest, KeysAtTheMaximumAgeAreDroppedAndTheLastSlopePointsAtThem)
{
    Lists lists;
    float times[2] = {0.5f, 1.0f};
    float values[2] = {3.0f, 5.0f};
    lists.size = {1.0f, 0.0f, 2, times, values};
    ParticleBufferClass* buffer = Make(lists);
    const ParticleKeyTable<float>& table = buffer->Peek_Size_Table();
    ASSERT_EQ(table.keyCount, 1u) << "the key at 1000 ms = the maximum age is dropped";
    EXPECT_EQ(table.times[1], 500u);
    EXPECT_FLOAT_EQ(table.slopes[0], 2.0f / 500.0f);
    EXPECT_FLOAT_EQ(table.slopes[1], 2.0f / 500.0f) << "toward the dropped key";
    // The dropped key's value still counts for the largest size, since a particle grows towards 5
    // as its age nears 1000 ms.
    EXPECT_FLOAT_EQ(buffer->Get_Max_Size(), 5.0f);
    buffer->Release_Ref();

    // Equal key times: a step to the later key, no division by zero.
    float same[2] = {0.25f, 0.25f};
    lists.size = {1.0f, 0.0f, 2, same, values};
    buffer = Make(lists);
    for (float slope : buffer->Peek_Size_Table().slopes)
        EXPECT_TRUE(std::isfinite(slope));
    buffer->Release_Ref();
}

TEST_F(ParticleBufferTest, FullQueueAndRingKeepTheNewest)
{
    ParticleBufferClass* buffer = Make(Lists{}, 4);
    YY3D::Sync(1000);
    for (uint32_t i = 0; i < 5; ++i)
        Queue(*buffer, 1000, Vector3(float(i), 0.0f, 0.0f));
    EXPECT_EQ(buffer->Get_Queued_Count(), 4u);
    YY3D::Sync(1010);
    // The queue moves into the ring and fills it. All particles are 10 ms old, so none has died.
    buffer->Update_Kinematics();
    ASSERT_EQ(buffer->Get_Particle_Count(), 4u);
    EXPECT_FLOAT_EQ(buffer->Peek_Positions()->Get_Array()[buffer->Get_Start_Slot()].X, 1.0f) << "the first is lost";
    // Two more arrivals push out 1 and 2, leaving 3, 4, 9, 9 from the start slot on.
    for (uint32_t i = 0; i < 2; ++i)
        Queue(*buffer, 1010, Vector3(9.0f, 0.0f, 0.0f));
    YY3D::Sync(1020);
    buffer->Update_Kinematics();
    EXPECT_EQ(buffer->Get_Particle_Count(), 4u);
    EXPECT_FLOAT_EQ(buffer->Peek_Positions()->Get_Array()[buffer->Get_Start_Slot()].X, 3.0f)
        << "the oldest overwritten";
    buffer->Release_Ref();
}

TEST_F(ParticleBufferTest, KeysOverAWrappedRingMatchTheirSegments)
{
    // Sizes 1 at birth, then 2, 4, 1, 3 at 100, 200, 400 and 600 ms; the ring of 8 wraps, so its
    // oldest particle sits in slot 3 and the walk crosses the end of the arrays.
    Lists lists;
    float times[4] = {0.1f, 0.2f, 0.4f, 0.6f};
    float values[4] = {2.0f, 4.0f, 1.0f, 3.0f};
    lists.size = {1.0f, 0.0f, 4, times, values};
    ParticleBufferClass* buffer = Make(lists, 8);
    YY3D::Sync(1800);
    for (uint32_t birth : {1000u, 1100u, 1200u, 1350u, 1480u, 1610u, 1700u, 1790u})
        Queue(*buffer, birth);
    buffer->Update_Kinematics();
    YY3D::Sync(2000);
    // These three take slots 0 to 2 in place of the births at 1000, 1100 and 1200, which moves the
    // start slot to 3.
    for (uint32_t birth : {1850u, 1910u, 1990u})
        Queue(*buffer, birth);
    buffer->Update_Kinematics();
    ASSERT_EQ(buffer->Get_Particle_Count(), 8u);
    ASSERT_EQ(buffer->Get_Start_Slot(), 3u);
    // Ages 650, 520, 390, 300, 210, 150, 90 and 10 ms, oldest first.
    const float expected[8] = {3.0f, 2.2f, 1.15f, 2.5f, 3.85f, 3.0f, 1.9f, 1.1f};
    // Sizes are linear between keys: at 520 ms 1 + 2 · 120 / 200 = 2.2, at 390 ms 4 - 3 · 190 /
    // 200 = 1.15. At 650 ms the last key's 3 holds. Both ways of finding the segment must give the
    // same sizes.
    for (bool binary : {false, true}) {
        ParticleBufferClass::Set_Binary_Key_Search(binary);
        buffer->Update_Visuals();
        for (uint32_t n = 0; n < 8; ++n)
            EXPECT_NEAR(buffer->Peek_Sizes()->Get_Array()[(3 + n) % 8], expected[n], 1e-5f)
                << "particle " << n << ", binary " << binary;
    }
    // The switch is static and would otherwise stay on for buffers made later.
    ParticleBufferClass::Set_Binary_Key_Search(false);
    buffer->Release_Ref();
}

TEST_F(ParticleBufferTest, ConstantListsHaveNoArraysAndValuesStayInRange)
{
    Lists lists;
    lists.colour.Rand = Vector3(0.003f, 0.003f, 0.003f);
    float times[1] = {0.5f};
    float negative[1] = {-4.0f};
    // The key pulls the size from 1 at birth to -4 at 500 ms, so it would be below zero at the
    // tested age of 1000 ms. The 2 s lifetime below keeps the particle alive at that age.
    lists.size = {1.0f, 0.0f, 1, times, negative};
    // 1.25 turns per second for one second.
    lists.rotation = {1.25f, 0.0f, 0, nullptr, nullptr};
    YY3D::Sync(1000);
    ParticleBufferClass* buffer = Make(lists, 8, 1, 2.0f);
    EXPECT_EQ(buffer->Peek_Colours(), nullptr) << "a colour random below 0.0038 is constant";
    EXPECT_EQ(buffer->Peek_Colour_Table().keyCount, 0u);
    Queue(*buffer, 1000);
    YY3D::Sync(2000);
    buffer->Update_Kinematics();
    buffer->Update_Visuals();
    const uint32_t slot = buffer->Get_Start_Slot();
    // The rotation list has no keys, but a rate other than zero still turns the particle with age,
    // so the array is needed. A full turn is 256 steps: 1.25 turns wrap to a quarter, 64.
    ASSERT_NE(buffer->Peek_Orientations(), nullptr);
    EXPECT_EQ(buffer->Peek_Orientations()->Get_Array()[slot], 64u);
    ASSERT_NE(buffer->Peek_Sizes(), nullptr);
    EXPECT_EQ(buffer->Peek_Sizes()->Get_Array()[slot], 0.0f) << "never a negative size";
    buffer->Release_Ref();
}

TEST_F(ParticleBufferTest, DecimationThinsAndAFullRingDrawsWithoutAList)
{
    YY3D::Sync(1000);
    ParticleBufferClass* buffer = Make(Lists{}, 16);
    for (int i = 0; i < 16; ++i)
        Queue(*buffer, 1000);
    YY3D::Sync(1001);
    // Render takes over the queue by itself, with no Update_Kinematics call before it. The 16
    // particles fill all 16 slots, so no index list is needed.
    buffer->Render(info);
    bool everySlot = false;
    EXPECT_EQ(buffer->Get_Draw_Indices(everySlot), 16u);
    EXPECT_TRUE(everySlot);
    EXPECT_EQ(core.Count(46), 1u);
    core.Clear_Calls();
    buffer->Set_LOD_Level(0); // decimation 16
    EXPECT_EQ(buffer->Get_Decimation_Level(), 16u);
    EXPECT_EQ(buffer->Get_Draw_Indices(everySlot), 0u);
    buffer->Render(info);
    EXPECT_EQ(core.Count(46), 0u) << "everything thinned out";
    buffer->Release_Ref();
}

TEST_F(ParticleBufferTest, StreakTailColourFollowsTheShader)
{
    // The source blend starts at bit 14 of the word and the destination blend at bit 5; both cases
    // share the other bits.
    struct Case {
        uint32_t word;
        Vector4 tail;
    };
    // Destination blend 2: white tails; source 1 with destination 1: black transparent tails.
    for (const Case& c :
         {Case{(1u << 14) | (2u << 5) | 0x13, {1, 1, 1, 1}}, Case{(1u << 14) | (1u << 5) | 0x13, {0, 0, 0, 0}}}) {
        ParticleBufferClass* buffer = Make(Lists{}, 8, ParticleBufferClass::RENDER_STREAKS, 1.0f, c.word);
        YY3D::Sync(1000);
        Queue(*buffer, 1000);
        YY3D::Sync(1010);
        buffer->Render(info);
        EXPECT_EQ(buffer->Get_Tail_Colour().X, c.tail.X) << c.word;
        EXPECT_EQ(buffer->Get_Tail_Colour().W, c.tail.W) << c.word;
        buffer->Release_Ref();
    }
    SortingRendererClass::Flush();
}

TEST_F(ParticleBufferTest, CompleteAfterTheEmitterIsGoneAndTheLastParticleDied)
{
    auto* scene = new RegisterRecordingScene();
    ParticleBufferClass* buffer = Make(Lists{});
    buffer->Add_To_Scene(scene);
    YY3D::Sync(1000);
    Queue(*buffer, 1000);
    // Losing the emitter is not enough: at 1100 the particle is 100 ms old and keeps the buffer
    // incomplete. At 2500 it is 1500 ms old, past its lifetime, and Update_Kinematics removes it.
    buffer->Emitter_Removed();
    YY3D::Sync(1100);
    buffer->Update_Kinematics();
    EXPECT_FALSE(buffer->Is_Complete());
    YY3D::Sync(2500);
    buffer->Update_Kinematics();
    EXPECT_TRUE(buffer->Is_Complete());
    buffer->On_Frame_Update();
    ASSERT_FALSE(scene->registered.empty());
    EXPECT_EQ(scene->registered.back().first, buffer);
    EXPECT_EQ(scene->registered.back().second, SceneClass::RELEASE);
    buffer->Release_Ref();
    scene->Release_Ref();
}

TEST_F(ParticleBufferTest, GroupLinesAndTheEmitter)
{
    EmitterLinePropertiesRecord line = {};
    ParticleEmitterClass::BufferSettings settings;
    settings.renderMode = ParticleBufferClass::RENDER_SEGMENTED_LINE;
    settings.line = &line;
    settings.shader = ShaderClass(OPAQUE_WORD);
    settings.size = {0.1f, 0.0f, 0, nullptr, nullptr};
    settings.opacity = {1.0f, 0.0f, 0, nullptr, nullptr};
    settings.colour = {{1, 1, 1}, {0, 0, 0}, 0, nullptr, nullptr};
    auto* emitter = new ParticleEmitterClass(10.0f, 1, nullptr, Vector3(), nullptr, 0.0f, 0.0f, settings);
    // Every Start opens a new group, so four calls make 4 the emitter's current group and leave 3
    // a finished one.
    emitter->Start();
    emitter->Start();
    emitter->Start();
    emitter->Start(); // group 4
    // Peek adds no reference: the buffer belongs to the emitter and needs no release of its own.
    ParticleBufferClass* buffer = emitter->Peek_Buffer();
    YY3D::Sync(1000);
    Queue(*buffer, 1000, Vector3(0, 0, -10), 3);
    Queue(*buffer, 1000, Vector3(1, 0, -10), 3);
    Queue(*buffer, 1000, Vector3(2, 0, -10), 4);
    Queue(*buffer, 1000, Vector3(3, 0, -10), 4);
    YY3D::Sync(1001);
    buffer->Render(info);
    const std::vector<RecordedDraw> draws = Draws();
    ASSERT_EQ(draws.size(), 2u) << "one line per group";
    // Group 4 is the current group, so its line has three points, the two particles and the
    // emitter; two vertices for each point give 6.
    EXPECT_EQ(draws[1].vertexCount, 6u) << "the second line reaches the emitter";
    emitter->Release_Ref();
}
