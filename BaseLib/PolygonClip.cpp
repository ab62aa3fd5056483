#include "BaseLib/PolygonClip.h"

void Clip_Polygon_To_Plane(const ClipPolygonClass& in, const PlaneClass& plane, ClipPolygonClass& out)
{
    out.Reset_Count();
    const int count = in.Count();
    if (count < 3)
        return;
    Vector3 previous = in[count - 1];
    float previousDistance = plane.Distance_To(previous);
    for (int i = 0; i < count; ++i) {
        const Vector3& current = in[i];
        const float distance = plane.Distance_To(current);
        // A point on the plane is kept as it is, so only an edge with one end strictly on each
        // side adds its crossing point (no point is listed twice).
        if ((previousDistance < 0.0f && distance > 0.0f) || (previousDistance > 0.0f && distance < 0.0f)) {
            // Without a crossing (a rounding-flat edge) t stays 0: the edge's start point.
            float t = 0.0f;
            plane.Compute_Segment_Intersection(previous, current, t);
            out.Add(previous + (current - previous) * t);
        }
        if (distance <= 0.0f)
            out.Add(current);
        previous = current;
        previousDistance = distance;
    }
}

template <>
void SimpleDynVecClass<Vector3>::Clip_To_Plane(const PlaneClass& plane, SimpleDynVecClass<Vector3>& out) const
{
    Clip_Polygon_To_Plane(*this, plane, out);
}
