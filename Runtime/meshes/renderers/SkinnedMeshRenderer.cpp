/*
 * Deforms a mesh by bones and blend shapes and draws the result from a vertex buffer of the
 * renderer's own. Visible, enabled and active renderers sit in a static linked list; SkinAll walks
 * it, lets PrepareSkin build a record of matrices and weights for each, then submits them in one
 * batch to the GPU or to CPU jobs. Render skins on the spot when no current result exists. Bone
 * matrices come from the animation module if the object has an optimized animator, else from the
 * bone transforms, and also feed the bounds in UpdateTransformInfo. Cloth renderers take a CPU
 * detour through the hand-over function.
 */
#include "Runtime/meshes/renderers/SkinnedMeshRenderer.h"

#include <algorithm>
#include <cstring>

#include "Runtime/core/kernels/MatrixKernels.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/gfx/GPUSkinningInfo.h"
#include "Runtime/gfx/GfxDevice.h"
#include "Runtime/gfx/VBO.h"
#include "Runtime/gfx/VertexChannelBindings.h"
#include "Runtime/meshes/MeshSkinning.h"
#include "Runtime/meshes/renderers/IAnimation.h"
#include "Runtime/meshes/renderers/RendererAnimationBindings.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/MessageIdentifiers.h"
#include "Runtime/objects/PPtrTransfer.h"
#include "Runtime/objects/SerializeMacros.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/FieldRenameRegistry.h"
#include "Runtime/shaders/MaterialPropertyBlock.h"

namespace
{
// Both pointers are kept as given, so the structs must outlive their use. Without settings, four
// bones per vertex and GPU skinning apply; without the animation table, matrices come from the
// bone transforms.
const SkinnedMeshSettings* s_Settings = nullptr;
const SkinnedMeshAnimation* s_Animation = nullptr;
// Bone matrices of this many bones stay on the stack.
const int kStackBoneCount = 31;
// The channels that may share stream 0 with the deformed data. PrepareSkin reports a stream
// holding others, and BakeMesh copies the channels outside this mask unchanged.
const uint32_t kSkinnedStreamChannels = 0x23;

// The cast in these handlers is unchecked; it relies on InitializeClass registering them under
// this class's id.
void HandleBecameVisible(Object* receiver, int, MessageData*)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->OnBecameVisibleMessage();
}

void HandleBecameInvisible(Object* receiver, int, MessageData*)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->OnBecameInvisibleMessage();
}

void HandleDidModifyMeshDelete(Object* receiver, int, MessageData*)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->OnDidModifyMeshDelete();
}

void HandleDidModifyMesh(Object* receiver, int, MessageData*)
{
    static_cast<SkinnedMeshRenderer*>(receiver)->OnDidModifyMesh();
}

void ReportRendererError(const char* message, const Object* context)
{
    LogMessage(message, 0, "", 0, 1, context != nullptr ? context->GetInstanceID() : 0);
}

// Scratch matrices: on the stack for small skeletons, else from the temporary allocator.
struct BoneScratch
{
    // A matrix takes 64 bytes, so 31 bones use 1984 bytes of stack and the 32nd moves the array to
    // the heap. The stack array is part of the object even when the heap is used.
    Matrix4x4f stack[kStackBoneCount];
    Matrix4x4f* heap = nullptr;
    Matrix4x4f* data = nullptr;

    explicit BoneScratch(int count)
    {
        if (count <= kStackBoneCount)
            data = stack;
        else
        {
            // A failed allocation leaves data null; callers test it before use.
            heap = static_cast<Matrix4x4f*>(MallocWithLabel(sizeof(Matrix4x4f) * size_t(count), 16,
                                                            kMemTempAlloc, 0, __FILE__, __LINE__));
            data = heap;
        }
    }
    ~BoneScratch()
    {
        if (heap != nullptr)
            FreeWithLabel(heap, kMemTempAlloc);
    }
    // A copy would point into the other object's stack array or free the same heap block twice.
    BoneScratch(const BoneScratch&) = delete;
    BoneScratch& operator=(const BoneScratch&) = delete;
};

Matrix4x4f Identity()
{
    Matrix4x4f matrix;
    matrix.SetIdentity();
    return matrix;
}
} // namespace

// Head of an intrusive list linked through the renderers themselves, newest first;
// UpdateSkinListMembership is what changes it.
SkinnedMeshRenderer* SkinnedMeshRenderer::s_SkinListHead = nullptr;

void SetSkinnedMeshSettings(const SkinnedMeshSettings* settings)
{
    s_Settings = settings;
}

void SetSkinnedMeshAnimation(const SkinnedMeshAnimation* animation)
{
    s_Animation = animation;
}

// m_DirtyAABB starts true so that the first UpdateTransformInfo works out the bounds, unless
// loaded data or SetLocalBounds clears it before.
SkinnedMeshRenderer::SkinnedMeshRenderer(int memLabel, int creationMode)
    : Super(kRendererSkinnedMesh, memLabel, creationMode), m_CachedMesh(nullptr), m_BlendShapeChannelCount(0),
      m_BlendShapeWeights(kMemRenderer), m_AABB(AABB::zero), m_Quality(0), m_UpdateWhenOffscreen(false),
      m_DirtyAABB(true), m_VisibleForSkinning(false), m_RefillVBO(false), m_SkinNeeded(false),
      m_SkinVBO(nullptr), m_CPUSkinBuffer(kMemSkinning), m_ChannelMask(0), m_GPUSkinningInfo(nullptr),
      m_GPUSkinningReady(false), m_MeshNode(this), m_SkinVBODynamic(false), m_InSkinList(false),
      m_SkinListPrevious(nullptr), m_SkinListNext(nullptr)
{
}

// Both the mesh's user list and the skin list hold plain links to this object, so it has to leave
// them before its memory goes.
SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    DeleteSkinBuffers();
    m_MeshNode.Unlink();
    UpdateSkinListMembership(false);
}

