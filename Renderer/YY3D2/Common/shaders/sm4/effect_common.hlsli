// What every fullscreen effect pass shares: the EffectConstants block (constant slot 4), the two
// input textures, the linear-clamp sampler and the vertex output of "fullscreen.vs.hlsl".
//
// effect[0].xy  1 / target size        effect[0].zw  target size
// effect[1]     view rectangle (left, top, right, bottom, pixels)
// effect[2-3]   projection P00 P11 P20 P21 / P22 P23 P32 P33
// effect[4]     depth range: min, max, 1 / (max - min), 0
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
