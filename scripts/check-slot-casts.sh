#!/usr/bin/env bash
# The slot-cast check: product code reaches a singleton slot (The...) through the slot's own
# interface, never through a dynamic_cast of the slot to a class of its own choice. It fails on every
# `dynamic_cast<...>(The...` (a line break inside the cast included) in the product folders beyond the
# reviewed casts written out below, and on a reviewed entry whose casts are gone, so the list only
# shrinks.
#
# Usage: scripts/check-slot-casts.sh [source root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

# Reviewed casts: "<count> <file> <cast type> <slot>", then the reason after "#".
reviewed=$(cat <<'EOF'
# The computer opponent reaching what only the rules' player list, the cell partition and the grid
# pathfinder hold.
1 GameEngine/GameLogic/AI/AIEventLog.cpp GamePlayerList* ThePlayerList # walks only a list of the rules' players (a fake list is not walked)
1 GameEngine/GameLogic/AI/AIPlanner.cpp const_CellPartitionManager* ThePartitionManager # without cells the object's own shroud record, not the interface's clear
1 GameEngine/GameLogic/AI/AISkirmishPlayer.cpp GamePlayerList* ThePlayerList # walks only a list of the rules' players (a fake list is not walked)
1 GameEngine/GameLogic/AI/AISkirmishPlayer.cpp GridPathfinder* TheAI # the bridge check walks the grid's own cells and layers
# The client unit (client, window system, in-game interface) reaching its own in-game interface
# class: InGameUI is the slot class the logic calls; to be taken when the client's own operations
# get a slot of their own.
1 GameEngine/GameClient/GUI/ControlBarContext.cpp ClientInGameUI* TheInGameUI # the client's own interface class
1 GameEngine/GameClient/Input/LookAtTranslator.cpp ClientInGameUI* TheInGameUI # the client's own interface class
1 GameEngine/GameClient/Input/TranslatorSupport.h ClientInGameUI* TheInGameUI # the client's own interface class
1 GameEngine/GameClient/Menus/Diplomacy.cpp const_ClientInGameUI* TheInGameUI # the client's own interface class
1 GameEngine/GameClient/Menus/InGamePopups.cpp ClientInGameUI* TheInGameUI # the client's own interface class
1 Main/EngineLockstepHost.cpp ClientInGameUI* TheInGameUI # the client's own interface class
# The script actions and conditions are parts of the running script engine (its names, variables,
# sequential scripts and reveals); to be taken when they are handed their engine.
1 GameEngine/GameLogic/ScriptEngine/ScriptActionSupport.h GameScriptEngine* TheScriptEngine # the script engine's own parts
1 GameEngine/GameLogic/ScriptEngine/ScriptConditions.cpp GameScriptEngine* TheScriptEngine # the script engine's own parts
1 GameEngine/GameLogic/ScriptEngine/ScriptEngineSave.cpp ScriptConditions* TheScriptConditions # the script engine's own parts
1 GameEngine/GameLogic/ScriptEngine/ScriptEngineSave.cpp const_ScriptConditions* TheScriptConditions # the script engine's own parts
# The running instance of a class found through its own slot (a test installs a fake there).
1 GameEngine/GameLogic/AI/GridPathfinder.cpp GridPathfinder* TheAI # the class's own running instance
1 GameEngine/GameLogic/Recorder/ReplayRecorder.cpp ReplayRecorder* TheRecorder # the class's own running instance
1 GameEngine/Network/Lobby/GameLobby.cpp GameLobby* TheGameLobby # the class's own running instance
# The save game's post-load queue: the test harness's fake services keep a queue of their own that
# its tests run by hand, so the load runs only the engine's.
2 GameEngine/GameLogic/System/GameState.cpp EngineXferServices* TheXferServices # the engine's post-load queue
# A translator of the stream found by its id (the stream holds translators of every kind).
1 GameEngine/GameClient/GameClientTranslators.cpp CommandTranslator* TheMessageStream # a translator by id, not the slot's class
# The device layer and the windowed engine reaching the device classes they install themselves.
1 GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawSupport.cpp Y3DAssetManager* TheAssetManager # the device's own class
1 GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DTruckDraw.cpp RTS3DScene* TheDrawModuleScene # the device's own class
1 GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGadgetDraw.cpp Y3DGameWindowManager* TheWindowManager # the device's own class
1 GameEngineDevice/Y3DDevice/GameClient/GUI/Y3DGameWindow.cpp Y3DGameWindowManager* TheWindowManager # the device's own class
1 GameEngineDevice/Y3DDevice/GameClient/Y3DDisplay.cpp Y3DAssetManager* TheAssetManager # the device's own class
3 GameEngineDevice/Y3DDevice/GameClient/Y3DDisplay.cpp Y3DParticleSystemManager* TheParticleSystemManager # the device's own class
1 GameEngineDevice/Y3DDevice/GameClient/Y3DDisplay.cpp Y3DTerrainVisual* TheTerrainVisual # the device's own class
1 GameEngineDevice/Y3DDevice/GameClient/Y3DGhostObject.cpp Y3DAssetManager* TheAssetManager # the device's own class
1 GameEngineDevice/Y3DDevice/GameClient/Y3DInGameUI.cpp Y3DDisplay* TheDisplay # the device's own class
2 GameEngineDevice/Y3DDevice/GameClient/Y3DInGameUI.cpp const_Y3DDisplay* TheDisplay # the device's own class
1 GameEngineDevice/Y3DDevice/GameClient/Y3DMouseDevice.cpp Y3DAssetManager* TheAssetManager # the device's own class
1 GameEngineDevice/Y3DDevice/GameClient/Y3DMouseDevice.cpp Y3DDisplay* TheDisplay # the device's own class
1 GameEngineDevice/Y3DDevice/GameClient/Y3DParticleSystemManager.cpp Y3DSnowManager* TheSnowManager # the device's own class
2 GameEngineDevice/Y3DDevice/GameClient/Y3DScene.cpp Y3DParticleSystemManager* TheParticleSystemManager # the device's own class
1 Main/Win32GameEngine.cpp Y3DGameClient* TheGameClient # the windowed engine's own device client
1 Main/Win32GameEngine.cpp const_Y3DGameClient* TheGameClient # the windowed engine's own device client
EOF
)

