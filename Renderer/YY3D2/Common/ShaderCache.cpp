/*
 * Compiles shader source into code blobs and keeps the results on disk between runs.
 * Compile_Cached_Shader drives the path: it hashes the preprocessed source and the compile
 * settings into a key, turns the key into a file path, tries that file, and only on a miss
 * compiles and stores the new code. One process-wide state, which has no lock, holds the cache
 * folder and the record of failed compiles. The folder is looked up and pruned when the first
 * usable key asks for a path. Source text and includes both come from Load_Shader_Source.
 */
#include "Renderer/YY3D2/Common/ShaderCache.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "BaseLib/File.h"
#include "Platform/Os/KnownFolders.h"
#include "Platform/Os/NativeFiles.h"
#include "Platform/Os/PathLookup.h"
#include "Platform/Os/PathText.h"
#include "Renderer/Gpu/Fnv1a.h"
#include "Renderer/YY3D2/Common/RenderCore.h"

namespace {

constexpr char CACHE_MAGIC[4] = {'K', 'S', 'C', '2'};
constexpr size_t MAX_PATH_CHARACTERS = 259;
constexpr char SHADER_FOLDER[] = "shaders\\sm4\\";

// Code bytes right behind the object in one allocation.
class Memory_Blob final : public GpuBlob {
public:
    static Memory_Blob* Make(uint64_t size)
    {
        // Tested before the sum, so neither the addition nor the cast to size_t can wrap and give
        // a block smaller than the blob reports.
        if (size > SIZE_MAX - sizeof(Memory_Blob))
            return nullptr;
        void* block = ::operator new(sizeof(Memory_Blob) + static_cast<size_t>(size), std::nothrow);
        return block == nullptr ? nullptr : new (block) Memory_Blob(size);
    }

    uint32_t AddRef() override { return ++count; }
    uint32_t Release() override
    {
        const uint32_t left = --count;
        if (left == 0) {
            // The object was built by placement new in a raw block larger than itself, so it is
            // destroyed by hand and the block is freed with the matching ::operator delete. The
            // count was copied to a local first because the member is gone by the return.
            this->~Memory_Blob();
            ::operator delete(static_cast<void*>(this));
        }
        return left;
    }
    void* Get_Native() override { return nullptr; }
    void* GetBufferPointer() override { return reinterpret_cast<uint8_t*>(this) + sizeof(Memory_Blob); }
    uint64_t GetBufferSize() override { return size; }

private:
    explicit Memory_Blob(uint64_t size) : GpuBlob(GpuBackEndTag::NoBackEnd, 0), size(size) {}

    uint64_t size;
    uint32_t count = 1;
};

struct CacheState {
    // Set by the first lookup whether or not it succeeds, so a failed lookup is not repeated until
    // Reset_Shader_Cache.
    bool folderLookedUp = false;
    std::string folder; // empty: caching is off
    uint32_t failureCount = 0;
    // Each entry starts with a space and is listed once, while failureCount also counts repeats.
    std::string failureList;
};

CacheState& Cache()
{
    static CacheState state;
    return state;
}

// Writes the low byte first whatever the host's byte order: 0x8000 becomes 00 80 00 00. The file
// header and the key hash both use this, so a change here makes existing cache files unusable.
void Put32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}
void Put64(uint8_t* at, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}
uint32_t Get32(const uint8_t* at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | at[i];
    return value;
}
uint64_t Get64(const uint8_t* at)
{
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | at[i];
    return value;
}

void Release_Blob(GpuBlob*& blob)
{
    if (blob != nullptr)
        blob->Release();
    blob = nullptr;
}

// The cached code of a key, or null when the file is missing, foreign, short or damaged. A file whose
// code does not match its hash is deleted.
GpuBlob* Read_Cached_Code(const std::string& path, uint64_t key)
{
    Os::FileHandle file = Os::openFileByPath(path, "rb");
    if (!file)
        return nullptr;
    if (std::fseek(file.get(), 0, SEEK_END) != 0)
        return nullptr;
    const long size = std::ftell(file.get());
    // The limit, 24 + 16777215 = 16777239 bytes, is checked before a buffer is sized from what the
    // file claims.
    if (size < 0 || static_cast<uint64_t>(size) > SHADER_CACHE_HEADER_BYTES + SHADER_CACHE_MAX_CODE_BYTES ||
        std::fseek(file.get(), 0, SEEK_SET) != 0) {
        return nullptr;
    }
    std::string bytes(static_cast<size_t>(size), '\0');
    // A short read shrinks the buffer, and the exact size test in Unwrap_Shader_Cache_File then
    // reports the file as Foreign.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
    // Closed before the steps below delete or touch the file by path, since an open handle can
    // block deletion on some platforms.
    file.reset();
    std::string_view code;
    const ShaderCacheFile verdict = Unwrap_Shader_Cache_File(bytes, key, &code);
    if (verdict == ShaderCacheFile::Damaged)
        Os::removeFile(path);
    if (verdict != ShaderCacheFile::Accepted)
        return nullptr;
    GpuBlob* blob = Memory_Blob_New(code.size());
    if (blob == nullptr)
        return nullptr;
    // The view points into bytes, which ends with this function, so the blob needs its own copy.
    std::memcpy(blob->GetBufferPointer(), code.data(), code.size());
    // A hit renews the file, so the size limit removes the least recently used first.
    Os::touchFile(path);
    return blob;
}

