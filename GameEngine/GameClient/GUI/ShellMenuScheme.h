#pragma once
// Shell menu schemes: named sets of images and lines that decorate the menus. The shell owns the
// store and reads it at its init ("ShellMenuScheme" blocks with "ImagePart" and "LinePart"
// sub-blocks); one scheme is current at a time and the device draws it.
//
// Main thread only.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Common/System/GameType.h"

#include <memory>
#include <vector>

class Image;
class INI;

struct ShellMenuSchemeImage {
    ICoord2D position{0, 0};
    ICoord2D size{0, 0};
    AsciiString imageName;
    const Image* image = nullptr; // none: skipped when drawing
};

struct ShellMenuSchemeLine {
    ICoord2D startPosition{0, 0};
    ICoord2D endPosition{0, 0};
    int32_t width = 1;
    Color color = 0x00FFFFFFu;
};

struct ShellMenuScheme {
    AsciiString name;
    std::vector<ShellMenuSchemeImage> imageParts;
    std::vector<ShellMenuSchemeLine> lineParts;
};

class ShellMenuSchemeManager {
public:
    // Installs the block reader; `definitions` (null: reads nothing) reads the files at init.
    explicit ShellMenuSchemeManager(DefinitionLoader* definitions);
    ~ShellMenuSchemeManager();
    ShellMenuSchemeManager(const ShellMenuSchemeManager&) = delete;
    ShellMenuSchemeManager& operator=(const ShellMenuSchemeManager&) = delete;

    // "Data\INI\Default\ShellMenuScheme.ini", then "Data\INI\ShellMenuScheme.ini" (each when present).
    void init();
    // A new empty scheme of the name, appended; an earlier one of that name (case-sensitive) goes,
    // and when it was current no scheme is.
    ShellMenuScheme* newScheme(const AsciiString& name);
    // Empty: none current; a name no scheme has leaves the current one.
    void setShellMenuScheme(const AsciiString& name);
    const ShellMenuScheme* current() const { return m_current; }
    std::size_t schemeCount() const { return m_schemes.size(); }
    // The current scheme through TheDisplay: its images (alpha blended, no tint), then its lines.
    void draw() const;

    // "ShellMenuScheme <name>" with its sub-blocks.
    void readSchemeBlock(INI& ini);

private:
    DefinitionLoader* m_definitions;
    std::vector<std::unique_ptr<ShellMenuScheme>> m_schemes;
    ShellMenuScheme* m_current = nullptr;
};
