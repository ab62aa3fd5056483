#pragma once
// A stand-in for the game logic as the state machine framework sees it: a settable frame and a table
// of opaque objects with ids and positions. The objects are addresses inside the fake; the framework
// never looks into an Object. Installs itself in TheStateMachineLogic for its lifetime.

#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/StateMachine/StateMachineLogic.h"

#include <array>
#include <cstddef>

namespace Tests {

class FakeStateMachineLogic : public StateMachineLogicInterface {
public:
    static constexpr std::size_t OBJECT_COUNT = 8;

    FakeStateMachineLogic()
    {
        m_previous = TheStateMachineLogic;
        TheStateMachineLogic = this;
    }
    ~FakeStateMachineLogic() override { TheStateMachineLogic = m_previous; }
    FakeStateMachineLogic(const FakeStateMachineLogic&) = delete;
    FakeStateMachineLogic& operator=(const FakeStateMachineLogic&) = delete;

    uint32_t machineFrame() const override { return frame; }
    Object* machineFindObject(ObjectID id) const override
    {
        for (std::size_t i = 0; i < OBJECT_COUNT; ++i) {
            if (alive[i] && ids[i] == id && id != INVALID_ID)
                return object(i);
        }
        return nullptr;
    }
    ObjectID machineObjectID(const Object& object) const override { return ids[indexOf(object)]; }
    Coord3D machineObjectPosition(const Object& object) const override { return positions[indexOf(object)]; }

    Object* object(std::size_t index) const
    {
        return reinterpret_cast<Object*>(const_cast<unsigned char*>(&m_storage[index]));
    }

    uint32_t frame = 0;
    std::array<ObjectID, OBJECT_COUNT> ids{};
    std::array<Coord3D, OBJECT_COUNT> positions{};
    std::array<bool, OBJECT_COUNT> alive{};

private:
    std::size_t indexOf(const Object& object) const
    {
        return static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(&object) - m_storage.data());
    }

    std::array<unsigned char, OBJECT_COUNT> m_storage{};
    StateMachineLogicInterface* m_previous = nullptr;
};

} // namespace Tests
