/*
 * Reads command bar schemes from INI blocks into ControlBarScheme objects that the manager owns. A
 * block arrives at readControlBarScheme, which the constructor registers, and passes to
 * readControlBarSchemeBlock, where findScheme decides between clearing an old scheme and appending
 * a new one before the field table runs over it. Plain rows write straight into members by offset,
 * while the ImagePart and AnimatingPart rows call the helpers that build heap objects. Layer lists
 * own the image parts and animations only point at them, so the two have to be cleared together.
 */
#include "GameEngine/GameClient/Input/ControlBarScheme.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionStoreRegistration.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/GameClient/GUI/Image.h"

#include <cstddef>

namespace {

// A name's index here is the value stored in animationKind, so the order has to match
// ControlBarSchemeAnimation::Kind: SLIDE_RIGHT is entry 0 and enumerator 0.
const char* const SchemeAnimationNames[] = {"SLIDE_RIGHT", nullptr};

const FieldParse* imagePartFieldParse()
{
    // Each row gives token, parser, parser data and byte offset. No row count is passed along, so
    // the all-null row marks the end and has to stay last.
    static const FieldParse table[] = {
        {"Position", INI::parseIntCoord2D, nullptr, offsetof(ControlBarSchemeImage, position)},
        {"Size", INI::parseIntCoord2D, nullptr, offsetof(ControlBarSchemeImage, size)},
        {"ImageName", INI::parseMappedImage, nullptr, offsetof(ControlBarSchemeImage, image)},
        {"Layer", INI::parseInt, nullptr, offsetof(ControlBarSchemeImage, layer)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

// Reads an "ImagePart" sub-block; a layer outside 0..5 becomes 0.
std::unique_ptr<ControlBarSchemeImage> readImagePart(INI& ini)
{
    auto part = std::make_unique<ControlBarSchemeImage>();
    ini.parseFields(part.get(), imagePartFieldParse());
    // addToLayer indexes the scheme's layer array with this number unchecked, so it has to be
    // brought into range here. A file value of 6 or -1 ends up as 0, while 5 is kept.
    if (part->layer < 0 || part->layer >= MAX_CONTROL_BAR_SCHEME_IMAGE_LAYERS)
        part->layer = 0;
    return part;
}

// Moves the part into the list its own layer number selects and returns a non-owning pointer to
// it. The list stores unique_ptr, so growth moves only the pointers and the returned address holds
// until that layer is cleared.
ControlBarSchemeImage* addToLayer(ControlBarScheme& scheme, std::unique_ptr<ControlBarSchemeImage> part)
{
    return scheme.layers[part->layer].emplace_back(std::move(part)).get();
}

// "ImagePart" in a scheme: the part goes to the end of its layer's list.
void parseImagePart(INI& ini, void* instance, void*, const void*)
{
    addToLayer(*static_cast<ControlBarScheme*>(instance), readImagePart(ini));
}

// The "ImagePart" sub-block of an animation; kept until the animation's block ends.
struct AnimationReading {
    ControlBarSchemeAnimation animation;
    // Owned here until a layer list takes it over, because the animation itself has room for a raw
    // pointer only.
    std::unique_ptr<ControlBarSchemeImage> part;
};

void parseAnimationImagePart(INI& ini, void* instance, void*, const void*)
{
    // A second ImagePart in the same animation replaces and frees the first, so at most one part
    // per animation reaches a layer.
    static_cast<AnimationReading*>(instance)->part = readImagePart(ini);
}

// "AnimatingPart" in a scheme: the animation goes to the end of the animation list and its image
// part (when it has one) to the end of its layer's list.
void parseAnimatingPart(INI& ini, void* instance, void*, const void*)
{
    using A = ControlBarSchemeAnimation;
    // Neither record has a base class or a virtual function, so offsetof gives the members' places
    // as for plain structs (they are not standard-layout by the letter of the rule only).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static const FieldParse table[] = {
        {"Name", INI::parseAsciiString, nullptr, offsetof(AnimationReading, animation) + offsetof(A, name)},
        {"Animation", INI::parseNameIndex, SchemeAnimationNames,
         offsetof(AnimationReading, animation) + offsetof(A, animationKind)},
        {"Duration", INI::parseMillisecondsToFrames, nullptr,
         offsetof(AnimationReading, animation) + offsetof(A, duration)},
        {"FinalPos", INI::parseIntCoord2D, nullptr, offsetof(AnimationReading, animation) + offsetof(A, finalPos)},
        {"ImagePart", parseAnimationImagePart, nullptr, 0},
        {nullptr, nullptr, nullptr, 0},
    };
#pragma GCC diagnostic pop
    ControlBarScheme& scheme = *static_cast<ControlBarScheme*>(instance);
    // The table is written for this local record, not for the scheme in instance: an offset adds
    // the place of animation inside the record to the place of the member inside the animation.
    AnimationReading reading;
    ini.parseFields(&reading, table);
    // No row sets startPos or currentFrame, so both carry their defaults into the stored
    // animation.
    auto animation = std::make_unique<ControlBarSchemeAnimation>(std::move(reading.animation));
    // An animation read without an ImagePart is still stored, with imagePart null, so users of the
    // animation list have to allow for that.
    if (reading.part != nullptr)
        animation->imagePart = addToLayer(scheme, std::move(reading.part));
    scheme.animations.push_back(std::move(animation));
}

void readControlBarScheme(INI& ini, void* store)
{
    // The cast relies on the constructor having registered a ControlBarSchemeManager as the store.
    static_cast<ControlBarSchemeManager*>(store)->readControlBarSchemeBlock(ini);
}

} // namespace

// Keeps the object, its address and its name, so pointers to the scheme stay usable and findScheme
// still finds it. The generalButton, uAttackButton, minMaxButton and genArrow images are left
// alone too, so a second block that omits them inherits the first block's values.
void ControlBarScheme::clearForRedefinition()
{
    // This frees the image parts that animations point at; the animations go right after, so no
    // imagePart outlives its target.
    for (auto& layer : layers)
        layer.clear();
    animations.clear();
    screenCreationRes = ICoord2D{0, 0};
    side = AsciiString();
    queueButtonImage = nullptr;
    rightHUDImage = nullptr;
    for (int index = 0; index < 4; ++index) {
        optionsButton[index] = nullptr;
        idleWorkerButton[index] = nullptr;
        buddyButton[index] = nullptr;
        beaconButton[index] = nullptr;
    }
    genBarButtonIn = nullptr;
    genBarButtonOn = nullptr;
    for (int index = 0; index < 3; ++index) {
        toggleButtonUp[index] = nullptr;
        toggleButtonDown[index] = nullptr;
    }
    expBarForegroundImage = nullptr;
    commandMarkerImage = nullptr;
    powerPurchaseImage = nullptr;
}

#define FIELD(member) static_cast<int32_t>(offsetof(ControlBarScheme, member))
#define IMAGE(token, member)                                 \
    {                                                        \
        token, INI::parseMappedImage, nullptr, FIELD(member) \
    }
// One row reads a single ICoord2D, that is one corner: the money rectangle takes the two rows
// MoneyUL and MoneyLR.
#define RECT(token, member)                                 \
    {                                                       \
        token, INI::parseIntCoord2D, nullptr, FIELD(member) \
    }
#define COLOR(token, member)                              \
    {                                                     \
        token, INI::parseColorInt, nullptr, FIELD(member) \
    }

const FieldParse* ControlBarScheme::getFieldParse()
{
    // The tokens are the text the data file has to contain, so a spelling such as
    // OptionsButtonHightlited must be the same on both sides. ImagePart and AnimatingPart carry
    // offset 0 because their parsers work on the whole scheme through instance.
    static const FieldParse table[] = {
        RECT("ScreenCreationRes", screenCreationRes),
        {"Side", INI::parseAsciiString, nullptr, FIELD(side)},
        IMAGE("QueueButtonImage", queueButtonImage),
        IMAGE("RightHUDImage", rightHUDImage),
        COLOR("BuildUpClockColor", buildUpClockColor),
        COLOR("ButtonBorderBuildColor", borderBuildColor),
        COLOR("ButtonBorderActionColor", borderActionColor),
        COLOR("ButtonBorderUpgradeColor", borderUpgradeColor),
        COLOR("ButtonBorderSystemColor", borderSystemColor),
        COLOR("CommandBarBorderColor", commandBarBorderColor),
        IMAGE("OptionsButtonEnable", optionsButton[0]),
        IMAGE("OptionsButtonHightlited", optionsButton[1]),
        IMAGE("OptionsButtonPushed", optionsButton[2]),
        IMAGE("OptionsButtonDisabled", optionsButton[3]),
        IMAGE("IdleWorkerButtonEnable", idleWorkerButton[0]),
        IMAGE("IdleWorkerButtonHightlited", idleWorkerButton[1]),
        IMAGE("IdleWorkerButtonPushed", idleWorkerButton[2]),
        IMAGE("IdleWorkerButtonDisabled", idleWorkerButton[3]),
        IMAGE("BuddyButtonEnable", buddyButton[0]),
        IMAGE("BuddyButtonHightlited", buddyButton[1]),
        IMAGE("BuddyButtonPushed", buddyButton[2]),
        IMAGE("BuddyButtonDisabled", buddyButton[3]),
        IMAGE("BeaconButtonEnable", beaconButton[0]),
        IMAGE("BeaconButtonHightlited", beaconButton[1]),
        IMAGE("BeaconButtonPushed", beaconButton[2]),
        IMAGE("BeaconButtonDisabled", beaconButton[3]),
        IMAGE("GenBarButtonIn", genBarButtonIn),
        IMAGE("GenBarButtonOn", genBarButtonOn),
        IMAGE("ToggleButtonUpIn", toggleButtonUp[0]),
        IMAGE("ToggleButtonUpOn", toggleButtonUp[1]),
        IMAGE("ToggleButtonUpPushed", toggleButtonUp[2]),
        IMAGE("ToggleButtonDownIn", toggleButtonDown[0]),
        IMAGE("ToggleButtonDownOn", toggleButtonDown[1]),
        IMAGE("ToggleButtonDownPushed", toggleButtonDown[2]),
        IMAGE("GeneralButtonEnable", generalButton[0]),
        IMAGE("GeneralButtonHightlited", generalButton[1]),
        IMAGE("GeneralButtonPushed", generalButton[2]),
        IMAGE("GeneralButtonDisabled", generalButton[3]),
        IMAGE("UAttackButtonEnable", uAttackButton[0]),
        IMAGE("UAttackButtonHightlited", uAttackButton[1]),
        IMAGE("UAttackButtonPushed", uAttackButton[2]),
        IMAGE("MinMaxButtonEnable", minMaxButton[0]),
        IMAGE("MinMaxButtonHightlited", minMaxButton[1]),
        IMAGE("MinMaxButtonPushed", minMaxButton[2]),
        IMAGE("GenArrow", genArrow),
        RECT("MoneyUL", moneyUL),
        RECT("MoneyLR", moneyLR),
        RECT("MinMaxUL", minMaxUL),
        RECT("MinMaxLR", minMaxLR),
        RECT("GeneralUL", generalUL),
        RECT("GeneralLR", generalLR),
        RECT("UAttackUL", uAttackUL),
        RECT("UAttackLR", uAttackLR),
        RECT("OptionsUL", optionsUL),
        RECT("OptionsLR", optionsLR),
        RECT("WorkerUL", workerUL),
        RECT("WorkerLR", workerLR),
        RECT("ChatUL", chatUL),
        RECT("ChatLR", chatLR),
        RECT("BeaconUL", beaconUL),
        RECT("BeaconLR", beaconLR),
        RECT("PowerBarUL", powerBarUL),
        RECT("PowerBarLR", powerBarLR),
        IMAGE("ExpBarForegroundImage", expBarForegroundImage),
        IMAGE("CommandMarkerImage", commandMarkerImage),
        IMAGE("PowerPurchaseImage", powerPurchaseImage),
        {"ImagePart", parseImagePart, nullptr, 0},
        {"AnimatingPart", parseAnimatingPart, nullptr, 0},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

#undef FIELD
#undef IMAGE
#undef RECT
#undef COLOR

ControlBarSchemeManager* TheControlBarSchemeManager = nullptr;

ControlBarSchemeManager::ControlBarSchemeManager()
{
    installDefinitionStore(TheControlBarSchemeManager, SlotRule::ALWAYS, this,
                           {{"ControlBarScheme", &readControlBarScheme}});
}

ControlBarSchemeManager::~ControlBarSchemeManager()
{
    // The block name has to be the one given in the constructor, so that both calls concern the
    // same reader.
    removeDefinitionStore(TheControlBarSchemeManager, this, "ControlBarScheme");
}

// Searches in file order. readControlBarSchemeBlock appends only after a null result from here, so
// it adds no second scheme whose name differs only in case.
ControlBarScheme* ControlBarSchemeManager::findScheme(const AsciiString& name) const
{
    for (const auto& scheme : m_schemes)
        if (scheme->name.compareNoCase(name.str()) == 0)
            return scheme.get();
    return nullptr;
}

void ControlBarSchemeManager::readControlBarSchemeBlock(INI& ini)
{
    const AsciiString name = ini.nextToken();
    ControlBarScheme* scheme = findScheme(name);
    if (scheme != nullptr) {
        // If a block named Default is followed by one named DEFAULT, the second lands here. The
        // scheme keeps its place in the list and the spelling Default; a QueueButtonImage the
        // second block omits becomes null, while an omitted MoneyUL keeps its earlier value.
        scheme->clearForRedefinition();
    } else {
        // The list holds unique_ptr, so this raw pointer stays valid when later schemes make the
        // vector grow.
        scheme = m_schemes.emplace_back(std::make_unique<ControlBarScheme>()).get();
        scheme->name = name;
    }
    ini.parseFields(scheme, ControlBarScheme::getFieldParse());
}
