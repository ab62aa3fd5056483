// The vehicle draws: tank treads, truck wheels and effects, and the carrier and rider draws, on the
// rover model of VehicleDrawFixtures.h.

#include "GameEngine/Common/System/MemoryPool.h"
#include "GameEngine/GameClient/Drawable/Drawable.h"
#include "GameEngine/GameClient/System/ParticleSystem.h"
#include "GameEngine/GameLogic/Object/Object.h"
#include "GameEngine/GameLogic/Object/Update/PhysicsBehavior.h"
#include "GameEngineDevice/Y3DDevice/Assets/Y3DAssetManager.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawModuleKinds.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DDrawSupport.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DRiderDraws.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DSmallDraws.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DTankDraw.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Drawable/Y3DTruckDraw.h"
#include "Renderer/YY3D2/Common/renderdevice/Animatable3DObj.h"
#include "Renderer/YY3D2/Common/renderdevice/Mesh.h"
#include "Renderer/YY3D2/Common/renderdevice/MeshModel.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"
#include "Renderer/YY3D2/Common/renderdevice/Scene.h"
#include "Renderer/YY3D2/Common/renderdevice/TextureMapper.h"
#include "Renderer/YY3D2/Common/renderdevice/VertexMaterial.h"
#include "Renderer/YY3D2/Common/renderdevice/YY3D.h"
#include "Tests/GameEngineDevice/Y3DDevice/ModelDrawFixtures.h"
#include "Tests/GameEngineDevice/Y3DDevice/VehicleDrawFixtures.h"
#include "Tests/Support/LogicTestHarness.h"
#include "Tests/Support/MemoryFileClass.h"
#include "Tests/Support/ParticleFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Tests;

