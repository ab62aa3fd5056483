/*
 * Scans from left to right and keeps the nonempty stretches: split at commas, "a,,b" gives "a" and
 * "b", and a text of commas alone gives an empty list.
 */
#include "GameEngine/Common/GameSetup/TextPieces.h"

std::vector<std::string_view> splitPieces(std::string_view text, std::string_view separators)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of(separators, start);
        const std::size_t stop = end == std::string_view::npos ? text.size() : end;
        if (stop > start)
            pieces.push_back(text.substr(start, stop - start));
        start = stop + 1;
    }
    return pieces;
}
