#pragma once
// The draw kinds that show their drawable as lines instead of a model, all in TheDrawModuleScene:
//  - Y3DLaserDraw: a beam of NumBeams textured segmented lines per segment (innermost index 0)
//    between the points of the drawable's LaserUpdate, optionally arcing above the ground;
//  - Y3DTracerDraw: one 3D line that flies along its own x axis and fades towards its expiry frame;
//  - Y3DProjectileStreamDraw: segmented lines through the runs of live projectiles of its object's
//    ProjectileStreamUpdate;
//  - Y3DRopeDraw: a wobbling rope of 3D line pairs hanging below the drawable, set up through
//    RopeDrawInterface.
//
// Definition counts are bounded when the block is read: NumBeams 1..16, Segments 1..64. Points that
// are not finite are never handed to a line: such a frame keeps the previous points. Lines are
// decoration: nothing but the rope's parameters is saved, and every line is made again from live
// state after a load.
//
// Main thread only.

#include "BaseLib/Vector3.h"
#include "GameEngine/GameClient/Drawable/DrawModule.h"

#include <cstdint>
#include <vector>

class Line3DClass;
class SegmentedLineClass;
class TextureClass;

class Y3DLaserDrawModuleData : public ModuleData {
public:
    static constexpr uint32_t MAX_BEAMS = 16;
    static constexpr uint32_t MAX_SEGMENTS = 64;
    static void buildFieldParse(FieldParseChain& chain);

    uint32_t numBeams = 1;
    float innerBeamWidth = 0.0f;
    float outerBeamWidth = 1.0f;
    Color innerColor = 0;
    Color outerColor = 0;
    uint32_t maxIntensityFrames = 0; // read and kept
    uint32_t fadeFrames = 0;         // read and kept
    AsciiString textureName;
    float scrollRate = 0.0f; // offsets per second
    bool tile = false;
    uint32_t segments = 1;
    float arcHeight = 0.0f;
    float segmentOverlapRatio = 0.0f;
    float tilingScalar = 1.0f;
};

class Y3DLaserDraw : public DrawModule, public LaserDrawInterface {
    MODULE_GLUE(Y3DLaserDraw, Y3DLaserDrawModuleData)

public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    Y3DLaserDraw(Thing* thing, const ModuleData* moduleData);
    ~Y3DLaserDraw() override;

    void doDrawModule(const Matrix3D* transform) override;
    bool isLaser() const override { return true; }
    LaserDrawInterface* getLaserDrawInterface() override { return this; }
    // The outermost beam's whole width (the laser update halves it).
    float getLaserTemplateWidth() const override;
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override { m_rebuild = true; }

    // A scroll rate whose magnitude lies strictly between 5 and 100 becomes 5 with its sign.
    static float clampedScrollRate(float rate);
    // The end points of segment s of a beam from start to end (arcing when the data asks for it).
    static void segmentPoints(const Y3DLaserDrawModuleData& data, const Vector3& start, const Vector3& end,
                              uint32_t segment, Vector3& p0, Vector3& p1);

    SegmentedLineClass* line(uint32_t beam, uint32_t segment) const;
    bool superseded() const { return m_superseded; }

private:
    float beamWidth(uint32_t beam) const;

    std::vector<SegmentedLineClass*> m_lines; // one reference each; beam + segment * numBeams
    std::vector<Vector3> m_baseColours;
    TextureClass* m_texture = nullptr; // one reference
    float m_textureAspect = 1.0f;
    bool m_rebuild = true;
    bool m_superseded = false;
    float m_lastIntensity = 1.0f;
};

class Y3DTracerDraw : public DrawModule, public TracerDrawInterface {
    MODULE_GLUE(Y3DTracerDraw, ModuleData)

public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    Y3DTracerDraw(Thing* thing, const ModuleData* moduleData);
    ~Y3DTracerDraw() override;

    void doDrawModule(const Matrix3D* transform) override;
    void reactToTransformChange(const Matrix3D* oldTransform, const Coord3D* oldPosition, float oldAngle) override;
    TracerDrawInterface* getTracerDrawInterface() override { return this; }
    void setTracerParms(float speed, float length, float width, const RGBColor& colour, float opacity) override;
    void xfer(Xfer& xfer) override;

