#pragma once
// GlobalLanguage (TheGlobalLanguageData): the fonts and text options of the chosen language, read
// from the "Language" block of "Data\<language>\Language.ini", and the language's own font files.
//
// Font files ("LocalFontFile") come from data: each is registered with this process's fonts only
// (never the system's), and only when it is a file of the game's loose data; a refused file is
// logged and skipped.
//
// Main thread only.

#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"

#include <functional>
#include <string>
#include <vector>

struct FontDesc {
    AsciiString name = AsciiString("Arial Unicode MS");
    int32_t size = 12;
    bool bold = false;
};

class GlobalLanguage : public SubsystemInterface {
public:
    static constexpr const char* LanguageFilePattern = "Data\\%s\\Language.ini";

    // Reads one definition file by game path when it exists (the definition reader); gives the
    // chosen language.
    using FileReader = std::function<void(const std::string& path)>;
    // The registration of a font file's disk path; false with a reason when refused.
    using FontRegistrar = std::function<bool(const std::string& diskPath, std::string* failure)>;

    GlobalLanguage(std::function<std::string()> languageName, FileReader readFile, FontRegistrar registerFont);
    ~GlobalLanguage() override;

    // Reads the language file, then registers the font files in the order read.
    void init() override;

    // The point size for the screen: scale = the display's horizontal scale against 800 by 600;
    // factor (scale - 1) * ResolutionFontAdjustment + 1, kept in 1..4; rounded down, and kept in
    // the range of int32_t.
    int32_t scaledPointSize(int32_t pointSize) const;
    void setDisplayScale(float scale) { m_displayScale = scale; }

    // The chosen language's name ("english", "japanese", ...); empty when none is known.
    std::string languageName() const { return m_languageName ? m_languageName() : std::string(); }

    static const FieldParse* getFieldParse();
    // "FontName" size yes|no.
    static void parseFontDesc(INI& ini, void* instance, void* store, const void* userData);

    AsciiString unicodeFontName;
    std::vector<AsciiString> localFontFiles;
    int32_t militaryCaptionSpeed = 0;
    bool useHardWordWrap = false;
    float resolutionFontAdjustment = 0.7f;
    FontDesc copyrightFont;
    FontDesc messageFont;
    FontDesc militaryCaptionTitleFont;
    int32_t militaryCaptionDelayMS = 750;
    FontDesc militaryCaptionFont;
    FontDesc superweaponCountdownNormalFont;
    FontDesc superweaponCountdownReadyFont;
    FontDesc namedTimerCountdownNormalFont;
    FontDesc namedTimerCountdownReadyFont;
    FontDesc drawableCaptionFont;
    FontDesc defaultWindowFont;
    FontDesc defaultDisplayStringFont;
    FontDesc tooltipFontName;
    FontDesc nativeDebugDisplay;
    FontDesc drawGroupInfoFont;
    FontDesc creditsTitleFont;
    FontDesc creditsMinorTitleFont;
    FontDesc creditsNormalFont;

private:
    void registerFontFile(const AsciiString& path) const;

    std::function<std::string()> m_languageName;
    FileReader m_readFile;
    FontRegistrar m_registerFont;
    float m_displayScale = 1.0f;
};
