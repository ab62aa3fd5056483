#pragma once
// The render core on the CPU fake back end with its fake shader compiler and every effect shader file
// present (as placeholder text), for the fullscreen pass tests.
#include <cstdint>
#include <string>
#include <vector>

#include "Renderer/YY3D2/Common/LegacyFormats.h"
#include "Renderer/YY3D2/Common/RenderCoreRecords.h"
#include "Renderer/YY3D2/Common/SurfaceFormats.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tests/Support/ShaderCompilerFixture.h"

class EffectPassTest : public ShaderCompilerTest {
protected:
    static constexpr const char* EFFECT_SHADER_FILES[] = {
        "fullscreen.vs.hlsl",   "post.ps.hlsl",    "bloom.ps.hlsl", "heat.ps.hlsl", "sceneconvert.ps.hlsl",
        "depthresolve.ps.hlsl", "upscale.ps.hlsl", "ffp.vs.hlsl",   "ffp.ps.hlsl"};

    // Started at the size with the fake compiler; `without` names one shader file left out.
    bool Start_Effects(int width, int height, uint32_t samples = 1, const std::string& without = "")
    {
        for (const char* file : EFFECT_SHADER_FILES) {
            if (file != without)
                files.Add(std::string("shaders\\sm4\\") + file, std::string("// ") + file + "\n");
        }
        if (!Start(width, height, samples))
            return false;
        Gpu().compilerWorks = true;
        return true;
    }
    size_t Count(const char* name) const { return Gpu().Calls_Named(name).size(); }
    // Calls of the name made from call index `from` on.
    std::vector<FakeGpu::Call> Calls_Since(size_t from, const std::string& name) const
    {
        std::vector<FakeGpu::Call> found;
        for (size_t i = from; i < Gpu().calls.size(); ++i) {
            if (Gpu().calls[i].name == name)
                found.push_back(Gpu().calls[i]);
        }
        return found;
    }
    // The scene's render-target view (the default target surface's).
    GpuRenderTargetView* Scene_Target() const
    {
        CoreSurface* surface = nullptr;
        if (core->Get_Render_Target(&surface) != YY3D_OK)
            return nullptr;
        GpuRenderTargetView* view = surface->targetView.Get();
        core->Release_Surface(surface);
        return view;
    }
    static const FakeGpu::Texture* Texture_Of(const void* view)
    {
        return static_cast<const FakeGpu::ShaderResourceView*>(static_cast<const GpuShaderResourceView*>(view))
            ->Target();
    }
    static const FakeGpu::Texture* Target_Texture_Of(const void* view)
    {
        return static_cast<const FakeGpu::RenderTargetView*>(static_cast<const GpuRenderTargetView*>(view))->Target();
    }
    // For each Draw from call index `from` on: the texture it read at slot 0 and the texture it wrote.
    struct PassIo {
        const FakeGpu::Texture* read;
        const FakeGpu::Texture* written;
    };
    std::vector<PassIo> Passes_Since(size_t from) const
    {
        std::vector<PassIo> passes;
        const void* target = nullptr;
        const void* read = nullptr;
        for (size_t i = from; i < Gpu().calls.size(); ++i) {
            const FakeGpu::Call& call = Gpu().calls[i];
            if (call.name == "OMSetRenderTargets")
                target = call.object;
            if (call.name == "PSSetShaderResources" && call.value == 0 && !call.objects.empty())
                read = call.objects[0];
            if (call.name == "Draw") {
                passes.push_back({read != nullptr ? Texture_Of(read) : nullptr,
                                  target != nullptr ? Target_Texture_Of(target) : nullptr});
            }
        }
        return passes;
    }

    Tests::MemoryFileFactoryClass files;
};
