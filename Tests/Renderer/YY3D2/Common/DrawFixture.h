/*
 * Brings the render core up to the point where a test can issue draws, and reads back what reached
 * the fake GPU. Start_Drawing has to succeed first, since it registers the shader files, starts
 * the core and binds the vertex declaration. After that a test draws through the core and inspects
 * the recorded calls or the bytes of a fake buffer.
 */
#pragma once
// The render core on the CPU fake back end, ready to draw: the fake compiler, the fixed-function
// shader files (and the particle shader unless left out) and a position-and-colour declaration.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Renderer/YY3D2/Common/RenderCoreRecords.h"
#include "Renderer/YY3D2/Common/ShaderRecords.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tests/Support/ShaderCompilerFixture.h"

class DrawTest : public ShaderCompilerTest {
protected:
    static constexpr uint32_t TRIANGLE_LIST = 4;

    // The declaration is released through the core, so this comes before the base class's
    // teardown. It is null when a test never got as far as creating it.
    void TearDown() override
    {
        if (declaration != nullptr)
            core->Release_Vertex_Declaration(declaration);
        ShaderCompilerTest::TearDown();
    }
    bool Start_Drawing(bool withParticleShader = true)
    {
        files.Add("shaders\\sm4\\ffp.vs.hlsl", "// vertices\n");
        files.Add("shaders\\sm4\\ffp.ps.hlsl", "// pixels\n");
        if (withParticleShader)
            files.Add("shaders\\sm4\\particles.vs.hlsl", "// particles\n");
        if (!Start_With_Compiler())
            return false;
        // Three 4-byte floats fill bytes 0 to 11, so the colour starts at 12. The entry with
        // stream 0xFF ends the list.
        static const YY3DVertexElement POSITION_COLOUR[] = {{0, 0, YY3D_DECLTYPE_FLOAT3, 0, YY3D_DECLUSAGE_POSITION, 0},
                                                            {0, 12, YY3D_DECLTYPE_COLOUR, 0, YY3D_DECLUSAGE_COLOUR, 0},
                                                            {0xFF, 0, YY3D_DECLTYPE_UNUSED, 0, 0, 0}};
        if (core->Create_Vertex_Declaration(POSITION_COLOUR, &declaration) != YY3D_OK)
            return false;
        core->Set_Vertex_Declaration(declaration);
        return true;
    }
    size_t Count(const char* name) const { return Gpu().Calls_Named(name).size(); }
    // `mark` is an index into the call log, usually its length noted earlier. The calls are
    // returned as copies, so they stay valid while the log grows.
    std::vector<FakeGpu::Call> Since(size_t mark, const char* name) const
    {
        std::vector<FakeGpu::Call> found;
        for (size_t i = mark; i < Gpu().calls.size(); ++i) {
            if (Gpu().calls[i].name == name)
                found.push_back(Gpu().calls[i]);
        }
        return found;
    }
    // The maps of buffers of the given size so far, most recent last.
    std::vector<FakeGpu::Call> Maps_Of_Size(uint32_t size) const
    {
        std::vector<FakeGpu::Call> maps;
        for (const FakeGpu::Call& call : Gpu().Calls_Named("Map")) {
            if (call.count == size)
                maps.push_back(call);
        }
        return maps;
    }
    // The pointer must have been a GpuResource pointer to a fake buffer, because the casts step
    // down the class hierarchy unchecked. The reference lasts only as long as that buffer.
    static const std::vector<uint8_t>& Bytes_Of(const void* resource)
    {
        return static_cast<const FakeGpu::Buffer*>(
                   static_cast<const GpuBuffer*>(static_cast<const GpuResource*>(resource)))
            ->bytes;
    }
    // The index counts floats, not bytes: index 3 reads bytes 12 to 15, which must exist. Copying
    // avoids reading a float through a byte pointer.
    static float Float_At(const std::vector<uint8_t>& bytes, uint32_t index)
    {
        float value = 0.0f;
        std::memcpy(&value, bytes.data() + index * 4, 4);
        return value;
    }

    Tests::MemoryFileFactoryClass files;
    CoreVertexDeclaration* declaration = nullptr;
};
