/*
 * Builds object templates from definition blocks, finds them by name or id, and passes creation of
 * objects and drawables on to the game logic and client. The list through friend_getNextTemplate
 * holds the base templates, while m_names points into it without owning anything, so both must
 * change together. Blocks read in override mode yield temporary templates or links, which reset
 * removes again. Names are resolved in postProcessLoad for the list, and at once for override
 * loads.
 */
#include "GameEngine/Common/Thing/ThingFactory.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionStoreRegistration.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/ErrorCodes.h"
#include "GameEngine/Common/System/RandomValue.h"
#include "GameEngine/Common/Thing/ModuleData.h"
#include "GameEngine/Common/Thing/ModuleInfo.h"
#include "GameEngine/Common/Thing/ThingLogic.h"
#include "GameEngine/Common/Thing/ThingTemplate.h"

#include <cstring>

// Arithmetic wraps at 32 bits. For "AB" the steps are 65, then 65 x 5 + 66 = 391. The unsigned
// cast keeps bytes above 127 from counting as negative where char is signed.
std::size_t ThingFactory::NameHash::operator()(const AsciiString& name) const
{
    uint32_t hash = 0;
    for (const char* p = name.str(); *p != '\0'; ++p)
        hash = hash * 5 + static_cast<unsigned char>(*p);
    return hash;
}

ThingFactory::ThingFactory() : m_names(NAME_TABLE_BUCKETS)
{
    m_names.max_load_factor(1.0f);
    installDefinitionStore(
        TheThingFactory, SlotRule::WHILE_EMPTY, this,
        {{"Object", &ThingFactory::readObjectBlock}, {"ObjectReskin", &ThingFactory::readObjectReskinBlock}},
        DefinitionKind::THING_TEMPLATE, this);
}

ThingFactory::~ThingFactory()
{
    // Unregistered before the templates go, so no lookup can reach the factory while its list is
    // being deleted.
    removeDefinitionStore(TheThingFactory, this, {"Object", "ObjectReskin"}, DefinitionKind::THING_TEMPLATE, this);
    deleteAllTemplates();
}

void ThingFactory::deleteAllTemplates()
{
    while (m_firstTemplate != nullptr) {
        // Read before the delete, since the link lives in the template itself.
        ThingTemplate* next = m_firstTemplate->friend_getNextTemplate();
        delete m_firstTemplate; // with its override chain
        m_firstTemplate = next;
    }
    m_names.clear();
    m_nextTemplateID = 1;
}

void ThingFactory::postProcessLoad()
{
    // A full pass of its own, so that every template in the list has its names resolved before the
    // first module check runs.
    for (ThingTemplate* thing = m_firstTemplate; thing != nullptr; thing = thing->friend_getNextTemplate())
        thing->resolveNames();
    // Modules that need a companion on the same type; refused here rather than when an object of
    // the type is made in a match.
    for (const ThingTemplate* thing = m_firstTemplate; thing != nullptr; thing = thing->friend_getNextTemplate())
        for (const ModuleInfo::Entry& entry : thing->getBehaviorModuleInfo().entries())
            if (entry.data != nullptr)
                entry.data->checkModulesAfterLoad(thing->getBehaviorModuleInfo());
}

void ThingFactory::unlinkAndDelete(ThingTemplate* thing, ThingTemplate* previous)
{
    if (previous != nullptr)
        previous->friend_setNextTemplate(thing->friend_getNextTemplate());
    else
        m_firstTemplate = thing->friend_getNextTemplate();
    const auto named = m_names.find(thing->getName());
    // newTemplate repoints an existing name to the newest template, so the entry may belong to
    // another one and is erased only when it is this one's. This has to precede the delete, which
    // ends the life of the name being looked up.
    if (named != m_names.end() && named->second == thing)
        m_names.erase(named);
    delete thing;
}

void ThingFactory::reset()
{
    ThingTemplate* previous = nullptr;
    ThingTemplate* thing = m_firstTemplate;
    while (thing != nullptr) {
        ThingTemplate* next = thing->friend_getNextTemplate();
        // `previous` advances only past templates that stay. With two temporary ones ahead of a
        // permanent one it remains null, and the permanent one ends up as the list head.
        if (thing->isTemporary()) {
            unlinkAndDelete(thing, previous);
        } else {
            thing->removeTemporaryOverrides();
            previous = thing;
        }
        thing = next;
    }
}

// Not a pure lookup: an unknown name with the test prefix adds a template to the list and table.
ThingTemplate* ThingFactory::findTemplateByName(const AsciiString& name)
{
    if (const auto found = m_names.find(name); found != m_names.end())
        return found->second;
    if (std::strncmp(name.str(), TEST_TEMPLATE_PREFIX, std::strlen(TEST_TEMPLATE_PREFIX)) == 0) {
        // newTemplate enters the template under a placeholder name, so that entry is swapped for
        // the requested name; later calls then find it in the table.
        ThingTemplate* thing = newTemplate("Un-namedTemplate");
        thing->initTestTemplate(name);
        m_names.erase(AsciiString("Un-namedTemplate"));
        m_names[name] = thing;
        return thing;
    }
    return nullptr;
}

ThingTemplate* ThingFactory::findByTemplateID(uint16_t id) const
{
    for (ThingTemplate* thing = m_firstTemplate; thing != nullptr; thing = thing->friend_getNextTemplate()) {
        if (thing->getTemplateID() == id)
            return thing;
    }
    return nullptr;
}