// Can be called repeatedly, since the pointers are cleared, even when no device is left to delete
// the objects. The skinning info goes first because it may still name the vertex buffer as its
// destination.
void SkinnedMeshRenderer::DeleteSkinBuffers()
{
    GfxDevice* device = GetGfxDeviceUnchecked();
    if (device != nullptr)
    {
        if (m_GPUSkinningInfo != nullptr)
            device->DeleteGPUSkinningInfo(m_GPUSkinningInfo);
        if (m_SkinVBO != nullptr)
            device->DeleteVBO(m_SkinVBO);
    }
    m_GPUSkinningInfo = nullptr;
    m_SkinVBO = nullptr;
    m_GPUSkinningReady = false;
    m_CPUSkinBuffer.FreeAndReset();
}

void SkinnedMeshRenderer::InitializeClass()
{
    RegisterFieldRename("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
    RegisterFieldRename("SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen");
    Velto::GameObject::RegisterMessageCallback(kClassIDSkinnedMeshRenderer, kOnBecameVisible,
                                               &HandleBecameVisible, kMessageParameterNone);
    Velto::GameObject::RegisterMessageCallback(kClassIDSkinnedMeshRenderer, kOnBecameInvisible,
                                               &HandleBecameInvisible, kMessageParameterNone);
    Velto::GameObject::RegisterMessageCallback(kClassIDSkinnedMeshRenderer, kOnDidModifyMeshDelete,
                                               &HandleDidModifyMeshDelete, kClassIDMesh);
    Velto::GameObject::RegisterMessageCallback(kClassIDSkinnedMeshRenderer, kOnDidModifyMesh,
                                               &HandleDidModifyMesh, kMessageParameterNone);
    InitializeBlendShapeAnimationBinding();
}

// The binding goes first, then the list is emptied from the head. The loop ends because a false
// argument unlinks the head each time.
void SkinnedMeshRenderer::CleanupClass()
{
    CleanupBlendShapeAnimationBinding();
    // The list is forgotten at exit.
    while (s_SkinListHead != nullptr)
        s_SkinListHead->UpdateSkinListMembership(false);
}

// Order and names are the stored format. The calls to Align pad after the bools and the arrays, so
// moving a field or an Align makes stored data unreadable. m_DirtyAABB is stored along with
// m_AABB, so bounds that were worked out or set by hand need not be computed again after loading.
template <class TransferFunction> void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Quality, "m_Quality", 0x800);
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", 0x800);
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", 1);
    transfer.Align();
    transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
    transfer.Transfer(m_RootBone, "m_RootBone");
    transfer.Transfer(m_AABB, "m_AABB");
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", 1);
    transfer.Align();
}
IMPLEMENT_OBJECT_SERIALIZE(SkinnedMeshRenderer)

// ---- Object life.

void SkinnedMeshRenderer::Reset()
{
    Super::Reset();
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_AABB = AABB::zero;
}

// A renderer without a game object counts as inactive.
bool SkinnedMeshRenderer::IsActiveInHierarchy() const
{
    Velto::GameObject* gameObject = GetGameObject();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

void SkinnedMeshRenderer::OnLoaded(int loadMode)
{
    // Made once and kept over later loads. If there is no device the pointer stays null, and
    // PrepareSkin then picks the CPU path.
    if (m_GPUSkinningInfo == nullptr)
    {
        if (GfxDevice* device = GetGfxDeviceUnchecked())
            m_GPUSkinningInfo = device->CreateGPUSkinningInfo();
    }
    Super::OnLoaded(loadMode);
    UpdateCachedMesh();
    UpdateSkinListMembership(IsActiveInHierarchy());
    SetTransformDirty();
    MarkBoundsDirty();
    // Must come after UpdateCachedMesh, which sets the channel count. The weights are brought to
    // that length: a mesh with 5 channels and 3 stored weights gets two more at 0.
    m_BlendShapeWeights.ResizeFill(uint32_t(m_BlendShapeChannelCount), 0.0F);
}

// Passing false takes the renderer out of the list whatever its visibility, so SkinAll no longer
// reaches it.
void SkinnedMeshRenderer::Deactivate(int operation)
{
    Super::Deactivate(operation);
    UpdateSkinListMembership(false);
}

// Brings the raw pointer m_CachedMesh in step with the m_Mesh reference; the skinning code reads
// just the raw pointer. A changed mesh makes the vertex buffer, the bone mapping and the bounds
// stale, so all three are marked. The node leaves the old mesh's user list before it joins the new
// one, as it can be linked in one list at a time.
void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh;
    if (mesh != m_CachedMesh)
    {
        m_RefillVBO = true;
        m_CachedMesh = mesh;
        ForgetSkeletonMapping();
        MarkBoundsDirty();
        SetTransformDirty();
        m_MeshNode.Unlink();
        if (mesh != nullptr)
            mesh->AddUser(m_MeshNode);
    }
    // Refreshed even when the mesh is the same, since its channels may have changed meanwhile.
    m_BlendShapeChannelCount = mesh != nullptr ? int(mesh->GetBlendShapeData().channels.size()) : 0;
}

void SkinnedMeshRenderer::SetMesh(Mesh* mesh)
{
    m_Mesh = PPtr<Mesh>(mesh);
    UpdateCachedMesh();
}

Mesh* SkinnedMeshRenderer::GetMesh() const
{
    return m_Mesh;
}

// Bone i belongs to bind pose i of the mesh. A list shorter than the bind poses makes
// TransformBoneMatrices fail, a longer one is fine.
void SkinnedMeshRenderer::SetBones(const std::vector<PPtr<Transform>>& bones)
{
    m_Bones = bones;
}

// Queues the renderer so that UpdateRenderer runs and, while the option is on, keeps queueing
// itself. An inactive renderer is taken off the queue instead.
void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool update)
{
    m_UpdateWhenOffscreen = update;
    SetUpdateQueued(IsActiveInHierarchy());
    MarkBoundsDirty();
}

// Brings the bounds up to date first if a flag is set, which may also rewrite m_AABB. With
// m_UpdateWhenOffscreen the box follows the current pose; otherwise it is the stored box in the
// space of the root transform.
AABB SkinnedMeshRenderer::GetLocalBounds()
{
    if (IsTransformDirty() || IsBoundsDirty())
    {
        UpdateTransformInfo();
        ClearDirtyFlags();
    }
    return m_UpdateWhenOffscreen ? m_TransformInfo.localAABB : m_AABB;
}

// Clearing the flag is what makes the box stick: with it set, UpdateTransformInfo would overwrite
// m_AABB.
void SkinnedMeshRenderer::SetLocalBounds(const AABB& bounds)
{
    m_AABB = bounds;
    m_DirtyAABB = false;
}

