#include "GameEngine/GameClient/GUI/Gadget/GadgetComboBox.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"

void comboBoxSetColors(GameWindow* comboBox, const ListBoxColors& c)
{
    if (comboBox == nullptr)
        return;
    const ComboBoxData* data = gadgetRecord<ComboBoxData>(comboBox);
    GameWindow* parts[] = {comboBox, nullptr, nullptr};
    if (data != nullptr && TheWindowManager != nullptr) {
        parts[1] = TheWindowManager->resolve(data->editBox);
        parts[2] = TheWindowManager->resolve(data->dropDownButton);
    }
    for (GameWindow* part : parts)
        setListLookColors(part, c);
    if (data != nullptr && TheWindowManager != nullptr)
        listBoxSetColors(TheWindowManager->resolve(data->listBox), c);
}
