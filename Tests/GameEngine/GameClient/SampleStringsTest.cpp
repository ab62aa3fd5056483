// Every text the sample data asks for exists in its string file: the labels of the sample layouts'
// windows and tooltips, of the definitions (command buttons, campaigns and their missions) and the
// start position numbers a map preview draws; and every label of the sample layouts fits its gadget.

#include "GameEngine/GameClient/StringFile.h"
#include "Renderer/YY3D2/Common/renderdevice/FontChars.h"

#include "Tests/Support/FileText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The files below `folder` with that extension (any case).
std::vector<std::filesystem::path> filesOf(const std::filesystem::path& folder, const std::string& extension)
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && lowerCase(entry.path().extension().string()) == extension)
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(SampleStrings, EveryLabelTheSampleDataAsksForHasItsText)
{
    const std::filesystem::path data = ORVANE_SAMPLE_DATA;
    const std::string strings = Tests::readFileText((data / "Data/Valdors.str").string());
    std::vector<StringEntry> entries;
    ASSERT_TRUE(loadStrStrings(std::span(reinterpret_cast<const uint8_t*>(strings.data()), strings.size()), entries));
    std::set<std::string> known;
    for (const StringEntry& entry : entries)
        if (entry.hasText)
            known.insert(lowerCase(entry.label));

    // Label (its asker).
    std::vector<std::pair<std::string, std::string>> asked;
    const std::regex layoutText(R"re((?:^|\s)(?:TEXT|TOOLTIPTEXT)\s*=\s*"([A-Za-z0-9_]+:[^"]+)")re");
    for (const std::filesystem::path& layout : filesOf(data / "Window", ".wnd")) {
        const std::string text = Tests::readFileText(layout.string());
        for (std::sregex_iterator m(text.begin(), text.end(), layoutText), end; m != end; ++m)
            asked.emplace_back((*m)[1], layout.filename().string());
    }
    const std::regex definitionLabel(
        R"re(^\s*(\w*Label|ObjectiveLine\d|GeneralName)\s*=\s*([A-Za-z0-9_]+:[A-Za-z0-9_]+))re");
    for (const std::filesystem::path& definitions : filesOf(data / "Data/INI", ".ini")) {
        std::istringstream lines(Tests::readFileText(definitions.string()));
        for (std::string line; std::getline(lines, line);)
            if (std::smatch m; std::regex_search(line, m, definitionLabel))
                asked.emplace_back(m[2], definitions.filename().string() + " " + m[1].str());
    }
    // A map preview numbers its start positions 1 to 8.
    for (int number = 1; number <= 8; ++number)
        asked.emplace_back("NUMBER:" + std::to_string(number), "the map preview");

    EXPECT_GT(asked.size(), 100u) << "the walk found the sample data's labels";
    for (const auto& [label, asker] : asked)
        EXPECT_TRUE(known.count(lowerCase(label)) != 0) << label << " (" << asker << ") has no text in Valdors.str";
}

// Every label of the sample layouts fits its gadget at 640 x 480, the smallest display the shell
// runs at: the layouts are made for 800 x 600 and shrink with the display, while their fonts keep
// their size (they only grow on larger displays). Each text is measured with the gadget's font as
// the display strings measure it; the combo boxes with the entries the screens put in.

constexpr int LayoutWidth = 800, LayoutHeight = 600;
constexpr int ScreenWidth = 640, ScreenHeight = 480;
// The combo box's drop-down button and the margin its edit box keeps on each side of the text.
constexpr int DropDownWidth = 21, EditMargin = 5;
// A static text wraps its words this much narrower than the gadget.
constexpr int StaticTextMargin = 10;

// The texts of the sample string file by label in lower case (a label may stand more than once:
// every text counts).
std::map<std::string, std::vector<std::u16string>> sampleStrings()
{
    const std::string strings =
        Tests::readFileText((std::filesystem::path(ORVANE_SAMPLE_DATA) / "Data/Valdors.str").string());
    std::vector<StringEntry> entries;
    std::map<std::string, std::vector<std::u16string>> texts;
    if (loadStrStrings(std::span(reinterpret_cast<const uint8_t*>(strings.data()), strings.size()), entries))
        for (const StringEntry& entry : entries)
            if (entry.hasText)
                texts[lowerCase(entry.label)].push_back(entry.text);
    return texts;
}

struct LayoutWindow {
    std::string file, type, name, text, font;
    int left = 0, top = 0, right = 0, bottom = 0, size = 0;
    bool bold = false;
};

// The windows of every sample layout that name a font.
std::vector<LayoutWindow> sampleWindows()
{
    std::vector<LayoutWindow> found;
    const std::regex rect(R"re(SCREENRECT = UPPERLEFT: (-?\d+) (-?\d+), BOTTOMRIGHT: (-?\d+) (-?\d+))re");
    const std::regex font(R"re(FONT = NAME: "([^"]*)", SIZE: (\d+), BOLD: (\d+))re");
    const std::regex field(R"re(^\s*(WINDOWTYPE|NAME|TEXT) = "?([^";]*)"?;)re");
    for (const std::filesystem::path& layout : filesOf(std::filesystem::path(ORVANE_SAMPLE_DATA) / "Window", ".wnd")) {
        std::vector<LayoutWindow> open;
        std::istringstream lines(Tests::readFileText(layout.string()));
        for (std::string line; std::getline(lines, line);) {
            const std::string word = std::regex_replace(line, std::regex(R"(^\s+|\s+$)"), "");
            std::smatch m;
            if (word == "WINDOW") {
                open.emplace_back().file = layout.filename().string();
            } else if (word == "END" && !open.empty()) {
                if (!open.back().font.empty())
                    found.push_back(open.back());
                open.pop_back();
            } else if (open.empty()) {
                continue;
            } else if (std::regex_search(line, m, rect)) {
                open.back().left = std::stoi(m[1]);
                open.back().top = std::stoi(m[2]);
                open.back().right = std::stoi(m[3]);
                open.back().bottom = std::stoi(m[4]);
            } else if (std::regex_search(line, m, font)) {
                open.back().font = m[1];
                open.back().size = std::stoi(m[2]);
                open.back().bold = m[3] != "0";
            } else if (std::regex_search(line, m, field)) {
                (m[1] == "WINDOWTYPE" ? open.back().type : m[1] == "NAME" ? open.back().name : open.back().text) = m[2];
            }
        }
    }
    return found;
}

// The texts the screens fill a combo box with, by the end of its name.
std::vector<std::u16string> comboEntries(const std::string& name,
                                         const std::map<std::string, std::vector<std::u16string>>& strings)
{
    const auto text = [&](const std::string& label) {
        const auto found = strings.find(lowerCase(label));
        return found != strings.end() ? found->second.front() : std::u16string();
    };
    const auto prefixed = [&](const std::string& prefix, std::vector<std::string> labels) {
        for (const auto& [label, texts] : strings)
            if (label.starts_with(lowerCase(prefix)))
                labels.push_back(label);
        std::vector<std::u16string> texts;
        for (const std::string& label : labels)
            texts.push_back(text(label));
        return texts;
    };
    if (std::regex_search(name, std::regex(R"(ComboBoxPlayer\d$)"))) {
        // A slot is open, closed or a computer: each difficulty with the new-opponent suffix, and
        // each difficulty with each personality in brackets (as the setup screens write them).
        std::vector<std::u16string> texts{text("GUI:Open"), text("GUI:Closed")};
        for (const char* difficulty : {"GUI:EasyAI", "GUI:MediumAI", "GUI:HardAI"}) {
            texts.push_back(text(difficulty) + u" " + text("ORV:NewAISuffix"));
            for (const char* personality :
                 {"ORV:AIPersonalityAggressive", "ORV:AIPersonalityTechnician", "ORV:AIPersonalityTurtle"})
                texts.push_back(text(difficulty) + u" (" + text(personality) + u")");
        }
        return texts;
    }
    if (std::regex_search(name, std::regex(R"(ComboBoxTeam\d$)")))
        return {text("Team:0"), text("Team:1"), text("Team:2"), text("Team:3"), text("Team:4")};
    if (std::regex_search(name, std::regex(R"(ComboBoxPlayerTemplate\d$)")))
        return prefixed("SIDE:", {"GUI:Random", "GUI:Observer"});
    if (std::regex_search(name, std::regex(R"(ComboBoxColor\d$)")))
        return prefixed("COLOR:", {"GUI:???", "GUI:None"});
    if (name.ends_with("ComboBoxGracePeriod")) {
        std::u16string minutes = text("ORV:GraceMinutes");
        if (const std::size_t at = minutes.find(u"%d"); at != std::u16string::npos)
            minutes.replace(at, 2, u"10");
        return {text("ORV:GraceNone"), minutes};
    }
    if (name.ends_with("ComboBoxCategoryList")) { // the key map's categories
        std::vector<std::u16string> texts;
        for (const char* category :
             {"CONTROL", "INFORMATION", "INTERFACE", "SELECTION", "TAUNT", "TEAM", "MISC", "DEBUG"})
            texts.push_back(text(std::string("GUI:") + category));
        return texts;
    }
    return {};
}

struct Measured {
    int widest = 0; // the widest line, or where it wraps, the widest word
    int lines = 1;
};

// A text measured as the display strings measure it: on one line, or (wrapAt > 0) wrapped at word
// ends and line feeds to lines of at most wrapAt pixels.
Measured measure(FontCharsClass& font, const std::u16string& text, int wrapAt)
{
    const auto widthOf = [&](const std::u16string& part) {
        int width = 0;
        for (const char16_t unit : part)
            width += font.Get_Char_Spacing(unit);
        return width;
    };
    if (wrapAt <= 0)
        return {widthOf(text), 1};
    Measured size{0, 0};
    const int space = font.Get_Char_Spacing(u' ');
    std::size_t start = 0;
    do {
        const std::size_t end = std::min(text.find(u'\n', start), text.size());
        ++size.lines;
        int line = 0;
        std::size_t word = start;
        while (word < end) {
            const std::size_t wordEnd = std::min(text.find(u' ', word), end);
            const int width = widthOf(text.substr(word, wordEnd - word));
            size.widest = std::max(size.widest, width);
            if (line > 0 && line + space + width > wrapAt) {
                ++size.lines;
                line = width;
            } else {
                line = line > 0 ? line + space + width : width;
            }
            word = wordEnd + 1;
        }
        start = end + 1;
    } while (start <= text.size() && start > 0 && start - 1 < text.size());
    return size;
}

int scaledX(int x)
{
    return x * ScreenWidth / LayoutWidth;
}
int scaledY(int y)
{
    return y * ScreenHeight / LayoutHeight;
}

TEST(SampleLayoutLabels, EveryLabelFitsItsGadgetAt640x480)
{
    const auto strings = sampleStrings();
    ASSERT_TRUE(strings.count("team:0")) << "the walk read the sample string file";
    std::map<std::string, FontCharsClass*> fonts;
    int measured = 0;
    for (const LayoutWindow& window : sampleWindows()) {
        const std::string key = window.font + std::to_string(window.size) + (window.bold ? "b" : "");
        FontCharsClass*& font = fonts[key];
        if (font == nullptr) {
            font = new FontCharsClass;
            ASSERT_TRUE(font->Initialize_GDI_Font(window.font.c_str(), window.size, window.bold)) << key;
        }
        const int width = scaledX(window.right) - scaledX(window.left);
        const int height = scaledY(window.bottom) - scaledY(window.top);
        int room = 0;
        std::vector<std::u16string> texts;
        const auto labelText = [&] {
            const auto found = strings.find(lowerCase(window.text));
            if (!window.text.empty() && found != strings.end()) // a missing text is the walk above's finding
                texts = found->second;
        };
        if (window.type == "PUSHBUTTON" || window.type == "RADIOBUTTON") {
            room = width - 4;
            labelText();
        } else if (window.type == "CHECKBOX") {
            room = width - height; // the box is as wide as the gadget is high
            labelText();
        } else if (window.type == "STATICTEXT") {
            room = width - StaticTextMargin; // wrapped at word ends: below, the lines must fit the height
            labelText();
        } else if (window.type == "COMBOBOX") {
            room = width - DropDownWidth - 2 * EditMargin;
            texts = comboEntries(window.name, strings);
        }
        const bool wraps = window.type == "STATICTEXT";
        for (const std::u16string& text : texts) {
            const Measured size = measure(*font, text, wraps ? room : 0);
            std::string shown;
            for (const char16_t unit : text)
                shown.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
            ++measured;
            EXPECT_LE(size.widest, room) << window.file << " " << window.name << " (" << window.type << ", " << key
                                         << "): \"" << shown << "\" is " << size.widest << " pixels wide, its room "
                                         << room;
            if (wraps) {
                EXPECT_LE(size.lines, std::max(1, height / font->Get_Char_Height()))
                    << window.file << " " << window.name << " (" << key << "): \"" << shown << "\" takes " << size.lines
                    << " lines of " << font->Get_Char_Height() << " pixels, its height " << height;
            }
        }
    }
    for (auto& [key, font] : fonts)
        font->Release_Ref();
    std::printf("sample layouts: %d labels measured\n", measured);
    EXPECT_GT(measured, 100);
}

} // namespace
