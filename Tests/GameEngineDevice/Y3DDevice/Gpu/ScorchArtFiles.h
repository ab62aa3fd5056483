#pragma once
// A file factory that serves the sample scorch texture from memory and hands every other name to
// the factory in place before (the shaders beside the program come through it).

#include <string>

#include "BaseLib/File.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/TerrainTextureClasses.h"
#include "Tests/Support/MemoryFileClass.h"

namespace Tests {

class ScorchArtFiles : public FileFactoryClass {
public:
    explicit ScorchArtFiles(std::string texture)
        : bytes(std::move(texture)), installed(TheFileFactory), previous(&Current_File_Factory())
    {
        TheFileFactory = this;
    }
    ~ScorchArtFiles() override { TheFileFactory = installed; }
    ScorchArtFiles(const ScorchArtFiles&) = delete;
    ScorchArtFiles& operator=(const ScorchArtFiles&) = delete;
    FileClass* Get_File(const char* name) override
    {
        if (name != nullptr && std::string(name) == ScorchTextureClass::FILE_NAME)
            return new Tests::MemoryFileClass(bytes, name);
        return previous->Get_File(name);
    }
    void Return_File(FileClass* file) override
    {
        if (dynamic_cast<Tests::MemoryFileClass*>(file) != nullptr)
            delete file;
        else
            previous->Return_File(file);
    }
    std::string bytes;

private:
    FileFactoryClass* installed; // null: the raw-file factory stands in
    FileFactoryClass* previous;
};

} // namespace Tests
