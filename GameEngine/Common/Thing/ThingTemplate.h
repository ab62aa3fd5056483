#pragma once
// ThingTemplate: one object type, read from an "Object" (or "ObjectReskin") block: kind-of set,
// build cost and time, vision, sounds, geometry, armour and weapon sets, prerequisites and the
// three module lists from which every Object and Drawable of the type is built. The thing factory
// creates, names, overrides and looks templates up (ThingFactory.h); a thing reads its template's
// fields through the last link of the override chain (Thing::resolvedTemplate).
//
// Ownership: a template owns its strings, audio slots, lists, maps and caches; copying a
// definition from another template (copyDefinitionFrom) copies all of them, so source and copy
// never share anything they would free or change. Module data, armour, weapons, effects and images
// belong to their stores and are only pointed at.
//
// Main thread, or the thread that loads definitions while the main thread waits.

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Audio/DynamicAudioEventRTS.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/Common/Thing/Geometry.h"
#include "GameEngine/Common/Thing/KindOfMask.h"
#include "GameEngine/Common/Thing/ModuleInfo.h"
#include "GameEngine/Common/Thing/ModuleKind.h"
#include "GameEngine/Common/Thing/Overridable.h"
#include "GameEngine/Common/Thing/ProductionPrerequisite.h"
#include "GameEngine/Common/Thing/WeaponTemplateSet.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

class ArmorTemplate;
class DamageFX;
class FXList;
class Image;
class INI;
class ModuleData;
struct FieldParse;

// Armour-set conditions: bit i for ArmorSetFlagNames[i].
using ArmorSetFlags = uint32_t;
constexpr int ARMORSET_COUNT = 8;
extern const char* const ArmorSetFlagNames[ARMORSET_COUNT + 1];

// One "ArmorSet" block.
struct ArmorTemplateSet {
    ArmorSetFlags conditions = 0;
    const ArmorTemplate* armor = nullptr;
    const DamageFX* damageFX = nullptr;
};

// One audio slot of a template: an event of its own from the pool "DynamicAudioEventRTS", or none.
// Copying a slot copies the event, so a copied definition never shares (nor deletes) the source's
// events. The event pointer is the slot's only member, so a field row's store addresses it and
// INI::parseDynamicAudioEvent fills it in place.
class ThingTemplateAudioSlot {
public:
    ThingTemplateAudioSlot() = default;
    ~ThingTemplateAudioSlot() { delete m_event; }
    ThingTemplateAudioSlot(const ThingTemplateAudioSlot& other) : m_event(copyOf(other.m_event)) {}
    ThingTemplateAudioSlot& operator=(const ThingTemplateAudioSlot& other)
    {
        if (this != &other) {
            DynamicAudioEventRTS* copy = copyOf(other.m_event);
            delete m_event;
            m_event = copy;
        }
        return *this;
    }

    // The slot's event, or null for none.
    const DynamicAudioEventRTS* get() const { return m_event; }

private:
    static DynamicAudioEventRTS* copyOf(const DynamicAudioEventRTS* event)
    {
        return event != nullptr ? new DynamicAudioEventRTS(event->m_event) : nullptr;
    }

    DynamicAudioEventRTS* m_event = nullptr;
};
static_assert(sizeof(ThingTemplateAudioSlot) == sizeof(DynamicAudioEventRTS*));

