#pragma once
// RebuildHoleBehavior: the hole a destroyed structure leaves. Once beginRebuild names the structure
// to rebuild, a worker of WorkerObjectName appears at the hole after WorkerRespawnDelay and starts the
// reconstruction (or resumes the one under way); a worker that dies is replaced after the delay, and
// a reconstruction that is destroyed starts over from the hole. While a reconstruction runs the hole
// is masked and the attackers and sticky bombs aimed at it follow the new structure. The hole heals
// by HoleHealthRegen%PerSecond of its maximum health; when the structure is finished it takes the
// hole's script name and the worker and the hole are destroyed. The hole's death takes its worker.
//
// Saves: version byte 2; UpdateModule's part; the worker id; the rebuilding structure id; (version
// 2) the former structure id; the worker countdown; the worker template's name and the name of the
// template to rebuild (empty for none). A name that names no object type refuses the block.

#include "GameEngine/Common/Thing/BehaviorModuleData.h"
#include "GameEngine/GameLogic/Object/Interfaces/DieDamageInterfaces.h"
#include "GameEngine/GameLogic/Object/Interfaces/UpdateKindInterfaces.h"
#include "GameEngine/GameLogic/Object/Update/UpdateModule.h"

class ThingTemplate;

class RebuildHoleBehaviorModuleData : public UpdateModuleData {
public:
    static void buildFieldParse(FieldParseChain& chain);
    // WorkerObjectName must name an object type: reported with the definition's file and line.
    void checkNamesAfterLoad() const override;

    AsciiString workerObjectName;
    AsciiString workerObjectNameFile;
    uint32_t workerObjectNameLine = 0;
    float workerRespawnDelay = 0.0f;
    float holeHealthRegenPerSecond = 0.1f;
};

class RebuildHoleBehavior : public UpdateModule, public DieModuleInterface, public RebuildHoleBehaviorInterface {
    MODULE_GLUE(RebuildHoleBehavior, RebuildHoleBehaviorModuleData)
public:
    static constexpr uint8_t CURRENT_VERSION = 2;

    RebuildHoleBehavior(Thing* thing, const ModuleData* moduleData);

    DieModuleInterface* getDie() override { return this; }
    RebuildHoleBehaviorInterface* getRebuildHole() override { return this; }

    // --- RebuildHoleBehaviorInterface ---
    void beginRebuild(const ThingTemplate* building, ObjectID formerStructure) override;
    ObjectID getFormerStructureID() const override { return m_formerStructureID; }
    ObjectID getRebuildingStructureID() const override { return m_rebuildingStructureID; }
    const ThingTemplate* getTemplateToRebuild() const override { return m_templateToRebuild; }

    ObjectID getWorkerID() const { return m_workerID; }
    int32_t getWorkerCountdown() const { return m_workerCountdown; }

    void onDie(const DamageInfo& damage) override;
    void onDelete() override;
    UpdateSleepTime update() override;
    void xfer(Xfer& xfer) override;

private:
    // Destroys the worker that still exists and clears its id.
    void dismissWorker();
    // A new worker is due after the delay; the hole shows again.
    void restartWorkerCountdown();
    // The whole frames of WorkerRespawnDelay.
    int32_t respawnDelayFrames() const;
    // Creates the worker and puts it to work.
    void sendWorker();
    // Has the worker resume the reconstruction under way or start a new one.
    void putToWork(Object& worker);
    // Hands the attackers and sticky bombs aimed at the hole to `structure`.
    void handOverTo(Object& structure);

    ObjectID m_workerID = INVALID_ID;
    ObjectID m_rebuildingStructureID = INVALID_ID;
    ObjectID m_formerStructureID = INVALID_ID;
    int32_t m_workerCountdown = 0;
    const ThingTemplate* m_workerTemplate = nullptr;
    const ThingTemplate* m_templateToRebuild = nullptr;
};
