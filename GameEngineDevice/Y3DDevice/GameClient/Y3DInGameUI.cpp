/*
 * Draws the in-game interface over the 3D views and keeps its 3D markers, which are render objects
 * placed in the display's interface scene. Each draw runs the base preparation, the drag
 * rectangle, the markers for each view and the windows, in that order. Markers are made on first
 * need, held as handles in per-slot arrays and then only moved in and out of the scene until
 * releaseMarkers hands them back. All marker work goes through the set that markerModels returns,
 * so the drawing code never touches a render object itself.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DInGameUI.h"

#include "BaseLib/Matrix3D.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/GUI/GameWindowManager.h"
#include "GameEngine/GameClient/GameClient.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDisplay.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DScene.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DView.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/HAnim.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"

#include <cmath>
#include <map>
#include <string>

namespace {

// The production models: render objects of the asset manager in the device display's interface
// scene. Without an asset manager nothing is made; without a device display nothing joins a scene.
class SceneMarkerModels final : public InterfaceMarkerModels {
public:
    // Releases only the animation references. The map holds its models as bare pointers without a
    // reference, so models must already have gone back through releaseModel.
    ~SceneMarkerModels() override
    {
        for (auto& [model, animation] : m_animations)
            if (animation != nullptr)
                animation->Release_Ref();
    }
    Handle createModel(const AsciiString& name) override
    {
        return TheAssetManager != nullptr && !name.isEmpty() ? TheAssetManager->Create_Render_Obj(name.str()) : nullptr;
    }
    void releaseModel(Handle model) override
    {
        RenderObjClass* object = asObject(model);
        if (object == nullptr)
            return;
        // The entry is keyed by the object's address, so it has to go before the object does;
        // otherwise a later model at the same address would inherit this animation.
        if (auto found = m_animations.find(object); found != m_animations.end()) {
            if (found->second != nullptr)
                found->second->Release_Ref();
            m_animations.erase(found);
        }
        if (object->Peek_Scene() != nullptr)
            object->Remove_From_Scene();
        object->Release_Ref();
    }
    // Stores the animation without starting it; playAnimationOnce does that. A name that isn't
    // found is kept as null, which is why the other methods test the stored pointer.
    void setAnimation(Handle model, const AsciiString& animation) override
    {
        RenderObjClass* object = asObject(model);
        if (object == nullptr || TheAssetManager == nullptr)
            return;
        HAnimClass* made = TheAssetManager->Get_HAnim(animation.str());
        HAnimClass*& kept = m_animations[object];
        // The new animation was fetched before the old reference is dropped, so setting the same
        // one twice doesn't let it go in between.
        if (kept != nullptr)
            kept->Release_Ref();
        kept = made;
    }
    void playAnimationOnce(Handle model) override
    {
        RenderObjClass* object = asObject(model);
        if (object == nullptr)
            return;
        if (auto found = m_animations.find(object); found != m_animations.end() && found->second != nullptr)
            object->Set_Animation(found->second, 0.0f, 2);
    }
    bool isInScene(Handle model) const override
    {
        const RenderObjClass* object = asObject(model);
        return object != nullptr && const_cast<RenderObjClass*>(object)->Peek_Scene() != nullptr;
    }
    // Doesn't check whether the model is already in a scene, so callers ask isInScene first.
    // Without a device display the model stays out, and the callers try again on the next draw.
    void addToScene(Handle model) override
    {
        RenderObjClass* object = asObject(model);
        auto* display = dynamic_cast<Y3DDisplay*>(TheDisplay);
        if (object == nullptr || display == nullptr || display->interfaceScene() == nullptr)
            return;
        object->Set_Hidden(false);
        object->Add_To_Scene(display->interfaceScene());
    }
    void removeFromScene(Handle model) override
    {
        RenderObjClass* object = asObject(model);
        if (object == nullptr || object->Peek_Scene() == nullptr)
            return;
        object->Set_Hidden(true);
        object->Remove_From_Scene();
    }
    void setTransform(Handle model, const Matrix3D& transform) override
    {
        if (RenderObjClass* object = asObject(model))
            object->Set_Transform(transform);
    }

private:
    // The cast is unchecked: only handles that came from createModel of this class may be passed
    // in.
    static RenderObjClass* asObject(Handle model) { return static_cast<RenderObjClass*>(model); }
    std::map<RenderObjClass*, HAnimClass*> m_animations;
};

} // namespace

Y3DInGameUI::Y3DInGameUI(DefinitionLoader* definitions) : ClientInGameUI(definitions) {}

Y3DInGameUI::~Y3DInGameUI()
{
    releaseMarkers();
}

// A set supplied in m_models wins; otherwise an own set is made on the first call and kept, hence
// the const_cast. A handle must go back to the set that made it, so the choice must not change
// while markers are held.
InterfaceMarkerModels* Y3DInGameUI::markerModels() const
{
    if (m_models != nullptr)
        return m_models;
    if (m_ownModels == nullptr)
        const_cast<Y3DInGameUI*>(this)->m_ownModels = std::make_unique<SceneMarkerModels>();
    return m_ownModels.get();
}

RTS3DScene* Y3DInGameUI::deviceViewScene()
{
    const auto* device = dynamic_cast<const Y3DDisplay*>(TheDisplay);
    return device != nullptr ? device->scene3D() : nullptr;
}

// Returns null when the display is not a Y3DDisplay or has no 3D scene. The new view is not kept
// here; it passes to the caller.
View* Y3DInGameUI::createView()
{
    RTS3DScene* scene = deviceViewScene();
    if (scene == nullptr)
        return nullptr;
    auto* view = new Y3DView();
    view->setScene(scene);
    // The view draws the display's interface scene (3D interface markers) over its picture.
    if (const auto* device = dynamic_cast<const Y3DDisplay*>(TheDisplay))
        view->setInterfaceScene(device->interfaceScene());
    return view;
}

// Handles are nulled after release, so a second call does nothing and a later draw makes the
// markers afresh.
void Y3DInGameUI::releaseMarkers()
{
    InterfaceMarkerModels* models = markerModels();
    const auto release = [models](InterfaceMarkerModels::Handle& model) {
        if (model != nullptr)
            models->releaseModel(model);
        model = nullptr;
    };
    for (InterfaceMarkerModels::Handle& model : m_moveHintObjects)
        release(model);
    for (InterfaceMarkerModels::Handle& model : m_placeAngleMarkers)
        release(model);
}

void Y3DInGameUI::draw()
{
    preDraw();
    if (isDragSelectActive())
        drawSelectionRegion();
    if (TheDisplay != nullptr)
        for (View* view = TheDisplay->firstView(); view != nullptr; view = TheDisplay->nextView(view)) {
            drawMoveHints(view);
            drawAttackHints(view);
            drawPlaceAngle(view);
        }
    postDraw();
    // Windows come last so that they cover the selection rectangle and the views' hints.
    if (TheWindowManager != nullptr)
        TheWindowManager->drawWindows();
}

void Y3DInGameUI::drawSelectionRegion()
{
    if (TheDisplay == nullptr)
        return;
    const IRegion2D& region = dragSelectRegion();
    // The region holds two corners while the call takes a corner and a size: lo (10, 20) and hi
    // (110, 70) give a rectangle 100 wide and 50 high.
    TheDisplay->drawOpenRect(region.lo.x, region.lo.y, region.hi.x - region.lo.x, region.hi.y - region.lo.y, 2.0f,
                             0x9933FF33u);
}

// The hints are the same for every view, so with several views the later passes find the markers
// already placed and only set the same transform again.
void Y3DInGameUI::drawMoveHints(View* view)
{
    (void)view;
    InterfaceMarkerModels* models = markerModels();
    // Without a game client the frame is 0, which no used hint can pass, so every marker leaves
    // the scene.
    const uint32_t now = TheGameClient != nullptr ? TheGameClient->frameNumber() : 0u;
    for (int32_t i = 0; i < MOVE_HINT_COUNT; ++i) {
        const MoveHintInfo& hint = moveHint(i);
        InterfaceMarkerModels::Handle& object = m_moveHintObjects[static_cast<std::size_t>(i)];
        // Frame 0 marks a ring entry never used.
        const bool shown = hint.frame != 0 && now >= hint.frame && now - hint.frame <= MOVE_HINT_FRAMES;
        if (!shown) {
            if (object != nullptr && models->isInScene(object))
                models->removeFromScene(object);
            continue;
        }
        if (object == nullptr) {
            const AsciiString name =
                TheWritableGlobalData != nullptr ? TheWritableGlobalData->moveHintName : AsciiString();
            object = models->createModel(name);
            if (object == nullptr)
                return; // no model: no markers this frame
            // The animation is looked up as model name, dot, model name: a model "Arrow" plays
            // "Arrow.Arrow".
            const std::string animation = std::string(name.str()) + "." + name.str();
            models->setAnimation(object, AsciiString(animation.c_str()));
        }
        // The animation starts only on entering the scene. A slot reused while its marker still
        // shows just moves to the new position.
        if (!models->isInScene(object)) {
            models->addToScene(object);
            models->playAnimationOnce(object);
        }
        if (TheTerrainLogic != nullptr) {
            Matrix3D transform;
            transform.Set_Translation(Vector3(hint.position.x, hint.position.y,
                                              TheTerrainLogic->getGroundHeight(hint.position.x, hint.position.y)));
            models->setTransform(object, transform);
        }
    }
}

void Y3DInGameUI::drawAttackHints(View* view)
{
    (void)view;
}

void Y3DInGameUI::drawPlaceAngle(View* view)
{
    (void)view;
    InterfaceMarkerModels* models = markerModels();
    static const char* const names[] = {"Locater01", "Locater02"};
    // Both markers are made before the anchor is checked, so the code below can rely on two valid
    // handles. If one fails, the other is kept and the missing one is tried again on the next
    // draw.
    for (std::size_t i = 0; i < m_placeAngleMarkers.size(); ++i)
        if (m_placeAngleMarkers[i] == nullptr) {
            m_placeAngleMarkers[i] = models->createModel(names[i]);
            if (m_placeAngleMarkers[i] == nullptr)
                return;
        }
    InterfaceMarkerModels::Handle shortDrag = m_placeAngleMarkers[0];
    InterfaceMarkerModels::Handle longDrag = m_placeAngleMarkers[1];
    const auto leave = [models](InterfaceMarkerModels::Handle marker) {
        if (models->isInScene(marker))
            models->removeFromScene(marker);
    };
    if (!isPlacementAnchored()) {
        leave(shortDrag);
        leave(longDrag);
        return;
    }
    ICoord2D start{0, 0};
    ICoord2D end{0, 0};
    getPlacementPoints(&start, &end);
    const float dx = static_cast<float>(end.x - start.x);
    const float dy = static_cast<float>(end.y - start.y);
    // The straight distance between the two points picks the marker: offsets of 30 and 40 give 50.
    // A drag exactly at the limit counts as long.
    const bool isLong = std::sqrt(dx * dx + dy * dy) >= static_cast<float>(PLACE_ANGLE_LONG_DRAG);
    InterfaceMarkerModels::Handle shown = isLong ? longDrag : shortDrag;
    // The other marker leaves first, so the two never show together when the drag crosses the
    // limit.
    leave(isLong ? shortDrag : longDrag);
    if (!models->isInScene(shown))
        models->addToScene(shown);
    // The marker takes its whole transform from the first placement icon, so it turns with it.
    // Without an icon it keeps the transform it last had.
    const Drawable* ghost = placeIcons().empty() ? nullptr : placeIcons().front();
    if (ghost != nullptr && ghost->getTransform() != nullptr)
        models->setTransform(shown, *ghost->getTransform());
}
