#pragma once
// Texture mappers: each computes the 4×4 texture matrix of one texture stage from the renderer's
// sync time and its own parameters, and on Apply sends that matrix as the stage's texture transform
// with where the stage's coordinates come from and how many the transform produces.
//
// Principles:
// - Render thread only. Time is YY3D::Get_Sync_Time (milliseconds); a mapper advances by the time
//   since its own last calculation, so one that is not applied does not move.
// - Matrices are in the engine's column form (rows as written); RenderDevice::Set_Transform_4x4
//   transposes them for the device.
// - Mappers are reference-counted and pooled (one pool per class); Clone gives a fresh copy with its
//   animation restarted. Kinds built from arguments read them through INIClass (outside data: any
//   text builds a mapper with sane values).

#include <cstdint>

#include "BaseLib/Matrix4x4.h"
#include "BaseLib/RefCount.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexBuffers.h"

class INIClass;

// Texture-coordinate sources and transform flags the mappers send.
inline constexpr uint32_t MAPPER_COORDS_CAMERA_NORMAL = 0x10000;
inline constexpr uint32_t MAPPER_COORDS_CAMERA_POSITION = 0x20000;
inline constexpr uint32_t MAPPER_COORDS_CAMERA_REFLECTION = 0x30000;
inline constexpr uint32_t MAPPER_TRANSFORM_COUNT2 = 2;
inline constexpr uint32_t MAPPER_TRANSFORM_COUNT3_PROJECTED = 259;

// The 1024-entry sine table with linear interpolation (radians).
float Table_Sin(float angle);
float Table_Cos(float angle);

class TextureMapperClass : public Y3DMPO, public RefCountClass {
public:
    // Stage 0 or 1 (anything above 1 is stage 1).
    explicit TextureMapperClass(uint32_t stage);
    TextureMapperClass(const TextureMapperClass& source) : Y3DMPO(), RefCountClass(), stage(source.stage) {}
    TextureMapperClass& operator=(const TextureMapperClass&) = delete;

    virtual int32_t Mapper_ID() const = 0;
    // A new mapper of the kind with one reference, its animation restarted; null for kinds that are
    // never copied.
    virtual TextureMapperClass* Clone() const = 0;
    virtual bool Is_Time_Variant() const = 0;
    // The matrix as transform 16 + stage, then the coordinate source and the transform flags.
    virtual void Apply(uint32_t uvIndex);
    virtual void Reset() {}
    virtual bool Needs_Normals() const { return false; }
    // Computes the matrix and advances the animation.
    virtual void Calculate_Texture_Matrix(Matrix4x4& matrix) = 0;

    uint32_t Get_Stage() const { return stage; }

protected:
    void Delete_This() override { delete this; }
    // The coordinate source sent for the material's index, and the transform flags.
    virtual uint32_t Coordinate_Source(uint32_t uvIndex) const { return uvIndex; }
    virtual uint32_t Transform_Flags() const { return MAPPER_TRANSFORM_COUNT2; }
    // Sends a matrix, coordinate source and flags for the stage.
    void Send(const Matrix4x4& matrix, uint32_t source, uint32_t flags) const;
    // Milliseconds since `last`, which becomes now.
    static float Elapsed_Since(uint32_t& last);

    uint32_t stage;
};

class ScaleTextureMapperClass : public TextureMapperClass {
    MEMORY_POOL_GLUE_WITH_NAME(ScaleTextureMapperClass, "ScaleTextureMapperClass")
public:
    ScaleTextureMapperClass(const INIClass& ini, const char* section, uint32_t stage);
    ScaleTextureMapperClass(const ScaleTextureMapperClass&) = default;
    int32_t Mapper_ID() const override { return 8; }
    TextureMapperClass* Clone() const override { return new ScaleTextureMapperClass(*this); }
    bool Is_Time_Variant() const override { return false; }
    void Calculate_Texture_Matrix(Matrix4x4& matrix) override;

protected:
    float scaleU = 1.0f;
    float scaleV = 1.0f;
};