// The audio slots of a template, in slot order.
enum ThingTemplateAudioType : int32_t {
    TTAUDIO_voiceSelect,
    TTAUDIO_voiceGroupSelect,
    TTAUDIO_voiceSelectElite,
    TTAUDIO_voiceMove,
    TTAUDIO_voiceAttack,
    TTAUDIO_voiceEnter,
    TTAUDIO_voiceFear,
    TTAUDIO_voiceCreated,
    TTAUDIO_voiceNearEnemy, // no definition row
    TTAUDIO_voiceTaskUnable,
    TTAUDIO_voiceTaskComplete,
    TTAUDIO_voiceMeetEnemy,
    TTAUDIO_soundMoveStart,
    TTAUDIO_soundMoveStartDamaged,
    TTAUDIO_soundMoveLoop,
    TTAUDIO_soundMoveLoopDamaged,
    TTAUDIO_soundDie,
    TTAUDIO_soundCrush,
    TTAUDIO_soundAmbient,
    TTAUDIO_soundAmbientDamaged,
    TTAUDIO_soundAmbientReallyDamaged,
    TTAUDIO_soundAmbientRubble,
    TTAUDIO_soundStealthOn,
    TTAUDIO_soundStealthOff,
    TTAUDIO_soundCreated,
    TTAUDIO_soundOnDamaged,
    TTAUDIO_soundOnReallyDamaged,
    TTAUDIO_soundDieFire,
    TTAUDIO_soundDieToxin,
    TTAUDIO_soundEnter,
    TTAUDIO_soundExit,
    TTAUDIO_soundPromotedVeteran,
    TTAUDIO_soundPromotedElite,
    TTAUDIO_soundPromotedHero,
    TTAUDIO_voiceGarrison,
    TTAUDIO_soundFalling,
    TTAUDIO_voiceDefect,
    TTAUDIO_voiceAttackSpecial,
    TTAUDIO_voiceAttackAir,
    TTAUDIO_voiceGuard,
    TTAUDIO_COUNT
};

enum RadarPriorityType : uint8_t {
    RADAR_PRIORITY_INVALID,
    RADAR_PRIORITY_NOT_ON_RADAR,
    RADAR_PRIORITY_STRUCTURE,
    RADAR_PRIORITY_UNIT,
    RADAR_PRIORITY_LOCAL_UNIT_ONLY
};
enum BuildableStatus : uint8_t { BSTATUS_YES, BSTATUS_IGNORE_PREREQUISITES, BSTATUS_NO, BSTATUS_ONLY_BY_AI };
enum BuildCompletionType : uint8_t { BC_INVALID, BC_APPEARS_AT_RALLY_POINT, BC_PLACED_BY_PLAYER };
enum VeterancyLevel : int32_t { LEVEL_REGULAR, LEVEL_VETERAN, LEVEL_ELITE, LEVEL_HEROIC, LEVEL_COUNT };
// Module parse mode while the block rows that edit module lists are read.
enum ModuleParseMode : uint8_t {
    MODULEPARSE_NORMAL,
    MODULEPARSE_ADD_REMOVE_REPLACE,
    MODULEPARSE_INHERITABLE,
    MODULEPARSE_OVERRIDEABLE_BY_LIKE_KIND
};

// The values of the global data that the build time reads (globalProductionSpeedRules, ThingGlobals.h).
struct ProductionSpeedRules {
    float lowEnergyPenaltyModifier = 0.0f;
    float minLowEnergyProductionSpeed = 0.0f;
    float maxLowEnergyProductionSpeed = 0.0f;
    float multipleFactory = 0.0f;
};

class ThingTemplate : public Overridable {
    MEMORY_POOL_GLUE_WITH_NAME(ThingTemplate, "ThingTemplatePool")
public:
    static constexpr int32_t SKILL_POINT_UNSET = -999;
    static constexpr uint32_t BODY_ROW_USER_DATA = 999;

    ThingTemplate();
    ~ThingTemplate() override;

    // ---- Creation (the thing factory) ----
    // Every field of `source` except the list link, the override chain and the temporary mark;
    // caches are emptied and weapon sets belong to this template afterwards.
    void copyDefinitionFrom(const ThingTemplate& source);
    // As copyDefinitionFrom, but keeps this template's name and id.
    void copyForReskin(const ThingTemplate& source);
    // Sets both reset-pending flags and marks every module entry inherited.
    void markModulesInherited();
    // An empty ShadowTexture becomes "shadow" (sphere, cylinder) or "shadows" (box).
    void setDefaultShadowTexture();
    // Post-load step: prerequisite names, the build-facility marks, portrait and button images.
    void resolveNames();
    // Makes this a test template for `name` (a name starting with "***TESTING").
    void initTestTemplate(const AsciiString& name);

