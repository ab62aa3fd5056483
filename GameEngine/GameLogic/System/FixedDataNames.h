#pragma once
// Names of definitions the logic looks up by a fixed name rather than by a name in the data. Each
// is checked once after the definitions are read, by the module data that relies on it, and
// reported in the engine log when the data lacks it.

// The upgrade that makes an upgradable minefield lay its upgraded mines.
inline constexpr const char* EMP_MINES_UPGRADE_NAME = "Upgrade_ChinaEMPMines";
