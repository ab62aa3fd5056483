/*
 * Walks both names in step and returns the difference of the first folded units that differ; a
 * prefix sorts first.
 */
#include "GameEngine/Common/GameSetup/NameCompare.h"

int compareNamesNoCase(const UnicodeString& a, const UnicodeString& b)
{
    const auto fold = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c; };
    for (const char16_t *x = a.str(), *y = b.str();; ++x, ++y)
        if (fold(*x) != fold(*y) || *x == 0)
            return static_cast<int>(fold(*x)) - static_cast<int>(fold(*y));
}
