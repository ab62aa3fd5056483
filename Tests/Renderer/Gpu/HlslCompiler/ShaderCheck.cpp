// The shader check: compiles every row of the variant table for one shader file with the run-time
// compiler, as the Vulkan back end does, and runs spirv-val for Vulkan 1.3 over the module as compiled
// and as the back end rewrites it for its stage. Exit code 0 when every row passes.
//
//   HlslShaderCheck <spirv-val program> <variant table> <shader file>
//   HlslShaderCheck <spirv-val program> --render-core <shader folder> <shader file>
//
// Table rows: a file relative to the table's folder, a target, then NAME or NAME=VALUE definitions;
// lines starting with '#' and empty lines are skipped. With --render-core the rows are the render
// core's own table of every shader it can request, read from its shader folder.

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/Os/Processes.h"
#include "Renderer/Gpu/GpuRef.h"
#include "Renderer/Gpu/Vulkan/VulkanHlslCompiler.h"
#include "Renderer/Gpu/Vulkan/VulkanSpirv.h"
#include "Renderer/YY3D2/Common/ShaderRecords.h"
#include "Tests/Renderer/Gpu/HlslCompiler/FixtureShaderInclude.h"

namespace {

// One compile to check. names and values run in parallel: entry i of both makes one definition,
// and a definition without a value has an empty string in values.
struct VariantRow {
    std::string file;
    std::string target;
    std::vector<std::string> names;
    std::vector<std::string> values;
};

// Collects the table rows of one shader file, in table order. A table that cannot be opened yields
// no rows, which main reports as a failure.
std::vector<VariantRow> Rows_For_File(const std::string& tablePath, const std::string& file)
{
    std::vector<VariantRow> rows;
    std::ifstream table(tablePath);
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        VariantRow row;
        // The order of the tests matters: the first character is looked at only after a field was
        // read, so it exists. A row that names the file but has no target is skipped as well.
        if (!(fields >> row.file) || row.file[0] == '#' || row.file != file || !(fields >> row.target))
            continue;
        for (std::string define; fields >> define;) {
            // Splits at the first '=': "A=1=2" gives the name A and the value "1=2". Without an
            // '=' the position is npos, and substr then takes the whole word as the name.
            const size_t equals = define.find('=');
            row.names.push_back(define.substr(0, equals));
            row.values.push_back(equals == std::string::npos ? std::string() : define.substr(equals + 1));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Gives the same row form as Rows_For_File, so that Check_Row need not know which table a row came
// from.
std::vector<VariantRow> Render_Core_Rows_For_File(const std::string& file)
{
    std::vector<VariantRow> rows;
    for (const ShaderVariant& variant : Shader_Variants()) {
        if (variant.file != file)
            continue;
        VariantRow row{variant.file, variant.target, {}, {}};
        for (const auto& [name, value] : variant.defines) {
            row.names.push_back(name);
            row.values.push_back(value);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Picks the stage from the target's first letter, with vertex for every letter not listed.
// Check_Row asks only after the compile succeeded, so targets the compiler refuses do not get
// here.
uint32_t Stage_Index(const std::string& target)
{
    switch (target[0]) {
    case 'p': return vkdev::SHADER_STAGE_PIXEL;
    case 'h': return vkdev::SHADER_STAGE_HULL;
    case 'd': return vkdev::SHADER_STAGE_DOMAIN;
    default: return vkdev::SHADER_STAGE_VERTEX;
    }
}

// Writes the words to a file of the folder and runs spirv-val over it; true when it passes.
bool Run_Spirv_Val(const std::string& validator, const std::string& folder, const std::vector<uint32_t>& words,
                   const std::string& label)
{
    const std::string path = folder + "/module.spv";
    {
        // The inner block closes the stream, and so flushes it, before the validator opens the
        // file. Every module reuses this path; truncating keeps the tail of a longer earlier
        // module out of the file.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(words.data()), static_cast<std::streamsize>(words.size() * 4));
        if (!out) {
            std::printf("  %s: cannot write %s\n", label.c_str(), path.c_str());
            return false;
        }
    }
    std::string error;
    const std::optional<int> process =
        Os::spawnProcess(validator, {"spirv-val", "--target-env", "vulkan1.3", "--scalar-block-layout", path}, &error);
    if (!process) {
        std::printf("  %s: spirv-val not started: %s\n", label.c_str(), error.c_str());
        return false;
    }
    const int status = Os::waitForProcess(*process);
    if (status != 0)
        std::printf("  %s: spirv-val failed (exit %d)\n", label.c_str(), status);
    return status == 0;
}

// Checks one row: compile, validate the words, let the reflection rewrite them, validate again. A
// missing file or a failed compile ends the row early; after that both validations are attempted
// so that one run shows all messages.
bool Check_Row(const std::string& validator, const VariantRow& row, const std::string& folder,
               const std::string& scratch)
{
    // The label repeats the form of a table row, such as "a.hlsl vs_4_0 FLAG VALUE=7".
    std::string label = row.file + " " + row.target;
    for (size_t i = 0; i < row.names.size(); ++i)
        label += " " + row.names[i] + (row.values[i].empty() ? "" : "=" + row.values[i]);

    FixtureShaderInclude include(folder);
    std::string source;
    if (!include.Read(row.file, &source)) {
        std::printf("FAIL %s: file not found\n", label.c_str());
        return false;
    }
    std::vector<GPU_SHADER_MACRO> defines;
    // The macros only point into the strings of the row, which must stay unchanged until the
    // compile returns.
    for (size_t i = 0; i < row.names.size(); ++i)
        defines.push_back({row.names[i].c_str(), row.values[i].c_str()});
    defines.push_back({nullptr, nullptr});

    GpuRef<GpuBlob> code;
    GpuRef<GpuBlob> errors;
    // The "shaders/" prefix gives the source a folder, so an include written as "shaders/x.hlsl"
    // is asked of the resolver as "x.hlsl" and found in the folder itself.
    const std::string sourceName = "shaders/" + row.file;
    const HRESULT result = vkdev::Compile_Hlsl_Shader(
        source.data(), source.size(), sourceName.c_str(), defines.data(), &include, "main", row.target.c_str(),
        vkdev::HLSL_COMPILE_OPTIMIZATION_LEVEL3, code.Put(), errors.Put());
    // Messages are printed for successful compiles too. Printing with %s relies on the terminator
    // that follows the blob's text.
    if (errors)
        std::printf("%s\n", static_cast<const char*>(errors->GetBufferPointer()));
    if (FAILED(result) || !code) {
        std::printf("FAIL %s: compile result 0x%08x\n", label.c_str(), static_cast<unsigned>(result));
        return false;
    }
    const auto* first = static_cast<const uint32_t*>(code->GetBufferPointer());
    // A copy is needed because ReflectSpirv changes the words in place.
    std::vector<uint32_t> words(first, first + code->GetBufferSize() / 4);
    bool ok = Run_Spirv_Val(validator, scratch, words, label + " (compiled)");
    vkdev::SpirvReflection reflection;
    if (!vkdev::ReflectSpirv(words, Stage_Index(row.target), &reflection)) {
        std::printf("  %s: the back end's reflection rejects the module\n", label.c_str());
        ok = false;
    } else {
        // The call stands before "&& ok" so that it runs even when the first validation failed,
        // while that failure is still kept.
        ok = Run_Spirv_Val(validator, scratch, words, label + " (rewritten)") && ok;
    }
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", label.c_str());
    return ok;
}

} // namespace

// Returns 2 for wrong arguments, 1 when the setup or any row fails, and 0 when all rows pass.
int main(int argc, char** argv)
{
    const bool renderCore = argc == 5 && std::string(argv[2]) == "--render-core";
    if (argc != 4 && !renderCore) {
        std::fprintf(stderr,
                     "usage: %s <spirv-val program> <variant table> <shader file>\n"
                     "       %s <spirv-val program> --render-core <shader folder> <shader file>\n",
                     argv[0], argv[0]);
        return 2;
    }
    const std::string validator = argv[1];
    const std::string table = renderCore ? "the render core's table" : argv[2];
    const std::string file = argv[renderCore ? 4 : 3];
    // Shader files are read relative to the table: "a/b/table.txt" gives "a/b", and a bare file
    // name gives ".". In render-core mode table is only wording for the message below, and the
    // folder comes from the command line.
    const size_t slash = table.find_last_of('/');
    const std::string folder = renderCore ? argv[3] : slash == std::string::npos ? "." : table.substr(0, slash);
    const std::vector<VariantRow> rows = renderCore ? Render_Core_Rows_For_File(file) : Rows_For_File(table, file);
    // A shader without rows is a failure, so a file forgotten in the table cannot count as
    // checked.
    if (rows.empty()) {
        std::printf("no rows for %s in %s\n", file.c_str(), table.c_str());
        return 1;
    }
    char reason[256] = {};
    if (!vkdev::Load_Shader_Compiler(reason, sizeof(reason))) {
        std::printf("compiler not loaded: %s\n", reason);
        return 1;
    }
    // mkdtemp replaces the X characters in place, so this must be a writable array. scratch points
    // into it.
    char scratchTemplate[] = "/tmp/orvane-shader-check-XXXXXX";
    const char* scratch = mkdtemp(scratchTemplate);
    if (scratch == nullptr) {
        std::printf("no scratch folder\n");
        return 1;
    }
    int passed = 0;
    int failed = 0;
    // The conditional selects which of the two counters is increased. No row stops the loop, so
    // every variant is reported.
    for (const VariantRow& row : rows)
        (Check_Row(validator, row, folder, scratch) ? passed : failed) += 1;
    // rmdir removes only an empty folder, so the one file the checks write there has to go first.
    std::remove((std::string(scratch) + "/module.spv").c_str());
    rmdir(scratch);
    vkdev::Unload_Shader_Compiler();
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
