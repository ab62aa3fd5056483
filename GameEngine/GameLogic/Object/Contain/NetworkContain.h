#pragma once
// NetworkContain: the common part of the entrances of a shared interior (tunnels and caves). The
// passengers belong to the network's TunnelTracker, not to the entrance: count, list, admission,
// iteration and the mass orders go to the tracker, and the OpenContain list of the entrance stays
// empty. A unit enters by one entrance and leaves by whichever entrance lets it out, standing at
// that entrance's position. Losing one entrance does not touch the passengers (the tracker hands
// them to another entrance or, with none left, destroys them).

#include "GameEngine/GameLogic/Object/Contain/OpenContain.h"

#include <list>

class TunnelTracker;

class NetworkContain : public OpenContain {
public:
    NetworkContain(Thing* thing, const ModuleData* moduleData);

    // The network this entrance opens into; null when it has none (a tunnel without a player).
    virtual TunnelTracker* network() const = 0;

    bool isBunkerBustable() const override { return true; }
    bool releasesPassengersOnDefection() const override { return false; }
    int32_t getContainMax() const override;
    uint32_t getContainCount() const override;
    const std::list<Object*>* getContainedItemsList() const override;
    void iterateContained(ContainIterateFunc func, void* userData, bool reverse) override;
    bool isValidContainerFor(const Object* object, bool checkCapacity) const override;
    void addToContainList(Object* object) override;
    // Only a passenger of the network leaves, whichever entrance it came in by.
    void removeFromContain(Object* object, bool exposeStealthUnits) override;
    void removeAllContained(bool exposeStealthUnits) override;
    void killAllContained() override;
    void harmAllContained(DamageInfo* damage) override;
    void orderAllPassengersToExit(CommandSourceType source, bool instantly) override;
    void onContaining(Object* object, bool wasSelected) override;
    void onRemoving(Object* object) override;
    void onDelete() override {}

protected:
    // The passengers of the network, first to last (empty without a network).
    std::vector<Object*> passengers() const;

private:
    // The list form of the network's passengers, rebuilt on each request.
    mutable std::list<Object*> m_listView;
};
