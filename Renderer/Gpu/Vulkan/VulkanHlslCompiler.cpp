/*
 * Loads the HLSL compiler library at run time and wraps its C entry points as compile, preprocess
 * and validate calls that return blobs. One process-wide state holds the loaded library and its
 * compiler object, and a mutex guards it for the whole length of each call. A compile builds an
 * include bridge, a source record and a result holder on the stack, passes them to the library,
 * and copies the results into blobs before the holder frees the library's buffers. A load must
 * succeed first; until then the calls that need the library fail.
 */
#include "Renderer/Gpu/Vulkan/VulkanHlslCompiler.h"

#include <limits.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "Platform/Os/DynamicLibrary.h"
#include "Platform/Os/PathText.h"
#include "Platform/Os/Processes.h"
#include "Platform/Os/VulkanGlue.h"
#include "Renderer/Gpu/Fnv1a.h"
#include "Renderer/Gpu/HlslCompiler/OrvaneHlsl.h"

namespace vkdev {
namespace {

// Longest include name handed on, as the platform's path limit minus the terminator.
constexpr size_t INCLUDE_NAME_LIMIT = 259;

// The library's entry points, all resolved or none.
struct HlslLibrary {
    // Declared first and so destroyed last, after the destructor body has called through the
    // pointers below.
    Os::DynamicLibrary library;
    decltype(&orvane_hlsl_create) create = nullptr;
    decltype(&orvane_hlsl_destroy) destroy = nullptr;
    decltype(&orvane_hlsl_compile) compile = nullptr;
    decltype(&orvane_hlsl_preprocess) preprocess = nullptr;
    decltype(&orvane_hlsl_version) version = nullptr;
    decltype(&orvane_hlsl_validate) validate = nullptr;
    decltype(&orvane_hlsl_free) release = nullptr;
    OrvaneHlslCompiler* compiler = nullptr;
    uint32_t versionNumber = 0;

    HlslLibrary() = default;
    // A copy would destroy the same compiler object a second time.
    HlslLibrary(const HlslLibrary&) = delete;
    HlslLibrary& operator=(const HlslLibrary&) = delete;
    // The compiler object goes before the library that made it, also when the process ends with the
    // compiler still loaded.
    ~HlslLibrary()
    {
        if (compiler != nullptr && destroy != nullptr)
            destroy(compiler);
    }

    // Looks up each name even after one has failed and reports success only when none came back
    // null, so later code calls the pointers unchecked.
    bool Resolve()
    {
        create = library.function<decltype(create)>("orvane_hlsl_create");
        destroy = library.function<decltype(destroy)>("orvane_hlsl_destroy");
        compile = library.function<decltype(compile)>("orvane_hlsl_compile");
        preprocess = library.function<decltype(preprocess)>("orvane_hlsl_preprocess");
        version = library.function<decltype(version)>("orvane_hlsl_version");
        validate = library.function<decltype(validate)>("orvane_hlsl_validate");
        release = library.function<decltype(release)>("orvane_hlsl_free");
        return create && destroy && compile && preprocess && version && validate && release;
    }
};

// Process-wide compiler state; every access holds Compiler_Lock.
struct CompilerState {
    std::mutex lock;
    std::unique_ptr<HlslLibrary> loaded;
};

// Built on the first call, which the language makes thread-safe. The mutex it holds has to be
// taken before the loaded pointer is read or changed.
CompilerState& State()
{
    static CompilerState state;
    return state;
}

// Cuts a long reason to fit and ends it with a NUL; a null buffer or a size of 0 means that the
// caller wants no reason.
void Write_Reason(char* text, uint32_t size, const char* reason)
{
    if (text != nullptr && size != 0)
        std::snprintf(text, size, "%s", reason);
}

// GpuBlob over one heap block: header, then the bytes (and a NUL for texts).
class HlslBlob final : public GpuBlob {
public:
    // The one way to get a blob, as the constructor is private. The bytes and the object are two
    // allocations, and a failure of either gives null with nothing leaked.
    static GpuBlob* Make(const void* bytes, size_t size, bool text)
    {
        std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[size + (text ? 1 : 0)]);
        if (!copy)
            return nullptr;
        // Skipped for an empty blob, where bytes may be null and memcpy must not be given it.
        if (size != 0)
            std::memcpy(copy.get(), bytes, size);
        if (text)
            copy[size] = 0;
        return new (std::nothrow) HlslBlob(std::move(copy), size);
    }

