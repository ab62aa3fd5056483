// The fixed-function emulation's constant blocks and the values its vertex shader hands to its pixel
// shader. The blocks keep the byte offsets the render core fills (FixedFunctionConstants.h): every
// member is a scalar, a vector or a 16-byte-multiple array or struct, so none sits in the tail of a
// register; matrices are row_major and used as p × M.

cbuffer PerView : register(b0)
{
  row_major float4x4 view;
  row_major float4x4 projection;
  row_major float4x4 viewProjection;
  float4 fogColour;
  float fogStart;
  float fogEnd;
  float fogOn;
  float zero0;
  float3 cameraPosition;
  float one;
  float4 terrainLighting[7];
  float4 viewport;
  float2 depthRange;
  float depthScale;
  float zero1;
  float additiveLightWeight;
  float3 zero2;
};

struct LightConstants
{
  float3 position;
  float type; // 1 point, 2 spot, 3 directional
  float3 direction;
  float zero0;
  float4 diffuse;
  float4 specular;
  float4 ambient;
  float range;
  float3 attenuation;
  float falloff;
  float cosHalfTheta;
  float cosHalfPhi;
  float zero1;
};

struct StageConstants
{
  int colourOperation;
  int3 colourArguments; // 1, 2, 0
  int alphaOperation;
  int3 alphaArguments;
  int coordinateGeneration;
  int coordinateSet;
  int transformCount;
  int projected;
  uint4 bumpMatrix;
  uint2 bumpLuminance;
  float components;
  float textured;
};

cbuffer FixedFunction : register(b1)
{
  row_major float4x4 world;
  row_major float4x4 worldView;
  row_major float4x4 worldViewProjection;
  row_major float4x4 normalMatrix;
  float4 materialDiffuse;
  float4 materialAmbient;
  float4 materialSpecular;
  float4 materialEmissive;
  float materialPower;
  float3 zero3;
  float4 ambient;
  float4 textureFactor;
  float alphaReference;
  float3 zero4;
  int lightEnables;
  int lighting;
  int specular;
  int localViewer;
  int4 materialSources; // diffuse, ambient, emissive, specular: 0 material, 1 colour 0, 2 colour 1
  int alphaTest;
  int alphaFunction;
  int sampleCount;
  int zero5;
  int normalizeNormals;
  int colourVertex;
  int alphaOutputMode;
  int targetMode;
  LightConstants lights[4];
  StageConstants stages[4];
  row_major float4x4 textureTransforms[4];
  float houseHue;
  float houseSaturation;
  int houseMode;
  float terrainNormalMap;
};

// What the vertex shader hands on: position, the lit colours, fog factor and the four stages'
// coordinates; the per-pixel-lighting permutations add the world position and normal at the end.
struct FixedFunctionVertexOutput
{
  float4 position : SV_Position;
  float4 diffuse : COLOR0;
  float4 specular : COLOR1;
  float4 stage0 : TEXCOORD0;
  float4 stage1 : TEXCOORD1;
  float4 stage2 : TEXCOORD2;
  float4 stage3 : TEXCOORD3;
  float fog : FOG;
#if PIXEL_LIGHT
  float3 worldPosition : TEXCOORD4;
  float3 worldNormal : TEXCOORD5;
#endif
};
