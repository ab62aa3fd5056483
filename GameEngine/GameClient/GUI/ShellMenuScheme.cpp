/*
 * Reads named menu decorations from definition files and draws the current one. The constructor
 * registers the block reader, so init can load the files; each block makes a fresh scheme, and its
 * sub-blocks append images and lines to it in file order. The current scheme is a plain pointer
 * into the manager's own list, so replacing a scheme has to clear it.
 */
#include "GameEngine/GameClient/GUI/ShellMenuScheme.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionStoreRegistration.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"

#include <cstddef>

namespace {

void readScheme(INI& ini, void* store)
{
    static_cast<ShellMenuSchemeManager*>(store)->readSchemeBlock(ini);
}

// The offsets count from the start of the part, not the scheme, so this table may only be used
// with a ShellMenuSchemeImage. The row of nulls ends the table.
const FieldParse ImagePartFields[] = {
    {"Position", INI::parseIntCoord2D, nullptr, offsetof(ShellMenuSchemeImage, position)},
    {"Size", INI::parseIntCoord2D, nullptr, offsetof(ShellMenuSchemeImage, size)},
    {"ImageName", INI::parseAsciiString, nullptr, offsetof(ShellMenuSchemeImage, imageName)},
    {nullptr, nullptr, nullptr, 0},
};

const FieldParse LinePartFields[] = {
    {"StartPosition", INI::parseIntCoord2D, nullptr, offsetof(ShellMenuSchemeLine, startPosition)},
    {"EndPosition", INI::parseIntCoord2D, nullptr, offsetof(ShellMenuSchemeLine, endPosition)},
    {"Color", INI::parseColorInt, nullptr, offsetof(ShellMenuSchemeLine, color)},
    {"Width", INI::parseInt, nullptr, offsetof(ShellMenuSchemeLine, width)},
    {nullptr, nullptr, nullptr, 0},
};

void parseImagePart(INI& ini, void* instance, void*, const void*)
{
    ShellMenuSchemeImage part;
    ini.parseFields(&part, ImagePartFields);
    // The image is looked up once, while the file is read, so the mapped images must be loaded
    // before the schemes. A name not found by then leaves the pointer null and the part is never
    // drawn.
    if (TheMappedImageCollection != nullptr && !part.imageName.isEmpty())
        part.image = static_cast<const ImageCollection*>(TheMappedImageCollection)->findImageByName(part.imageName);
    static_cast<ShellMenuScheme*>(instance)->imageParts.push_back(part);
}

void parseLinePart(INI& ini, void* instance, void*, const void*)
{
    ShellMenuSchemeLine part;
    ini.parseFields(&part, LinePartFields);
    static_cast<ShellMenuScheme*>(instance)->lineParts.push_back(part);
}

// The offset is 0 because these two parsers receive the scheme itself as the instance and append a
// finished part to its lists.
const FieldParse SchemeFields[] = {
    {"ImagePart", parseImagePart, nullptr, 0},
    {"LinePart", parseLinePart, nullptr, 0},
    {nullptr, nullptr, nullptr, 0},
};

} // namespace

ShellMenuSchemeManager::ShellMenuSchemeManager(DefinitionLoader* definitions) : m_definitions(definitions)
{
    installDefinitionStore(this, {{"ShellMenuScheme", &readScheme}});
}

ShellMenuSchemeManager::~ShellMenuSchemeManager()
{
    removeDefinitionStore(this, {"ShellMenuScheme"});
}

void ShellMenuSchemeManager::init()
{
    if (m_definitions == nullptr)
        return;
    // The order matters: a scheme in the second file replaces one of the same name from the first,
    // because newScheme drops the earlier one.
    for (const char* path : {"Data\\INI\\Default\\ShellMenuScheme.ini", "Data\\INI\\ShellMenuScheme.ini"})
        if (m_definitions->fileExists(path))
            m_definitions->loadFile(path, DefinitionLoadMode::Overwrite, nullptr);
}

ShellMenuScheme* ShellMenuSchemeManager::newScheme(const AsciiString& name)
{
    for (auto it = m_schemes.begin(); it != m_schemes.end(); ++it)
        if ((*it)->name == name) {
            // The current pointer must be cleared before the erase frees the scheme, or draw would
            // read freed memory. The break is needed too, since erasing invalidates the iterator.
            if (m_current == it->get())
                m_current = nullptr;
            m_schemes.erase(it);
            break;
        }
    m_schemes.push_back(std::make_unique<ShellMenuScheme>());
    m_schemes.back()->name = name;
    return m_schemes.back().get();
}

void ShellMenuSchemeManager::setShellMenuScheme(const AsciiString& name)
{
    if (name.isEmpty()) {
        m_current = nullptr;
        return;
    }
    for (const auto& scheme : m_schemes)
        if (scheme->name == name) {
            // Each scheme has its own heap allocation, so this pointer stays valid when the vector
            // grows.
            m_current = scheme.get();
            return;
        }
}

void ShellMenuSchemeManager::draw() const
{
    if (m_current == nullptr || TheDisplay == nullptr)
        return;
    // Parts are drawn in file order, so later images cover earlier ones and the lines lie over all
    // images. drawImage gets two corners, not a size: position (10, 20) with size (100, 50) ends
    // at (110, 70).
    for (const ShellMenuSchemeImage& part : m_current->imageParts)
        if (part.image != nullptr)
            TheDisplay->drawImage(part.image, part.position.x, part.position.y, part.position.x + part.size.x,
                                  part.position.y + part.size.y, 0xFFFFFFFFu, DRAW_IMAGE_ALPHA);
    for (const ShellMenuSchemeLine& part : m_current->lineParts)
        TheDisplay->drawLine(part.startPosition.x, part.startPosition.y, part.endPosition.x, part.endPosition.y,
                             static_cast<float>(part.width), part.color);
}

void ShellMenuSchemeManager::readSchemeBlock(INI& ini)
{
    // Reading a block for the current scheme's name leaves no scheme current, so
    // setShellMenuScheme has to be called again after such a reload.
    ShellMenuScheme* scheme = newScheme(AsciiString(ini.nextToken()));
    ini.parseFields(scheme, SchemeFields);
}
