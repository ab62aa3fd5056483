/*
 * Keeps a settings file as a list of classified lines that can be edited and written back. parse
 * sorts each line into a kind and stamps key lines with the section in force; lookups and edits
 * then work on those fields, while text() writes only each line's stored text. An edit therefore
 * has to keep the fields and the text in step. Searches run from the end, so the last of several
 * equal keys is the one that counts.
 */
#include "GameEngine/Settings/SettingsDocument.h"

#include "GameEngine/Settings/SettingsText.h"
#include "Platform/Os/PathText.h"

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// `currentSection` carries over from call to call: a header line changes it, and later key lines
// copy it. Lines must therefore be passed in file order. The order of the tests matters as well:
// "[a=b]" is a section and "; a = b" a comment, because both are tested before the search for "=".
SettingsLine classifyLine(std::string_view text, std::string& currentSection)
{
    SettingsLine line;
    line.text.assign(text);
    const std::string_view trimmed = trimSettingText(text);
    if (trimmed.empty()) {
        line.kind = SETTINGS_LINE_BLANK;
    } else if (trimmed.front() == '#' || trimmed.front() == ';') {
        line.kind = SETTINGS_LINE_COMMENT;
    } else if (trimmed.front() == '[' && trimmed.back() == ']' && trimmed.size() >= 2) {
        line.kind = SETTINGS_LINE_SECTION;
        currentSection.assign(trimSettingText(trimmed.substr(1, trimmed.size() - 2)));
        line.section = currentSection;
    } else if (const std::size_t equals = trimmed.find('='); equals != std::string_view::npos) {
        const std::string_view key = trimSettingText(trimmed.substr(0, equals));
        // A line such as "= 5" has no name to find it by, so it is kept as text only.
        if (key.empty()) {
            line.kind = SETTINGS_LINE_UNPARSED;
        } else {
            line.kind = SETTINGS_LINE_KEY;
            line.section = currentSection;
            line.key.assign(key);
            line.value.assign(trimSettingText(trimmed.substr(equals + 1)));
        }
    } else {
        line.kind = SETTINGS_LINE_UNPARSED;
    }
    return line;
}

bool isKeyLine(const SettingsLine& line, std::string_view section, std::string_view name)
{
    return line.kind == SETTINGS_LINE_KEY && Os::equalsIgnoringAsciiCase(line.section, section) &&
           Os::equalsIgnoringAsciiCase(line.key, name);
}

SettingsLine commentLine(std::string_view text)
{
    SettingsLine line;
    line.kind = SETTINGS_LINE_COMMENT;
    line.text = "; ";
    line.text += text;
    return line;
}

} // namespace

void SettingsDocument::parse(std::string_view text, SettingsUnparsedLines* unparsed)
{
    m_lines.clear();
    m_byteOrderMark = text.starts_with(ByteOrderMark);
    if (m_byteOrderMark)
        text.remove_prefix(ByteOrderMark.size());
    // One "\r\n" anywhere makes text() end all lines that way, so a file with mixed line ends
    // comes back uniform.
    if (text.find('\n') != std::string_view::npos)
        m_lineEnd = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";

    // Key lines above the first header belong to the section with the empty name.
    std::string section;
    int number = 0;
    forEachSettingLine(text, [&](std::string_view piece, bool ended) {
        if (piece.ends_with('\r'))
            piece.remove_suffix(1);
        // A last line without a line feed also loses further carriage returns: written back with a
        // line end it would read as another line.
        if (!ended)
            while (piece.ends_with('\r'))
                piece.remove_suffix(1);
        ++number;
        m_lines.push_back(classifyLine(piece, section));
        if (unparsed != nullptr && m_lines.back().kind == SETTINGS_LINE_UNPARSED)
            unparsed->emplace_back(number, m_lines.back().text);
    });
}

