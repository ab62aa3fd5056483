/*
 * Turns the text of particle system blocks into named templates, carries the same properties
 * through a save stream, and can take back what a map changed. The store registers a reader when
 * it is built; that reader gets a template for the block's name and fills it through a table of
 * field names, parsers and byte offsets. In override mode the old state must be recorded before
 * any field is written, because the undo step works only from those records. Saving and loading
 * share one routine, so the order of its calls is the stored layout.
 */
#include "GameEngine/GameClient/System/ParticleSystemTemplate.h"

#include "GameEngine/Common/INI/DefinitionBlocks.h"
#include "GameEngine/Common/INI/DefinitionStoreRegistration.h"
#include "GameEngine/Common/INI/INI.h"
#include "GameEngine/Common/System/GameType.h"
#include "GameEngine/Settings/Xfer.h"

#include <algorithm>
#include <cstddef>

// Position is meaning in these name lists: the parser stores the index and the save code checks it
// against the matching COUNT constant. Adding or moving a name means changing the enum and the
// count with it, and it changes what already stored numbers mean. The closing null is not counted,
// so the 14 names here give indexes 0 to 13.
const char* const ParticlePriorityNames[] = {
    "NONE",         "WEAPON_EXPLOSION", "SCORCHMARK",      "DUST_TRAIL",    "BUILDUP",
    "DEBRIS_TRAIL", "UNIT_DAMAGE_FX",   "DEATH_EXPLOSION", "SEMI_CONSTANT", "CONSTANT",
    "WEAPON_TRAIL", "AREA_EFFECT",      "CRITICAL",        "ALWAYS_RENDER", nullptr,
};
const char* const ParticleShaderTypeNames[] = {"NONE", "ADDITIVE", "ALPHA", "ALPHA_TEST", "MULTIPLY", nullptr};
// Six names match PARTICLE_TYPE_COUNT, although the enum gives constants only to the first two
// values and the count.
const char* const ParticleTypeNames[] = {"NONE",   "PARTICLE", "DRAWABLE", "STREAK", "VOLUME_PARTICLE",
                                         "SMUDGE", nullptr};
const char* const EmissionVelocityTypeNames[] = {"NONE",        "ORTHO",   "SPHERICAL", "HEMISPHERICAL",
                                                 "CYLINDRICAL", "OUTWARD", nullptr};
const char* const EmissionVolumeTypeNames[] = {"NONE", "POINT", "LINE", "BOX", "SPHERE", "CYLINDER", nullptr};
const char* const ParticleWindMotionNames[] = {"NONE", "Unused", "PingPong", "Circular", nullptr};

namespace {

// "AlphaN low high frame": the value becomes a UNIFORM range.
void parseAlphaKey(INI& ini, void*, void* store, const void*)
{
    ParticleAlphaKey& key = *static_cast<ParticleAlphaKey*>(store);
    // Each token is read in its own statement because C++ does not fix the order in which call
    // arguments are evaluated; nesting the calls inside setRange could swap low and high.
    const float low = INI::scanRealToken(ini.nextToken());
    const float high = INI::scanRealToken(ini.nextToken());
    key.value.setRange(low, high, RandomVariable::UNIFORM);
    key.frame = INI::scanUnsignedToken(ini.nextToken());
}

// "ColorN R:r G:g B:b frame": channels 0..255 stored as 0..1.
void parseColorKey(INI& ini, void* instance, void* store, const void*)
{
    // The three channels go through a local RGBColor because the key is a different struct that
    // also holds a frame. The frame is read last, after the colour tokens are used up: "R:255 G:51
    // B:0 40" gives 1.0, 0.2, 0.0 and frame 40.
    RGBColor color;
    INI::parseColorReal(ini, instance, &color, nullptr);
    ParticleColorKey& key = *static_cast<ParticleColorKey*>(store);
    key.red = color.red;
    key.green = color.green;
    key.blue = color.blue;
    key.frame = INI::scanUnsignedToken(ini.nextToken());
}

void readParticleSystem(INI& ini, void* store)
{
    // The void pointer must be exactly the store pointer that the constructor registered, since a
    // static_cast from void* does no checking or adjusting.
    static_cast<ParticleSystemTemplateStore*>(store)->readParticleSystemBlock(ini);
}

} // namespace

