#pragma once
// The platform engine: the factory operations of the platform's subsystems, the definition reader
// with the definition stores and their shared checksum, the content mounting and archive prefetch
// of the file system, and the main window's message handling. Window messages come from SDL through the message pump as Win32-numbered
// messages (Platform/Os/WindowMessages.h) and go to mainWindowProc.

#include "GameEngine/Common/GameEngine.h"
#include "GameEngine/Common/INI/DefinitionFileLoader.h"
#include "GameEngine/Common/INI/WaterSettings.h"
#include "GameEngine/Settings/XferCRC.h"
#include "Platform/Os/MessagePump.h"

struct SDL_Window;

class Win32GameEngine : public GameEngine {
public:
    // `window` may be null (no window could be made): the engine then runs headless.
    explicit Win32GameEngine(SDL_Window* window);
    ~Win32GameEngine() override;

    void pumpWindowMessages() override;
    // The subsystems' reset (the global data drops its overrides there), and the water settings'
    // overrides with it.
    void reset() override;
    bool isAppActive() override { return m_active; }

    // The main window's procedure; its answer is the message result.
    int64_t mainWindowProc(const Os::WindowMessage& message);

    // The time of the message being dispatched (32-bit ms); 0 outside dispatching.
    uint32_t messageTime() const { return m_pump.messageTime(); }

    // The water looks and transparency of the definitions (the terrain renderer reads them).
    const WaterSettings& waterSettings() const { return m_water; }

    // Queues a message as if the window had received it (tests and the window system's own posts).
    void postWindowMessage(const Os::WindowMessage& message) { m_pump.post(message); }

protected:
    // The definition stores of this engine (global data, multiplayer settings, terrain types,
    // roads), then the platform factories below. A new global data takes its settings from
    // settingValue before its files are read.
    std::unique_ptr<SubsystemInterface> createSubsystem(StartUpStep step) override;
    DefinitionLoader* definitionLoader() override { return &m_definitions; }
    // The one checksum every start-up definition line goes through.
    Xfer* definitionChecksum() override { return &m_definitionChecksum; }
    // The global data once it exists, else the engine's own record.
    CommandLineTarget* commandLineTarget() override;
    // The checksum of the start-up definitions becomes the global data's game data CRC.
    void storeGameDataChecksum() override;
    // The local file system (with the facade TheFileSystem) over the working folder.
    std::unique_ptr<SubsystemInterface> createLocalFileSystem() override;
    // The archive file system; its init mounts the *.big archives of the working folder.
    std::unique_ptr<SubsystemInterface> createArchiveFileSystem() override;
    // The module registry (Y3DModuleFactory), installed as TheModuleFactory while it exists.
    std::unique_ptr<SubsystemInterface> createModuleFactory() override;
    // Mounts the active mods ("Mods.Active", which "-mod" overrides) and, when "-dateiIndexAusgeben"
    // names a file, writes the file index there.
    void mountContent() override;
    // Starts reading the archives ahead unless "System.PrefetchArchives" is "no".
    void startArchivePrefetch() override;

private:
    INIDefinitionLoader m_definitions; // installs the definition block table
    XferCRC m_definitionChecksum;
    WaterSettings m_water; // reader of the WaterSet and WaterTransparency blocks
    Os::MessagePump m_pump;
    bool m_active = true;
};
