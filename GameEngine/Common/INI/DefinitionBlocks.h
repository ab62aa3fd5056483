#pragma once
// The top-level block table of the definition files: 62 keywords, each with the handler that reads
// its block. The handlers of the small definitions (terrain, roads, water, multiplayer settings,
// global data) are in this folder. Every other keyword forwards to the block reader that its
// store installs when it is created (installBlockReader); while a store does not exist its blocks
// are skipped: read up to their "End" line and noted in the engine log, so the rest of the file
// still loads.
//
// Main thread, or the thread that loads definitions while the main thread waits.

#include "GameEngine/Common/INI/FieldParse.h"

constexpr int DefinitionBlockCount = 62;

// The 62 rows in table order, then the null row.
const BlockParse* definitionBlockTable();
// Makes definitionBlockTable() the table of every reader made afterwards (TheINIBlockTable).
void installDefinitionBlockTable();

// A store's reader of one keyword's blocks: called with the tokenizer after the keyword.
using BlockReaderProc = void (*)(INI& ini, void* store);

// Installs the reader of a forwarded keyword (replacing another); an unknown keyword is ignored.
void installBlockReader(const char* keyword, BlockReaderProc reader, void* store);
// Removes it, but only while `store` is still the installed one.
void removeBlockReader(const char* keyword, void* store);

// Deepest nesting of blocks a skipped block may hold, itself included.
constexpr int MaxSkippedNesting = 64;

// Reads the lines of the current block up to its "End" line (any case) and logs the skip. The nested
// blocks of the keyword's block (ImagePart of a ControlBarScheme, Mission of a Campaign, a radius
// cursor of InGameUI, a module of an Object, ...; one table in DefinitionBlocks.cpp) are skipped
// with their own "End" lines. A file that ends first, and nesting deeper than MaxSkippedNesting, are
// ERROR_BAD_INI with the line recorded (INI::errorDetail).
void skipBlock(INI& ini, const char* keyword);
// The same for the block of one module of an object, after its header line: `row` is the object
// row that opened it ("Behavior", "Draw", ...), which decides the nested blocks it may hold.
void skipModuleBlock(INI& ini, const char* row);
