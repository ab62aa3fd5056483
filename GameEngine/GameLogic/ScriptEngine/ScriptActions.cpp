/*
 * Looks up a script action by its number in a fixed table of rows, runs the operation found there,
 * and keeps the handle of the end-of-game result window. The constructor fills the table through
 * setRow, shareRow and setNoEffect; executeAction then resolves the number and runs, skips or
 * reports the row. Windows are made on the client's side of the logic-to-client queue, so this
 * side holds only a shared slot that a queued request fills later.
 */
#include "GameEngine/GameLogic/ScriptEngine/ScriptActions.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/Scripts.h"

ScriptActions::ScriptActions() : m_emptyName(AsciiString())
{
    registerScriptActionRows(*this);
}

// The window manager owns its windows and destroys them with itself; the handle is dropped.
ScriptActions::~ScriptActions() = default;

void ScriptActions::reset()
{
    m_suppressEndWindows = false;
    closeWindows(false);
}

void ScriptActions::closeWindows(bool suppress)
{
    m_suppressEndWindows = suppress;
    if (m_endWindow == nullptr)
        return;
    if (TheLogicToClient != nullptr)
        TheLogicToClient->uiDestroyWindow(m_endWindow);
    m_endWindow.reset();
}

void ScriptActions::openEndWindow(WindowMaker make)
{
    if (m_suppressEndWindows || TheLogicToClient == nullptr || !make)
        return;
    // Passing false changes nothing here, since the check above has already ruled out suppression.
    closeWindows(false);
    // The request holds its own reference to this slot, so the slot outlives a reset that comes
    // before the request runs. Until then the slot holds null, yet hasEndWindow is already true.
    m_endWindow = std::make_shared<GameWindow*>(nullptr);
    TheLogicToClient->push([window = m_endWindow, make = std::move(make)] { *window = make(); });
}

void ScriptActions::setRow(int32_t number, Operation operation)
{
    if (number < 0 || number >= NUM_ACTIONS)
        return;
    Row& row = m_rows[static_cast<std::size_t>(number)];
    // An empty operation turns the row back to unfilled, since calling an empty std::function
    // throws.
    row.kind = operation ? RowKind::OPERATION : RowKind::UNFILLED;
    row.operation = std::move(operation);
}

void ScriptActions::shareRow(int32_t number, int32_t shared)
{
    if (number < 0 || number >= NUM_ACTIONS || shared < 0 || shared >= NUM_ACTIONS || number == shared)
        return;
    Row& row = m_rows[static_cast<std::size_t>(number)];
    row.kind = RowKind::SHARED;
    row.shared = shared;
    row.operation = nullptr;
}

void ScriptActions::setNoEffect(int32_t number)
{
    if (number < 0 || number >= NUM_ACTIONS)
        return;
    Row& row = m_rows[static_cast<std::size_t>(number)];
    row.kind = RowKind::NO_EFFECT;
    row.operation = nullptr;
}

const ScriptActions::Row* ScriptActions::resolve(int32_t number) const
{
    if (number < 0 || number >= NUM_ACTIONS)
        return nullptr;
    const Row* row = &m_rows[static_cast<std::size_t>(number)];
    // One step: a shared row never names another shared row's number as its own operation.
    if (row->kind == RowKind::SHARED) {
        row = &m_rows[static_cast<std::size_t>(row->shared)];
        // If 5 shares 9 and 9 shares 12, number 9 performs row 12 but number 5 does nothing and
        // logs nothing.
        if (row->kind == RowKind::SHARED)
            return nullptr;
    }
    return row;
}

bool ScriptActions::isRowFilled(int32_t number) const
{
    const Row* row = resolve(number);
    // A no-effect row counts as filled; a row sharing an unfilled one does not.
    return row != nullptr && row->kind != RowKind::UNFILLED;
}

void ScriptActions::executeAction(ScriptAction& action)
{
    const Row* row = resolve(action.type);
    if (row == nullptr)
        return;
    switch (row->kind) {
    case RowKind::OPERATION: row->operation(action); return;
    case RowKind::UNFILLED: reportUnfilled(action.type); return;
    case RowKind::NO_EFFECT:
    case RowKind::SHARED: return;
    }
}

void ScriptActions::reportUnfilled(int32_t number)
{
    // Marks the requested number's row, not the one it shares, so two numbers sharing one unfilled
    // row are each logged once. The index needs no check because executeAction has already
    // resolved it.
    Row& row = m_rows[static_cast<std::size_t>(number)];
    if (row.reported)
        return;
    row.reported = true;
    const ScriptEngine* engine = TheScriptEngine;
    const ActionTemplate* known = engine != nullptr ? engine->actionTemplate(static_cast<uint32_t>(number)) : nullptr;
    const AsciiString name = known != nullptr ? known->internalName : AsciiString();
    logFormat(LogCategory::Logic, LogLevel::Warn, "script action %d %s is not performed here: it does nothing", number,
              name.str());
}
