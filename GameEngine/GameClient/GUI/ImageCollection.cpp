/*
 * Keeps the mapped images in a map keyed by lower-case name and fills it from definition blocks.
 * The constructor registers the block reader, whose plain function passes each block on to
 * readMappedImageBlock. That method finds or adds the image, then parses the fields into it, so
 * pointers handed out earlier stay valid when a name is read again.
 */
#include "GameEngine/GameClient/GUI/ImageCollection.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionStoreRegistration.h"
#include "GameEngine/Common/INI/INI.h"
#include "Platform/Os/PathText.h"

#include <utility>

namespace {

std::string keyOf(const AsciiString& name)
{
    std::string key(name.str());
    for (char& character : key)
        character = Os::asciiLower(character);
    return key;
}

void readMappedImage(INI& ini, void* store)
{
    static_cast<ImageCollection*>(store)->readMappedImageBlock(ini);
}

} // namespace

ImageCollection::ImageCollection()
{
    installDefinitionStore(this, {{"MappedImage", &readMappedImage}}, DefinitionKind::MAPPED_IMAGE, this);
}

ImageCollection::~ImageCollection()
{
    removeDefinitionStore(this, {"MappedImage"}, DefinitionKind::MAPPED_IMAGE, this);
}

const Image* ImageCollection::findImageByName(const AsciiString& name) const
{
    const auto found = m_images.find(keyOf(name));
    return found != m_images.end() ? found->second.get() : nullptr;
}

Image* ImageCollection::findImageByName(const AsciiString& name)
{
    // std::as_const picks the const overload; without it this method would call itself forever.
    return const_cast<Image*>(std::as_const(*this).findImageByName(name));
}

Image* ImageCollection::addImage(Image* image)
{
    if (image == nullptr)
        return nullptr;
    // operator[] creates an empty slot for a new name, so null here means the name was free. For a
    // taken name the passed image is deleted, and the caller must go on with the returned pointer.
    std::unique_ptr<Image>& slot = m_images[keyOf(image->getName())];
    if (slot == nullptr) {
        slot.reset(image);
    } else if (slot.get() != image) {
        slot->definition() = image->definition();
        slot->setRawTexture(image->getRawTexture());
        delete image; // back to the "Image" pool
    }
    return slot.get();
}

void ImageCollection::readMappedImageBlock(INI& ini)
{
    const AsciiString name = ini.nextToken();
    Image* image = findImageByName(name);
    if (image == nullptr) {
        image = new Image; // from the "Image" pool
        // The name must be set before addImage, which takes the map key from it.
        image->setName(name);
        addImage(image);
    }
    ini.parseFields(&image->definition(), Image::getFieldParse());
}
