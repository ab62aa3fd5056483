#pragma once
// The command sets and buttons the logic reads, by exact name (the final override): from the stores
// TheCommandSetStore and TheCommandButtonStore, which every run holds with or without a window. Null
// when the store does not know the name or does not exist.
//
// Logic thread.

class AsciiString;
class CommandButton;
class CommandSet;

const CommandSet* findLogicCommandSet(const AsciiString& name);
const CommandButton* findLogicCommandButton(const AsciiString& name);