// The stored weights may be shorter or longer than the channel list after a mesh swap, so the
// smaller count is the limit. With 5 channels and 3 weights, index 4 reads as 0.
float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const
{
    const int count = std::min(m_BlendShapeChannelCount, int(m_BlendShapeWeights.Size()));
    return index >= 0 && index < count ? m_BlendShapeWeights[uint32_t(index)] : 0.0F;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight)
{
    // A negative index would write before the weights.
    if (index < 0 || index >= m_BlendShapeChannelCount)
    {
        ReportRendererError(FormatString("Array index (%d) is out of bounds (size=%d)", index,
                                         int(m_BlendShapeWeights.Size()))
                                .c_str(),
                            this);
        return;
    }
    // The array is grown on the first write past its end, with the new entries at 0, so a swapped
    // mesh needs no resize until then.
    if (uint32_t(index) >= m_BlendShapeWeights.Size())
        m_BlendShapeWeights.ResizeFill(uint32_t(m_BlendShapeChannelCount), 0.0F);
    m_BlendShapeWeights[uint32_t(index)] = weight;
}

// Returns the index of the last active weight plus one, not how many are active: if entries 1 and
// 3 of five exceed the threshold the result is 4. PrepareSkin copies that many weights from the
// start, so each weight keeps the index of its channel.
int SkinnedMeshRenderer::GetActiveBlendShapeCount() const
{
    const int count = std::min(m_BlendShapeChannelCount, int(m_BlendShapeWeights.Size()));
    int active = 0;
    for (int i = 0; i < count; ++i)
    {
        if (m_BlendShapeWeights[uint32_t(i)] > kBlendShapeWeightThreshold)
            active = i + 1;
    }
    return active;
}

// A quality of 0 defers to the global setting. The result is 1, 2 or 4, so a setting of 3 becomes
// 4.
int SkinnedMeshRenderer::GetBonesPerVertex() const
{
    int bones = m_Quality;
    if (bones == 0)
        bones = s_Settings != nullptr && s_Settings->blendWeights != nullptr ? s_Settings->blendWeights() : 4;
    return bones == 1 || bones == 2 ? bones : 4;
}

// ---- Visibility and lists.

void SkinnedMeshRenderer::UpdateSkinListMembership(bool active)
{
    // Recomputed from the current flags; callers pass just the active state.
    const bool belongs = m_VisibleForSkinning && GetEnabled() && active;
    if (belongs == m_InSkinList)
        return;
    if (belongs)
    {
        m_SkinListPrevious = nullptr;
        m_SkinListNext = s_SkinListHead;
        if (s_SkinListHead != nullptr)
            s_SkinListHead->m_SkinListPrevious = this;
        s_SkinListHead = this;
    }
    else
    {
        // Without a predecessor the renderer is the head, so the head moves on instead.
        if (m_SkinListPrevious != nullptr)
            m_SkinListPrevious->m_SkinListNext = m_SkinListNext;
        else
            s_SkinListHead = m_SkinListNext;
        if (m_SkinListNext != nullptr)
            m_SkinListNext->m_SkinListPrevious = m_SkinListPrevious;
        m_SkinListPrevious = m_SkinListNext = nullptr;
    }
    m_InSkinList = belongs;
}

int SkinnedMeshRenderer::GetSkinListCount()
{
    int count = 0;
    for (SkinnedMeshRenderer* r = s_SkinListHead; r != nullptr; r = r->m_SkinListNext)
        ++count;
    return count;
}

// The visible flag has to be set before the list update, which reads it. m_SkinNeeded makes Render
// skin at once if the renderer is drawn before SkinAll reaches it; without it an outdated pose
// could show.
void SkinnedMeshRenderer::OnBecameVisibleMessage()
{
    m_VisibleForSkinning = true;
    // In these cases the bounds follow other transforms, which may have moved while the renderer
    // was out of view.
    if (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0)
        SetTransformDirty();
    UpdateSkinListMembership(IsActiveInHierarchy());
    m_SkinNeeded = true;
}

void SkinnedMeshRenderer::OnBecameInvisibleMessage()
{
    m_VisibleForSkinning = false;
    UpdateSkinListMembership(IsActiveInHierarchy());
}

// The raw pointer has to go before the mesh does. With a null m_CachedMesh, PrepareSkin and Render
// return without doing anything.
void SkinnedMeshRenderer::OnDidModifyMeshDelete()
{
    m_CachedMesh = nullptr;
    m_BlendShapeChannelCount = 0;
    ForgetSkeletonMapping();
}

// A renderer whose bounds depend on bones or on a root bone hears nothing when those transforms
// move, so it queues itself every frame while enabled and active. The dirty flags are set before
// the base call, because that one refreshes the scene node from them.
void SkinnedMeshRenderer::UpdateRenderer()
{
    const bool active = IsActiveInHierarchy();
    if (GetEnabled() && active && (m_UpdateWhenOffscreen || m_RootBone.GetInstanceID() != 0))
    {
        // Bounds follow the bones: run again next frame.
        SetUpdateQueued(true);
        SetTransformDirty();
        MarkBoundsDirty();
    }
    UpdateSkinListMembership(active);
    Renderer::UpdateRenderer();
}

// ---- Matrices and bounds.

Transform* SkinnedMeshRenderer::GetSkinRootTransform() const
{
    // A root bone that is unset or no longer resolves falls back to the renderer's own transform.
    Transform* root = m_RootBone;
    return root != nullptr ? root : GetRenderTransform();
}

// Gives bone matrices without root or bind pose applied, which is what the bounds need. The null
// root asks the module for that form; if the module has no answer the bone transforms are read.
bool SkinnedMeshRenderer::ComputeBoneMatrices(Matrix4x4f* out, int count)
{
    return ModuleBoneMatrices(nullptr, out, count) || TransformBoneMatrices(out, count);
}

