#pragma once
// The interfaces that behaviour modules hand out through their queries (BehaviorModule.h), with the
// operations the object code calls on them. The module kinds that implement them come with their
// own subsystems (unit AI, update, behaviour and container, body/death/upgrade/special-power
// modules); each kind answers the queries of the interfaces it implements.
//
// Each family's interfaces have their own header in Interfaces/; include the one you need. This
// header includes them all.
//
// Operations come in the fixed order in which other modules and the unit AI know them. An
// operation that only some implementers need has a neutral default (nothing done, false, 0 or
// null), so a module kind overrides exactly what it implements.
//
// Logic thread only.

#include "GameEngine/GameLogic/Object/Interfaces/AIUpdateInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/BodyInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ContainInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/CreateCollideUpgradeInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/DieDamageInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/ExitProductionInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpawnSlavedInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/SpecialPowerInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
