#pragma once
// LocomotorStore ("TheLocomotorStore"): every locomotor template by the name key of its name. It
// reads the "Locomotor" blocks (normal loads change a known template in place; override loads, a
// map's own definitions, add an override to its chain or a temporary template) and drops what the
// override loads added at reset. Templates survive between games; overrides do not.
//
// While it exists it installs the "Locomotor" block reader and fills TheLocomotorStore when that
// slot was empty. The store owns its templates (each with its chain of overrides).

#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"

#include <cstdint>
#include <map>

class INI;
class LocomotorTemplate;

class LocomotorStore : public SubsystemInterface {
public:
    LocomotorStore();
    ~LocomotorStore() override;
    LocomotorStore(const LocomotorStore&) = delete;
    LocomotorStore& operator=(const LocomotorStore&) = delete;

    // Deletes the templates an override load created and the overrides it linked behind the others.
    void reset() override;
    // The frame's locomotor-store step: nothing to do.
    void update() override {}

    // The base template stored under `key` (readers use its last override); null for key 0 and for
    // an unknown key.
    LocomotorTemplate* findTemplate(NameKeyType key) const;
    // A copy of `locomotor` (every value, the name included) marked as an override and appended to
    // its chain; null for a null template.
    LocomotorTemplate* createOverride(LocomotorTemplate* locomotor);

    // Reads one Locomotor block: the name, then the fields up to End, then the fix-ups. A block
    // that fails leaves no new template or override behind.
    void parseBlock(INI& ini);
    // The block reader of the "Locomotor" keyword.
    static void readLocomotorBlock(INI& ini, void* store);

    std::size_t getTemplateCount() const { return m_templates.size(); }

private:
    std::map<NameKeyType, LocomotorTemplate*> m_templates; // by key, owned
};
