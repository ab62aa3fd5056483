/*
 * Keeps one loaded model per prop model name and draws a clone of it for each placed prop. addProp
 * fills the list, and removePropsUnderFootprint empties single entries without erasing them, so a
 * walk over the list has to skip null render objects. drawProps culls, looks up the shroud and
 * renders; it keeps a shroud answer until forgetShroudStates throws it away. Props start out not
 * visible, so nothing is drawn until viewChanged has been called once. The references held on
 * models and clones are given back by clearAllProps, which the destructor also runs.
 */
#include "GameEngineDevice/Y3DDevice/GameClient/Terrain/Y3DPropBuffer.h"

#include "BaseLib/Frustum.h"
#include "GameEngine/Common/INI/GlobalData.h"
#include "GameEngine/Common/Singletons.h"
#include "GameEngine/Common/System/EngineLog.h"
#include "GameEngine/Common/Thing/Geometry.h"
#include "GameEngine/GameLogic/Partition/CellPartitionManager.h"
#include "GameEngine/GameLogic/Partition/PartitionGeometry.h"
#include "GameEngine/GameLogic/RTS/Player.h"
#include "GameEngine/Settings/Xfer.h"
#include "GameEngineDevice/Y3DDevice/GameClient/Y3DMaterialPasses.h"
#include "Renderer/YY3D2/Common/renderdevice/AssetManager.h"
#include "Renderer/YY3D2/Common/renderdevice/Camera.h"
#include "Renderer/YY3D2/Common/renderdevice/Light.h"
#include "Renderer/YY3D2/Common/renderdevice/LightEnvironment.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderInfo.h"
#include "Renderer/YY3D2/Common/renderdevice/RenderObj.h"

#include <algorithm>
#include <cmath>
#include <string>

Y3DPropBuffer::Y3DPropBuffer()
{
    m_light = new LightClass(LightClass::DIRECTIONAL);
    m_shroudPass = new Y3DShroudMaterialPassClass();
    m_ready = true;
}

Y3DPropBuffer::~Y3DPropBuffer()
{
    clearAllProps();
    if (m_light != nullptr)
        m_light->Release_Ref();
    if (m_shroudPass != nullptr)
        m_shroudPass->Release_Ref();
}

// Gives back the clones, then the models, and drops the type list too. A later addProp therefore
// loads its model afresh, and the count towards MAX_TYPES starts again from zero.
void Y3DPropBuffer::clearAllProps()
{
    for (Prop& prop : m_props)
        if (prop.renderObject != nullptr)
            prop.renderObject->Release_Ref();
    m_props.clear();
    for (PropType& type : m_types)
        if (type.model != nullptr)
            type.model->Release_Ref();
    m_types.clear();
}

// A prop with a non-finite coordinate, angle or scale is dropped silently, and so is one beyond
// MAX_PROPS. Entries emptied by removePropsUnderFootprint still count towards that limit.
void Y3DPropBuffer::addProp(int32_t id, const Coord3D& location, float angle, float scale, const AsciiString& modelName)
{
    if (static_cast<int32_t>(m_props.size()) >= MAX_PROPS || !m_ready || !std::isfinite(location.x) ||
        !std::isfinite(location.y) || !std::isfinite(location.z) || !std::isfinite(angle) || !std::isfinite(scale))
        return;
    int32_t type = -1;
    for (std::size_t i = 0; i < m_types.size() && type < 0; ++i)
        if (m_types[i].modelName.compareNoCase(modelName.str()) == 0)
            type = static_cast<int32_t>(i);
    if (type < 0) {
        // Tested before the model is created, so a refused name leaves no reference behind.
        if (static_cast<int32_t>(m_types.size()) >= MAX_TYPES) {
            const std::string line = std::string("PROPS model ") + modelName.str() + " refused: 64 prop models in use";
            logText(LogCategory::Client, LogLevel::Warn, line);
            return;
        }
        RenderObjClass* model =
            TheAssetManager != nullptr ? TheAssetManager->Create_Render_Obj(modelName.str()) : nullptr;
        // No type is recorded for a model that could not be created, so the next prop of that name
        // tries again.
        if (model == nullptr)
            return;
        const SphereClass& sphere = model->Get_Bounding_Sphere();
        m_types.push_back(PropType{model, modelName, sphere.Center, sphere.Radius});
        type = static_cast<int32_t>(m_types.size()) - 1;
    }
    const PropType& t = m_types[static_cast<std::size_t>(type)];
    RenderObjClass* clone = t.model->Clone();
    if (clone == nullptr)
        return;
    Matrix3D transform;
    transform.Rotate_Z(angle);
    for (int32_t r = 0; r < 3; ++r)
        for (int32_t c = 0; c < 3; ++c)
            transform[r][c] *= scale;
    transform.Set_Translation(Vector3(location.x, location.y, location.z));
    clone->Set_Transform(transform);
    clone->Set_Object_Scale(scale);
    Prop prop;
    prop.renderObject = clone;
    prop.id = id;
    prop.location = location;
    prop.type = type;
    prop.boundsCentre = t.boundsCentre + Vector3(location.x, location.y, location.z);
    prop.boundsRadius = t.boundsRadius;
    m_props.push_back(prop);
}

