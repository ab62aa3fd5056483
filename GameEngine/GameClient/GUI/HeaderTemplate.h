#pragma once
// HeaderTemplateManager ("TheHeaderTemplateManager"): named fonts for layout scripts, read from the
// language's "Data\<language>\HeaderTemplate.ini" ("HeaderTemplate <name>" blocks: Font, Point,
// Bold; a later block of a name fills the same template). Every template's font is taken from the
// font library at its point size scaled for the screen (GlobalLanguage::scaledPointSize), again
// after each resolution change; fonts already handed out stay valid (the library keeps them).
//
// Template names are matched exactly (with case). While the manager exists it reads the blocks. A
// language without the file has no templates.
//
// Main thread only.

#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class GameFont;
class INI;

struct HeaderTemplate {
    GameFont* font = nullptr; // made by populateGameFonts
    AsciiString name;
    AsciiString fontName;
    int32_t point = 0;
    bool bold = false;

    static const FieldParse* getFieldParse();
};

class HeaderTemplateManager : public SubsystemInterface {
public:
    // Reads through `definitions` (null: reads nothing) the file of the language `languageName`
    // gives (null or empty: no file). Installs the block reader.
    HeaderTemplateManager(DefinitionLoader* definitions, std::function<std::string()> languageName);
    // Forgets the fonts and frees the templates; removes the block reader.
    ~HeaderTemplateManager() override;

    // Reads the language's file, then makes the fonts.
    void init() override;
    // Every template, in the order of first definition, gets the library's font of its name, its
    // scaled point size and its boldness (none without a font library).
    void populateGameFonts();
    void onResolutionChanged() { populateGameFonts(); }

    HeaderTemplate* findHeaderTemplate(const AsciiString& name) const;
    // The template's font; null when no template has the name.
    GameFont* getFontFromTemplate(const AsciiString& name) const;
    std::size_t templateCount() const { return m_templates.size(); }

    // "HeaderTemplate <name>": the template of that name, else a new one appended, takes the fields.
    void readHeaderTemplateBlock(INI& ini);

private:
    DefinitionLoader* m_definitions;
    std::function<std::string()> m_languageName;
    std::vector<std::unique_ptr<HeaderTemplate>> m_templates;
};
