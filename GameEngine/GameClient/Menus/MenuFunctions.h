#pragma once
// Binds the shell menus' callbacks (layout, window, draw and tooltip callbacks) to their rows of the
// function lexicon by name, and gives the in-game interface its hooks to the quit menu; the program
// calls it once at start-up, before any layout is loaded.

class FunctionLexicon;

void registerMenuFunctions(FunctionLexicon& lexicon);
