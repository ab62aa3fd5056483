/*
 * Computes the distance covered along a speed curve made of two parabolas joined by a straight
 * line.
 */
#include "GameEngine/GameClient/CameraEase.h"

#include <algorithm>

void CameraEase::setFractions(float easeIn, float easeOut)
{
    m_easeInEnd = std::clamp(easeIn, 0.0f, 1.0f);
    m_easeOutStart = std::clamp(1.0f - easeOut, 0.0f, 1.0f);
    if (m_easeInEnd > m_easeOutStart)
        m_easeInEnd = m_easeOutStart;
}

float CameraEase::valueAt(float t) const
{
    t = std::clamp(t, 0.0f, 1.0f);
    const float a = m_easeInEnd;
    const float b = m_easeOutStart;
    const float c = 1.0f + b - a; // at least 1, since b >= a
    // With a = 0.25 and b = 0.75, c is 1.5 and both pieces give 1/6 at t = a. When a is 0 this
    // division is never reached.
    if (t < a)
        return t * t / (a * c); // speeding up to 2 / c
    if (t <= b)
        return (2.0f * (t - a) + a) / c;
    return ((b * b + 2.0f * (t - b) - t * t) / (1.0f - b) + 2.0f * (b - a) + a) / c; // slowing to rest
}