bool SkinnedMeshRenderer::TransformBoneMatrices(Matrix4x4f* out, int count)
{
    // Too few bones would leave matrices unwritten, so the call refuses as a whole.
    if (m_Bones.empty() || int(m_Bones.size()) < count)
        return false;
    bool any = false;
    for (int i = 0; i < count; ++i)
    {
        Transform* bone = m_Bones[size_t(i)];
        if (bone != nullptr)
        {
            out[i] = bone->GetLocalToWorldMatrix();
            any = true;
        }
        else
            out[i].SetIdentity();
    }
    // Single missing bones become identity, but when all are missing there is no pose to show and
    // the call fails.
    return any;
}

// Also clears the failed flag, so the next call may try to map again.
void SkinnedMeshRenderer::ForgetSkeletonMapping()
{
    m_SkeletonIndices.clear();
    m_SkeletonAnimator = nullptr;
    m_SkeletonMapFailed = false;
}

// Finds for each bone of the mesh its node in the animator's skeleton, by name hash. The failed
// flag is set at the start and cleared at the end, so every early return counts as a failure
// without further code, and the animator is remembered so that a change of it can be noticed.
bool SkinnedMeshRenderer::MapBonesToSkeleton(IAnimation& module, Animator& animator, int count)
{
    m_SkeletonIndices.clear();
    m_SkeletonAnimator = &animator;
    m_SkeletonMapFailed = true;
    if (m_CachedMesh == nullptr || count <= 0)
        return false;
    // Each bind pose pairs with the bone name of the same index; a mesh whose two lists disagree
    // cannot be bound (logged once: a failed mapping is not tried again until the animator changes).
    if (m_CachedMesh->GetBindposes().Size() != m_CachedMesh->GetBoneNameHashes().Size())
    {
        ReportRendererError("Bones do not match bindpose.", m_CachedMesh);
        return false;
    }
    if (int(m_CachedMesh->GetBoneNameHashes().Size()) < count)
        return false;
    // The indices are collected in a local list and taken over on success, so a half-filled
    // mapping does not reach m_SkeletonIndices, whose size serves as the sign of a valid one.
    std::vector<int16_t> indices(size_t(count), int16_t(-1));
    if (!module.MapBonesToSkeleton(animator, m_CachedMesh->GetBoneNameHashes().Data(), count, indices.data()))
        return false;
    m_SkeletonIndices.assign(indices.begin(), indices.end());
    m_SkeletonMapFailed = false;
    return true;
}

// With a root this writes finished skin matrices, with null just the bone matrices. If the module
// exposes a pose, its job does everything in one go; otherwise the bones are calculated first and
// multiplied with root and bind poses afterwards. False sends the caller to the bone transforms.
bool SkinnedMeshRenderer::ModuleBoneMatrices(const Matrix4x4f* root, Matrix4x4f* out, int count)
{
    IAnimation* module = s_Animation != nullptr ? s_Animation->module() : nullptr;
    Transform* transform = GetRenderTransform();
    if (m_CachedMesh == nullptr)
        return false;
    Animator* animator =
        module != nullptr && transform != nullptr ? s_Animation->optimizedAnimator(*transform) : nullptr;
    if (animator == nullptr)
        return false;
    if (m_SkeletonAnimator != animator)
        ForgetSkeletonMapping();
    // A failing call means the mapping was made for another skeleton (the avatar changed): map
    // again once.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        // A mapping of the right size is reused. After a failed one this returns at once, so the
        // same error is not logged every frame.
        if (int(m_SkeletonIndices.size()) != count &&
            (m_SkeletonMapFailed || !MapBonesToSkeleton(*module, *animator, count)))
            return false;
        const Matrix4x4f* bindposes = m_CachedMesh->GetBindposes().Data();
        const tarvel::SkeletonPose* pose = root != nullptr ? module->GetSkeletonPose(*animator) : nullptr;
        bool written = false;
        if (pose != nullptr)
        {
            SkinMatricesRecord record;
            record.m_Pose = pose;
            record.m_NodeIndices = m_SkeletonIndices.data();
            record.m_Base = *root;
            record.m_BoneCount = count;
            record.m_BindPoses = bindposes;
            record.m_Output = out;
            // The job reports success with 0.
            written = module->GetSkinningJob()(&record) == 0;
        }
        else
        {
            written = module->CalculateBoneMatrices(*animator, m_SkeletonIndices.data(), out, count);
            // The multiplication works in place: out is both the bone input and the result.
            if (written && root != nullptr)
                MultiplyMatrixArrayWithBaseNEON(root, out, bindposes, out, count);
        }
        if (written)
            return true;
        // Drops the stale mapping so that the second round builds a new one; after the second
        // failure it is left empty for a later call.
        ForgetSkeletonMapping();
    }
    return false;
}

// Entry i becomes root times bone i times bind pose i, which takes a vertex from mesh space
// through its bone to the space of the root. The size check comes first because bind poses are
// read up to count.
bool SkinnedMeshRenderer::ComputeSkinMatrices(const Matrix4x4f& root, Matrix4x4f* out, int count)
{
    if (m_CachedMesh == nullptr || int(m_CachedMesh->GetBindposes().Size()) < count)
        return false;
    if (ModuleBoneMatrices(&root, out, count))
        return true;
    if (!TransformBoneMatrices(out, count))
        return false;
    MultiplyMatrixArrayWithBaseNEON(&root, out, m_CachedMesh->GetBindposes().Data(), out, count);
    return true;
}

// Grows box by the stored bounds of each bone's vertices, moved by that bone's matrix, so no
// vertex has to be skinned; the result can be larger than the real shape. The box ends in the
// space the matrices lead to. It is not reset here, so callers pass an empty one.
bool SkinnedMeshRenderer::ComputeBoundsFromBones(const Matrix4x4f* matrices, int count, MinMaxAABB& box)
{
    if (m_CachedMesh == nullptr || m_CachedMesh->GetMaxBoneIndex() >= count ||
        int(m_CachedMesh->GetBindposes().Size()) < count)
        return false;
    const MinMaxAABB* bones = m_CachedMesh->GetCachedBonesBounds();
    if (bones == nullptr)
        return false;
    for (int i = 0; i < count; ++i)
    {
        // Bones without vertices have an empty box, which would spoil the result if transformed.
        // If all are empty the function still returns true, so callers test the box as well.
        if (bones[i].IsEmpty())
            continue;
        AABB transformed;
        TransformAABB(AABB(bones[i].GetCenter(), bones[i].GetExtent()), matrices[i], transformed);
        box.Encapsulate(transformed.GetMin());
        box.Encapsulate(transformed.GetMax());
    }
    return true;
}

