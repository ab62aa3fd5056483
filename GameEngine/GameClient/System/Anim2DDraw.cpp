// Anim2D::drawInRect lives with the client, not with the animation records of GameClientData: it
// draws through the display, whose class the client library defines.
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/Display.h"
#include "GameEngine/GameClient/System/Anim2D.h"

void Anim2D::drawInRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    const Image* image = m_template != nullptr ? m_template->getFrame(m_currentFrame) : nullptr;
    if (image != nullptr && TheDisplay != nullptr) {
        const auto alpha = static_cast<uint32_t>(static_cast<int32_t>(m_alpha * 255.0f) & 0xFF);
        TheDisplay->drawImage(image, x, y, x + width, y + height, (alpha << 24) | 0x00FFFFFFu, DRAW_IMAGE_ALPHA);
    }
    if (m_collection == nullptr && (m_status & STATUS_FROZEN) == 0)
        advanceSelf();
}
