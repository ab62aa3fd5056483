#include "Renderer/YY3D2/Common/renderdevice/TextureMapper.h"

#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

#include "BaseLib/INIClass.h"
#include "BaseLib/Random.h"
#include "GameEngine/Common/System/GameMath.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"

namespace {

constexpr uint32_t MAPPER_TRANSFORM_TEXTURE0 = 16;
constexpr uint32_t SINE_TABLE_SIZE = 1024;
// Stage states of the bump-environment matrix.
constexpr uint32_t TSS_BUMPENVMAT00 = 7;

const std::array<float, SINE_TABLE_SIZE>& Sine_Table()
{
    static const std::array<float, SINE_TABLE_SIZE> table = [] {
        std::array<float, SINE_TABLE_SIZE> entries{};
        for (uint32_t i = 0; i < SINE_TABLE_SIZE; ++i)
            entries[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * double(i) / SINE_TABLE_SIZE));
        return entries;
    }();
    return table;
}

float Table_Lookup(float angle)
{
    const std::array<float, SINE_TABLE_SIZE>& table = Sine_Table();
    const float position = angle * float(SINE_TABLE_SIZE) / TWO_PI;
    if (!std::isfinite(position))
        return 0.0f;
    const float whole = std::floor(position);
    const float fraction = position - whole;
    // The remainder of a float that may lie far outside the table, kept in 0..1023.
    const double wrapped = std::fmod(double(whole), double(SINE_TABLE_SIZE));
    const uint32_t index = uint32_t(wrapped < 0.0 ? wrapped + SINE_TABLE_SIZE : wrapped) % SINE_TABLE_SIZE;
    return table[index] * (1.0f - fraction) + table[(index + 1) % SINE_TABLE_SIZE] * fraction;
}

// Rows 0 and 1 as given; rows 2 and 3 (0, 0, 1, 0) and (0, 0, 0, 1).
Matrix4x4 Two_Row_Matrix(const Vector4& row0, const Vector4& row1)
{
    Matrix4x4 matrix;
    matrix[0] = row0;
    matrix[1] = row1;
    return matrix;
}

// x - floor(x): always in [0, 1).
float Fraction(float value)
{
    return value - std::floor(value);
}

// The offset clamped to ±scale, or its fractional part.
float Clamp_Or_Wrap(float value, float scale, bool clamp)
{
    if (!clamp)
        return Fraction(value);
    const float limit = std::fabs(scale);
    return value < -limit ? -limit : (value > limit ? limit : value);
}

Vector4 Scaled(const Vector4& v, float factor)
{
    return {v.X * factor, v.Y * factor, v.Z * factor, v.W * factor};
}
Vector4 Sum(const Vector4& a, const Vector4& b)
{
    return {a.X + b.X, a.Y + b.Y, a.Z + b.Z, a.W + b.W};
}

// "X"/"x" 0, "Y"/"y" 1, anything else 2.
uint32_t Read_Axis(const INIClass& ini, const char* section)
{
    char text[2] = {};
    ini.Get_String(section, "Axis", "Z", text, sizeof text);
    if (text[0] == 'X' || text[0] == 'x')
        return WSEnvMapperClass::AXIS_X;
    if (text[0] == 'Y' || text[0] == 'y')
        return WSEnvMapperClass::AXIS_Y;
    return WSEnvMapperClass::AXIS_Z;
}

// The world-space environment base rows of an axis with half-size h and translations (tu, tv),
// followed by the transpose of the view's upper-left 3×3 (the base's fourth column kept).
Matrix4x4 World_Space_Matrix(uint32_t axis, float h, float tu, float tv)
{
    Matrix4x4 base;
    if (axis == WSEnvMapperClass::AXIS_X)
        base = Two_Row_Matrix({0.0f, h, 0.0f, tu}, {0.0f, 0.0f, h, tv});
    else if (axis == WSEnvMapperClass::AXIS_Y)
        base = Two_Row_Matrix({h, 0.0f, 0.0f, tu}, {0.0f, 0.0f, h, tv});
    else
        base = Two_Row_Matrix({h, 0.0f, 0.0f, tu}, {0.0f, h, 0.0f, tv});
    Matrix4x4 view;
    RenderDevice::Get_Transform(RenderDevice::TRANSFORM_VIEW, view);
    Matrix4x4 turn;
    const float* viewRows[3] = {&view[0].X, &view[1].X, &view[2].X};
    for (int i = 0; i < 3; ++i) {
        float* row = &turn[i].X;
        for (int j = 0; j < 3; ++j)
            row[j] = viewRows[j][i];
        row[3] = 0.0f;
    }
    turn[3] = {0.0f, 0.0f, 0.0f, 1.0f};
    return base * turn;
}