namespace {

// Returns definition text for two containers and two riders. Both containers admit only
// PORTABLE_STRUCTURE, so both riders carry that kind. RoverCarrier holds its rider through
// OverlordContain and has the draw that draws riders in turn; RoverTransport encloses its rider
// and has a plain model draw. RoverRider asks for the SEAT bone, RoverLostRider for a bone the
// tree does not have, which brings out the fallback transform.
std::string riderTypes()
{
    const std::string plain = "    DefaultConditionState\n      Model = RoverPlain\n    End\n";
    const std::string rover = "    DefaultConditionState\n      Model = Rover\n    End\n";
    const std::string carrier = "  Behavior = OverlordContain ModuleTag_Contain\n    Slots = 5\n"
                                "    AllowInsideKindOf = PORTABLE_STRUCTURE\n  End\n";
    return "Object RoverCarrier\n" + carrier + "  Draw = Y3DOverlordAircraftDraw ModuleTag_Draw\n" + rover +
           "  End\nEnd\n"
           "Object RoverTransport\n  Behavior = TransportContain ModuleTag_Contain\n    Slots = 5\n"
           "    AllowInsideKindOf = PORTABLE_STRUCTURE\n  End\n  Draw = Y3DModelDraw ModuleTag_Draw\n" +
           rover +
           "  End\nEnd\n"
           "Object RoverRider\n  KindOf = PORTABLE_STRUCTURE\n  Draw = Y3DDependencyModelDraw ModuleTag_Draw\n"
           "    AttachToBoneInContainer = SEAT\n" +
           plain +
           "  End\nEnd\n"
           "Object RoverLostRider\n  KindOf = PORTABLE_STRUCTURE\n  Draw = Y3DDependencyModelDraw ModuleTag_Draw\n"
           "    AttachToBoneInContainer = NOSUCHBONE\n" +
           plain + "  End\nEnd\n";
}

// Builds the text of every object type the tests place, from blocks shared between types: `states`
// for the models, `body` for the physics and AI modules, `wheels` for tyre bones and effects. A
// type without `body`, such as RoverPile or RoverScience, must not be handed to physics(), which
// needs the test physics module.
std::string vehicleTypes()
{
    // Each state swaps in a model with a different tread layout: five tread meshes, then one mesh
    // with two mapped materials, then a mapped mesh that is no tread. Setting DAMAGED or
    // REALLYDAMAGED is how a test changes the tread set of a living tank.
    const std::string states = "    DefaultConditionState\n      Model = Rover\n    End\n"
                               "    ConditionState = DAMAGED\n      Model = RoverPair\n    End\n"
                               "    ConditionState = REALLYDAMAGED\n      Model = RoverPlain\n    End\n";
    // "PhysicsBehavior" resolves here to TestVehiclePhysics, because the fixture registers the
    // test class under that name.
    const std::string body = "  Behavior = PhysicsBehavior ModuleTag_Physics\n  End\n"
                             "  Behavior = TestVehicleAI ModuleTag_AI\n  End\n";
    // TIRE_RR and TIRE_MRF name bones the tree lacks, so the rear and middle axles have a left
    // bone only while the front axle is complete. The pairing test depends on this, and adding
    // either bone to the model would defeat it.
    const std::string wheels = "    LeftFrontTireBone = TIRE_LF\n    RightFrontTireBone = TIRE_RF\n"
                               "    LeftRearTireBone = TIRE_LR\n    RightRearTireBone = TIRE_RR\n"
                               "    MidLeftFrontTireBone = TIRE_MLF\n    MidRightFrontTireBone = TIRE_MRF\n"
                               "    TireRotationMultiplier = 0.5\n    Dust = TestDust\n    DirtSpray = TestSpray\n"
                               "    PowerslideSpray = TestSlide\n";
    // A tread rate of 3 per second gives steps of 0.1 per frame at 30 frames a second, the figure
    // the tank tests expect. RoverStillTank differs from RoverTank only in leaving the rate out,
    // which keeps it at 0.
    return "Object RoverTank\n" + body + "  Draw = Y3DTankDraw ModuleTag_Draw\n    TreadAnimationRate = 3\n" + states +
           "  End\nEnd\n"
           "Object RoverStillTank\n" +
           body + "  Draw = Y3DTankDraw ModuleTag_Draw\n" + states +
           "  End\nEnd\n"
           "Object RoverTruck\n" +
           body + "  Draw = Y3DTruckDraw ModuleTag_Draw\n" + wheels + "    CabBone = CAB\n" + states +
           "  End\nEnd\n"
           "Object RoverCabTruck\n" +
           body + "  Draw = Y3DTruckDraw ModuleTag_Draw\n" + wheels +
           "    CabBone = CAB\n    CabRotationMultiplier = 2\n    RotationDamping = 1\n" + states +
           "  End\nEnd\n"
           "Object RoverTankTruck\n" +
           body + "  Draw = Y3DTankTruckDraw ModuleTag_Draw\n" + wheels + "    TreadAnimationRate = 3\n" + states +
           "  End\nEnd\n"
           "Object RoverPolice\n" +
           body + "  Draw = Y3DPoliceCarDraw ModuleTag_Draw\n" + states +
           "  End\nEnd\n"
           "Object RoverScience\n  Draw = Y3DScienceModelDraw ModuleTag_Draw\n" +
           states +
           "  End\nEnd\n"
           "Object GunStrider\n" +
           body +
           "  Draw = Y3DModelDraw ModuleTag_Draw\n    DefaultConditionState\n      Model = Gun\n"
           "      Animation = Tank.Short 10\n      AnimationMode = LOOP\n    End\n  End\nEnd\n"
           "Object RoverPile\n  Draw = Y3DSupplyDraw ModuleTag_Draw\n    SupplyBonePrefix = BOX\n    ExtraPublicBone = BOX\n"
           "    DefaultConditionState\n      Model = RoverSupply\n    End\n  End\nEnd\n"
           "Object RoverTree\n  Draw = Y3DTreeDraw ModuleTag_Draw\n    ModelName = Rover\n    DoTopple = Yes\n"
           "    InitialVelocityPercent = 50%\n  End\nEnd\n" +
           riderTypes();
}

// Fixture for the vehicle draws: it registers the modules, loads the object types, serves the
// models from memory and points the draw globals at its own world and scene. GoogleTest builds a
// new one for each test, so placed objects and moved treads do not carry over, but changes to
// process-wide state must be undone by the destructor or the test itself.
class VehicleWorld : public ::testing::Test {
protected:
    // The order matters: pool rows, module kinds and particle names come first, because the object
    // types loaded afterwards refer to them by name. Model files need only be in place before the
    // first object is made.
    VehicleWorld()
    {
        ModuleFactory& modules = world.c.h.modules;
        // The pool registry is reached through a global function and outlives one fixture, so a
        // row is added only when an earlier test has not done so already.
        for (const char* pool : {"TestVehiclePhysics", "TestVehicleAI"})
            if (!theMemoryPoolRegistry().hasPoolSizeRow(pool))
                theMemoryPoolRegistry().addPoolSizeRow(pool, 64, 64);
        for (const ModuleKindBuild& build : drawModuleKindBuilds())
            modules.registerModuleKind(build.instanceFactory, build.dataFactory, build.kindType, build.name,
                                       MODULE_IFACE_DRAW);
        // The first of these names must match the "PhysicsBehavior" of the type text, not the C++
        // class name; otherwise the types would not get the module that physics() casts to.
        modules.registerModuleKind(&TestVehiclePhysics::createInstance, &createModuleDataOf<ModuleData>,
                                   MODULE_KIND_BEHAVIOR, "PhysicsBehavior", MODULE_IFACE_UPDATE);
        modules.registerModuleKind(&TestVehicleAI::createInstance, &createModuleDataOf<ModuleData>,
                                   MODULE_KIND_BEHAVIOR, "TestVehicleAI", 0);
        // Empty definitions are enough: the tests look at whether a system exists, runs or is
        // scaled, not at its particles. The last three names are those given in the `wheels`
        // block.
        for (const char* name : {"TrackDebrisDirtLeft", "TrackDebrisDirtRight", "TestDust", "TestSpray", "TestSlide"})
            world.define(name, "");
        world.c.h.load(vehicleTypes());
        TheThingClient = &world.c.client;
        // With loading on demand, a model is read from `files` when a draw first asks for it, so
        // nothing has to be loaded up front.
        assets.Set_Load_On_Demand(true);
        // The same bytes are served under four file names, since the one model file holds all four
        // HLods and a model is looked up by a file of its own name.
        for (const char* file : {"rover.y3d", "roverpair.y3d", "roverplain.y3d", "roversupply.y3d"})
            files.Add(file, roverModelFile());
        files.Add("gun.y3d", gunModelFile());
        TheDrawModuleScene = scene;
        YY3D::Sync(1000);
        world.c.h.logic.setLoadingGame(true);
    }
    // Undoes the global state in an order that keeps it usable: flags first, then the drawables
    // while scene and assets still exist, then the scene pointer and its reference. Resetting the
    // markers here lets a test end in a render-only frame without clearing it.
    ~VehicleWorld() override
    {
        world.c.h.logic.setLoadingGame(false);
        world.c.client.setRenderOnlyMarkers(false, false);
        // The head is read afresh on each pass because discarding a drawable changes the list; a
        // saved next pointer could dangle.
        while (world.c.client.drawableListHead() != nullptr)
            world.c.client.discardDrawable(world.c.client.drawableListHead());
        TheDrawModuleScene = nullptr;
        scene->Release_Ref();
        TheThingClient = &world.c.h.client;
    }

