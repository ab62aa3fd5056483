// One constant buffer with each packing case the render core's structs rely on, and one for each case
// where Direct3D's packing differs from the std140 rules: a member after an array or after a matrix
// with fewer than four rows shares their last register; a member after a struct does not.
struct LightRecord
{
  float3 direction;
  float range;
};

cbuffer Packing : register(b2)
{
  float3 direction;     // a vector and a scalar share one register
  float intensity;
  float2 offset;        // two two-component vectors share one register
  float2 scale;
  float3 color;         // a two-component vector that would cross a register starts the next one
  float2 straddle;
  float4 weights[3];    // array elements start at registers
  float4x4 transform;   // column-major matrix: four registers
  float3x3 rotation;    // three registers; the member after it starts a new register
  float4 afterRotation;
  LightRecord light;    // a struct starts at a register
  int4 flags;
  uint count;           // a scalar at the end
};

struct DirectionRecord
{
  float3 direction;
};

cbuffer AfterArray : register(b3)
{
  float values[3];      // the next member packs behind the last element (36); std140: 48
  float afterArray;
};

cbuffer AfterMatrix : register(b4)
{
  float3x3 basis;       // the next member packs behind the last column (44); std140: 48
  float afterMatrix;
};

cbuffer AfterStruct : register(b5)
{
  DirectionRecord record; // a struct fills its last register: the next member starts at 16
  float afterStruct;
};

float4 main(float4 position : POSITION) : SV_Position
{
  float4 sum = float4(direction, intensity) + float4(offset, scale) + float4(color, straddle.x) + straddle.y;
  sum += weights[0] + weights[1] + weights[2] + mul(position, transform) + afterRotation;
  sum.xyz += mul(position.xyz, rotation) + light.direction * light.range;
  sum += float4(flags) + count;
  sum += values[0] + values[1] + values[2] + afterArray + afterMatrix + afterStruct;
  sum.xyz += mul(position.xyz, basis) + record.direction;
  return sum;
}
