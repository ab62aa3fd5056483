#pragma once
// ParticleBufferClass: the render object that holds, ages and draws the particles of one emitter.
// The emitter queues new particles (Add_New_Particle); the buffer takes them into its ring, moves
// them in world space, kills them at the maximum age, evaluates the six key lists into per-particle
// colour, opacity, size, orientation, frame and streak length, and draws them as point sprites
// (modes 0 and 1), one segmented line per group (mode 2) or streaks (modes 3 and 4). It outlives its
// emitter and asks its scene to release it once the emitter is gone and the last particle died.
//
// Times are the render core's sync time in milliseconds (unsigned differences); velocities are world
// units per millisecond. Key lists are evaluated in integer milliseconds against precomputed slopes,
// with the key index walking down as particles are visited oldest first; random spreads are one
// lookup in a table of at most 32 precomputed values. Level of detail thins the particles out in
// sixteen steps through a fixed table on the slot index. Render thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "BaseLib/Vector3.h"
#include "BaseLib/Vector4.h"
#include "Renderer/YY3D2/Common/renderdevice/LineGroup.h"
#include "Renderer/YY3D2/Common/renderdevice/LineRenderers.h"
#include "Renderer/YY3D2/Common/renderdevice/ParticleEmitterDef.h"
#include "Renderer/YY3D2/Common/renderdevice/PointGroup.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"

class ParticleEmitterClass;

struct NewParticleStruct {
    Vector3 Position;
    Vector3 Velocity;
    uint32_t BirthTime = 0;
    uint8_t GroupId = 0;
};

// One key list prepared for evaluation in milliseconds.
template <typename Value>
struct ParticleKeyTable {
    // Kept keys after the start (0: constant).
    uint32_t keyCount = 0;
    std::vector<uint32_t> times;
    std::vector<Value> values;
    std::vector<Value> slopes;
    Value random{};
    std::vector<Value> randomTable;
    uint32_t mask = 0;
    bool constant = true;
};

// A positive float count or time as an integer within 0 .. limit (no undefined conversion: NaN,
// negative values and values past the limit from files saturate).
inline uint32_t Saturated(double value, uint32_t limit)
{
    if (!(value > 0.0))
        return 0;
    return value >= double(limit) ? limit : uint32_t(value);
}

class ParticleBufferClass final : public Y3DMPO, public RenderObjClass {
    MEMORY_POOL_GLUE_WITH_NAME(ParticleBufferClass, "ParticleBufferClass")

public:
    static constexpr uint32_t LOD_LEVELS = 17;
    enum RenderModeEnum : uint32_t {
        RENDER_POINT_TRIANGLES = 0,
        RENDER_POINT_QUADS = 1,
        RENDER_SEGMENTED_LINE = 2,
        RENDER_STREAKS = 3,
        RENDER_STREAK_PRISMS = 4
    };

    // Acceleration per millisecond squared; lifetime in seconds. `line` may be null.
    ParticleBufferClass(ParticleEmitterClass* emitter, uint32_t capacity, const ColourKeyList& colour,
                        const ScalarKeyList& opacity, const ScalarKeyList& size, const ScalarKeyList& rotation,
                        float orientationRandom, const ScalarKeyList& frame, const ScalarKeyList& blurTime,
                        const Vector3& acceleration, float lifetime, float extraValue, TextureClass* texture,
                        const ShaderClass& shader, bool doubleBuffer, uint32_t renderMode, uint32_t frameMode,
                        const EmitterLinePropertiesRecord* line);
    ParticleBufferClass& operator=(const ParticleBufferClass&) = delete;

    // The queue record at the tail; a full queue drops its oldest record.
    NewParticleStruct* Add_New_Particle();
    void Set_Emitter(ParticleEmitterClass* value) { emitter = value; }
    void Emitter_Removed();
    void Set_Current_Group_Id(uint8_t id) { currentGroupId = id; }
    uint8_t Get_Current_Group_Id() const { return currentGroupId; }
    // The renderer's texture with a reference added, or null.
    TextureClass* Get_Texture() const;

