#pragma once
// Y3DFunctionLexicon: the function lexicon with the device's two tables, the device draw callbacks
// (3) and the device layout-init callbacks (6). Made by the engine's factory in place of the base.

#include "GameEngine/GameClient/GUI/FunctionLexicon.h"

class Y3DFunctionLexicon : public FunctionLexicon {
public:
    Y3DFunctionLexicon();
    // The base init, then the device draw table and the device layout-init table.
    void init() override;

protected:
    std::vector<TableEntry>* ownedTable(int32_t index) override;

private:
    std::vector<TableEntry> m_deviceDrawTable;
    std::vector<TableEntry> m_deviceLayoutInitTable;
};
