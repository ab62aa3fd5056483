// What every fullscreen effect pass shares: the EffectConstants block (constant slot 4), the two
// input textures, the linear-clamp sampler and the vertex output of "fullscreen.vs.hlsl".
//
// effect[0].xy  1 / target size        effect[0].zw  target size
// effect[1]     view rectangle (left, top, right, bottom, pixels)
// effect[2-3]   projection P00 P11 P20 P21 / P22 P23 P32 P33
// effect[4]     depth range: min, max, 1 / (max - min), 0
// effect[5]     ambient occlusion: radius (pixels), strength, depth bias, fade distance
// effect[6].x   sharpen strength; effect[6].yzw grade parameters
// effect[10]    gamma: 1 / gamma, brightness, contrast, contrast term
// effect[11].xy 1 / source size; effect[11].zw bloom threshold and knee
// effect[12]    bloom strength, glow limit, heat strength, time phase
// effect[13].xyz haze strength, haze start distance, 1 / haze depth; effect[13].w output encoding
// effect[14].xy tone-map knee, night factor
cbuffer EffectConstants : register(b4)
{
  float4 effect[16];
};

Texture2D source : register(t0);
Texture2D second : register(t1);
SamplerState linearClamp : register(s0);

struct FullscreenOutput {
  float4 position : SV_Position;
};

// The texture coordinate of a target pixel centre over the whole target.
float2 Target_Uv(float4 position) { return position.xy * effect[0].xy; }

float Luminance(float3 colour) { return dot(colour, float3(0.299, 0.587, 0.114)); }

// A depth-buffer value as the projection wrote it, before the viewport's depth range (effect[4]).
float Projected_Depth(float depth) { return (depth - effect[4].x) * effect[4].z; }

// The view-space position of a pixel centre (scene pixels) at a projected depth, from the view
// rectangle effect[1] and the projection entries effect[2-3]; any projection with P00, P11, P20, P21,
// P22, P23, P32 and P33 as its only entries (perspective or orthographic).
float3 View_Position(float2 pixel, float depth)
{
  const float2 extent = max(effect[1].zw - effect[1].xy, 1.0);
  const float2 ndc = float2((pixel.x - effect[1].x) / extent.x * 2.0 - 1.0, 1.0 - (pixel.y - effect[1].y) / extent.y * 2.0);
  const float denominator = depth * effect[3].y - effect[3].x;
  const float z = (effect[3].z - depth * effect[3].w) / (abs(denominator) > 1e-6 ? denominator : 1e-6);
  const float w = z * effect[3].y + effect[3].w;
  return float3((ndc.x * w - z * effect[2].z) / effect[2].x, (ndc.y * w - z * effect[2].w) / effect[2].y, z);
}