    // ---- render-object operations ----
    RenderObjClass* Clone() const override;
    int32_t Get_Class_Id() const override { return CLASS_ID_PARTICLE_BUFFER; }
    int32_t Get_Polygon_Count() const override { return int32_t(Get_LOD_Cost()); }
    void Render(RenderInfoClass& info) override;
    void On_Frame_Update() override;
    void On_Added_To_Scene(SceneClass* newScene) override;
    void On_Removed_From_Scene(SceneClass* oldScene) override;
    void Get_Local_Sphere(SphereClass& sphere) const override;
    void Get_Local_Box(AxisBoxClass& box) const override;
    void Update_LOD_Costs(CameraClass& camera) override;
    float Accumulate_LOD_Cost() override;
    void Increment_LOD() override;
    void Decrement_LOD() override;
    float Get_LOD_Cost() const override;
    float Get_LOD_Value() const override;
    float Get_Next_LOD_Value() const override;
    void Set_LOD_Level(int32_t level) override;
    int32_t Get_LOD_Level() const override { return int32_t(lodCount - decimation - 1); }
    int32_t Get_LOD_Count() const override { return int32_t(lodCount); }
    void Set_LOD_Bias(float bias) override { lodBias = bias > 0.0f ? bias : 0.0f; }
    int32_t Fill_LOD_Cost_Arrays(CameraClass& camera, float* values, float* costs) const override;
    void Scale(float factor) override;
    bool Is_Complete() override;
    void Refresh_Bounds() const override;

    // ---- state, for owners and tests ----
    uint32_t Get_Capacity() const { return capacity; }
    uint32_t Get_Particle_Count() const { return oldCount + newCount; }
    uint32_t Get_Queued_Count() const { return queueCount; }
    // Queued record i, oldest first.
    const NewParticleStruct& Peek_Queued(uint32_t i) const { return queue[(queueHead + i) % capacity]; }
    // The ring's slots from the oldest particle on.
    uint32_t Get_Start_Slot() const { return start; }
    uint32_t Get_Birth_Time(uint32_t slot) const { return birthTimes[slot % capacity]; }
    uint32_t Get_Max_Age() const { return maxAge; }
    float Get_Max_Size() const { return maxSize; }
    uint32_t Get_Decimation_Level() const { return decimation; }
    uint32_t Get_Render_Mode() const { return renderMode; }
    const Vector4& Get_Tail_Colour() const { return tailColour; }
    // Brings queued particles in, kills the old ones and moves the rest to the current sync time.
    void Update_Kinematics();
    // Colour, opacity, size, orientation, frame and tails of every particle.
    void Update_Visuals();
    // Every buffer finds each particle's key by a binary search instead of the walking index (the
    // benchmark's baseline).
    static void Set_Binary_Key_Search(bool on);
    const ParticleKeyTable<Vector3>& Peek_Colour_Table() const { return colourTable; }
    const ParticleKeyTable<float>& Peek_Size_Table() const { return sizeTable; }
    ShareBufferClass<Vector3>* Peek_Positions() const { return positions[0]; }
    ShareBufferClass<Vector3>* Peek_Colours() const { return colours; }
    ShareBufferClass<float>* Peek_Sizes() const { return sizes; }
    ShareBufferClass<uint8_t>* Peek_Orientations() const { return orientations; }
    PointGroupClass* Peek_Point_Group() const { return pointGroup.get(); }
    LineGroupClass* Peek_Line_Group() const { return lineGroup.get(); }
    LineStripRendererClass* Peek_Line_Renderer() const { return lineRenderer.get(); }
    // The slots the draw lists (ring order, decimation applied); empty with "every slot" set when the
    // ring is full and nothing is thinned.
    uint32_t Get_Draw_Indices(bool& everySlot);
    static int32_t Get_Total_Buffer_Count() { return totalBuffers; }

private:
    ParticleBufferClass(const ParticleBufferClass& source);
    ~ParticleBufferClass() override;

