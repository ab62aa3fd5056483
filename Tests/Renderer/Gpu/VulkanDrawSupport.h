/*
 * Gives draw tests a ready device and short helpers that turn fixture files into bound shaders and
 * read the result back as bytes. The constructor loads the compiler, then makes the device, the
 * render target and the input layout, and stops at the first step that fails, so callers check
 * Ready() before anything else. A usual test then calls Reset_State, Use_Shaders, Draw and Read in
 * that order. The scene owns the device, and its destructor lets go of the scene's own objects
 * first.
 */
#pragma once
// A scene for the draw tests: a device of WIDTH × HEIGHT with the HLSL compiler loaded, a
// B8G8R8A8 render target bound, fixture shaders compiled once, and vertices of position, colour and
// texture coordinates drawn through an input layout.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Renderer/Gpu/Vulkan/VulkanHlslCompiler.h"
#include "Tests/Renderer/Gpu/HlslCompiler/FixtureShaderInclude.h"
#include "Tests/Support/GpuTestHarness.h"

namespace DrawTest {

// A row of the target is 128 * 4 = 512 bytes, the row size Read() passes on.
inline constexpr int WIDTH = 128;
inline constexpr int HEIGHT = 96;

// Nine floats without padding, 36 bytes: position at 0, colour at 12, uv at 28. The input layout
// in Scene describes the same order, so the two must change together.
struct Vertex {
    float x, y, z;
    float colour[4];
    float uv[2];
};

class Scene {
public:
    Scene() : include(ORVANE_HLSL_FIXTURES)
    {
        char reason[256] = {};
        if (!vkdev::Load_Shader_Compiler(reason, sizeof reason)) {
            failure = std::string("no shader compiler: ") + reason;
            return;
        }
        device = std::make_unique<GpuTest::Device>(WIDTH, HEIGHT);
        if (!device->Ready()) {
            failure = device->Failure();
            return;
        }
        target = GpuTest::Make_Texture(Gpu(), WIDTH, HEIGHT, DXGI_FORMAT_B8G8R8A8_UNORM, D3D11_USAGE_DEFAULT,
                                       D3D11_BIND_RENDER_TARGET | D3D11_BIND_SHADER_RESOURCE);
        if (!target || Gpu().CreateRenderTargetView(target.Get(), nullptr, targetView.Put()) != S_OK) {
            failure = "no render target";
            return;
        }
        // The offset 0xFFFFFFFF is Direct3D's "append" value: the element starts where the one
        // before it ends, here at 12 and 28.
        const GPU_INPUT_ELEMENT_DESC elements[] = {
            {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, 0, 0},
            {"COLOR", 0, DXGI_FORMAT_R32G32B32A32_FLOAT, 0, 0xFFFFFFFF, 0, 0},
            {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 0xFFFFFFFF, 0, 0},
        };
        // No shader bytecode is passed, so the layout is made from the elements alone and can
        // serve any vertex shader with these inputs.
        if (Gpu().CreateInputLayout(elements, 3, nullptr, 0, layout.Put()) != S_OK)
            failure = "no input layout";
    }
    ~Scene()
    {
        // Objects before the device.
        shaders.clear();
        // The device is declared before these members and is destroyed only after this body has
        // run.
        layout.Reset();
        targetView.Reset();
        target.Reset();
    }

    // Every failing step in the constructor writes a text, so an empty one means that all steps
    // succeeded.
    bool Ready() const { return failure.empty(); }
    const std::string& Failure() const { return failure; }
    // Needs a device: when the compiler did not load, the pointer is still null.
    vkdev::Gpu& Gpu() const { return device->Gpu(); }
    GpuRenderTargetView* Target_View() const { return targetView.Get(); }

    // Nothing bound but the render target.
    void Reset_State()
    {
        // Clears the render target binding as well, so the target has to be set again after it.
        Gpu().ClearState();
        GpuRenderTargetView* targets[1] = {targetView.Get()};
        Gpu().OMSetRenderTargets(1, targets, nullptr);
    }