// Offsets count from the start of ParticleSystemInfo, not of ParticleSystemTemplate, so the table
// fits only a pointer to the info part.
#define INFO(member) static_cast<int32_t>(offsetof(ParticleSystemInfo, member))
// Offset of one array element: the array's own offset plus index times element size. KEY(velocity,
// 2) lands two RandomVariables past velocity[0].
#define KEY(array, index) \
    static_cast<int32_t>(offsetof(ParticleSystemInfo, array) + (index) * sizeof(ParticleSystemInfo::array[0]))

const FieldParse* ParticleSystemInfo::getFieldParse()
{
    // Built once, on the first call, and shared by every block. Several rows aim at the same
    // storage: VelOrthoX, VelSpherical and VelOutward all write velocity[0], and VolBoxHalfSize
    // overwrites what VolSphereRadius put in volumeFirst.x. The running wind values (windAngle,
    // windAngleChange, the current ping-pong angles and windMovingToEnd) have no row, so a block
    // cannot set them.
    static const FieldParse table[] = {
        {"IsOneShot", INI::parseBool, nullptr, INFO(isOneShot)},
        {"Shader", INI::parseNameIndex, ParticleShaderTypeNames, INFO(shader)},
        {"Type", INI::parseNameIndex, ParticleTypeNames, INFO(particleType)},
        {"ParticleName", INI::parseAsciiString, nullptr, INFO(particleName)},
        {"AngleX", INI::parseRandomRange, nullptr, INFO(angleX)},
        {"AngleY", INI::parseRandomRange, nullptr, INFO(angleY)},
        {"AngleZ", INI::parseRandomRange, nullptr, INFO(angleZ)},
        {"AngularRateX", INI::parseRandomRange, nullptr, INFO(angularRateX)},
        {"AngularRateY", INI::parseRandomRange, nullptr, INFO(angularRateY)},
        {"AngularRateZ", INI::parseRandomRange, nullptr, INFO(angularRateZ)},
        {"AngularDamping", INI::parseRandomRange, nullptr, INFO(angularDamping)},
        {"VelocityDamping", INI::parseRandomRange, nullptr, INFO(velocityDamping)},
        {"Lifetime", INI::parseRandomRange, nullptr, INFO(lifetime)},
        {"SystemLifetime", INI::parseUnsignedInt, nullptr, INFO(systemLifetime)},
        {"Size", INI::parseRandomRange, nullptr, INFO(size)},
        {"StartSizeRate", INI::parseRandomRange, nullptr, INFO(startSizeRate)},
        {"SizeRate", INI::parseRandomRange, nullptr, INFO(sizeRate)},
        {"SizeRateDamping", INI::parseRandomRange, nullptr, INFO(sizeRateDamping)},
        {"Alpha1", parseAlphaKey, nullptr, KEY(alphaKeys, 0)},
        {"Alpha2", parseAlphaKey, nullptr, KEY(alphaKeys, 1)},
        {"Alpha3", parseAlphaKey, nullptr, KEY(alphaKeys, 2)},
        {"Alpha4", parseAlphaKey, nullptr, KEY(alphaKeys, 3)},
        {"Alpha5", parseAlphaKey, nullptr, KEY(alphaKeys, 4)},
        {"Alpha6", parseAlphaKey, nullptr, KEY(alphaKeys, 5)},
        {"Alpha7", parseAlphaKey, nullptr, KEY(alphaKeys, 6)},
        {"Alpha8", parseAlphaKey, nullptr, KEY(alphaKeys, 7)},
        {"Color1", parseColorKey, nullptr, KEY(colorKeys, 0)},
        {"Color2", parseColorKey, nullptr, KEY(colorKeys, 1)},
        {"Color3", parseColorKey, nullptr, KEY(colorKeys, 2)},
        {"Color4", parseColorKey, nullptr, KEY(colorKeys, 3)},
        {"Color5", parseColorKey, nullptr, KEY(colorKeys, 4)},
        {"Color6", parseColorKey, nullptr, KEY(colorKeys, 5)},
        {"Color7", parseColorKey, nullptr, KEY(colorKeys, 6)},
        {"Color8", parseColorKey, nullptr, KEY(colorKeys, 7)},
        {"ColorScale", INI::parseRandomRange, nullptr, INFO(colorScale)},
        {"BurstDelay", INI::parseRandomRange, nullptr, INFO(burstDelay)},
        {"BurstCount", INI::parseRandomRange, nullptr, INFO(burstCount)},
        {"InitialDelay", INI::parseRandomRange, nullptr, INFO(initialDelay)},
        {"DriftVelocity", INI::parseCoord3D, nullptr, INFO(driftVelocity)},
        {"Gravity", INI::parseReal, nullptr, INFO(gravity)},
        {"SlaveSystem", INI::parseAsciiString, nullptr, INFO(slaveSystemName)},
        {"SlavePosOffset", INI::parseCoord3D, nullptr, INFO(slavePosOffset)},
        {"PerParticleAttachedSystem", INI::parseAsciiString, nullptr, INFO(attachedSystemName)},
        {"VelocityType", INI::parseNameIndex, EmissionVelocityTypeNames, INFO(velocityType)},
        {"Priority", INI::parseNameIndex, ParticlePriorityNames, INFO(priority)},
        {"VelOrthoX", INI::parseRandomRange, nullptr, KEY(velocity, 0)},
        {"VelOrthoY", INI::parseRandomRange, nullptr, KEY(velocity, 1)},
        {"VelOrthoZ", INI::parseRandomRange, nullptr, KEY(velocity, 2)},
        {"VelSpherical", INI::parseRandomRange, nullptr, KEY(velocity, 0)},
        {"VelHemispherical", INI::parseRandomRange, nullptr, KEY(velocity, 0)},
        {"VelCylindricalRadial", INI::parseRandomRange, nullptr, KEY(velocity, 0)},
        {"VelCylindricalNormal", INI::parseRandomRange, nullptr, KEY(velocity, 1)},
        {"VelOutward", INI::parseRandomRange, nullptr, KEY(velocity, 0)},
        {"VelOutwardOther", INI::parseRandomRange, nullptr, KEY(velocity, 1)},
        {"VolumeType", INI::parseNameIndex, EmissionVolumeTypeNames, INFO(volumeType)},
        {"VolLineStart", INI::parseCoord3D, nullptr, INFO(volumeFirst)},
        {"VolLineEnd", INI::parseCoord3D, nullptr, INFO(volumeSecond)},
        {"VolBoxHalfSize", INI::parseCoord3D, nullptr, INFO(volumeFirst)},
        {"VolSphereRadius", INI::parseReal, nullptr, INFO(volumeFirst.x)},
        {"VolCylinderRadius", INI::parseReal, nullptr, INFO(volumeFirst.x)},
        {"VolCylinderLength", INI::parseReal, nullptr, INFO(volumeFirst.y)},
        {"IsHollow", INI::parseBool, nullptr, INFO(isHollow)},
        {"IsGroundAligned", INI::parseBool, nullptr, INFO(isGroundAligned)},
        {"IsEmitAboveGroundOnly", INI::parseBool, nullptr, INFO(isEmitAboveGroundOnly)},
        {"IsParticleUpTowardsEmitter", INI::parseBool, nullptr, INFO(isParticleUpTowardsEmitter)},
        {"WindMotion", INI::parseNameIndex, ParticleWindMotionNames, INFO(windMotion)},
        {"WindAngleChangeMin", INI::parseReal, nullptr, INFO(windAngleChangeMin)},
        {"WindAngleChangeMax", INI::parseReal, nullptr, INFO(windAngleChangeMax)},
        {"WindPingPongStartAngleMin", INI::parseReal, nullptr, INFO(windPingPongStartAngleMin)},
        {"WindPingPongStartAngleMax", INI::parseReal, nullptr, INFO(windPingPongStartAngleMax)},
        {"WindPingPongEndAngleMin", INI::parseReal, nullptr, INFO(windPingPongEndAngleMin)},
        {"WindPingPongEndAngleMax", INI::parseReal, nullptr, INFO(windPingPongEndAngleMax)},
        {nullptr, nullptr, nullptr, 0},
    };
    return table;
}

