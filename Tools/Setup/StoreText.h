#pragma once
// The store client's key-value texts (its library list and app manifests), read as a flat list of
// quoted strings: keys and values are all written in double quotes, braces group them, and the
// grouping does not matter for the few keys the detection looks up.

#include <string>
#include <string_view>
#include <vector>

namespace orvsetup {

// Every double-quoted string of `text`, in text order. A backslash makes the next byte literal and
// is dropped (so "\n" gives "n" and "\"" does not end the string); a backslash that is the text's
// last byte is kept. A string the text ends inside is still added.
std::vector<std::string> extractQuotedStrings(std::string_view text);

// The value after every key "path" (ASCII case ignored) of a library list, in text order; a value
// that is not UTF-8 is skipped.
std::vector<std::string> readLibraryFolderPaths(std::string_view text);

// The value after the first key "installdir" (ASCII case ignored) of an app manifest, as stored;
// empty when there is none or it is not UTF-8.
std::string readAppManifestInstallDir(std::string_view text);

} // namespace orvsetup
