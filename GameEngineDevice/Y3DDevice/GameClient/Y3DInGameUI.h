#pragma once
// Y3DInGameUI: the device form of the in-game interface. Its draw runs the interface's pre-draw,
// the drag-selection rectangle, the ground markers of each view of the display (move hints and the
// placement drag's two markers), the post-draw, then repaints the windows.
//
// The markers are models of the interface scene, reached through InterfaceMarkerModels: the
// production form makes them with the asset manager and shows them in the device display's
// interface scene (nothing while either is missing); tests give a recording one. On the device
// display it makes the tactical view, a device view of the display's world scene.
//
// Main thread only.

#include "GameEngine/GameClient/ClientInGameUI.h"

#include <array>
#include <memory>

class Matrix3D;
class RTS3DScene;
class View;

// The models behind the interface's ground markers. A handle is null when the model cannot be made.
class InterfaceMarkerModels {
public:
    using Handle = void*;
    virtual ~InterfaceMarkerModels() = default;
    virtual Handle createModel(const AsciiString& name) = 0;
    virtual void releaseModel(Handle model) = 0;
    // Binds the animation of that name (replacing and releasing an older one); nothing when none.
    virtual void setAnimation(Handle model, const AsciiString& animation) = 0;
    // Starts the bound animation from frame 0, played once.
    virtual void playAnimationOnce(Handle model) = 0;
    virtual bool isInScene(Handle model) const = 0;
    virtual void addToScene(Handle model) = 0;
    virtual void removeFromScene(Handle model) = 0;
    virtual void setTransform(Handle model, const Matrix3D& transform) = 0;
};

class Y3DInGameUI : public ClientInGameUI {
public:
    static constexpr uint32_t MOVE_HINT_FRAMES = 40;    // a hint shows at ages 0 to 40
    static constexpr int32_t PLACE_ANGLE_LONG_DRAG = 5; // pixels

    explicit Y3DInGameUI(DefinitionLoader* definitions = nullptr);
    // Releases the move-hint models and the two placement markers.
    ~Y3DInGameUI() override;

    void draw() override;
    // On the device display: a device view of the display's world scene (init makes it the tactical
    // view); none on another display.
    View* createView() override;
    // The world scene a device view shows: the device display's; null without one.
    static RTS3DScene* deviceViewScene();
    // The outline of the drag-selection rectangle (width 2, 0x9933FF33).
    virtual void drawSelectionRegion();
    virtual void drawMoveHints(View* view);
    virtual void drawAttackHints(View* view);
    virtual void drawPlaceAngle(View* view);

    // The models the markers use (the production form unless given; the given one must outlive the
    // interface or be replaced).
    void setMarkerModels(InterfaceMarkerModels* models) { m_models = models; }
    InterfaceMarkerModels* markerModels() const;

private:
    void releaseMarkers();

    std::array<InterfaceMarkerModels::Handle, MOVE_HINT_COUNT> m_moveHintObjects{};
    std::array<InterfaceMarkerModels::Handle, 2> m_placeAngleMarkers{}; // "Locater01", "Locater02"
    InterfaceMarkerModels* m_models = nullptr;
    std::unique_ptr<InterfaceMarkerModels> m_ownModels;
};