    uint32_t AddRef() override { return ++count; }
    uint32_t Release() override
    {
        // The new count is kept in a local because the member is gone once the object has deleted
        // itself.
        uint32_t left = --count;
        if (left == 0)
            delete this;
        return left;
    }
    void* Get_Native() override { return nullptr; }
    void* GetBufferPointer() override { return data.get(); }
    uint64_t GetBufferSize() override { return size; }

private:
    HlslBlob(std::unique_ptr<uint8_t[]> bytes, size_t length)
        : GpuBlob(GpuBackEndTag::NoBackEnd, 0), data(std::move(bytes)), size(length)
    {}

    // Starts at the one reference that Make hands to its caller.
    std::atomic<uint32_t> count{1};
    std::unique_ptr<uint8_t[]> data;
    size_t size;
};

// Hands the library's include requests to the render core's resolver, with names made relative to
// the including source's folder. One per compile or preprocess call.
class IncludeBridge {
public:
    // Keeps the source name up to and including its last separator of either kind:
    // "shaders/post/blur.hlsl" gives "shaders/post/". A null name, or one without a separator,
    // leaves the folder empty, and include names then lose nothing but leading "./" pairs.
    IncludeBridge(GpuShaderInclude* include, const char* sourceName) : include(include)
    {
        if (sourceName == nullptr)
            return;
        const char* last = nullptr;
        for (const char* c = sourceName; *c != '\0'; ++c)
            if (*c == '/' || *c == '\\')
                last = c;
        if (last != nullptr)
            directory.assign(sourceName, std::min<size_t>(last - sourceName + 1, INCLUDE_NAME_LIMIT));
    }

    // Static, to fit the library's plain function pointer; context carries the bridge. The outputs
    // are cleared before the resolver runs, so one that reports success without setting data is
    // still treated as a failure.
    static int32_t Open(void* context, const char* name, const void** data, uint32_t* bytes)
    {
        const IncludeBridge& bridge = *static_cast<const IncludeBridge*>(context);
        if (bridge.include == nullptr || name == nullptr)
            return E_FAIL;
        const std::string resolved = Include_Name_For_Resolver(name, bridge.directory);
        *data = nullptr;
        *bytes = 0;
        if (FAILED(bridge.include->Open(resolved.c_str(), data, bytes)) || *data == nullptr)
            return E_FAIL;
        return S_OK;
    }

    // Returns the data to the resolver that opened it, since the bridge keeps no copy and no list
    // of open includes.
    static void Close(void* context, const void* data)
    {
        const IncludeBridge& bridge = *static_cast<const IncludeBridge*>(context);
        if (bridge.include != nullptr)
            bridge.include->Close(data);
    }

private:
    GpuShaderInclude* include;
    std::string directory;
};

// The library's source record for one call: defines until the record with a null name, a bare name
// for an empty definition.
struct SourceRecord {
    // source.defines points into this vector, so the record has to stay in place and outlive the
    // library call. A copied record would still point at the first one's defines.
    std::vector<OrvaneHlslDefine> defines;
    OrvaneHlslSource source{};

    SourceRecord(const void* text, size_t length, const char* sourceName, const GPU_SHADER_MACRO* macros,
                 IncludeBridge& bridge)
    {
        for (const GPU_SHADER_MACRO* m = macros; m != nullptr && m->Name != nullptr; ++m) {
            // A null and an empty definition are passed on alike, as a null value.
            const bool bare = m->Definition == nullptr || m->Definition[0] == '\0';
            defines.push_back({m->Name, bare ? nullptr : m->Definition});
        }
        source.text = static_cast<const char*>(text);
        // A null text is given length 0 whatever the caller passed, so pointer and length agree.
        source.length = text != nullptr ? length : 0;
        source.name = (sourceName != nullptr && sourceName[0] != '\0') ? sourceName : "shader.hlsl";
        // Taken after the loop, because push_back may move the vector's storage.
        source.defines = defines.data();
        source.defineCount = static_cast<uint32_t>(defines.size());
        source.includeOpen = &IncludeBridge::Open;
        source.includeClose = &IncludeBridge::Close;
        source.includeContext = &bridge;
    }
};

// Frees the library's result buffers when the call's work is done.
struct ResultHolder {
    // The reference stays valid because the holder is declared after the lock guard and is
    // therefore destroyed before the mutex is released.
    const HlslLibrary& library;
    OrvaneHlslResult result{};
    ~ResultHolder()
    {
        library.release(result.output);
        library.release(result.messages);
    }
};

// The caller must hold the state's lock. The library is built in a local and moved into the state
// as the last step, so a failure on the way leaves the state unloaded and the local's destructor
// cleans up.
bool Load_From_Path(const std::string& path, char* text, uint32_t size)
{
    auto library = std::make_unique<HlslLibrary>();
    library->library = Os::DynamicLibrary::open(path);
    if (!library->library.isLoaded()) {
        char reason[128];
        std::snprintf(reason, sizeof(reason), "shader compiler %s not found next to the game",
                      Os::kShaderCompilerLibrary);
        Write_Reason(text, size, reason);
        return false;
    }
    // The order matters: create is called only once Resolve has found it, and a null compiler
    // counts as a failure even when the call reports success.
    if (!library->Resolve() || library->create(ORVANE_HLSL_ABI_VERSION, &library->compiler) != ORVANE_HLSL_OK ||
        library->compiler == nullptr) {
        char reason[128];
        std::snprintf(reason, sizeof(reason), "%s has no usable orvane_hlsl_create", Os::kShaderCompilerLibrary);
        Write_Reason(text, size, reason);
        return false;
    }
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t patch = 0;
    uint32_t layout = 0;
    library->version(&major, &minor, &patch, &layout);
    library->versionNumber = Hlsl_Compiler_Version_Number(major, minor, patch, layout);
    State().loaded = std::move(library);
    return true;
}

} // namespace