// Leaves out untouched on failure. The box is in the root's local space with its scale divided
// out, matching the way m_AABB is stored.
bool SkinnedMeshRenderer::CalculateRootSpaceAABB(AABB& out)
{
    if (m_CachedMesh == nullptr)
        return false;
    const int count = int(m_CachedMesh->GetBindposes().Size());
    Transform* root = GetSkinRootTransform();
    if (count == 0 || root == nullptr)
        return false;
    BoneScratch scratch(count);
    if (scratch.data == nullptr || !ComputeBoneMatrices(scratch.data, count))
        return false;
    const Matrix4x4f worldToLocal = root->GetWorldToLocalMatrix();
    for (int i = 0; i < count; ++i)
    {
        // The copy keeps worldToLocal on the left of the product; multiplying in place into the
        // bone matrix would reverse the order.
        Matrix4x4f relative = worldToLocal;
        relative *= scratch.data[i];
        scratch.data[i] = relative;
    }
    MinMaxAABB box;
    if (!ComputeBoundsFromBones(scratch.data, count, box) || box.IsEmpty())
        return false;
    out = AABB(box.GetCenter(), box.GetExtent());
    return true;
}

// Works out the world matrix and both boxes. Skinned vertices come out in the root's space without
// scale, so their world matrix is position and rotation; a mesh with blend shapes alone keeps its
// own space and needs the full matrix, scale included. The boxes come from the current bones, or
// else from m_AABB.
void SkinnedMeshRenderer::UpdateTransformInfo()
{
    TransformInfo& info = m_TransformInfo;
    Transform* root = GetSkinRootTransform();
    // Without any transform the stored box serves as local and world box alike.
    if (root == nullptr)
    {
        info.worldMatrix.SetIdentity();
        info.transformType = 0;
        info.invScale = 1.0F;
        info.localAABB = info.worldAABB = m_AABB;
        return;
    }
    Vector3f position;
    Quaternionf rotation;
    const int rootType = root->GetPositionRotationAndScaleKind(position, rotation);
    const bool blendShapeOnly = m_CachedMesh != nullptr && m_CachedMesh->GetSkin().Empty();
    if (blendShapeOnly && rootType != 0)
    {
        info.worldMatrix = root->GetLocalToWorldMatrix();
        float scale = 1.0F;
        info.transformType = ClassifyMatrixScale(info.worldMatrix, 1e-5F, scale);
        info.invScale = 1.0F / scale;
    }
    else
    {
        info.worldMatrix.SetTR(position, rotation);
        info.transformType = rootType & 4;
        info.invScale = 1.0F;
    }
    // Blended bone matrices do not keep lengths.
    if (GetBonesPerVertex() != 1)
        info.transformType |= 2;

    // This path follows the pose and bypasses m_AABB. If the bones cannot be read, or the box is
    // empty, the code falls through to the stored box.
    if (m_UpdateWhenOffscreen && !blendShapeOnly && m_CachedMesh != nullptr)
    {
        const int count = int(m_CachedMesh->GetBindposes().Size());
        BoneScratch scratch(count);
        MinMaxAABB box;
        if (count > 0 && scratch.data != nullptr && ComputeBoneMatrices(scratch.data, count) &&
            ComputeBoundsFromBones(scratch.data, count, box) && !box.IsEmpty())
        {
            info.worldAABB = AABB(box.GetCenter(), box.GetExtent());
            // The box was built in world space; undoing position and rotation brings it into the
            // frame of info.worldMatrix.
            InverseTransformAABB(info.worldAABB, position, rotation, info.localAABB);
            return;
        }
    }
    // On failure the flag stays set, so the next update tries again, and the box is zero until
    // then.
    if (m_DirtyAABB)
    {
        if (blendShapeOnly)
        {
            m_AABB = m_CachedMesh->GetLocalAABB();
            m_DirtyAABB = false;
        }
        else if (CalculateRootSpaceAABB(m_AABB))
            m_DirtyAABB = false;
        else
            m_AABB = AABB::zero;
    }
    // m_AABB includes the root's scale, while info.localAABB is wanted in the frame without it.
    // The inverse of the rigid part times the full matrix leaves the scale. A root at (5, 0, 0)
    // with scale 2 and a box of extent 1 at the origin gives a world box around (5, 0, 0) and a
    // local one around the origin, both of extent 2.
    if (rootType != 0)
    {
        const Matrix4x4f localToWorld = root->GetLocalToWorldMatrix();
        TransformAABB(m_AABB, localToWorld, info.worldAABB);
        Matrix4x4f rigid;
        rigid.SetTR(position, rotation);
        Matrix4x4f inverse;
        InvertMatrix4x4Full(rigid, inverse);
        inverse *= localToWorld;
        TransformAABB(m_AABB, inverse, info.localAABB);
    }
    else
    {
        info.localAABB = m_AABB;
        TransformAABBByPositionRotation(m_AABB, position, rotation, info.worldAABB);
    }
}

// ---- Skinning.

bool SkinnedMeshRenderer::PrepareSkinBuffer(bool boneSkin, bool blendShapes, bool gpu, int flags)
{
    // False when there is nothing to deform. The flag below succeeds without a buffer, for
    // BakeMesh, which writes into another mesh.
    if (!boneSkin && !blendShapes)
        return false;
    if ((flags & kSkinNoVertexBuffer) != 0)
        return true;
    GfxDevice* device = GetGfxDeviceUnchecked();
    if (device == nullptr)
        return false;
    // CPU skinning maps a dynamic stream 0, GPU skinning writes a static one: a buffer of the
    // other kind is made anew.
    if (m_SkinVBO != nullptr && m_SkinVBODynamic == gpu)
    {
        device->DeleteVBO(m_SkinVBO);
        m_SkinVBO = nullptr;
        if (m_GPUSkinningInfo != nullptr)
            m_GPUSkinningInfo->SetDestVBO(nullptr);
        m_GPUSkinningReady = false;
    }
    bool fresh = false;
    if (m_SkinVBO == nullptr)
    {
        m_SkinVBO = device->CreateVBO();
        if (m_SkinVBO == nullptr)
            return false;
        if (!gpu)
            m_SkinVBO->SetVertexStreamMode(0, kStreamModeDynamic);
        m_SkinVBO->SetIndicesDynamic(false);
        m_SkinVBODynamic = !gpu;
        fresh = true;
    }
    // Filling copies the undeformed mesh, which also supplies the channels that skinning does not
    // write.
    if (fresh || m_RefillVBO || (!gpu && m_SkinVBO->VertexBufferWasLost()))
    {
        if (!m_CachedMesh->FillVBO(*m_SkinVBO, m_ChannelMask))
            return false;
        // On the GPU path the flag stays set, because PrepareSkinAndGPU still needs it to upload
        // the source vertices and clears it then.
        if (!gpu)
            m_RefillVBO = false;
        m_GPUSkinningReady = m_GPUSkinningReady && !fresh;
    }
    return true;
}

