/*
 * Looks a requested name up in several places and offers the file found through the FileClass
 * interface. Open for reading tries the shader folder, then the game file system, then the map
 * preview folder; Is_Available, Size and Get_Date_Time go through the same order, so a change to
 * it belongs in all four. Writing goes to the game file system under the name as given.
 * Y3DFileSystem supplies the two folders and creates the file objects, which are to come back
 * through Return_File.
 */
#include "GameEngine/FileSystem/Y3DFileSystem.h"

#include "GameEngine/FileSystem/FileSystem.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"
#include "Platform/Os/PathText.h"
#include "Platform/Os/Processes.h"

#include <cctype>
#include <strings.h>

#include <cerrno>
#include <sys/stat.h>

GameFileClass::GameFileClass(const char* name, std::string previewFolder, std::string shaderFolder)
    : m_previewFolder(std::move(previewFolder)), m_shaderFolder(std::move(shaderFolder))
{
    Set_Name(name);
}

GameFileClass::~GameFileClass()
{
    GameFileClass::Close();
}

// An open file belongs to the old name, so it is closed first. Null becomes an empty name, which
// Open refuses with ENOENT.
void GameFileClass::Set_Name(const char* name)
{
    Close();
    m_name = name != nullptr ? name : "";
}

// Folders in the name are dropped and just its last part is looked up, so "Maps/a.tga" becomes
// "a.tga" in the preview folder. An empty result means there is no preview to try.
std::string GameFileClass::previewPath() const
{
    const std::string_view fileName = Os::fileNameOf(m_name);
    if (m_previewFolder.empty() || fileName.empty() || fileName == "." || fileName == "..")
        return {};
    return m_previewFolder + "/" + std::string(fileName);
}

std::string GameFileClass::shaderPath() const
{
    static constexpr std::string_view PREFIX = "shaders\\sm4\\";
    // The size test refuses the bare prefix with no file after it and keeps m_name[i] in range
    // below.
    if (m_shaderFolder.empty() || m_name.size() <= PREFIX.size())
        return {};
    for (size_t i = 0; i < PREFIX.size(); ++i) {
        // Either slash and any letter case match, so "Shaders/SM4/x" passes. tolower needs the
        // unsigned char cast for bytes above 127.
        const char c = m_name[i] == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(m_name[i])));
        if (c != PREFIX[i])
            return {};
    }
    // Only a plain file name inside the folder: never a way out of it.
    const std::string_view file = std::string_view(m_name).substr(PREFIX.size());
    if (file == "." || file == ".." || file.find_first_of("/\\") != std::string_view::npos)
        return {};
    return m_shaderFolder + "/" + std::string(file);
}

// Applies to names without a folder: "tank.y3d" gives "Art/Y3D/tank.y3d". Other extensions, or
// none, give an empty path.
std::string GameFileClass::artPath() const
{
    if (m_name.empty() || m_name.find_first_of("/\\") != std::string::npos)
        return {};
    const std::size_t dot = m_name.rfind('.');
    if (dot == std::string::npos)
        return {};
    const char* extension = m_name.c_str() + dot + 1;
    if (strcasecmp(extension, "y3d") == 0)
        return "Art/Y3D/" + m_name;
    if (strcasecmp(extension, "dds") == 0 || strcasecmp(extension, "tga") == 0)
        return "Art/Textures/" + m_name;
    return {};
}

// The name as given goes before the art folder. When neither exists the given name comes back, so
// the open that follows fails under that name.
std::string GameFileClass::gameName() const
{
    if (TheFileSystem == nullptr || TheFileSystem->doesFileExist(m_name))
        return m_name;
    const std::string art = artPath();
    return !art.empty() && TheFileSystem->doesFileExist(art) ? art : m_name;
}

bool GameFileClass::Create()
{
    Close();
    if (TheFileSystem == nullptr)
        return false;
    // The file is held by a local pointer and m_file stays null, so writing content takes an Open
    // with WRITE afterwards.
    FilePtr file(TheFileSystem->openFile(m_name, File::WRITE | File::CREATE | File::BINARY));
    return file != nullptr;
}

bool GameFileClass::Delete()
{
    return false;
}

bool GameFileClass::Is_Available()
{
    if (m_file != nullptr)
        return true;
    const std::string shader = shaderPath();
    if (!shader.empty() && TheLocalFileSystem != nullptr && TheLocalFileSystem->doesFileExist(shader))
        return true;
    if (TheFileSystem != nullptr && TheFileSystem->doesFileExist(gameName()))
        return true;
    const std::string preview = previewPath();
    return !preview.empty() && TheLocalFileSystem != nullptr && TheLocalFileSystem->doesFileExist(preview);
}

int GameFileClass::Open(const char* name, int rights)
{
    Set_Name(name);
    return Open(rights);
}