    // Makes an object of a loaded type and binds its drawable back to it, so that draw modules can
    // reach the object's physics, AI and container. The type must have a drawable, since the
    // pointer is used unchecked.
    Object* place(const char* type)
    {
        Object* object = world.c.h.create(type);
        object->getDrawable()->bindToObject(object);
        return object;
    }
    // Looks only at the first draw module, which suffices because each type here declares exactly
    // one. T may be the module's own class or a base of it: posed() reads a dependency draw as a
    // Y3DModelDraw.
    template <class T>
    static T& draw(const Drawable* drawable)
    {
        auto* module = dynamic_cast<T*>(drawable->drawModulesWithoutPush()[0]);
        EXPECT_NE(module, nullptr);
        return *module;
    }
    template <class T>
    static T& draw(const Object* object)
    {
        return draw<T>(object->getDrawable());
    }
    // Casts the object's physics interface to the test class, whose public fields set velocity,
    // turning and driving directly. It holds only for types built with the `body` block.
    static TestVehiclePhysics& physics(const Object* object)
    {
        return *dynamic_cast<TestVehiclePhysics*>(physicsOf(*object));
    }
    // Stands for one client frame of this one module; tests advance time by calling it again. The
    // identity transform leaves the model at the origin, so bone positions can be compared
    // directly with the numbers in the tree.
    static void frame(DrawModule& module)
    {
        const Matrix3D identity;
        module.doDrawModule(&identity);
    }
    // Replaces the whole flag set instead of adding to it, so going from DAMAGED to REALLYDAMAGED
    // leaves only the latter set.
    static void setConditions(Y3DModelDraw& module, const char* name)
    {
        ModelConditionFlags flags;
        flags.set(ModelConditionFlags::bitOf(name));
        module.replaceModelConditionState(flags);
    }
    // Copies the U offsets out in collection order, so a result stays as it was when later frames
    // move the treads. For the Rover model, index 0 is the left tread, 1 the right, and 2 and 3
    // belong to neither side.
    static std::vector<float> treadU(const TreadSet& treads)
    {
        std::vector<float> u;
        for (int32_t i = 0; i < treads.count(); ++i)
            u.push_back(treads.tread(i).u);
        return u;
    }

    // Members are destroyed in reverse order, so the asset manager goes before the files it reads
    // and the world goes last. The scene is a raw counted pointer that no member destructor frees;
    // the fixture's destructor body drops its reference.
    ParticleWorld world;
    MemoryFileFactoryClass files;
    Y3DAssetManager assets;
    SimpleSceneClass* scene = new SimpleSceneClass;
};

using TankDrawTest = VehicleWorld;
using TruckDrawTest = VehicleWorld;
using ModelDrawMotionTest = VehicleWorld;

// The results are 0 for left, 1 for right, 2 for a tread of neither side and -1 for no tread. The
// mesh name is what follows the first dot, compared without regard to case: "Rover.X.TREADSL"
// leaves "X.TREADSL", which does not begin with TREADS, and a name without a container is no tread
// at all.
TEST(TankDrawTreadNames, SideComesFromTheLetterAfterTreads)
{
    const struct {
        const char* name;
        int32_t side;
    } cases[] = {
        {"Rover.TREADSL", 0}, {"Rover.treadsr", 1}, {"Rover.TrEaDsl", 0}, {"Rover.TREADS", 2},     {"Rover.TREADSX", 2},
        {"TREADSL", -1},      {"Rover.HULL", -1},   {"Rover.TREAD", -1},  {"Rover.X.TREADSL", -1}, {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TreadSet::sideOfName(c.name), c.side) << c.name;
}

// The limit counts materials, not meshes. RoverTank starts with five tread meshes of one material
// each, of which TREADSLB comes last in the model and is dropped, then changes to a single mesh
// that fills two entries.
TEST_F(TankDrawTest, CollectsAtMostFourTreadsOnePerOffsetMappedMaterial)
{
    Object* tank = place("RoverTank");
    Y3DTankDraw& tankDraw = draw<Y3DTankDraw>(tank);
    frame(tankDraw);
    // This reference is kept across the model changes below, so the later counts show the same set
    // being collected anew.
    const TreadSet& treads = tankDraw.treads();
    ASSERT_EQ(treads.count(), 4) << "five tread meshes keep the first four";
    const int32_t sides[] = {0, 1, 2, 2};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(treads.tread(i).side, sides[i]) << i;
        // Get_Material_Info hands out a counted reference, hence the release at the end of the
        // loop; the Peek call below it adds none. The mapper was authored to scroll by itself at 2
        // per second, so a change of 0 shows that the draw has switched that off.
        MaterialInfoClass* materials = treads.tread(i).mesh->Get_Material_Info();
        auto* mapper = static_cast<LinearOffsetTextureMapperClass*>(materials->Peek_Vertex_Material(0)->Get_Mapper(0));
        EXPECT_EQ(mapper->Get_Change_U(), 0.0f) << "the draw moves the offset itself";
        materials->Release_Ref();
    }

    setConditions(tankDraw, "DAMAGED");
    frame(tankDraw);
    ASSERT_EQ(treads.count(), 2) << "one mesh with two offset-mapped materials";
    EXPECT_EQ(treads.tread(0).mesh, treads.tread(1).mesh);
    EXPECT_EQ(treads.tread(0).side, 1);

    setConditions(tankDraw, "REALLYDAMAGED");
    frame(tankDraw);
    EXPECT_EQ(treads.count(), 0) << "a mapped mesh whose name names no tread";

    Object* still = place("RoverStillTank");
    frame(draw<Y3DTankDraw>(still));
    EXPECT_EQ(draw<Y3DTankDraw>(still).treads().count(), 0) << "TreadAnimationRate 0";
}

// A pivot step comes from the tread rate and the sign of `turning`, and is taken only when the
// facing has changed enough since the last frame. Its size does not follow the angle: the final
// turn of 0.101 radians still moves the treads by 0.1, which brings them back to 0.
TEST_F(TankDrawTest, PivotingMovesTheTreadsAgainstEachOtherOnlyWhenTheFacingChanges)
{
    Object* tank = place("RoverTank");
    Y3DTankDraw& tankDraw = draw<Y3DTankDraw>(tank);
    physics(tank).turning = 1;
    frame(tankDraw);
    EXPECT_EQ(treadU(tankDraw.treads()), (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f})) << "facing unchanged";

