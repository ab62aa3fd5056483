#pragma once
// Y3DSmudgeManager: draws the frame's heat-haze smudges (SmudgeManager) in view space after the
// scene's objects. Each smudge is a fan of four triangles around its centre; the corners sample a
// copy of the frame where they lie and the centre samples a point displaced by the smudge's offset,
// which is the distortion. A smudge whose corners leave the view is drawn undisplaced.
//
// The copy and the drawing need the shader manager's render-target texture; a hardware test at the
// first draw checks that a copied frame reads back unchanged. A failed test leaves smudges off for
// the rest of the run. Main thread.

#include "BaseLib/Matrix3D.h"
#include "BaseLib/Matrix4x4.h"
#include "GameEngine/GameClient/SmudgeManager.h"

#include <cstdint>

struct CoreTexture;
class IndexBufferClass;
class RenderInfoClass;
struct ViewSpaceVertex;

class Y3DSmudgeManager : public SmudgeManager {
public:
    static constexpr uint32_t SMUDGES_PER_BATCH = 500;
    static constexpr uint32_t CORNER_COLOUR = 0x00FFEEDD;

    Y3DSmudgeManager() = default;
    ~Y3DSmudgeManager() override;

    void init() override { reAcquireResources(); }
    void reset() override { SmudgeManager::reset(); }
    void releaseResources() override;
    void reAcquireResources() override;

    // The frame copied into the frame-copy texture (reused while size and format stay); null without
    // a render target or when the copy fails.
    CoreTexture* copyFrameToTexture();
    // True only once the test passed (state 2); untested outside render-to-texture.
    bool testHardwareSupport();
    void render(RenderInfoClass& info);

    // The view-space corners and centre of a smudge with their texture coordinates; an offset whose
    // corners leave [0, us] x [0, vs] is zeroed. `view` and `projection` are the camera's.
    static void projectSmudge(Smudge& smudge, const Matrix3D& view, const Matrix4x4& projection, float us, float vs);
    // The five vertices of a projected smudge.
    static void smudgeVertices(const Smudge& smudge, ViewSpaceVertex out[5]);

    IndexBufferClass* indexBuffer() const { return m_indexBuffer; }
    // Test aid: the state the next testHardwareSupport answers from.
    void setHardwareSupport(int32_t state) { m_hardwareSupport = state; }

private:
    // The 8 x 8 pixels at the top-left corner of the render target (at most `capacity` bytes).
    bool readBackPixels(uint8_t* out, uint32_t capacity, uint32_t& written);
    // An 8 x 8 pixel quad at the top-left corner in `colour`, textured by `texture` when given.
    void drawTestQuad(CoreTexture* texture, uint32_t colour);

    IndexBufferClass* m_indexBuffer = nullptr;
    float m_backBufferWidth = 0.0f;
    float m_backBufferHeight = 0.0f;
    CoreTexture* m_frameCopy = nullptr;
    uint32_t m_frameCopyWidth = 0;
    uint32_t m_frameCopyHeight = 0;
    uint32_t m_frameCopyFormat = 0;
};
