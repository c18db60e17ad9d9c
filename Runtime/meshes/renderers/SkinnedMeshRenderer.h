#pragma once
// SkinnedMeshRenderer (137): a mesh deformed by bones and blend shapes. Once per frame every
// skinned renderer in the skin list (visible, or kept queued by its root bone or by updating
// offscreen) builds its skin matrices and lets the device deform the vertices into the renderer's
// own vertex buffer: on worker jobs through DeformSkinnedMesh, or with transform feedback on
// devices that skin on the GPU. Its bounds follow the root bone.
#include <cstdint>
#include <vector>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/gfx/SkinMeshInfo.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/renderers/Renderer.h"

class Animator;
class GPUSkinningInfo;
class IAnimation;
class VBO;

// What the renderer needs from the player's settings; the player installs it. Without it
// skinning uses 4 bones per vertex and GPU skinning is allowed.
struct SkinnedMeshSettings
{
    int (*blendWeights)(); // bones per vertex of the current quality level: 1, 2 or 4
    bool (*gpuSkinning)(); // the player setting "gpuSkinning"
};
void SetSkinnedMeshSettings(const SkinnedMeshSettings* settings);

// Where pass 0 hands a cloth-linked renderer's CPU-skinned vertices (3D physics installs it): the
// positions, the normals and tangents inside the same strided buffer or null, and the stride.
typedef void (*SkinnedClothHandOver)(Object& cloth, void* vertices, void* normals, void* tangents,
                                     int stride);
void SetSkinnedClothHandOver(SkinnedClothHandOver handOver);

// How the renderer reaches the animation module; the animator installs it with the module. module
// gives the registered module or null; optimizedAnimator the nearest Animator on the transform's
// object or a parent when its hierarchy is optimized away, else null. Without either, bone
// matrices come from the bone transforms.
struct SkinnedMeshAnimation
{
    IAnimation* (*module)();
    Animator* (*optimizedAnimator)(Transform& transform);
};
void SetSkinnedMeshAnimation(const SkinnedMeshAnimation* animation);

// Flags of PrepareSkin.
enum SkinPrepareFlags
{
    kSkinNoVertexBuffer = 1 << 0,
    kSkinIntoCPUBuffer = 1 << 1,
    kSkinRootTranslationOnly = 1 << 2,
    kSkinAllowGPU = 1 << 3,
};

// One prepared deformation: the device's record plus what only the renderer reads.
struct PreparedSkin
{
    SkinMeshInfo info;
    bool gpu;
    GPUSkinningInfo* gpuInfo;
};

class SkinnedMeshRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(SkinnedMeshRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    SkinnedMeshRenderer(int memLabel, int creationMode);
    ~SkinnedMeshRenderer() override;
    static void InitializeClass();
    static void CleanupClass();

    void OnLoaded(int loadMode) override;
    void Reset() override;
    void Deactivate(int operation) override;
    void UpdateTransformInfo() override;
    void UpdateRenderer() override;
    void Render(int subsetIndex, const VertexChannelBindings& channels) override;
    int GetMeshID() const override { return m_CachedMesh != nullptr ? m_CachedMesh->GetMeshID() : 0; }

    // ---- Script-facing state.
    void SetMesh(Mesh* mesh);
    Mesh* GetMesh() const;
    void SetBones(const std::vector<PPtr<Transform>>& bones);
    const std::vector<PPtr<Transform>>& GetBones() const { return m_Bones; }
    void SetRootBone(const PPtr<Transform>& root) { m_RootBone = root; }
    const PPtr<Transform>& GetRootBone() const { return m_RootBone; }
    int GetQuality() const { return m_Quality; }
    void SetQuality(int quality) { m_Quality = quality; }
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool update);
    AABB GetLocalBounds();
    void SetLocalBounds(const AABB& bounds);
    float GetBlendShapeWeight(int index) const;
    void SetBlendShapeWeight(int index, float weight);
    const DynamicArray<float>& GetBlendShapeWeights() const { return m_BlendShapeWeights; }
    // Writes the current deformed pose into target.
    void BakeMesh(Mesh& target);

    // ---- The per-frame pass.
    // Pass 1: the player loop's skinning of the renderers in the skin list. Pass 0: the renderers
    // linked to a skinned cloth, skinned on the CPU with the root's translation taken out and
    // handed to their cloth; out gets them. While a hand-over is installed, pass 1 leaves them out.
    static void SkinAll(int pass, std::vector<SkinnedMeshRenderer*>* out);
    // After the cloth step: the CPU-skinned vertices (now the cloth's) into the skin buffer.
    void UploadCPUSkin();
    static int GetSkinListCount();
    static bool HasSkinList() { return s_SkinListHead != nullptr; }
    bool IsInSkinList() const { return m_InSkinList; }

    // ---- Steps, open for tests and the bake.
    bool PrepareSkin(uint32_t channelMask, int flags, PreparedSkin& out);
    bool PrepareSkinAndGPU(uint32_t channelMask, int flags, PreparedSkin& out);
    void SubmitSkin(PreparedSkin& skin, bool lastGPU, int flags);
    // Bones per vertex as skinning uses them (m_Quality or the quality level's).
    int GetBonesPerVertex() const;
    // The number of leading weights up to the last one above the threshold.
    int GetActiveBlendShapeCount() const;
    bool ComputeBoneMatrices(Matrix4x4f* out, int count);
    bool ComputeSkinMatrices(const Matrix4x4f& root, Matrix4x4f* out, int count);
    // The skeleton node of each bone under an optimized animator, empty while unmapped.
    const std::vector<uint16_t>& GetSkeletonIndices() const { return m_SkeletonIndices; }
    Transform* GetSkinRootTransform() const;
    VBO* GetSkinVBO() const { return m_SkinVBO; }
    GPUSkinningInfo* GetGPUSkinningInfo() const { return m_GPUSkinningInfo; }
    const DynamicArray<uint8_t>& GetCPUSkinBuffer() const { return m_CPUSkinBuffer; }
    bool IsSkinNeeded() const { return m_SkinNeeded; }
    // The skinned cloth that takes this renderer's skinned vertices, or null.
    Object* GetClothLink() const { return m_ClothLink; }
    void SetClothLink(Object* cloth) { m_ClothLink = cloth; }

    // Message handlers.
    void OnBecameVisibleMessage();
    void OnBecameInvisibleMessage();
    void OnDidModifyMeshDelete();
    void OnDidModifyMesh()
    {
        m_RefillVBO = true;
        ForgetSkeletonMapping();
    }

private:
    void UpdateCachedMesh();
    void UpdateSkinListMembership(bool active);
    bool PrepareSkinBuffer(bool boneSkin, bool blendShapes, bool gpu, int flags);
    bool ComputeBoundsFromBones(const Matrix4x4f* matrices, int count, MinMaxAABB& box);
    bool CalculateRootSpaceAABB(AABB& out);
    bool IsActiveInHierarchy() const;
    void DeleteSkinBuffers();
    bool TransformBoneMatrices(Matrix4x4f* out, int count);
    // Bone matrices, then skin matrices when root is given, from the optimized animator's pose.
    bool ModuleBoneMatrices(const Matrix4x4f* root, Matrix4x4f* out, int count);
    bool MapBonesToSkeleton(IAnimation& module, Animator& animator, int count);
    void ForgetSkeletonMapping();

    static SkinnedMeshRenderer* s_SkinListHead;

    PPtr<Mesh> m_Mesh;
    Mesh* m_CachedMesh;
    std::vector<PPtr<Transform>> m_Bones;
    PPtr<Transform> m_RootBone;
    // The bones' skeleton nodes and the animator they were mapped for (compared, never followed);
    // a failed mapping is not tried again until the mesh or the animator changes.
    std::vector<uint16_t> m_SkeletonIndices;
    const Animator* m_SkeletonAnimator = nullptr;
    bool m_SkeletonMapFailed = false;
    int32_t m_BlendShapeChannelCount;
    DynamicArray<float> m_BlendShapeWeights;
    AABB m_AABB;
    int32_t m_Quality;
    bool m_UpdateWhenOffscreen;
    bool m_DirtyAABB;
    bool m_VisibleForSkinning;
    bool m_RefillVBO;
    bool m_SkinNeeded;
    VBO* m_SkinVBO;
    DynamicArray<uint8_t> m_CPUSkinBuffer;
    uint32_t m_ChannelMask;
    GPUSkinningInfo* m_GPUSkinningInfo;
    bool m_GPUSkinningReady;
    MeshUserNode m_MeshNode;
    bool m_SkinVBODynamic;
    Object* m_ClothLink = nullptr;
    bool m_InSkinList;
    SkinnedMeshRenderer* m_SkinListPrevious;
    SkinnedMeshRenderer* m_SkinListNext;
};
