// Compiled once per program with ORVANE_EXPANSION set to 1 (OrvaneTC) or 0 (Orvane); the only
// place where the build flag enters the code. Every other difference asks isExpansionBuild().
#include "GameEngine/Common/System/Version.h"

#ifndef ORVANE_EXPANSION
#error "ORVANE_EXPANSION must be 1 or 0"
#endif
#if !defined(ORVANE_BUILD_DATE) || !defined(ORVANE_BUILD_TIME)
#error "ORVANE_BUILD_DATE and ORVANE_BUILD_TIME must be set by the build"
#endif

bool isExpansionBuild()
{
    return ORVANE_EXPANSION != 0;
}

const Version& programVersion()
{
    static const Version version(1, 0, AsciiString(), AsciiString(ORVANE_BUILD_DATE), AsciiString(ORVANE_BUILD_TIME),
                                 false);
    return version;
}
