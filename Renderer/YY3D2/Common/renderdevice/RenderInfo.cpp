/*
 * Keeps the extra material passes and override flags of one render call in two fixed arrays used
 * as stacks. A pass that is not null holds one reference from its push until its pop or the
 * destructor.
 */
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"

RenderInfoClass::RenderInfoClass(CameraClass& camera) : Camera(camera) {}

RenderInfoClass::~RenderInfoClass()
{
    while (passCount > 0) {
        MaterialPassClass* pass = passes[--passCount];
        if (pass != nullptr)
            pass->Release_Ref();
    }
}

void RenderInfoClass::Push_Material_Pass(MaterialPassClass* pass)
{
    if (passCount >= MAX_ADDITIONAL_PASSES) {
        ++passOverflow;
        return;
    }
    // A null pass still takes a slot, so its pop stays matched.
    if (pass != nullptr)
        pass->Add_Ref();
    passes[passCount++] = pass;
}

void RenderInfoClass::Pop_Material_Pass()
{
    if (passOverflow > 0) {
        --passOverflow;
        return;
    }
    if (passCount == 0)
        return;
    MaterialPassClass* pass = passes[--passCount];
    passes[passCount] = nullptr;
    if (pass != nullptr)
        pass->Release_Ref();
}

MaterialPassClass* RenderInfoClass::Peek_Additional_Pass(int32_t index) const
{
    return index >= 0 && index < passCount ? passes[index] : nullptr;
}

void RenderInfoClass::Push_Override_Flags(uint32_t flags)
{
    // Entry 0 is the base, so 31 of the 32 entries can be pushed.
    if (overrideTop + 1 >= MAX_OVERRIDE_FLAGS)
        return;
    overrideFlags[++overrideTop] = flags;
}

void RenderInfoClass::Pop_Override_Flags()
{
    if (overrideTop > 0)
        --overrideTop;
}