uint32_t Float_Bits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

float Table_Sin(float angle)
{
    return Table_Lookup(angle);
}
float Table_Cos(float angle)
{
    return Table_Lookup(angle + PI * 0.5f);
}

// ---- base ----

TextureMapperClass::TextureMapperClass(uint32_t stage) : stage(stage > 1 ? 1 : stage) {}

float TextureMapperClass::Elapsed_Since(uint32_t& last)
{
    const uint32_t now = YY3D::Get_Sync_Time();
    const float elapsed = float(now - last);
    last = now;
    return elapsed;
}

void TextureMapperClass::Send(const Matrix4x4& matrix, uint32_t source, uint32_t flags) const
{
    RenderDevice::Set_Transform_4x4(MAPPER_TRANSFORM_TEXTURE0 + stage, matrix);
    TextureStageBlock coordinates;
    coordinates.texCoordIndex = static_cast<int32_t>(source);
    RenderDevice::Set_Texture_Stage_Block(stage, coordinates);
    TextureStageBlock transform;
    transform.transformFlags = static_cast<int32_t>(flags);
    RenderDevice::Set_Texture_Stage_Block(stage, transform);
}

void TextureMapperClass::Apply(uint32_t uvIndex)
{
    Matrix4x4 matrix;
    Calculate_Texture_Matrix(matrix);
    Send(matrix, Coordinate_Source(uvIndex), Transform_Flags());
}

// ---- scale ----

ScaleTextureMapperClass::ScaleTextureMapperClass(const INIClass& ini, const char* section, uint32_t stage)
    : TextureMapperClass(stage), scaleU(ini.Get_Float(section, "UScale", 1.0f)),
      scaleV(ini.Get_Float(section, "VScale", 1.0f))
{}

void ScaleTextureMapperClass::Calculate_Texture_Matrix(Matrix4x4& matrix)
{
    matrix = Two_Row_Matrix({scaleU, 0.0f, 0.0f, 0.0f}, {0.0f, scaleV, 0.0f, 0.0f});
}

// ---- linear offset ----

LinearOffsetTextureMapperClass::LinearOffsetTextureMapperClass(const INIClass& ini, const char* section, uint32_t stage)
    : ScaleTextureMapperClass(ini, section, stage), changeU(ini.Get_Float(section, "UPerSec", 0.0f) * -0.001f),
      changeV(ini.Get_Float(section, "VPerSec", 0.0f) * -0.001f), lastSyncTime(YY3D::Get_Sync_Time()),
      startU(ini.Get_Float(section, "UOffset", 0.0f)), startV(ini.Get_Float(section, "VOffset", 0.0f)),
      clamp(ini.Get_Bool(section, "ClampFix", false))
{
    currentU = startU;
    currentV = startV;
}

LinearOffsetTextureMapperClass::LinearOffsetTextureMapperClass(const LinearOffsetTextureMapperClass& source)
    : ScaleTextureMapperClass(source), currentU(source.startU), currentV(source.startV), changeU(source.changeU),
      changeV(source.changeV), lastSyncTime(YY3D::Get_Sync_Time()), startU(source.startU), startV(source.startV),
      clamp(source.clamp)
{}

void LinearOffsetTextureMapperClass::Reset()
{
    currentU = 0.0f;
    currentV = 0.0f;
    lastSyncTime = YY3D::Get_Sync_Time();
}

void LinearOffsetTextureMapperClass::Advance_Offset()
{
    const float elapsed = Elapsed_Since(lastSyncTime);
    currentU = Clamp_Or_Wrap(currentU + elapsed * changeU, scaleU, clamp);
    currentV = Clamp_Or_Wrap(currentV + elapsed * changeV, scaleV, clamp);
}

void LinearOffsetTextureMapperClass::Calculate_Texture_Matrix(Matrix4x4& matrix)
{
    Advance_Offset();
    matrix = Two_Row_Matrix({scaleU, 0.0f, currentU, 0.0f}, {0.0f, scaleV, currentV, 0.0f});
}

// ---- screen ----

