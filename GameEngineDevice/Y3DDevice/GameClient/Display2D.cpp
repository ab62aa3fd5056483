/*
 * Turns the display's 2D requests into geometry for one shared renderer and renders it before
 * returning. An operation calls begin, which resets the renderer, then sets modes and texture,
 * adds its shapes and calls Render, so nothing is batched across calls. Input that would draw
 * nothing is turned away before begin, which leaves the renderer untouched. The clip region and
 * its switch persist between calls; drawOpenRect and drawImage read them, the other drawing
 * operations do not.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Display2D.h"

#include "BaseLib/Vector2.h"
#include "GameEngine/Common/System/RegionClip.h"
#include "GameEngine/GameClient/GUI/Image.h"
#include "GameEngine/GameClient/VideoBuffer.h"
#include "Renderer/YY3D2/Common/renderdevice/Render2D.h"
#include "Renderer/YY3D2/Common/renderdevice/Texture.h"

#include <algorithm>
#include <utility>

namespace {

// Points of a clock's rectangle, clockwise from 12 o'clock: the middle of the top edge, the top-right
// corner, the middle of the right edge, ... the top-left corner. Quarter q runs from point 2q
// (an edge's middle) over corner 2q + 1 to point 2q + 2.
constexpr int CLOCK_POINTS = 8;
// Of the 25 points of a quarter, a sweep reaches the corner at 12; the part still to sweep passes
// the corner after 13.
constexpr int SWEPT_TO_CORNER = 12;
constexpr int REMAINING_TO_CORNER = 13;
constexpr int QUARTER = 25;

// The nine points a clock is built from. For a clock at (0, 0) of 40 x 20 the centre is (20, 10),
// ring[0] is (20, 0), ring[1] is (40, 0) and ring[5] is (0, 20).
struct ClockFace {
    Vector2 centre;
    Vector2 ring[CLOCK_POINTS];

    ClockFace(int32_t x, int32_t y, int32_t width, int32_t height)
    {
        const float left = float(x);
        const float top = float(y);
        const float right = float(x) + float(width);
        const float bottom = float(y) + float(height);
        centre = Vector2(left + float(width) * 0.5f, top + float(height) * 0.5f);
        ring[0] = Vector2(centre.X, top);
        ring[1] = Vector2(right, top);
        ring[2] = Vector2(right, centre.Y);
        ring[3] = Vector2(right, bottom);
        ring[4] = Vector2(centre.X, bottom);
        ring[5] = Vector2(left, bottom);
        ring[6] = Vector2(left, centre.Y);
        ring[7] = Vector2(left, top);
    }
    // The modulo closes the ring: quarter 3 ends at edgeMiddle(4), where point 8 wraps to point 0,
    // 12 o'clock again.
    const Vector2& edgeMiddle(int quarter) const { return ring[(2 * quarter) % CLOCK_POINTS]; }
    // Takes quarters 0 to 3 and does not wrap: quarter 4 would read ring[9], past the end.
    // drawPercentClock handles 100 percent before asking for a corner, and
    // drawRemainingPercentClock refuses it.
    const Vector2& corner(int quarter) const { return ring[2 * quarter + 1]; }
    // The quarter's rectangle between the centre and its corner.
    RectClass quarterRect(int quarter) const
    {
        // The corner lies on another side of the centre in each quarter, so min and max sort the
        // edges. In quarter 2 (bottom left) the corner gives left and bottom, the centre top and
        // right.
        const Vector2& c = corner(quarter);
        return RectClass(std::min(centre.X, c.X), std::min(centre.Y, c.Y), std::max(centre.X, c.X),
                         std::max(centre.Y, c.Y));
    }
};

// Linear along the segment: 0 gives from, 1 gives to. The fraction is not clamped; the clocks pass
// values from 0 to 1.
Vector2 between(const Vector2& from, const Vector2& to, float fraction)
{
    return Vector2(from.X + (to.X - from.X) * fraction, from.Y + (to.Y - from.Y) * fraction);
}

// Adds the triangle facing the viewer whichever way its corners run (the 2D pass culls back faces):
// on screen, with y down, a front face turns counter-clockwise.
void addFacingTriangle(Render2DClass& renderer, Vector2 positions[3], Vector2 uvs[3], uint32_t colour)
{
    // Twice the signed area. With y down a positive value means clockwise on screen: (0,0), (1,0),
    // (0,1) gives 1 and has its last two corners swapped. The swap happens in the caller's arrays,
    // and each texture coordinate moves with its corner.
    const float cross = (positions[1].X - positions[0].X) * (positions[2].Y - positions[0].Y) -
                        (positions[1].Y - positions[0].Y) * (positions[2].X - positions[0].X);
    if (cross > 0.0f) {
        std::swap(positions[1], positions[2]);
        std::swap(uvs[1], uvs[2]);
    }
    renderer.Add_Tri(positions, uvs, colour);
}

void addFlatTriangle(Render2DClass& renderer, const Vector2& a, const Vector2& b, const Vector2& c, uint32_t colour)
{
    // The clocks call this after begin(false), with texturing off, so the texture coordinates only
    // fill the parameter.
    Vector2 positions[3] = {a, b, c};
    Vector2 uvs[3] = {};
    addFacingTriangle(renderer, positions, uvs, colour);
}

} // namespace

bool Display2D::begin(bool texturing)
{
    // Tested before the renderer is touched, so a false return leaves it as it was. Callers must
    // stop on false, since m_renderer may be null.
    if (m_renderer == nullptr || width() == 0 || height() == 0)
        return false;
    m_renderer->Reset();
    // The size is asked for at each operation, so a changed screen size applies from the next one.
    m_renderer->Set_Coordinate_Range(RectClass(0.0f, 0.0f, float(width()), float(height())));
    m_renderer->Enable_Texturing(texturing);
    return true;
}

void Display2D::setClipRegion(const IRegion2D& region)
{
    // Setting a region also switches clipping on. enableClipping(false) switches it off again but
    // keeps the region for a later enableClipping(true).
    m_clipRegion = region;
    m_clipping = true;
}

void Display2D::drawLine2Colours(int32_t x1, int32_t y1, int32_t x2, int32_t y2, float width, uint32_t colour1,
                                 uint32_t colour2)
{
    if (!begin(false))
        return;
    m_renderer->Add_Line(Vector2(float(x1), float(y1)), Vector2(float(x2), float(y2)), width, colour1, colour2);
    m_renderer->Render();
}

void Display2D::drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, float width, uint32_t colour)
{
    drawLine2Colours(x1, y1, x2, y2, width, colour, colour);
}

void Display2D::drawOpenRect(int32_t x, int32_t y, int32_t width, int32_t height, float lineWidth, uint32_t colour)
{
    // Without clipping the outline is one shape and one render. With it, up to four lines are
    // drawn, and each drawLine resets and renders by itself, so begin is not called here for that
    // path.
    if (!m_clipping) {
        if (!begin(false))
            return;
        m_renderer->Add_Outline(RectClass(float(x), float(y), float(x + width), float(y + height)), lineWidth, colour);
        m_renderer->Render();
        return;
    }
    const ICoord2D topLeft{x, y};
    const ICoord2D topRight{x + width, y};
    const ICoord2D bottomLeft{x, y + height};
    const ICoord2D bottomRight{x + width, y + height};
    const std::pair<ICoord2D, ICoord2D> edges[] = {
        {topLeft, bottomLeft}, {topLeft, topRight}, {topRight, bottomRight}, {bottomLeft, bottomRight}};
    for (const auto& [from, to] : edges) {
        ICoord2D clippedFrom;
        ICoord2D clippedTo;
        // An edge for which the clip function returns false is skipped; the others are drawn
        // between the clipped ends, not the original ones.
        if (clipLineToRegion(from, to, clippedFrom, clippedTo, m_clipRegion))
            drawLine(clippedFrom.x, clippedFrom.y, clippedTo.x, clippedTo.y, lineWidth, colour);
    }
}

void Display2D::drawFillRect(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour)
{
    if (!begin(false))
        return;
    m_renderer->Add_Rect(RectClass(float(x), float(y), float(x + width), float(y + height)), 0.0f, 0, colour);
    m_renderer->Render();
}

void Display2D::drawPercentClock(int32_t x, int32_t y, int32_t width, int32_t height, int32_t percent, uint32_t colour)
{
    // The range is tested before begin, so a percentage outside 1 to 100 does not even reset the
    // renderer.
    if (percent < 1 || percent > 100 || !begin(false))
        return;
    const ClockFace clock(x, y, width, height);
    // 100 must not reach the code below: 100 / 25 is quarter 4, which has no corner.
    if (percent == 100) {
        m_renderer->Add_Quad(RectClass(float(x), float(y), float(x + width), float(y + height)), colour);
        m_renderer->Render();
        return;
    }
    // Whole quarters become rectangles and the rest one or two triangles. 40 percent gives current
    // 1 and step 15: quarter 0 is filled and quarter 1 is swept in part.
    const int current = percent / QUARTER;
    for (int quarter = 0; quarter < current; ++quarter)
        m_renderer->Add_Quad(clock.quarterRect(quarter), colour);
    const int step = percent % QUARTER;
    const Vector2& start = clock.edgeMiddle(current);
    const Vector2& corner = clock.corner(current);
    if (step == 0) {
        // A whole number of quarters: the rectangles are all.
    } else if (step <= SWEPT_TO_CORNER) {
        // Before the corner one triangle is enough. At 30 percent step is 5, so its outer edge
        // runs 5/12 of the way from 3 o'clock to the bottom-right corner.
        addFlatTriangle(*m_renderer, clock.centre, start, between(start, corner, float(step) / float(SWEPT_TO_CORNER)),
                        colour);
    } else {
        // Past the corner the swept area has a bend, so it takes two triangles: one up to the
        // corner, one beyond it. At 40 percent the second ends (15 - 12) / (25 - 12) = 3/13 of the
        // way from the corner to 6 o'clock.
        addFlatTriangle(*m_renderer, clock.centre, start, corner, colour);
        addFlatTriangle(*m_renderer, clock.centre, corner,
                        between(corner, clock.edgeMiddle(current + 1),
                                float(step - SWEPT_TO_CORNER) / float(QUARTER - SWEPT_TO_CORNER)),
                        colour);
    }
    m_renderer->Render();
}

void Display2D::drawRemainingPercentClock(int32_t x, int32_t y, int32_t width, int32_t height, int32_t percent,
                                          uint32_t colour)
{
    if (percent < 0 || percent > 99 || !begin(false))
        return;
    if (percent == 0) {
        m_renderer->Add_Quad(RectClass(float(x), float(y), float(x + width), float(y + height)), colour);
        m_renderer->Render();
        return;
    }
    const ClockFace clock(x, y, width, height);
    const int current = percent / QUARTER;
    // The quarters after the current one are still whole: at 40 percent quarters 2 and 3 are
    // filled here, and what is left of quarter 1 follows below.
    for (int quarter = current + 1; quarter < 4; ++quarter)
        m_renderer->Add_Quad(clock.quarterRect(quarter), colour);
    const int step = percent % QUARTER;
    const Vector2& start = clock.edgeMiddle(current);
    const Vector2& corner = clock.corner(current);
    const Vector2& end = clock.edgeMiddle(current + 1);
    // With the ray before the corner, the rest of the quarter bends at the corner and needs two
    // triangles. At 30 percent the ray stands 5/13 of the way to the corner. Step 0 needs no case
    // of its own: the ray is then the start, and the two triangles cover the whole quarter.
    if (step < REMAINING_TO_CORNER) {
        const Vector2 ray = between(start, corner, float(step) / float(REMAINING_TO_CORNER));
        addFlatTriangle(*m_renderer, clock.centre, ray, corner, colour);
        addFlatTriangle(*m_renderer, clock.centre, corner, end, colour);
    } else {
        // From step 13 on the ray is at or past the corner and one triangle remains. At 40 percent
        // it stands (15 - 13) / (25 - 13) = 2/12 of the way from the corner to the edge's middle.
        const Vector2 ray =
            between(corner, end, float(step - REMAINING_TO_CORNER) / float(QUARTER - REMAINING_TO_CORNER));
        addFlatTriangle(*m_renderer, clock.centre, ray, end, colour);
    }
    m_renderer->Render();
}

void Display2D::drawImage(const Image* image, int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour,
                          DrawImageMode mode)
{
    if (image == nullptr || right == left || bottom == top)
        return;
    RectClass screen{float(left), float(top), float(right), float(bottom)};
    const Region2D& uv = image->getUV();
    float uLeft = uv.lo.x;
    float vTop = uv.lo.y;
    float uRight = uv.hi.x;
    float vBottom = uv.hi.y;
    const bool rotated = (image->getStatus() & IMAGE_STATUS_ROTATED_90_CLOCKWISE) != 0;

    if (m_clipping) {
        const IRegion2D& clip = m_clipRegion;
        // An empty or inverted region or rectangle leaves nothing, and would divide by zero below.
        if (clip.hi.x <= clip.lo.x || clip.hi.y <= clip.lo.y || right < left || bottom < top)
            return;
        if (clip.lo.x >= right || clip.lo.y >= bottom || clip.hi.x <= left || clip.hi.y <= top)
            return;
        const RectClass cut(float(std::max(left, clip.lo.x)), float(std::max(top, clip.lo.y)),
                            float(std::min(right, clip.hi.x)), float(std::min(bottom, clip.hi.y)));
        // The kept part as fractions of the uncut rectangle. An image from x 0 to 100 cut to 25 to
        // 75 gives xl 0.25 and xr 0.75; with u from 0 to 0.5 the unrotated branch then keeps u
        // 0.125 to 0.375.
        const float xl = (cut.Left - screen.Left) / screen.Width();
        const float xr = (cut.Right - screen.Left) / screen.Width();
        const float yt = (cut.Top - screen.Top) / screen.Height();
        const float yb = (cut.Bottom - screen.Top) / screen.Height();
        const float du = uRight - uLeft;
        const float dv = vBottom - vTop;
        // Here u falls as screen y grows, so the bottom cut sets the low u. Keeping the upper half
        // of an image with u from 0 to 1 (yt 0, yb 0.5) leaves u 0.5 to 1.
        if (rotated) {
            // The picture lies turned in its texture: screen x runs along v, screen y against u.
            const float u0 = uRight - yb * du;
            const float u1 = uRight - yt * du;
            const float v0 = vTop + xl * dv;
            const float v1 = vTop + xr * dv;
            uLeft = u0, uRight = u1, vTop = v0, vBottom = v1;
        } else {
            const float u0 = uLeft + xl * du;
            const float u1 = uLeft + xr * du;
            const float v0 = vTop + yt * dv;
            const float v1 = vTop + yb * dv;
            uLeft = u0, uRight = u1, vTop = v0, vBottom = v1;
        }
        // Replaced only now, because the fractions above are measured against the uncut rectangle.
        screen = cut;
    }

    // Comes after the clipping tests, and before the modes and the texture, because it resets the
    // renderer they are set on.
    if (!begin(true))
        return;
    switch (mode) {
    case DRAW_IMAGE_SOLID:
        m_renderer->Enable_Additive(false);
        m_renderer->Enable_Alpha(false);
        break;
    case DRAW_IMAGE_GRAYSCALE: m_renderer->Enable_Grayscale(true); break;
    case DRAW_IMAGE_ALPHA: break;
    case DRAW_IMAGE_ADDITIVE: m_renderer->Enable_Additive(true); break;
    }
    // The flag alone decides that the raw pointer is a TextureClass; the cast checks nothing.
    // Whoever sets the flag must have stored such a texture.
    if ((image->getStatus() & IMAGE_STATUS_RAW_TEXTURE) != 0)
        m_renderer->Set_Texture(static_cast<TextureClass*>(image->getRawTexture()));
    else
        m_renderer->Set_Texture(image->getFilename().str());

    // A texture rectangle cannot exchange u and v, so a turned image is built from two triangles
    // with a coordinate pair at each corner. The screen's top left takes (uRight, vTop) and its
    // top right (uRight, vBottom): going right moves along v.
    if (rotated) {
        const Vector2 topLeft(screen.Left, screen.Top);
        const Vector2 topRight(screen.Right, screen.Top);
        const Vector2 bottomLeft(screen.Left, screen.Bottom);
        const Vector2 bottomRight(screen.Right, screen.Bottom);
        Vector2 first[3] = {topLeft, bottomLeft, topRight};
        Vector2 firstUVs[3] = {Vector2(uRight, vTop), Vector2(uLeft, vTop), Vector2(uRight, vBottom)};
        Vector2 second[3] = {topRight, bottomLeft, bottomRight};
        Vector2 secondUVs[3] = {Vector2(uRight, vBottom), Vector2(uLeft, vTop), Vector2(uLeft, vBottom)};
        addFacingTriangle(*m_renderer, first, firstUVs, colour);
        addFacingTriangle(*m_renderer, second, secondUVs, colour);
    } else {
        m_renderer->Add_Quad(screen, RectClass(uLeft, vTop, uRight, vBottom), colour);
    }
    m_renderer->Render();
    // The modes are put back after Render, which still needs them. DRAW_IMAGE_ALPHA sets no mode
    // of its own, so a mode left on could show in later drawing.
    m_renderer->Enable_Grayscale(false);
    if (mode == DRAW_IMAGE_SOLID || mode == DRAW_IMAGE_ADDITIVE)
        m_renderer->Enable_Alpha(true);
}

void Display2D::drawVideoBuffer(VideoBuffer* buffer, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // The zero sizes are refused because the insets below divide by them. begin stands last, so a
    // refused buffer does not reset the renderer.
    if (buffer == nullptr || !buffer->valid() || buffer->texture() == nullptr || buffer->textureWidth() == 0 ||
        buffer->textureHeight() == 0 || !begin(true))
        return;
    TextureClass* texture = buffer->texture();
    // This changes the texture's own filter settings, which are not put back afterwards.
    texture->Get_Filter().UAddressMode = 1; // clamp
    texture->Get_Filter().VAddressMode = 1;
    const Region2D picture = buffer->textureRect(0.0f, 0.0f, 1.0f, 1.0f);
    // Half a texel in texture coordinates: 0.5 / 256, about 0.002, for a texture 256 wide. The
    // inset keeps filtering from blending in texels beyond the picture's edge.
    const float insetU = 0.5f / float(buffer->textureWidth());
    const float insetV = 0.5f / float(buffer->textureHeight());
    m_renderer->Set_Texture(texture);
    m_renderer->Add_Quad(
        RectClass(float(left), float(top), float(right), float(bottom)),
        RectClass(picture.lo.x + insetU, picture.lo.y + insetV, picture.hi.x - insetU, picture.hi.y - insetV),
        0xFFFFFFFFu);
    m_renderer->Render();
}