bool Load_Shader_Compiler_From(std::string_view folder, char* text, uint32_t size)
{
    std::lock_guard<std::mutex> hold(State().lock);
    // An already loaded library is kept without looking at folder, so a different folder has no
    // effect until after an unload.
    if (State().loaded)
        return true;
    // The folder, a '/', the file name and the terminator must fit a path.
    if (folder.empty() || folder.size() + 1 + sizeof(Os::kShaderCompilerLibrary) > PATH_MAX) {
        Write_Reason(text, size, "game directory not found");
        return false;
    }
    std::string path(folder);
    // A folder that already ends in '/' does not get a second one.
    if (path.back() != '/')
        path += '/';
    path += Os::kShaderCompilerLibrary;
    return Load_From_Path(path, text, size);
}

bool Load_Shader_Compiler(char* text, uint32_t size)
{
    return Load_Shader_Compiler_From(Os::programFolder(), text, size);
}

void Unload_Shader_Compiler()
{
    // Waits for a running compile to finish, because that call holds the same lock while it uses
    // the library.
    std::lock_guard<std::mutex> hold(State().lock);
    State().loaded.reset();
}

bool Is_Hlsl_Compiler_Loaded()
{
    std::lock_guard<std::mutex> hold(State().lock);
    return State().loaded != nullptr;
}

uint32_t Hlsl_Compiler_Version()
{
    std::lock_guard<std::mutex> hold(State().lock);
    return State().loaded ? State().loaded->versionNumber : 0;
}

uint32_t Hlsl_Compiler_Version_Number(uint32_t major, uint32_t minor, uint32_t patch, uint32_t layout)
{
    uint8_t bytes[16];
    const uint32_t parts[4] = {major, minor, patch, layout};
    // Index / 4 picks the number and index % 4 its byte, lowest first, so the hash input does not
    // depend on the machine's byte order. A major of 1 gives the bytes 1, 0, 0, 0.
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<uint8_t>(parts[i / 4] >> (8 * (i % 4)));
    const uint64_t hash = Fnv1a64(bytes, sizeof(bytes));
    const uint32_t number = static_cast<uint32_t>(hash >> 32) ^ static_cast<uint32_t>(hash);
    // 0 is kept to mean that no library is loaded.
    return number != 0 ? number : 1u;
}

// Looks at the first two characters alone, so "ps_4_0" and "ps_5_0" both become "ps_6_0", while
// "cs_5_0" is refused. The result is six characters and a NUL, which is exactly the array's size.
bool Translate_Shader_Target(const char* target, char (&profile)[7])
{
    // The empty string has to be refused here: strchr also finds the terminating NUL, so the next
    // test would let it through.
    if (target == nullptr || target[0] == '\0' || target[1] != 's')
        return false;
    if (std::strchr("vphd", target[0]) == nullptr)
        return false;
    std::snprintf(profile, sizeof(profile), "%cs_6_0", target[0]);
    return true;
}

