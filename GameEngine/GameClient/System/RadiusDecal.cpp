/*
 * Turns decal operations into closures queued on TheLogicToClient, which later run against the
 * device in TheRadiusDecalClient. createDecal sends a whole shape, while the other operations send
 * the key, with a new value where they have one, and so rely on the add being queued before them.
 * The closures hold copies and the key, never a reference to the decal, so they can run after it
 * is gone.
 */
#include "GameEngine/GameClient/System/RadiusDecal.h"

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/GameMath.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngine/Settings/XferStatus.h"

#include <algorithm>
#include <string>

RadiusDecalClient* TheRadiusDecalClient = nullptr;

namespace {

// The longest texture name the device takes, in characters.
constexpr int MAX_TEXTURE_NAME = 63;

template <typename Call>
void toDevice(Call call)
{
    if (TheLogicToClient == nullptr)
        return;
    // The device pointer is tested when the closure runs, not when it is queued, because the
    // device may come or go in between.
    TheLogicToClient->push([call = std::move(call)] {
        if (TheRadiusDecalClient != nullptr)
            call(*TheRadiusDecalClient);
    });
}

} // namespace

void RadiusDecalTemplate::createDecal(const Coord3D& position, float radius, const RadiusDecalOwner* owner,
                                      RadiusDecal& decal) const
{
    decal.clear();
    // Written as a negated comparison so that a radius that is not a number is refused too.
    if (owner == nullptr || texture.isEmpty() || !(radius > 0.0f))
        return;
    decal.m_empty = false;
    decal.m_template = this;
    RadiusDecalClient::Shape shape;
    shape.texture = texture.getLength() > MAX_TEXTURE_NAME
                        ? AsciiString(std::string(texture.str(), MAX_TEXTURE_NAME).c_str())
                        : texture;
    shape.style = style;
    shape.size = 2.0f * radius;
    // The mask drops the top byte: 0xFF102030 is sent as 0x00102030.
    shape.color = (color != 0 ? color : owner->color) & 0x00FFFFFF;
    shape.ownerOnly = onlyVisibleToOwningPlayer;
    shape.playerIndex = owner->playerIndex;
    toDevice(
        [key = decal.key(), shape, position](RadiusDecalClient& device) { device.addDecal(key, shape, position); });
}

void RadiusDecal::clear()
{
    // The removal is queued before the flag changes, so a second clear sends nothing.
    if (!m_empty)
        toDevice([key = key()](RadiusDecalClient& device) { device.removeDecal(key); });
    m_template = nullptr;
    m_empty = true;
}

void RadiusDecal::setPosition(const Coord3D& position)
{
    if (!m_empty)
        toDevice([key = key(), position](RadiusDecalClient& device) { device.moveDecal(key, position); });
}

void RadiusDecal::setOpacity(float opacity)
{
    if (m_empty)
        return;
    // Not a number counts as transparent.
    const float bounded = opacity >= 0.0f ? std::min(opacity, 1.0f) : 0.0f;
    // Half opacity gives 127, since 127.5 is cut and not rounded.
    const auto value = static_cast<uint8_t>(bounded * 255.0f);
    toDevice([key = key(), value](RadiusDecalClient& device) { device.setDecalOpacity(key, value); });
}

void RadiusDecal::update(uint32_t logicFrame)
{
    if (m_empty || m_template == nullptr)
        return;
    const uint32_t throb = m_template->opacityThrobTime != 0 ? m_template->opacityThrobTime : 1;
    // Taking the remainder first keeps the float exact at high frame numbers: with a throb time of
    // 30, frame 67 is 7/30 of a turn.
    const float phase = static_cast<float>(logicFrame % throb) * TWO_PI / static_cast<float>(throb);
    const float s = GameMath::sin(phase);
    const float low = m_template->opacityMin;
    setOpacity(low + (m_template->opacityMax - low) * (s + 1.0f) * 0.5f);
}

void RadiusDecal::xfer(Xfer& xfer)
{
    if (xfer.mode() == XFER_MODE_LOAD)
        clear();
}