#undef INFO
#undef KEY

namespace {

// Works in both directions: the range is copied to locals, the stream reads or replaces them, and
// the result is put back. When saving, this writes the same values back.
void xferRange(Xfer& xfer, RandomVariable& range)
{
    int32_t distribution = range.getDistributionType();
    float low = range.getMinimumValue();
    float high = range.getMaximumValue();
    xfer.xferInt(distribution);
    xfer.xferReal(low);
    xfer.xferReal(high);
    // Checked before the cast, so a number outside CONSTANT to HIGH_BIAS never reaches setRange as
    // a distribution type.
    if (distribution < RandomVariable::CONSTANT || distribution > RandomVariable::HIGH_BIAS)
        throw XFER_STATUS_BAD_VALUE;
    range.setRange(low, high, static_cast<RandomVariable::DistributionType>(distribution));
}

// A range that is not saved: twelve zero bytes, read and dropped.
void xferRangePlaceholder(Xfer& xfer)
{
    // Makes the same three calls in the same order as xferRange, so a placeholder takes up the
    // same room as a real range and the fields after it stay aligned.
    int32_t distribution = 0;
    float low = 0.0f;
    float high = 0.0f;
    xfer.xferInt(distribution);
    xfer.xferReal(low);
    xfer.xferReal(high);
}

// An enumerated field of `count` names.
void xferNameIndex(Xfer& xfer, int32_t& value, int32_t count)
{
    xfer.xferInt(value);
    // The check comes after the transfer because on load the value is known only then. With a
    // count of 6, values 0 to 5 pass and 6 throws.
    if (value < 0 || value >= count)
        throw XFER_STATUS_BAD_VALUE;
}

} // namespace