class LinearOffsetTextureMapperClass : public ScaleTextureMapperClass {
    MEMORY_POOL_GLUE_WITH_NAME(LinearOffsetTextureMapperClass, "LinearOffsetTextureMapperClass")
public:
    LinearOffsetTextureMapperClass(const INIClass& ini, const char* section, uint32_t stage);
    // A clone: the current offset is the starting offset, the last sync time now.
    LinearOffsetTextureMapperClass(const LinearOffsetTextureMapperClass& source);
    int32_t Mapper_ID() const override { return 1; }
    TextureMapperClass* Clone() const override { return new LinearOffsetTextureMapperClass(*this); }
    bool Is_Time_Variant() const override { return true; }
    void Reset() override;
    void Calculate_Texture_Matrix(Matrix4x4& matrix) override;

    float Get_Current_U() const { return currentU; }
    float Get_Current_V() const { return currentV; }
    // The offset and the sync time it was last advanced at, read and replaced around a draw with a
    // per-object offset (the batcher's texture offset override).
    void Get_Offset_State(uint32_t& syncTime, float& u, float& v) const
    {
        syncTime = lastSyncTime;
        u = currentU;
        v = currentV;
    }
    void Set_Offset_State(uint32_t syncTime, float u, float v)
    {
        lastSyncTime = syncTime;
        currentU = u;
        currentV = v;
    }
    // Both scroll speeds become 0 (a draw module moves the offset itself).
    void Stop_Scrolling()
    {
        changeU = 0.0f;
        changeV = 0.0f;
    }
    float Get_Change_U() const { return changeU; }

protected:
    // Moves the current offset by the time since the last calculation (clamped or wrapped).
    void Advance_Offset();

    float currentU = 0.0f;
    float currentV = 0.0f;
    float changeU = 0.0f;
    float changeV = 0.0f;
    uint32_t lastSyncTime = 0;
    float startU = 0.0f;
    float startV = 0.0f;
    bool clamp = false;
};

class ScreenMapperClass : public LinearOffsetTextureMapperClass {
    MEMORY_POOL_GLUE_WITH_NAME(ScreenMapperClass, "ScreenMapperClass")
public:
    using LinearOffsetTextureMapperClass::LinearOffsetTextureMapperClass;
    ScreenMapperClass(const ScreenMapperClass&) = default;
    int32_t Mapper_ID() const override { return 4; }
    TextureMapperClass* Clone() const override { return new ScreenMapperClass(*this); }
    void Calculate_Texture_Matrix(Matrix4x4& matrix) override;

protected:
    uint32_t Coordinate_Source(uint32_t) const override { return MAPPER_COORDS_CAMERA_POSITION; }
    uint32_t Transform_Flags() const override { return MAPPER_TRANSFORM_COUNT3_PROJECTED; }
};

class BumpEnvTextureMapperClass : public LinearOffsetTextureMapperClass {
    MEMORY_POOL_GLUE_WITH_NAME(BumpEnvTextureMapperClass, "BumpEnvTextureMapperClass")
public:
    BumpEnvTextureMapperClass(const INIClass& ini, const char* section, uint32_t stage);
    BumpEnvTextureMapperClass(const BumpEnvTextureMapperClass& source);
    int32_t Mapper_ID() const override { return 20; }
    TextureMapperClass* Clone() const override { return new BumpEnvTextureMapperClass(*this); }
    // The linear offset's apply, then the bump angle advances and the stage's bump matrix is sent.
    void Apply(uint32_t uvIndex) override;

protected:
    uint32_t lastBumpSyncTime = 0;
    float bumpAngle = 0.0f;
    float bumpRotation = 0.0f;
    float bumpScale = 1.0f;
};

class RotateTextureMapperClass : public ScaleTextureMapperClass {
    MEMORY_POOL_GLUE_WITH_NAME(RotateTextureMapperClass, "RotateTextureMapperClass")
public:
    RotateTextureMapperClass(const INIClass& ini, const char* section, uint32_t stage);
    RotateTextureMapperClass(const RotateTextureMapperClass& source);
    int32_t Mapper_ID() const override { return 10; }
    TextureMapperClass* Clone() const override { return new RotateTextureMapperClass(*this); }
    bool Is_Time_Variant() const override { return true; }
    void Reset() override;
    void Calculate_Texture_Matrix(Matrix4x4& matrix) override;

protected:
    float angle = 0.0f;
    float speed = 0.0f;
    float centreU = 0.0f;
    float centreV = 0.0f;
    uint32_t lastSyncTime = 0;
};

