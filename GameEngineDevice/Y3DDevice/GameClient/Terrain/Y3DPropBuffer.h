#pragma once
// Y3DPropBuffer: the map's props, decorative models drawn without a game object behind them. One
// shared model per distinct model name (compared case-insensitively, at most 64), every prop a
// scaled clone of it; props are culled against the camera (from the first camera change on),
// hidden under full shroud, lit with the time of day's object lights and drawn through the shroud
// material pass when the terrain has a shroud.
//
// A prop of a 65th model is refused with one log line naming the model (it is not shown as the
// first model's picture). Main thread only.

#include "BaseLib/Vector3.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/Coord.h"
#include "GameEngine/Settings/Snapshot.h"

#include <cstdint>
#include <vector>

class GeometryInfo;
class LightClass;
class MaterialPassClass;
class RenderInfoClass;
class RenderObjClass;

class Y3DPropBuffer : public Snapshot {
public:
    static constexpr int32_t MAX_PROPS = 4000;
    static constexpr int32_t MAX_TYPES = 64;
    enum ShroudState : int32_t {
        SHROUD_UNKNOWN = 0,
        SHROUD_CLEAR = 1,
        SHROUD_PARTIAL = 2,
        SHROUD_FOGGED = 3,
        SHROUD_FULL = 4
    };

    struct Prop {
        RenderObjClass* renderObject = nullptr; // reference held; null when removed
        int32_t id = 0;
        Coord3D location{};
        int32_t type = -1;
        int32_t shroudState = SHROUD_UNKNOWN;
        bool visible = false;
        Vector3 boundsCentre;
        float boundsRadius = 1.0f;
    };
    struct PropType {
        RenderObjClass* model = nullptr; // reference held
        AsciiString modelName;
        Vector3 boundsCentre;
        float boundsRadius = 0.0f;
    };

    Y3DPropBuffer();
    ~Y3DPropBuffer() override;
    Y3DPropBuffer(const Y3DPropBuffer&) = delete;
    Y3DPropBuffer& operator=(const Y3DPropBuffer&) = delete;

    void addProp(int32_t id, const Coord3D& location, float angle, float scale, const AsciiString& modelName);
    // Props touched by the structure's footprint (each tested as a cylinder 5 r high, radius 2 r).
    void removePropsUnderFootprint(const Coord3D& location, const GeometryInfo& geometry, float angle);
    void forgetShroudStates();
    void viewChanged() { m_viewChanged = true; }
    // `hasShroud`: whether the terrain object has a shroud (then props draw through the shroud pass).
    void drawProps(RenderInfoClass& info, bool hasShroud);
    void clearAllProps();

    // Snapshot: the version byte (1) only; props are rebuilt from the map.
    void crc(Xfer&) override {}
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}

    int32_t getPropCount() const { return static_cast<int32_t>(m_props.size()); }
    const Prop& getProp(int32_t i) const { return m_props[static_cast<std::size_t>(i)]; }
    int32_t getTypeCount() const { return static_cast<int32_t>(m_types.size()); }
    const PropType& getType(int32_t i) const { return m_types[static_cast<std::size_t>(i)]; }
    // How many props the last draw rendered.
    int32_t getDrawnCount() const { return m_drawn; }

private:
    std::vector<Prop> m_props;
    bool m_ready = false;
    bool m_viewChanged = false;
    std::vector<PropType> m_types;
    MaterialPassClass* m_shroudPass = nullptr;
    LightClass* m_light = nullptr;
    int32_t m_drawn = 0;
};
