#pragma once
// ImageCollection: the mapped images by name, matched without regard to case. While it exists it
// reads the "MappedImage" blocks (installBlockReader) and answers the image lookups of the
// definition reader (DefinitionKind::MAPPED_IMAGE: a const Image*). It owns its images.
//
// Main thread, or the thread that loads definitions while the main thread waits.

#include "GameEngine/Common/INI/DefinitionLookup.h"
#include "GameEngine/GameClient/GUI/Image.h"

#include <map>
#include <memory>
#include <string>

class INI;

class ImageCollection : public DefinitionLookup {
public:
    ImageCollection();
    ~ImageCollection() override;
    ImageCollection(const ImageCollection&) = delete;
    ImageCollection& operator=(const ImageCollection&) = delete;

    // The image of that name in any letter case, or null.
    const Image* findImageByName(const AsciiString& name) const;
    Image* findImageByName(const AsciiString& name);
    // Stores the image under its name and takes it over. When an image is stored under that name
    // already, that one takes the new image's texture, coordinates, size, status and raw texture
    // (so everything pointing to it sees them) and the new record goes back to its pool. Answers
    // the stored image (null for null).
    Image* addImage(Image* image);
    std::size_t getImageCount() const { return m_images.size(); }

    // "MappedImage <name>": the image of that name, else a new one added, receives the block's fields.
    void readMappedImageBlock(INI& ini);

    // DefinitionLookup: the const Image* of that name.
    const void* findByName(const AsciiString& name) const override { return findImageByName(name); }

private:
    std::map<std::string, std::unique_ptr<Image>> m_images; // key: the name in lower case
};
