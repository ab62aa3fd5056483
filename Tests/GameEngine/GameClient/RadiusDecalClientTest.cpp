// The device side of the radius decals over a recording decal interface.

#include "GameEngineDevice/Y3DDevice/GameClient/Shadow/Y3DRadiusDecalClient.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace {

// Stands in for the device's decals and writes each call as text into one shared list, so a test
// can compare the order of calls across several decals.
class RecordingDecals final : public ProjectedDecalInterface {
public:
    class Made final : public Decal {
    public:
        explicit Made(RecordingDecals& owner) : m_owner(owner) {}
        void release() override { m_owner.calls.push_back("release"); }
        void setAngle(float angle) override { m_owner.calls.push_back("angle " + std::to_string(int(angle))); }
        void setColor(Color colour) override
        {
            char text[32];
            // Eight hex digits keep leading zeros, so the top byte, which holds the alpha, can be
            // read off in the expected text.
            std::snprintf(text, sizeof text, "colour %08X", colour);
            m_owner.calls.push_back(text);
        }
        void setPosition(const Coord3D& p) override
        {
            m_owner.calls.push_back("at " + std::to_string(int(p.x)) + " " + std::to_string(int(p.y)));
        }

    private:
        RecordingDecals& m_owner;
    };
    Decal* addDecal(const Request& request) override
    {
        calls.push_back("add " + std::string(request.texture.str()) + " " + std::to_string(int(request.sizeX)) +
                        (request.decalFlag ? " decal" : ""));
        // The caller keeps this pointer. A deque leaves earlier elements in place when it grows,
        // where a vector could move them. Released decals stay in it too, so a late call would
        // still be recorded.
        return &made.emplace_back(*this);
    }
    std::vector<std::string> calls;
    std::deque<Made> made;
};

RadiusDecalClient::Shape shape(uint32_t style)
{
    RadiusDecalClient::Shape s;
    s.texture = "Ring";
    s.style = style;
    s.size = 60.0f;
    s.color = 0xFF204080u;
    s.ownerOnly = false;
    return s;
}

TEST(RadiusDecalClientTest, MadeMovedFadedAndClearedInThatOrder)
{
    RecordingDecals decals;
    TheProjectedDecalInterface = &decals;
    {
        // The inner scope ends the client while the interface is still set. Decal 2 is never
        // removed by hand, so the last release in the expected list comes from the client's
        // destruction.
        Y3DRadiusDecalClient client;
        client.addDecal(1, shape(Y3DRadiusDecalClient::ALPHA_DECAL), Coord3D{5.0f, 6.0f, 0.0f});
        client.moveDecal(1, Coord3D{7.0f, 8.0f, 0.0f});
        client.setDecalOpacity(1, 0x80);
        client.removeDecal(1);
        client.moveDecal(1, Coord3D{9.0f, 9.0f, 0.0f}); // gone: nothing
        // Additive decals scale each colour byte by the opacity.
        client.addDecal(2, shape(Y3DRadiusDecalClient::ADDITIVE_DECAL), Coord3D{});
        client.setDecalOpacity(2, 0x80);
    }
    TheProjectedDecalInterface = nullptr;
    // Decals start at opacity 0. The alpha style puts the opacity into the top byte: 00204080
    // becomes 80204080. The additive style leaves that byte at 0 and scales the colours: at 0x80
    // of 255, 0x20, 0x40 and 0x80 become 0x10, 0x20 and 0x40.
    EXPECT_EQ(decals.calls,
              (std::vector<std::string>{"add Ring 60 decal", "angle 0", "colour 00204080", "at 5 6", "at 7 8",
                                        "colour 80204080", "release", "add Ring 60 decal", "angle 0", "colour 00000000",
                                        "at 0 0", "colour 00102040", "release"}));
}

TEST(RadiusDecalClientTest, WithoutADecalInterfaceOrForAnotherOwnerNothingIsShown)
{
    // No interface is set yet, so the client must cope with a null global in each call and must
    // not count a decal it could not make.
    Y3DRadiusDecalClient client;
    client.addDecal(1, shape(Y3DRadiusDecalClient::ALPHA_DECAL), Coord3D{});
    client.moveDecal(1, Coord3D{});
    client.setDecalOpacity(1, 10);
    client.removeDecal(1);
    EXPECT_EQ(client.shownCount(), 0u);

    RecordingDecals decals;
    TheProjectedDecalInterface = &decals;
    RadiusDecalClient::Shape mine = shape(Y3DRadiusDecalClient::ALPHA_DECAL);
    mine.ownerOnly = true; // no local player here
    client.addDecal(3, mine, Coord3D{});
    TheProjectedDecalInterface = nullptr;
    EXPECT_TRUE(decals.calls.empty());
}

} // namespace
