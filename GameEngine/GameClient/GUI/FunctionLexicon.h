#pragma once
// FunctionLexicon ("TheFunctionLexicon"): turns the callback names of layout scripts into
// functions. Nine fixed tables, one per callback kind, of {name key, name, function} rows; init
// interns every name as a name key, so a look-up compares keys only. The device lexicon
// (Y3DFunctionLexicon) fills the device draw table (3) and the device layout-init table (6).
//
// Every row is listed from the start; its function is bound at start-up by the row's owner (the
// window system, the gadgets, the interface, the shell menus) through bindFunction. A row not bound
// yet, like a table slot no one fills, is skipped by the look-ups: the window keeps the manager's
// default callback.
//
// Main thread only.

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"

#include <array>
#include <cstdint>
#include <vector>

class FunctionLexicon : public SubsystemInterface {
public:
    // A function of any callback kind; the caller converts it to the kind it asked for.
    using Function = void (*)();

    enum TableIndex : int32_t {
        TABLE_ANY = -1,
        TABLE_GAME_WIN_SYSTEM = 0,
        TABLE_GAME_WIN_INPUT = 1,
        TABLE_GAME_WIN_TOOLTIP = 2,
        TABLE_GAME_WIN_DEVICEDRAW = 3,
        TABLE_GAME_WIN_DRAW = 4,
        TABLE_WIN_LAYOUT_INIT = 5,
        TABLE_WIN_LAYOUT_DEVICEINIT = 6,
        TABLE_WIN_LAYOUT_UPDATE = 7,
        TABLE_WIN_LAYOUT_SHUTDOWN = 8,
        MAX_FUNCTION_TABLES = 9,
    };

    struct TableEntry {
        NameKeyType key = NAMEKEY_INVALID; // filled by loadTable
        const char* name = nullptr;        // null ends a table
        Function function = nullptr;       // null until the owner binds it
    };

    FunctionLexicon();
    ~FunctionLexicon() override = default;

    // Keys and installs the draw (4), system (0), input (1), tooltip (2), layout init (5), layout
    // update (7) and layout shutdown (8) tables.
    void init() override;
    // Runs init again; the keys stay the same (name keys never change once given) and so do the
    // bindings.
    void reset() override { init(); }

    // None for key 0. With an index 0..8 the first row of that table with the key; with -1 the
    // tables 0..8 in order, the first row with the key and a function.
    Function findFunction(NameKeyType key, int32_t index) const;
    // -1: the device draw table (3), then the draw table (4).
    Function findDrawFunction(NameKeyType key, int32_t index = TABLE_ANY) const;
    // -1: the device layout-init table (6), then the layout-init table (5).
    Function findLayoutInitFunction(NameKeyType key, int32_t index = TABLE_ANY) const;

    // Binds the row of that name in table `index`; false when the table has no such row.
    bool bindFunction(int32_t index, const char* name, Function function);
    template <typename Callback>
    bool bind(int32_t index, const char* name, Callback function)
    {
        return bindFunction(index, name, reinterpret_cast<Function>(function));
    }

    // The table at the index (none for an empty slot), and its row count without the end row.
    const TableEntry* getTable(int32_t index) const;
    int32_t rowCount(int32_t index) const;

protected:
    // Keys every row of the table up to the end row and stores it at the index.
    void loadTable(std::vector<TableEntry>* table, int32_t index);
    // A table of the names in order (every function unbound), ended by the end row.
    static std::vector<TableEntry> makeTable(const char* const* names);
    // The table this lexicon keeps for the index (none for a slot it does not fill).
    virtual std::vector<TableEntry>* ownedTable(int32_t index);

private:
    Function searchTable(int32_t index, NameKeyType key, bool needFunction) const;

    std::array<std::vector<TableEntry>*, MAX_FUNCTION_TABLES> m_tables{};
    std::vector<TableEntry> m_systemTable;
    std::vector<TableEntry> m_inputTable;
    std::vector<TableEntry> m_tooltipTable;
    std::vector<TableEntry> m_drawTable;
    std::vector<TableEntry> m_layoutInitTable;
    std::vector<TableEntry> m_layoutUpdateTable;
    std::vector<TableEntry> m_layoutShutdownTable;
};