    // The field tables of "Object" and "ObjectReskin" blocks (the instance is the template).
    static const FieldParse* getFieldParse();
    static const FieldParse* getReskinFieldParse();

    // ---- Identity ----
    const AsciiString& getName() const { return m_name; }
    void setName(const AsciiString& name) { m_name = name; }
    uint16_t getTemplateID() const { return m_templateID; }
    void setTemplateID(uint16_t id) { m_templateID = id; }
    ThingTemplate* friend_getNextTemplate() const { return m_nextTemplate; }
    void friend_setNextTemplate(ThingTemplate* next) { m_nextTemplate = next; }
    const ThingTemplate* getReskinnedFrom() const { return m_reskinnedFrom; }
    void setReskinnedFrom(const ThingTemplate* source) { m_reskinnedFrom = source; }
    const ThingTemplate* getFinalOverride() const { return static_cast<const ThingTemplate*>(lastOverride()); }
    bool isSameTypeAs(const ThingTemplate* other) const;

    // ---- Queries with logic of their own ----
    uint32_t calcCostForPlayer(const ProductionPlayer* player) const;
    int32_t calcTimeForPlayer(const ProductionPlayer& player) const;
    int32_t calcTimeForPlayer(const ProductionPlayer& player, const ProductionSpeedRules& rules) const;
    const ArmorTemplateSet* findArmorTemplateSet(ArmorSetFlags conditions) const;
    const WeaponTemplateSet* findWeaponTemplateSet(WeaponSetFlags conditions) const;
    bool canPossiblyHaveAnyWeapon() const;
    int32_t getSkillPointValue(int level) const;
    // The match's override when the game logic has one, else the type's own Buildable.
    BuildableStatus getBuildable() const;
    // The match's superweapon limit for a type limited by it, else the type's own maximum.
    uint16_t getMaxSimultaneousOfType() const;
    bool isMaxSimultaneousDeterminedBySuperweaponRestriction() const { return m_maxSimultaneousBySuperweapon; }
    NameKeyType getMaxSimultaneousLinkKey() const { return m_maxSimultaneousLinkKey; }
    // The audio event stored under `name`; the shared empty event for an empty or absent name.
    const AudioEventRTS& findPerUnitSound(const AsciiString& name) const;
    const FXList* findPerUnitFX(const AsciiString& name) const;
    const ModuleData* getAIModuleData() const;

