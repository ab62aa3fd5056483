#include "GameEngine/GameClient/GUI/Gadget/GadgetListBox.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"

namespace {

void setLookPair(WinDrawData& look, Color colour, Color border)
{
    look.color = colour;
    look.borderColor = border;
}

void copyLookColours(WinDrawData& to, const WinDrawData& from)
{
    setLookPair(to, from.color, from.borderColor);
}

} // namespace

void setListLookColors(GameWindow* window, const ListBoxColors& c)
{
    if (window == nullptr)
        return;
    WinInstanceData* look = window->getInstanceData();
    setLookPair(look->m_enabledDrawData[0], c.enabled, c.enabledBorder);
    setLookPair(look->m_enabledDrawData[1], c.enabledSelected, c.enabledSelectedBorder);
    setLookPair(look->m_disabledDrawData[0], c.disabled, c.disabledBorder);
    setLookPair(look->m_disabledDrawData[1], c.disabledSelected, c.disabledSelectedBorder);
    setLookPair(look->m_hiliteDrawData[0], c.hilite, c.hiliteBorder);
    setLookPair(look->m_hiliteDrawData[1], c.hiliteSelected, c.hiliteSelectedBorder);
}

void listBoxSetColors(GameWindow* listBox, const ListBoxColors& c)
{
    if (listBox == nullptr)
        return;
    setListLookColors(listBox, c);
    const WinInstanceData* own = listBox->getInstanceData();

    const ListBoxData* data = gadgetRecord<ListBoxData>(listBox);
    if (data == nullptr || TheWindowManager == nullptr)
        return;
    GameWindow* slider = TheWindowManager->resolve(data->slider);
    if (slider == nullptr)
        return;
    WinInstanceData* bar = slider->getInstanceData();
    copyLookColours(bar->m_enabledDrawData[0], own->m_enabledDrawData[0]);
    copyLookColours(bar->m_disabledDrawData[0], own->m_disabledDrawData[0]);
    copyLookColours(bar->m_hiliteDrawData[0], own->m_hiliteDrawData[0]);
    const GameWindow* thumb = slider->getFirstChild();
    const Color thumbBorder =
        thumb != nullptr ? thumb->getInstanceData()->m_hiliteDrawData[1].borderColor : WIN_COLOR_UNDEFINED;
    for (const WindowRef ref : {data->upButton, data->downButton}) {
        GameWindow* arrow = TheWindowManager->resolve(ref);
        if (arrow == nullptr)
            continue;
        WinInstanceData* look = arrow->getInstanceData();
        copyLookColours(look->m_enabledDrawData[0], bar->m_enabledDrawData[0]);
        copyLookColours(look->m_disabledDrawData[0], bar->m_disabledDrawData[0]);
        copyLookColours(look->m_hiliteDrawData[0], bar->m_hiliteDrawData[0]);
        look->m_hiliteDrawData[1].borderColor = thumbBorder;
    }
}
