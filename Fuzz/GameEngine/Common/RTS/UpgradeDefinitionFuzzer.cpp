// Upgrade blocks come with the definitions and with downloaded maps: any text read as a definition
// file by the upgrade centre must end in a clean load or a reported error, never a crash, and leave
// the centre consistent: at most 128 templates, each with exactly one bit of its own, each found by
// its name and its key.
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/INI/INIException.h"
#include "GameEngine/Common/RTS/Upgrade.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/FileSystem/RAMFile.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

void loadText(const std::uint8_t* data, std::size_t size)
{
    auto bytes = std::make_unique<char[]>(size + 1);
    if (size != 0)
        std::memcpy(bytes.get(), data, size);
    auto* file = new RAMFile;
    file->openFromBuffer("Upgrade.ini", std::move(bytes), size);
    INI ini(definitionBlockTable());
    try {
        ini.loadOpenFile(file, "Upgrade.ini", INI_LOAD_NORMAL, nullptr);
    } catch (ErrorCode) {
    } catch (const INIException&) {
    }
}

void check(const UpgradeCenter& centre)
{
    if (centre.templateCount() > UpgradeCenter::MAX_TEMPLATES)
        std::abort();
    UpgradeMaskType seen;
    for (int32_t index = 0; index < centre.templateCount(); ++index) {
        const UpgradeTemplate* upgrade = centre.templateAt(index);
        const UpgradeMaskType& mask = upgrade->getUpgradeMask();
        if (std::popcount(mask.words[0]) + std::popcount(mask.words[1]) != 1 || (seen.words[0] & mask.words[0]) != 0 ||
            (seen.words[1] & mask.words[1]) != 0)
            std::abort();
        seen |= mask;
        if (upgrade->getUpgradeType() != UPGRADE_TYPE_PLAYER && upgrade->getUpgradeType() != UPGRADE_TYPE_OBJECT)
            std::abort();
        if (centre.findUpgradeByKey(upgrade->getUpgradeNameKey()) == nullptr)
            std::abort();
        (void)upgrade->calcTimeToBuild(false);
    }
}

} // namespace

// The name keys live for the whole run (as in the program, keys are only ever added); the centre,
// which is all an input changes, is made anew for each input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static NameKeyGenerator keys;
    TheNameKeyGenerator = &keys;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    UpgradeCenter centre;
    centre.init();
    loadText(data, size);
    check(centre);
    loadText(data, size); // the same blocks again change the templates they name
    check(centre);
    return 0;
}
