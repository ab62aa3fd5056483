#pragma once
// Texture projectors: a placement and a projection that map positions into a texture's space.
//
// - ProjectorClass holds the transform (looking along its local -z), the projection, the projected
//   volume (a local box and the oriented world box around it) and the matrix mapper of stage 0 that
//   turns positions into texture coordinates.
// - TexProjectClass is a cullable projector owning a material pass that darkens (or, with the additive
//   flag, lights) every receiver it is drawn over; its texture can be rendered from an object seen
//   from the projector. Its intensity fades toward a target at one unit per second of sync time.
// - DecalGeneratorClass is the projector of decals: the id, back-face threshold and material pass the
//   decal meshes read, and the meshes that carry its decals.
//
// Render thread only.

#include <cstdint>
#include <vector>

#include "BaseLib/Boxes.h"
#include "BaseLib/Cullable.h"
#include "BaseLib/Matrix3D.h"
#include "BaseLib/Matrix4x4.h"
#include "BaseLib/MultiList.h"
#include "BaseLib/Vector3.h"

class MaterialPassClass;
class MatrixMapperClass;
class MeshClass;
class RenderInfoClass;
class RenderObjClass;
class TextureClass;
class VertexMaterialClass;

class ProjectorClass {
public:
    // The near plane the projection matrices always use; the near distance given only shapes the box.
    static constexpr float MATRIX_NEAR = 0.1f;

    ProjectorClass();
    ProjectorClass(const ProjectorClass&) = delete;
    ProjectorClass& operator=(const ProjectorClass&) = delete;
    virtual ~ProjectorClass();

    // Copies the transform, then updates the world box.
    virtual void Set_Transform(const Matrix3D& transform);
    virtual const Matrix3D& Get_Transform() const { return transform; }
    // Angles in radians (whole angles).
    virtual void Set_Perspective_Projection(float horizontalFov, float verticalFov, float znear, float zfar);
    virtual void Set_Ortho_Projection(float xmin, float xmax, float ymin, float ymax, float znear, float zfar);
    virtual void Update_World_Box();

    // Rows 0, 1 and 3 of the mapper's texture matrix applied to (point, 1).
    Vector3 Compute_Texture_Coordinate(const Vector3& point) const;

    const Matrix4x4& Get_Projection() const { return projection; }
    const Vector3& Get_Local_Box_Center() const { return localBoxCenter; }
    const Vector3& Get_Local_Box_Extent() const { return localBoxExtent; }
    const OrientedBoxClass& Get_World_Box() const { return worldBox; }
    MatrixMapperClass* Peek_Mapper() const { return mapper; }

protected:
    Matrix3D transform;
    Matrix4x4 projection;
    Vector3 localBoxCenter{0.0f, 0.0f, 0.0f};
    Vector3 localBoxExtent{1.0f, 1.0f, 1.0f};
    OrientedBoxClass worldBox{{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {}};
    MatrixMapperClass* mapper;
};

class TexProjectClass : public ProjectorClass, public CullableClass, public MultiListObjectClass {
public:
    static constexpr uint32_t FLAG_PERSPECTIVE = 0x1;
    static constexpr uint32_t FLAG_ADDITIVE = 0x2;
    static constexpr uint32_t FLAG_DEPTH_GRADIENT = 0x80;
    static constexpr uint32_t TEXTURE_SIZE_SHIFT = 20;
    static constexpr uint32_t TEXTURE_SIZE_MASK = 0xFFF00000u;
    // The shared shader word of the pass before its stage-1 colour function is cleared.
    static constexpr uint32_t PASS_SHADER = 0x90853;

    TexProjectClass();
    ~TexProjectClass() override;

    void Set_Perspective_Projection(float horizontalFov, float verticalFov, float znear, float zfar) override;
    void Set_Ortho_Projection(float xmin, float xmax, float ymin, float ymax, float znear, float zfar) override;
    // The base's box, then the cull box around it (re-filed in its culling system).
    void Update_World_Box() override;
    // Before the pass is drawn on a receiver of the transform: the mapping, the faded intensity, the
    // emissive colour. A texture size of 0 (no texture known) leaves the mapping as it was.
    virtual void Pre_Render_Update(const Matrix3D& receiverTransform);