int GameFileClass::Open(int rights)
{
    // Closing and clearing come first, so m_error tells about this call alone.
    Close();
    m_error = 0;
    if (TheFileSystem == nullptr || m_name.empty()) {
        m_error = ENOENT;
        return 0;
    }
    // The shader, art and preview folders play no part in writing. READ is added when the caller
    // wants both.
    if ((rights & WRITE) != 0) {
        m_file.reset(TheFileSystem->openFile(m_name, File::WRITE | File::CREATE | File::BINARY |
                                                         ((rights & READ) != 0 ? File::READ : 0)));
    } else {
        const std::string shader = shaderPath();
        if (!shader.empty() && TheLocalFileSystem != nullptr)
            m_file.reset(TheLocalFileSystem->openFile(shader, File::READ | File::BINARY));
        // Each later place is tried while m_file is still null, so a failed open in one place
        // moves on to the next.
        if (m_file == nullptr)
            m_file.reset(TheFileSystem->openFile(gameName(), File::READ | File::BINARY));
        const std::string preview = previewPath();
        if (m_file == nullptr && !preview.empty() && TheLocalFileSystem != nullptr)
            m_file.reset(TheLocalFileSystem->openFile(preview, File::READ | File::BINARY));
    }
    // Whatever made the opening fail, the caller sees ENOENT.
    if (m_file == nullptr)
        m_error = ENOENT;
    return m_file != nullptr ? 1 : 0;
}

// Opens the file on demand and leaves it open, so the next Read goes on from there. An error gives
// 0, the same as the end of the file.
int GameFileClass::Read(void* buffer, int size)
{
    if (m_file == nullptr && Open(READ) == 0)
        return 0;
    const int got = m_file->read(buffer, size);
    return got < 0 ? 0 : got;
}

int GameFileClass::Seek(int offset, int origin)
{
    if (m_file == nullptr)
        return -1;
    // An origin other than SEEK_SET and SEEK_END counts as relative to the current position.
    const File::SeekMode mode = origin == SEEK_SET ? File::START : (origin == SEEK_END ? File::END : File::CURRENT);
    return m_file->seek(offset, mode);
}

// An open file answers for itself; otherwise the size comes from file information, without opening
// anything.
int GameFileClass::Size()
{
    if (m_file != nullptr)
        return static_cast<int>(m_file->size());
    FileInfo info;
    const std::string shader = shaderPath();
    // A size that needs the high word does not fit an int and is answered with -1, the same as a
    // file that is not found.
    if (!shader.empty() && TheLocalFileSystem != nullptr && TheLocalFileSystem->getFileInfo(shader, info))
        return info.sizeHigh != 0 ? -1 : static_cast<int>(info.sizeLow);
    if (TheFileSystem != nullptr && TheFileSystem->getFileInfo(gameName(), info))
        return info.sizeHigh != 0 ? -1 : static_cast<int>(info.sizeLow);
    const std::string preview = previewPath();
    if (!preview.empty() && TheLocalFileSystem != nullptr && TheLocalFileSystem->getFileInfo(preview, info))
        return static_cast<int>(info.sizeLow);
    return -1;
}

// Unlike Read this does not open the file: without an earlier Open the result is 0.
int GameFileClass::Write(const void* buffer, int size)
{
    if (m_file == nullptr)
        return 0;
    const int written = m_file->write(buffer, size);
    return written < 0 ? 0 : written;
}

void GameFileClass::Close()
{
    m_file.reset();
}

uint64_t GameFileClass::Get_Date_Time()
{
    FileInfo info;
    const std::string shader = shaderPath();
    bool found = !shader.empty() && TheLocalFileSystem != nullptr && TheLocalFileSystem->getFileInfo(shader, info);
    if (!found)
        found = TheFileSystem != nullptr && TheFileSystem->getFileInfo(gameName(), info);
    const std::string preview = previewPath();
    if (!found && !preview.empty() && TheLocalFileSystem != nullptr)
        found = TheLocalFileSystem->getFileInfo(preview, info);
    // The high word is widened before the shift, which would otherwise lose it. 0 stands for a
    // file that was not found.
    return found ? uint64_t(info.timestampHigh) << 32 | info.timestampLow : 0;
}

bool GameFileClass::Set_Date_Time(uint64_t)
{
    return false;
}

// An unknown program folder has to give an empty text, which turns the shader lookup off;
// appending to it would give "/shaders/sm4" at the root of the disk.
std::string Y3DFileSystem::programShaderFolder()
{
    const std::string program = Os::programFolder();
    return program.empty() ? std::string() : program + "/shaders/sm4";
}

Y3DFileSystem::Y3DFileSystem(const std::string& userDataFolder, std::string shaderFolder)
    : m_shaderFolder(std::move(shaderFolder))
{
    // Without a user data folder m_previewFolder stays empty, and previewPath then gives no path.
    if (!userDataFolder.empty())
        m_previewFolder = Os::withForwardSlashes(Os::joinPath(userDataFolder, "MapPreviews"));
}

// The file gets its own copies of both folder texts, so later use does not depend on this object.
// The caller holds it until Return_File deletes it.
FileClass* Y3DFileSystem::Get_File(const char* name)
{
    return new GameFileClass(name, m_previewFolder, m_shaderFolder);
}

void Y3DFileSystem::Return_File(FileClass* file)
{
    delete file;
}
