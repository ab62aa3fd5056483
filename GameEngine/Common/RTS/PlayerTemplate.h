#pragma once
// Player templates (factions): side name, starting money, units and colour, production changes,
// the command sets, images, music and texts of a faction. PlayerTemplateStore reads the
// "PlayerTemplate" blocks of "Data\INI\Default\PlayerTemplate.ini" and "Data\INI\PlayerTemplate.ini"
// (and of a map's own definitions), holds ThePlayerTemplateStore while it exists and answers the
// game setup's template count and display names.
//
// Records live in stable storage: a player keeps a pointer to its template, and a map's own
// definitions may append records while players point at older ones.
//
// Main thread, or the thread that loads definitions while the main thread waits; the logic thread
// reads the store only while no definitions load.

#include "GameEngine/Common/GameSetup/PlayerTemplateQuery.h"
#include "GameEngine/Common/INI/FieldParse.h"
#include "GameEngine/Common/SubsystemInterface.h"
#include "GameEngine/Common/System/AsciiString.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Common/System/NameKeyGenerator.h"
#include "GameEngine/Common/System/UnicodeString.h"
#include "GameEngine/Settings/XferValueTypes.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class INI;

class PlayerTemplate {
public:
    static constexpr int32_t STARTING_UNITS = 10;

    NameKeyType getNameKey() const { return m_nameKey; }
    // The text of the name key.
    AsciiString getName() const;
    const UnicodeString& getDisplayName() const { return m_displayName; }
    const AsciiString& getSide() const { return m_side; }
    const AsciiString& getBaseSide() const { return m_baseSide; }
    uint32_t getStartMoney() const { return m_startMoney; }
    const RGBColor& getPreferredColor() const { return m_preferredColor; }
    // 0xFF000000 | r << 16 | g << 8 | b, each channel the colour's fraction x 255 truncated.
    Color getPreferredColorARGB() const;
    const AsciiString& getStartingBuilding() const { return m_startingBuilding; }
    // Slot 0..9; the empty name for any other index.
    AsciiString getStartingUnit(int32_t index) const;
    // Fractions (-10 in the definition is -0.1) and levels (0 REGULAR .. 3 HEROIC) by thing name key.
    const std::map<NameKeyType, float>& getProductionCostChanges() const { return m_productionCostChanges; }
    const std::map<NameKeyType, float>& getProductionTimeChanges() const { return m_productionTimeChanges; }
    const std::map<NameKeyType, int32_t>& getProductionVeterancyLevels() const { return m_productionVeterancyLevels; }
    const ScienceVec& getIntrinsicSciences() const { return m_intrinsicSciences; }
    int32_t getIntrinsicSciencePurchasePoints() const { return m_intrinsicSciencePurchasePoints; }
    bool isObserver() const { return m_isObserver; }
    bool isPlayableSide() const { return m_playableSide; }
    bool isOldFaction() const { return m_oldFaction; }
    const AsciiString& getBeaconName() const { return m_beaconName; }
    const AsciiString& getPurchaseScienceCommandSet(int32_t rank) const;
    const AsciiString& getSpecialPowerShortcutCommandSet() const { return m_specialPowerShortcutCommandSet; }
    const AsciiString& getSpecialPowerShortcutWinName() const { return m_specialPowerShortcutWinName; }
    int32_t getSpecialPowerShortcutButtonCount() const { return m_specialPowerShortcutButtonCount; }
    const AsciiString& getLoadScreenMusic() const { return m_loadScreenMusic; }
    const AsciiString& getScoreScreenMusic() const { return m_scoreScreenMusic; }
    const AsciiString& getArmyTooltip() const { return m_armyTooltip; }
    const AsciiString& getFeatures() const { return m_features; }
    // Image names: score and load screen, water marks, enabled, side icon, general, medallions.
    const AsciiString& getScoreScreenImage() const { return m_scoreScreenImage; }
    const AsciiString& getLoadScreenImage() const { return m_loadScreenImage; }
    const AsciiString& getHeadWaterMark() const { return m_headWaterMark; }
    const AsciiString& getFlagWaterMark() const { return m_flagWaterMark; }
    const AsciiString& getEnabledImage() const { return m_enabledImage; }
    const AsciiString& getSideIconImage() const { return m_sideIconImage; }
    const AsciiString& getGeneralImage() const { return m_generalImage; }
    const AsciiString& getMedallionRegular() const { return m_medallionRegular; }
    const AsciiString& getMedallionHilite() const { return m_medallionHilite; }
    const AsciiString& getMedallionSelect() const { return m_medallionSelect; }