// With the directory "shaders/post/", the name ".\Shaders\Post\common.hlsl" becomes "common.hlsl".
// The name must not be null; IncludeBridge::Open checks that before calling.
std::string Include_Name_For_Resolver(const char* name, std::string_view directory)
{
    std::string result(name, strnlen(name, INCLUDE_NAME_LIMIT));
    size_t start = 0;
    // Steps over two characters a time and erases once at the end, so "././a.hlsl" moves start to
    // 4. A leading "../" stays, as its second character is not a separator.
    while (result.size() - start >= 2 && result[start] == '.' &&
           (result[start + 1] == '/' || result[start + 1] == '\\'))
        start += 2;
    result.erase(0, start);
    auto same = [](char a, char b) {
        return (Os::isPathSeparator(a) && Os::isPathSeparator(b)) || Os::asciiLower(a) == Os::asciiLower(b);
    };
    // The length test comes first because std::equal reads as many characters from the name as the
    // directory has.
    if (!directory.empty() && result.size() >= directory.size() &&
        std::equal(directory.begin(), directory.end(), result.begin(), same))
        result.erase(0, directory.size());
    return result;
}

GpuBlob* New_Hlsl_Blob(const void* bytes, size_t size, bool text)
{
    return HlslBlob::Make(bytes, size, text);
}

HRESULT Compile_Hlsl_Shader(const void* source, size_t length, const char* sourceName, const GPU_SHADER_MACRO* defines,
                            GpuShaderInclude* include, const char* entryPoint, const char* target, uint32_t flags,
                            GpuBlob** code, GpuBlob** errors)
{
    // Both outputs are cleared before the first return, so the caller can test them after any
    // result.
    if (code != nullptr)
        *code = nullptr;
    if (errors != nullptr)
        *errors = nullptr;
    if (code == nullptr)
        return E_FAIL;
    // Held to the end, include callbacks made during the compile among them. An include resolver
    // must therefore not call back into functions here that take this lock, as the mutex is not
    // recursive.
    std::lock_guard<std::mutex> hold(State().lock);
    if (!State().loaded)
        return E_FAIL; // before the target: without a compiler nothing else is judged
    char profile[7];
    if (!Translate_Shader_Target(target, profile))
        return E_INVALIDARG;
    const HlslLibrary& library = *State().loaded;
    IncludeBridge bridge(include, sourceName);
    SourceRecord record(source, length, sourceName, defines, bridge);
    ResultHolder held{library};
    // Just the optimization bit is carried over; other bits in flags have no effect here.
    const uint32_t libraryFlags = (flags & HLSL_COMPILE_OPTIMIZATION_LEVEL3) != 0 ? ORVANE_HLSL_OPTIMIZE : 0;
    HRESULT status = library.compile(library.compiler, &record.source, entryPoint, profile, libraryFlags, &held.result);
    // Done before the status is looked at, so messages from a successful compile reach the caller
    // too. The blob is the caller's to release even when the function then fails.
    if (errors != nullptr && held.result.messagesLength != 0)
        *errors = New_Hlsl_Blob(held.result.messages, held.result.messagesLength, true);
    if (SUCCEEDED(status)) {
        // Success without any code is turned into a failure, so a success status comes with a code
        // blob.
        if (held.result.output == nullptr || held.result.outputSize == 0)
            return E_FAIL;
        *code = New_Hlsl_Blob(held.result.output, held.result.outputSize, false);
        if (*code == nullptr)
            return E_OUTOFMEMORY;
    }
    return status;
}

// Follows the same path as Compile_Hlsl_Shader without target, entry point or flags. The library's
// messages are freed unread, so a failure gives the caller only its status.
HRESULT Preprocess_Hlsl_Shader(const void* source, size_t length, const char* sourceName,
                               const GPU_SHADER_MACRO* defines, GpuShaderInclude* include, GpuBlob** text)
{
    if (text != nullptr)
        *text = nullptr;
    if (text == nullptr)
        return E_FAIL;

    std::lock_guard<std::mutex> hold(State().lock);
    if (!State().loaded)
        return E_FAIL;
    const HlslLibrary& library = *State().loaded;
    IncludeBridge bridge(include, sourceName);
    SourceRecord record(source, length, sourceName, defines, bridge);
    ResultHolder held{library};
    HRESULT status = library.preprocess(library.compiler, &record.source, &held.result);
    if (SUCCEEDED(status)) {
        // Unlike compiled code, an output of length 0 is accepted here: a source may preprocess to
        // nothing, and the blob then has size 0.
        if (held.result.output == nullptr)
            return E_FAIL;
        *text = New_Hlsl_Blob(held.result.output, held.result.outputSize, true);
        if (*text == nullptr)
            return E_OUTOFMEMORY;
    }
    return status;
}

bool Validate_Spirv(const uint32_t* words, size_t wordCount, char* text, uint32_t size)
{
    std::lock_guard<std::mutex> hold(State().lock);
    if (!State().loaded) {
        Write_Reason(text, size, "shader compiler not loaded");
        return false;
    }
    return State().loaded->validate(words, wordCount, text, size) == ORVANE_HLSL_OK;
}

} // namespace vkdev
