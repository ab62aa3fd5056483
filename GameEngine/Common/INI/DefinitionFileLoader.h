#pragma once
// The engine's reader of definition files (DefinitionLoader) over the INI reader and
// TheFileSystem, with the definition block table installed. Also the makers of the definition
// stores of the engine's start-up order that live in this folder.

#include "GameEngine/Common/StartUpOrder.h"
#include "GameEngine/Common/SubsystemInterface.h"

#include <memory>

class INIDefinitionLoader final : public DefinitionLoader {
public:
    // Installs the definition block table (TheINIBlockTable).
    INIDefinitionLoader();

    void loadFile(std::string_view path, DefinitionLoadMode mode, Xfer* crc) override;
    void loadDirectory(std::string_view folder, DefinitionLoadMode mode, Xfer* crc) override;
    bool fileExists(std::string_view path) override;
};

// The global data, multiplayer settings, terrain types and road collection for their start-up
// steps; null for every other step.
std::unique_ptr<SubsystemInterface> createDefinitionStore(StartUpStep step);