    tank->setFacingAngle(0.1f); // 1 - cos 0.1 = 0.005
    frame(tankDraw);
    std::vector<float> u = treadU(tankDraw.treads());
    EXPECT_NEAR(u[0], 0.1f, 1e-5f) << "left +rate (3 per second)";
    EXPECT_NEAR(u[1], 0.9f, 1e-5f) << "right -rate, kept in [0, 1)";
    EXPECT_EQ(u[2], 0.0f) << "a tread of neither side never pivots";
    // The last two slots of `u` are reused as outputs for the mesh's own offsets. u[2] has been
    // checked by now, and from here on it holds the U of the left tread's mesh.
    tankDraw.treads().tread(0).mesh->Peek_UV_Offset(u[2], u[3]);
    EXPECT_NEAR(u[2], 0.1f, 1e-5f) << "the offset reaches the mesh";

    frame(tankDraw);
    tank->setFacingAngle(0.1f + 0.001f); // 1 - cos 0.001 = 5e-7
    frame(tankDraw);
    EXPECT_NEAR(treadU(tankDraw.treads())[0], 0.1f, 1e-5f) << "below 0.00001 nothing scrolls";

    // Turning the other way reverses both sides: left goes 0.1 - 0.1 = 0, right goes 0.9 + 0.1 =
    // 1, which wraps to 0.
    physics(tank).turning = -1;
    tank->setFacingAngle(0.0f);
    frame(tankDraw);
    u = treadU(tankDraw.treads());
    EXPECT_NEAR(u[0], 0.0f, 1e-5f);
    EXPECT_NEAR(u[1], 0.0f, 1e-5f);
}

// Driving moves all four treads the same way, including those of neither side, which a pivot
// leaves alone. One step takes U from 0 to -0.1, stored as 0.9.
TEST_F(TankDrawTest, DrivingScrollsEveryTreadOutsideRenderOnlyFrames)
{
    Object* tank = place("RoverTank");
    Y3DTankDraw& tankDraw = draw<Y3DTankDraw>(tank);
    physics(tank).driving = true;
    physics(tank).velocity = Coord3D{2.0f, 0.0f, 0.0f}; // 0.2 of the top speed 10: below the drive fraction
    frame(tankDraw);
    EXPECT_EQ(treadU(tankDraw.treads())[0], 0.0f);
    // Half of the top speed is above the drive fraction, so from here the treads scroll.
    physics(tank).velocity = Coord3D{5.0f, 0.0f, 0.0f};
    frame(tankDraw);
    for (float u : treadU(tankDraw.treads()))
        EXPECT_NEAR(u, 0.9f, 1e-5f);
    world.c.client.setRenderOnlyMarkers(false, true);
    frame(tankDraw);
    EXPECT_NEAR(treadU(tankDraw.treads())[0], 0.9f, 1e-5f) << "a render-only frame keeps the offsets";

    // Index 0 is the left debris system. Its multiplier would be 0.5 x 5 + 0.1 = 2.6 and is capped
    // at 1. Hiding the draw stops the system at once, without another frame.
    ParticleSystem* left = tankDraw.treadDebris(0);
    ASSERT_NE(left, nullptr);
    EXPECT_FALSE(left->isStopped()) << "moving: the dirt flies";
    EXPECT_FALSE(left->isKeptInSaveGame());
    EXPECT_NEAR(left->velocityMultiplier().x, 1.0f, 1e-6f) << "min(1, 0.5 x 5 + 0.1)";
    tankDraw.setHidden(true);
    EXPECT_TRUE(left->isStopped());
}