// Has external linkage, unlike the helpers above, because the header offers it to other code. The
// order of the four calls is the stored layout of a key.
void xferColorKey(Xfer& xfer, ParticleColorKey& key)
{
    xfer.xferReal(key.red);
    xfer.xferReal(key.green);
    xfer.xferReal(key.blue);
    xfer.xferUnsignedInt(key.frame);
}

void ParticleSystemInfo::xfer(Xfer& xfer)
{
    // The version leads the record so that it is known before any field is read. Nothing below
    // branches on it; a change to the field order or set would need a new number and a branch
    // here.
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
    xfer.xferBool(isOneShot);
    xferNameIndex(xfer, shader, PARTICLE_SHADER_COUNT);
    xferNameIndex(xfer, particleType, PARTICLE_TYPE_COUNT);
    xfer.xferAsciiString(particleName);
    xferRangePlaceholder(xfer); // angleX
    xferRangePlaceholder(xfer); // angleY
    xferRange(xfer, angleZ);
    xferRangePlaceholder(xfer); // angularRateX
    xferRangePlaceholder(xfer); // angularRateY
    xferRange(xfer, angularRateZ);
    xferRange(xfer, angularDamping);
    xferRange(xfer, velocityDamping);
    xferRange(xfer, lifetime);
    xfer.xferUnsignedInt(systemLifetime);
    xferRange(xfer, size);
    xferRange(xfer, startSizeRate);
    xferRange(xfer, sizeRate);
    xferRange(xfer, sizeRateDamping);
    for (ParticleAlphaKey& key : alphaKeys) {
        xferRange(xfer, key.value);
        xfer.xferUnsignedInt(key.frame);
    }
    for (ParticleColorKey& key : colorKeys)
        xferColorKey(xfer, key);
    xferRange(xfer, colorScale);
    xferRange(xfer, burstDelay);
    xferRange(xfer, burstCount);
    xferRange(xfer, initialDelay);
    xfer.xferCoord3D(driftVelocity);
    xfer.xferReal(gravity);
    xfer.xferAsciiString(slaveSystemName);
    xfer.xferCoord3D(slavePosOffset);
    xfer.xferAsciiString(attachedSystemName);
    xferNameIndex(xfer, velocityType, EMISSION_VELOCITY_COUNT);
    xferNameIndex(xfer, priority, PARTICLE_PRIORITY_COUNT);
    // velocityType has to be transferred before this point, since on load the switch picks the
    // layout from the value just read. ORTHO carries three ranges, SPHERICAL one, CYLINDRICAL two
    // and NONE none. Ranges that are not carried keep the values the record already had.
    switch (velocityType) {
    case EMISSION_VELOCITY_ORTHO:
        for (RandomVariable& range : velocity)
            xferRange(xfer, range);
        break;
    case EMISSION_VELOCITY_SPHERICAL:
    case EMISSION_VELOCITY_HEMISPHERICAL: xferRange(xfer, velocity[0]); break;
    case EMISSION_VELOCITY_CYLINDRICAL:
    case EMISSION_VELOCITY_OUTWARD:
        xferRange(xfer, velocity[0]);
        xferRange(xfer, velocity[1]);
        break;
    default: break;
    }
    xferNameIndex(xfer, volumeType, EMISSION_VOLUME_COUNT);
    // Follows the same rule as the velocity switch: the type just transferred decides how much
    // follows. LINE carries six floats, BOX three, CYLINDER two, SPHERE one, and NONE and POINT
    // nothing, so a case changed here changes the position of every later field.
    switch (volumeType) {
    case EMISSION_VOLUME_LINE:
        xfer.xferCoord3D(volumeFirst);
        xfer.xferCoord3D(volumeSecond);
        break;
    case EMISSION_VOLUME_BOX: xfer.xferCoord3D(volumeFirst); break;
    case EMISSION_VOLUME_SPHERE: xfer.xferReal(volumeFirst.x); break;
    case EMISSION_VOLUME_CYLINDER:
        xfer.xferReal(volumeFirst.x);
        xfer.xferReal(volumeFirst.y);
        break;
    default: break;
    }
    xfer.xferBool(isHollow);
    xfer.xferBool(isGroundAligned);
    xfer.xferBool(isEmitAboveGroundOnly);
    xfer.xferBool(isParticleUpTowardsEmitter);
    xferNameIndex(xfer, windMotion, WIND_MOTION_COUNT);
    // The list holds addresses, so a load writes into the members themselves and not into copies.
    // Its order is the stored order, with each current value placed before its minimum and
    // maximum.
    for (float* value : {&windAngle, &windAngleChange, &windAngleChangeMin, &windAngleChangeMax,
                         &windPingPongStartAngle, &windPingPongStartAngleMin, &windPingPongStartAngleMax,
                         &windPingPongEndAngle, &windPingPongEndAngleMin, &windPingPongEndAngleMax})
        xfer.xferReal(*value);
    // This flag travels as a byte through a local, and any non-zero byte loads as true.
    uint8_t movingToEnd = windMovingToEnd ? 1 : 0;
    xfer.xferUnsignedByte(movingToEnd);
    windMovingToEnd = movingToEnd != 0;
}