class SineLinearOffsetTextureMapperClass : public ScaleTextureMapperClass {
    MEMORY_POOL_GLUE_WITH_NAME(SineLinearOffsetTextureMapperClass, "SineLinearOffsetTextureMapperClass")
public:
    SineLinearOffsetTextureMapperClass(const INIClass& ini, const char* section, uint32_t stage);
    SineLinearOffsetTextureMapperClass(const SineLinearOffsetTextureMapperClass& source);
    int32_t Mapper_ID() const override { return 11; }
    TextureMapperClass* Clone() const override { return new SineLinearOffsetTextureMapperClass(*this); }
    bool Is_Time_Variant() const override { return true; }
    void Reset() override;
    void Calculate_Texture_Matrix(Matrix4x4& matrix) override;

protected:
    float ampU = 1.0f;
    float freqU = 1.0f;
    float phaseU = 0.0f;
    float ampV = 1.0f;
    float freqV = 1.0f;
    float phaseV = 0.0f;
    float time = 0.0f;
    uint32_t lastSyncTime = 0;
};

class StepLinearOffsetTextureMapperClass : public ScaleTextureMapperClass {
    MEMORY_POOL_GLUE_WITH_NAME(StepLinearOffsetTextureMapperClass, "StepLinearOffsetTextureMapperClass")
public:
    StepLinearOffsetTextureMapperClass(const INIClass& ini, const char* section, uint32_t stage);
    StepLinearOffsetTextureMapperClass(const StepLinearOffsetTextureMapperClass& source);
    int32_t Mapper_ID() const override { return 12; }
    TextureMapperClass* Clone() const override { return new StepLinearOffsetTextureMapperClass(*this); }
    bool Is_Time_Variant() const override { return true; }
    void Reset() override;
    void Calculate_Texture_Matrix(Matrix4x4& matrix) override;

protected:
    float stepU = 0.0f;
    float stepV = 0.0f;
    float stepsPerMs = 0.0f;
    float currentU = 0.0f;
    float currentV = 0.0f;
    float accumulated = 0.0f;
    uint32_t lastSyncTime = 0;
    bool clamp = false;
};

class ZigZagLinearOffsetTextureMapperClass : public ScaleTextureMapperClass {
    MEMORY_POOL_GLUE_WITH_NAME(ZigZagLinearOffsetTextureMapperClass, "ZigZagLinearOffsetTextureMapperClass")
public:
    ZigZagLinearOffsetTextureMapperClass(const INIClass& ini, const char* section, uint32_t stage);
    ZigZagLinearOffsetTextureMapperClass(const ZigZagLinearOffsetTextureMapperClass& source);
    int32_t Mapper_ID() const override { return 13; }
    TextureMapperClass* Clone() const override { return new ZigZagLinearOffsetTextureMapperClass(*this); }
    bool Is_Time_Variant() const override { return true; }
    void Reset() override;
    void Calculate_Texture_Matrix(Matrix4x4& matrix) override;

protected:
    float speedU = 0.0f;
    float speedV = 0.0f;
    float period = 0.0f;
    float halfPeriod = 0.0f;
    float accumulated = 0.0f;
    uint32_t lastSyncTime = 0;
};

class RandomTextureMapperClass : public ScaleTextureMapperClass {
    MEMORY_POOL_GLUE_WITH_NAME(RandomTextureMapperClass, "RandomTextureMapperClass")
public:
    RandomTextureMapperClass(const INIClass& ini, const char* section, uint32_t stage);
    RandomTextureMapperClass(const RandomTextureMapperClass& source);
    int32_t Mapper_ID() const override { return 18; }
    TextureMapperClass* Clone() const override { return new RandomTextureMapperClass(*this); }
    bool Is_Time_Variant() const override { return true; }
    void Reset() override;
    void Calculate_Texture_Matrix(Matrix4x4& matrix) override;

protected:
    // Angle, start u and start v from the renderer's shared generator, in that order.
    void Draw_Random();

