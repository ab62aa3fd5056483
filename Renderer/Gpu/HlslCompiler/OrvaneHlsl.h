#pragma once
/* The C interface of the run-time HLSL compiler library (liborvane_hlsl.so, next to the programs).
 *
 * The library turns shader model 6 HLSL (vs/ps/hs/ds) into SPIR-V 1.6 for Vulkan 1.3 with
 * Direct3D-compatible layouts:
 *   - constant buffers keep their b register numbers as bindings, textures (t) are moved up by 16 and
 *     samplers (s) by 32, in every descriptor set;
 *   - constant-buffer members follow Direct3D's packing rules (16-byte registers, nothing padded after
 *     the last element of an array, matrix or struct); the modules need the scalar block layout
 *     feature, and orvane_hlsl_validate validates with it;
 *   - SV_Position.w read by a pixel shader is 1/w, as under Direct3D;
 *   - every stage input and output carries its HLSL semantic as a UserSemantic decoration.
 *
 * Contract:
 *   - Results are 0 on success or HRESULT-style failure codes (ORVANE_HLSL_E_*); nothing throws.
 *   - Calls on one compiler object are not concurrent: the caller serialises them.
 *   - Output and message buffers are allocated here and freed with orvane_hlsl_free.
 *   - The loader resolves every function below by name; a library missing one is not usable.
 */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Interface revision a caller asks for in orvane_hlsl_create. */
#define ORVANE_HLSL_ABI_VERSION 2u

#define ORVANE_HLSL_OK 0
#define ORVANE_HLSL_E_FAIL ((int32_t)0x80004005)
#define ORVANE_HLSL_E_INVALIDARG ((int32_t)0x80070057)
#define ORVANE_HLSL_E_OUTOFMEMORY ((int32_t)0x8007000E)

/* orvane_hlsl_compile flags. */
#define ORVANE_HLSL_OPTIMIZE 1u /* run the SPIR-V optimizer (legalisation included); off: none */

typedef struct OrvaneHlslCompiler OrvaneHlslCompiler;

/* One preprocessor definition. A null or empty definition defines the bare name (as 1). */
typedef struct OrvaneHlslDefine {
    const char* name;
    const char* definition;
} OrvaneHlslDefine;

/* Include resolution. open answers 0 with the file's bytes for the name exactly as the source wrote
 * it (any "./" or folder handling is the caller's); close is called once for every successful open,
 * after the compiler has taken its own copy. */
typedef int32_t (*OrvaneHlslIncludeOpen)(void* context, const char* name, const void** data, uint32_t* bytes);
typedef void (*OrvaneHlslIncludeClose)(void* context, const void* data);

typedef struct OrvaneHlslSource {
    const char* text; /* not NUL-terminated: length bytes */
    size_t length;
    const char* name; /* for messages; null or empty: "shader.hlsl" */
    const OrvaneHlslDefine* defines;
    uint32_t defineCount;
    OrvaneHlslIncludeOpen includeOpen; /* null: every include fails */
    OrvaneHlslIncludeClose includeClose;
    void* includeContext;
} OrvaneHlslSource;

typedef struct OrvaneHlslResult {
    void* output;          /* SPIR-V words (compile) or preprocessed text (preprocess); null when none */
    size_t outputSize;     /* bytes; a text is followed by one NUL byte not counted here */
    char* messages;        /* errors and warnings, NUL-terminated; null when there are none */
    size_t messagesLength; /* characters, without the NUL */
} OrvaneHlslResult;

/* Creates a compiler object; ORVANE_HLSL_E_INVALIDARG for another ABI version. */
int32_t orvane_hlsl_create(uint32_t abiVersion, OrvaneHlslCompiler** out);
void orvane_hlsl_destroy(OrvaneHlslCompiler* compiler);

/* profile: "vs_6_0", "ps_6_0", "hs_6_0" or "ds_6_0" (any other: ORVANE_HLSL_E_INVALIDARG);
 * entryPoint null or empty: "main". The result is cleared first; messages are filled on failure too. */
int32_t orvane_hlsl_compile(OrvaneHlslCompiler* compiler, const OrvaneHlslSource* source, const char* entryPoint,
                            const char* profile, uint32_t flags, OrvaneHlslResult* result);

/* The source with definitions applied and includes expanded. */
int32_t orvane_hlsl_preprocess(OrvaneHlslCompiler* compiler, const OrvaneHlslSource* source, OrvaneHlslResult* result);

/* Everything besides the source that decides the output: the front end's full version and the
 * version of this library's own layout passes over its SPIR-V (register check, Direct3D packing), which
 * is raised with every change of what they write. */
void orvane_hlsl_version(uint32_t* major, uint32_t* minor, uint32_t* patch, uint32_t* layout);

/* Full validation of a SPIR-V module for Vulkan 1.3. 0 when valid; else ORVANE_HLSL_E_FAIL and the
 * first message (cut to size - 1 characters) in message when message is non-null and size non-zero. */
int32_t orvane_hlsl_validate(const uint32_t* words, size_t wordCount, char* message, size_t size);

void orvane_hlsl_free(void* block);

#ifdef __cplusplus
}
#endif
