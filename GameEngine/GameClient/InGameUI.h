#pragma once
// The in-game interface (TheInGameUI) as far as the logic and the drawables use it today; the
// interface's own issue completes it. Main thread, or the logic step while the main thread waits.

#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/UnicodeString.h"

class Drawable;

// The in-game interface (TheInGameUI).
class InGameUI {
public:
    virtual ~InGameUI() = default;
    virtual bool getInputEnabled() const = 0;
    virtual void setInputEnabled(bool enabled) = 0;
    // The windows a game end closes; each does nothing when its window is not open.
    virtual void hideDiplomacy() = 0;
    // Closes the chat window (its typed text is dropped).
    virtual void closeChat() = 0;
    virtual void hideQuitMenu() = 0;
    // Selection of drawables on this machine, by their objects' ids.
    virtual void selectDrawableOf(ObjectID object) {}
    virtual void deselectDrawableOf(ObjectID object) {}
    virtual void deselectAllDrawables() {}
    // Hides a beacon (and its particles) on this machine only.
    virtual void hideBeacon(ObjectID beacon) {}
    // A beacon's caption; an empty text clears it.
    virtual void setBeaconCaption(ObjectID beacon, const UnicodeString& text) {}
    // Closes the popup message; one that paused the game unpauses it.
    virtual void clearPopupMessage() {}
    // The client's side: a drawable that is hidden, unselectable or discarded leaves the selection.
    virtual void deselectDrawable(Drawable* drawable) { (void)drawable; }
};
