#pragma once
// The engine's subsystems and the list that owns them.
//
// Every engine subsystem derives from SubsystemInterface. The engine creates them in its fixed
// start-up order and hands each to the SubsystemList, which initialises it, reads its definition
// files, runs the post-load steps in creation order, resets in reverse creation order and deletes
// the subsystems in reverse creation order at shutdown.

#include "GameEngine/Common/System/AsciiString.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Xfer;

class SubsystemInterface {
public:
    SubsystemInterface() = default;
    virtual ~SubsystemInterface(); // releases the name
    SubsystemInterface(const SubsystemInterface&) = delete;
    SubsystemInterface& operator=(const SubsystemInterface&) = delete;

    // Virtual operations in this order; each does nothing unless the subsystem overrides it.
    virtual void init() {}
    // Runs once after every start-up definition file has been read.
    virtual void postProcessLoad() {}
    // Returns the subsystem to its empty state between games.
    virtual void reset() {}
    // Once per engine update (for the subsystems the engine update names).
    virtual void update() {}
    virtual void draw() {}

    // The subsystem name ("TheGameLogic"); empty until the list names it.
    const AsciiString& getName() const { return m_name; }
    void setName(const AsciiString& name) { m_name = name; }

private:
    AsciiString m_name;
};

// How a definition file is read. The definition reader owns the meaning; the engine reads every
// start-up file in mode Overwrite through one checksum transfer.
enum class DefinitionLoadMode : int { Overwrite = 1, CreateOverrides = 2, MultipleFiles = 3 };

// The definition reader as the engine frame sees it; the reader installs an implementation.
// Paths are game paths with backslashes ("Data\INI\GameData.ini").
class DefinitionLoader {
public:
    virtual ~DefinitionLoader() = default;
    virtual void loadFile(std::string_view path, DefinitionLoadMode mode, Xfer* crc) = 0;
    virtual void loadDirectory(std::string_view folder, DefinitionLoadMode mode, Xfer* crc) = 0;
    // Whether the game file system holds the file (for files read only when present).
    virtual bool fileExists(std::string_view path) = 0;
};

// The definition files a subsystem reads after its init; null or empty entries are skipped.
struct DefinitionFiles {
    const char* defaultFile = nullptr; // "Data\INI\Default\X.ini"
    const char* normalFile = nullptr;  // "Data\INI\X.ini"
    const char* folder = nullptr;      // "Data\INI\Object"
};

class SubsystemList {
public:
    SubsystemList() = default;
    ~SubsystemList(); // shutdown()
    SubsystemList(const SubsystemList&) = delete;
    SubsystemList& operator=(const SubsystemList&) = delete;

    // The reader of definition files (null: files are not read). Must outlive its installation.
    void setDefinitionLoader(DefinitionLoader* loader) { m_loader = loader; }
    DefinitionLoader* definitionLoader() const { return m_loader; }

    // Takes the subsystem, names it, calls init, then reads (each when given) the default file, the
    // normal file and the folder in load mode Overwrite through `crc`. Returns the subsystem. A
    // null subsystem is ignored (returns null). When init or a file throws, the subsystem stays in
    // the list (so shutdown deletes it) and the exception passes on.
    SubsystemInterface* initSubsystem(std::unique_ptr<SubsystemInterface> subsystem, const char* name,
                                      const DefinitionFiles& files, Xfer* crc);

    template <typename T>
    T* initSubsystem(std::unique_ptr<T> subsystem, const char* name, const DefinitionFiles& files, Xfer* crc)
    {
        T* raw = subsystem.get();
        initSubsystem(std::unique_ptr<SubsystemInterface>(std::move(subsystem)), name, files, crc);
        return raw;
    }

    // Post-load steps in creation order.
    void postProcessLoadAll();
    // Resets in reverse creation order.
    void resetAll();
    // Deletes every subsystem in reverse creation order.
    void shutdown();

    std::size_t size() const { return m_subsystems.size(); }
    // The subsystem of that name, or null.
    SubsystemInterface* find(std::string_view name) const;

private:
    DefinitionLoader* m_loader = nullptr;
    std::vector<std::unique_ptr<SubsystemInterface>> m_subsystems; // creation order
};
