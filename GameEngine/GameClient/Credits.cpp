/*
 * Turns definition text into a list of credit lines and scrolls them over the screen with a fade
 * at both ends. Parsing appends to m_lines, which owns the lines; m_shown holds plain pointers to
 * those now scrolling, oldest first. A line's text renderers are made when it enters the screen
 * and given back when it leaves. load comes before update, because it forces the two scroll rates
 * to at least 1. After that, update moves and admits lines, and draw only reads the positions it
 * left.
 */
#include "GameEngine/GameClient/Credits.h"

#include "GameEngine/Common/GameTextInterface.h"
#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionStoreRegistration.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/DisplayString.h"
#include "GameEngine/GameClient/DisplayStringManager.h"
#include "GameEngine/GameClient/GameFont.h"
#include "GameEngine/GameClient/GlobalLanguage.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

CreditsManager* TheCredits = nullptr;

namespace {

constexpr const char* CreditsBlock = "Credits";
// Style holds a position in this list, so the order has to match the CREDIT_STYLE_ constants; the
// nullptr ends the list.
constexpr const char* const StyleNames[] = {"TITLE", "MINORTITLE", "NORMAL", "COLUMN", nullptr};

GameFont* creditsFont(const FontDesc* described)
{
    if (described == nullptr || TheFontLibrary == nullptr)
        return nullptr;
    const int32_t size =
        TheGlobalLanguageData != nullptr ? TheGlobalLanguageData->scaledPointSize(described->size) : described->size;
    return TheFontLibrary->findOrLoadFont(described->name, size, described->bold);
}

const FontDesc* creditsFontDesc(int32_t style)
{
    if (TheGlobalLanguageData == nullptr)
        return nullptr;
    switch (style) {
    case CREDIT_STYLE_TITLE: return &TheGlobalLanguageData->creditsTitleFont;
    case CREDIT_STYLE_MINOR_TITLE: return &TheGlobalLanguageData->creditsMinorTitleFont;
    // Column lines share the normal font.
    default: return &TheGlobalLanguageData->creditsNormalFont;
    }
}

// A text renderer of the font with the text; none for an empty text.
DisplayString* creditText(GameFont* font, const UnicodeString& text)
{
    if (text.isEmpty() || TheDisplayStringManager == nullptr)
        return nullptr;
    DisplayString* made = TheDisplayStringManager->newDisplayString();
    made->setFont(font);
    made->setText(text);
    return made;
}

int32_t displayWidth()
{
    return TheDisplay != nullptr ? static_cast<int32_t>(TheDisplay->width()) : 0;
}

int32_t displayHeight()
{
    return TheDisplay != nullptr ? static_cast<int32_t>(TheDisplay->height()) : 0;
}

Color withAlpha(Color colour, float factor)
{
    const float alpha = static_cast<float>(colour >> 24) * factor;
    // The clamp keeps the cast in range when the factor falls outside 0 to 1. The fraction is
    // dropped: alpha 255 at factor 0.5 gives 127.
    const auto truncated = static_cast<uint32_t>(std::clamp(alpha, 0.0f, 255.0f));
    return (colour & 0x00FFFFFFu) | (truncated << 24);
}

} // namespace

CreditLine::~CreditLine()
{
    freeStrings();
}

// Runs when a line scrolls off or on reset, and again in the destructor, so a repeated call must
// do no harm.
void CreditLine::freeStrings()
{
    giveBackDisplayString(first);
    giveBackDisplayString(second);
}

namespace {

// Entries take effect in the order they are read: a Style applies to the Text entries after it,
// until the next Style. Text and Blank have no field of their own, so their offset is 0 and their
// parsers reach the manager through the owner pointer in the settings.
const FieldParse CreditsFields[] = {
    {"ScrollRate", INI::parseInt, nullptr, offsetof(CreditsSettings, scrollRate)},
    {"ScrollRateEveryFrames", INI::parseInt, nullptr, offsetof(CreditsSettings, scrollRateEveryFrames)},
    {"ScrollDown", INI::parseBool, nullptr, offsetof(CreditsSettings, scrollDown)},
    {"TitleColor", INI::parseColorInt, nullptr, offsetof(CreditsSettings, titleColor)},
    {"MinorTitleColor", INI::parseColorInt, nullptr, offsetof(CreditsSettings, minorTitleColor)},
    {"NormalColor", INI::parseColorInt, nullptr, offsetof(CreditsSettings, normalColor)},
    {"Style", INI::parseNameIndex, StyleNames, offsetof(CreditsSettings, style)},
    {"Text", CreditsManager::parseText, nullptr, 0},
    {"Blank", CreditsManager::parseBlank, nullptr, 0},
    {nullptr, nullptr, nullptr, 0},
};

} // namespace