    // The 45 rows of a "PlayerTemplate" block.
    static const FieldParse* getFieldParse();
    // "ProductionCostChange"/"ProductionTimeChange" <thing> <percent> and "ProductionVeterancyLevel"
    // <thing> <level>; a value that does not scan or an unknown level is ERROR_BAD_INI.
    static void parseProductionCostChange(INI& ini, void* instance, void* store, const void* userData);
    static void parseProductionTimeChange(INI& ini, void* instance, void* store, const void* userData);
    static void parseProductionVeterancyLevel(INI& ini, void* instance, void* store, const void* userData);
    // "StartMoney" <int>: the amount is replaced.
    static void parseStartMoney(INI& ini, void* instance, void* store, const void* userData);

private:
    friend class PlayerTemplateStore;

    NameKeyType m_nameKey = NAMEKEY_INVALID;
    UnicodeString m_displayName;
    AsciiString m_side;
    AsciiString m_baseSide;
    uint32_t m_startMoney = 0;
    RGBColor m_preferredColor;
    AsciiString m_startingBuilding;
    std::array<AsciiString, STARTING_UNITS> m_startingUnits;
    std::map<NameKeyType, float> m_productionCostChanges;
    std::map<NameKeyType, float> m_productionTimeChanges;
    std::map<NameKeyType, int32_t> m_productionVeterancyLevels;
    ScienceVec m_intrinsicSciences;
    AsciiString m_purchaseScienceCommandSetRank1;
    AsciiString m_purchaseScienceCommandSetRank3;
    AsciiString m_purchaseScienceCommandSetRank8;
    AsciiString m_specialPowerShortcutCommandSet;
    AsciiString m_specialPowerShortcutWinName;
    int32_t m_specialPowerShortcutButtonCount = 0;
    AsciiString m_loadScreenMusic;
    AsciiString m_scoreScreenMusic;
    AsciiString m_armyTooltip;
    bool m_isObserver = false;
    bool m_playableSide = false;
    bool m_oldFaction = false;
    int32_t m_intrinsicSciencePurchasePoints = 0;
    AsciiString m_scoreScreenImage;
    AsciiString m_loadScreenImage;
    AsciiString m_headWaterMark;
    AsciiString m_flagWaterMark;
    AsciiString m_enabledImage;
    AsciiString m_sideIconImage;
    AsciiString m_generalImage;
    AsciiString m_beaconName;
    AsciiString m_features;
    AsciiString m_medallionRegular;
    AsciiString m_medallionHilite;
    AsciiString m_medallionSelect;
};

class PlayerTemplateStore : public SubsystemInterface, public PlayerTemplateQuery {
public:
    // Installs the "PlayerTemplate" block reader and the setup's template query; fills
    // ThePlayerTemplateStore.
    PlayerTemplateStore();
    ~PlayerTemplateStore() override;
    PlayerTemplateStore(const PlayerTemplateStore&) = delete;
    PlayerTemplateStore& operator=(const PlayerTemplateStore&) = delete;

    // Empties the store.
    void init() override;
    void reset() override {}

    // The first record of the key, a general's sub-faction key searched as its main faction's.
    const PlayerTemplate* findTemplate(NameKeyType key) const;
    // Null for an index outside 0 .. count - 1.
    const PlayerTemplate* templateAt(int32_t index) const;
    // The index of the first record of that name (ignoring case), else -1.
    int32_t indexOfName(const AsciiString& name) const;
    int32_t templateCount() const { return static_cast<int32_t>(m_templates.size()); }

    // "PlayerTemplate <name>": fills the record the name finds, or appends a new one.
    void readPlayerTemplateBlock(INI& ini);

    // The game setup's query.
    int playerTemplateCount() const override { return templateCount(); }
    UnicodeString playerTemplateDisplayName(int index) const override;

private:
    PlayerTemplate* findMutable(NameKeyType key) const;

    std::vector<std::unique_ptr<PlayerTemplate>> m_templates; // in order of first definition
};
