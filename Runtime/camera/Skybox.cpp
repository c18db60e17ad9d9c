/*
 * Chooses a camera's skybox material and draws it on a cube centred on the camera. RenderSkybox
 * uses the view matrix already on the device, so a caller has to set it first, as ClearWithSkybox
 * does. A material with six passes gets one textured face per pass; with any other count the whole
 * cube is drawn once per pass. RenderSkybox puts back the matrices it changes, while the view and
 * projection that ClearWithSkybox sets stay on the device.
 */
#include "Runtime/camera/Skybox.h"

#include <cstring>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/VBO.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/PPtrTransfer.h"
#include "Runtime/objects/SerializeMacros.h"

namespace
{
// Copied byte for byte into a vertex chunk, so the layout has to match the channels requested
// there: a position of three floats, then a texture coordinate of two.
struct SkyVertex
{
    float x, y, z;
    float u, v;
};

// Six faces of four corners; a six-pass shader draws face i with pass i.
const SkyVertex kSkyCube[6][4] = {
    {{-1, 1, 1, 0, 1}, {1, 1, 1, 1, 1}, {1, -1, 1, 1, 0}, {-1, -1, 1, 0, 0}},
    {{1, 1, -1, 0, 1}, {-1, 1, -1, 1, 1}, {-1, -1, -1, 1, 0}, {1, -1, -1, 0, 0}},
    {{1, 1, 1, 0, 1}, {1, 1, -1, 1, 1}, {1, -1, -1, 1, 0}, {1, -1, 1, 0, 0}},
    {{-1, 1, -1, 0, 1}, {-1, 1, 1, 1, 1}, {-1, -1, 1, 1, 0}, {-1, -1, -1, 0, 0}},
    {{-1, 1, -1, 0, 1}, {1, 1, -1, 1, 1}, {1, 1, 1, 1, 0}, {-1, 1, 1, 0, 0}},
    {{-1, -1, 1, 0, 1}, {1, -1, 1, 1, 1}, {1, -1, -1, 1, 0}, {-1, -1, -1, 0, 0}},
};

// Restores the device's world, view and projection matrices when it goes.
class DeviceMatrixScope
{
public:
    // Takes copies instead of keeping the device's pointers, since the matrices behind them are
    // about to be replaced.
    explicit DeviceMatrixScope(GfxDevice& device) : m_Device(device)
    {
        std::memcpy(m_World, device.GetWorldMatrix(), sizeof(m_World));
        std::memcpy(m_View, device.GetViewMatrix(), sizeof(m_View));
        std::memcpy(m_Projection, device.GetProjectionMatrix(), sizeof(m_Projection));
    }
    ~DeviceMatrixScope()
    {
        m_Device.SetProjectionMatrix(m_Projection);
        m_Device.SetViewMatrix(m_View);
        m_Device.SetWorldMatrix(m_World);
    }
    DeviceMatrixScope(const DeviceMatrixScope&) = delete;
    DeviceMatrixScope& operator=(const DeviceMatrixScope&) = delete;

private:
    GfxDevice& m_Device;
    float m_World[16];
    float m_View[16];
    float m_Projection[16];
};
} // namespace

Skybox::Skybox(int memLabel, int creationMode) : Super(memLabel, creationMode)
{
    m_Enabled = 1;
}

Skybox::~Skybox() {}

IMPLEMENT_OBJECT_SERIALIZE(Skybox)

Velto::Material* Skybox::GetMaterial() const
{
    return m_CustomSkybox;
}

void Skybox::SetMaterial(Velto::Material* material)
{
    m_CustomSkybox.SetInstanceID(material != nullptr ? material->GetInstanceID() : 0);
}

Velto::Material* GetSkyboxMaterial(const Camera& camera)
{
    if (Velto::GameObject* gameObject = camera.GetGameObject())
    {
        // The exact-class lookup is what makes the cast below valid. A component that is disabled,
        // or whose material does not resolve, does not suppress the sky: the render settings'
        // material is used instead.
        Object* component = gameObject->FindComponentOfExactClass(Skybox::GetClassIDStatic());
        if (Skybox* skybox = static_cast<Skybox*>(component))
            if (skybox->GetEnabled())
                if (Velto::Material* material = skybox->GetMaterial())
                    return material;
    }
    RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}

