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

// Material colour by its source: 0 the material, 1 vertex colour 0, 2 vertex colour 1.
float4 Material_Source(int source, float4 material, float4 vertexDiffuse, float4 vertexSpecular)
{
  if (source == 1) return vertexDiffuse;
  if (source == 2) return vertexSpecular;
  return material;
}

struct LightSums
{
  float3 ambientSum;
  float3 diffuseSum;
  float3 specularSum;
};

// The lights' sums at a world position with a unit normal (per vertex, or per pixel with PIXEL_LIGHT).
LightSums Light_Sums(float3 worldPosition, float3 normal)
{
  LightSums sums;
  sums.ambientSum = float3(0, 0, 0);
  sums.diffuseSum = float3(0, 0, 0);
  sums.specularSum = float3(0, 0, 0);
  // A distant viewer looks along the view's z axis.
  const float3 toCamera = localViewer != 0 ? normalize(cameraPosition - worldPosition)
                                           : -normalize(float3(view[0][2], view[1][2], view[2][2]));
  [unroll] for (int i = 0; i < 4; ++i) {
    if ((lightEnables & (1 << i)) == 0) continue;
    const LightConstants light = lights[i];
    float3 toLight;
    float strength = 1.0;
    if (light.type == 3.0) {
      toLight = -normalize(light.direction);
    } else {
      const float3 offset = light.position - worldPosition;
      const float distance = length(offset);
      if (distance > light.range) continue;
      toLight = offset / max(distance, 1e-6);
      const float falloff = light.attenuation.x + light.attenuation.y * distance +
                            light.attenuation.z * distance * distance;
      strength = falloff > 0.0 ? 1.0 / falloff : 1.0;
      if (light.type == 2.0) {
        const float rho = dot(-toLight, normalize(light.direction));
        if (rho <= light.cosHalfPhi) {
          strength = 0.0;
        } else if (rho < light.cosHalfTheta) {
          const float cone = (rho - light.cosHalfPhi) / max(light.cosHalfTheta - light.cosHalfPhi, 1e-6);
          strength *= pow(saturate(cone), light.falloff);
        }
      }
    }
    sums.ambientSum += strength * light.ambient.rgb;
    const float facing = dot(normal, toLight);
    if (facing > 0.0) {
      sums.diffuseSum += strength * facing * light.diffuse.rgb;
      if (specular != 0) {
        const float3 halfway = normalize(toCamera + toLight);
        sums.specularSum += strength * pow(max(dot(normal, halfway), 0.0), materialPower) * light.specular.rgb;
      }
    }
  }
  return sums;
}

// The lit diffuse and specular colours at a world position with a unit normal, the material's
// colours taken from the material or the vertex colours by their sources.
void Lit_Colours(float3 worldPosition, float3 normal, float4 vertexDiffuse, float4 vertexSpecular, out float4 diffuse,
                 out float4 specularOut)
{
  const float4 diffuseColour = Material_Source(materialSources.x, materialDiffuse, vertexDiffuse, vertexSpecular);
  const float4 ambientColour = Material_Source(materialSources.y, materialAmbient, vertexDiffuse, vertexSpecular);
  const float4 emissiveColour = Material_Source(materialSources.z, materialEmissive, vertexDiffuse, vertexSpecular);
  const float4 specularColour = Material_Source(materialSources.w, materialSpecular, vertexDiffuse, vertexSpecular);
  const LightSums sums = Light_Sums(worldPosition, normal);
  diffuse.rgb = saturate(emissiveColour.rgb + ambient.rgb * ambientColour.rgb + sums.ambientSum * ambientColour.rgb +
                         sums.diffuseSum * diffuseColour.rgb);
  diffuse.a = diffuseColour.a;
  specularOut = float4(saturate(sums.specularSum * specularColour.rgb), 0.0);
}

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

// The sum of every value the vertex stage hands on. A pixel shader that needs only some of them
// folds this into its result so that it reads them all: on Vulkan a location the vertex stage writes
// and the pixel stage leaves unread is a validation warning. Finite inputs never reach the bound.
float Every_Input(FixedFunctionVertexOutput input)
{
  return dot(input.diffuse + input.specular + input.stage0 + input.stage1 + input.stage2 + input.stage3,
             float4(1, 1, 1, 1)) + input.fog;
}
#define KEEP_EVERY_INPUT(input, colour) colour.a = Every_Input(input) > 3.0e38 ? 0.0 : colour.a
