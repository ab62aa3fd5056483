#pragma once
// A recording device side of the live radius decals (TheRadiusDecalClient while it exists): the
// decals it shows by key, and every call as one line ("add TEXTURE SIZE X Y", "move X Y",
// "opacity N", "remove"; numbers as whole numbers).

#include "GameEngine/GameClient/System/RadiusDecal.h"

#include <map>
#include <string>
#include <vector>

namespace Tests {

class RecordingRadiusDecals : public RadiusDecalClient {
public:
    RecordingRadiusDecals() { TheRadiusDecalClient = this; }
    ~RecordingRadiusDecals() override { TheRadiusDecalClient = nullptr; }
    RecordingRadiusDecals(const RecordingRadiusDecals&) = delete;
    RecordingRadiusDecals& operator=(const RecordingRadiusDecals&) = delete;

    struct Shown {
        Shape shape;
        Coord3D position;
        int opacity = 0;
    };
    void addDecal(uintptr_t key, const Shape& shape, const Coord3D& position) override
    {
        shown[key] = {shape, position, 0};
        calls.push_back("add " + std::string(shape.texture.str()) + " " + whole(shape.size) + " " + whole(position.x) +
                        " " + whole(position.y));
    }
    void moveDecal(uintptr_t key, const Coord3D& position) override
    {
        if (shown.count(key) != 0)
            shown[key].position = position;
        calls.push_back("move " + whole(position.x) + " " + whole(position.y));
    }
    void setDecalOpacity(uintptr_t key, uint8_t opacity) override
    {
        if (shown.count(key) != 0)
            shown[key].opacity = opacity;
        calls.push_back("opacity " + std::to_string(opacity));
    }
    void removeDecal(uintptr_t key) override
    {
        shown.erase(key);
        calls.push_back("remove");
    }

    static std::string whole(float value) { return std::to_string(static_cast<int>(value)); }
    std::map<uintptr_t, Shown> shown;
    std::vector<std::string> calls;
};

} // namespace Tests
