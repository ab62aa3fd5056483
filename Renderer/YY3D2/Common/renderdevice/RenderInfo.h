#pragma once
// RenderInfoClass: the context of one render call, handed to every render object drawn in it: the
// camera, three per-object factors meshes copy, the light environment, a stack of extra material
// passes (each held with a reference) and a stack of override flags. SpecialRenderInfoClass adds
// the kind of special pass. Both live on the stack of the render call.

#include <cstdint>

#include "BaseLib/RefCount.h"
#include "Renderer/YY3D2/Common/renderdevice/MaterialPass.h"

class CameraClass;
class LightEnvironmentClass;

class RenderInfoClass {
public:
    static constexpr int32_t MAX_ADDITIONAL_PASSES = 31;
    static constexpr int32_t MAX_OVERRIDE_FLAGS = 32;

    explicit RenderInfoClass(CameraClass& camera);
    // Releases the passes still pushed.
    ~RenderInfoClass();
    RenderInfoClass(const RenderInfoClass&) = delete;
    RenderInfoClass& operator=(const RenderInfoClass&) = delete;

    CameraClass& Camera;
    // For render objects' own use; cleared at construction.
    void* ObjectData = nullptr;
    uint32_t ObjectFlags = 0;
    // Copied by meshes when they render: object value, opacity override and emissive scale.
    float ObjectValue = 1.0f;
    float OpacityOverride = 1.0f;
    float EmissiveScale = 1.0f;
    LightEnvironmentClass* LightEnvironment = nullptr;

    // Beyond 31 passes only the overflow is counted; the pass is not kept.
    void Push_Material_Pass(MaterialPassClass* pass);
    // Drops the overflow count first, then the top pass (releasing it); nothing when empty.
    void Pop_Material_Pass();
    int32_t Additional_Pass_Count() const { return passCount; }
    int32_t Get_Pass_Overflow_Count() const { return passOverflow; }
    // Null outside 0 .. Additional_Pass_Count() - 1.
    MaterialPassClass* Peek_Additional_Pass(int32_t index) const;

    // A full stack keeps its top; the bottom entry (0) is never popped.
    void Push_Override_Flags(uint32_t flags);
    void Pop_Override_Flags();
    uint32_t& Current_Override_Flags() { return overrideFlags[overrideTop]; }

private:
    MaterialPassClass* passes[MAX_ADDITIONAL_PASSES] = {};
    int32_t passCount = 0;
    int32_t passOverflow = 0;
    uint32_t overrideFlags[MAX_OVERRIDE_FLAGS] = {};
    int32_t overrideTop = 0;
};

// The context of a special pass (shadows, visibility): the kind of pass and two fields for the
// objects' own use. Kind SPECIAL_RENDER_SCREEN_ID carries the ScreenIdRasterizerClass to draw into in
// SpecialData, kind SPECIAL_RENDER_COVERAGE a CoverageRasterizerClass.
class SpecialRenderInfoClass : public RenderInfoClass {
public:
    static constexpr int32_t SPECIAL_RENDER_SCREEN_ID = 0;
    static constexpr int32_t SPECIAL_RENDER_COVERAGE = 1;

    SpecialRenderInfoClass(CameraClass& camera, int32_t renderType) : RenderInfoClass(camera), RenderType(renderType) {}

    int32_t RenderType;
    void* SpecialData = nullptr;
    uint32_t SpecialFlags = 0;
};