void Y3DPropBuffer::removePropsUnderFootprint(const Coord3D& location, const GeometryInfo& geometry, float angle)
{
    const PlacedGeometry structure{location, geometry, angle};
    for (Prop& prop : m_props) {
        if (prop.renderObject == nullptr)
            continue;
        const float r = prop.boundsRadius;
        // A prop with a bounds radius of 4 is tested as a cylinder 20 high with radius 8, wider
        // than the model's own sphere.
        const PlacedGeometry cylinder{prop.location,
                                      GeometryInfo(GEOMETRY_CYLINDER, false, 5.0f * r, 2.0f * r, 2.0f * r), 0.0f};
        if (!placedGeometriesCollide(structure, cylinder, nullptr))
            continue;
        // The slot is emptied and not erased, so the indices taken by getProp stay the same for
        // the other props.
        prop.location = Coord3D{};
        prop.type = -1;
        prop.renderObject->Release_Ref();
        prop.renderObject = nullptr;
        prop.boundsCentre = Vector3(0.0f, 0.0f, 0.0f);
        prop.boundsRadius = 1.0f;
    }
}

void Y3DPropBuffer::forgetShroudStates()
{
    // SHROUD_UNKNOWN makes the next drawProps ask the partition manager again. Without a manager
    // there is nobody to ask, so the prop counts as clear.
    const int32_t state = ThePartitionManager == nullptr ? SHROUD_CLEAR : SHROUD_UNKNOWN;
    for (Prop& prop : m_props)
        prop.shroudState = state;
}

void Y3DPropBuffer::drawProps(RenderInfoClass& info, bool hasShroud)
{
    m_drawn = 0;
    // The flag is not cleared here, so culling runs on each draw after the first camera change.
    // That is also how a prop added later gets its visible flag.
    if (m_viewChanged) {
        info.Camera.Update_Frustum();
        const FrustumClass& frustum = info.Camera.Get_Frustum();
        for (Prop& prop : m_props)
            prop.visible = testSphereAgainstFrustum(frustum, prop.boundsCentre, prop.boundsRadius) != 1;
    }
    LightEnvironmentClass environment;
    if (TheWritableGlobalData != nullptr) {
        // The clamp keeps a time of day outside the table from indexing past
        // terrainObjectsLighting.
        const int32_t day = std::clamp(TheWritableGlobalData->timeOfDay, 0, TIME_OF_DAY_COUNT - 1);
        const TerrainLighting* lights = TheWritableGlobalData->terrainObjectsLighting[day];
        environment.Reset(info.Camera.Get_Transform().Get_Translation(),
                          Vector3(lights[0].ambient.red, lights[0].ambient.green, lights[0].ambient.blue));
        for (int32_t i = 0; i < MAX_GLOBAL_LIGHTS; ++i) {
            m_light->Set_Diffuse(Vector3(lights[i].diffuse.red, lights[i].diffuse.green, lights[i].diffuse.blue));
            Matrix3D placed;
            Matrix3D::Look_At(placed, Vector3(0.0f, 0.0f, 0.0f),
                              Vector3(lights[i].lightPos.x, lights[i].lightPos.y, lights[i].lightPos.z), 0.0f);
            m_light->Set_Transform(placed);
            environment.Add_Light(*m_light);
        }
        environment.Pre_Render_Update(info.Camera.Get_Transform());
    }
    info.LightEnvironment = &environment;
    const PartitionManager* cells = ThePartitionManager;
    const Player* local = ThePlayerList != nullptr ? ThePlayerList->getLocalPlayer() : nullptr;
    for (Prop& prop : m_props) {
        if (!prop.visible || prop.renderObject == nullptr)
            continue;
        if (ThePartitionManager == nullptr || ThePlayerList == nullptr)
            prop.shroudState = SHROUD_CLEAR;
        if (prop.shroudState == SHROUD_UNKNOWN)
            prop.shroudState = cells != nullptr && local != nullptr
                                   ? cells->shroudednessAtPoint(local->getPlayerIndex(), prop.location)
                                   : SHROUD_CLEAR;
        // Only clear, partial and fogged props are drawn. SHROUD_FULL is skipped, and so is a
        // lookup that came back as SHROUD_UNKNOWN, which is asked again on the next draw.
        if (prop.shroudState < SHROUD_CLEAR || prop.shroudState > SHROUD_FOGGED)
            continue;
        if (hasShroud) {
            info.Push_Material_Pass(m_shroudPass);
            prop.renderObject->Render(info);
            info.Pop_Material_Pass();
        } else {
            prop.renderObject->Render(info);
        }
        ++m_drawn;
    }
    // The environment is a local of this call, so the pointer must not outlive it.
    info.LightEnvironment = nullptr;
}

void Y3DPropBuffer::xfer(Xfer& xfer)
{
    XferVersion version = 1;
    xfer.xferVersion(version, 1);
}