    // ---- Fields ----
    const UnicodeString& getDisplayName() const { return m_displayName; }
    RadarPriorityType getDefaultRadarPriority() const { return static_cast<RadarPriorityType>(m_radarPriority); }
    uint8_t getRawTransportSlotCount() const { return m_transportSlotCount; }
    float getFenceWidth() const { return m_fenceWidth; }
    float getFenceXOffset() const { return m_fenceXOffset; }
    bool isBridge() const { return m_isBridge; }
    const std::vector<ArmorTemplateSet>& getArmorTemplateSets() const { return m_armorSets; }
    const std::vector<WeaponTemplateSet>& getWeaponTemplateSets() const { return m_weaponSets; }
    float getVisionRange() const { return m_visionRange; }
    float getShroudClearingRange() const { return m_shroudClearingRange; }
    float getShroudRevealToAllRange() const { return m_shroudRevealToAllRange; }
    float getPlacementViewAngle() const { return m_placementViewAngle; }
    float getFactoryExitWidth() const { return m_factoryExitWidth; }
    float getFactoryExtraBibWidth() const { return m_factoryExtraBibWidth; }
    int32_t getExperienceValue(int level) const { return m_experienceValues[level]; }
    int32_t getExperienceRequired(int level) const { return m_experienceRequired[level]; }
    bool isTrainable() const { return m_isTrainable; }
    bool isEnterGuard() const { return m_enterGuard; }
    bool isHijackGuard() const { return m_hijackGuard; }
    const AsciiString& getDefaultOwningSide() const { return m_side; }
    const std::vector<ProductionPrerequisite>& getPrerequisites() const { return m_prerequisites; }
    uint16_t getBuildCost() const { return m_buildCost; }
    float getBuildTime() const { return m_buildTime; }
    uint16_t getRefundValue() const { return m_refundValue; }
    BuildCompletionType getBuildCompletion() const { return static_cast<BuildCompletionType>(m_buildCompletion); }
    int32_t getEnergyProduction() const { return m_energyProduction; }
    int32_t getEnergyBonus() const { return m_energyBonus; }
    bool isForbidden() const { return m_isForbidden; }
    bool isPrerequisite() const { return m_isPrerequisite; }
    bool isBuildFacility() const { return m_isBuildFacility; }
    Color getDisplayColor() const { return m_displayColor; }
    uint8_t getEditorSorting() const { return m_editorSorting; }
    const KindOfMaskType& getKindOf() const { return m_kindOf; }
    bool isKindOf(KindOfType bit) const { return m_kindOf.test(bit); }
    const AsciiString& getCommandSetString() const { return m_commandSetString; }
    const std::vector<AsciiString>& getBuildVariations() const { return m_buildVariations; }
    const ModuleInfo& getBehaviorModuleInfo() const { return m_behaviorModuleInfo; }
    const ModuleInfo& getDrawModuleInfo() const { return m_drawModuleInfo; }
    const ModuleInfo& getClientUpdateModuleInfo() const { return m_clientUpdateModuleInfo; }
    const AsciiString& getSelectPortraitImageName() const { return m_selectPortraitImageName; }
    const AsciiString& getButtonImageName() const { return m_buttonImageName; }
    const Image* getSelectedPortraitImage() const { return m_selectedPortraitImage; }
    const Image* getButtonImage() const { return m_buttonImage; }
    const AsciiString& getUpgradeCameoName(int index) const { return m_upgradeCameoNames[index]; }
    // The event of an audio slot; the shared empty event (no name) for none.
    const AudioEventRTS& getAudio(ThingTemplateAudioType slot) const;
    float getAssetScale() const { return m_assetScale; }
    const GeometryInfo& getTemplateGeometryInfo() const { return m_geometryInfo; }
    uint8_t getShadowType() const { return m_shadowType; }
    float getShadowSizeX() const { return m_shadowSizeX; }
    float getShadowSizeY() const { return m_shadowSizeY; }
    float getShadowOffsetX() const { return m_shadowOffsetX; }
    float getShadowOffsetY() const { return m_shadowOffsetY; }
    const AsciiString& getShadowTextureName() const { return m_shadowTextureName; }
    uint32_t getOcclusionDelay() const { return m_occlusionDelay; }
    float getInstanceScaleFuzziness() const { return m_instanceScaleFuzziness; }
    uint8_t getStructureRubbleHeight() const { return m_structureRubbleHeight; }
    uint16_t getThreatValue() const { return m_threatValue; }
    uint8_t getCrusherLevel() const { return m_crusherLevel; }
    uint8_t getCrushableLevel() const { return m_crushableLevel; }
    const AsciiString& getLTAName() const { return m_testModelName; }
    ModuleParseMode getModuleParseMode() const { return static_cast<ModuleParseMode>(m_moduleParsingMode); }

private:
    friend struct ThingTemplateFields;

    ThingTemplate(const ThingTemplate&) = delete;
    // Member-wise copy of the definition (Overridable keeps the chain); see copyDefinitionFrom.
    ThingTemplate& operator=(const ThingTemplate&) = default;

    // Module entries (ThingTemplateModules.cpp).
    void parseModuleEntry(INI& ini, ModuleInfo& list, ModuleKindType kindType, bool bodyRow);
    void removeInheritedModules(ModuleInfo& list, int32_t newMask, const AsciiString& newName);
    void readModuleBlock(INI& ini, ModuleParseMode mode);
    void removeModule(INI& ini);
    void replaceModule(INI& ini);
    void clearCaches();

