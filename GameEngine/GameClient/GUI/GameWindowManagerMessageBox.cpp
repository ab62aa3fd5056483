// GameWindowManager's message boxes: a modal box read from one of two layout scripts.

#include "GameEngine/GameClient/GUI/GameWindowManager.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/GameClient/GUI/FunctionLexicon.h"
#include "GameEngine/GameClient/GUI/Gadget/Gadget.h"
#include "GameEngine/GameClient/GUI/Gadget/GadgetData.h"
#include "GameEngine/GameClient/GUI/MessageBox.h"

#include <string>

// Loads a layout script, fits its parent window to the request, shows the buttons asked for and
// returns the root, not the parent. Null means no box: no usable flag, no name key generator, a
// layout that did not load, or one without a "MessageBoxParent" window.
GameWindow* GameWindowManager::showMessageBox(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t buttonFlags,
                                              const UnicodeString& title, const UnicodeString& message,
                                              void (*yesCallback)(), void (*noCallback)(), void (*okCallback)(),
                                              void (*cancelCallback)(), bool quitBox)
{
    // Only the low 16 bits count, so a value such as 0x10000 asks for no button and gives no box.
    const uint32_t flags = buttonFlags & 0xFFFFu;
    if (flags == 0 || TheNameKeyGenerator == nullptr)
        return nullptr;
    // Window ids are keys of "script name:window name", so this prefix has to match the script
    // loaded on the next line. For a plain box, "ButtonOk" is looked up as
    // "MessageBox.wnd:ButtonOk".
    const std::string prefix = quitBox ? "QuitMessageBox.wnd:" : "MessageBox.wnd:";
    GameWindow* root = loadWindowFile(AsciiString(quitBox ? "Menus/QuitMessageBox.wnd" : "Menus/MessageBox.wnd"));
    if (root == nullptr)
        return nullptr;
    const auto find = [&](GameWindow* from, const char* name) {
        return getWindowById(from, static_cast<int32_t>(TheNameKeyGenerator->nameToKey((prefix + name).c_str())));
    };
    GameWindow* parent = find(root, "MessageBoxParent");
    if (parent == nullptr) {
        // The root is already loaded here and the caller gets only null, so nobody else could
        // destroy it.
        winDestroy(root);
        return nullptr;
    }
    setModal(root);
    setFocus(nullptr);
    setFocus(parent);

    // A width or height of zero or less keeps the size from the script.
    if (width > 0 && height > 0) {
        const int32_t oldWidth = parent->getWidth();
        const int32_t oldHeight = parent->getHeight();
        parent->setSize(width, height);
        // The old size is the divisor below, so a parent with a zero side is resized without
        // scaling its children.
        if (oldWidth > 0 && oldHeight > 0)
            for (GameWindow* child = parent->getFirstChild(); child != nullptr; child = child->getNext()) {
                int32_t childX = 0, childY = 0;
                child->getPosition(&childX, &childY);
                // Multiplying before dividing keeps the integer ratio: a child 50 wide in a parent
                // going from 200 to 300 becomes 50 * 300 / 200 = 75, while 300 / 200 first would
                // leave it at 50.
                child->setSize(child->getWidth() * width / oldWidth, child->getHeight() * height / oldHeight);
                child->setPosition(childX * width / oldWidth, childY * height / oldHeight);
            }
    }
    // Both must be non-negative to move the box; 0,0 is a real position, and -1 in either keeps
    // the script's.
    if (x >= 0 && y >= 0)
        parent->setPosition(x, y);

    GameWindow* ok = find(parent, "ButtonOk");
    GameWindow* yes = find(parent, "ButtonYes");
    GameWindow* no = find(parent, "ButtonNo");
    GameWindow* cancel = find(parent, "ButtonCancel");
    const auto placeOf = [](const GameWindow* window) {
        ICoord2D place{0, 0};
        if (window != nullptr)
            window->getPosition(&place.x, &place.y);
        return place;
    };
    // Read after the scaling, so the places fit the resized box.
    const ICoord2D okPlace = placeOf(ok);
    const ICoord2D noPlace = placeOf(no);
    const ICoord2D cancelPlace = placeOf(cancel);
    const auto showAt = [](GameWindow* button, ICoord2D place) {
        if (button == nullptr)
            return;
        button->setPosition(place.x, place.y);
        // Nothing here hides a button: one not asked for keeps the visibility the layout gave it.
        button->hide(false);
    };
    // OK and Yes share one place and OK wins. Yes with No puts Yes in OK's place and No in
    // Cancel's.
    if ((flags & MSG_BOX_OK) != 0)
        showAt(ok, okPlace);
    else if ((flags & MSG_BOX_YES) != 0)
        showAt(yes, okPlace);
    if ((flags & (MSG_BOX_NO | MSG_BOX_CANCEL)) == (MSG_BOX_NO | MSG_BOX_CANCEL)) {
        showAt(no, noPlace);
        showAt(cancel, cancelPlace);
    } else if ((flags & MSG_BOX_NO) != 0) {
        // Without Cancel, No takes Cancel's place; its own is used only when both are shown.
        showAt(no, cancelPlace);
    } else if ((flags & MSG_BOX_CANCEL) != 0) {
        showAt(cancel, cancelPlace);
    }

    if (GameWindow* titleText = find(parent, "StaticTextTitle"))
        setGadgetText(titleText, title);
    if (GameWindow* messageText = find(parent, "StaticTextMessage"))
        setGadgetText(messageText, message);

    // The record lives as long as the root: its system callback frees it. A layout that names no
    // system callback for the root gets the box's own from the lexicon; without one bound there is no
    // record (nothing would free it).
    if (root->getSystemFunction() == getDefaultSystem() && TheFunctionLexicon != nullptr) {
        const NameKeyType key = TheNameKeyGenerator->nameToKey(quitBox ? "QuitMessageBoxSystem" : "MessageBoxSystem");
        if (FunctionLexicon::Function bound =
                TheFunctionLexicon->findFunction(key, FunctionLexicon::TABLE_GAME_WIN_SYSTEM))
            root->setSystemFunction(reinterpret_cast<WindowSystemCallback>(bound));
    }
    // User data already on the root is kept, and the four callbacks passed in are then not
    // attached.
    if (root->getUserData() == nullptr && root->getSystemFunction() != getDefaultSystem())
        attachGadgetRecord(root, MessageBoxCallbacks{yesCallback, noCallback, okCallback, cancelCallback});

    // Runs once the texts and sizes are set, since both decide what fits.
    root->shrinkTextToFit();
    parent->hide(false);
    parent->bringToTop();
    return root;
}
