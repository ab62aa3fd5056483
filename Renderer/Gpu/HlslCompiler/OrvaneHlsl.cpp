// The run-time HLSL compiler library on the glslang HLSL front end (see OrvaneHlsl.h).

#include "Renderer/Gpu/HlslCompiler/OrvaneHlsl.h"

#include "Renderer/Gpu/HlslCompiler/HlslLayout.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv-tools/libspirv.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// C linkage keeps these names unmangled and default visibility exports them, since the loader
// looks each function up by its plain name.
#define ORVANE_HLSL_EXPORT extern "C" __attribute__((visibility("default")))

// Carries no compile state: the compile and preprocess entry points only test the handle for null,
// so nothing passes from one call to the next through it.
struct OrvaneHlslCompiler {
    int unused = 0;
};

namespace {

// glslang's own version numbering of the input; HLSL sources carry none.
constexpr int kDefaultVersion = 100;

// Register shifts of the Direct3D-compatible binding layout.
constexpr unsigned kConstantBufferShift = 0;
constexpr unsigned kTextureShift = orvane_hlsl::TEXTURE_BINDING_SHIFT;
// With these shifts register(t3) gets binding 16 + 3 = 19 and register(s2) gets 32 + 2 = 34. A t16
// would land on 32, the binding of s0, which is why Compile runs Check_Register_Ranges on the
// finished module.
constexpr unsigned kSamplerShift = orvane_hlsl::SAMPLER_BINDING_SHIFT;

// Shared by parse, link and preprocess, so that all three read the source under the same HLSL and
// Vulkan rules.
const EShMessages kMessages =
    static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl | EShMsgHlslOffsets);

// Forwards glslang's include requests to the caller's callbacks. The data stays with the caller
// until glslang releases the include.
class CallbackIncluder : public glslang::TShader::Includer {
public:
    explicit CallbackIncluder(const OrvaneHlslSource& source) : source(source) {}

    // Quoted and angle-bracket includes take the same path, and the including file's name and the
    // depth are dropped. The callback therefore sees only the name as written and cannot tell
    // which file asked for it.
    IncludeResult* includeLocal(const char* headerName, const char*, size_t) override { return Open(headerName); }
    IncludeResult* includeSystem(const char* headerName, const char*, size_t) override { return Open(headerName); }

    void releaseInclude(IncludeResult* result) override
    {
        if (result == nullptr)
            return;
        // The close call has to come before the delete, because the result object holds the
        // userData pointer that is handed back. A caller that needs no cleanup may leave
        // includeClose null.
        if (source.includeClose != nullptr)
            source.includeClose(source.includeContext, result->userData);
        delete result;
    }

private:
    IncludeResult* Open(const char* headerName)
    {
        // Without an open callback each include fails: a null result tells glslang that the header
        // was not found.
        if (source.includeOpen == nullptr || headerName == nullptr)
            return nullptr;
        const void* data = nullptr;
        uint32_t bytes = 0;
        if (source.includeOpen(source.includeContext, headerName, &data, &bytes) != 0 || data == nullptr)
            return nullptr;
        // userData keeps the caller's pointer for its close call.
        return new IncludeResult(headerName, static_cast<const char*>(data), bytes, const_cast<void*>(data));
    }

    // Held by reference, so the source must outlive the includer. Compile and Preprocess keep to
    // this by building the includer as a local of the call.
    const OrvaneHlslSource& source;
};

bool Stage_For_Profile(const char* profile, EShLanguage* stage)
{
    // The length test comes first, so profile + 1 stays inside the string even for an empty
    // profile. "ps_6_0" passes with the suffix "s_6_0" and "ps_5_1" fails on it, while "gs_6_0"
    // passes here and is turned down by the switch. On false, *stage is left as it was.
    if (profile == nullptr || std::strlen(profile) != 6 || std::strcmp(profile + 1, "s_6_0") != 0)
        return false;
    switch (profile[0]) {
    case 'v': *stage = EShLangVertex; return true;
    case 'p': *stage = EShLangFragment; return true;
    case 'h': *stage = EShLangTessControl; return true;
    case 'd': *stage = EShLangTessEvaluation; return true;
    default: return false;
    }
}

