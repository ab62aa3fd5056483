#pragma once
// The module kinds the game logic builds: one moduleKindBuild<X>() line per module class, sorted by
// family (the folder under Object/), each with the header that declares the kind, since several
// headers hold a group of kinds (order does not matter: the registry enters the kinds in the order
// of the kind table, ModuleKindTable.cpp). The program's registry and the test harnesses
// register this one list, so a kind runs in tests exactly as in the program: with the table's
// module list and interface mask, and with its own class and data class.

#include "GameEngine/Common/Thing/ModuleFactory.h"

#include <span>

std::span<const ModuleKindBuild> logicModuleKindBuilds();
