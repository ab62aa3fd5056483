#pragma once
// The render core on the CPU fake back end with its fake shader compiler, the compiled-shader cache
// in a private LOCALAPPDATA and the cache's process state reset around each test.
#include <cstdlib>
#include <string>

#include "Renderer/YY3D2/Common/ShaderCache.h"
#include "Tests/Support/FakeRenderCore.h"
#include "Tests/Support/TempFolder.h"

class ShaderCompilerTest : public FakeRenderCoreTest {
protected:
    void SetUp() override
    {
        FakeRenderCoreTest::SetUp();
        if (const char* old = std::getenv("LOCALAPPDATA"))
            saved = old, hadValue = true;
        setenv("LOCALAPPDATA", folder.path().c_str(), 1);
        Reset_Shader_Cache();
    }
    void TearDown() override
    {
        FakeRenderCoreTest::TearDown();
        Reset_Shader_Cache();
        if (hadValue) {
            setenv("LOCALAPPDATA", saved.c_str(), 1);
        } else {
            unsetenv("LOCALAPPDATA");
        }
    }
    bool Start_With_Compiler()
    {
        if (!Start(64, 64))
            return false;
        Gpu().compilerWorks = true;
        return true;
    }

    Tests::TempFolder folder;
    std::string saved;
    bool hadValue = false;
};
