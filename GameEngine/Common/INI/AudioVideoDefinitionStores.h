#pragma once
// The engine's stores of the "MiscAudio" and "Video" blocks until the audio manager and the video
// player exist: the miscellaneous game sounds record and the list of known movies. While it exists
// an AudioVideoDefinitionStores object is the reader of those two keywords (installBlockReader).
//
// "MiscAudio" has no name on its keyword line; its fields are read into the one record, again on
// every block. "Video" names the movie's internal name on its keyword line; a new record is read
// and handed to the movie list, which overwrites a record of the same internal name.
//
// Main thread, or the thread that loads definitions while the main thread waits.

#include "GameEngine/Common/Audio/MiscAudio.h"
#include "GameEngine/Common/Audio/VideoList.h"
#include "GameEngine/Common/INI/FieldParse.h"

class INI;

class AudioVideoDefinitionStores {
public:
    // Installs itself as the reader of "MiscAudio" and "Video" blocks.
    AudioVideoDefinitionStores();
    ~AudioVideoDefinitionStores();
    AudioVideoDefinitionStores(const AudioVideoDefinitionStores&) = delete;
    AudioVideoDefinitionStores& operator=(const AudioVideoDefinitionStores&) = delete;

    const MiscAudio& getMiscAudio() const { return m_miscAudio; }
    const VideoList& getVideoList() const { return m_videos; }

    void readMiscAudio(INI& ini);
    void readVideo(INI& ini);

    // The 36 fields of the MiscAudio record, all audio events.
    static const FieldParse* miscAudioFieldTable();
    // Filename and Comment of a Video record.
    static const FieldParse* videoFieldTable();

private:
    MiscAudio m_miscAudio;
    VideoList m_videos;
};