    // SPIR-V of a fixture shader; empty (with a test failure) when it does not compile.
    std::vector<uint8_t> Code(const std::string& file, const char* target)
    {
        // In this method target is the shader profile, such as "vs_5_0", and hides the member of
        // the same name.
        std::string source;
        if (!include.Read(file, &source)) {
            ADD_FAILURE() << "no fixture " << file;
            return {};
        }
        GpuRef<GpuBlob> code, errors;
        // The reader that found the file is also passed as the include handler, so an #include
        // resolves among the fixtures too.
        const HRESULT result = Gpu().Compile_Shader(source.data(), source.size(), file.c_str(), nullptr, &include,
                                                    "main", target, 0, code.Put(), errors.Put());
        if (result != S_OK || !code) {
            ADD_FAILURE() << file << ": "
                          << (errors ? static_cast<const char*>(errors->GetBufferPointer()) : "no code");
            return {};
        }
        // The bytes are copied out because the blob is released when code leaves scope.
        const auto* first = static_cast<const uint8_t*>(code->GetBufferPointer());
        return {first, first + code->GetBufferSize()};
    }

    GpuRef<GpuVertexShader> Vertex_Shader(const std::string& file, bool fresh = false)
    {
        // fresh skips both the look-up and the store: the caller gets a newly created object and
        // the cached one stays in place.
        if (!fresh) {
            if (auto found = shaders.find(file); found != shaders.end())
                return GpuRef<GpuVertexShader>::Share(static_cast<GpuVertexShader*>(found->second.Get()));
        }
        const std::vector<uint8_t> code = Code(file, "vs_5_0");
        GpuRef<GpuVertexShader> shader;
        EXPECT_EQ(Gpu().CreateVertexShader(code.data(), code.size(), nullptr, shader.Put()), S_OK) << file;
        // A shader that could not be created is not stored, so the next call tries again.
        if (!fresh && shader)
            shaders[file] = GpuRef<GpuObject>::Share(shader.Get());
        return shader;
    }
    GpuRef<GpuPixelShader> Pixel_Shader(const std::string& file)
    {
        // Vertex and pixel shaders share the map with the file name as the only key. The cast is
        // right only while a file name is used for one stage.
        if (auto found = shaders.find(file); found != shaders.end())
            return GpuRef<GpuPixelShader>::Share(static_cast<GpuPixelShader*>(found->second.Get()));
        const std::vector<uint8_t> code = Code(file, "ps_5_0");
        GpuRef<GpuPixelShader> shader;
        EXPECT_EQ(Gpu().CreatePixelShader(code.data(), code.size(), nullptr, shader.Put()), S_OK) << file;
        if (shader)
            shaders[file] = GpuRef<GpuObject>::Share(shader.Get());
        return shader;
    }
    // Not cached: each call compiles again, and the caller holds the reference.
    GpuRef<GpuHullShader> Hull_Shader(const std::string& file)
    {
        const std::vector<uint8_t> code = Code(file, "hs_5_0");
        GpuRef<GpuHullShader> shader;
        EXPECT_EQ(Gpu().CreateHullShader(code.data(), code.size(), nullptr, shader.Put()), S_OK) << file;
        return shader;
    }
    GpuRef<GpuDomainShader> Domain_Shader(const std::string& file)
    {
        const std::vector<uint8_t> code = Code(file, "ds_5_0");
        GpuRef<GpuDomainShader> shader;
        EXPECT_EQ(Gpu().CreateDomainShader(code.data(), code.size(), nullptr, shader.Put()), S_OK) << file;
        return shader;
    }

    // Binds the two shaders; the input layout goes with a vertex shader that reads vertices.
    void Use_Shaders(const std::string& vertexFile, const std::string& pixelFile)
    {
        // The returned reference lasts only for this statement; the entry in shaders keeps the
        // object alive afterwards.
        Gpu().VSSetShader(Vertex_Shader(vertexFile).Get());
        Gpu().PSSetShader(Pixel_Shader(pixelFile).Get());
        // Only draw.vs.hlsl takes vertices. For others, such as fullscreen.vs.hlsl, a layout left
        // from an earlier draw is removed.
        Gpu().IASetInputLayout(vertexFile == "draw.vs.hlsl" ? layout.Get() : nullptr);
        // Holds for tests that call Gpu().Draw themselves; Scene::Draw sets its own topology
        // later.
        Gpu().IASetPrimitiveTopology(4);
    }

