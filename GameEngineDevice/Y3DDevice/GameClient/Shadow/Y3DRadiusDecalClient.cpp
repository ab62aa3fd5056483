/*
 * Keeps a map from caller keys to live decals of TheProjectedDecalInterface and releases a decal
 * when its key is removed, its key is added again or the client is destroyed. The style and masked
 * colour are stored beside the decal, so a later opacity change can recompute the drawn colour
 * without the original shape. Moving, fading or removing an unknown key does nothing.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DRadiusDecalClient.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameLogic/RTS/Player.h"

#include <string>

ProjectedDecalInterface* TheProjectedDecalInterface = nullptr;

Y3DRadiusDecalClient::~Y3DRadiusDecalClient()
{
    for (auto& [key, shown] : m_decals)
        shown.decal->release();
}

Color Y3DRadiusDecalClient::drawnColor(uint32_t style, Color colour, uint8_t opacity)
{
    const Color rgb = colour & 0x00FFFFFFu;
    if ((style & ALPHA_DECAL) != 0)
        return rgb | (static_cast<Color>(opacity) << 24);
    if ((style & ADDITIVE_DECAL) != 0) {
        Color out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const Color byte = (rgb >> shift) & 0xFFu;
            // Integer division rounds down: a byte of 200 at opacity 128 gives 25600 / 255 = 100.
            out |= (byte * opacity / 255u) << shift;
        }
        return out;
    }
    return rgb;
}

void Y3DRadiusDecalClient::addDecal(uintptr_t key, const Shape& shape, const Coord3D& position)
{
    // Runs before the early returns, so a key whose new decal is refused loses its old one too.
    removeDecal(key);
    if (TheProjectedDecalInterface == nullptr)
        return;
    if (shape.ownerOnly) {
        const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
        if (local == nullptr || local->getPlayerIndex() != shape.playerIndex)
            return;
    }
    ProjectedDecalInterface::Request request;
    request.texture = AsciiString(std::string(shape.texture.str()).substr(0, 63).c_str());
    request.shadowType = shape.style;
    request.sizeX = shape.size;
    request.sizeY = shape.size;
    ProjectedDecalInterface::Decal* decal = TheProjectedDecalInterface->addDecal(request);
    if (decal == nullptr)
        return;
    decal->setAngle(0.0f);
    const Color colour = shape.color & 0x00FFFFFFu;
    // Opacity 0 gives alpha 0 or black until setDecalOpacity is called; a style with neither flag
    // shows its full colour at once.
    decal->setColor(drawnColor(shape.style, colour, 0));
    decal->setPosition(position);
    m_decals[key] = Shown{decal, shape.style, colour};
}

void Y3DRadiusDecalClient::moveDecal(uintptr_t key, const Coord3D& position)
{
    if (auto found = m_decals.find(key); found != m_decals.end())
        found->second.decal->setPosition(position);
}

void Y3DRadiusDecalClient::setDecalOpacity(uintptr_t key, uint8_t opacity)
{
    if (auto found = m_decals.find(key); found != m_decals.end())
        found->second.decal->setColor(drawnColor(found->second.style, found->second.colour, opacity));
}

void Y3DRadiusDecalClient::removeDecal(uintptr_t key)
{
    if (auto found = m_decals.find(key); found != m_decals.end()) {
        found->second.decal->release();
        m_decals.erase(found);
    }
}