void Write_Cached_Code(const std::string& path, uint64_t key, GpuBlob* code)
{
    const uint64_t length = code->GetBufferSize();
    // The upper bound also makes the later cast of the length to 32 bits lossless.
    if (length == 0 || length > SHADER_CACHE_MAX_CODE_BYTES)
        return;
    char suffix[32];
    // The process id keeps two programs that store the same key from writing the same temporary
    // file, and the .tmp ending lets Prune_Shader_Cache find leftovers.
    std::snprintf(suffix, sizeof suffix, ".%lu.tmp", static_cast<unsigned long>(::getpid()));
    const std::string temporary = path + suffix;
    // The suffix can push a path that passed Shader_Cache_Path over the limit; the code is then
    // used but not stored.
    if (temporary.size() > MAX_PATH_CHARACTERS)
        return;
    Os::writeFileAtomicallyThrough(
        path, temporary, Wrap_Shader_Cache_File(key, code->GetBufferPointer(), static_cast<uint32_t>(length)));
}

void Record_Failure(const char* sourceName, const char* target)
{
    CacheState& cache = Cache();
    ++cache.failureCount;
    char entry[96];
    std::snprintf(entry, sizeof entry, " %s(%s)", sourceName != nullptr ? sourceName : "?",
                  target != nullptr ? target : "?");
    // The leading space is part of the search, so b.hlsl(...) is not mistaken for the tail of
    // ab.hlsl(...).
    if (cache.failureList.find(entry) != std::string::npos)
        return;
    // A full list drops the name, but the failure has already been counted.
    if (cache.failureList.size() + std::strlen(entry) >= SHADER_ERROR_LIST_LIMIT)
        return;
    cache.failureList += entry;
}

