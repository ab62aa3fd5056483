/*
 * Keeps a list of named font templates filled from INI blocks and turns each into a font from the
 * font library. The constructor registers the block reader, init() loads the language's file
 * through it, and populateGameFonts() then resolves the fonts. Lookups by name read the same list.
 */
#include "GameEngine/GameClient/GUI/HeaderTemplate.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionStoreRegistration.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GameFont.h"
#include "GameEngine/GameClient/GlobalLanguage.h"

#include <cstddef>
#include <utility>

namespace {

// The store pointer is the manager that the constructor registered, handed back untyped.
void readHeaderTemplate(INI& ini, void* store)
{
    static_cast<HeaderTemplateManager*>(store)->readHeaderTemplateBlock(ini);
}

} // namespace

const FieldParse* HeaderTemplate::getFieldParse()
{
    static const FieldParse table[] = {
        {"Font", INI::parseQuotedString, nullptr, offsetof(HeaderTemplate, fontName)},
        {"Point", INI::parseInt, nullptr, offsetof(HeaderTemplate, point)},
        {"Bold", INI::parseBool, nullptr, offsetof(HeaderTemplate, bold)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

HeaderTemplateManager::HeaderTemplateManager(DefinitionLoader* definitions, std::function<std::string()> languageName)
    : m_definitions(definitions), m_languageName(std::move(languageName))
{
    installDefinitionStore(this, {{"HeaderTemplate", &readHeaderTemplate}});
}

HeaderTemplateManager::~HeaderTemplateManager()
{
    removeDefinitionStore(this, {"HeaderTemplate"});
    // The pointers are dropped, not freed, because the font library keeps the fonts.
    for (const auto& entry : m_templates)
        entry->font = nullptr;
}

void HeaderTemplateManager::init()
{
    const std::string language = m_languageName ? m_languageName() : std::string();
    if (m_definitions != nullptr && !language.empty()) {
        const std::string path = "Data\\" + language + "\\HeaderTemplate.ini";
        if (m_definitions->fileExists(path))
            m_definitions->loadFile(path, DefinitionLoadMode::Overwrite, nullptr);
    }
    // Has to follow the load: reading a block sets only the description, so a new template's font
    // stays null until this runs.
    populateGameFonts();
}

void HeaderTemplateManager::populateGameFonts()
{
    for (const auto& entry : m_templates) {
        // Scales from the unscaled size in the template, which is never overwritten, so repeated
        // resolution changes do not compound.
        const int32_t point =
            TheGlobalLanguageData != nullptr ? TheGlobalLanguageData->scaledPointSize(entry->point) : entry->point;
        entry->font =
            TheFontLibrary != nullptr ? TheFontLibrary->findOrLoadFont(entry->fontName, point, entry->bold) : nullptr;
    }
}

HeaderTemplate* HeaderTemplateManager::findHeaderTemplate(const AsciiString& name) const
{
    for (const auto& entry : m_templates)
        if (entry->name == name)
            return entry.get();
    return nullptr;
}

GameFont* HeaderTemplateManager::getFontFromTemplate(const AsciiString& name) const
{
    const HeaderTemplate* found = findHeaderTemplate(name);
    // Null also when the template exists but has no font yet.
    return found != nullptr ? found->font : nullptr;
}

void HeaderTemplateManager::readHeaderTemplateBlock(INI& ini)
{
    const AsciiString name = ini.nextToken();
    HeaderTemplate* entry = findHeaderTemplate(name);
    if (entry == nullptr) {
        // Each template is its own allocation, so pointers from findHeaderTemplate() survive
        // growth of the vector.
        m_templates.push_back(std::make_unique<HeaderTemplate>());
        entry = m_templates.back().get();
        entry->name = name;
    }
    // A repeated name reuses its entry, so fields the later block leaves out keep their earlier
    // values.
    ini.parseFields(entry, HeaderTemplate::getFieldParse());
}