// "#define NAME VALUE" lines in order; a bare name is defined as 1, as a "-D NAME" switch does.
std::string Define_Preamble(const OrvaneHlslSource& source)
{
    std::string preamble;
    for (uint32_t i = 0; i < source.defineCount && source.defines != nullptr; ++i) {
        const OrvaneHlslDefine& define = source.defines[i];
        // A nameless entry is skipped, as it would produce a malformed #define line.
        if (define.name == nullptr || define.name[0] == '\0')
            continue;
        preamble += "#define ";
        preamble += define.name;
        preamble += ' ';
        // The entries {"LIGHTS", "4"} and {"FOG", null} give "#define LIGHTS 4" and "#define FOG
        // 1", each on its own line.
        preamble += (define.definition != nullptr && define.definition[0] != '\0') ? define.definition : "1";
        preamble += '\n';
    }
    return preamble;
}

// Copies text into a malloc block, which orvane_hlsl_free can release with free. The extra byte
// holds the NUL and is not counted in length. A failed allocation throws, and the catch in the
// calling entry point turns that into an error code.
char* Copy_Text(const std::string& text, size_t* length)
{
    *length = text.size();
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy == nullptr)
        throw std::bad_alloc();
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

// Messages become a result only when they hold more than white space.
void Set_Messages(const std::string& log, OrvaneHlslResult* result)
{
    if (log.find_first_not_of(" \t\r\n") == std::string::npos)
        return;
    result->messages = Copy_Text(log, &result->messagesLength);
}

// Undoes a partly filled result after an exception. Compile, for example, may already have stored
// its output when copying the messages throws. Fields still null are harmless to free.
void Clear_Result(OrvaneHlslResult* result)
{
    std::free(result->output);
    std::free(result->messages);
    *result = OrvaneHlslResult{};
}

// Puts the source into a shader object with everything both operations share.
void Prepare_Shader(glslang::TShader& shader, const std::string& preamble, const char* const* text, const int* length,
                    const char* const* name)
{
    // glslang keeps these pointers instead of copying the strings, and does the same with the
    // preamble. The text, length, name and preamble variables of the caller must therefore live
    // until parsing or preprocessing is done.
    shader.setStringsWithLengthsAndNames(text, length, name, 1);
    shader.setPreamble(preamble.c_str());
    shader.setEnvInput(glslang::EShSourceHlsl, shader.getStage(), glslang::EShClientVulkan, kDefaultVersion);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_3);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_6);
}

// The returned pointer is either the caller's own string or a literal, so nobody frees it.
const char* Source_Name(const OrvaneHlslSource& source)
{
    return (source.name != nullptr && source.name[0] != '\0') ? source.name : "shader.hlsl";
}

// Null text is accepted only with length 0. The upper limit is the largest int, because the length
// is cast to int for glslang, where a negative length would mean NUL-terminated text.
bool Valid_Source(const OrvaneHlslSource* source)
{
    return source != nullptr && (source->text != nullptr || source->length == 0) && source->length <= 0x7FFFFFFF;
}