std::optional<std::string> SettingsDocument::findValue(std::string_view section, std::string_view name) const
{
    // setKey searches in the same direction, so a value it has set is the one found here, even
    // when the key occurs twice.
    for (auto line = m_lines.rbegin(); line != m_lines.rend(); ++line)
        if (isKeyLine(*line, section, name))
            return line->value;
    return std::nullopt;
}

void SettingsDocument::setKey(std::string_view section, std::string_view name, std::string_view value,
                              std::string_view comment)
{
    for (auto line = m_lines.rbegin(); line != m_lines.rend(); ++line) {
        if (isKeyLine(*line, section, name)) {
            // The text is rebuilt because text() ignores `value`; the line's old indentation and
            // spacing are lost. The value goes in as given: a line break in it would be read back
            // as further lines, and blanks at its ends would be trimmed by the next parse.
            line->value.assign(value);
            line->text = line->key + " = " + line->value;
            return;
        }
    }

    std::vector<SettingsLine> added;
    if (!comment.empty()) {
        added.push_back(commentLine(comment));
        added.back().section.assign(section);
    }
    SettingsLine keyLine;
    keyLine.kind = SETTINGS_LINE_KEY;
    keyLine.section.assign(section);
    keyLine.key.assign(name);
    keyLine.value.assign(value);
    keyLine.text = keyLine.key + " = " + keyLine.value;
    added.push_back(std::move(keyLine));

    // The line count stands for "no such section". When a section occurs more than once, its last
    // header is taken.
    std::size_t header = m_lines.size();
    for (std::size_t i = m_lines.size(); i-- > 0;) {
        if (m_lines[i].kind == SETTINGS_LINE_SECTION && Os::equalsIgnoringAsciiCase(m_lines[i].section, section)) {
            header = i;
            break;
        }
    }
    if (header < m_lines.size()) {
        // After the section's last line that is not blank (its header when it has none).
        std::size_t insertAfter = header;
        // With "[Display]", "Gamma = 50", a blank line and "[Audio]" at 0 to 3, `insertAfter` ends
        // at 1 and the new lines go in at 2, so the blank line still separates the sections.
        for (std::size_t i = header + 1; i < m_lines.size() && m_lines[i].kind != SETTINGS_LINE_SECTION; ++i)
            if (m_lines[i].kind != SETTINGS_LINE_BLANK)
                insertAfter = i;
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAfter + 1),
                       std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
        return;
    }

    // A blank line sets the new section apart, unless the image is empty or already ends with one.
    if (!m_lines.empty() && m_lines.back().kind != SETTINGS_LINE_BLANK)
        m_lines.emplace_back();
    SettingsLine headerLine;
    headerLine.kind = SETTINGS_LINE_SECTION;
    headerLine.section.assign(section);
    headerLine.text = "[" + headerLine.section + "]";
    m_lines.push_back(std::move(headerLine));
    m_lines.insert(m_lines.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
}

void SettingsDocument::removeKey(std::string_view section, std::string_view name, std::string_view comment)
{
    const std::string ownComment = comment.empty() ? std::string() : commentLine(comment).text;
    // Going backwards keeps the indexes still to be visited valid while lines are erased.
    for (std::size_t i = m_lines.size(); i-- > 0;) {
        if (!isKeyLine(m_lines[i], section, name))
            continue;
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(i));
        // The comment must match what setKey would write, character for character, so a comment
        // the user has reworded stays. With the key at 5 and its comment at 4, both are erased and
        // the loop goes on at 3.
        if (!ownComment.empty() && i > 0 && m_lines[i - 1].kind == SETTINGS_LINE_COMMENT &&
            m_lines[i - 1].text == ownComment) {
            --i;
            m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void SettingsDocument::addComment(std::string_view text)
{
    m_lines.push_back(commentLine(text));
}

// The last line gets a line end too, even when the file that was read had none.
std::string SettingsDocument::text() const
{
    std::string result;
    if (m_byteOrderMark)
        result += ByteOrderMark;
    for (const SettingsLine& line : m_lines) {
        result += line.text;
        result += m_lineEnd;
    }
    return result;
}
