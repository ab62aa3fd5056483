#pragma once
// An include resolver over a folder of shader files, for tests and the shader check: names are looked
// up without regard to letter case (as the game's file system does) and every request is recorded.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Renderer/Gpu/GpuObjects.h"

class FixtureShaderInclude : public GpuShaderInclude {
public:
    explicit FixtureShaderInclude(std::string folder) : folder(std::move(folder)) {}

    HRESULT Open(const char* fileName, const void** data, uint32_t* bytes) override;
    HRESULT Close(const void* data) override;

    // Reads a file of the folder (letter case ignored); false when there is none.
    bool Read(const std::string& name, std::string* text) const;

    std::vector<std::string> requested; // names in the order Open saw them
    int openCount = 0;
    int closeCount = 0;

private:
    std::string folder;
    std::map<const void*, std::unique_ptr<std::string>> open;
};
