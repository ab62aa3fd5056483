#pragma once
// The four client update module kinds over a particle world whose objects get drawables of a real
// game client: the client-module tests and the fuzz target of their save blocks share it.
//
//   ClientModuleWorld world;
//   Object* post = world.place("TestPost", 0.0f);
//   auto* laser = ClientModuleWorld::module<LaserUpdate>(world.make("TestLaser"));

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/Drawable/Update/ClientUpdateModules.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "Tests/Support/ParticleFixtures.h"

#include <functional>
#include <vector>

namespace Tests {

inline const char* const ClientModuleTypes =
    "Object TestPost\nEnd\n"
    "Object TestLaser\n"
    "  ClientUpdate = LaserUpdate ModuleTag_Laser\n"
    "    PunchThroughScalar = 1.5\n"
    "    MuzzleParticleSystem = LaserMuzzle\n"
    "    TargetParticleSystem = LaserHit\n"
    "  End\nEnd\n"
    "Object TestBeacon\n"
    "  ClientUpdate = BeaconClientUpdate ModuleTag_Beacon\n  End\nEnd\n"
    "Object TestTree\n"
    "  Draw = RecordingDraw ModuleTag_Draw1\n    Label = 1\n  End\n"
    "  ClientUpdate = SwayClientUpdate ModuleTag_Sway\n  End\nEnd\n"
    "Object TestBoned\n"
    "  ClientUpdate = AnimatedParticleSysBoneClientUpdate ModuleTag_Bones\n  End\nEnd\n";

// A game client that keeps the radar events it is handed.
class RadarClient : public TestGameClient {
public:
    struct Event {
        Coord3D position;
        int32_t kind;
        float seconds;
    };
    void addRadarEvent(const Coord3D& position, int32_t kind, float seconds) override
    {
        radarEvents.push_back({position, kind, seconds});
    }
    std::vector<Event> radarEvents;
};

// The client update kinds over a particle world whose objects get drawables of this client.
// `templates` are defined before the object types are read (the module fields name them).
class ClientModuleWorld {
public:
    explicit ClientModuleWorld(const std::function<void(ParticleWorld&)>& templates = {})
    {
        for (const ModuleKindBuild& build : clientModuleKindBuilds())
            particles.c.h.modules.registerModuleKind(build.instanceFactory, build.dataFactory, build.kindType,
                                                     build.name, MODULE_IFACE_CLIENT_UPDATE);
        particles.define("LaserMuzzle", "");
        particles.define("LaserHit", "");
        if (templates)
            templates(particles);
        particles.c.h.load(ClientModuleTypes);
        m_savedClient = TheGameClient;
        TheGameClient = &client;
        TheThingClient = &client;
    }
    ~ClientModuleWorld()
    {
        TheThingClient = &particles.c.h.client;
        while (client.drawableListHead() != nullptr)
            client.discardDrawable(client.drawableListHead());
        TheGameClient = m_savedClient;
    }
    ClientModuleWorld(const ClientModuleWorld&) = delete;
    ClientModuleWorld& operator=(const ClientModuleWorld&) = delete;

    // A new object at (x, 0, 0) with its drawable bound and placed (the logic's requests do that in a
    // running game).
    Object* place(const char* type, float x)
    {
        Object* object = particles.c.h.create(type);
        object->getDrawable()->bindToObject(object);
        moveTo(object, x);
        return object;
    }
    static void moveTo(Object* object, float x)
    {
        object->setPosition({x, 0.0f, 0.0f});
        object->getDrawable()->setPosition({x, 0.0f, 0.0f});
    }
    Drawable* make(const char* type) { return client.allocateDrawable(particles.c.h.thing(type), 0); }
    template <class M>
    static M* module(Drawable* drawable)
    {
        return dynamic_cast<M*>(drawable->clientUpdateModules()[0]);
    }
    uint32_t frame() const { return particles.c.h.frame(); }

    ParticleWorld particles;
    RadarClient client;

private:
    GameClient* m_savedClient;
};

} // namespace Tests
