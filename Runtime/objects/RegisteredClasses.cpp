// The one table of all registered classes. Rows are (id, registry name, base id, abstract, the
// callbacks the class has once built). A BUILT row names the class's type; a PLACEHOLDER row
// registers the id, name and base with no factory until the class's own subsystem turns it
// into a BUILT row (include its header below).
#include "Runtime/objects/RegisteredClasses.h"

#include <array>
#include <utility>

#include "Runtime/core/log/Log.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/DelayedCallManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameManagerPlaceholders.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/PrimitivesPlaceholders.h"
#include "Runtime/objects/TagManager.h"
#include "Runtime/objects/Transform.h"

namespace
{
enum
{
    kNone = 0,
    kI = kRowHasInitialize,
    kIC = kRowHasInitialize | kRowHasCleanup,
    kIPC = kRowHasInitialize | kRowHasPostInitialize | kRowHasCleanup,
};

#define PLACEHOLDER(id, Name, baseID, isAbstract, flags)                                                     \
    {                                                                                                        \
        id, #Name, baseID, isAbstract, flags, nullptr, nullptr                                               \
    }
// Only the describer's address is stored, and it runs when DescribeRow is called. A filled built
// field has first claim there and makes AttachBuiltClass refuse the row.
#define BUILT(Type, id, Name, baseID, isAbstract, flags)                                                     \
    {                                                                                                        \
        id, #Name, baseID, isAbstract, flags, &DescribeBuiltClass<Type>, nullptr                             \
    }
// A placeholder whose stand-in type serves until the real class is attached.
#define STANDIN(Type, id, Name, baseID, isAbstract, flags)                                                   \
    {                                                                                                        \
        id, #Name, baseID, isAbstract, flags, nullptr, &DescribeBuiltClass<Type>                             \
    }

// Rows stand in ascending id order, but lookups go through GetRowIndex and a missing base is
// registered on demand, so a base may come after its derived class: EllipsoidParticleEmitter (15)
// names base 88, and Shader (48) names 49. Ids must be unique and lie from 0 to kClassIDRangeCount
// - 1, because they index the arrays below. Every base id except the root's -1 must have a row
// too.
const RegisteredClassRow kRegisteredClasses[] = {
    BUILT(Object, 0, Object, -1, true, kNone),
    BUILT(Velto::GameObject, 1, GameObject, 18, false, kIC),
    BUILT(Velto::Component, 2, Component, 18, false, kNone),
    BUILT(LevelGameManager, 3, LevelGameManager, 9, true, kNone),
    BUILT(Transform, 4, Transform, 2, false, kNone),
    PLACEHOLDER(5, TimeManager, 6, false, kNone),
    BUILT(GlobalGameManager, 6, GlobalGameManager, 9, true, kNone),
    BUILT(Behaviour, 8, Behaviour, 2, true, kIC),
    BUILT(GameManager, 9, GameManager, 0, true, kNone),
    PLACEHOLDER(11, AudioManager, 6, false, kIC),
    PLACEHOLDER(12, ParticleAnimator, 2, false, kIC),
    PLACEHOLDER(13, InputManager, 6, false, kIC),
    PLACEHOLDER(15, EllipsoidParticleEmitter, 88, false, kIC),
    PLACEHOLDER(17, Pipeline, 2, false, kNone),
    BUILT(EditorExtension, 18, EditorExtension, 0, false, kNone),
    PLACEHOLDER(19, Physics2DSettings, 6, false, kIC),
    PLACEHOLDER(20, Camera, 8, false, kIC),
    PLACEHOLDER(21, Material, 130, false, kNone),
    PLACEHOLDER(23, MeshRenderer, 25, false, kI),
    PLACEHOLDER(25, Renderer, 2, true, kIPC),
    PLACEHOLDER(26, ParticleRenderer, 25, false, kNone),
    PLACEHOLDER(27, Texture, 130, true, kNone),
    PLACEHOLDER(28, Texture2D, 27, false, kNone),
    PLACEHOLDER(29, SceneSettings, 3, false, kIC),
    PLACEHOLDER(30, GraphicsSettings, 6, false, kIC),
    PLACEHOLDER(33, MeshFilter, 2, false, kIC),
    PLACEHOLDER(41, OcclusionPortal, 2, false, kNone),
    PLACEHOLDER(43, Mesh, 130, false, kNone),
    PLACEHOLDER(45, Skybox, 8, false, kNone),
    PLACEHOLDER(47, QualitySettings, 6, false, kIC),
    PLACEHOLDER(48, Shader, 49, false, kRowHasCleanup),
    PLACEHOLDER(49, TextAsset, 130, false, kNone),
    PLACEHOLDER(50, Rigidbody2D, 2, false, kIC),
    PLACEHOLDER(53, Collider2D, 8, true, kIC),
    PLACEHOLDER(54, Rigidbody, 2, false, kIC),
    STANDIN(standin::PhysicsManager, 55, PhysicsManager, 6, false, kIC),
    STANDIN(standin::Collider, 56, Collider, 2, true, kIC),
    PLACEHOLDER(57, Joint, 2, true, kNone),
    PLACEHOLDER(58, CircleCollider2D, 53, false, kNone),
    PLACEHOLDER(59, HingeJoint, 57, false, kNone),
    PLACEHOLDER(60, PolygonCollider2D, 69, false, kNone),
    PLACEHOLDER(61, BoxCollider2D, 53, false, kNone),
    PLACEHOLDER(62, PhysicsMaterial2D, 130, false, kNone),
    STANDIN(standin::MeshCollider, 64, MeshCollider, 56, false, kIC),
    STANDIN(standin::BoxCollider, 65, BoxCollider, 56, false, kNone),
    PLACEHOLDER(68, EdgeCollider2D, 53, false, kNone),
    PLACEHOLDER(69, PolygonColliderBase2D, 53, true, kNone),
    PLACEHOLDER(72, ComputeShader, 130, false, kNone),
    PLACEHOLDER(74, AnimationClip, 207, false, kIC),
    PLACEHOLDER(75, ConstantForce, 8, false, kNone),
    PLACEHOLDER(76, WorldParticleCollider, 2, false, kNone),
    BUILT(TagManager, 78, TagManager, 6, false, kNone),
    PLACEHOLDER(81, AudioListener, 180, false, kIC),
    PLACEHOLDER(82, AudioSource, 180, false, kIC),
    PLACEHOLDER(83, AudioClip, 130, false, kIC),
    PLACEHOLDER(84, RenderTexture, 27, false, kNone),
    PLACEHOLDER(87, MeshParticleEmitter, 88, false, kIC),
    PLACEHOLDER(88, ParticleEmitter, 2, true, kIC),
    PLACEHOLDER(89, Cubemap, 28, false, kNone),
    PLACEHOLDER(90, Avatar, 130, false, kNone),
    PLACEHOLDER(91, AnimatorController, 93, false, kIC),
    PLACEHOLDER(92, GUILayer, 8, false, kIC),
    PLACEHOLDER(93, RuntimeAnimatorController, 130, true, kNone),
    PLACEHOLDER(94, ScriptMapper, 6, false, kNone),
    PLACEHOLDER(95, Animator, 8, false, kIC),
    PLACEHOLDER(96, TrailRenderer, 25, false, kI),
    BUILT(DelayedCallManager, 98, DelayedCallManager, 6, false, kNone),
    PLACEHOLDER(102, TextMesh, 2, false, kIC),
    PLACEHOLDER(104, RenderSettings, 3, false, kIPC),
    PLACEHOLDER(108, Light, 8, false, kIC),
    PLACEHOLDER(109, CGProgram, 49, false, kNone),
    PLACEHOLDER(111, Animation, 8, false, kIC),
    PLACEHOLDER(114, MonoBehaviour, 8, false, kIC),
    PLACEHOLDER(115, MonoScript, 49, false, kNone),
    PLACEHOLDER(116, MonoManager, 6, false, kNone),
    PLACEHOLDER(117, Texture3D, 27, false, kNone),
    PLACEHOLDER(119, Projector, 8, false, kIC),
    PLACEHOLDER(120, LineRenderer, 25, false, kI),
    PLACEHOLDER(121, Flare, 130, false, kNone),
    PLACEHOLDER(122, Halo, 8, false, kIC),
    PLACEHOLDER(123, LensFlare, 8, false, kIC),
    PLACEHOLDER(124, FlareLayer, 8, false, kNone),
    PLACEHOLDER(125, HaloLayer, 8, false, kNone),
    STANDIN(standin::NavMeshLayers, 126, NavMeshLayers, 6, false, kNone),
    STANDIN(standin::HaloManager, 127, HaloManager, 3, false, kNone),
    PLACEHOLDER(128, Font, 130, false, kIC),
    PLACEHOLDER(129, PlayerSettings, 6, false, kIPC),
    BUILT(NamedObject, 130, NamedObject, 18, true, kNone),
    PLACEHOLDER(131, GUITexture, 133, false, kIC),
    PLACEHOLDER(132, GUIText, 133, false, kNone),
    PLACEHOLDER(133, GUIElement, 8, true, kNone),
    PLACEHOLDER(134, PhysicMaterial, 130, false, kIC),
    STANDIN(standin::SphereCollider, 135, SphereCollider, 56, false, kNone),
    STANDIN(standin::CapsuleCollider, 136, CapsuleCollider, 56, false, kNone),
    PLACEHOLDER(137, SkinnedMeshRenderer, 25, false, kIC),
    PLACEHOLDER(138, FixedJoint, 57, false, kNone),
    PLACEHOLDER(140, RaycastCollider, 56, false, kIC),
    PLACEHOLDER(141, BuildSettings, 6, false, kNone),
    PLACEHOLDER(142, AssetBundle, 130, false, kNone),
    PLACEHOLDER(143, CharacterController, 56, false, kIC),
    PLACEHOLDER(144, CharacterJoint, 57, false, kNone),
    PLACEHOLDER(145, SpringJoint, 57, false, kNone),
    PLACEHOLDER(146, WheelCollider, 56, false, kIC),
    PLACEHOLDER(147, ResourceManager, 6, false, kNone),
    PLACEHOLDER(148, NetworkView, 8, false, kIC),
    PLACEHOLDER(149, NetworkManager, 6, false, kIC),
    PLACEHOLDER(150, PreloadData, 130, false, kNone),
    PLACEHOLDER(153, ConfigurableJoint, 57, false, kIC),
    PLACEHOLDER(154, TerrainCollider, 56, false, kIC),
    PLACEHOLDER(155, MasterServerInterface, 6, false, kNone),
    PLACEHOLDER(156, TerrainData, 130, false, kIC),
    PLACEHOLDER(157, LightmapSettings, 3, false, kNone),
    PLACEHOLDER(158, WebCamTexture, 27, false, kNone),
    PLACEHOLDER(160, InteractiveCloth, 183, false, kNone),
    PLACEHOLDER(161, ClothRenderer, 25, false, kNone),
    PLACEHOLDER(163, SkinnedCloth, 183, false, kNone),
    PLACEHOLDER(164, AudioReverbFilter, 181, false, kNone),
    PLACEHOLDER(165, AudioHighPassFilter, 181, false, kNone),
    PLACEHOLDER(166, AudioChorusFilter, 181, false, kNone),
    PLACEHOLDER(167, AudioReverbZone, 8, false, kNone),
    PLACEHOLDER(168, AudioEchoFilter, 181, false, kNone),
    PLACEHOLDER(169, AudioLowPassFilter, 181, false, kNone),
    PLACEHOLDER(170, AudioDistortionFilter, 181, false, kNone),
    PLACEHOLDER(171, SparseTexture, 27, false, kNone),
    PLACEHOLDER(180, AudioBehaviour, 8, true, kNone),
    PLACEHOLDER(181, AudioFilter, 8, true, kNone),
    PLACEHOLDER(182, WindZone, 8, false, kNone),
    PLACEHOLDER(183, Cloth, 8, true, kIC),
    PLACEHOLDER(184, SubstanceArchive, 130, false, kIPC),
    PLACEHOLDER(185, ProceduralMaterial, 21, false, kNone),
    PLACEHOLDER(186, ProceduralTexture, 27, false, kNone),
    PLACEHOLDER(191, OffMeshLink, 8, false, kNone),
    PLACEHOLDER(192, OcclusionArea, 2, false, kIC),
    PLACEHOLDER(193, Tree, 2, false, kIC),
    PLACEHOLDER(194, NavMesh, 130, false, kNone),
    PLACEHOLDER(195, NavMeshAgent, 8, false, kIC),
    STANDIN(standin::NavMeshSettings, 196, NavMeshSettings, 3, false, kIC),
    PLACEHOLDER(197, LightProbes, 130, false, kIC),
    PLACEHOLDER(198, ParticleSystem, 2, false, kIC),
    PLACEHOLDER(199, ParticleSystemRenderer, 25, false, kI),
    PLACEHOLDER(205, LODGroup, 2, false, kIC),
    PLACEHOLDER(207, Motion, 130, true, kNone),
    PLACEHOLDER(208, NavMeshObstacle, 8, false, kIC),
    PLACEHOLDER(212, SpriteRenderer, 25, false, kIC),
    PLACEHOLDER(213, Sprite, 130, false, kNone),
    PLACEHOLDER(220, LightProbeGroup, 8, false, kNone),
    PLACEHOLDER(221, AnimatorOverrideController, 93, false, kIC),
    PLACEHOLDER(222, CanvasRenderer, 2, false, kIC),
    PLACEHOLDER(223, Canvas, 8, false, kIC),
    PLACEHOLDER(224, RectTransform, 4, false, kIC),
    PLACEHOLDER(225, CanvasGroup, 8, false, kIC),
    PLACEHOLDER(229, AnchoredJoint2D, 230, true, kNone),
    PLACEHOLDER(230, Joint2D, 8, true, kNone),
    PLACEHOLDER(231, SpringJoint2D, 229, false, kNone),
    PLACEHOLDER(232, DistanceJoint2D, 229, false, kNone),
    PLACEHOLDER(233, HingeJoint2D, 229, false, kNone),
    PLACEHOLDER(234, SliderJoint2D, 229, false, kNone),
    PLACEHOLDER(235, WheelJoint2D, 229, false, kNone),
};

#undef PLACEHOLDER
#undef BUILT
#undef STANDIN

constexpr int kRegisteredClassCount = int(sizeof(kRegisteredClasses) / sizeof(kRegisteredClasses[0]));
// Adding or dropping a row stops the build until this number is changed with it.
static_assert(kRegisteredClassCount == 158, "the class table holds every registered class");

// Row index by class id, -1 for ids no class has.
struct RowIndex
{
    // A short holds every row number of the table and still leaves -1 free as the marker for no
    // row.
    short index[kClassIDRangeCount];
    RowIndex()
    {
        // The array starts without values, so every slot is marked first. Otherwise an id without
        // a row, such as 7 or 10, would lead to an arbitrary row.
        for (short& value : index)
            value = -1;
        // Row numbers and ids drift apart at the gaps: Behaviour has id 8 but is row 7, because no
        // class has id 7.
        for (int i = 0; i < kRegisteredClassCount; ++i)
            index[kRegisteredClasses[i].classID] = static_cast<short>(i);
    }
};

const RowIndex& GetRowIndex()
{
    // Filled on the first call, so a caller running during another file's static initialisation
    // does not meet an unfilled index. The language runs this initialisation once, even if several
    // threads arrive together.
    static const RowIndex s_Index;
    return s_Index;
}

// One register callback per class id: the callbacks table takes plain functions.
template <int ID> void RegisterRow()
{
    // The id is part of the function's type, so a callback without parameters still knows its
    // class: RegisterRow<4> registers Transform.
    RegisterClassFromTable(ID);
}

template <int... IDs>
constexpr std::array<ClassCallbackFunction, sizeof...(IDs)>
MakeRowRegistrars(std::integer_sequence<int, IDs...>)
{
    // The pack expands in sequence order, so element n is the address of RegisterRow for id n.
    return {{&RegisterRow<IDs>...}};
}

// Covers the whole id range rather than just the table's ids, so a class id indexes it directly.
// The registrar of an id without a row does nothing, because RegisterClassFromTable returns when
// it finds no row. Raising kClassIDRangeCount instantiates one more function per added id.
constexpr std::array<ClassCallbackFunction, kClassIDRangeCount> kRowRegistrars =
    MakeRowRegistrars(std::make_integer_sequence<int, kClassIDRangeCount>());

// Describers attached by libraries above the object model, by class id.
BuiltClassInfoFunction& AttachedDescriber(int classID)
{
    // Null slots mean that nothing is attached. Being local to the function, the array is ready
    // even for a library that attaches during static initialisation. The slot is returned by
    // reference, so AttachBuiltClass writes the same entry that DescribeRow reads. The id must be
    // within the range; both callers pass one that has a row.
    static BuiltClassInfoFunction s_Attached[kClassIDRangeCount] = {};
    return s_Attached[classID];
}

// A built row's type must agree with its row; otherwise the row stays a placeholder.
bool DescribeRow(const RegisteredClassRow& row, BuiltClassInfo& info)
{
    info = BuiltClassInfo();
    BuiltClassInfoFunction describe = row.built != nullptr ? row.built : AttachedDescriber(row.classID);
    if (describe == nullptr)
        describe = row.standIn;
    if (describe == nullptr)
        return false;
    describe(info);
    // Catches a describer attached under the wrong id and a type whose declaration no longer
    // agrees with the table. Id, name and abstractness must all match; the null test has to
    // precede the comparison that builds a string from the name. The base id and the flags are not
    // compared.
    if (info.classID != row.classID || info.typeName == nullptr || core::string(info.typeName) != row.name ||
        info.typeIsAbstract != row.isAbstract)
    {
        const std::string message =
            FormatString("Class %s (%d) does not match its registered class row", row.name, row.classID);
        VELTO_LOG_ERROR(message.c_str());
        // Wipes what the describer filled in. Both callers ignore the return value and use info as
        // it stands, so a leftover factory or callback would otherwise be registered for the wrong
        // class.
        info = BuiltClassInfo();
        return false;
    }
    return true;
}
} // namespace