void ScreenMapperClass::Calculate_Texture_Matrix(Matrix4x4& matrix)
{
    Advance_Offset();
    RenderDevice::Get_Transform(RenderDevice::TRANSFORM_PROJECTION, matrix);
    matrix[0] = Sum(Scaled(matrix[0], scaleU), Scaled(matrix[3], currentU));
    matrix[1] = Sum(Scaled(matrix[1], scaleV), Scaled(matrix[3], currentV));
}

// ---- bump environment ----

BumpEnvTextureMapperClass::BumpEnvTextureMapperClass(const INIClass& ini, const char* section, uint32_t stage)
    : LinearOffsetTextureMapperClass(ini, section, stage), lastBumpSyncTime(YY3D::Get_Sync_Time()),
      bumpRotation(ini.Get_Float(section, "BumpRotation", 0.0f) * TWO_PI),
      bumpScale(ini.Get_Float(section, "BumpScale", 1.0f))
{}

BumpEnvTextureMapperClass::BumpEnvTextureMapperClass(const BumpEnvTextureMapperClass& source)
    : LinearOffsetTextureMapperClass(source), lastBumpSyncTime(YY3D::Get_Sync_Time()), bumpAngle(0.0f),
      bumpRotation(source.bumpRotation), bumpScale(source.bumpScale)
{}

void BumpEnvTextureMapperClass::Apply(uint32_t uvIndex)
{
    LinearOffsetTextureMapperClass::Apply(uvIndex);
    const float elapsed = Elapsed_Since(lastBumpSyncTime);
    bumpAngle = std::fmod(bumpAngle + elapsed * bumpRotation * 0.001f, TWO_PI);
    const float c = bumpScale * Table_Cos(bumpAngle);
    const float s = bumpScale * Table_Sin(bumpAngle);
    RenderDevice::Set_Texture_Stage_State(stage, TSS_BUMPENVMAT00, Float_Bits(c));
    RenderDevice::Set_Texture_Stage_State(stage, TSS_BUMPENVMAT00 + 1, Float_Bits(-s));
    RenderDevice::Set_Texture_Stage_State(stage, TSS_BUMPENVMAT00 + 2, Float_Bits(s));
    RenderDevice::Set_Texture_Stage_State(stage, TSS_BUMPENVMAT00 + 3, Float_Bits(c));
}

// ---- rotate ----

RotateTextureMapperClass::RotateTextureMapperClass(const INIClass& ini, const char* section, uint32_t stage)
    : ScaleTextureMapperClass(ini, section, stage), speed(ini.Get_Float(section, "Speed", 0.1f) * TWO_PI / 1000.0f),
      centreU(ini.Get_Float(section, "UCenter", 0.0f)), centreV(ini.Get_Float(section, "VCenter", 0.0f)),
      lastSyncTime(YY3D::Get_Sync_Time())
{}

RotateTextureMapperClass::RotateTextureMapperClass(const RotateTextureMapperClass& source)
    : ScaleTextureMapperClass(source), angle(0.0f), speed(source.speed), centreU(source.centreU),
      centreV(source.centreV), lastSyncTime(YY3D::Get_Sync_Time())
{}

void RotateTextureMapperClass::Reset()
{
    angle = 0.0f;
    lastSyncTime = YY3D::Get_Sync_Time();
}

void RotateTextureMapperClass::Calculate_Texture_Matrix(Matrix4x4& matrix)
{
    const float elapsed = Elapsed_Since(lastSyncTime);
    angle = std::fmod(angle + elapsed * speed, TWO_PI);
    if (angle < 0.0f)
        angle += TWO_PI;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    matrix = Two_Row_Matrix({scaleU * c, -scaleU * s, -scaleU * (centreU * c - centreV * s - centreU), 0.0f},
                            {scaleV * s, scaleV * c, -scaleV * (centreU * s + centreV * c - centreV), 0.0f});
}

// ---- sine ----

SineLinearOffsetTextureMapperClass::SineLinearOffsetTextureMapperClass(const INIClass& ini, const char* section,
                                                                       uint32_t stage)
    : ScaleTextureMapperClass(ini, section, stage), ampU(ini.Get_Float(section, "UAmp", 1.0f)),
      freqU(ini.Get_Float(section, "UFreq", 1.0f)), phaseU(ini.Get_Float(section, "UPhase", 0.0f)),
      ampV(ini.Get_Float(section, "VAmp", 1.0f)), freqV(ini.Get_Float(section, "VFreq", 1.0f)),
      phaseV(ini.Get_Float(section, "VPhase", 0.0f)), lastSyncTime(YY3D::Get_Sync_Time())
{}