void ParticleSystemInfo::tintColorKeys(uint32_t rgb)
{
    // Factors lie between 0 and 1, so a tint can darken a channel but not brighten it, and bits
    // above the low 24 are ignored. For 0xFF3300 the factors are 1.0, 0.2 and 0.0, turning a white
    // key into (1.0, 0.2, 0.0). The keys are changed in place, so a second call multiplies on top
    // of the first.
    const float red = static_cast<float>((rgb >> 16) & 0xFFu) / 255.0f;
    const float green = static_cast<float>((rgb >> 8) & 0xFFu) / 255.0f;
    const float blue = static_cast<float>(rgb & 0xFFu) / 255.0f;
    for (int key = 1; key < MAX_KEYFRAMES; ++key) {
        colorKeys[key].red *= red;
        colorKeys[key].green *= green;
        colorKeys[key].blue *= blue;
    }
}

std::size_t ParticleSystemTemplateStore::NameHash::operator()(const std::string& name) const
{
    std::size_t hash = 0;
    // For "ab" this gives 97, then 97 x 5 + 98 = 583. The cast keeps bytes above 127 positive
    // where char is signed, and overflow simply wraps. Names that share a hash are still told
    // apart by the map's string comparison.
    for (const char character : name)
        hash = hash * 5 + static_cast<unsigned char>(character);
    return hash;
}

ParticleSystemTemplateStore::ParticleSystemTemplateStore()
{
    // Passes this store both as the context that readParticleSystem gets back and as the object
    // that answers lookups, so the store must stay at one address; the deleted copy operations
    // help keep that so.
    installDefinitionStore(this, {{"ParticleSystem", &readParticleSystem}}, DefinitionKind::PARTICLE_SYSTEM, this);
}

