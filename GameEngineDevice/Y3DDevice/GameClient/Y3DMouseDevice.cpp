// The mouse's device: the render device's cursor, the asset manager's textures and models, the
// display's 2D scene, the image collection and SDL's cursor, mouse state and events. Main thread,
// except postCursorFrameChanged (SDL_PushEvent is thread-safe).

#include "GameEngineDevice/Y3DDevice/GameClient/Y3DMouse.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/GUI/ImageCollection.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DDisplay.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DScene.h"
#include "Renderer/YY3D2/Common/renderdevice/Animatable3DObj.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/HAnim.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderDevice.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/Surface.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"

#include <SDL2/SDL.h>

namespace {

// Holds one reference on the texture and one on its surface, both taken over from loadFrame
// without adding new ones. The destructor gives both back, so nobody else may release the pointers
// passed in.
class SurfaceFrame final : public CursorFrame {
public:
    SurfaceFrame(TextureClass* texture, SurfaceClass* surface) : m_texture(texture), m_surface(surface) {}
    ~SurfaceFrame() override
    {
        if (m_surface != nullptr)
            m_surface->Release_Ref();
        if (m_texture != nullptr)
            m_texture->Release_Ref();
    }
    SurfaceClass* surface() const { return m_surface; }
    ICoord2D size() const override
    {
        // The size comes from the surface itself, in pixels. The surface is used here without a
        // test, which holds because loadFrame builds a frame only after both lookups have
        // succeeded.
        SurfaceClass::SurfaceDescription description;
        m_surface->Get_Description(description);
        return ICoord2D{static_cast<int32_t>(description.Width), static_cast<int32_t>(description.Height)};
    }

private:
    TextureClass* m_texture;
    SurfaceClass* m_surface;
};

// Takes over the reference createModel got for the object, which must not be null, and owns at
// most one animation reference at a time.
class RenderObjectModel final : public CursorModel {
public:
    explicit RenderObjectModel(RenderObjClass* object) : m_object(object) {}
    ~RenderObjectModel() override
    {
        if (m_animation != nullptr)
            m_animation->Release_Ref();
        m_object->Release_Ref();
    }
    void setTransform(const Matrix3D& transform) override { m_object->Set_Transform(transform); }
    void setAnimation(const std::string& name, bool loop) override
    {
        // Without an asset manager the current animation and its reference stay as they are.
        if (TheAssetManager == nullptr)
            return;
        // The old reference goes before the member is overwritten, otherwise it would leak. An
        // unknown name then leaves m_animation null, so hasAnimation() turns false and
        // playAnimationOnce() does nothing.
        if (m_animation != nullptr)
            m_animation->Release_Ref();
        m_animation = TheAssetManager->Get_HAnim(name.c_str());
        if (m_animation != nullptr)
            m_object->Set_Animation(m_animation, 0.0f,
                                    loop ? Animatable3DObjClass::ANIM_MODE_LOOP : Animatable3DObjClass::ANIM_MODE_ONCE);
    }
    void playAnimationOnce() override
    {
        // Starts again at frame 0 with the animation already held, so no lookup is made and no
        // reference changes hands.
        if (m_animation != nullptr)
            m_object->Set_Animation(m_animation, 0.0f, Animatable3DObjClass::ANIM_MODE_ONCE);
    }
    bool hasAnimation() const override { return m_animation != nullptr; }
    RenderObjClass* object() const { return m_object; }

private:
    RenderObjClass* m_object;
    HAnimClass* m_animation = nullptr;
};

// A user event wakes the main thread's message pump; its translation drops it.
uint32_t cursorFrameEvent()
{
    // The static local makes the registration happen on the first call only; later calls get the
    // same number. SDL answers with the largest 32-bit value when it has no user event left, which
    // postCursorFrameChanged tests.
    static const uint32_t type = SDL_RegisterEvents(1);
    return type;
}

// Has no data of its own: each call goes to the global singletons, the render device or SDL
// afresh. It can therefore be created before the display and the asset manager exist.
class RenderCursorDevice final : public CursorDevice {
public:
    bool ready() const override { return RenderDevice::Is_Device_Ready(); }
    bool windowed() const override { return TheDisplay == nullptr || TheDisplay->isWindowed(); }

