#pragma once
// The game setup record as one line of text: the lobby host sends it to every member whenever the
// setup changes, a replay header carries it, and the skirmish screen keeps the last setup in the
// setting "Skirmish.SlotList". Entries "key=value;" in ASCII; player names in Windows-1252 on every
// platform, so every peer reads a name alike.
//
//   US=1;M=07maps/foo;MC=1A2B;MS=512;SD=42;C=100;SR=0;SC=10000;O=N;S=HPlayer,A000005,8088,TT,2,-1,-1,-1,1:X:X:X:X:X:X:X:;
//
// The map travels as its folder in portable form ("maps/foo" for "Maps\Foo\Foo.map"); a map file
// must carry its folder's name. Optional keys are written only when they differ from their default;
// "DL=0,0" or "DL=1,<frame>" carries the units' deadlock fix (a text without it: on from frame 0);
// "PC=1" the logic CRC's block form (a text without it: the plain form); "AF=<8 hex digits>" the
// commander opponents' switched-off features (a text without it: 00003800). Human names share what is
// left of 398 characters evenly among the remaining slots; nothing else is shortened. The text does
// not escape names: a name holding ',', ':' or ';' is for the setup screens to refuse at entry, and
// the parser rejects what it cannot read.
//
// The text comes from peers, replays and settings: parsing never throws and never applies part of
// a text. Main thread.

#include "GameEngine/Common/System/AsciiString.h"

#include <string_view>

class GameInfo;

// The text of a record; empty for null.
AsciiString formatGameInfoText(const GameInfo* info);

// True when the text is a valid setup; a valid text is then applied to `info` (when not null). A
// rejected text leaves `info` untouched. The text ends at its first NUL byte.
bool parseGameInfoText(GameInfo* info, std::string_view text);

// The map path a text's "M" folder stands for, before the real-path step: "Maps/Foo" gives
// "Maps\Foo\Foo.map".
AsciiString mapPathFromSetupFolder(std::string_view folder);
