#pragma once
// Splitting the setup record's texts (map paths, the setup text's entries and fields).

#include <string_view>
#include <vector>

// The pieces of `text` between any of `separators`; runs of separators count as one, so no piece
// is empty. The pieces view `text`.
std::vector<std::string_view> splitPieces(std::string_view text, std::string_view separators);