    void Prepare_Tables(const ColourKeyList& colour, const ScalarKeyList& opacity, const ScalarKeyList& size,
                        const ScalarKeyList& rotation, float orientationRandom, const ScalarKeyList& frame,
                        const ScalarKeyList& blurTime);
    void Make_Renderer(TextureClass* texture, const ShaderClass& shader, const EmitterLinePropertiesRecord* line,
                       float lineWidth);
    void Update_Bounds() const;
    void Update_Diffuse();
    void Update_Tail_Colour();
    void Fill_Costs(float area);
    ShareBufferClass<Vector3>* Current_Positions() const;
    // The slot after `slot` in ring order.
    uint32_t Next_Slot(uint32_t slot) const;
    void Render_Points();
    void Render_Line(RenderInfoClass& info);
    void Render_Streaks(RenderInfoClass& info);

    std::vector<NewParticleStruct> queue;
    uint32_t queueHead = 0;
    uint32_t queueTail = 0;
    uint32_t queueCount = 0;
    uint32_t renderMode = 0;
    uint32_t frameMode = 0;
    Vector3 acceleration;
    bool hasAcceleration = false;
    uint32_t maxAge = 1000;
    uint32_t lastUpdateTime = 0;
    bool emitterGone = false;
    float maxSize = 0.0f;
    uint32_t capacity = 0;
    uint32_t start = 0;
    uint32_t end = 0;
    uint32_t newEnd = 0;
    uint32_t oldCount = 0;
    uint32_t newCount = 0;
    mutable Vector3 boxCentre;
    mutable Vector3 boxExtent;
    mutable bool boundsDirty = true;

    ParticleKeyTable<Vector3> colourTable;
    ParticleKeyTable<float> opacityTable;
    ParticleKeyTable<float> sizeTable;
    ParticleKeyTable<float> rotationTable;
    std::vector<float> rotationBases;
    std::vector<float> orientationRandomTable;
    uint32_t orientationMask = 0;
    bool hasOrientation = false;
    ParticleKeyTable<float> frameTable;
    ParticleKeyTable<float> blurTimeTable;
    float extraValue = 0.0f;

    std::unique_ptr<PointGroupClass> pointGroup;
    std::unique_ptr<LineStripRendererClass> lineRenderer;
    std::unique_ptr<LineGroupClass> lineGroup;

    ShareBufferClass<Vector3>* positions[2] = {};
    ShareBufferClass<Vector4>* diffuse = nullptr;
    ShareBufferClass<Vector3>* colours = nullptr;
    ShareBufferClass<float>* opacities = nullptr;
    ShareBufferClass<float>* sizes = nullptr;
    ShareBufferClass<uint8_t>* orientations = nullptr;
    ShareBufferClass<uint8_t>* frames = nullptr;
    ShareBufferClass<float>* streakFrames = nullptr;
    ShareBufferClass<Vector3>* tailPositions = nullptr;
    ShareBufferClass<Vector4>* tailDiffuse = nullptr;
    ShareBufferClass<uint32_t>* indices = nullptr;
    ShareBufferClass<uint8_t>* groupIds = nullptr;
    std::vector<Vector3> velocities;
    std::vector<uint32_t> birthTimes;
    bool doubleBuffer = false;

    ParticleEmitterClass* emitter = nullptr;
    uint32_t decimation = 0;
    uint32_t lodCount = LOD_LEVELS;
    std::vector<float> lodCosts;
    std::vector<float> lodValues;
    float lodBias = 1.0f;
    float smoothedArea = 0.0f;
    uint8_t currentGroupId = 0;
    Vector4 tailColour{0.0f, 0.0f, 0.0f, 0.0f};

    static inline int32_t totalBuffers = 0;
};
