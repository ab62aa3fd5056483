#pragma once
// The line image of one settings file. Every line keeps its text exactly as read, so that writing
// the image back keeps the user's comments, blank lines, unknown keys, unparsed lines, the order of
// sections and keys and the line ends; setKey and removeKey change only the lines of one key.
//
// Section and key names compare ignoring ASCII letter case. Not thread-safe.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum SettingsLineKind : int {
    SETTINGS_LINE_BLANK = 0,
    SETTINGS_LINE_COMMENT = 1, // first non-blank character "#" or ";"
    SETTINGS_LINE_SECTION = 2, // "[name]"
    SETTINGS_LINE_KEY = 3,     // "key = value"
    SETTINGS_LINE_UNPARSED = 4,
};

struct SettingsLine {
    SettingsLineKind kind = SETTINGS_LINE_BLANK;
    std::string text;    // as the file holds it, without the line end
    std::string section; // section headers: the trimmed name; key lines: the section above them
    std::string key;     // key lines: trimmed text before the first "="
    std::string value;   // key lines: trimmed text after it

    bool operator==(const SettingsLine&) const = default;
};

// {line number from 1, line text} of a line that parse did not understand.
using SettingsUnparsedLines = std::vector<std::pair<int, std::string>>;

class SettingsDocument {
public:
    // Rebuilds the image from a file's text. A leading UTF-8 byte order mark is skipped (and written
    // back by text()); a text with a line feed sets the line end ("\r\n" when any line feed follows a
    // carriage return, else "\n"), one without keeps the current one. Each line loses one carriage
    // return at its end (a last line without a line feed all of them). Unparsed lines are listed in
    // `unparsed` when given. There are no comments after values: "Gamma = 50 ; brighter" has the
    // value "50 ; brighter".
    void parse(std::string_view text, SettingsUnparsedLines* unparsed = nullptr);

    // The value of the last key line of that section and name; none when there is none.
    std::optional<std::string> findValue(std::string_view section, std::string_view name) const;

    // Sets the key's last line to "key = value" (the key spelled as the file spells it); without
    // such a line adds "; comment" (when not empty) and "name = value" at the end of the section's
    // last block, before its trailing blank lines, or in a new section at the end of the image.
    void setKey(std::string_view section, std::string_view name, std::string_view value, std::string_view comment);
    // Removes every line of the key, and each line "; comment" directly above a removed line.
    void removeKey(std::string_view section, std::string_view name, std::string_view comment);
    // Appends the line "; text".
    void addComment(std::string_view text);

    // Every line followed by the line end; empty for an image without lines.
    std::string text() const;

    const std::vector<SettingsLine>& lines() const { return m_lines; }
    const std::string& lineEnd() const { return m_lineEnd; }
    bool hasByteOrderMark() const { return m_byteOrderMark; }

    bool operator==(const SettingsDocument&) const = default;

private:
    std::vector<SettingsLine> m_lines;
    std::string m_lineEnd = "\r\n";
    bool m_byteOrderMark = false;
};