TEST_F(TankDrawTest, AHeldScriptOrFrozenCameraFreezesTheTreads)
{
    Object* tank = place("RoverTank");
    Y3DTankDraw& tankDraw = draw<Y3DTankDraw>(tank);
    // An ordinary frame comes first so that the treads are collected; without it there would be no
    // offset to check. The speed set below would otherwise scroll them to 0.9, as in the driving
    // test.
    frame(tankDraw);
    ASSERT_EQ(tankDraw.treads().count(), 4);
    physics(tank).driving = true;
    physics(tank).velocity = Coord3D{5.0f, 0.0f, 0.0f};
    world.c.view.timeFrozen = true;
    world.c.view.cameraFinished = false;
    frame(tankDraw);
    EXPECT_EQ(treadU(tankDraw.treads())[0], 0.0f);
}

// A bone captured on the model is the sign that the draw has taken over that wheel. Only the front
// axle has both bones, so only its wheels may be captured.
TEST_F(TruckDrawTest, AWheelPairWithOneBoneDrivesNeitherWheel)
{
    Object* truck = place("RoverTruck");
    Y3DTruckDraw& truckDraw = draw<Y3DTruckDraw>(truck);
    physics(truck).velocity = Coord3D{1.0f, 0.0f, 0.0f};
    truck->getDrawable()->ensureLocoInfo();
    frame(truckDraw);
    RenderObjClass& model = *truckDraw.renderObject();
    const int32_t lf = model.Get_Bone_Index("TIRE_LF");
    const int32_t lr = model.Get_Bone_Index("TIRE_LR");
    const int32_t mlf = model.Get_Bone_Index("TIRE_MLF");
    EXPECT_TRUE(model.Is_Bone_Captured(lf));
    EXPECT_TRUE(model.Is_Bone_Captured(model.Get_Bone_Index("TIRE_RF")));
    EXPECT_FALSE(model.Is_Bone_Captured(lr)) << "no right rear bone";
    EXPECT_FALSE(model.Is_Bone_Captured(mlf)) << "no middle right front bone";
    // Index 0 is the root bone and doubles as "no bone", so a dropped wheel reads as 0.
    EXPECT_EQ(truckDraw.gear().bones[Y3DTruckDrawModuleData::MID_LEFT_FRONT], 0) << "the middle pair drops its left";
    EXPECT_NEAR(truckDraw.gear().frontAngle, 0.5f, 1e-6f) << "TireRotationMultiplier x speed";

    Object* tankTruck = place("RoverTankTruck");
    Y3DTankTruckDraw& tankTruckDraw = draw<Y3DTankTruckDraw>(tankTruck);
    frame(tankTruckDraw);
    EXPECT_EQ(tankTruckDraw.gear().bones[Y3DTruckDrawModuleData::LEFT_REAR], 0) << "the tank-truck pairs every axle";
}

TEST_F(TruckDrawTest, InterpolatedFramesKeepTheAnglesAndBackwardsNegatesTheRoll)
{
    Object* truck = place("RoverTruck");
    Y3DTruckDraw& truckDraw = draw<Y3DTruckDraw>(truck);
    physics(truck).velocity = Coord3D{2.0f, 0.0f, 0.0f};
    frame(truckDraw);
    const float front = truckDraw.gear().frontAngle;
    world.c.client.setRenderOnlyMarkers(false, true);
    frame(truckDraw);
    EXPECT_EQ(truckDraw.gear().frontAngle, front);
    EXPECT_EQ(truckDraw.cabAngle(), 0.0f);

    // A bare running gear is driven by hand here, which allows a backwards roll without a
    // locomotor that reverses. Bone 1 is TIRE_LF, and the angle starts at 0, so speed 2 x 0.5
    // gives -1 when negated.
    TruckRunningGear gear;
    gear.bones[Y3DTruckDrawModuleData::LEFT_FRONT] = 1;
    const AsciiString names[1];
    const TruckRunningGear::Settings settings{{names, names, names}, names, 0, 0.5f, 0.0f};
    gear.driveWheels(*truckDraw.renderObject(), settings, nullptr, 2.0f, true, false);
    EXPECT_NEAR(gear.frontAngle, -1.0f, 1e-6f) << "a locomotor moving backwards rolls the other way";
}

TEST_F(TruckDrawTest, TheCabTurnsNoFurtherThanTowardThePathsSteeringPoint)
{
    // Facing +x, wheel angle 0.5 and multiplier 2: the cab aims at 1 radian; undamped it gets there
    // in one frame unless the steering point limits it.
    const struct {
        const char* what;
        bool onPath;
        Coord3D point;
        // Expected cab angle in radians after a single frame, positive to the left.
        float cab;
    } cases[] = {
        {"no path", false, {}, 1.0f},
        {"point 90 degrees left: beyond the target", true, {0.0f, 10.0f, 0.0f}, 1.0f},
        {"point 30 degrees left: the limit",
         true,
         {10.0f * std::cos(0.5235988f), 10.0f * std::sin(0.5235988f), 0.0f},
         0.5235988f},
        {"point to the right: the cab does not turn left", true, {0.0f, -10.0f, 0.0f}, 0.0f},
    };
    // Each case places a new truck, so the cab starts from 0 and no angle is left from the case
    // before.
    for (const auto& c : cases) {
        Object* truck = place("RoverCabTruck");
        Y3DTruckDraw& truckDraw = draw<Y3DTruckDraw>(truck);
        // The target is wheel angle x multiplier, 0.5 x 2 = 1 radian, about 57 degrees. A point at
        // 90 degrees lies beyond it and changes nothing, one at 30 degrees stops the cab at
        // 0.5236, and one on the other side holds it at 0.
        truck->getDrawable()->ensureLocoInfo().frontWheelAngle = 0.5f;
        auto* ai = dynamic_cast<TestVehicleAI*>(truck->getAI());
        ASSERT_NE(ai, nullptr);
        ai->hasSteeringPoint = c.onPath;
        ai->steeringPoint = c.point;
        frame(truckDraw);
        EXPECT_NEAR(truckDraw.cabAngle(), c.cab, 1e-4f) << c.what;
    }
}