CreditsManager::CreditsManager()
{
    // parseText and parseBlank go through this pointer, so it has to be set before a block is
    // read.
    m_settings.owner = this;
    installDefinitionStore(TheCredits, this, CreditsBlock, &CreditsManager::readCreditsBlock);
}

CreditsManager::~CreditsManager()
{
    m_shown.clear();
    removeDefinitionStore(TheCredits, this, CreditsBlock);
}

void CreditsManager::readCreditsBlock(INI& ini, void* store)
{
    static_cast<CreditsManager*>(store)->readBlock(ini);
}

void CreditsManager::readBlock(INI& ini)
{
    ini.parseFields(&m_settings, CreditsFields);
}

void CreditsManager::parseText(INI& ini, void* instance, void*, const void*)
{
    static_cast<CreditsSettings*>(instance)->owner->addText(ini.nextQuotedStringChecked());
}

void CreditsManager::parseBlank(INI&, void* instance, void*, const void*)
{
    static_cast<CreditsSettings*>(instance)->owner->addBlank();
}

void CreditsManager::addText(const AsciiString& value)
{
    // A value with ':' is a label of the game text; the text shown is never a format.
    UnicodeString text;
    if (std::strcmp(value.str(), "<BLANK>") == 0)
        text = UnicodeString();
    else if (std::strchr(value.str(), ':') != nullptr && TheGameText != nullptr)
        text = TheGameText->lookUp(value.str());
    else
        text.setFromAscii(value);
    // Consecutive column texts pair up as left and right: A, B, C become one line with A and B and
    // another with C alone. A blank or a text of another style in between ends the pairing.
    if (m_settings.style == CREDIT_STYLE_COLUMN && !m_lines.empty()) {
        CreditLine& last = *m_lines.back();
        if (last.style == CREDIT_STYLE_COLUMN && !last.secondTextSet) {
            last.secondText = text;
            // A flag rather than a test for empty text, so that <BLANK> can fill the right column
            // and the next text starts a new line.
            last.secondTextSet = true;
            return;
        }
    }
    auto line = std::make_unique<CreditLine>();
    line->style = std::clamp(m_settings.style, static_cast<int32_t>(CREDIT_STYLE_TITLE),
                             static_cast<int32_t>(CREDIT_STYLE_COLUMN));
    line->text = text;
    m_lines.push_back(std::move(line));
}

void CreditsManager::addBlank()
{
    auto line = std::make_unique<CreditLine>();
    line->style = CREDIT_STYLE_BLANK;
    m_lines.push_back(std::move(line));
}

void CreditsManager::load()
{
    INI ini(definitionBlockTable());
    ini.loadFile(AsciiString(CreditsFile), INI_LOAD_NORMAL, nullptr);
    // A rate of 0 would never move a line, and a frame interval of 0 would make update divide by
    // zero.
    m_settings.scrollRate = std::max(m_settings.scrollRate, 1);
    m_settings.scrollRateEveryFrames = std::max(m_settings.scrollRateEveryFrames, 1);
    if (const GameFont* font = creditsFont(creditsFontDesc(CREDIT_STYLE_NORMAL)))
        m_blankHeight = font->height;
}

// Rewinds to the first line but leaves m_shown alone; reset empties that first.
void CreditsManager::init()
{
    m_finished = false;
    m_next = 0;
    m_frameCounter = 0;
}

void CreditsManager::reset()
{
    // The parsed lines stay in m_lines, so the roll can start over without another load; only
    // their renderers go.
    for (CreditLine* line : m_shown)
        line->freeStrings();
    m_shown.clear();
    init();
}