    Line3DClass* line() const { return m_line; }
    float opacity() const { return m_opacity; }

private:
    Line3DClass* m_line = nullptr; // one reference
    float m_length = 20.0f;
    float m_width = 0.5f;
    RGBColor m_colour{0.9f, 0.8f, 0.7f};
    float m_speed = 1.0f; // world units per frame along the x axis
    float m_opacity = 1.0f;
};

class Y3DProjectileStreamDrawModuleData : public ModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);

    AsciiString textureName;
    float width = 0.0f;
    float tileFactor = 0.0f;
    float scrollRate = 0.0f;
    int32_t maxSegments = 0;
};

class Y3DProjectileStreamDraw : public DrawModule {
    MODULE_GLUE(Y3DProjectileStreamDraw, Y3DProjectileStreamDrawModuleData)

public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    static constexpr int32_t MAX_LINES = 20;

    Y3DProjectileStreamDraw(Thing* thing, const ModuleData* moduleData);
    ~Y3DProjectileStreamDraw() override;

    void doDrawModule(const Matrix3D* transform) override;
    void setFullyObscuredByShroud(bool obscured) override;
    void xfer(Xfer& xfer) override;

    // The runs of at least two non-zero points, from count - maxSegments when maxSegments is not 0
    // and the list holds that many; a zero point ends a run.
    static std::vector<std::vector<Vector3>> streamRuns(const std::vector<Coord3D>& points, int32_t maxSegments);
    // Draws the runs: existing lines take new points, new ones are made, the rest are dropped.
    void showRuns(const std::vector<std::vector<Vector3>>& runs);

    const std::vector<SegmentedLineClass*>& lines() const { return m_lines; }

private:
    std::vector<SegmentedLineClass*> m_lines; // one reference each
    TextureClass* m_texture = nullptr;        // one reference
};

class Y3DRopeDraw : public DrawModule, public RopeDrawInterface {
    MODULE_GLUE(Y3DRopeDraw, ModuleData)

public:
    static constexpr uint8_t CURRENT_VERSION = 1;
    // The shortest wobble length and the most segments a rope is cut into.
    static constexpr float MIN_WOBBLE_LENGTH = 0.1f;
    static constexpr int32_t MAX_SEGMENTS = 256;

    struct Segment {
        Line3DClass* inner = nullptr; // one reference
        Line3DClass* outer = nullptr; // one reference
        float wobbleCos = 1.0f;
        float wobbleSin = 0.0f;
    };

    Y3DRopeDraw(Thing* thing, const ModuleData* moduleData);
    ~Y3DRopeDraw() override;

    void doDrawModule(const Matrix3D* transform) override;
    RopeDrawInterface* getRopeDrawInterface() override { return this; }
    void initRopeParms(float length, float width, const RGBColor& colour, float wobbleLength, float wobbleAmplitude,
                       float wobbleRate) override;
    void setRopeCurLen(float length) override { m_curLength = length; }
    void setRopeSpeed(float speed, float maxSpeed, float acceleration) override;
    // Version byte 1, DrawModule's part, then the rope's parameters; a load drops the segments (the
    // next draw makes them again).
    void xfer(Xfer& xfer) override;

    const std::vector<Segment>& segments() const { return m_segments; }
    float ropeLength() const { return m_ropeLength; }
    float wobbleLength() const { return m_wobbleLength; }
    float drop() const { return m_drop; }
    float dropSpeed() const { return m_dropSpeed; }

private:
    void buildSegments();
    void destroySegments();
    int32_t segmentCount() const;

    std::vector<Segment> m_segments;
    float m_curLength = 0.0f;
    float m_ropeLength = 1.0f;
    float m_width = 0.5f;
    RGBColor m_colour{};
    float m_dropSpeed = 0.0f;
    float m_maxDropSpeed = 0.0f;
    float m_dropAcceleration = 0.0f;
    float m_wobbleLength = 1.0f;
    float m_wobbleAmplitude = 0.0f;
    float m_wobbleRate = 0.0f;
    float m_wobbleAngle = 0.0f;
    float m_drop = 0.0f;
};
