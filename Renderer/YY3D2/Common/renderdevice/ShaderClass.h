#pragma once
// ShaderClass: the 32-bit pass state (depth, blending, alpha test, fog, culling and the operations
// of texture stages 0 and 1). Render code stores it with RenderDevice::Set_Shader; Apply decodes the
// groups whose bits changed into render states and stage states when the device layer applies its
// dirty state. Render thread only.
//
// Bits: 0-2 depth compare, 3 depth write, 4 colour write, 5-7 destination blend, 8-9 fog,
// 10-12 primary gradient, 13 secondary gradient, 14-15 source blend, 16 texturing, 17 patch flag,
// 18 alpha test, 19 cull, 20-23 detail colour function, 24-26 detail alpha function, 27-31 spare.

#include <cstdint>

class ShaderClass {
public:
    enum DepthCompare : uint32_t {
        PASS_NEVER,
        PASS_LESS,
        PASS_EQUAL,
        PASS_LEQUAL,
        PASS_GREATER,
        PASS_NOTEQUAL,
        PASS_GEQUAL,
        PASS_ALWAYS
    };
    enum DestBlend : uint32_t {
        DSTBLEND_ZERO,
        DSTBLEND_ONE,
        DSTBLEND_SRC_COLOR,
        DSTBLEND_ONE_MINUS_SRC_COLOR,
        DSTBLEND_SRC_ALPHA,
        DSTBLEND_ONE_MINUS_SRC_ALPHA
    };
    enum SrcBlend : uint32_t { SRCBLEND_ZERO, SRCBLEND_ONE, SRCBLEND_SRC_ALPHA, SRCBLEND_DEST_COLOR };
    enum Fog : uint32_t { FOG_DISABLE, FOG_ENABLE, FOG_SCALE_FRAGMENT, FOG_WHITE };

    static constexpr uint32_t DEPTH_COMPARE_MASK = 0x7;
    static constexpr uint32_t DEPTH_WRITE = 1u << 3;
    static constexpr uint32_t COLOR_WRITE = 1u << 4;
    static constexpr uint32_t DST_BLEND_SHIFT = 5;
    static constexpr uint32_t FOG_SHIFT = 8;
    static constexpr uint32_t PRIMARY_GRADIENT_SHIFT = 10;
    static constexpr uint32_t SECONDARY_GRADIENT = 1u << 13;
    static constexpr uint32_t SRC_BLEND_SHIFT = 14;
    static constexpr uint32_t TEXTURING = 1u << 16;
    static constexpr uint32_t PATCH_FLAG = 1u << 17;
    static constexpr uint32_t ALPHA_TEST = 1u << 18;
    static constexpr uint32_t CULL = 1u << 19;
    static constexpr uint32_t DETAIL_COLOR_SHIFT = 20;
    static constexpr uint32_t DETAIL_ALPHA_SHIFT = 24;
    // Depth less-or-equal with depth write, colour write, source one, destination zero, primary
    // gradient modulate, no texturing, culling.
    static constexpr uint32_t OPAQUE_DEFAULT = 0x0008441B;

    ShaderClass() = default;
    constexpr explicit ShaderClass(uint32_t bits) : bits(bits) {}
    uint32_t Get_Bits() const { return bits; }
    bool operator==(const ShaderClass&) const = default;

    uint32_t Get_Src_Blend_Func() const { return (bits >> SRC_BLEND_SHIFT) & 3; }
    uint32_t Get_Dst_Blend_Func() const { return (bits >> DST_BLEND_SHIFT) & 7; }
    uint32_t Get_Fog_Func() const { return (bits >> FOG_SHIFT) & 3; }
    bool Get_Alpha_Test() const { return (bits & ALPHA_TEST) != 0; }

    // Sends the groups of states whose bits differ from the last applied word (every group after an
    // invalidation) through the device layer's cached setters.
    static void Apply(const ShaderClass& shader);
    // The next Apply sends every group.
    static void Invalidate() { invalidate = true; }
    static bool Is_Invalidated() { return invalidate; }
    // Culled words cull counter-clockwise (true) or clockwise (false) from the next Apply on.
    static void Invert_Backface_Culling(bool invert);
    static bool Is_Backface_Culling_Inverted() { return cullMode == CULL_MODE_INVERTED; }

    // Picks the fog field that suits the blend fields; words no rule covers stay as they are.
    static void Enable_Fog(ShaderClass& shader, const char* source);
    // 0 opaque, 1 alpha-tested, 2 additive, 3 screen (inverse source colour), 4 alpha-blended.
    static uint32_t Get_Blend_Category(const ShaderClass& shader);
    // 0, 10, 15 or 20: the static sort level of the same decision.
    static uint32_t Get_Static_Sort_Level(const ShaderClass& shader);
    // With bit 0 of the material's attributes set the word becomes alpha-blended without depth write.
    static void Apply_Material_Alpha(ShaderClass& shader, uint32_t materialAttributes);

private:
    static constexpr uint32_t CULL_MODE_NORMAL = 2;
    static constexpr uint32_t CULL_MODE_INVERTED = 3;

    uint32_t bits = OPAQUE_DEFAULT;

    static inline uint32_t lastApplied = 0;
    static inline bool invalidate = true;
    static inline uint32_t cullMode = CULL_MODE_NORMAL;
};
