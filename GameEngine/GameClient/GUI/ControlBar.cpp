#include "GameEngine/GameClient/GUI/ControlBar.h"

void ControlBar::init()
{
    m_initialized = true;
    m_uiDirty = true;
}

void ControlBar::reset()
{
    m_observedPlayerIndex = -1;
    m_uiDirty = true;
}

void ControlBar::update()
{
    if (!m_uiDirty)
        return;
    m_uiDirty = false;
    ++m_refreshCount;
}

void ControlBar::postDraw() {}

// ---- The look of another button, shown on this one.

void CommandButton::copyLabelsFrom(const CommandButton* other, bool useConflictingLabel, bool markDirty)
{
    if (other == nullptr)
        return;
    const CommandButtonDefinition& source = other->definition();
    bool changed = false;
    const AsciiString& title = useConflictingLabel ? source.conflictingLabel : source.textLabel;
    if (!title.isEmpty() && title != m_definition.textLabel) {
        m_definition.textLabel = title;
        changed = true;
    }
    if (!source.descriptLabel.isEmpty() && source.descriptLabel != m_definition.descriptLabel) {
        m_definition.descriptLabel = source.descriptLabel;
        changed = true;
    }
    if (changed && markDirty && TheControlBar != nullptr)
        TheControlBar->markUIDirty();
}

void CommandButton::copyImageFrom(const CommandButton* other, bool markDirty)
{
    if (other == nullptr || other->definition().buttonImage == m_definition.buttonImage)
        return;
    m_definition.buttonImage = other->definition().buttonImage;
    if (markDirty && TheControlBar != nullptr)
        TheControlBar->markUIDirty();
}
