#pragma once
// Seeds of the lockstep readers' fuzz targets: packets and stand-alone forms of every command type,
// runs of repeated commands, and the bodies of the wire table's rows.

#include "Fuzz/CorpusWriter/NetworkSettingsSeeds.h"

void lockstepSeeds(const SeedWriter& seed);
