#pragma once
// GenericObjectCreationNugget: the creation-list step behind "CreateObject" (object mode: objects of
// named types) and "CreateDebris" (debris mode: pieces of the "GenericDebris" type with named
// models). It creates Count objects, optionally inside a container object, and places and launches
// each by its dispositions: on the ground, like the source, flung out or up, spinning, floating,
// inheriting the source's velocity, or inside the source.
//
// Debris is always created with all its random draws on every machine; the detail setting only
// decides whether this machine gives a piece its model (the simulation never depends on it).
//
// Definitions: main thread, or the thread that loads definitions while the main thread waits.
// Creation: logic thread only.

#include "GameEngine/Common/Audio/AudioEventRTS.h"
#include "GameEngine/Common/Thing/ModuleData.h" // MODULE_DATA_OFFSET
#include "GameEngine/GameLogic/Object/ObjectCreationList.h"

#include <array>
#include <vector>

class FXList;
class Matrix3D;
class Object;
class ThingTemplate;

// Whether the path cell under the object, on its layer, is one no ground unit may stand on (water,
// cliff, impassable); a point outside the pathfinder's grid counts as impassable. False without a
// cell grid (no map).
bool standsOnBadPathCell(const Object& object);

// Disposition bits (DispositionNames in bit order).
enum CreationDisposition : uint32_t {
    LIKE_EXISTING = 0x1,
    ON_GROUND_ALIGNED = 0x2,
    SEND_IT_FLYING = 0x4,
    SEND_IT_UP = 0x8,
    SEND_IT_OUT = 0x10,
    RANDOM_FORCE = 0x20,
    FLOATING = 0x40,
    INHERIT_VELOCITY = 0x80,
    WHIRLING = 0x100,
};
extern const char* const DispositionNames[];

// MinLODRequired names, stored as 0 to 4.
extern const char* const CreationLODNames[];

// The debris draw kind of object types' draw-module lists.
constexpr const char* DEBRIS_DRAW_MODULE_NAME = "Y3DDebrisDraw";

class GenericObjectCreationNugget : public ObjectCreationNugget {
    MEMORY_POOL_GLUE(GenericObjectCreationNugget)
public:
    using AnimationSet = std::array<AsciiString, 3>;

    static ObjectCreationNugget* parseObject(INI& ini);
    static ObjectCreationNugget* parseDebris(INI& ini);
    // The three field tables: shared (30 rows), object (9), debris (8).
    static const FieldParse* getCommonFieldParse();
    static const FieldParse* getObjectFieldParse();
    static const FieldParse* getDebrisFieldParse();
    // "ObjectNames", "ModelNames": the 1st, 3rd, 5th ... tokens of the line are appended.
    static void parseNames(INI& ini, void* instance, void* store, const void* userData);
    // "AnimationSet": three (possibly quoted) names appended as one set.
    static void parseAnimationSet(INI& ini, void* instance, void* store, const void* userData);
    static void parseMinLOD(INI& ini, void* instance, void* store, const void* userData);

    // At the primary object's position with its transform and facing, the object as source;
    // nothing with SkipIfSignificantlyAirborne while that object is significantly airborne.
    Object* createAtObject(const Object* primary, const Object* secondary, uint32_t lifetimeFrames) const override;
    // At the primary position without transform (no angle: 0), the primary object as source.
    Object* createAtPosition(const Object* primary, const Coord3D* primaryPosition, const Coord3D* secondaryPosition,
                             float angle, uint32_t lifetimeFrames) const override;

    // The container when one was made, else the first object created.
    Object* reallyCreate(const Coord3D& position, const Matrix3D* transform, float angle, const Object* source,
                         uint32_t lifetimeFrames) const;
    void setUpObject(Object& object, const AsciiString& name, const Coord3D& position, const Matrix3D* transform,
                     float angle, const Object* source, uint32_t lifetimeFrames, bool showDebrisModel) const;

    std::vector<AsciiString> names;
    AsciiString putInContainer;
    std::vector<AnimationSet> animationSets;
    const FXList* fxFinal = nullptr;
    AsciiString particleSystemName;
    int32_t count = 1;
    float mass = 0.0f;
    float extraBounciness = 0.0f;
    float extraFriction = 0.0f;
    Coord3D offset{};
    uint32_t disposition = ON_GROUND_ALIGNED;
    float dispositionIntensity = 0.0f;
    float spinRate = -1.0f;
    float yawRate = -1.0f;
    float rollRate = -1.0f;
    float pitchRate = -1.0f;
    float minMagnitude = 0.0f;
    float maxMagnitude = 0.0f;
    float minPitch = 0.0f;
    float maxPitch = 0.0f;
    uint32_t minFrames = 0;
    uint32_t maxFrames = 0;
    uint32_t shadowType = 0;
    int32_t minLODRequired = 0;
    uint32_t invulnerableTime = 0;
    float minHealth = 1.0f;
    float maxHealth = 1.0f;
    uint32_t fadeFrames = 0;
    AsciiString fadeSoundName;
    float minDistanceAFormation = 0.0f;
    float minDistanceBFormation = 0.0f;
    float maxDistanceFormation = 0.0f;
    int32_t objectCount = 0;
    AudioEventRTS bounceSound;
    bool requiresLivePlayer = false;
    bool containInsideSourceObject = false;
    bool preserveLayer = true;
    bool objectMode = true;
    bool okToChangeModelColor = false;
    bool orientInForceDirection = false;
    bool spreadFormation = false;
    bool fadeIn = false;
    bool fadeOut = false;
    bool ignorePrimaryObstacle = false;
    bool inheritsVeterancy = false;
    bool diesOnBadLand = false;
    bool skipIfSignificantlyAirborne = false;

private:
    static ObjectCreationNugget* parseNugget(INI& ini, bool objectMode);
    // Placement and launch by the dispositions.
    void applyDispositions(Object& object, const Coord3D& placement, const Coord3D& position, const Matrix3D* transform,
                           float angle, const Object* source) const;
    // DiesOnBadLand: drowns the object in water, kills it off the map or on ground no unit may
    // stand on.
    void killOnBadLand(Object& object) const;
};