SineLinearOffsetTextureMapperClass::SineLinearOffsetTextureMapperClass(const SineLinearOffsetTextureMapperClass& source)
    : ScaleTextureMapperClass(source), ampU(source.ampU), freqU(source.freqU), phaseU(source.phaseU), ampV(source.ampV),
      freqV(source.freqV), phaseV(source.phaseV), time(0.0f), lastSyncTime(YY3D::Get_Sync_Time())
{}

void SineLinearOffsetTextureMapperClass::Reset()
{
    time = 0.0f;
    lastSyncTime = YY3D::Get_Sync_Time();
}

void SineLinearOffsetTextureMapperClass::Calculate_Texture_Matrix(Matrix4x4& matrix)
{
    time += Elapsed_Since(lastSyncTime) * 0.0062831854f;
    const float u = ampU * std::sin(freqU * time + phaseU * PI);
    const float v = ampV * std::sin(freqV * time + phaseV * PI);
    matrix = Two_Row_Matrix({scaleU, 0.0f, u, 0.0f}, {0.0f, scaleV, v, 0.0f});
}

// ---- step ----

StepLinearOffsetTextureMapperClass::StepLinearOffsetTextureMapperClass(const INIClass& ini, const char* section,
                                                                       uint32_t stage)
    : ScaleTextureMapperClass(ini, section, stage), stepU(ini.Get_Float(section, "UStep", 0.0f)),
      stepV(ini.Get_Float(section, "VStep", 0.0f)), stepsPerMs(ini.Get_Float(section, "SPS", 0.0f) / 1000.0f),
      lastSyncTime(YY3D::Get_Sync_Time()), clamp(ini.Get_Bool(section, "ClampFix", false))
{}

StepLinearOffsetTextureMapperClass::StepLinearOffsetTextureMapperClass(const StepLinearOffsetTextureMapperClass& source)
    : ScaleTextureMapperClass(source), stepU(source.stepU), stepV(source.stepV), stepsPerMs(source.stepsPerMs),
      lastSyncTime(YY3D::Get_Sync_Time()), clamp(source.clamp)
{}

void StepLinearOffsetTextureMapperClass::Reset()
{
    currentU = currentV = accumulated = 0.0f;
    lastSyncTime = YY3D::Get_Sync_Time();
}

void StepLinearOffsetTextureMapperClass::Calculate_Texture_Matrix(Matrix4x4& matrix)
{
    accumulated += Elapsed_Since(lastSyncTime);
    const float steps = std::trunc(stepsPerMs * accumulated);
    if (steps != 0.0f) {
        currentU += steps * stepU;
        currentV += steps * stepV;
        accumulated -= steps / stepsPerMs;
    }
    currentU = Clamp_Or_Wrap(currentU, scaleU, clamp);
    currentV = Clamp_Or_Wrap(currentV, scaleV, clamp);
    matrix = Two_Row_Matrix({scaleU, 0.0f, currentU, 0.0f}, {0.0f, scaleV, currentV, 0.0f});
}

// ---- zig-zag ----

ZigZagLinearOffsetTextureMapperClass::ZigZagLinearOffsetTextureMapperClass(const INIClass& ini, const char* section,
                                                                           uint32_t stage)
    : ScaleTextureMapperClass(ini, section, stage), speedU(ini.Get_Float(section, "UPerSec", 0.0f) / 1000.0f),
      speedV(ini.Get_Float(section, "VPerSec", 0.0f) / 1000.0f),
      period(std::fabs(ini.Get_Float(section, "Period", 0.0f)) * 1000.0f), lastSyncTime(YY3D::Get_Sync_Time())
{
    halfPeriod = period / 2.0f;
}

ZigZagLinearOffsetTextureMapperClass::ZigZagLinearOffsetTextureMapperClass(
    const ZigZagLinearOffsetTextureMapperClass& source)
    : ScaleTextureMapperClass(source), speedU(source.speedU), speedV(source.speedV), period(source.period),
      halfPeriod(source.halfPeriod), accumulated(0.0f), lastSyncTime(YY3D::Get_Sync_Time())
{}

void ZigZagLinearOffsetTextureMapperClass::Reset()
{
    accumulated = 0.0f;
    lastSyncTime = YY3D::Get_Sync_Time();
}

