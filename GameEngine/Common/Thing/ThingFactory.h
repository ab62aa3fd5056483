#pragma once
// ThingFactory ("TheThingFactory"): the store of every object type. It reads "Object" and
// "ObjectReskin" blocks, keeps the base templates in a list (newest first) and a name table, lets a
// map's own definitions override templates for one match (temporary templates and temporary links
// of the override chains) and removes those again at reset.
//
// Lookups answer base templates; a reader of a template's fields uses its last override. The
// factory owns every template of its list, and each template owns its override chain.
//
// While it exists it answers the definition reader's lookups of object types by name
// (DefinitionKind::THING_TEMPLATE) with the base template of that name, reads the "Object" and
// "ObjectReskin" blocks of the block table, and fills TheThingFactory when that slot was empty.
//
// Main thread, or the thread that loads definitions while the main thread waits.

#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class Drawable;
class INI;
class Object;
class Team;
class ThingTemplate;

class ThingFactory : public SubsystemInterface, private DefinitionLookup {
public:
    static constexpr const char* DEFAULT_TEMPLATE_NAME = "DefaultThingTemplate";
    static constexpr const char* TEST_TEMPLATE_PREFIX = "***TESTING";
    static constexpr std::size_t NAME_TABLE_BUCKETS = 12288;

    ThingFactory();
    ~ThingFactory() override;

    void postProcessLoad() override;
    // Deletes the templates a map's own definitions made and drops every temporary override.
    void reset() override;
    // Deletes every template, the start-up ones too, and numbers new ones from 1 again: the factory
    // as constructed, its name table's buckets kept.
    void deleteAllTemplates();

    // The base template of that name; a name starting with "***TESTING" makes a test template the
    // first time; otherwise null.
    ThingTemplate* findTemplateByName(const AsciiString& name);
    // The first template of the list with that id (overrides are not searched), or null.
    ThingTemplate* findByTemplateID(uint16_t id) const;
    // A new base template with the default template's definition, the next id and `name`, at the
    // front of the list.
    ThingTemplate* newTemplate(const AsciiString& name);
    // Reads one Object block (empty `reskinSource`) or ObjectReskin block for `name`.
    void parseObjectDefinition(INI& ini, const AsciiString& name, const AsciiString& reskinSource);

    // The template chosen for an object made from `thing`: when it has build variations, the one at
    // a logic random index (one draw whatever the list's length) when a template of that name
    // exists, else `thing`. ERROR_TEMPLATE_MISSING for null.
    const ThingTemplate* chooseBuildVariation(const ThingTemplate* thing);

    // A new object of `thing` (or of its chosen build variation) on `team` with the initial status
    // bits, made by the game logic (TheThingLogic), then its create modules run, it enters the
    // partition and finishes its initialisation. ERROR_TEMPLATE_MISSING for null; null while no game
    // logic exists (after the build variation's random draw).
    Object* createObject(const ThingTemplate* thing, Team* team, uint64_t statusBits = 0);
    // A new drawable of `thing` made by the game client (TheThingClient); null while no client
    // exists. ERROR_TEMPLATE_MISSING for null.
    Drawable* createDrawable(const ThingTemplate* thing, uint32_t statusBits = 0);
    // Destroys a drawable made by createDrawable, through the same client. False (nothing done)
    // while no client exists; true otherwise, also for a null drawable.
    bool destroyDrawable(Drawable* drawable);

    ThingTemplate* firstTemplate() const { return m_firstTemplate; }
    std::size_t getTemplateCount() const { return m_names.size(); }

    // Block readers of the "Object" and "ObjectReskin" keywords: read the name (and the reskin
    // source) and hand the block to `store`, a ThingFactory.
    static void readObjectBlock(INI& ini, void* store);
    static void readObjectReskinBlock(INI& ini, void* store);

    // The name table's hash: h = h x 5 + byte over the name's bytes, from 0.
    struct NameHash {
        std::size_t operator()(const AsciiString& name) const;
    };

private:
    const void* findByName(const AsciiString& name) const override;
    void unlinkAndDelete(ThingTemplate* thing, ThingTemplate* previous);

    ThingTemplate* m_firstTemplate = nullptr;
    uint16_t m_nextTemplateID = 1;
    std::unordered_map<AsciiString, ThingTemplate*, NameHash> m_names;
};