    // Bookkeeping.
    AsciiString m_name;
    uint16_t m_templateID = 0;
    ThingTemplate* m_nextTemplate = nullptr;
    const ThingTemplate* m_reskinnedFrom = nullptr;
    uint8_t m_moduleParsingMode = MODULEPARSE_NORMAL;
    AsciiString m_replacedModuleName;
    AsciiString m_replacedModuleTag;
    bool m_armorResetPending = false;
    bool m_weaponResetPending = false;
    bool m_isBuildFacility = false;
    const Image* m_selectedPortraitImage = nullptr;
    const Image* m_buttonImage = nullptr;
    AsciiString m_testModelName;
    mutable std::map<ArmorSetFlags, const ArmorTemplateSet*> m_armorCache;
    mutable std::map<WeaponSetFlags, const WeaponTemplateSet*> m_weaponCache;

    // Definition fields, in the order of the field table.
    UnicodeString m_displayName;
    uint8_t m_radarPriority = RADAR_PRIORITY_INVALID;
    uint8_t m_transportSlotCount = 0;
    float m_fenceWidth = 0.0f;
    float m_fenceXOffset = 0.0f;
    bool m_isBridge = false;
    std::vector<ArmorTemplateSet> m_armorSets;
    std::vector<WeaponTemplateSet> m_weaponSets;
    float m_visionRange = 0.0f;
    float m_shroudClearingRange = -1.0f;
    float m_shroudRevealToAllRange = -1.0f;
    float m_placementViewAngle = 0.0f;
    float m_factoryExitWidth = 0.0f;
    float m_factoryExtraBibWidth = 0.0f;
    std::array<int32_t, LEVEL_COUNT> m_skillPointValues = {SKILL_POINT_UNSET, SKILL_POINT_UNSET, SKILL_POINT_UNSET,
                                                           SKILL_POINT_UNSET};
    std::array<int32_t, LEVEL_COUNT> m_experienceValues = {};
    std::array<int32_t, LEVEL_COUNT> m_experienceRequired = {};
    bool m_isTrainable = false;
    bool m_enterGuard = false;
    bool m_hijackGuard = false;
    AsciiString m_side;
    std::vector<ProductionPrerequisite> m_prerequisites;
    uint8_t m_buildable = BSTATUS_YES;
    uint16_t m_buildCost = 0;
    float m_buildTime = 1.0f; // seconds
    uint16_t m_refundValue = 0;
    uint8_t m_buildCompletion = BC_APPEARS_AT_RALLY_POINT;
    int32_t m_energyProduction = 0;
    int32_t m_energyBonus = 0;
    bool m_isForbidden = false;
    bool m_isPrerequisite = false;
    Color m_displayColor = 0;
    uint8_t m_editorSorting = 0;
    KindOfMaskType m_kindOf;
    AsciiString m_commandSetString;
    std::vector<AsciiString> m_buildVariations;
    ModuleInfo m_behaviorModuleInfo;
    ModuleInfo m_drawModuleInfo;
    ModuleInfo m_clientUpdateModuleInfo;
    AsciiString m_selectPortraitImageName;
    AsciiString m_buttonImageName;
    std::array<AsciiString, 5> m_upgradeCameoNames;
    std::array<ThingTemplateAudioSlot, TTAUDIO_COUNT> m_audio;
    std::map<AsciiString, AudioEventRTS> m_perUnitSounds;
    std::map<AsciiString, const FXList*> m_perUnitFX;
    float m_assetScale = 1.0f;
    GeometryInfo m_geometryInfo;
    uint8_t m_shadowType = 0;
    float m_shadowSizeX = 0.0f;
    float m_shadowSizeY = 0.0f;
    float m_shadowOffsetX = 0.0f;
    float m_shadowOffsetY = 0.0f;
    AsciiString m_shadowTextureName;
    uint32_t m_occlusionDelay = 0; // frames
    float m_instanceScaleFuzziness = 0.0f;
    uint8_t m_structureRubbleHeight = 0;
    uint16_t m_threatValue = 0;
    uint16_t m_maxSimultaneousOfType = 0;
    bool m_maxSimultaneousBySuperweapon = false;
    NameKeyType m_maxSimultaneousLinkKey = NAMEKEY_INVALID;
    uint8_t m_crusherLevel = 0;
    uint8_t m_crushableLevel = 255;
};