// Checks the mesh, chooses between GPU and CPU, readies the buffer and fills out.info with one
// allocation for matrices and weights. On true the caller owns that block and must hand it to
// SubmitSkin or release it; on false nothing is left to free.
bool SkinnedMeshRenderer::PrepareSkin(uint32_t channelMask, int flags, PreparedSkin& out)
{
    out = PreparedSkin();
    m_SkinNeeded = false;
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0 || mesh->GetVertexCount() == 0)
        return false;
    const int boneCount = int(mesh->GetBindposes().Size());
    const int activeShapes = GetActiveBlendShapeCount();
    bool boneSkin = false;
    // For a mesh without bone weights any channel is enough, so its buffer is made even with all
    // weights at 0. With bone weights, blend shapes count only while one is active, which keeps
    // the GPU path open the rest of the time.
    bool blendShapes = m_BlendShapeChannelCount != 0;
    if (boneCount >= 1)
    {
        // Influences below 0 would read before the matrices as surely as those past them.
        if (mesh->GetMaxBoneIndex() >= boneCount || mesh->GetMinBoneIndex() < 0)
        {
            ReportRendererError("Bone influences do not match bones.", this);
            return false;
        }
        if (!mesh->GetSkin().Empty())
        {
            boneSkin = true;
            blendShapes = activeShapes > 0;
        }
    }
    const bool gpuSetting =
        s_Settings == nullptr || s_Settings->gpuSkinning == nullptr || s_Settings->gpuSkinning();
    // The GPU path handles bones alone, so one active blend shape moves the whole mesh to the CPU.
    // Render and BakeMesh do not pass the flag and thus use the CPU.
    const bool gpu = m_GPUSkinningInfo != nullptr && gpuSetting && (flags & kSkinAllowGPU) != 0 && boneSkin &&
                     !blendShapes;

    mesh->AddDefaultColorsIfRequested(channelMask);
    // Read back after the call above, which may have added a colour channel to the mesh.
    m_ChannelMask = mesh->GetChannelMask();
    const VertexData& vertexData = mesh->GetVertexData();
    // The kernels read 32-bit floats only.
    if (vertexData.GetChannel(kShaderChannelVertex).format != kChannelFormatFloat ||
        (vertexData.HasChannel(kShaderChannelNormal) &&
         vertexData.GetChannel(kShaderChannelNormal).format != kChannelFormatFloat) ||
        (vertexData.HasChannel(kShaderChannelTangent) &&
         vertexData.GetChannel(kShaderChannelTangent).format != kChannelFormatFloat))
    {
        ReportRendererError("Skinned meshes need float positions, normals and tangents.", this);
        return false;
    }
    if (!PrepareSkinBuffer(boneSkin, blendShapes, gpu, flags))
        return false;

    SkinMeshInfo& info = out.info;
    out.gpu = gpu;
    info.vertexCount = int32_t(mesh->GetVertexCount());
    info.boneCount = boneSkin ? boneCount : 0;
    info.blendShapeCount = blendShapes ? activeShapes : 0;
    // One block holds the matrices, then the weights: 20 bones and 3 shapes take 20 * 64 + 3 * 4 =
    // 1292 bytes, with the weights at offset 1280. Matrices come first so that they get the
    // 64-byte alignment.
    const size_t matrixBytes = sizeof(Matrix4x4f) * size_t(info.boneCount);
    const size_t blockBytes = matrixBytes + sizeof(float) * size_t(info.blendShapeCount);
    if (blockBytes != 0)
    {
        info.allocatedBuffer = MallocWithLabel(blockBytes, 64, kMemSkinning, 0, __FILE__, __LINE__);
        if (info.allocatedBuffer == nullptr)
            return false;
    }
    if (boneSkin)
    {
        info.bonesPerVertex = GetBonesPerVertex();
        info.compactSkin = mesh->GetBoneWeights(info.bonesPerVertex);
        Transform* root = GetSkinRootTransform();
        Matrix4x4f rootMatrix = Identity();
        if (root != nullptr)
        {
            // Cloth wants the vertices along the world axes, merely shifted to the root. All
            // others get the root's inverse without scale, the counterpart of the rigid world
            // matrix in UpdateTransformInfo.
            if ((flags & kSkinRootTranslationOnly) != 0)
                rootMatrix.SetTranslate(-root->GetPosition());
            else
                rootMatrix = root->GetWorldToLocalMatrixNoScale();
        }
        Matrix4x4f* matrices = static_cast<Matrix4x4f*>(info.allocatedBuffer);
        info.cachedPose = matrices;
        // From here on a failure has to release the block allocated above.
        if (info.compactSkin == nullptr || !ComputeSkinMatrices(rootMatrix, matrices, boneCount))
        {
            ReleaseSkinMeshInfo(info);
            return false;
        }
    }
    if (info.blendShapeCount > 0)
    {
        float* weights = reinterpret_cast<float*>(static_cast<uint8_t*>(info.allocatedBuffer) + matrixBytes);
        // The weights are copied, so the record does not depend on an array that a later
        // SetBlendShapeWeight may change or move. GetActiveBlendShapeCount keeps the count within
        // the stored weights.
        std::memcpy(weights, m_BlendShapeWeights.Data(), sizeof(float) * size_t(info.blendShapeCount));
        info.blendWeights = weights;
        info.blendShapes = &mesh->GetBlendShapeData();
    }
    const StreamInfo& stream = vertexData.GetStream(0);
    info.inVertices = vertexData.GetDataPtr() + stream.offset;
    // Output has the same layout as stream 0, so one stride serves both sides.
    info.inStride = info.outStride = int32_t(stream.stride);
    if ((stream.channelMask & ~kSkinnedStreamChannels) != 0)
        ReportRendererError(
            FormatString("Skinned mesh stream should contain only positions, normals and tangents. "
                         "channelMask was %x",
                         stream.channelMask)
                .c_str(),
            this);
    info.deform = &DeformSkinnedMesh;
    // The GPU gets its layout in PrepareSkinAndGPU; the offsets and output pointer below serve the
    // CPU kernels.
    if (gpu)
        return true;
    info.skinNormals = (stream.channelMask & kVertexChannelNormalMask) != 0;
    info.skinTangents = (stream.channelMask & kVertexChannelTangentMask) != 0;
    info.normalOffset = info.skinNormals ? int32_t(vertexData.GetChannel(kShaderChannelNormal).offset) : 0;
    info.tangentOffset = info.skinTangents ? int32_t(vertexData.GetChannel(kShaderChannelTangent).offset) : 0;
    // Without this flag outVertices is left unset, for SubmitSkin's buffer or for BakeMesh to
    // supply.
    if ((flags & kSkinIntoCPUBuffer) != 0)
    {
        if (!m_CPUSkinBuffer.ResizeFill(uint32_t(info.outStride) * uint32_t(info.vertexCount), 0))
        {
            ReleaseSkinMeshInfo(info);
            return false;
        }
        info.outVertices = m_CPUSkinBuffer.Data();
    }
    return true;
}