// Three airborne frames are still no landing and four are. The size multiplier is 2 after 4 frames
// and 4 after 16, and 40 frames do not raise it further.
TEST_F(TruckDrawTest, ALandingAfterMoreThanThreeFramesBurstsTheDust)
{
    Object* truck = place("RoverTruck");
    Y3DTruckDraw& truckDraw = draw<Y3DTruckDraw>(truck);
    physics(truck).driving = true;
    physics(truck).velocity = Coord3D{1.0f, 0.0f, 0.0f};
    physics(truck).acceleration = Coord3D{0.1f, 0.0f, 0.0f};
    const struct {
        int32_t airborne;
        bool sounds;
        float multiplier;
    } cases[] = {{3, false, 0.0f}, {4, true, 2.0f}, {16, true, 4.0f}, {40, true, 4.0f}};
    for (const auto& c : cases) {
        DrawableLocoInfo& loco = truck->getDrawable()->ensureLocoInfo();
        // Zero airborne frames now with some in the previous count is what the draw takes for a
        // touchdown in this frame.
        loco.airborneFrames = 0;
        loco.previousAirborneFrames = c.airborne;
        // One truck serves all the cases, so the record of the last landing is cleared by hand;
        // otherwise a value from the case before could pass for a new result.
        auto& gear = const_cast<TruckRunningGear&>(truckDraw.gear());
        gear.landingSounded = false;
        gear.lastLandingMultiplier = 0.0f;
        frame(truckDraw);
        EXPECT_EQ(gear.landingSounded, c.sounds) << c.airborne;
        EXPECT_EQ(gear.lastLandingMultiplier, c.multiplier) << c.airborne;
        if (c.sounds) {
            EXPECT_EQ(gear.effects[0]->sizeMultiplier(), c.multiplier) << c.airborne;
        }
    }
}

// A carrier with its rider on board.
struct Carried {
    Object* carrier;
    Object* rider;
};

class RiderDrawWorld : public VehicleWorld {
protected:
    // Puts the rider straight into the carrier's container. Both objects are placed first, so both
    // drawables exist and are bound before the carrier draws for the first time.
    Carried board(const char* carrierType, const char* riderType)
    {
        Carried pair{place(carrierType), place(riderType)};
        pair.carrier->getContain()->addToContain(pair.rider);
        return pair;
    }
    // Reads where the last drawn frame put the render object, not the drawable's position. Call it
    // after a frame, or it tells nothing about the attachment.
    static Vector3 posed(const Object* object)
    {
        return draw<Y3DModelDraw>(object).renderObject()->Get_Transform().Get_Translation();
    }
};

using RiderDrawTest = RiderDrawWorld;

// The rider's draw waits for permission. The carrier's draw grants it and draws the rider in the
// same call, which uses it up, so the rider draws once per carrier frame whichever of the two the
// client reaches first.
TEST_F(RiderDrawTest, TheRiderDrawsOnlyWhenItsCarrierDrawsIt)
{
    const Carried pair = board("RoverCarrier", "RoverRider");
    ASSERT_EQ(pair.carrier->getContain()->getRiderObject(), pair.rider);
    auto& rider = draw<Y3DDependencyModelDraw>(pair.rider);
    frame(rider);
    EXPECT_EQ(rider.drawCount(), 0u) << "the client reached the rider first: nothing";
    frame(draw<Y3DOverlordAircraftDraw>(pair.carrier));
    EXPECT_EQ(rider.drawCount(), 1u) << "the carrier drew it";
    const Vector3 seat = posed(pair.rider);
    EXPECT_NEAR(seat.X, 1.0f, 1e-4f);
    EXPECT_NEAR(seat.Y, 2.0f, 1e-4f);
    EXPECT_NEAR(seat.Z, 3.0f, 1e-4f) << "on the carrier's SEAT bone";
    frame(rider);
    EXPECT_EQ(rider.drawCount(), 1u) << "its own turn after the carrier draws nothing";

    // Hiding passes from the carrier's draw to the rider's drawable at once, in both directions
    // and without a frame.
    draw<Y3DOverlordAircraftDraw>(pair.carrier).setHidden(true);
    EXPECT_TRUE(pair.rider->getDrawable()->isHidden());
    draw<Y3DOverlordAircraftDraw>(pair.carrier).setHidden(false);
    EXPECT_FALSE(pair.rider->getDrawable()->isHidden());
}

