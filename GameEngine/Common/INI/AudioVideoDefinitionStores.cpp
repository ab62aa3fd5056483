/*
 * Registers the store as the reader of "Video" blocks for as long as it lives. The block table
 * calls a plain function with the store as an untyped pointer, which casts it back and runs
 * readVideo.
 */
#include "GameEngine/Common/INI/AudioVideoDefinitionStores.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/INI.h"

#include <cstddef>

namespace {

void readVideoBlock(INI& ini, void* store)
{
    static_cast<AudioVideoDefinitionStores*>(store)->readVideo(ini);
}

} // namespace

const FieldParse* AudioVideoDefinitionStores::videoFieldTable()
{
    static const FieldParse table[] = {
        {"Filename", INI::parseAsciiString, nullptr, offsetof(Video, fileName)},
        {"Comment", INI::parseAsciiString, nullptr, offsetof(Video, comment)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

AudioVideoDefinitionStores::AudioVideoDefinitionStores()
{
    // The reader table keeps this address, so the destructor must remove it.
    installBlockReader("Video", &readVideoBlock, this);
}

AudioVideoDefinitionStores::~AudioVideoDefinitionStores()
{
    removeBlockReader("Video", this);
}

void AudioVideoDefinitionStores::readVideo(INI& ini)
{
    Video video;
    video.internalName = ini.nextToken();
    ini.parseFields(&video, videoFieldTable());
    m_videos.addVideo(video);
}