    GpuRef<GpuBuffer> Buffer(const void* data, uint32_t bytes, uint32_t bindFlags)
    {
        GPU_BUFFER_DESC desc = {};
        desc.ByteWidth = bytes;
        desc.Usage = D3D11_USAGE_DEFAULT;
        desc.BindFlags = bindFlags;
        // The row and slice pitch are 0 because a buffer has no rows; its size comes from
        // ByteWidth.
        const GPU_SUBRESOURCE_DATA initial = {data, 0, 0};
        GpuRef<GpuBuffer> buffer;
        EXPECT_EQ(Gpu().CreateBuffer(&desc, &initial, buffer.Put()), S_OK);
        return buffer;
    }

    // A shader-resource view of an R8G8B8A8 texture with the given texels (the view holds the texture).
    GpuRef<GpuShaderResourceView> Texture_View(uint32_t width, uint32_t height, const uint8_t* texels)
    {
        // Rows are tightly packed: a 2 × 2 texture has a row pitch of 8 bytes, and texels must
        // hold 16.
        const GPU_SUBRESOURCE_DATA data = {texels, width * 4, width * height * 4};
        GpuRef<GpuTexture2D> texture = GpuTest::Make_Texture(Gpu(), width, height, DXGI_FORMAT_R8G8B8A8_UNORM,
                                                             D3D11_USAGE_DEFAULT, D3D11_BIND_SHADER_RESOURCE, 1, &data);
        GpuRef<GpuShaderResourceView> view;
        // If the texture could not be made, the view returned is empty.
        if (texture) {
            EXPECT_EQ(Gpu().CreateShaderResourceView(texture.Get(), nullptr, view.Put()), S_OK);
        }
        return view;
    }

    void Clear(float r, float g, float b, float a)
    {
        const float colour[4] = {r, g, b, a};
        // Works on the scene's own target, whatever is bound at the moment.
        Gpu().ClearRenderTargetView(targetView.Get(), colour);
    }

    // Draws the vertices with a Direct3D topology into whatever is bound.
    void Draw(const std::vector<Vertex>& vertices, uint32_t topology)
    {
        // Each call makes its own buffer; three vertices take 3 * 36 = 108 bytes.
        GpuRef<GpuBuffer> buffer =
            Buffer(vertices.data(), static_cast<uint32_t>(vertices.size() * sizeof(Vertex)), D3D11_BIND_VERTEX_BUFFER);
        GpuBuffer* buffers[1] = {buffer.Get()};
        const uint32_t stride = sizeof(Vertex);
        const uint32_t offset = 0;
        Gpu().IASetVertexBuffers(0, 1, buffers, &stride, &offset);
        // Replaces the topology from Use_Shaders, so that call must come before this one.
        Gpu().IASetPrimitiveTopology(topology);
        Gpu().Draw(static_cast<uint32_t>(vertices.size()), 0);
    }

    // The render target's B, G, R, A pixels.
    std::vector<uint8_t> Read() { return GpuTest::Read_Texture(Gpu(), target.Get(), 0, WIDTH * 4); }

private:
    FixtureShaderInclude include;
    // Declared ahead of the GPU references below, since members are destroyed in reverse order and
    // the device must go last among them.
    std::unique_ptr<GpuTest::Device> device;
    GpuRef<GpuTexture2D> target;
    GpuRef<GpuRenderTargetView> targetView;
    GpuRef<GpuInputLayout> layout;
    // Keyed by file name and held as the common base type, so both shader stages fit in one map.
    std::map<std::string, GpuRef<GpuObject>> shaders;
    std::string failure;
};

} // namespace DrawTest