void ZigZagLinearOffsetTextureMapperClass::Calculate_Texture_Matrix(Matrix4x4& matrix)
{
    accumulated += Elapsed_Since(lastSyncTime);
    float u = 0.0f;
    float v = 0.0f;
    if (period > 0.0f) {
        accumulated -= std::trunc(accumulated / period) * period;
        const float d = accumulated > halfPeriod ? period - accumulated : accumulated;
        u = d * speedU;
        v = d * speedV;
    }
    matrix = Two_Row_Matrix({scaleU, 0.0f, u, 0.0f}, {0.0f, scaleV, v, 0.0f});
}

// ---- random ----

RandomTextureMapperClass::RandomTextureMapperClass(const INIClass& ini, const char* section, uint32_t stage)
    : ScaleTextureMapperClass(ini, section, stage), framesPerMs(ini.Get_Float(section, "FPS", 0.0f) / 1000.0f),
      speedU(ini.Get_Float(section, "UPerSec", 0.0f) / 1000.0f),
      speedV(ini.Get_Float(section, "VPerSec", 0.0f) / 1000.0f), lastSyncTime(YY3D::Get_Sync_Time())
{
    Draw_Random();
}

RandomTextureMapperClass::RandomTextureMapperClass(const RandomTextureMapperClass& source)
    : ScaleTextureMapperClass(source), framesPerMs(source.framesPerMs), speedU(source.speedU), speedV(source.speedV),
      lastSyncTime(YY3D::Get_Sync_Time())
{
    Draw_Random();
}

void RandomTextureMapperClass::Draw_Random()
{
    Random_Generator& generator = Get_Particle_Random_Generator();
    angle = Random_Unit_Float(generator) * TWO_PI;
    startU = Random_Unit_Float(generator);
    startV = Random_Unit_Float(generator);
}

void RandomTextureMapperClass::Reset()
{
    accumulated = 0.0f;
    lastSyncTime = YY3D::Get_Sync_Time();
}

void RandomTextureMapperClass::Calculate_Texture_Matrix(Matrix4x4& matrix)
{
    accumulated += Elapsed_Since(lastSyncTime);
    if (framesPerMs != 0.0f) {
        const float frames = std::trunc(framesPerMs * accumulated);
        if (frames != 0.0f) {
            Draw_Random();
            accumulated -= frames / framesPerMs;
        }
    }
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float u = std::fmod(accumulated * speedU + startU, 1.0f);
    const float v = std::fmod(accumulated * speedV + startV, 1.0f);
    matrix = Two_Row_Matrix({c * scaleU, -s * scaleU, u, 0.0f}, {s * scaleV, c * scaleV, v, 0.0f});
}

// ---- edge ----

EdgeMapperClass::EdgeMapperClass(const INIClass& ini, const char* section, uint32_t stage)
    : TextureMapperClass(stage), lastSyncTime(YY3D::Get_Sync_Time()), speedV(ini.Get_Float(section, "VPerSec", 0.0f)),
      currentV(ini.Get_Float(section, "VStart", 0.0f)), reflect(ini.Get_Bool(section, "UseReflect", false))
{}

EdgeMapperClass::EdgeMapperClass(const EdgeMapperClass& source)
    : TextureMapperClass(source), lastSyncTime(YY3D::Get_Sync_Time()), speedV(source.speedV), currentV(source.currentV),
      reflect(source.reflect)
{}

void EdgeMapperClass::Reset()
{
    currentV = 0.0f;
    lastSyncTime = YY3D::Get_Sync_Time();
}

void EdgeMapperClass::Calculate_Texture_Matrix(Matrix4x4& matrix)
{
    currentV = Fraction(currentV + Elapsed_Since(lastSyncTime) * 0.001f * speedV);
    matrix = Two_Row_Matrix({0.0f, 0.0f, 0.5f, 0.5f}, {0.0f, 0.0f, 0.0f, currentV});
}

// ---- environment maps ----

void ClassicEnvironmentMapperClass::Calculate_Texture_Matrix(Matrix4x4& matrix)
{
    matrix = Two_Row_Matrix({0.5f, 0.0f, 0.0f, 0.5f}, {0.0f, 0.5f, 0.0f, 0.5f});
}