    float framesPerMs = 0.0f;
    float accumulated = 0.0f;
    float angle = 0.0f;
    float startU = 0.0f;
    float startV = 0.0f;
    float speedU = 0.0f;
    float speedV = 0.0f;
    uint32_t lastSyncTime = 0;
};

class EdgeMapperClass : public TextureMapperClass {
    MEMORY_POOL_GLUE_WITH_NAME(EdgeMapperClass, "EdgeMapperClass")
public:
    EdgeMapperClass(const INIClass& ini, const char* section, uint32_t stage);
    EdgeMapperClass(const EdgeMapperClass& source);
    int32_t Mapper_ID() const override { return 19; }
    TextureMapperClass* Clone() const override { return new EdgeMapperClass(*this); }
    bool Is_Time_Variant() const override { return true; }
    bool Needs_Normals() const override { return true; }
    void Reset() override;
    void Calculate_Texture_Matrix(Matrix4x4& matrix) override;

protected:
    uint32_t Coordinate_Source(uint32_t) const override
    {
        return reflect ? MAPPER_COORDS_CAMERA_REFLECTION : MAPPER_COORDS_CAMERA_NORMAL;
    }

    uint32_t lastSyncTime = 0;
    float speedV = 0.0f;
    float currentV = 0.0f;
    bool reflect = false;
};

// Camera-space normals (classic) or reflection vectors mapped from [-1, 1] to [0, 1].
class ClassicEnvironmentMapperClass : public TextureMapperClass {
    MEMORY_POOL_GLUE_WITH_NAME(ClassicEnvironmentMapperClass, "ClassicEnvironmentMapperClass")
public:
    explicit ClassicEnvironmentMapperClass(uint32_t stage) : TextureMapperClass(stage) {}
    ClassicEnvironmentMapperClass(const ClassicEnvironmentMapperClass&) = default;
    int32_t Mapper_ID() const override { return 2; }
    TextureMapperClass* Clone() const override { return new ClassicEnvironmentMapperClass(*this); }
    bool Is_Time_Variant() const override { return false; }
    bool Needs_Normals() const override { return true; }
    void Calculate_Texture_Matrix(Matrix4x4& matrix) override;

protected:
    uint32_t Coordinate_Source(uint32_t) const override { return MAPPER_COORDS_CAMERA_NORMAL; }
};

class EnvironmentMapperClass : public TextureMapperClass {
    MEMORY_POOL_GLUE_WITH_NAME(EnvironmentMapperClass, "EnvironmentMapperClass")
public:
    explicit EnvironmentMapperClass(uint32_t stage) : TextureMapperClass(stage) {}
    EnvironmentMapperClass(const EnvironmentMapperClass&) = default;
    int32_t Mapper_ID() const override { return 3; }
    TextureMapperClass* Clone() const override { return new EnvironmentMapperClass(*this); }
    bool Is_Time_Variant() const override { return false; }
    bool Needs_Normals() const override { return true; }
    void Calculate_Texture_Matrix(Matrix4x4& matrix) override;

protected:
    uint32_t Coordinate_Source(uint32_t) const override { return MAPPER_COORDS_CAMERA_REFLECTION; }
};

// World-space environment maps: the camera-space vector turned back into world space before two of
// its components (chosen by the axis) become u and v.
class WSEnvMapperClass : public TextureMapperClass {
public:
    static constexpr uint32_t AXIS_X = 0;
    static constexpr uint32_t AXIS_Y = 1;
    static constexpr uint32_t AXIS_Z = 2;

    WSEnvMapperClass(const INIClass& ini, const char* section, uint32_t stage);
    WSEnvMapperClass(const WSEnvMapperClass&) = default;
    bool Is_Time_Variant() const override { return false; }
    bool Needs_Normals() const override { return true; }
    void Calculate_Texture_Matrix(Matrix4x4& matrix) override;
    uint32_t Get_Axis() const { return axis; }

protected:
    uint32_t axis = AXIS_Z;
};

class WSClassicEnvironmentMapperClass : public WSEnvMapperClass {
    MEMORY_POOL_GLUE_WITH_NAME(WSClassicEnvironmentMapperClass, "WSClassicEnvironmentMapperClass")
public:
    using WSEnvMapperClass::WSEnvMapperClass;
    WSClassicEnvironmentMapperClass(const WSClassicEnvironmentMapperClass&) = default;
    int32_t Mapper_ID() const override { return 14; }
    TextureMapperClass* Clone() const override { return new WSClassicEnvironmentMapperClass(*this); }

protected:
    uint32_t Coordinate_Source(uint32_t) const override { return MAPPER_COORDS_CAMERA_NORMAL; }
};

