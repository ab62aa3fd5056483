// Every text the sample data asks for exists in its string file: the labels of the sample layouts'
// windows and tooltips, of the definitions (command buttons, campaigns and their missions) and the
// start position numbers a map preview draws.

#include "GameEngine/GameClient/StringFile.h"

#include "Tests/Support/FileText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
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
    const std::regex definitionLabel(R"re(^\s*(\w*Label|ObjectiveLine\d|GeneralName)\s*=\s*([A-Za-z0-9_]+:[A-Za-z0-9_]+))re");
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

} // namespace
