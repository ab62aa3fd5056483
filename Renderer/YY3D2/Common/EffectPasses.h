#pragma once
// Records and rules of the fullscreen effect passes (post chain, bloom, heat, post lights, render
// scale) that need no GPU: the constant blocks as the shaders in "shaders/sm4" declare them, the
// pass list of the post chain, the choice of post lights, the render-scale geometry and the matrix
// inverse the depth-based passes share.

#include <cstdint>

// A point light for the post chain's light glow (slot 108): world position, radius and colour.
struct PointLightRecord {
    float x, y, z;
    float radius;
    float red, green, blue;
};
static_assert(sizeof(PointLightRecord) == 28, "a point light is seven floats");

inline constexpr uint32_t MAX_POINT_LIGHTS = 64;
inline constexpr uint32_t MAX_POST_LIGHTS = 32;

// The fullscreen passes' constants (pixel constant slot 4), 64 floats; the entries are named below.
struct EffectConstants {
    float effect[64];
};
static_assert(sizeof(EffectConstants) == 256, "EffectConstants is 256 bytes");

enum EffectConstantIndex : uint32_t {
    EC_INV_TARGET = 0,         // 1 / target width, 1 / target height
    EC_TARGET = 2,             // target width, height
    EC_RECT = 4,               // view rectangle left, top, right, bottom
    EC_PROJECTION = 8,         // P00, P11, P20, P21, P22, P23, P32, P33
    EC_DEPTH_RANGE = 16,       // min depth, max depth, 1 / (max - min), 0
    EC_AMBIENT_OCCLUSION = 20, // radius, strength, depth bias (SSAO only), fade distance
    EC_SHARPEN = 24,
    EC_SOFT_PARTICLES = 28, // 1 / fade distance, mode, 0, 0, P22, P23, P32, P33, min depth, max depth, 1 / range, 0
    EC_GRADE = 25,          // three grade parameters
    EC_GAMMA = 40,          // 1 / gamma, brightness, contrast, contrast term
    EC_INV_SOURCE = 44,     // 1 / source width, height (bloom steps)
    EC_BLOOM_RESPONSE = 46, // threshold and knee of the bright pass
    EC_BLOOM_STRENGTH = 48,
    EC_GLOW_LIMIT = 49,
    EC_HEAT_STRENGTH = 50,
    EC_TIME_PHASE = 51,
    EC_HAZE = 52, // strength, distance, 1 / depth of the haze band
    EC_OUTPUT_ENCODING = 55,
    EC_TONEMAP = 56, // knee, night factor, 0, 0
    EC_RECT_COPY = 60,
};

// The upscale pass's constants (pixel constant slot 5), 16 floats: 1 / scene size, scene size,
// source rectangle, destination rectangle, sharpness, three zeros.
struct UpscaleConstants {
    float upscale[16];
};
static_assert(sizeof(UpscaleConstants) == 64, "the upscale block is 64 bytes");

// The post chain's light block (pixel constant slot 8).
struct PostLightConstants {
    float lightHeader[4];        // count, strength, 0, 0
    float lightPositions[32][4]; // view-space x, y, z, radius
    float lightColours[32][4];   // red, green, blue, 0
};
static_assert(sizeof(PostLightConstants) == 1040, "the post-light block is 1040 bytes");

// The temporal resolve's constants (pixel constant slot 5), 20 floats: the reprojection from the
// current view space into the previous frame's clip space (row-vector form, all 0 without a usable
// history), the weight of the new image, 1 when the reprojection is usable, and this frame's jitter
// less one half.
struct TemporalResolveConstants {
    float reprojection[16];
    float newWeight;
    float reprojectionUsable;
    float jitter[2];
};
static_assert(sizeof(TemporalResolveConstants) == 80, "the resolve block is 80 bytes");

// The sub-pixel jitter of step n (1-8) of the temporal sequence: the radical inverses of n in bases 2
// and 3, each in (0, 1).
void Temporal_Jitter(uint32_t step, float* x, float* y);

// The inverse of a view matrix (row-vector form, rotation and scale in the upper 3 × 3, translation in
// the last row): the 3 × 3 block by cofactors, translation -t × R⁻¹. False with the output untouched
// when the block's determinant lies within ±1e-12.
bool Invert_View_Matrix(const float view[16], float out[16]);

// Pass-word bits of the post variants ("post.ps.hlsl"); word 16 is the heat apply of "heat.ps.hlsl".
enum PostPassBits : uint32_t {
    POST_FXAA = 0x01,
    POST_CAS = 0x02,
    POST_GRADE = 0x04,
    POST_HAZE = 0x08,
    POST_HEAT = 0x10,
    POST_LIGHTS = 0x20,
    POST_DEBAND = 0x40,
};

// The defines of a post variant, in bit order; false for a word that is no post variant (0, above
// 127 or with the heat bit).
bool Post_Variant_Defines(uint32_t passWord, const char* names[6], uint32_t* count);

// What the post chain runs this view, after the permission rules.
struct PostChainChoice {
    uint32_t flags = 0;  // the effect flags word
    bool heat = false;   // heat permitted and its shaders present
    bool haze = false;   // haze permitted and the depth ready
    bool lights = false; // the light buffer is in use
    bool temporalActive = false;
};
// The pass words in order (at most four); returns their count.
uint32_t Post_Pass_List(const PostChainChoice& choice, uint32_t words[4]);

// The lights of the list that can touch the view, the 32 with the largest radius² × brightest
// channel (equal scores in list order), written into the block with their count; returns the count.
// view and projection are row-vector matrices; strength goes into the header.
uint32_t Select_Post_Lights(const PointLightRecord* lights, uint32_t count, const float view[16],
                            const float projection[16], float strength, PostLightConstants* out);

// The general 4 × 4 inverse by cofactors in single precision; false with the output untouched when
// the determinant lies strictly between -1e-20 and 1e-20. The base library's invertMatrix4 pivots
// and refuses only an exact zero; the shadow and reprojection passes need this one's results bit for
// bit, so the two are kept apart.
bool Invert_Matrix4(const float m[4][4], float out[4][4]);

// floor(v + 0.5) for v > 0, else 0.
int32_t Nearest_Pixel(double value);

// The render-scale geometry of a view: false when the view is drawn unscaled.
struct RenderScaleGeometry {
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float mipBias = 0.0f;
    bool supersampling = false; // factor above 1: the scene targets are larger than the window
};
bool Compute_Render_Scale(float factor, uint32_t windowWidth, uint32_t windowHeight, uint32_t sceneWidth,
                          uint32_t sceneHeight, RenderScaleGeometry* geometry);

// A window rectangle mapped by the scale; a width or height of at least 1.
struct PixelRect {
    int32_t x, y, width, height;
};
PixelRect Scale_Rect_By(float scaleX, float scaleY, const PixelRect& rect);

// The upscale filter: 3 (reduction) when the destination is smaller than the source, else the setting
// when it is 0, 1 or 2, else 1.
uint32_t Upscale_Filter_Index(bool reducing, int32_t setting);

// Size of bloom target i (0-5) for a scene size: divisors 4, 8, 16, 32, 4, 8, rounded up, at least 1.
void Bloom_Target_Size(uint32_t index, uint32_t sceneWidth, uint32_t sceneHeight, uint32_t* width, uint32_t* height);