// Adds the GPU setup to PrepareSkin; CPU skins pass straight through. Source vertices and
// influences are uploaded again just for a new buffer or a changed mesh, while the matrices follow
// on every submit.
bool SkinnedMeshRenderer::PrepareSkinAndGPU(uint32_t channelMask, int flags, PreparedSkin& out)
{
    if (!PrepareSkin(channelMask, flags, out))
        return false;
    if (!out.gpu)
        return true;
    GfxDevice& device = GetGfxDevice();
    if (!m_GPUSkinningReady || m_RefillVBO)
    {
        const StreamInfo& stream = m_CachedMesh->GetVertexData().GetStream(0);
        m_GPUSkinningInfo->SetVertexCount(out.info.vertexCount);
        m_GPUSkinningInfo->SetChannelMap(stream.channelMask & kSkinnedStreamChannels);
        m_GPUSkinningInfo->SetStride(int(stream.stride));
        m_GPUSkinningInfo->SetDestVBO(m_SkinVBO);
        m_GPUSkinningInfo->SetBonesPerVertex(out.info.bonesPerVertex);
        device.UpdateSkinSourceData(m_GPUSkinningInfo, out.info.inVertices,
                                    static_cast<const BoneInfluence*>(out.info.compactSkin), m_RefillVBO);
        m_GPUSkinningReady = true;
        m_RefillVBO = false;
    }
    out.gpuInfo = m_GPUSkinningInfo;
    return true;
}

// Takes over the block in skin.info, so a record can be submitted once. On the GPU path the
// matrices are handed to the device first and the block is released right after.
void SkinnedMeshRenderer::SubmitSkin(PreparedSkin& skin, bool lastGPU, int flags)
{
    GfxDevice& device = GetGfxDevice();
    if (skin.gpu)
    {
        device.UpdateSkinBonePoses(skin.gpuInfo, skin.info.boneCount,
                                   reinterpret_cast<const float(*)[16]>(skin.info.cachedPose));
        ReleaseSkinMeshInfo(skin.info);
        device.SkinOnGPU(skin.gpuInfo, lastGPU);
        return;
    }
    m_CachedMesh->SetGpuFence(0);
    // The device releases the record's block once the job ran.
    device.SkinMesh(skin.info, (flags & kSkinIntoCPUBuffer) != 0 ? nullptr : m_SkinVBO);
}

namespace
{
// While null, no renderer counts as cloth: pass 0 finds none and pass 1 takes them all.
SkinnedClothHandOver s_ClothHandOver = nullptr;
} // namespace

void SetSkinnedClothHandOver(SkinnedClothHandOver handOver)
{
    s_ClothHandOver = handOver;
}

// Prepares all renderers before submitting any, because BeginSkinning wants the number of skins
// and the device wants to know which GPU skin is the last. The list must not change during the
// walk.
void SkinnedMeshRenderer::SkinAll(int pass, std::vector<SkinnedMeshRenderer*>* out)
{
    // Pass 0 skins the renderers a cloth takes over, pass 1 all the others.
    const int flags = pass == 1 ? kSkinAllowGPU : (kSkinIntoCPUBuffer | kSkinRootTranslationOnly);
    std::vector<SkinnedMeshRenderer*> kept;
    std::vector<PreparedSkin> skins;
    int lastGPU = -1;
    for (SkinnedMeshRenderer* r = s_SkinListHead; r != nullptr; r = r->m_SkinListNext)
    {
        // A cloth link alone is not enough; without a hand-over function the renderer is skinned
        // like the others.
        const bool cloth = s_ClothHandOver != nullptr && r->m_ClothLink != nullptr;
        if (cloth != (pass == 0))
            continue;
        PreparedSkin skin;
        // Renderers that cannot be prepared drop out here, so kept and skins stay parallel.
        if (!r->PrepareSkinAndGPU(r->m_ChannelMask, flags, skin))
            continue;
        // Ends as the index of the last GPU skin: with four skins, of which 0 and 2 use the GPU,
        // it is 2. If it stays -1, no index matches.
        if (skin.gpu)
            lastGPU = int(kept.size());
        kept.push_back(r);
        skins.push_back(skin);
    }
    if (!kept.empty())
    {
        GfxDevice& device = GetGfxDevice();
        device.BeginSkinning(int(kept.size()));
        for (size_t i = 0; i < kept.size(); ++i)
            kept[i]->SubmitSkin(skins[i], int(i) == lastGPU, flags);
        // Waits for the skinning jobs.
        device.EndSkinning();
    }
    // Runs after EndSkinning, when the vertices are complete. Just flags, offsets and stride are
    // read from the record now, since its block may already be released.
    if (pass == 0)
        for (size_t i = 0; i < kept.size(); ++i)
        {
            SkinnedMeshRenderer& r = *kept[i];
            uint8_t* vertices = r.m_CPUSkinBuffer.Data();
            const SkinMeshInfo& info = skins[i].info;
            if (vertices == nullptr || r.m_ClothLink == nullptr)
                continue;
            s_ClothHandOver(*r.m_ClothLink, vertices,
                            info.skinNormals ? vertices + info.normalOffset : nullptr,
                            info.skinTangents ? vertices + info.tangentOffset : nullptr, info.outStride);
        }
    // The list is handed out for pass 0 alone; in pass 1 the caller's vector keeps its contents.
    if (out != nullptr && pass == 0)
        *out = kept;
}

