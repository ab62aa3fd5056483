#pragma once
// The speed curve of a timed camera move: the camera accelerates until easeInEnd of the move's time,
// holds a constant speed until easeOutStart and decelerates to rest at the end. valueAt answers the
// fraction of the distance covered when a fraction of the time has passed; the pieces meet without
// a jump in value or slope, valueAt(0) = 0 and valueAt(1) = 1. A fresh curve is linear.
//
// Main thread (the tactical view).

class CameraEase {
public:
    // `easeIn` and `easeOut`: the move's ease-in and ease-out times divided by its duration. Each is
    // clamped to 0..1; when the phases overlap the ease-in ends where the ease-out begins.
    void setFractions(float easeIn, float easeOut);
    // `t` is clamped to 0..1.
    float valueAt(float t) const;

    float easeInEnd() const { return m_easeInEnd; }
    float easeOutStart() const { return m_easeOutStart; }

private:
    float m_easeInEnd = 0.0f;
    float m_easeOutStart = 1.0f;
};
