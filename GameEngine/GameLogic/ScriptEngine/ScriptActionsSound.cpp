// Sound, speech, music and movie actions of scripts. Sounds go through the logic-audio queue and
// reach the audio manager on the main thread after the step; the subtitle of a speech, the
// object's ambient switch and the movies are requests on the logic-to-client queue. Script sounds
// carry the logical-audio flag, but the audio side makes its choices with its own generator, so
// whether a sound plays never moves the logic. The movie and music clocks are logic data that
// every peer keeps alike.
#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Audio/MediaLengthLookup.h"
#include "GameEngine/Common/GameTextInterface.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/LogicAudioQueue.h"
#include "GameEngine/Common/System/LogicToClient.h"
#include "GameEngine/GameLogic/Map/TerrainLogic.h"
#include "GameEngine/GameLogic/Map/Waypoint.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/GameLogic/ScriptEngine/GameScriptEngine.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptActionSupport.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptActions.h"
#include "GameEngine/GameLogic/ScriptEngine/ScriptParameters.h"
#include "GameEngine/GameLogic/System/GameLogic.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>

namespace SoundActions {

using namespace ScriptActionType;
using ScriptActionSupport::scriptEngine;
using ScriptParameters::intOf;
using ScriptParameters::realOf;
using ScriptParameters::textOf;

// Volume categories.
constexpr uint32_t MUSIC_MASK = 1;
// Two bits, so that one SOUND_SET_VOLUME action sets both sound categories with a single queue
// call.
constexpr uint32_t SOUND_MASKS = 2 | 4;
constexpr uint32_t SPEECH_MASK = 8;
// The audio manager's handles of the current music: stopped at once, or with a fade-out.
constexpr AudioHandle MUSIC_HANDLE = 4;
constexpr AudioHandle MUSIC_FADE_OUT_HANDLE = 5;
// Eight seconds, whatever the length of the speech.
constexpr int32_t SUBTITLE_MILLISECONDS = 8000;
// A volume override of -1 removes it; the empty name stands for every event type.
constexpr float NO_OVERRIDE = -1.0f;

// The result differs from machine to machine, so it may only tag audio events and must not flow
// into logic data. Without a player list or a local player it is 0.
int32_t localPlayerIndex()
{
    const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    return local != nullptr ? local->getPlayerIndex() : 0;
}

// Frame 0 stands in when there is no game logic, so callers can stamp a request or add to the
// frame without a check of their own.
uint32_t now()
{
    return TheGameLogic != nullptr ? TheGameLogic->getFrame() : 0;
}

// Works on the caller's event: the logical-audio flag and, if asked for, the player index are
// written into it before it is queued. With no queue or an empty name the event is left untouched
// and nothing is sent.
void play(AudioEventRTS& event, bool localPlayer = true)
{
    if (TheLogicAudioQueue == nullptr || event.getEventName().isEmpty())
        return;
    event.setIsLogicalAudio(true);
    // playFromUnit passes false here, so an event tied to a unit keeps the player index its
    // constructor left, while plain and waypoint sounds count as the local player's.
    if (localPlayer)
        event.setPlayerIndex(localPlayerIndex());
    TheLogicAudioQueue->addAudioEvent(event);
}

// Parameter 0 is the sound and parameter 1 the waypoint. An unknown waypoint means no sound at
// all, not one without a position.
void playAtWaypoint(const ScriptAction& action)
{
    const Waypoint* waypoint =
        TheTerrainLogic != nullptr ? TheTerrainLogic->getWaypointByName(textOf(action, 1)) : nullptr;
    if (waypoint == nullptr)
        return;
    AudioEventRTS sound(textOf(action, 0), waypoint->getLocation());
    play(sound);
}

// The event gets the unit's ID in place of a fixed position. A name that finds no unit plays
// nothing.
void playFromUnit(const ScriptAction& action)
{
    GameScriptEngine* engine = scriptEngine();
    const Object* unit = engine != nullptr ? engine->findObject(textOf(action, 1)) : nullptr;
    if (unit == nullptr)
        return;
    AudioEventRTS sound(textOf(action, 0), unit->getID());
    play(sound, false);
}

// The subtitle's text is read on the main thread: no peer's logic reads the game text.
void playSpeech(const ScriptAction& action)
{
    const AsciiString name = textOf(action, 0);
    AudioEventRTS speech(name);
    // Parameter 1 says whether the speech may be interrupted, so the test is inverted: 0 makes it
    // uninterruptible, any other value leaves it open to interruption.
    speech.setUninterruptible(intOf(action, 1) == 0);
    play(speech);
    if (TheLogicToClient == nullptr)
        return;
    // A speech named Intro gives the key DIALOGEVENT:IntroSubtitle.
    AsciiString key("DIALOGEVENT:");
    key.concat(name);
    key.concat("Subtitle");
    // Read here and not inside the lambda, because the request runs later, when the logic may
    // already be on another frame. Key and frame are captured by value, since these locals are
    // gone by then.
    const uint32_t frame = now();
    TheLogicToClient->withTarget([key, frame](LogicToClientTarget& target) {
        bool found = false;
        // Without a game text `found` stays false and no subtitle appears. The emptiness test has
        // to come before the look at character 0; a text that begins with an asterisk is not shown
        // either. The target receives the key, not the text found here.
        const UnicodeString text = TheGameText != nullptr ? TheGameText->lookUpString(key, &found) : UnicodeString();
        if (found && !text.isEmpty() && text.getCharAt(0) != u'*')
            target.uiMilitarySubtitle(key, SUBTITLE_MILLISECONDS, frame);
    });
}

// Parameter 0 is the track, parameter 1 asks for the old music to fade out and parameter 2 for a
// fade on the new one. An empty track is valid: it stops the current music and starts nothing.
void setMusicTrack(const ScriptAction& action)
{
    if (TheLogicAudioQueue == nullptr)
        return;
    const AsciiString track = textOf(action, 0);
    // The removal is queued before the new track is added. In the other order the handle, which
    // means the current music, could hit the track that has just been started.
    TheLogicAudioQueue->removeAudioEvent(intOf(action, 1) != 0 ? MUSIC_FADE_OUT_HANDLE : MUSIC_HANDLE);
    AudioEventRTS music(track);
    music.setShouldFade(intOf(action, 2) != 0);
    music.setPlayerIndex(localPlayerIndex());
    if (!track.isEmpty())
        TheLogicAudioQueue->addAudioEvent(music);
    // The script engine is told of the track even when it is empty, and the count of plays for
    // that track goes back to 0.
    if (GameScriptEngine* engine = scriptEngine()) {
        engine->setMusicTrack(track);
        engine->setMusicPlays(track, 0);
    }
}

void setVolume(const ScriptAction& action, uint32_t mask)
{
    if (TheLogicAudioQueue != nullptr)
        TheLogicAudioQueue->setVolume(std::clamp(realOf(action, 0) / 100.0f, 0.0f, 1.0f), mask);
}

// The volume passes unclamped, unlike in setVolume, because NO_OVERRIDE lies below zero and has to
// arrive unchanged.
void overrideVolume(const AsciiString& name, float volume)
{
    if (TheLogicAudioQueue != nullptr)
        TheLogicAudioQueue->setEventVolumeOverride(name, volume);
}

void enableType(const AsciiString& name, bool enabled)
{
    if (TheLogicAudioQueue != nullptr)
        TheLogicAudioQueue->setEventTypeEnabled(name, enabled);
}

// Needs a unit that is found, its drawable and the client queue; if one is missing the action does
// nothing.
void objectSound(const ScriptAction& action, bool enabled)
{
    GameScriptEngine* engine = scriptEngine();
    const Object* unit = engine != nullptr ? engine->findObject(textOf(action, 0)) : nullptr;
    if (unit != nullptr && unit->getDrawable() != nullptr && TheLogicToClient != nullptr)
        TheLogicToClient->drawableSetAmbientSoundEnabledByScript(unit->getDrawable(), enabled);
}

// The movie counts as completed once its length has passed, on every peer alike.
void playMovie(const ScriptAction& action, bool inRadar)
{
    const AsciiString movie = textOf(action, 0);
    if (TheLogicToClient != nullptr)
        TheLogicToClient->withTarget([movie, inRadar](LogicToClientTarget& target) {
            if (inRadar)
                target.uiPlayMovieInRadar(movie);
            else
                target.displayPlayMovie(movie);
        });
    // The clock starts whether or not a client queue took the movie, so a peer that shows nothing
    // still reaches completion on the same frame.
    GameScriptEngine* engine = scriptEngine();
    if (engine == nullptr)
        return;
    const uint64_t milliseconds = TheMediaLengthLookup != nullptr ? TheMediaLengthLookup->movieLengthMs(movie) : 0;
    // Converts to logic frames at 30 per second, rounded up so that the clock never ends before
    // the movie: 1000 ms gives 30 frames, 1001 ms gives 31. A length of 0 gives 0 frames, so the
    // end lies on the current frame.
    const uint64_t frames = (milliseconds * 30 + 999) / 1000;
    // Adds no more than what is left up to the largest frame number, so the sum cannot wrap round
    // to an early frame: with 10 frames left, a movie of 50 frames adds 10.
    engine->startMovieClock(movie, now() + static_cast<uint32_t>(std::min<uint64_t>(frames, UINT32_MAX - now())));
}

// Binds action numbers to handlers. The handlers read their parameters and the singletons when the
// action runs, not at registration, so this may run before those singletons exist.
void registerSoundRows(ScriptActions& actions)
{
    actions.setRow(PLAY_SOUND_EFFECT, [](ScriptAction& action) {
        AudioEventRTS sound(textOf(action, 0));
        play(sound);
    });
    actions.setRow(PLAY_SOUND_EFFECT_AT, [](ScriptAction& action) { playAtWaypoint(action); });
    actions.setRow(SOUND_PLAY_NAMED, [](ScriptAction& action) { playFromUnit(action); });
    actions.setRow(SPEECH_PLAY, [](ScriptAction& action) { playSpeech(action); });
    actions.setRow(MUSIC_SET_TRACK, [](ScriptAction& action) { setMusicTrack(action); });
    actions.setRow(MUSIC_SET_VOLUME, [](ScriptAction& action) { setVolume(action, MUSIC_MASK); });
    actions.setRow(SOUND_SET_VOLUME, [](ScriptAction& action) { setVolume(action, SOUND_MASKS); });
    actions.setRow(SPEECH_SET_VOLUME, [](ScriptAction& action) { setVolume(action, SPEECH_MASK); });
    // Both actions share one handler body. The value of `pause` is copied into the lambda because
    // the handler outlives the loop's pair.
    for (const auto& [number, pause] : {std::pair{SOUND_AMBIENT_PAUSE, true}, std::pair{SOUND_AMBIENT_RESUME, false}})
        actions.setRow(number, [pause = pause](ScriptAction&) {
            if (TheLogicAudioQueue != nullptr)
                TheLogicAudioQueue->pauseAmbient(pause);
        });
    actions.setRow(SOUND_DISABLE_TYPE, [](ScriptAction& action) { enableType(textOf(action, 0), false); });
    actions.setRow(SOUND_ENABLE_TYPE, [](ScriptAction& action) { enableType(textOf(action, 0), true); });
    actions.setRow(SOUND_ENABLE_ALL, [](ScriptAction&) { enableType(AsciiString(), true); });
    // Percent to fraction, so 75 is sent as 0.75; a value above 100 goes on as more than 1.0.
    actions.setRow(AUDIO_OVERRIDE_VOLUME_TYPE,
                   [](ScriptAction& action) { overrideVolume(textOf(action, 0), realOf(action, 1) / 100.0f); });
    actions.setRow(AUDIO_RESTORE_VOLUME_TYPE,
                   [](ScriptAction& action) { overrideVolume(textOf(action, 0), NO_OVERRIDE); });
    actions.setRow(AUDIO_RESTORE_VOLUME_ALL_TYPE, [](ScriptAction&) { overrideVolume(AsciiString(), NO_OVERRIDE); });
    actions.setRow(SOUND_REMOVE_ALL_DISABLED, [](ScriptAction&) {
        if (TheLogicAudioQueue != nullptr)
            TheLogicAudioQueue->append(LogicAudioQueue::REMOVE_DISABLED_EVENTS);
    });
    actions.setRow(SOUND_REMOVE_TYPE, [](ScriptAction& action) {
        if (TheLogicAudioQueue != nullptr)
            TheLogicAudioQueue->removeEventsNamed(textOf(action, 0));
    });
    actions.setRow(ENABLE_OBJECT_SOUND, [](ScriptAction& action) { objectSound(action, true); });
    actions.setRow(DISABLE_OBJECT_SOUND, [](ScriptAction& action) { objectSound(action, false); });
    actions.setRow(MOVIE_PLAY_FULLSCREEN, [](ScriptAction& action) { playMovie(action, false); });
    actions.setRow(MOVIE_PLAY_RADAR, [](ScriptAction& action) { playMovie(action, true); });
}

} // namespace SoundActions

// Reachable without naming the SoundActions namespace, so callers depend on this function alone
// and not on the helpers above.
void registerSoundActionRows(ScriptActions& actions)
{
    SoundActions::registerSoundRows(actions);
}
