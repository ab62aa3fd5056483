/*
 * Serves shader includes from one folder: Open reads a file into a string it keeps and hands out a
 * pointer to the bytes, and Close takes that same pointer as the key that frees them.
 */
#include "Tests/Renderer/Gpu/HlslCompiler/FixtureShaderInclude.h"

#include <fstream>
#include <memory>
#include <sstream>

#include "Platform/Os/PathLookup.h"

bool FixtureShaderInclude::Read(const std::string& name, std::string* text) const
{
    const std::optional<std::string> path = Os::resolvePathIgnoringCase(folder, name);
    if (!path)
        return false;
    std::ifstream file(*path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream contents;
    contents << file.rdbuf();
    *text = contents.str();
    return true;
}

HRESULT FixtureShaderInclude::Open(const char* fileName, const void** data, uint32_t* bytes)
{
    // Recorded before the read, so requested also lists names that fail, while openCount counts
    // successes only.
    requested.push_back(fileName);
    auto text = std::make_unique<std::string>();
    if (!Read(fileName, text.get()))
        return E_FAIL;
    *data = text->data();
    *bytes = static_cast<uint32_t>(text->size());
    open[*data] = std::move(text);
    ++openCount;
    return S_OK;
}

HRESULT FixtureShaderInclude::Close(const void* data)
{
    ++closeCount;
    return open.erase(data) == 1 ? S_OK : E_FAIL;
}
