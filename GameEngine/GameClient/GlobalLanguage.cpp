/*
 * Fills the fonts and text options of the chosen language from its definition block and registers
 * the font files that block names. The constructor installs the object as the store for "Language"
 * blocks, so the reader that init calls can reach it through readLanguageBlock and the field
 * table. Only then does init walk the gathered file names, and registerFontFile checks each one
 * before the registrar sees it. scaledPointSize works apart from this, from the adjustment that
 * was read and the display scale set from outside.
 */
#include "GameEngine/GameClient/GlobalLanguage.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionStoreRegistration.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/FileSystem/LocalFileSystem.h"
#include "Platform/Os/PathText.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <strings.h>
#include <sys/stat.h>

namespace {

// Appends rather than replaces, so a block may repeat the field; the order and any duplicates are
// kept.
void parseLocalFontFile(INI& ini, void*, void* store, const void*)
{
    static_cast<std::vector<AsciiString>*>(store)->push_back(ini.nextQuotedStringChecked());
}

// The store has to be the GlobalLanguage object itself, because the table's offsets count from its
// start.
void readLanguageBlock(INI& ini, void* store)
{
    ini.parseFields(store, GlobalLanguage::getFieldParse());
}

} // namespace

void GlobalLanguage::parseFontDesc(INI& ini, void*, void* store, const void*)
{
    // Here the store is the single FontDesc member. The tokens must come in the order name, size,
    // bold, as in "Arial" 14 yes.
    FontDesc& font = *static_cast<FontDesc*>(store);
    font.name = ini.nextQuotedStringChecked();
    font.size = INI::scanIntToken(ini.nextToken());
    // Only "yes" or "no", in any case.
    const char* bold = ini.nextToken();
    // The flag is written only on a match. Any other word, such as "true", throws after the name
    // and size have already been replaced.
    if (strcasecmp(bold, "yes") == 0)
        font.bold = true;
    else if (strcasecmp(bold, "no") == 0)
        font.bold = false;
    else
        throw ERROR_BAD_INI;
}

const FieldParse* GlobalLanguage::getFieldParse()
{
// One non-virtual polymorphic base (the subsystem interface): offsetof gives the members' places
// after its table pointer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define FONT(name, member)                                                              \
    {                                                                                   \
        name, &GlobalLanguage::parseFontDesc, nullptr, offsetof(GlobalLanguage, member) \
    }
    // Static, so the returned pointer stays valid after the call. No count goes with it: the null
    // row marks the end, and new rows belong before it.
    static const FieldParse table[] = {
        {"UnicodeFontName", INI::parseAsciiString, nullptr, offsetof(GlobalLanguage, unicodeFontName)},
        {"LocalFontFile", parseLocalFontFile, nullptr, offsetof(GlobalLanguage, localFontFiles)},
        {"MilitaryCaptionSpeed", INI::parseInt, nullptr, offsetof(GlobalLanguage, militaryCaptionSpeed)},
        {"UseHardWordWrap", INI::parseBool, nullptr, offsetof(GlobalLanguage, useHardWordWrap)},
        {"ResolutionFontAdjustment", INI::parseReal, nullptr, offsetof(GlobalLanguage, resolutionFontAdjustment)},
        FONT("CopyrightFont", copyrightFont),
        FONT("MessageFont", messageFont),
        FONT("MilitaryCaptionTitleFont", militaryCaptionTitleFont),
        {"MilitaryCaptionDelayMS", INI::parseInt, nullptr, offsetof(GlobalLanguage, militaryCaptionDelayMS)},
        FONT("MilitaryCaptionFont", militaryCaptionFont),
        FONT("SuperweaponCountdownNormalFont", superweaponCountdownNormalFont),
        FONT("SuperweaponCountdownReadyFont", superweaponCountdownReadyFont),
        FONT("NamedTimerCountdownNormalFont", namedTimerCountdownNormalFont),
        FONT("NamedTimerCountdownReadyFont", namedTimerCountdownReadyFont),
        FONT("DrawableCaptionFont", drawableCaptionFont),
        FONT("DefaultWindowFont", defaultWindowFont),
        FONT("DefaultDisplayStringFont", defaultDisplayStringFont),
        FONT("TooltipFontName", tooltipFontName),
        FONT("NativeDebugDisplay", nativeDebugDisplay),
        FONT("DrawGroupInfoFont", drawGroupInfoFont),
        FONT("CreditsTitleFont", creditsTitleFont),
        FONT("CreditsMinorTitleFont", creditsMinorTitleFont),
        FONT("CreditsNormalFont", creditsNormalFont),
        {nullptr, nullptr, nullptr, 0},
    };
#undef FONT
#pragma GCC diagnostic pop
    return table;
}