class WSEnvironmentMapperClass : public WSEnvMapperClass {
    MEMORY_POOL_GLUE_WITH_NAME(WSEnvironmentMapperClass, "WSEnvironmentMapperClass")
public:
    using WSEnvMapperClass::WSEnvMapperClass;
    WSEnvironmentMapperClass(const WSEnvironmentMapperClass&) = default;
    int32_t Mapper_ID() const override { return 15; }
    TextureMapperClass* Clone() const override { return new WSEnvironmentMapperClass(*this); }

protected:
    uint32_t Coordinate_Source(uint32_t) const override { return MAPPER_COORDS_CAMERA_REFLECTION; }
};

// An atlas of 2^Log2Width × 2^Log2Width frames played at FPS frames per second (negative: backwards).
class GridTextureMapperClass : public TextureMapperClass {
    MEMORY_POOL_GLUE_WITH_NAME(GridTextureMapperClass, "GridTextureMapperClass")
public:
    static constexpr int32_t MAX_LOG2_WIDTH = 8;

    GridTextureMapperClass(const INIClass& ini, const char* section, uint32_t stage);
    GridTextureMapperClass(const GridTextureMapperClass& source);
    int32_t Mapper_ID() const override { return 9; }
    TextureMapperClass* Clone() const override { return new GridTextureMapperClass(*this); }
    bool Is_Time_Variant() const override { return true; }
    void Reset() override;
    void Calculate_Texture_Matrix(Matrix4x4& matrix) override;

    int32_t Get_Current_Frame() const { return currentFrame; }
    int32_t Get_Frame_Count() const { return frameCount; }
    uint32_t Get_Ms_Per_Frame() const { return msPerFrame; }
    int32_t Get_Log2_Width() const { return log2Width; }

protected:
    // Advances the frame by the time since the last calculation; the frame's column and row.
    void Advance_Frame(uint32_t& column, uint32_t& row);
    // The environment map of the current cell: x and y from [-1, 1] into the cell.
    void Cell_Environment_Matrix(Matrix4x4& matrix);

    int32_t direction = 0;
    uint32_t msPerFrame = 1;
    float frameSize = 1.0f;
    int32_t log2Width = 0;
    int32_t frameCount = 1;
    int32_t firstFrame = 0;
    uint32_t leftover = 0;
    int32_t currentFrame = 0;
    uint32_t lastSyncTime = 0;
};

class GridClassicEnvironmentMapperClass : public GridTextureMapperClass {
    MEMORY_POOL_GLUE_WITH_NAME(GridClassicEnvironmentMapperClass, "GridClassicEnvironmentMapperClass")
public:
    using GridTextureMapperClass::GridTextureMapperClass;
    GridClassicEnvironmentMapperClass(const GridClassicEnvironmentMapperClass&) = default;
    int32_t Mapper_ID() const override { return 16; }
    TextureMapperClass* Clone() const override { return new GridClassicEnvironmentMapperClass(*this); }
    bool Needs_Normals() const override { return true; }
    void Calculate_Texture_Matrix(Matrix4x4& matrix) override { Cell_Environment_Matrix(matrix); }

protected:
    uint32_t Coordinate_Source(uint32_t) const override { return MAPPER_COORDS_CAMERA_NORMAL; }
};

class GridEnvironmentMapperClass : public GridTextureMapperClass {
    MEMORY_POOL_GLUE_WITH_NAME(GridEnvironmentMapperClass, "GridEnvironmentMapperClass")
public:
    using GridTextureMapperClass::GridTextureMapperClass;
    GridEnvironmentMapperClass(const GridEnvironmentMapperClass&) = default;
    int32_t Mapper_ID() const override { return 17; }
    TextureMapperClass* Clone() const override { return new GridEnvironmentMapperClass(*this); }
    bool Needs_Normals() const override { return true; }
    void Calculate_Texture_Matrix(Matrix4x4& matrix) override { Cell_Environment_Matrix(matrix); }

protected:
    uint32_t Coordinate_Source(uint32_t) const override { return MAPPER_COORDS_CAMERA_REFLECTION; }
};