    std::unique_ptr<CursorFrame> loadFrame(const std::string& textureFile) override
    {
        if (TheAssetManager == nullptr)
            return nullptr;
        TextureClass* texture = TheAssetManager->Get_Texture(textureFile.c_str());
        if (texture == nullptr)
            return nullptr;
        SurfaceClass* surface = texture->Get_Surface_Level(0);
        if (surface == nullptr) {
            // No frame exists yet to own the texture, so its reference has to be returned here.
            texture->Release_Ref();
            return nullptr;
        }
        return std::make_unique<SurfaceFrame>(texture, surface);
    }

    void setHardwareCursorImage(const CursorFrame& frame, int32_t hotX, int32_t hotY) override
    {
        // The cast is unchecked: the frame must be one that loadFrame of this class made.
        const auto& surface = static_cast<const SurfaceFrame&>(frame);
        // The device takes an unsigned hot spot. Without the clamp a hotX of -1 would become
        // 4294967295; with it the hot spot lies at the image's edge, 0.
        RenderDevice::Set_Cursor_Image(static_cast<uint32_t>(std::max(0, hotX)),
                                       static_cast<uint32_t>(std::max(0, hotY)), surface.surface()->Peek_Surface());
    }
    void showHardwareCursor(bool show) override { RenderDevice::Show_Cursor(show); }
    void setHardwareCursorPosition(int32_t x, int32_t y) override { RenderDevice::Set_Cursor_Position(x, y, 0); }

    void showSystemCursor(bool show) override
    {
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
            SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    }
    void postCursorFrameChanged() override
    {
        if (SDL_WasInit(SDL_INIT_EVENTS) == 0)
            return;
        const uint32_t type = cursorFrameEvent();
        if (type == static_cast<uint32_t>(-1))
            return;
        // The event carries nothing but its type. SDL copies it into the queue, so a local
        // variable is enough.
        SDL_Event event{};
        event.type = type;
        SDL_PushEvent(&event);
    }
    void mousePosition(int32_t& x, int32_t& y) const override
    {
        // Set first, so that the caller reads (0, 0) while SDL's video part is not running.
        x = y = 0;
        if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
            SDL_GetMouseState(&x, &y);
    }

    std::unique_ptr<CursorModel> createModel(const std::string& name, float scale) override
    {
        // The cast gives null both for a missing manager and for one of another class. Only a
        // Y3DAssetManager is handed the scale; the plain manager creates the object by name alone.
        auto* assets = dynamic_cast<Y3DAssetManager*>(TheAssetManager);
        RenderObjClass* object = assets != nullptr ? assets->Create_Render_Obj_Variant(name.c_str(), scale, 0)
                                 : TheAssetManager != nullptr ? TheAssetManager->Create_Render_Obj(name.c_str())
                                                              : nullptr;
        if (object == nullptr)
            return nullptr;
        Matrix3D placement;
        placement.Set_Translation(Vector3(0.0f, 0.0f, -1.0f));
        object->Set_Transform(placement);
        return std::make_unique<RenderObjectModel>(object);
    }
    bool hasAnimation(const std::string& name) override
    {
        HAnimClass* animation = TheAssetManager != nullptr ? TheAssetManager->Get_HAnim(name.c_str()) : nullptr;
        if (animation == nullptr)
            return false;
        // The lookup serves only as a test, so the reference it returned is dropped at once and
        // the count ends where it began.
        animation->Release_Ref();
        return true;
    }
    bool renderModel(CursorModel& model, CameraClass& camera) override
    {
        auto* display = dynamic_cast<Y3DDisplay*>(TheDisplay);
        RTS2DScene* scene = display != nullptr ? display->scene2D() : nullptr;
        if (scene == nullptr)
            return false;
        // The model joins the 2D scene only for its own pass, so the interface pass does not draw it.
        RenderObjClass* object = static_cast<RenderObjectModel&>(model).object();
        // Add and remove must stay a pair with no return between them. The result is kept in a
        // variable so that the removal still happens when drawing reports false.
        scene->Add_Render_Object(object);
        const bool drawn = scene->renderWithCamera(&camera);
        scene->Remove_Render_Object(object);
        return drawn;
    }
    const Image* findImage(const std::string& name) override
    {
        return TheMappedImageCollection != nullptr
                   ? TheMappedImageCollection->findImageByName(AsciiString(name.c_str()))
                   : nullptr;
    }
};

} // namespace

// The classes above are local to this file, so this function is the way to get the device; callers
// see just the CursorDevice interface.
std::unique_ptr<CursorDevice> makeRenderCursorDevice()
{
    return std::make_unique<RenderCursorDevice>();
}