const RegisteredClassRow* GetRegisteredClassRows(int& count)
{
    // This is the number of rows, not the size of the id range: walk the rows by position and use
    // FindRegisteredClassRow to go by id.
    count = kRegisteredClassCount;
    return kRegisteredClasses;
}

const RegisteredClassRow* FindRegisteredClassRow(int classID)
{
    // The range is tested before the index is read, so any integer may be passed; the root's base
    // id of -1 gives null.
    if (classID < 0 || classID >= kClassIDRangeCount)
        return nullptr;
    const int index = GetRowIndex().index[classID];
    return index >= 0 ? &kRegisteredClasses[index] : nullptr;
}

void AttachBuiltClass(int classID, BuiltClassInfoFunction describe)
{
    const RegisteredClassRow* row = FindRegisteredClassRow(classID);
    if (row == nullptr || row->built != nullptr)
    {
        const std::string message = FormatString("Class id %d has no placeholder row to attach to", classID);
        VELTO_LOG_ERROR(message.c_str());
        return;
    }
    AttachedDescriber(classID) = describe;
}

void RegisterClassFromTable(int classID)
{
    const RegisteredClassRow* row = FindRegisteredClassRow(classID);
    // A class may be reached both through its own registrar and as the base of another, so a
    // repeated call must change nothing.
    if (row == nullptr || Object::FindClassInfo(classID) != nullptr)
        return;
    // The base goes in first, and the recursion climbs until it meets a registered class or the
    // root, whose base id is -1. Starting from nothing, BoxCollider (65) registers 0, 18, 2, 56
    // and then 65. The base ids must not form a cycle, or this would not end.
    if (row->baseClassID >= 0 && Object::FindClassInfo(row->baseClassID) == nullptr)
        RegisterClassFromTable(row->baseClassID);
    BuiltClassInfo info;
    // The result can be ignored: on failure info is empty, and the class is still registered under
    // its id, name and base, which is what a placeholder needs.
    DescribeRow(*row, info);
    // An abstract row is given no factory even if its type describes one.
    Object::RegisterClassInfo(row->classID, row->baseClassID, row->name, info.nativeSize,
                              row->isAbstract ? nullptr : info.factory, row->isAbstract);
}

// Pairs each class's registrar with the callbacks of its described type. The describers run during
// this walk, so a library's callbacks are passed on only if it attached beforehand.
void RegisterAllClassCallbacks()
{
    for (const RegisteredClassRow& row : kRegisteredClasses)
    {
        // Object has no row of its own: the first registrar that needs it registers it.
        if (row.classID == kClassIDObject)
            continue;
        BuiltClassInfo info;
        DescribeRow(row, info);
        // The registrar is picked by class id, not by row position: Behaviour is row 7 but takes
        // entry 8. A placeholder passes its registrar as well, with the callbacks of an empty
        // info, so its id and name can still be registered.
        RegisterClassCallbacks(row.classID, kRowRegistrars[row.classID], info.initialize, info.postInitialize,
                               info.cleanup);
    }
}
