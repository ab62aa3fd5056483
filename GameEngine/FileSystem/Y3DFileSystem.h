#pragma once
// The renderer's file classes over the game file system. Y3DFileSystem is the renderer's file
// factory (the display creates it at start-up, installs it as TheFileFactory and deletes it at
// shutdown); it hands out a GameFileClass for every name (never null; Is_Available tells whether the
// file exists). A GameFileClass reads through TheFileSystem (loose files, then archives); a file
// found nowhere there is looked for by its file name in the "MapPreviews" folder of the user data
// folder, where map preview images are kept. A bare model file name ("<model>.y3d") not found as it
// stands is read from "Art/Y3D", and a bare texture file name (".dds", ".tga") from "Art/Textures",
// where the game data keeps them. The renderer's own shaders ("shaders\sm4\<file>") are
// read from the "shaders/sm4" folder beside the program before anything else, so the program always
// finds the shaders it was built with.

#include "BaseLib/File.h"
#include "GameEngine/FileSystem/File.h"

#include <string>

class GameFileClass : public FileClass {
public:
    // `previewFolder`: disk path of the map preview folder; empty: no preview lookup.
    // `shaderFolder`: disk path of the program's shader folder; empty: no shader lookup.
    explicit GameFileClass(const char* name = nullptr, std::string previewFolder = {}, std::string shaderFolder = {});
    ~GameFileClass() override;
    GameFileClass(const GameFileClass&) = delete;
    GameFileClass& operator=(const GameFileClass&) = delete;

    const char* File_Name() const override { return m_name.c_str(); }
    void Set_Name(const char* name) override;
    bool Create() override;
    // Game files are not deleted through the renderer: false.
    bool Delete() override;
    bool Is_Available() override;
    bool Is_Open() const override { return m_file != nullptr; }
    int Open(const char* name, int rights = READ) override;
    int Open(int rights = READ) override;
    int Read(void* buffer, int size) override;
    int Seek(int offset, int origin = SEEK_CUR) override;
    int Size() override;
    int Write(const void* buffer, int size) override;
    void Close() override;
    uint64_t Get_Date_Time() override;
    // Times are not changed through the renderer: false.
    bool Set_Date_Time(uint64_t fileTime) override;
    int Error() const override { return m_error; }

private:
    // The disk path of the name in the preview folder, or empty.
    std::string previewPath() const;
    // The disk path of a "shaders\sm4\<file>" name in the shader folder, or empty.
    std::string shaderPath() const;
    // For a bare model or texture file name, the same name in its art folder; otherwise empty.
    std::string artPath() const;
    // The name the game file system holds the file under: the name itself, or its art folder path
    // when only that exists.
    std::string gameName() const;

    std::string m_name;
    std::string m_previewFolder;
    std::string m_shaderFolder;
    FilePtr m_file;
    int m_error = 0;
};

class Y3DFileSystem : public FileFactoryClass {
public:
    // `userDataFolder`: disk path of the user data folder (for "MapPreviews"); empty: none.
    // `shaderFolder`: disk path of the renderer's shaders; by default "shaders/sm4" beside the program.
    explicit Y3DFileSystem(const std::string& userDataFolder = {}, std::string shaderFolder = programShaderFolder());

    static std::string programShaderFolder();

    FileClass* Get_File(const char* name) override;
    void Return_File(FileClass* file) override;

private:
    std::string m_previewFolder;
    std::string m_shaderFolder;
};
