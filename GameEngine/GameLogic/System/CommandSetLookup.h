#pragma once
// The command sets and buttons the logic reads, by exact name (the final override): from the stores
// TheCommandSetStore and TheCommandButtonStore, which every run holds with or without a window; only
// while a store does not exist (tests that build sets by hand), from the control bar. Null when
// neither knows the name.
//
// Logic thread.

class AsciiString;
class CommandButton;
class CommandSet;

const CommandSet* findLogicCommandSet(const AsciiString& name);
const CommandButton* findLogicCommandButton(const AsciiString& name);