ThingTemplate* ThingFactory::newTemplate(const AsciiString& name)
{
    ThingTemplate* thing = new ThingTemplate;
    // The default template itself finds no entry here when first made, and so starts from a blank
    // definition.
    if (const auto found = m_names.find(AsciiString(DEFAULT_TEMPLATE_NAME)); found != m_names.end()) {
        thing->copyDefinitionFrom(*found->second);
        thing->markModulesInherited();
    }
    // Id, name and list link are set after the copy, so they are the new template's own whatever
    // the copy brought along.
    thing->setTemplateID(m_nextTemplateID++);
    thing->setName(name);
    thing->friend_setNextTemplate(m_firstTemplate);
    m_firstTemplate = thing;
    m_names[name] = thing;
    return thing;
}

// An unknown name gets a new base template. A known one is extended by a link in override mode,
// and otherwise has the block's fields parsed straight into the existing template.
void ThingFactory::parseObjectDefinition(INI& ini, const AsciiString& name, const AsciiString& reskinSource)
{
    const bool overrideLoad = ini.getLoadMode() == INI_LOAD_OVERRIDE;
    ThingTemplate* thing = findTemplateByName(name);
    if (thing == nullptr) {
        thing = newTemplate(name);
        if (overrideLoad)
            thing->markAsTemporary();
    } else if (overrideLoad) {
        // Copying from the end of the chain lets overrides build on each other: a second override
        // of A starts from the first link's values and gives A, link 1, link 2. The block is then
        // parsed into the new link, leaving the earlier ones as they were.
        auto* last = static_cast<ThingTemplate*>(thing->lastOverride());
        ThingTemplate* link = new ThingTemplate;
        link->copyDefinitionFrom(*last);
        link->friend_setNextTemplate(nullptr);
        link->markModulesInherited();
        link->markAsTemporary();
        last->appendOverride(link);
        thing = link;
    }

    if (!reskinSource.isEmpty()) {
        const ThingTemplate* source = findTemplateByName(reskinSource);
        if (source == nullptr)
            throw ERROR_BAD_INI;
        // The source is copied before parsing, so the block's own fields win over the copied ones.
        thing->copyForReskin(*source);
        thing->markModulesInherited();
        thing->setReskinnedFrom(source);
        ini.parseFields(thing, ThingTemplate::getReskinFieldParse());
    } else {
        ini.parseFields(thing, ThingTemplate::getFieldParse());
    }

    thing->setDefaultShadowTexture();
    // postProcessLoad walks only the list and never visits override links, so their names are
    // resolved here.
    if (overrideLoad)
        thing->resolveNames();
}

const ThingTemplate* ThingFactory::chooseBuildVariation(const ThingTemplate* thing)
{
    if (thing == nullptr)
        throw ERROR_TEMPLATE_MISSING;
    const auto& variations = thing->getFinalOverride()->getBuildVariations();
    if (variations.empty())
        return thing;
    // Three variations give the bounds 0 and 2. The draw comes before the name lookup, so a
    // missing variation still uses up one logic random number; an empty list uses none.
    const int index = getLogicRandomInt(0, static_cast<int>(variations.size()) - 1, __FILE__, __LINE__);
    const ThingTemplate* variation = findTemplateByName(variations[static_cast<std::size_t>(index)]);
    return variation != nullptr ? variation : thing;
}

Object* ThingFactory::createObject(const ThingTemplate* thing, Team* team, uint64_t statusBits)
{
    const ThingTemplate* chosen = chooseBuildVariation(thing);
    if (TheThingLogic == nullptr)
        return nullptr;
    // Creation takes two steps in this order: finishObjectCreation works on the object that
    // newObject has already built and registered.
    Object* object = TheThingLogic->newObject(chosen, statusBits, team);
    TheThingLogic->finishObjectCreation(*object);
    return object;
}

Drawable* ThingFactory::createDrawable(const ThingTemplate* thing, uint32_t statusBits)
{
    // Tested before the client, so a null template throws even when there is no client. The
    // template is used as given, with no build variation drawn.
    if (thing == nullptr)
        throw ERROR_TEMPLATE_MISSING;
    return TheThingClient != nullptr ? TheThingClient->createDrawable(thing, statusBits) : nullptr;
}

bool ThingFactory::destroyDrawable(Drawable* drawable)
{
    if (TheThingClient == nullptr)
        return false;
    if (drawable != nullptr)
        TheThingClient->destroyDrawable(drawable);
    return true;
}

// Unlike findTemplateByName this never creates a test template. The result is a ThingTemplate
// pointer behind a void pointer, so it must be cast back to exactly that type.
const void* ThingFactory::findByName(const AsciiString& name) const
{
    const auto found = m_names.find(name);
    return found != m_names.end() ? found->second : nullptr;
}

void ThingFactory::readObjectBlock(INI& ini, void* store)
{
    const AsciiString name(ini.nextToken());
    static_cast<ThingFactory*>(store)->parseObjectDefinition(ini, name, AsciiString());
}

void ThingFactory::readObjectReskinBlock(INI& ini, void* store)
{
    // Separate statements fix the token order, new name first and source second; C++ leaves the
    // evaluation order of call arguments open.
    const AsciiString name(ini.nextToken());
    const AsciiString source(ini.nextToken());
    static_cast<ThingFactory*>(store)->parseObjectDefinition(ini, name, source);
}
