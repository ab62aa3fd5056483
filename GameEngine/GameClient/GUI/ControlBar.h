#pragma once
// ControlBar ("TheControlBar"): the command bar of a running match. The in-game interface creates
// it at its init (after "ControlBar.wnd" is loaded), calls init, reset, update and postDraw, and
// deletes it when it goes or the bar is made again.
//
// The logic reaches it only through the virtual operations below the first marker, whose bodies
// stay in this header (the logic links nothing of the client); the command-bar work proper (init,
// reset, update, drawing) is built in ControlBar.cpp and called by the client only.
//
// The lookups by name go to the definition stores (TheCommandButtonStore, TheCommandSetStore),
// which every run holds with or without a window. Main thread only.

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/Thing/CommandButton.h"

#include <cstdint>

class Image;

class ControlBar {
public:
    ControlBar() = default;
    virtual ~ControlBar() = default;
    ControlBar(const ControlBar&) = delete;
    ControlBar& operator=(const ControlBar&) = delete;

    // ---- What the logic asks (bodies here).
    // The game ended: the bar goes out of sight. The bar's windows join with the command bar core.
    virtual void hide() {}
    virtual void hidePromotionWindow() {}
    virtual void hidePurchaseWindow() {}
    // The command set of that exact name (its final override) from TheCommandSetStore; null when
    // none or while the store does not exist.
    virtual const CommandSet* commandSetByName(const AsciiString& name) const
    {
        return TheCommandSetStore != nullptr ? TheCommandSetStore->findCommandSet(name) : nullptr;
    }
    // The command button of that exact name (its final override) from TheCommandButtonStore; null
    // when none or while the store does not exist.
    virtual const CommandButton* commandButtonByName(const AsciiString& name) const
    {
        return TheCommandButtonStore != nullptr ? TheCommandButtonStore->findCommandButton(name) : nullptr;
    }
    // The player whom the bar observes (replays and observers); -1 for none.
    virtual int32_t getObservedPlayerIndex() const { return m_observedPlayerIndex; }
    // The scheme's arrow that points at the general's button; none without a scheme.
    virtual const Image* getGenArrowImage() const { return nullptr; }

    // ---- The client's operations (ControlBar.cpp).
    // After "ControlBar.wnd" exists: the bar starts clean and dirty (drawn anew at its first update).
    void init();
    // Between games: no observed player, nothing pending, dirty.
    void reset();
    // Once per client frame from the in-game interface's update: a dirty bar is brought up to date.
    void update();
    // After the interface's own post-draw pass (the bar's overlays join with their issues).
    void postDraw();

    // Something the bar shows changed; it is brought up to date at the next update.
    void markUIDirty() { m_uiDirty = true; }
    bool isUIDirty() const { return m_uiDirty; }
    // -1: the bar shows the local player's state.
    void setObservedPlayerIndex(int32_t playerIndex) { m_observedPlayerIndex = playerIndex; }
    bool isInitialized() const { return m_initialized; }
    // How often update found the bar dirty (a test aid for the bar's own issues; no rule reads it).
    uint32_t refreshCount() const { return m_refreshCount; }

private:
    int32_t m_observedPlayerIndex = -1;
    bool m_uiDirty = false;
    bool m_initialized = false;
    uint32_t m_refreshCount = 0;
};