void EnvironmentMapperClass::Calculate_Texture_Matrix(Matrix4x4& matrix)
{
    matrix = Two_Row_Matrix({0.5f, 0.0f, 0.0f, 0.5f}, {0.0f, 0.5f, 0.0f, 0.5f});
}

WSEnvMapperClass::WSEnvMapperClass(const INIClass& ini, const char* section, uint32_t stage)
    : TextureMapperClass(stage), axis(Read_Axis(ini, section))
{}

void WSEnvMapperClass::Calculate_Texture_Matrix(Matrix4x4& matrix)
{
    matrix = World_Space_Matrix(axis, 0.5f, 0.5f, 0.5f);
}

// ---- grid ----

GridTextureMapperClass::GridTextureMapperClass(const INIClass& ini, const char* section, uint32_t stage)
    : TextureMapperClass(stage)
{
    const float fps = ini.Get_Float(section, "FPS", 1.0f);
    const int log2 = ini.Get_Int(section, "Log2Width", 1);
    log2Width = log2 < 0 ? 0 : (log2 > MAX_LOG2_WIDTH ? MAX_LOG2_WIDTH : log2);
    const int32_t width = 1 << log2Width;
    const int last = ini.Get_Int(section, "Last", 0);
    frameCount = last > 0 ? last : (last == 0 ? width * width : 1);
    const int offset = ini.Get_Int(section, "Offset", 0) % frameCount;
    firstFrame = offset < 0 ? offset + frameCount : offset;
    frameSize = 1.0f / float(width);
    direction = fps > 0.0f ? 1 : (fps < 0.0f ? -1 : 0);
    // At least one millisecond per frame: above 1000 frames per second the whole number is 0.
    const float period = direction != 0 ? std::trunc(1000.0f / std::fabs(fps)) : 1.0f;
    msPerFrame = period >= 1.0f ? (period < 4294967040.0f ? uint32_t(period) : 0xFFFFFF00u) : 1u;
    Reset();
}

GridTextureMapperClass::GridTextureMapperClass(const GridTextureMapperClass& source)
    : TextureMapperClass(source), direction(source.direction), msPerFrame(source.msPerFrame),
      frameSize(source.frameSize), log2Width(source.log2Width), frameCount(source.frameCount),
      firstFrame(source.firstFrame)
{
    Reset();
}

void GridTextureMapperClass::Reset()
{
    currentFrame = direction < 0 ? frameCount - 1 - firstFrame : firstFrame;
    leftover = 0;
    lastSyncTime = YY3D::Get_Sync_Time();
}

void GridTextureMapperClass::Advance_Frame(uint32_t& column, uint32_t& row)
{
    const uint32_t now = YY3D::Get_Sync_Time();
    const uint64_t total = uint64_t(leftover) + uint32_t(now - lastSyncTime);
    lastSyncTime = now;
    const uint64_t frames = total / msPerFrame;
    int64_t frame = (int64_t(direction) * int64_t(frames % uint64_t(frameCount)) + currentFrame) % frameCount;
    if (frame < 0)
        frame += frameCount;
    currentFrame = int32_t(frame);
    leftover = uint32_t(total % msPerFrame);
    const uint32_t mask = (1u << log2Width) - 1u;
    column = uint32_t(currentFrame) & mask;
    row = (uint32_t(currentFrame) >> log2Width) & mask;
}

void GridTextureMapperClass::Calculate_Texture_Matrix(Matrix4x4& matrix)
{
    uint32_t column = 0;
    uint32_t row = 0;
    Advance_Frame(column, row);
    matrix = Two_Row_Matrix({1.0f, 0.0f, float(column) * frameSize, 0.0f}, {0.0f, 1.0f, float(row) * frameSize, 0.0f});
}

void GridTextureMapperClass::Cell_Environment_Matrix(Matrix4x4& matrix)
{
    uint32_t column = 0;
    uint32_t row = 0;
    Advance_Frame(column, row);
    const float h = frameSize * 0.5f;
    matrix =
        Two_Row_Matrix({h, 0.0f, 0.0f, float(column) * frameSize + h}, {0.0f, h, 0.0f, float(row) * frameSize + h});
}

GridWSEnvMapperClass::GridWSEnvMapperClass(const INIClass& ini, const char* section, uint32_t stage)
    : GridTextureMapperClass(ini, section, stage), axis(Read_Axis(ini, section))
{}