ParticleSystemTemplateStore::~ParticleSystemTemplateStore()
{
    // Runs before the members are destroyed, so the registration ends while the template map still
    // exists. The keyword and kind must match those given in the constructor.
    removeDefinitionStore(this, {"ParticleSystem"}, DefinitionKind::PARTICLE_SYSTEM, this);
}

ParticleSystemTemplate* ParticleSystemTemplateStore::findTemplateByName(const AsciiString& name) const
{
    // Upper and lower case count as different. The returned pointer stays good while other
    // templates are added, because the map holds each one through a unique_ptr and a rehash moves
    // only the owners.
    const auto found = m_templates.find(std::string(name.str()));
    return found != m_templates.end() ? found->second.get() : nullptr;
}

ParticleSystemTemplate* ParticleSystemTemplateStore::newTemplate(const AsciiString& name)
{
    // Indexing inserts an empty slot for an unknown name, so a null slot means the name is new. A
    // known name returns its present template with its fields untouched.
    std::unique_ptr<ParticleSystemTemplate>& slot = m_templates[std::string(name.str())];
    if (slot == nullptr)
        slot.reset(new ParticleSystemTemplate(name)); // from "ParticleSystemTemplatePool"
    return slot.get();
}

void ParticleSystemTemplateStore::noteMapOverride(const AsciiString& name)
{
    // Tested first because a template the map made exists by the time of its second block. Without
    // this test it would be saved as if it had been there before the map, though undoMapOverrides
    // is going to delete it.
    if (std::find(m_createdByMap.begin(), m_createdByMap.end(), name) != m_createdByMap.end())
        return;
    ParticleSystemTemplate* existing = findTemplateByName(name);
    if (existing == nullptr) {
        m_createdByMap.push_back(name);
        return;
    }
    // Only the first copy is kept: a later one would already contain the map's changes, and
    // restoring it would bring them back.
    for (const SavedDefinition& saved : m_savedDefinitions)
        if (saved.target == existing)
            return;
    // Copying *existing into the info member takes only the ParticleSystemInfo part, so the slave
    // link, which lives in the derived class, is saved beside it.
    m_savedDefinitions.push_back({existing, *existing, existing->getSlaveTemplate()});
}

void ParticleSystemTemplateStore::undoMapOverrides()
{
    // Restoring comes before deleting. A saved slave link may point to a template the map made,
    // and the loop below can clear it only if it is already back in place.
    for (const SavedDefinition& saved : m_savedDefinitions) {
        // Assigns only the info part, so the template keeps its name and address and pointers held
        // elsewhere see the restored definition.
        static_cast<ParticleSystemInfo&>(*saved.target) = saved.info;
        saved.target->setSlaveTemplate(saved.slaveTemplate);
    }
    m_savedDefinitions.clear();
    for (const AsciiString& name : m_createdByMap) {
        const auto found = m_templates.find(std::string(name.str()));
        // A name can be noted without a template having been made for it; such a name is passed
        // over.
        if (found == m_templates.end())
            continue;
        const ParticleSystemTemplate* removed = found->second.get();
        // Every link to the template is cleared before the erase destroys it, or the cached
        // pointers would dangle. The loop changes values but not the map's structure, so the
        // iterator found stays valid.
        for (auto& other : m_templates)
            if (other.second->getSlaveTemplate() == removed)
                other.second->setSlaveTemplate(nullptr);
        m_templates.erase(found);
    }
    m_createdByMap.clear();
}

void ParticleSystemTemplateStore::readParticleSystemBlock(INI& ini)
{
    const AsciiString name = ini.nextToken();
    // Must come before the lookup and creation below: once newTemplate has run, a new name would
    // look like an existing template and be saved instead of being listed for deletion.
    if (ini.getLoadMode() == INI_LOAD_OVERRIDE)
        noteMapOverride(name);
    ParticleSystemTemplate* particleTemplate = findTemplateByName(name);
    if (particleTemplate == nullptr)
        particleTemplate = newTemplate(name);
    // The cast matters because ParticleSystemTemplate has MemoryPoolObject as its first base, so
    // its own address need not be where ParticleSystemInfo begins, and the table's offsets start
    // there.
    ini.parseFields(static_cast<ParticleSystemInfo*>(particleTemplate), ParticleSystemInfo::getFieldParse());
}