// Runs parse, link, SPIR-V generation, register check and packing in that order, each only if the
// one before succeeded. The logs gather in one string and are stored on success too, so a result
// can hold both output and warnings.
int32_t Compile(const OrvaneHlslSource& source, const char* entryPoint, EShLanguage stage, uint32_t flags,
                OrvaneHlslResult* result)
{
    const std::string preamble = Define_Preamble(source);
    const char* text = source.text != nullptr ? source.text : "";
    const int length = static_cast<int>(source.length);
    const char* name = Source_Name(source);

    glslang::TShader shader(stage);
    Prepare_Shader(shader, preamble, &text, &length, &name);
    shader.setEntryPoint(entryPoint != nullptr && entryPoint[0] != '\0' ? entryPoint : "main");
    shader.setEnvTargetHlslFunctionality1();
    shader.setShiftBinding(glslang::EResUbo, kConstantBufferShift);
    shader.setShiftBinding(glslang::EResTexture, kTextureShift);
    shader.setShiftBinding(glslang::EResSampler, kSamplerShift);
    // Resources declared without a register get a free binding in mapIO.
    shader.setAutoMapBindings(true);
    shader.setDxPositionW(true);

    CallbackIncluder includer(source);
    std::string log;
    bool ok = shader.parse(GetDefaultResources(), kDefaultVersion, false, kMessages, includer);
    log += shader.getInfoLog();

    // Declared after the shader so that it is destroyed first: glslang requires a TProgram to go
    // before the TShader objects added to it.
    glslang::TProgram program;
    if (ok) {
        program.addShader(&shader);
        // The binding shifts and automatic bindings take effect in mapIO, which needs a linked
        // program and is skipped when linking fails.
        ok = program.link(kMessages) && program.mapIO();
        log += program.getInfoLog();
    }
    if (ok) {
        std::vector<uint32_t> words;
        spv::SpvBuildLogger logger;
        glslang::SpvOptions options;
        // The sense is inverted here: a set ORVANE_HLSL_OPTIMIZE bit clears disableOptimizer.
        options.disableOptimizer = (flags & ORVANE_HLSL_OPTIMIZE) == 0;
        glslang::GlslangToSpv(*program.getIntermediate(stage), words, &logger, &options);
        log += logger.getAllMessages();
        std::string layoutError;
        // Packing rewrites words in place, so the copy into the result must come after it. The
        // short circuit leaves layoutError with the reason of the first step that failed.
        if (words.empty()) {
            ok = false;
        } else if (!orvane_hlsl::Check_Register_Ranges(words, &layoutError) ||
                   !orvane_hlsl::Apply_Direct3D_Packing(words, &layoutError)) {
            log += std::string(Source_Name(source)) + ": " + layoutError + "\n";
            ok = false;
        } else {
            // A size in bytes, whereas orvane_hlsl_validate takes a word count: a module of 300
            // words reports 1200 here.
            result->outputSize = words.size() * sizeof(uint32_t);
            result->output = std::malloc(result->outputSize);
            if (result->output == nullptr)
                throw std::bad_alloc();
            std::memcpy(result->output, words.data(), result->outputSize);
        }
    }
    Set_Messages(log, result);
    return ok ? ORVANE_HLSL_OK : ORVANE_HLSL_E_FAIL;
}

int32_t Preprocess(const OrvaneHlslSource& source, OrvaneHlslResult* result)
{
    const std::string preamble = Define_Preamble(source);
    const char* text = source.text != nullptr ? source.text : "";
    const int length = static_cast<int>(source.length);
    const char* name = Source_Name(source);

    // A shader object needs some stage, and preprocessing takes no profile, so the vertex stage is
    // fixed.
    glslang::TShader shader(EShLangVertex);
    Prepare_Shader(shader, preamble, &text, &length, &name);
    CallbackIncluder includer(source);
    std::string output;
    const bool ok = shader.preprocess(GetDefaultResources(), kDefaultVersion, ENoProfile, false, false, kMessages,
                                      &output, includer);
    // Stored before the success test, so a failed run still hands its errors to the caller.
    Set_Messages(shader.getInfoLog(), result);
    if (!ok)
        return ORVANE_HLSL_E_FAIL;
    result->output = Copy_Text(output, &result->outputSize);
    return ORVANE_HLSL_OK;
}

} // namespace

ORVANE_HLSL_EXPORT int32_t orvane_hlsl_create(uint32_t abiVersion, OrvaneHlslCompiler** out)
{
    if (out == nullptr)
        return ORVANE_HLSL_E_INVALIDARG;
    *out = nullptr;
    if (abiVersion != ORVANE_HLSL_ABI_VERSION)
        return ORVANE_HLSL_E_INVALIDARG;
    // The non-throwing form is needed because no try block here would keep an exception from
    // crossing the C interface.
    OrvaneHlslCompiler* compiler = new (std::nothrow) OrvaneHlslCompiler;
    if (compiler == nullptr)
        return ORVANE_HLSL_E_OUTOFMEMORY;
    // Counted by glslang: every compiler object holds one initialisation.
    if (!glslang::InitializeProcess()) {
        // Deleted directly, not through orvane_hlsl_destroy, which would also give back an
        // initialisation that was never obtained.
        delete compiler;
        return ORVANE_HLSL_E_FAIL;
    }
    *out = compiler;
    return ORVANE_HLSL_OK;
}

