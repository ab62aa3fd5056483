/*
 * Runs the base AudioManager without sound hardware by overriding its device operations.
 * Operations that would act on a device mostly pass through one private helper into a single
 * ordered list, so a test can check the order across different kinds of call. Queries leave no
 * entry there: they read public fields that a test may change between calls, or return constants.
 * Audio log lines go to a separate list, so their order relative to the device calls is not kept.
 */
#pragma once
// An audio manager whose device operations record their calls ("pauseAudio 2") and give settable
// answers, with the audio log on and its lines kept (and printed) instead of written to the log.

#include "GameEngine/Common/Audio/Manager/AudioManager.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace Tests {

class RecordingAudioDevice : public AudioManager {
public:
    // A setup passed in replaces the default whole, so the audio log is then on only if the caller
    // sets audioLog. Virtual calls made by the base constructor do not reach these overrides and
    // are not recorded.
    explicit RecordingAudioDevice(AudioManagerSetup setup = withAudioLog()) : AudioManager(std::move(setup)) {}

    static AudioManagerSetup withAudioLog()
    {
        AudioManagerSetup setup;
        setup.audioLog = true;
        return setup;
    }

    // Masks are written in decimal: bits 2 and 4 together give "pauseAudio 6".
    void pauseAudio(uint32_t mask) override { record("pauseAudio " + std::to_string(mask)); }
    void resumeAudio(uint32_t mask) override { record("resumeAudio " + std::to_string(mask)); }
    void pauseAmbient(bool pause) override { record(pause ? "pauseAmbient 1" : "pauseAmbient 0"); }
    void stopAudio(uint32_t mask) override { record("stopAudio " + std::to_string(mask)); }
    void killEventImmediately(AudioHandle handle) override { record("killEventImmediately " + std::to_string(handle)); }
    void nextMusicTrack() override { record("nextMusicTrack"); }
    void prevMusicTrack() override { record("prevMusicTrack"); }
    bool isMusicPlaying() const override { return musicPlaying; }
    bool musicPlayCount(const AsciiString& /*trackName*/, int /*count*/) const override { return false; }
    AsciiString currentMusicTrackName() const override { return AsciiString(); }
    // Overriding this overload hides the base class's others of the same name; the using line
    // below makes them visible again.
    bool isHandlePlaying(AudioHandle handle) const override { return playingHandles.count(handle) != 0; }
    using AudioManager::isHandlePlaying;
    void openDevice() override { record("openDevice"); }
    void closeDevice() override { record("closeDevice"); }
    void* device() override { return nullptr; }
    int providerCount() const override { return 1; }
    AsciiString providerName(int /*index*/) const override { return providerNameAnswer; }
    // Agrees with a provider count of 1: every name, even an unknown one, maps to index 0.
    int providerIndex(const AsciiString& /*name*/) const override { return 0; }
    int selectedProvider() const override { return 0; }
    // Leaves no entry in `calls`; a test sees the effect through speakerType() or the field. The
    // index is not range-checked.
    void setSpeakerType(int index) override { speakerTypeAnswer = index; }
    int speakerType() const override { return speakerTypeAnswer; }
    uint32_t max2DSamples() const override { return max2D; }
    uint32_t max3DSamples() const override { return max3D; }
    uint32_t maxStreams() const override { return 2; }
    bool violatesEventLimit(AudioEventRTS& /*event*/) override { return eventLimitReached; }
    bool canReplaceLowerPriority(AudioEventRTS& /*event*/) override { return lowerPriorityPlaying; }
    bool isAlreadyPlaying(const AudioEventRTS& /*event*/) const override { return false; }
    bool isObjectSpeaking(ObjectID id) const override { return speakingObjects.count(id) != 0; }
    // std::to_string prints six decimals, so volume 0.5 for "Tank" is recorded as
    // "applyVolumeToPlaying Tank 0.500000".
    void applyVolumeToPlaying(const AsciiString& name, float volume) override
    {
        record("applyVolumeToPlaying " + std::string(name.str()) + " " + std::to_string(volume));
    }
    void stopPlayingByName(const AsciiString& name) override { record("stopPlayingByName " + std::string(name.str())); }
    void stopMutedPlaying() override { record("stopMutedPlaying"); }
    bool isNonGameStreamPlaying() const override { return false; }
    void playImmediately(const AudioEventRTS& event) override
    {
        record("playImmediately " + std::string(event.getEventName().str()));
    }
    void setPreferredProvider(const AsciiString& name) override
    {
        record("setPreferredProvider " + std::string(name.str()));
    }
    void setPreferredSpeaker(const AsciiString& name) override
    {
        record("setPreferredSpeaker " + std::string(name.str()));
    }
    float fileLengthMs(const AsciiString& fileName) override { return fileName.isEmpty() ? 0.0f : fileLength; }
    // The recorded text does not name the file; the matching entry in closedFiles does. Only the
    // address is kept, so compare it but do not read through it.
    void closeSamplesUsingFile(const void* cachedFile) override
    {
        record("closeSamplesUsingFile");
        closedFiles.push_back(cachedFile);
    }
    void deviceFrameHook() override { record("deviceFrameHook"); }
    // Recorded before the base runs, so device calls the base makes in turn come after "loseFocus"
    // in the list.
    void loseFocus() override
    {
        record("loseFocus");
        AudioManager::loseFocus();
    }
    void regainFocus() override
    {
        record("regainFocus");
        AudioManager::regainFocus();
    }

    // Settable answers.
    uint32_t max2D = 4;
    uint32_t max3D = 4;
    bool musicPlaying = false;
    bool eventLimitReached = false;
    bool lowerPriorityPlaying = false;
    float fileLength = 100.0f;
    int speakerTypeAnswer = 0;
    AsciiString providerNameAnswer;
    std::set<AudioHandle> playingHandles;
    std::set<ObjectID> speakingObjects;

    // Nothing here clears this list, so a test interested in one step must clear it or note its
    // size first.
    std::vector<std::string> calls;            // device calls, in order
    std::vector<const void*> closedFiles;      // closeSamplesUsingFile's files, in order
    // Mutable because writeAudioLogLine is const.
    mutable std::vector<std::string> logLines; // audio log lines, in order

protected:
    void writeAudioLogLine(const char* line) const override
    {
        std::printf("%s\n", line);
        // Copies the text, so the entry outlives the caller's buffer.
        logLines.emplace_back(line);
    }

private:
    void record(std::string call) { calls.push_back(std::move(call)); }
};

} // namespace Tests
