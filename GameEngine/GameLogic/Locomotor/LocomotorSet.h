#pragma once
// LocomotorSet: the locomotors an object's unit AI has chosen, one for each template named for the
// chosen set type, in the order they were added (owned). The AI keeps the current locomotor (one
// of these, or none) and the current set type beside the set.
//
// Saves: version byte 1, the count, each locomotor's template name and its own save, the surface
// mask and the downhill-only flag; the current locomotor's template name follows (written by the
// AI with xferCurrentLocomotor).

#include "GameEngine/GameLogic/Locomotor/LocomotorTemplate.h"
#include "GameEngine/Settings/Snapshot.h"

#include <cstdint>
#include <vector>

class Locomotor;
class Xfer;

class LocomotorSet : public Snapshot {
public:
    static constexpr uint8_t CURRENT_VERSION = 1;

    LocomotorSet() = default;
    ~LocomotorSet() override;
    LocomotorSet(const LocomotorSet&) = delete;
    LocomotorSet& operator=(const LocomotorSet&) = delete;

    // A new locomotor of `locomotorTemplate` (three logic random draws), appended; its surfaces and
    // downhill-only flag (through the last override) join the set's.
    void addLocomotor(const LocomotorTemplate* locomotorTemplate);
    void clear();
    // The first locomotor whose template shares a bit with `surfaces`; null when none does.
    Locomotor* findBySurfaces(LocomotorSurfaceTypeMask surfaces) const;

    std::size_t size() const { return m_locomotors.size(); }
    Locomotor* getNth(std::size_t index) const { return m_locomotors[index]; }
    LocomotorSurfaceTypeMask getValidSurfaces() const { return m_validSurfaces; }
    bool isDownhillOnly() const { return m_downhillOnly; }

    void crc(Xfer&) override {}
    // Loading needs an empty set (XFER_STATUS_LIST_NOT_EMPTY) and templates the store holds
    // (XFER_STATUS_UNKNOWN_NAME).
    void xfer(Xfer& xfer) override;
    void loadPostProcess() override {}
    // The set's own save, then the name of `current`'s template (empty for none). A loaded name
    // picks the first locomotor of the set with exactly that template name; a name no locomotor
    // has is XFER_STATUS_UNKNOWN_NAME.
    void xferCurrentLocomotor(Xfer& xfer, Locomotor*& current);

private:
    std::vector<Locomotor*> m_locomotors;
    LocomotorSurfaceTypeMask m_validSurfaces = 0;
    bool m_downhillOnly = false;
};

// The locomotor templates of each set type, as the unit AI's module data names them (an empty
// list: the type has none).
struct LocomotorTemplateLists {
    std::vector<const LocomotorTemplate*> lists[LOCOMOTORSET_COUNT];
};

// What the unit AI keeps of its locomotors.
struct LocomotorChoice {
    LocomotorSet set;
    Locomotor* current = nullptr;
    LocomotorSetType currentType = LOCOMOTORSET_INVALID;
    bool upgraded = false; // set by the locomotor-set upgrade
};

// The AI's choice of set type `type`: SET_NORMAL means SET_NORMAL_UPGRADED while upgraded; a type
// without templates changes nothing (false). Otherwise the set is rebuilt from the type's list in
// order and the current locomotor is chosen again (chooseCurrentLocomotor).
bool chooseLocomotorSet(LocomotorChoice& choice, const LocomotorTemplateLists& lists, LocomotorSetType type,
                        LocomotorSurfaceTypeMask cellSurfaces);
// The current locomotor for the surfaces of the cell under the object: the first usable there;
// else the one of the previous current locomotor's template; else the first with GROUND. A change
// of the current locomotor clears its precise-Z, no-slow-down and ultra-accurate flags.
// `previousTemplate` is the previous current locomotor's template (the set may have been rebuilt
// since, so the locomotor itself may be gone).
void chooseCurrentLocomotor(LocomotorChoice& choice, LocomotorSurfaceTypeMask cellSurfaces,
                            const LocomotorTemplate* previousTemplate);