void GridWSEnvMapperClass::Calculate_Texture_Matrix(Matrix4x4& matrix)
{
    uint32_t column = 0;
    uint32_t row = 0;
    Advance_Frame(column, row);
    const float h = frameSize * 0.5f;
    matrix = World_Space_Matrix(axis, h, float(column) * frameSize + h, float(row) * frameSize + h);
}

// ---- matrix mapper ----

void MatrixMapperClass::Set_View_Projection(const Matrix4x4& projection, float textureSize)
{
    viewProjection = projection;
    const Vector4& p0 = projection[0];
    const Vector4& p1 = projection[1];
    const Vector4& p2 = projection[2];
    const Vector4& p3 = projection[3];
    const float k = (textureSize - 2.0f) * 0.5f / textureSize;
    textureMatrix[0] = Scaled(Sum(p3, p0), k);
    textureMatrix[1] = Scaled(Sum(p3, Scaled(p1, -1.0f)), k);
    const float depthSign = (flags & FLAG_INVERT_DEPTH_GRADIENT) ? -0.5f : 0.5f;
    textureMatrix[2] = Sum(Scaled(p3, 0.5f), Scaled(p2, depthSign));
    textureMatrix[3] = p3;
    const float x = -p2.X;
    const float y = -p2.Y;
    const float z = -p2.Z;
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length > 0.0f) {
        gradientDirection[0] = x / length;
        gradientDirection[1] = y / length;
        gradientDirection[2] = z / length;
    } else {
        gradientDirection[0] = gradientDirection[1] = gradientDirection[2] = 0.0f;
    }
}

void MatrixMapperClass::Apply(uint32_t)
{
    const Vector4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    const Vector4 gradientRow = {0.0f, 0.0f, 0.0f, gradientU};
    switch (mappingType) {
    case ORTHO_PROJECTION: Send(textureMatrix, MAPPER_COORDS_CAMERA_POSITION, MAPPER_TRANSFORM_COUNT2); break;
    case PERSPECTIVE_PROJECTION:
        Send(Matrix4x4(textureMatrix[0], textureMatrix[1], textureMatrix[3], zero), MAPPER_COORDS_CAMERA_POSITION,
             MAPPER_TRANSFORM_COUNT3_PROJECTED);
        break;
    case DEPTH_GRADIENT:
        Send(Matrix4x4(gradientRow, textureMatrix[2], zero, zero), MAPPER_COORDS_CAMERA_POSITION,
             MAPPER_TRANSFORM_COUNT2);
        break;
    case NORMAL_GRADIENT:
        Send(Matrix4x4(gradientRow, {gradientDirection[0], gradientDirection[1], gradientDirection[2], 0.0f}, zero,
                       zero),
             MAPPER_COORDS_CAMERA_NORMAL, MAPPER_TRANSFORM_COUNT2);
        break;
    default: break;
    }
}

// ---- kinds ----

TextureMapperClass* Create_Texture_Mapper(uint32_t kind, const INIClass& ini, const char* section, uint32_t stage)
{
    switch (kind) {
    case 1: return new EnvironmentMapperClass(stage);
    case 2: return new ClassicEnvironmentMapperClass(stage);
    case 3: return new ScreenMapperClass(ini, section, stage);
    case 4: return new LinearOffsetTextureMapperClass(ini, section, stage);
    case 6: return new ScaleTextureMapperClass(ini, section, stage);
    case 7: return new GridTextureMapperClass(ini, section, stage);
    case 8: return new RotateTextureMapperClass(ini, section, stage);
    case 9: return new SineLinearOffsetTextureMapperClass(ini, section, stage);
    case 10: return new StepLinearOffsetTextureMapperClass(ini, section, stage);
    case 11: return new ZigZagLinearOffsetTextureMapperClass(ini, section, stage);
    case 12: return new WSClassicEnvironmentMapperClass(ini, section, stage);
    case 13: return new WSEnvironmentMapperClass(ini, section, stage);
    case 14: return new GridClassicEnvironmentMapperClass(ini, section, stage);
    case 15: return new GridEnvironmentMapperClass(ini, section, stage);
    case 16: return new RandomTextureMapperClass(ini, section, stage);
    case 17: return new EdgeMapperClass(ini, section, stage);
    case 18: return new BumpEnvTextureMapperClass(ini, section, stage);
    case 19: return new GridWSClassicEnvironmentMapperClass(ini, section, stage);
    case 20: return new GridWSEnvironmentMapperClass(ini, section, stage);
    default: return nullptr;
    }
}