// Gives back the glslang initialisation taken by orvane_hlsl_create, so it must run exactly once
// for each created object. Null is ignored.
ORVANE_HLSL_EXPORT void orvane_hlsl_destroy(OrvaneHlslCompiler* compiler)
{
    if (compiler == nullptr)
        return;
    glslang::FinalizeProcess();
    delete compiler;
}

// Overwrites result before checking the other arguments, without freeing what it held. A caller
// that reuses a result must first release its buffers. Any exception from Compile ends here,
// clears the result and is reported as out of memory.
ORVANE_HLSL_EXPORT int32_t orvane_hlsl_compile(OrvaneHlslCompiler* compiler, const OrvaneHlslSource* source,
                                               const char* entryPoint, const char* profile, uint32_t flags,
                                               OrvaneHlslResult* result)
{
    if (result == nullptr)
        return ORVANE_HLSL_E_INVALIDARG;
    *result = OrvaneHlslResult{};
    EShLanguage stage = EShLangVertex;
    if (compiler == nullptr || !Valid_Source(source) || !Stage_For_Profile(profile, &stage))
        return ORVANE_HLSL_E_INVALIDARG;
    try {
        return Compile(*source, entryPoint, stage, flags, result);
    } catch (...) {
        Clear_Result(result);
        return ORVANE_HLSL_E_OUTOFMEMORY;
    }
}

// Follows the same result and exception rules as orvane_hlsl_compile.
ORVANE_HLSL_EXPORT int32_t orvane_hlsl_preprocess(OrvaneHlslCompiler* compiler, const OrvaneHlslSource* source,
                                                  OrvaneHlslResult* result)
{
    if (result == nullptr)
        return ORVANE_HLSL_E_INVALIDARG;
    *result = OrvaneHlslResult{};
    if (compiler == nullptr || !Valid_Source(source))
        return ORVANE_HLSL_E_INVALIDARG;
    try {
        return Preprocess(*source, result);
    } catch (...) {
        Clear_Result(result);
        return ORVANE_HLSL_E_OUTOFMEMORY;
    }
}

// Needs no compiler object, and a caller may pass null for any number it does not want.
ORVANE_HLSL_EXPORT void orvane_hlsl_version(uint32_t* major, uint32_t* minor, uint32_t* patch, uint32_t* layout)
{
    const glslang::Version version = glslang::GetVersion();
    if (major != nullptr)
        *major = static_cast<uint32_t>(version.major);
    if (minor != nullptr)
        *minor = static_cast<uint32_t>(version.minor);
    if (patch != nullptr)
        *patch = static_cast<uint32_t>(version.patch);
    if (layout != nullptr)
        *layout = orvane_hlsl::LAYOUT_VERSION;
}

ORVANE_HLSL_EXPORT int32_t orvane_hlsl_validate(const uint32_t* words, size_t wordCount, char* message, size_t size)
{
    // Emptied up front, so a valid module leaves an empty string instead of the buffer's old
    // content.
    if (message != nullptr && size != 0)
        message[0] = '\0';
    if (words == nullptr || wordCount == 0) {
        if (message != nullptr && size != 0)
            std::snprintf(message, size, "%s", "empty module");
        return ORVANE_HLSL_E_FAIL;
    }
    try {
        std::string first;
        spvtools::SpirvTools tools(SPV_ENV_VULKAN_1_3);
        // Keeps only the first message. The lambda captures first by reference, which is why first
        // is declared before tools.
        tools.SetMessageConsumer([&first](spv_message_level_t, const char*, const spv_position_t&, const char* text) {
            if (first.empty() && text != nullptr)
                first = text;
        });
        // Constant buffers use Direct3D's packing, valid under the scalar block layout the device enables.
        spvtools::ValidatorOptions options;
        options.SetScalarBlockLayout(true);
        if (tools.Validate(words, wordCount, options))
            return ORVANE_HLSL_OK;
        if (message != nullptr && size != 0)
            std::snprintf(message, size, "%s", first.c_str());
        return ORVANE_HLSL_E_FAIL;
    } catch (...) {
        return ORVANE_HLSL_E_OUTOFMEMORY;
    }
}

// Serves both the output and the messages buffer of a result. Freeing inside the library pairs the
// call with the malloc that made the block. Null is allowed.
ORVANE_HLSL_EXPORT void orvane_hlsl_free(void* block)
{
    std::free(block);
}