TEST_F(RiderDrawTest, AMissingBoneTakesTheCarrierTransformAndAnEnclosingTransportNone)
{
    // The frame itself passes identity, so the 10 can only come from the carrier drawable's own
    // transform.
    const Carried lost = board("RoverCarrier", "RoverLostRider");
    lost.carrier->getDrawable()->setPosition(Coord3D{10.0f, 0.0f, 0.0f});
    frame(draw<Y3DOverlordAircraftDraw>(lost.carrier));
    EXPECT_NEAR(posed(lost.rider).X, 10.0f, 1e-4f) << "the carrier drawable's transform";

    const Carried inside = board("RoverTransport", "RoverRider");
    inside.carrier->getDrawable()->setPosition(Coord3D{20.0f, 0.0f, 0.0f});
    inside.carrier->getDrawable()->setHidden(true);
    auto& rider = draw<Y3DDependencyModelDraw>(inside.rider);
    // The transport's plain model draw does not grant the rider its turn, so the test grants it.
    // The rider then stays at the frame's 0 instead of the carrier's 20, and does not take over
    // its hidden state.
    rider.notifyDrawModuleDependencyCleared();
    frame(rider);
    EXPECT_EQ(rider.drawCount(), 1u);
    EXPECT_NEAR(posed(inside.rider).X, 0.0f, 1e-4f) << "a transport encloses it: its own transform";
    EXPECT_FALSE(inside.rider->getDrawable()->isHidden()) << "and its own look";
}

// The carrier's frame copies its tint envelope to the rider. With no envelope on the carrier, the
// rider keeps its own red flash; once the carrier flashes blue, the rider's peak colour becomes
// blue too.
TEST_F(RiderDrawTest, TheRiderFlashesWithItsCarrier)
{
    const Carried pair = board("RoverCarrier", "RoverRider");
    const RGBColor red{1.0f, 0.0f, 0.0f};
    pair.rider->getDrawable()->flashColorTint(&red, 5, 0, 3);
    const RGBColor before = pair.rider->getDrawable()->colorTintEnvelope()->peakColor();
    frame(draw<Y3DOverlordAircraftDraw>(pair.carrier));
    EXPECT_EQ(pair.rider->getDrawable()->colorTintEnvelope()->peakColor(), before) << "a carrier without an envelope";

    const RGBColor blue{0.0f, 0.0f, 1.0f};
    pair.carrier->getDrawable()->flashColorTint(&blue, 5, 0, 3);
    frame(draw<Y3DOverlordAircraftDraw>(pair.carrier));
    EXPECT_EQ(pair.rider->getDrawable()->colorTintEnvelope()->peakColor(), blue);
}

using SmallDrawTest = VehicleWorld;