GlobalLanguage::GlobalLanguage(std::function<std::string()> languageName, FileReader readFile,
                               FontRegistrar registerFont)
    : m_languageName(std::move(languageName)), m_readFile(std::move(readFile)), m_registerFont(std::move(registerFont))
{
    installDefinitionStore(TheGlobalLanguageData, SlotRule::ALWAYS, this, {{"Language", &readLanguageBlock}});
}

GlobalLanguage::~GlobalLanguage()
{
    // Ends the registration made in the constructor, so that no later block is read into a
    // destroyed object.
    removeDefinitionStore(TheGlobalLanguageData, this, "Language");
}

void GlobalLanguage::init()
{
    std::string path = LanguageFilePattern;
    // "german" gives Data\german\Language.ini. The pattern must keep its "%s", since replace
    // throws when find has no match. Without a callback the path uses "english", although
    // languageName() then gives an empty string.
    path.replace(path.find("%s"), 2, m_languageName ? m_languageName() : std::string("english"));
    if (m_readFile)
        m_readFile(path);
    // Must follow the read, which is what fills the list. A refused file does not stop the rest.
    for (const AsciiString& file : localFontFiles)
        registerFontFile(file);
}

void GlobalLanguage::registerFontFile(const AsciiString& path) const
{
    // Only loose files of the game's own data: no rooted path, drive letter or ".." step.
    const std::string_view name = path.str();
    // The ".." test matches anywhere in the name, so "a..b.ttf" is refused as well.
    const bool inside = !name.empty() && !Os::isRootedPath(name) && !Os::hasDriveLetter(name) &&
                        name.find("..") == std::string_view::npos;
    const std::optional<std::string> disk =
        inside && TheLocalFileSystem != nullptr ? TheLocalFileSystem->resolveExisting(name) : std::nullopt;
    struct stat info {};
    // The order matters: the path may be dereferenced only once it is known to exist. The last
    // test turns away directories.
    if (!disk.has_value() || stat(disk->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        logFormat(LogCategory::Client, LogLevel::Warn, "Language: font file %s is not in the game data; not registered",
                  path.str());
        return;
    }
    std::string failure;
    // A missing registrar counts as a refusal and is logged with an empty reason.
    if (!m_registerFont || !m_registerFont(*disk, &failure))
        logFormat(LogCategory::Client, LogLevel::Warn, "Language: font file %s was refused: %s", path.str(),
                  failure.c_str());
}

int32_t GlobalLanguage::scaledPointSize(int32_t pointSize) const
{
    // At scale 2 and adjustment 0.7 the factor is 1.7, so 12 points become 20.4 and then 20. At
    // scale 0.5 it would be 0.65 and is held at 1, so text never shrinks.
    const float factor = std::clamp((m_displayScale - 1.0f) * resolutionFontAdjustment + 1.0f, 1.0f, 4.0f);
    const float scaled = std::floor(static_cast<float>(pointSize) * factor);
    // Sizes from data can scale beyond the integer range: they stop at its ends (and are refused
    // by the font library like any other size above 100).
    if (scaled >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    // Strict, unlike the upper test: -2^31 is a valid int32_t, while 2^31 is not. Casting a value
    // outside the range would be undefined.
    if (scaled < -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(scaled);
}
