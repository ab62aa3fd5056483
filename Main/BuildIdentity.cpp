// Compiled once per program with ORVANE_EXPANSION set to 1 (OrvaneTC) or 0 (Orvane); the only
// place where the build flag enters the code. Every other difference asks isExpansionBuild().
#include "GameEngine/Common/System/Version.h"

#ifndef ORVANE_EXPANSION
#error "ORVANE_EXPANSION must be 1 or 0"
#endif

bool isExpansionBuild()
{
    return ORVANE_EXPANSION != 0;
}