// The count is the ceiling of current x 6 / maximum, held to six: 51 of 100 gives 3.06, so 4
// boxes, and 150 of 100 gives 9, cut to 6. With a maximum of 0 there is no share to work out, and
// the count already shown, 2, is kept.
TEST(SmallDrawRules, SupplyBoxesFollowTheCeilingOfTheShare)
{
    const struct {
        int32_t current, maximum, shown, wanted;
    } cases[] = {{50, 100, 6, 3}, {51, 100, 3, 4}, {0, 100, 4, 0}, {100, 100, 0, 6}, {150, 100, 6, 6}, {10, 0, 2, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(Y3DSupplyDraw::wantedBoxes(c.current, c.maximum, 6, c.shown), c.wanted)
            << c.current << "/" << c.maximum;
}

// The colour depends on the frame number alone, so fractional frames can be checked without a car
// or an animation.
TEST(SmallDrawRules, PoliceLightBarColours)
{
    const struct {
        float frame, red, green, blue;
    } cases[] = {{13.0f, 2.0f / 3.0f, 2.0f / 3.0f, 0.5f},
                 {9.5f, 0.0f, 0.0f, 1.0f},
                 {1.0f, 1.0f, 0.5f, 0.0f},
                 {4.0f, 1.0f, 0.0f, 0.0f},
                 {6.5f, 1.0f, 0.5f, 0.0f},
                 {8.0f, 0.75f, 0.0f, 0.5f},
                 {14.0f, 1.0f, 1.0f, 0.0f},
                 {15.0f, 0.0f, 0.0f, 0.0f}};
    for (const auto& c : cases) {
        const Vector3 colour = Y3DPoliceCarDraw::lightBarColour(c.frame);
        EXPECT_NEAR(colour.X, c.red, 1e-5f) << c.frame;
        EXPECT_NEAR(colour.Y, c.green, 1e-5f) << c.frame;
        EXPECT_NEAR(colour.Z, c.blue, 1e-5f) << c.frame;
    }
}

TEST_F(SmallDrawTest, ASupplyPileHidesItsNumberedBoxesAsItEmpties)
{
    Object* pile = place("RoverPile");
    auto& supply = draw<Y3DSupplyDraw>(pile);
    frame(supply);
    // Draws the boxes as text, a digit for a visible box and a dash for a hidden one, so that one
    // comparison shows which boxes remain as well as how many.
    const auto shown = [&supply]() {
        std::string boxes;
        for (int i = 1; i <= 6; ++i) {
            // Find_Sub_Object returns a counted reference, which is released after use; the null
            // check skips that release.
            RenderObjClass* box = supply.renderObject()->Find_Sub_Object(("BOX0" + std::to_string(i)).c_str());
            EXPECT_NE(box, nullptr) << i;
            if (box == nullptr)
                continue;
            boxes += box->Is_Hidden() ? '-' : char('0' + i);
            box->Release_Ref();
        }
        return boxes;
    };
    // No frame is drawn between a status update and the check: the update itself hides and shows
    // the boxes.
    supply.updateDrawModuleSupplyStatus(50, 100);
    EXPECT_EQ(supply.boxCount(), 6) << "the numbered public bones";
    EXPECT_EQ(shown(), "123---");
    supply.updateDrawModuleSupplyStatus(51, 100);
    EXPECT_EQ(shown(), "1234--") << "ceil(3.06) = 4";
    supply.updateDrawModuleSupplyStatus(0, 100);
    EXPECT_EQ(shown(), "------");
}

// The start frame may lie anywhere from 0 to 10, so only its range is checked. What matters is
// that two frames leave it as it was, since this model plays no animation.
TEST_F(SmallDrawTest, APoliceCarWithoutAnimationKeepsItsStartFrame)
{
    Object* car = place("RoverPolice");
    auto& police = draw<Y3DPoliceCarDraw>(car);
    const float start = police.lightBarFrame();
    EXPECT_GE(start, 0.0f);
    EXPECT_LE(start, 10.0f);
    frame(police);
    frame(police);
    EXPECT_EQ(police.lightBarFrame(), start);
}

TEST_F(SmallDrawTest, AScienceModelHidesFromAPlayerInPlayWithoutTheScience)
{
    auto& players = dynamic_cast<FakePlayerList&>(*ThePlayerList);
    FakePlayer& local = players.player(players.localIndex);

    Object* none = place("RoverScience");
    frame(draw<Y3DScienceModelDraw>(none));
    EXPECT_TRUE(draw<Y3DScienceModelDraw>(none).renderObject()->Is_Hidden()) << "no science named: always hidden";

    constexpr ScienceType SCIENCE = 4242;
    Object* needs = place("RoverScience");
    // Module data is shared by all objects of the type, so this write also reaches the objects
    // placed below. It is set back at the end of the test.
    auto& data = const_cast<Y3DScienceModelDrawModuleData&>(draw<Y3DScienceModelDraw>(needs).getData());
    data.requiredScience = SCIENCE;
    frame(draw<Y3DScienceModelDraw>(needs));
    EXPECT_TRUE(draw<Y3DScienceModelDraw>(needs).renderObject()->Is_Hidden());

    Object* observed = place("RoverScience");
    local.observer = true;
    frame(draw<Y3DScienceModelDraw>(observed));
    EXPECT_FALSE(draw<Y3DScienceModelDraw>(observed).renderObject()->Is_Hidden()) << "an observer sees it";
    // Observer status is taken away before the science is given, so that the last object can be
    // visible only because of the science.
    local.observer = false;
    local.sciences.insert(SCIENCE);
    Object* owned = place("RoverScience");
    frame(draw<Y3DScienceModelDraw>(owned));
    EXPECT_FALSE(draw<Y3DScienceModelDraw>(owned).renderObject()->Is_Hidden());
    local.sciences.erase(SCIENCE);
    data.requiredScience = SCIENCE_INVALID;
}

// The tree is a drawable without an object, and moving it is what registers it; no frame is drawn.
// A height of 5 at x = y = 0 does not count as leaving the origin.
TEST_F(SmallDrawTest, ATreeRegistersOnceAndNotBeforeItLeavesTheOrigin)
{
    Drawable* tree = world.c.make("RoverTree");
    auto& treeDraw = draw<Y3DTreeDraw>(tree);
    EXPECT_EQ(treeDraw.getData().initialVelocityPercent, 0.5f);
    EXPECT_TRUE(treeDraw.getData().doTopple);
    tree->setPosition(Coord3D{0.0f, 0.0f, 5.0f});
    EXPECT_FALSE(treeDraw.added()) << "at (0, 0): not yet placed";
    tree->setPosition(Coord3D{10.0f, 20.0f, 0.0f});
    EXPECT_TRUE(treeDraw.added());
}

TEST_F(ModelDrawMotionTest, AnAnimationCoveringADistanceLastsAsLongAsTheObjectTakesToCoverIt)
{
    Object* strider = place("GunStrider");
    Y3DModelDraw& module = draw<Y3DModelDraw>(strider);
    auto* object = dynamic_cast<Animatable3DObjClass*>(module.renderObject());
    ASSERT_NE(object, nullptr);
    float at = 0.0f;
    int32_t frames = 0;
    int32_t mode = 0;
    float speed = 0.0f;
    // The first frame runs with zero velocity and gives the baseline; the speed is read again only
    // after another frame has seen the new velocity.
    frame(module);
    ASSERT_NE(object->Peek_Animation_And_Info(at, frames, mode, speed), nullptr);
    EXPECT_FLOAT_EQ(speed, 1.0f) << "standing still: the natural speed";
    physics(strider).velocity = Coord3D{2.0f, 0.0f, 0.0f};
    frame(module);
    object->Peek_Animation_And_Info(at, frames, mode, speed);
    // 10 units at 2 a frame: 5 frames, 166.67 ms for the animation's 1,000.
    EXPECT_NEAR(speed, 1000.0f / 166.6667f, 1e-3f);
}

} // namespace