void RenderSkybox(Velto::Material* material, const Camera& camera)
{
    if (material == nullptr)
        return;
    Shader* shader = material->GetShader();
    GfxDevice& device = GetGfxDevice();
    DeviceMatrixScope savedMatrices(device);

    const float nearPlane = camera.GetNear();
    const float farPlane = camera.GetFar();
    const Vector3f position = camera.GetPosition();
    Matrix4x4f world;
    Matrix4x4f scale;
    if (camera.GetStereoEnabled())
    {
        world.SetTranslate(position);
        // Stereo keeps the projection already on the device, so the cube has to fit inside the far
        // plane. A cube's corner is the square root of 3 times its half size away, and 0.57735026
        // is the inverse of that: a far plane of 1000 gives a half size of about 571.6 and corners
        // at 990.
        scale.SetScale(Vector3f(1.0F, 1.0F, 1.0F) * (farPlane * 0.99F * 0.57735026F));
        world *= scale;
        device.SetWorldMatrix(world.GetPtr());
    }
    else
    {
        world.SetTranslate(position);
        // The corners are at plus and minus 1, so with a far plane of 1000 each face lies 10000
        // from the camera. That is only possible because the projection below no longer clips at
        // the far plane.
        scale.SetScale(Vector3f(1.0F, 1.0F, 1.0F) * (farPlane * 10.0F));
        world *= scale;
        Matrix4x4f projection;
        if (camera.GetOrthographic())
            projection.SetIdentity();
        else
            projection = camera.CalculateProjectionMatrixWithNear(nearPlane * 0.01F);
        // The far plane at infinity keeps the cube in front of it.
        projection[10] = -0.999999F;
        // This makes the divide depend on view depth, so an orthographic camera gets a perspective
        // sky as well. Together with elements 10 and 14, the depth of distant points approaches
        // 0.999999 and stays under the limit of 1. Element 14 has to use the same reduced near
        // distance as the matrix above.
        projection[11] = -1.0F;
        projection[14] = -1.999999F * (nearPlane * 0.01F);
        device.SetWorldMatrix(world.GetPtr());
        float deviceProjection[16];
        ToDeviceProjectionMatrix(deviceProjection, projection.GetPtr(), device.GetInvertProjection());
        device.SetProjectionMatrix(deviceProjection);
    }

    const int passCount = material->GetPassCount();
    if (passCount == 6)
    {
        DynamicVBO& vbo = device.GetDynamicVBO();
        const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
        for (int face = 0; face < 6; ++face)
        {
            void* vertices = nullptr;
            uint16_t* indices = nullptr;
            // Four corners and no indices, drawn as one quad. If no chunk is available only this
            // face is skipped.
            if (!vbo.GetChunk(channels, 4, 0, kPrimitiveQuads, &vertices, &indices))
                continue;
            std::memcpy(vertices, kSkyCube[face], sizeof(kSkyCube[face]));
            vbo.ReleaseChunk(4, 0);
            // The face number is also the pass number, which is why this path needs exactly six
            // passes. Without bindings there is nothing to draw the chunk with.
            const VertexChannelBindings* bindings = material->SetPassWithShader(face, shader, 0);
            if (bindings != nullptr)
                vbo.DrawChunk(*bindings);
        }
    }
    else
    {
        // One-pass skyboxes sample a cube map by direction, so the corners are their own coordinates.
        for (int pass = 0; pass < passCount; ++pass)
        {
            material->SetPassWithShader(pass, shader, 0);
            device.ImmediateBegin(kPrimitiveQuads);
            for (const auto& face : kSkyCube)
                for (const SkyVertex& corner : face)
                {
                    device.ImmediateTexCoordAll(corner.x, corner.y, corner.z);
                    device.ImmediateVertex(corner.x, corner.y, corner.z);
                }
            device.ImmediateEnd();
        }
    }
}

void ClearWithSkybox(bool clearDepth, Camera* camera)
{
    if (camera == nullptr)
        return;
    // Looked up before the device is touched: without a skybox the matrices stay as they were and
    // the depth clear does not happen either.
    Velto::Material* material = GetSkyboxMaterial(*camera);
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    float projection[16];
    ToDeviceProjectionMatrix(projection,
                             camera->CalculateProjectionMatrixWithNear(camera->GetNear()).GetPtr(),
                             device.GetInvertProjection());
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(camera->GetWorldToCameraMatrix().GetPtr());
    if (clearDepth)
    {
        const float black[4] = {0.0F, 0.0F, 0.0F, 0.0F};
        // The colour buffer is not among the flags, so the black value only fills the argument;
        // the sky then covers the old colours.
        GraphicsHelper::Clear(kGfxClearDepth | kGfxClearStencil, black, 1.0F, 0);
    }
    RenderSkybox(material, *camera);
}
