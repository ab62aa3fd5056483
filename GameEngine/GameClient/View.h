#pragma once
// View (TheTacticalView): a camera onto the world, drawn by the display. The display keeps its views
// in a list chained through each view's own next link; the logic asks the tactical view only
// whether a scripted camera move holds time frozen.
//
// Main thread.

#include "GameEngine/Common/System/Coord.h"

class View {
public:
    virtual ~View() = default;

    virtual bool isTimeFrozen() const = 0;
    virtual bool isCameraMovementFinished() const = 0;
    // Centres the view on a point of the world (the client's camera tracking).
    virtual void lookAt(const Coord3D& position) { (void)position; }

    // Called for every view of the display's list: between games, once per client frame and once
    // per rendered frame. Each does nothing unless the view overrides it.
    virtual void reset() {}
    virtual void updateView() {}
    virtual void drawView() {}

    // Puts this view in front of `list` and answers the new head.
    View* prependViewToList(View* list)
    {
        m_next = list;
        return this;
    }
    View* getNextView() const { return m_next; }

private:
    View* m_next = nullptr; // not owned: the display owns every view of its list
};