bool Ends_With_Ignoring_Case(std::string_view name, std::string_view suffix)
{
    if (name.size() < suffix.size())
        return false;
    const std::string_view tail = name.substr(name.size() - suffix.size());
    return std::equal(tail.begin(), tail.end(), suffix.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

} // namespace

std::string Wrap_Shader_Cache_File(uint64_t key, const void* code, uint32_t length)
{
    std::string bytes(SHADER_CACHE_HEADER_BYTES + length, '\0');
    auto* at = reinterpret_cast<uint8_t*>(bytes.data());
    std::memcpy(at, CACHE_MAGIC, 4);
    Put32(at + 4, length);
    Put64(at + 8, key);
    // Covers the code alone; the reader compares the length and the key directly.
    Put64(at + 16, Fnv1a64(code, length));
    if (length != 0)
        std::memcpy(at + SHADER_CACHE_HEADER_BYTES, code, length);
    return bytes;
}

ShaderCacheFile Unwrap_Shader_Cache_File(std::string_view file, uint64_t key, std::string_view* code)
{
    *code = {};
    // Has to come first, as the tests below read the 24 header bytes.
    if (file.size() < SHADER_CACHE_HEADER_BYTES)
        return ShaderCacheFile::Foreign;
    const auto* at = reinterpret_cast<const uint8_t*>(file.data());
    const uint32_t length = Get32(at + 4);
    // The size must match exactly: a code length of 1000 needs a file of 1024 bytes, so a cut-off
    // file or one with extra bytes at the end is Foreign, not Damaged.
    if (std::memcmp(at, CACHE_MAGIC, 4) != 0 || Get64(at + 8) != key || length == 0 ||
        length > SHADER_CACHE_MAX_CODE_BYTES || file.size() != SHADER_CACHE_HEADER_BYTES + uint64_t{length}) {
        return ShaderCacheFile::Foreign;
    }
    // The view handed back points into the caller's file bytes and is valid only as long as they
    // are.
    const std::string_view body = file.substr(SHADER_CACHE_HEADER_BYTES);
    if (Fnv1a64(body.data(), body.size()) != Get64(at + 16))
        return ShaderCacheFile::Damaged;
    *code = body;
    return ShaderCacheFile::Accepted;
}

GpuBlob* Memory_Blob_New(uint64_t size)
{
    return Memory_Blob::Make(size);
}

std::unique_ptr<char[]> Load_Shader_Source(const char* fileName, uint32_t* length)
{
    *length = 0;
    if (fileName == nullptr)
        return nullptr;
    const std::string path = std::string(SHADER_FOLDER) + fileName;
    FileFactoryClass& factory = Current_File_Factory();
    FileClass* file = factory.Get_File(path.c_str());
    if (file == nullptr)
        return nullptr;
    std::unique_ptr<char[]> text;
    if (file->Is_Available() && file->Open(FileClass::READ) != 0) {
        const int size = file->Size();
        if (size >= 1) {
            text.reset(new (std::nothrow) char[static_cast<size_t>(size) + 1]);
            if (text) {
                const int read = file->Read(text.get(), size);
                *length = read < 1 ? 0 : static_cast<uint32_t>(read);
                text[*length] = '\0';
            }
        }
        file->Close();
    }
    // There is no early return after Get_File succeeds, so the file goes back to the factory on
    // each path, closed if it was opened.
    factory.Return_File(file);
    return text;
}

HRESULT RenderShaderInclude::Open(const char* fileName, const void** data, uint32_t* bytes)
{
    *data = nullptr;
    *bytes = 0;
    uint32_t length = 0;
    // Ownership of the text moves to the caller, which must hand the pointer to Close; the
    // delete[] there matches the char array made by Load_Shader_Source.
    std::unique_ptr<char[]> text = Load_Shader_Source(fileName, &length);
    if (!text)
        return E_FAIL;
    *data = text.release();
    *bytes = length;
    return 0;
}

HRESULT RenderShaderInclude::Close(const void* data)
{
    delete[] static_cast<const char*>(data);
    return 0;
}

uint64_t Shader_Cache_Key(const char* source, size_t length, const char* sourceName, const GPU_SHADER_MACRO* defines,
                          const char* target)
{
    GpuDevice* device = RenderCore::Get_Current_Device();
    if (device == nullptr)
        return 0;
    RenderShaderInclude include;
    GpuBlob* text = nullptr;
    // A failed call may still have produced a blob, so it is released on this path too.
    if (device->Preprocess_Shader(source, length, sourceName, defines, &include, &text) < 0 || text == nullptr) {
        Release_Blob(text);
        return 0;
    }
    uint64_t key = Fnv1a64(text->GetBufferPointer(), static_cast<size_t>(text->GetBufferSize()));
    Release_Blob(text);
    const char* targetName = target != nullptr ? target : "";
    // Each step continues from the hash so far. The terminating zero is hashed as well, which
    // marks where the target ends and the next field begins.
    key = Fnv1a64(targetName, std::strlen(targetName) + 1, key);
    uint8_t word[4];
    Put32(word, SHADER_COMPILE_FLAGS);
    key = Fnv1a64(word, 4, key);
    Put32(word, device->Get_Compiler_Version());
    key = Fnv1a64(word, 4, key);
    const char* kind = device->Get_Shader_Binary_Kind();
    if (kind == nullptr)
        kind = "";
    // The "dxbc" kind adds nothing to the hash; other kinds do, which keeps their keys apart from
    // it.
    if (std::strcmp(kind, "dxbc") != 0)
        key = Fnv1a64(kind, std::strlen(kind) + 1, key);
    // 0 is reserved for "no key", so a real hash of 0 is moved to 1.
    return key == 0 ? 1 : key;
}

bool Shader_Cache_Path(uint64_t key, std::string* path)
{
    CacheState& cache = Cache();
    if (!cache.folderLookedUp) {
        cache.folderLookedUp = true;
        const Os::FolderEnvironment environment = Os::currentFolderEnvironment();
        const std::string root = Os::localAppDataFolder(environment);
        if (!root.empty() && root.size() <= MAX_PATH_CHARACTERS) {
            const std::string folder = Os::joinPath(Os::joinPath(root, "SkvValdors"), "ShaderCache");
            if (folder.size() < MAX_PATH_CHARACTERS && Os::createFolders(folder)) {
                cache.folder = folder;
                // Runs only when the lookup succeeds, hence at most once until the state is reset.
                Prune_Shader_Cache(folder, Os::currentFileTime());
            }
        }
    }
    if (cache.folder.empty())
        return false;
    char name[24];
    // 16 digits, the ending and the terminator take 21 of the 24 characters; key 1 gives
    // 0000000000000001.cso.
    std::snprintf(name, sizeof name, "%016llx.cso", static_cast<unsigned long long>(key));
    std::string full = Os::joinPath(cache.folder, name);
    if (full.size() > MAX_PATH_CHARACTERS)
        return false;
    *path = std::move(full);
    return true;
}

HRESULT Compile_Cached_Shader(const char* source, size_t length, const char* sourceName,
                              const GPU_SHADER_MACRO* defines, const char* target, GpuBlob** code)
{
    *code = nullptr;
    const uint64_t key = Shader_Cache_Key(source, length, sourceName, defines, target);
    std::string path;
    // With key 0 the path is not asked for, so the cache folder is not even looked up.
    const bool cached = key != 0 && Shader_Cache_Path(key, &path);
    if (cached) {
        if (GpuBlob* hit = Read_Cached_Code(path, key); hit != nullptr) {
            *code = hit;
            return 0;
        }
    }
    GpuDevice* device = RenderCore::Get_Current_Device();
    if (device == nullptr)
        return E_FAIL;
    RenderShaderInclude include;
    GpuBlob* compiled = nullptr;
    GpuBlob* errors = nullptr;
    const HRESULT result = device->Compile_Shader(source, length, sourceName, defines, &include, "main", target,
                                                  SHADER_COMPILE_FLAGS, &compiled, &errors);
    Release_Blob(errors);
    // Success without a code blob counts as a failure too and is reported as E_FAIL.
    if (result < 0 || compiled == nullptr) {
        Release_Blob(compiled);
        Record_Failure(sourceName, target);
        return result < 0 ? result : E_FAIL;
    }
    if (cached)
        Write_Cached_Code(path, key, compiled);
    *code = compiled;
    return 0;
}

void Prune_Shader_Cache(const std::string& folder, uint64_t now)
{
    struct Listed {
        uint64_t written;
        uint64_t size;
        std::string path;
    };
    std::vector<Listed> listed;
    uint64_t total = 0;
    for (const Os::FolderEntry& entry : Os::listFolder(folder, "*")) {
        if (entry.isFolder || entry.name.size() < 5)
            continue;
        const bool temporary = Ends_With_Ignoring_Case(entry.name, ".tmp");
        if (!temporary && !Ends_With_Ignoring_Case(entry.name, ".cso"))
            continue;
        std::string path = Os::joinPath(folder, entry.name);
        const std::optional<uint64_t> written = Os::lastWriteFileTime(path);
        if (!written)
            continue;
        // A write time in the future counts as age 0; the unsigned subtraction would otherwise
        // wrap to a huge age and delete a fresh file.
        const uint64_t age = now > *written ? now - *written : 0;
        if (temporary) {
            // A younger temporary file may still be in use by another program that is storing its
            // code.
            if (age > SHADER_CACHE_TMP_MAX_AGE)
                Os::removeFile(path);
            continue;
        }
        if (age > SHADER_CACHE_CSO_MAX_AGE) {
            Os::removeFile(path);
            continue;
        }
        std::error_code error;
        const uint64_t size = std::filesystem::file_size(Os::diskPath(path), error);
        if (error)
            continue;
        total += size;
        listed.push_back({*written, size, std::move(path)});
    }
    if (total <= SHADER_CACHE_SIZE_LIMIT)
        return;
    std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) { return a.written < b.written; });
    for (const Listed& file : listed) {
        if (total <= SHADER_CACHE_SIZE_LIMIT)
            break;
        // Only a file that was really deleted lowers the total; otherwise the loop goes on to the
        // next oldest. With files of 10, 5 and 4 MiB, oldest first, the total of 19 drops to 9
        // after one deletion and the loop stops.
        if (Os::removeFile(file.path))
            total -= file.size;
    }
}

void Get_Shader_Error_Text(char* text, size_t capacity)
{
    if (text == nullptr || capacity == 0)
        return;
    const CacheState& cache = Cache();
    if (cache.failureCount == 0) {
        text[0] = '\0';
        return;
    }
    // The list brings its own leading spaces. One shader that failed twice reads "SHADERFEHLER 2
    // post.ps.hlsl(ps_4_0)". Text beyond the capacity is cut off, still with a terminating zero.
    std::snprintf(text, capacity, "SHADERFEHLER %u%s", cache.failureCount, cache.failureList.c_str());
}

void Reset_Shader_Cache()
{
    Cache() = CacheState{};
}