# Every slot cast of the product folders as "<file> <cast type> <slot>" (spaces inside the type as _).
found=$(find GameEngine GameEngineDevice Main Platform Renderer Tools -type f \
        \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.inl' \) | sort |
    xargs -d '\n' perl -0777 -ne '
        while (/dynamic_cast\s*<\s*([^>]*?)\s*>\s*\(\s*(The[A-Z]\w*)/g) {
            my ($type, $slot) = ($1, $2);
            $type =~ s/\s+/_/g;
            print "$ARGV $type $slot\n";
        }' | sort | uniq -c | awk '{print $1, $2, $3, $4}')

status=0
allowed=$(grep -v '^#' <<<"$reviewed" | sed 's/ *#.*//' | sort -k2)
# New casts, or more of a reviewed kind than the list allows.
while read -r count file type slot; do
    [ -n "$count" ] || continue
    limit=$(awk -v f="$file" -v t="$type" -v s="$slot" '$2 == f && $3 == t && $4 == s {print $1}' <<<"$allowed")
    if [ -z "$limit" ] || [ "$count" -gt "$limit" ]; then
        echo "slot cast outside the reviewed list: $file: dynamic_cast<${type//_/ }>($slot ... (${count} found, ${limit:-0} reviewed)"
        status=1
    fi
done <<<"$found"
# Reviewed entries whose casts are gone (fewer than listed): the list must shrink with the code.
while read -r limit file type slot; do
    [ -n "$limit" ] || continue
    count=$(awk -v f="$file" -v t="$type" -v s="$slot" '$2 == f && $3 == t && $4 == s {print $1}' <<<"$found")
    if [ "${count:-0}" -lt "$limit" ]; then
        echo "reviewed slot cast no longer in the code (remove it from scripts/check-slot-casts.sh): $file: dynamic_cast<${type//_/ }>($slot ... (${count:-0} found, $limit reviewed)"
        status=1
    fi
done <<<"$allowed"
[ $status -eq 0 ] && echo "slot casts: $(awk '{n += $1} END {print n + 0}' <<<"$found") found, all reviewed"
exit $status