// Copies the CPU result into stream 0 of the vertex buffer, for renderers skinned with
// kSkinIntoCPUBuffer, whose buffer SubmitSkin does not fill. The smaller of the two sizes is
// copied, so neither side is overrun.
void SkinnedMeshRenderer::UploadCPUSkin()
{
    if (m_SkinVBO == nullptr || m_CPUSkinBuffer.Empty())
        return;
    VertexStreamData mapped = {};
    if (!m_SkinVBO->MapVertexStream(mapped, 0))
        return;
    const size_t bytes = size_t(mapped.stride) * size_t(mapped.vertexCount);
    std::memcpy(mapped.buffer, m_CPUSkinBuffer.Data(),
                bytes < m_CPUSkinBuffer.Size() ? bytes : m_CPUSkinBuffer.Size());
    m_SkinVBO->UnmapVertexStream(0);
}

// Draws from the skinned buffer, which SkinAll normally has filled before. A mesh with neither
// bone weights nor blend shapes is refused with an error.
void SkinnedMeshRenderer::Render(int subsetIndex, const VertexChannelBindings& channels)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return;
    if (mesh->GetSkin().Empty() && mesh->GetBlendShapeData().channels.empty())
    {
        ReportRendererError("SkinnedMeshRenderer requires a mesh with skinning or blendshape information.",
                            this);
        return;
    }
    // No usable result yet, so this renderer is skinned alone. The flags are 0, which means the
    // CPU path and a dynamic buffer; a later GPU pass replaces that buffer again.
    if (m_SkinNeeded || m_RefillVBO || m_SkinVBO == nullptr || m_SkinVBO->VertexBufferWasLost())
    {
        GfxDevice& device = GetGfxDevice();
        device.BeginSkinning(1);
        PreparedSkin skin;
        if (!PrepareSkinAndGPU(channels.GetSourceMask(), 0, skin))
        {
            // BeginSkinning has to be closed on the failure path too.
            device.EndSkinning();
            return;
        }
        SubmitSkin(skin, true, 0);
        device.EndSkinning();
    }
    if (m_SkinVBO == nullptr)
        return;
    if (const MaterialPropertyBlock* block = GetCustomProperties())
        GetGfxDevice().SetMaterialProperties(*block);
    DrawMeshSubsetWithVBO(*m_SkinVBO, *mesh, channels, subsetIndex);
}

// Writes the current pose into target as a plain mesh without bone weights. The root bone is
// cleared for the duration so that the vertices come out relative to the renderer's own transform,
// and restored at the end; an early return in between would lose it. Baking into the source mesh
// is refused, as it would be read and overwritten at once.
void SkinnedMeshRenderer::BakeMesh(Mesh& target)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || &target == mesh)
        return;
    const PPtr<Transform> savedRoot = m_RootBone;
    m_RootBone = PPtr<Transform>();
    PreparedSkin skin;
    if (PrepareSkin(mesh->GetChannelMask(), kSkinNoVertexBuffer, skin))
    {
        const VertexData& source = mesh->GetVertexData();
        const uint32_t vertexCount = mesh->GetVertexCount();
        // The vertex data is about to be replaced, so earlier GPU work on it has to finish.
        target.WaitOnGpuFence();
        target.SetBoneWeights(nullptr, 0);
        target.ResizeVertexData(vertexCount, source.GetChannelMask(), source.GetStreamsLayout(),
                                source.GetChannelsLayout());
        VertexData& destination = target.GetVertexData();
        // Taken after the resize, which may have moved the data.
        skin.info.outVertices = destination.GetDataPtr() + destination.GetStream(0).offset;
        // Both sides are written with one stride, so a different layout skips the deformation
        // instead of writing past its vertices.
        if (destination.GetStream(0).stride == uint32_t(skin.info.outStride))
            DeformSkinnedMesh(skin.info);
        ReleaseSkinMeshInfo(skin.info);
        // The channels that skinning does not touch are taken over from the source as they are.
        VertexData::CopyChannels(vertexCount, source.GetChannelMask() & ~kSkinnedStreamChannels, source,
                                 destination);
        const uint32_t submeshes = mesh->GetSubMeshCount();
        target.SetSubMeshCount(submeshes, false);
        DynamicArray<uint32_t> indices(kMemTempAlloc);
        for (uint32_t s = 0; s < submeshes; ++s)
        {
            indices.Clear();
            mesh->GetIndices(indices, s);
            // Bounds are not recalculated for each submesh, because the box for the whole mesh is
            // set from the bones below.
            target.SetIndices(indices.Data(), indices.Size(), s, mesh->GetSubMeshFast(s).topology,
                              kIndicesDontRecalculateBounds);
        }
        target.MarkChannelsChanged(source.GetChannelMask(), true);
        Transform* render = GetRenderTransform();
        const int count = int(mesh->GetBindposes().Size());
        BoneScratch scratch(count);
        MinMaxAABB box;
        if (render != nullptr && count > 0 && scratch.data != nullptr &&
            ComputeBoneMatrices(scratch.data, count))
        {
            // The scale is left out here as it was for the baked vertices, so the box and the
            // vertices share one space.
            const Matrix4x4f worldToLocal = render->GetWorldToLocalMatrixNoScale();
            for (int i = 0; i < count; ++i)
            {
                Matrix4x4f relative = worldToLocal;
                relative *= scratch.data[i];
                scratch.data[i] = relative;
            }
            if (ComputeBoundsFromBones(scratch.data, count, box) && !box.IsEmpty())
                target.SetBounds(AABB(box.GetCenter(), box.GetExtent()));
        }
    }
    m_RootBone = savedRoot;
}