class GridWSEnvMapperClass : public GridTextureMapperClass {
public:
    GridWSEnvMapperClass(const INIClass& ini, const char* section, uint32_t stage);
    GridWSEnvMapperClass(const GridWSEnvMapperClass&) = default;
    bool Needs_Normals() const override { return true; }
    void Calculate_Texture_Matrix(Matrix4x4& matrix) override;
    uint32_t Get_Axis() const { return axis; }

protected:
    uint32_t axis = WSEnvMapperClass::AXIS_Z;
};

class GridWSClassicEnvironmentMapperClass : public GridWSEnvMapperClass {
    MEMORY_POOL_GLUE_WITH_NAME(GridWSClassicEnvironmentMapperClass, "GridWSClassicEnvironmentMapperClass")
public:
    using GridWSEnvMapperClass::GridWSEnvMapperClass;
    GridWSClassicEnvironmentMapperClass(const GridWSClassicEnvironmentMapperClass&) = default;
    int32_t Mapper_ID() const override { return 21; }
    TextureMapperClass* Clone() const override { return new GridWSClassicEnvironmentMapperClass(*this); }

protected:
    uint32_t Coordinate_Source(uint32_t) const override { return MAPPER_COORDS_CAMERA_NORMAL; }
};

class GridWSEnvironmentMapperClass : public GridWSEnvMapperClass {
    MEMORY_POOL_GLUE_WITH_NAME(GridWSEnvironmentMapperClass, "GridWSEnvironmentMapperClass")
public:
    using GridWSEnvMapperClass::GridWSEnvMapperClass;
    GridWSEnvironmentMapperClass(const GridWSEnvironmentMapperClass&) = default;
    int32_t Mapper_ID() const override { return 22; }
    TextureMapperClass* Clone() const override { return new GridWSEnvironmentMapperClass(*this); }

protected:
    uint32_t Coordinate_Source(uint32_t) const override { return MAPPER_COORDS_CAMERA_REFLECTION; }
};

// The projectors' mapper: a texture matrix computed from a view-projection matrix.
class MatrixMapperClass : public TextureMapperClass {
    MEMORY_POOL_GLUE_WITH_NAME(MatrixMapperClass, "MatrixMapperClass")
public:
    static constexpr uint32_t FLAG_INVERT_DEPTH_GRADIENT = 0x1;
    // Mapping types.
    static constexpr uint32_t ORTHO_PROJECTION = 0;
    static constexpr uint32_t PERSPECTIVE_PROJECTION = 1;
    static constexpr uint32_t DEPTH_GRADIENT = 2;
    static constexpr uint32_t NORMAL_GRADIENT = 3;

    explicit MatrixMapperClass(uint32_t stage) : TextureMapperClass(stage) {}
    int32_t Mapper_ID() const override { return 0; }
    // Never copied: a material copy leaves the stage without a mapper.
    TextureMapperClass* Clone() const override { return nullptr; }
    bool Is_Time_Variant() const override { return false; }
    void Apply(uint32_t uvIndex) override;
    void Calculate_Texture_Matrix(Matrix4x4& matrix) override { matrix = textureMatrix; }

    // Stores the view-projection matrix and computes the texture matrix for a texture of the size.
    void Set_View_Projection(const Matrix4x4& viewProjection, float textureSize);
    const Matrix4x4& Get_Texture_Matrix() const { return textureMatrix; }
    const float* Get_Gradient_Direction() const { return gradientDirection; }

    uint32_t flags = 0;
    uint32_t mappingType = ORTHO_PROJECTION;

protected:
    Matrix4x4 viewProjection;
    Matrix4x4 textureMatrix;
    float gradientDirection[3] = {};
    float gradientU = 0.5f;
};

// The mapper of a material's kind byte built with the arguments of the INI section; null for kind 0,
// 5 and kinds above 20. The caller owns the one reference.
TextureMapperClass* Create_Texture_Mapper(uint32_t kind, const INIClass& ini, const char* section, uint32_t stage);