// Called as a line enters. It makes new renderers without giving back old ones, so the line must
// hold none at this point.
void CreditsManager::prepare(CreditLine& line, int32_t entryEdge)
{
    // A line without a text renderer is 0 high at the entry edge: the next one follows at once.
    line.height = 0;
    line.x = 0;
    if (line.style == CREDIT_STYLE_BLANK) {
        line.height = m_blankHeight;
    } else {
        line.color = line.style == CREDIT_STYLE_TITLE         ? m_settings.titleColor
                     : line.style == CREDIT_STYLE_MINOR_TITLE ? m_settings.minorTitleColor
                                                              : m_settings.normalColor;
        GameFont* font = creditsFont(creditsFontDesc(line.style));
        line.first = creditText(font, line.text);
        if (line.style == CREDIT_STYLE_COLUMN)
            line.second = creditText(font, line.secondText);
        // A column line takes its height from the right text if there is one. The centred x
        // matters to the other styles only, as draw places columns itself: a title 200 wide on an
        // 800 wide display gets x 300.
        if (DisplayString* measured = line.second != nullptr ? line.second : line.first) {
            int32_t width = 0;
            measured->getSize(&width, &line.height);
            line.x = displayWidth() / 2 - width / 2;
        }
    }
    // Either way the line starts just out of sight: its bottom touches the top edge when scrolling
    // down, its top the bottom edge when scrolling up.
    line.y = m_settings.scrollDown ? entryEdge - line.height : entryEdge;
}

void CreditsManager::update()
{
    if (m_finished)
        return;
    ++m_frameCounter;
    // With an interval of 3, lines move on calls 3, 6, 9 and so on; the calls between change only
    // the counter.
    if (m_frameCounter % m_settings.scrollRateEveryFrames != 0)
        return;
    const int32_t height = displayHeight();
    const int32_t entryEdge = m_settings.scrollDown ? 0 : height;
    int32_t last = 0;
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        CreditLine& line = **it;
        line.y += m_settings.scrollDown ? m_settings.scrollRate : -m_settings.scrollRate;
        // Ends up as the trailing edge of the newest line, since that one is visited last. The 2
        // is the gap kept below a line when scrolling up.
        last = m_settings.scrollDown ? line.y : line.y + line.height + 2;
        const bool gone = m_settings.scrollDown ? line.y > height : line.y + line.height + 2 < 0;
        if (gone) {
            line.freeStrings();
            it = m_shown.erase(it);
        } else {
            ++it;
        }
    }
    if (m_settings.scrollDown ? last < entryEdge : entryEdge < last)
        return;
    // The roll ends only when the last line has left the screen, not when it has entered.
    if (m_shown.empty() && m_next >= m_lines.size()) {
        m_finished = true;
        return;
    }
    if (m_next < m_lines.size()) {
        CreditLine& line = *m_lines[m_next++];
        prepare(line, entryEdge);
        m_shown.push_back(&line);
    }
}

// Fades in over the first third of the screen and out over the last. At height 600, y 50 gives
// 0.25, 200 to 400 give 1 and 500 gives 0.5. If the height doesn't divide by 3, the result can dip
// just below 0 at the far edge, which withAlpha clamps.
float CreditsManager::fadeFactor(int32_t y, int32_t screenHeight)
{
    const int32_t third = screenHeight / 3;
    // A height under 3 makes the third 0, which must not reach the divisions below.
    if (y < 0 || y > screenHeight || third <= 0)
        return 0.0f;
    if (y < third)
        return static_cast<float>(y) / static_cast<float>(third);
    if (y <= 2 * third)
        return 1.0f;
    return 1.0f - static_cast<float>(y - 2 * third) / static_cast<float>(third);
}

void CreditsManager::draw()
{
    const int32_t width = displayWidth();
    const int32_t height = displayHeight();
    for (const CreditLine* line : m_shown) {
        const float factor = fadeFactor(line->y, height);
        const Color colour = withAlpha(line->color, factor);
        // Keeps only the alpha, so the shadow is black and fades along with its text.
        const Color shadow = colour & 0xFF000000u;
        // The columns are centred on one third and two thirds of the width, and either may be
        // missing. Blank lines have no renderer and draw nothing.
        if (line->style == CREDIT_STYLE_COLUMN) {
            if (line->first != nullptr)
                line->first->draw(width / 3 - line->first->getWidth() / 2, line->y, colour, shadow, 1, 1);
            if (line->second != nullptr)
                line->second->draw(2 * width / 3 - line->second->getWidth() / 2, line->y, colour, shadow, 1, 1);
        } else if (line->first != nullptr) {
            line->first->draw(line->x, line->y, colour, shadow, 1, 1);
        }
    }
}
