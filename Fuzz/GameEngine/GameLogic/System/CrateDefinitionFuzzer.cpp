// Crate definitions come with the data and with downloaded maps (their own "map.ini"): any text read
// as CrateData blocks, first as start-up definitions and then as a map's overrides, must end in a
// clean load or a reported error, never a crash; every template must be found by its own name, and
// the reset after the match must give back exactly the templates and values of the start-up load.
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/FileSystem/RAMFile.h"
#include "GameEngine/GameLogic/System/CrateSystem.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The sample science, so KillerScience lines read.
class FuzzCrateSciences : public DefinitionLookup {
public:
    const void* findByName(const AsciiString& name) const override
    {
        static const ScienceType science = 1;
        return std::strcmp(name.str(), "SCIENCE_Sample") == 0 ? &science : nullptr;
    }
};

void loadCrateText(const std::uint8_t* data, std::size_t size, INILoadMode mode)
{
    auto bytes = std::make_unique<char[]>(size + 1);
    if (size != 0)
        std::memcpy(bytes.get(), data, size);
    auto* file = new RAMFile;
    file->openFromBuffer("Crate.ini", std::move(bytes), size);
    INI ini(definitionBlockTable());
    try {
        ini.loadOpenFile(file, "Crate.ini", mode, nullptr);
    } catch (ErrorCode) {
    } catch (const INIException&) {
    }
}

// What a reset must give back: every template's name and values as the store answers them.
struct CrateSnapshot {
    std::vector<std::string> names;
    std::vector<float> chances;
    std::vector<std::size_t> rows;
    bool operator==(const CrateSnapshot&) const = default;
};

CrateSnapshot snapshotOf(const CrateSystem& crates, const std::vector<std::string>& names)
{
    CrateSnapshot shot;
    for (const std::string& name : names) {
        const CrateTemplate* crate = crates.findCrateTemplate(AsciiString(name.c_str()));
        if (crate == nullptr)
            continue;
        // The store compares whole names (a name is read up to a NUL byte, as here).
        if (std::strcmp(name.c_str(), crate->getName().str()) != 0)
            std::abort();
        shot.names.push_back(name);
        shot.chances.push_back(crate->values().creationChance);
        shot.rows.push_back(crate->values().crateObjects.size());
    }
    return shot;
}

// The names a block of the text could have given (every second token after a keyword).
std::vector<std::string> namesIn(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> names{"DefaultCrate"};
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (std::size_t at = text.find("CrateData"); at != std::string::npos; at = text.find("CrateData", at + 1)) {
        std::size_t start = at + 9;
        while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
            ++start;
        std::size_t end = start;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\r' && text[end] != '\n' &&
               text[end] != '=' && text[end] != ';')
            ++end;
        if (end > start)
            names.emplace_back(text.substr(start, end - start));
    }
    return names;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static NameKeyGenerator keys;
    TheNameKeyGenerator = &keys;
    static FuzzCrateSciences sciences;
    installDefinitionLookup(DefinitionKind::SCIENCE, &sciences);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CrateSystem crates;
    const std::vector<std::string> names = namesIn(data, size);
    loadCrateText(data, size, INI_LOAD_NORMAL);
    const CrateSnapshot startUp = snapshotOf(crates, names);
    const std::size_t count = crates.getTemplateCount();
    loadCrateText(data, size, INI_LOAD_OVERRIDE);
    (void)snapshotOf(crates, names);
    crates.reset();
    if (crates.getTemplateCount() != count || !(snapshotOf(crates, names) == startUp))
        std::abort();
    return 0;
}
