#pragma once
// The engine's store of the "Video" blocks until the video player exists: the list of known movies.
// While it exists an AudioVideoDefinitionStores object is the reader of that keyword
// (installBlockReader). The "MiscAudio" blocks are read by the audio manager.
//
// "Video" names the movie's internal name on its keyword line; a new record is read and handed to
// the movie list, which overwrites a record of the same internal name.
//
// Main thread, or the thread that loads definitions while the main thread waits.

#include "GameEngine/Common/Audio/VideoList.h"
#include "GameEngine/Common/INI/FieldParse.h"

class INI;

class AudioVideoDefinitionStores {
public:
    // Installs itself as the reader of "Video" blocks.
    AudioVideoDefinitionStores();
    ~AudioVideoDefinitionStores();
    AudioVideoDefinitionStores(const AudioVideoDefinitionStores&) = delete;
    AudioVideoDefinitionStores& operator=(const AudioVideoDefinitionStores&) = delete;

    const VideoList& getVideoList() const { return m_videos; }

    void readVideo(INI& ini);

    // Filename and Comment of a Video record.
    static const FieldParse* videoFieldTable();

private:
    VideoList m_videos;
};
