/*
 * Feeds MappedImage definition text through the loader and reads the resulting images back from an
 * ImageCollection. The collection is never passed to loadDefinitions: constructing one is enough
 * for the loader to find it, so each test declares it first. The loader returns an error text,
 * empty on success. Names match in any letter case, and an image keeps its address when its name
 * is defined or added again.
 */
#include "GameEngine/GameClient/GUI/ImageCollection.h"

#include "Tests/GameEngine/Common/INI/DefinitionTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Tests::loadDefinitions;

TEST(MappedImage, DefaultsAndFields)
{
    ImageCollection images;
    ASSERT_EQ(loadDefinitions("MappedImage Plain\nEnd\n"
                              "MappedImage Button\n  Texture = ui.tga\n  TextureWidth = 512\n  TextureHeight = 256\n"
                              "  Coords = Left:0 Top:0 Right:256 Bottom:128\nEnd\n"
                              "MappedImage Turned\n  TextureWidth = 512\n  TextureHeight = 256\n"
                              "  Coords = Left:0 Top:0 Right:256 Bottom:128\n  Status = ROTATED_90_CLOCKWISE\nEnd\n"
                              "MappedImage Pixels\n  Coords = left:2 top:3 right:10 bottom:5\n  Status = NONE\nEnd\n"),
              "");
    const Image* plain = images.findImageByName("Plain");
    ASSERT_NE(plain, nullptr);
    // An empty block gives an image that spans the whole texture but has a size of 0 x 0.
    EXPECT_EQ(plain->getUV(), (Region2D{{0.0f, 0.0f}, {1.0f, 1.0f}}));
    EXPECT_EQ(plain->getImageSize(), (ICoord2D{0, 0}));
    EXPECT_EQ(plain->getStatus(), 0u);

    const Image* button = images.findImageByName("bUTTON"); // any letter case
    ASSERT_NE(button, nullptr);
    EXPECT_STREQ(button->getFilename().str(), "ui.tga");
    // Pixel coordinates are divided by the texture size: 256 / 512 and 128 / 256 both give 0.5.
    EXPECT_EQ(button->getUV(), (Region2D{{0.0f, 0.0f}, {0.5f, 0.5f}}));
    EXPECT_EQ(button->getImageSize(), (ICoord2D{256, 128}));

    const Image* turned = images.findImageByName("Turned");
    // The rotated flag swaps the sides: the 256 x 128 area is reported as 128 x 256.
    EXPECT_EQ(turned->getImageSize(), (ICoord2D{128, 256}));
    EXPECT_EQ(turned->getStatus(), IMAGE_STATUS_ROTATED_90_CLOCKWISE);

    // Without a texture size the coordinates stay in pixels.
    EXPECT_EQ(images.findImageByName("Pixels")->getUV(), (Region2D{{2.0f, 3.0f}, {10.0f, 5.0f}}));

    // The reader's image lookups answer from the collection.
    EXPECT_EQ(findDefinition<Image>(DefinitionKind::MAPPED_IMAGE, "button"), button);
}

TEST(MappedImage, SecondBlockChangesTheSameImage)
{
    ImageCollection images;
    // The second block gives neither Texture nor TextureWidth, so a.tga and 64 must survive from
    // the first while the height of 32 is added.
    ASSERT_EQ(
        loadDefinitions("MappedImage Icon\n  Texture = a.tga\n  TextureWidth = 64\nEnd\n"
                        "MappedImage ICON\n  TextureHeight = 32\n  Status = RAW_TEXTURE+ROTATED_90_CLOCKWISE\nEnd\n"),
        "");
    EXPECT_EQ(images.getImageCount(), 1u);
    const Image* icon = images.findImageByName("Icon");
    EXPECT_STREQ(icon->getFilename().str(), "a.tga");
    EXPECT_EQ(icon->getTextureSize(), (ICoord2D{64, 32}));
    EXPECT_EQ(icon->getStatus(), IMAGE_STATUS_RAW_TEXTURE | IMAGE_STATUS_ROTATED_90_CLOCKWISE);
}

TEST(MappedImage, AddingUnderATakenNameUpdatesTheStoredImage)
{
    ImageCollection images;
    ASSERT_EQ(loadDefinitions("MappedImage Cursor\n  Texture = old.tga\n  TextureWidth = 64\n  TextureHeight = 64\n"
                              "  Coords = Left:0 Top:0 Right:32 Bottom:32\nEnd\n"),
              "");
    const Image* held = images.findImageByName("Cursor"); // as a look or a cursor keeps it

    auto* replacement = new Image;
    replacement->setName("CURSOR");
    replacement->definition().filename = "new.tga";
    replacement->definition().uv = {{0.25f, 0.5f}, {0.75f, 1.0f}};
    replacement->definition().imageSize = {16, 8};
    // The raw texture is only compared by address here, so any object's address will do.
    int texture = 0;
    replacement->setRawTexture(&texture);
    replacement->setStatusBits(IMAGE_STATUS_RAW_TEXTURE);
    // The stored image takes over the replacement's contents and is what comes back. Callers must
    // go on with the returned pointer, not the one they passed in.
    EXPECT_EQ(images.addImage(replacement), held);

    EXPECT_EQ(images.getImageCount(), 1u);
    EXPECT_EQ(images.findImageByName("cursor"), held);
    EXPECT_STREQ(held->getFilename().str(), "new.tga");
    EXPECT_EQ(held->getUV(), (Region2D{{0.25f, 0.5f}, {0.75f, 1.0f}}));
    EXPECT_EQ(held->getImageSize(), (ICoord2D{16, 8}));
    EXPECT_EQ(held->getStatus(), IMAGE_STATUS_RAW_TEXTURE);
    EXPECT_EQ(held->getRawTexture(), &texture);

    auto* fresh = new Image;
    fresh->setName("Pointer");
    EXPECT_EQ(images.addImage(fresh), fresh);
    // Adding an image that is already stored under its own name changes nothing, and null is
    // handed back as null; the count stays at two.
    EXPECT_EQ(images.addImage(fresh), fresh);
    EXPECT_EQ(images.addImage(nullptr), nullptr);
    EXPECT_EQ(images.getImageCount(), 2u);
}

TEST(MappedImage, Errors)
{
    ImageCollection images;
    // In order: an unknown status flag, Coords without Bottom, Coords with Top before Left, an
    // unknown field, and a block with no End.
    const char* const bad[] = {
        "MappedImage A\n  Status = UPSIDE_DOWN\nEnd\n",
        "MappedImage A\n  Coords = Left:0 Top:0 Right:4\nEnd\n",
        "MappedImage A\n  Coords = Top:0 Left:0 Right:4 Bottom:4\nEnd\n",
        "MappedImage A\n  Width = 4\nEnd\n",
        "MappedImage A\n  Texture = a.tga\n",
    };
    for (const char* text : bad)
        EXPECT_NE(loadDefinitions(text), "") << text;
}

TEST(MappedImage, WithoutTheCollectionTheBlockIsSkipped)
{
    {
        // Built and destroyed at once, so that the lookup it registered is gone again before the
        // load.
        ImageCollection gone;
    }
    EXPECT_EQ(loadDefinitions("MappedImage A\n  Texture = a.tga\nEnd\n"), "");
    EXPECT_EQ(definitionLookup(DefinitionKind::MAPPED_IMAGE), nullptr);
}

} // namespace
