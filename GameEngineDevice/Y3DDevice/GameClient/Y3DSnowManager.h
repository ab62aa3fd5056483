#pragma once
// Y3DSnowManager: falling snow as camera-facing quads on a grid around the camera, clipped to the
// visible terrain box. Each flake falls from the top of the snow box, starting at its phase-table
// height, loops over the box height and sways sideways along a sine of its height. The fall offset
// advances with the renderer's clock (display time: never read by the logic).
//
// Resources follow SnowEnabled at init and at every reAcquireResources. Main thread.

#include "BaseLib/Matrix3D.h"
#include "BaseLib/Vector3.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/GameClient/SnowManager.h"

#include <cstdint>
#include <vector>

class IndexBufferClass;
class RenderInfoClass;
class TextureClass;
struct ViewSpaceVertex;

class Y3DSnowManager : public SnowManager {
public:
    static constexpr uint32_t QUADS_PER_BATCH = 2048;
    static constexpr uint32_t SINE_TABLE_SIZE = 1024;
    // Flakes drawn around the camera at most each frame (32 batches).
    static constexpr uint32_t MAX_FLAKES = 65536;

    Y3DSnowManager();
    ~Y3DSnowManager() override;

    void init() override;
    void reset() override;
    // The fall offset from the renderer's clock.
    void update() override;
    void updateIniSettings() override;
    void releaseResources();
    void reAcquireResources();
    void render(RenderInfoClass& info);

    // The fall offset after `elapsedMs` more (modulo the loop period).
    void advance(uint32_t nowMs);
    // Sine through the 1,024-entry table with linear interpolation.
    static float tableSine(float angle);
    // The flakes of the grid around `camera` clipped to the box (centre, half-extent), as quads of
    // four view-space vertices; false (nothing) when the clipped grid is empty.
    bool buildFlakes(const Vector3& camera, const Vector3& boxCentre, const Vector3& boxExtent, const Matrix3D& view,
                     std::vector<ViewSpaceVertex>& out) const;

    TextureClass* texture() const { return m_texture; }
    IndexBufferClass* indexBuffer() const { return m_indexBuffer; }
    // How many times a texture was loaded (tests).
    uint32_t textureLoads() const { return m_textureLoads; }
    uint32_t lastFlakeCount() const { return m_lastFlakeCount; }

private:
    void loadTexture();

    IndexBufferClass* m_indexBuffer = nullptr;
    TextureClass* m_texture = nullptr;
    AsciiString m_textureName;
    uint32_t m_textureLoads = 0;
    uint32_t m_lastUpdateMs = 0;
    bool m_haveLastUpdate = false;
    uint32_t m_lastFlakeCount = 0;
};