    void Set_Intensity(float value, bool immediately = false);
    float Get_Intensity() const { return intensity; }
    float Get_Desired_Intensity() const { return desiredIntensity; }
    void Set_Intensity_Scale(float scale) { intensityScale = scale; }
    // Clamps both addressings and makes the texture the pass's stage-0 texture.
    void Set_Texture(TextureClass* texture);
    // Keeps both (releasing the old ones); a texture is clamped and becomes the stage-0 texture.
    void Set_Render_Target(TextureClass* texture, TextureClass* depthTexture = nullptr);
    TextureClass* Peek_Render_Target() const { return renderTarget; }
    MaterialPassClass* Peek_Material_Pass() const { return pass; }
    VertexMaterialClass* Peek_Vertex_Material() const;
    uint32_t Get_Flags() const { return flags; }
    uint32_t Get_Texture_Size() const { return flags >> TEXTURE_SIZE_SHIFT; }
    void Set_Additive(bool on);

    // Aims a perspective projection from the viewer at the box (object space, with its transform) so
    // the box fills it. False, with the projection unchanged, when the box is behind the viewer or the
    // viewer is inside it. Overrides of -1 take the computed near / far distances.
    bool Compute_Perspective_Fit(const AxisBoxClass& box, const Matrix3D& boxTransform, const Vector3& viewer,
                                 float nearOverride = -1.0f, float farOverride = -1.0f);
    bool Compute_Perspective_Fit(RenderObjClass& object, const Vector3& viewer, float nearOverride = -1.0f,
                                 float farOverride = -1.0f);
    // Renders the object into the render target seen from the projector, colour and depth cleared
    // first (without a depth target the device's default depth buffer is used); true also without a
    // target (nothing drawn). False when the target has no size.
    bool Render_Projection(RenderObjClass& object, RenderInfoClass& info);

private:
    void Update_Texture_Size(TextureClass* texture);

    uint32_t flags = 0x70;
    float desiredIntensity = 1.0f;
    float intensity = 1.0f;
    float intensityScale = 1.0f;
    MaterialPassClass* pass = nullptr;
    MatrixMapperClass* gradientMapper = nullptr;
    TextureClass* renderTarget = nullptr;
    TextureClass* depthTarget = nullptr;
    float hFov = 90.0f;
    float vFov = 90.0f;
    float xMin = -10.0f;
    float xMax = 10.0f;
    float yMin = -10.0f;
    float yMax = 10.0f;
    float zNear = 1.0f;
    float zFar = 1000.0f;
};

// The projector of decals.
class DecalGeneratorClass : public ProjectorClass {
public:
    // The size used for the mapping when the pass has no stage-0 texture.
    static constexpr float DEFAULT_TEXTURE_SIZE = 64.0f;

    // A pass of its own (shader 0, no texture, no material) until the owner sets it up.
    explicit DecalGeneratorClass(uint32_t decalId = 0);
    ~DecalGeneratorClass() override;

    uint32_t Get_Decal_Id() const { return decalId; }
    void Set_Decal_Id(uint32_t id) { decalId = id; }
    // Triangles whose normal · the projector's Z does not exceed it get no decal.
    float Get_Backface_Threshold() const { return backfaceThreshold; }
    void Set_Backface_Threshold(float threshold) { backfaceThreshold = threshold; }
    bool Is_Applied_To_Alpha_Tested() const { return applyToAlphaTested; }
    void Apply_To_Alpha_Tested(bool on) { applyToAlphaTested = on; }
    MaterialPassClass* Peek_Material_Pass() const { return pass; }

    // Maps mesh space into the texture: (inverse projector transform × mesh transform) through the
    // projection, with the size of the pass's stage-0 texture (64 without one).
    void Set_Mesh_Transform(const Matrix3D& meshTransform);
    // Records a mesh carrying one of its decals, once (not referenced).
    void Add_Mesh(MeshClass* mesh);
    const std::vector<MeshClass*>& Peek_Meshes() const { return meshes; }

private:
    uint32_t decalId;
    float backfaceThreshold = 0.0f;
    bool applyToAlphaTested = false;
    MaterialPassClass* pass;
    std::vector<MeshClass*> meshes;
};
