// The legacy component's curve identities and their table, reference fields, the active-state
// cache against the general blending path, the compiled clip's summary and the network records.
#include "tests/animation/AnimationTestSupport.h"

#include <cstring>
#include <string>

#include "Runtime/animation/AnimationStateNetworkProvider.h"
#include "Runtime/animation/AnimatorOverrideController.h"
#include "Runtime/animation/GenericAnimationBinding.h"
#include "Runtime/animation/LegacyCurveBinder.h"
#include "Runtime/camera/lighting/Projector.h"
#include "Runtime/player/ModuleInterfaces.h"
#include "Runtime/serialize/GenerateTypeTree.h"
#include "Runtime/sprites/SpriteRenderer.h"

using namespace animation_test;

namespace
{
float X(Velto::GameObject& gameObject)
{
    return gameObject.GetTransform()->GetLocalPosition().x;
}

// The hash is a separate step after construction, so identities made here are ready for Insert and
// Find.
CurveID Identity(const char* path, int classID, const char* attribute, MonoScript* script = nullptr)
{
    CurveID id(path, classID, attribute, script, 0);
    id.CalculateHash();
    return id;
}
} // namespace

TEST(CurveIDTest, HashesIgnoreClassAndScriptAndAvoidTheReservedValues)
{
    // h = (h << 4) + c per byte, folded at the top nibble: "a" is 97, "ab" is 97 * 16 + 98.
    EXPECT_EQ(97u ^ 4u ^ (97u * 16u + 98u), Identity("a", 4, "ab").hash);
    // The script pointer is a made-up address. It serves as a value to compare and must not be
    // followed.
    EXPECT_EQ(Identity("a", 4, "ab").hash, Identity("a", 114, "ab", reinterpret_cast<MonoScript*>(16)).hash);
    // Long strings keep the hash within 28 bits.
    EXPECT_EQ(0u, Identity("", 4, "abcdefghijklmnopqrstuvwxyz0123456789").hash & 0xF0000000u);
    // The empty path and an attribute hashing to 4 would give 0, the empty bucket's mark.
    EXPECT_EQ(2u, Identity("", 4, "\x04").hash);
    // 4 ^ 5 gives 1, which is moved to 2 just as 0 is.
    EXPECT_EQ(2u, Identity("", 4, "\x05").hash);
}

TEST(CurveIDTest, TheTableNumbersIdentitiesOnceAndKeepsIndicesAcrossGrowth)
{
    CurveIDTable table;
    // An empty table already has its full starting set of buckets, and the growth check below
    // counts from this size.
    EXPECT_EQ(4096, table.GetBucketCount());
    EXPECT_EQ(0, table.Insert(Identity("", 4, "m_LocalPosition")));
    // A repeated identity gets its first index back and uses up no number, so the next new one is
    // 1.
    EXPECT_EQ(0, table.Insert(Identity("", 4, "m_LocalPosition")));
    // Equal hashes, different scripts or classes: separate entries.
    MonoScript* scriptA = reinterpret_cast<MonoScript*>(16);
    MonoScript* scriptB = reinterpret_cast<MonoScript*>(32);
    EXPECT_EQ(1, table.Insert(Identity("Arm", 114, "speed", scriptA)));
    EXPECT_EQ(2, table.Insert(Identity("Arm", 114, "speed", scriptB)));
    EXPECT_EQ(3, table.Insert(Identity("Arm", 23, "speed")));
    EXPECT_EQ(1, table.Find(Identity("Arm", 114, "speed", scriptA)));
    // A failed Find adds nothing: the next new identity below still gets index 4.
    EXPECT_EQ(-1, table.Find(Identity("Leg", 114, "speed", scriptA)));

    // Past 2048 entries the buckets double; every identity keeps its index.
    std::vector<std::string> names;
    // All names are built before a character pointer is taken from them. Growing the vector moves
    // the strings, so pointers taken during this loop could dangle if the table kept them.
    for (int i = 0; i < 3000; ++i)
        names.push_back("Bone" + std::to_string(i));
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(4 + i, table.Insert(Identity(names[size_t(i)].c_str(), 4, "m_LocalRotation")));
    // 3004 entries are past half of 4096 but short of half of 8192, so the table has doubled
    // exactly once.
    EXPECT_EQ(8192, table.GetBucketCount());
    EXPECT_EQ(3004, table.GetSize());
    // Sampling one name in seven reaches entries inserted both before and after the growth, which
    // have all been placed anew among 8192 buckets.
    for (int i = 0; i < 3000; i += 7)
        EXPECT_EQ(4 + i, table.Find(Identity(names[size_t(i)].c_str(), 4, "m_LocalRotation")));
    // An identity that shares its hash with two others must also survive the move to the larger
    // table.
    EXPECT_EQ(3, table.Find(Identity("Arm", 23, "speed")));
}

TEST_F(AnimationTest, ReferenceFieldsBindAsMaterialAndSpriteKindsAndTakeNoFloats)
{
    struct Case
    {
        int classID;
        const char* attribute;
        // kUnbound here means that the bind itself is expected to fail.
        int kind;
    };
    const Case cases[] = {
        {kClassIDProjector, "m_Material", BoundAnimationCurve::kMaterialReference},
        {kClassIDSpriteRenderer, "m_Sprite", BoundAnimationCurve::kSpriteReference},
        {kClassIDProjector, "m_NearClipPlane", BoundAnimationCurve::kFloatField},
        {kClassIDProjector, "m_IgnoreLayers", BoundAnimationCurve::kUnbound},
    };
    for (const Case& c : cases)
    {
        Velto::GameObject& gameObject = MakeObject("Target");
        core::string error;
        Object* component = AddComponent(gameObject, c.classID, nullptr, &error);
        ASSERT_NE(nullptr, component) << error.c_str();
        BoundAnimationCurve bound;
        // The empty path names the object of the given transform itself, so no child look-up is
        // involved.
        const bool didBind =
            BindAnimationCurve(*gameObject.GetTransform(), "", c.classID, 0, c.attribute, bound);
        EXPECT_EQ(c.kind != BoundAnimationCurve::kUnbound, didBind) << c.attribute;
        EXPECT_EQ(c.kind, bound.kind) << c.attribute;
        // A failed bind leaves no pointer or target worth checking.
        if (c.kind == BoundAnimationCurve::kUnbound)
            continue;
        // The pointer is the field's place inside the component.
        const uint8_t* at = static_cast<const uint8_t*>(bound.value);
        const uint8_t* base = reinterpret_cast<const uint8_t*>(component);
        const ClassRegistryEntry* info = Object::FindClassInfo(c.classID);
        ASSERT_NE(nullptr, info);
        // The range is half open: a pointer at base + nativeSize would already lie behind the
        // component.
        EXPECT_TRUE(at >= base && at < base + info->nativeSize) << c.attribute;
        EXPECT_EQ(component, bound.target);
        if (c.kind != BoundAnimationCurve::kFloatField)
        {
            // A reference field holds no float, so the write has to be refused rather than put
            // float bits over the reference.
            EXPECT_FALSE(SetBoundCurveFloatValue(bound, 1.0F)) << c.attribute;
        }
    }
}

TEST_F(AnimationTest, TheActiveStateCacheAndTheGeneralPathBlendAlike)
{
    // Clip i holds x at i: equal weights in one layer give the mean, up to 32 states through the
    // cache and beyond that through the general path.
    for (int stateCount : {2, 32, 33})
    {
        Velto::GameObject& gameObject = MakeObject("Crowd");
        std::vector<AnimationClip*> clips;
        float sum = 0.0F;
        for (int i = 0; i < stateCount; ++i)
        {
            // Starting at 100 keeps the numbers at three digits, so sorting the names as text also
            // sorts them by number.
            const std::string name = "Clip" + std::to_string(100 + i);
            // Start and end are the same x, so the pose does not depend on the state's time.
            AnimationClip& clip = MakeMoveClip(name.c_str(), 1.0F, float(i), float(i));
            clips.push_back(&clip);
            sum += float(i);
        }
        Animation& animation = MakeAnimation(gameObject, clips);
        for (int i = 0; i < stateCount; ++i)
        {
            AnimationState* state = animation.GetStateAtIndex(i);
            state->SetEnabled(true);
            state->SetWeight(1.0F);
        }
        animation.SampleIfNeeded();
        // The means are 1 / 2 = 0.5 for two states, 496 / 32 = 15.5 for 32 and 528 / 33 = 16 for
        // 33.
        EXPECT_NEAR(sum / float(stateCount), X(gameObject), 1e-3F) << stateCount;
        // Above the limit the cache stays empty, which shows that the general path made this pose.
        EXPECT_EQ(stateCount > 32 ? 0 : stateCount, animation.GetActiveCacheCount());

        // Disabling one state changes the cache and its masks: the rest share the property.
        AnimationState* last = animation.GetState(("Clip" + std::to_string(100 + stateCount - 1)).c_str());
        last->SetEnabled(false);
        animation.SampleIfNeeded();
        // The last clip held x at stateCount - 1, so that much leaves the sum. With 33 states,
        // (528 - 32) / 32 = 15.5.
        const float rest = sum - float(stateCount - 1);
        EXPECT_NEAR(rest / float(stateCount - 1), X(gameObject), 1e-3F) << stateCount;
        // Starting from 33 states, this step brings the count down to 32, so the component has to
        // change over from the general path to the cache.
        EXPECT_EQ(stateCount - 1, animation.GetActiveCacheCount());
    }
}

TEST_F(AnimationTest, CachedMasksFollowWhichStatesAnimateEachCurve)
{
    // A animates x and a child's x, B only the root: the child's curve has a mask of A alone.
    Velto::GameObject& root = MakeObject("Root");
    Velto::GameObject& child = MakeObject("Hand");
    // The curve's path "Hand" is resolved from the root by the child's name, so the parent has to
    // be set before sampling.
    child.GetTransform()->SetParent(root.GetTransform(), kSetParentKeepLocalValues);
    AnimationClip& a = MakeMoveClip("A", 1.0F, 4.0F, 4.0F);
    Vector3Curve hand;
    hand.path = "Hand";
    hand.curve = LinearVector(0.0F, Vector3f(8, 0, 0), 1.0F, Vector3f(8, 0, 0));
    a.GetPositionCurves().push_back(hand);
    // The curve was pushed straight into the clip's list, so the clip has to be told about the
    // change before it is used.
    a.ClipWasModified(true);
    AnimationClip& b = MakeMoveClip("B", 1.0F, 0.0F, 0.0F);
    Animation& animation = MakeAnimation(root, {&a, &b});
    for (const char* name : {"A", "B"})
    {
        animation.GetState(name)->SetEnabled(true);
        animation.GetState(name)->SetWeight(1.0F);
    }
    animation.SampleIfNeeded();
    // Both clips drive the root's x, giving (4 + 0) / 2 = 2. The hand's curve is driven by A alone
    // and gets the full 8: B's weight must not halve it to 4.
    EXPECT_NEAR(2.0F, X(root), 1e-4F);
    EXPECT_NEAR(8.0F, X(child), 1e-4F);
    std::vector<uint32_t> masks;
    for (const BoundAnimationCurve& bound : animation.GetBoundCurves())
        masks.push_back(bound.stateMask);
    // The order in which curves were bound is not part of the check, so the masks are sorted
    // before comparing.
    std::sort(masks.begin(), masks.end());
    // States sort by name descending: B is cache slot 0, A slot 1.
    EXPECT_EQ((std::vector<uint32_t>{2u, 3u}), masks);
    EXPECT_EQ(1, animation.GetAffectedChangeMask());
}

TEST_F(AnimationTest, TheMuscleClipSummaryCountsBindingsByKind)
{
    AnimationClip& clip = MakeClip("Compiled");
    clip.SetAnimationType(AnimationClip::kGeneric);
    struct Binding
    {
        int classID;
        uint32_t attribute;
        int customType;
        int isPPtr;
    };
    // Attributes 1, 2 and 3 on a Transform count as position, rotation and scale. The two equal
    // entries with attribute 2 count separately, since the summary counts bindings and not
    // distinct properties.
    const Binding bindings[] = {
        {kClassIDTransform, 1, 0, 0}, {kClassIDTransform, 2, 0, 0},     {kClassIDTransform, 2, 0, 0},
        {kClassIDTransform, 3, 0, 0}, {kClassIDTransform, 9, 0, 0},     {kClassIDAnimator, 5, 8, 0},
        {kClassIDAnimator, 5, 7, 0},  {kClassIDMonoBehaviour, 7, 0, 1}, {kClassIDRenderer, 3, 21, 0},
    };
    for (const Binding& b : bindings)
    {
        ClipGenericBinding binding;
        binding.classID = uint16_t(b.classID);
        binding.attribute = b.attribute;
        binding.customType = uint8_t(b.customType);
        binding.isPPtrCurve = uint8_t(b.isPPtr);
        clip.GetBindingConstant().genericBindings.push_back(binding);
    }
    MuscleClipInfo info;
    clip.GetMuscleClipInfo(info);
    // The nine bindings are already in place, yet the total is 0: the summary depends on the
    // compiled clip and not on the binding list alone.
    EXPECT_EQ(0u, info.totalCurves); // no compiled clip yet

    // Any transfer makes the compiled clip's storage.
    TypeTree tree;
    GenerateTypeTree(clip, tree);
    clip.SetMuscleClipSize(512);
    std::unique_ptr<ClipMuscleConstant> muscle(new ClipMuscleConstant());
    // Three constant values, four dense curves and five streamed ones are distinct numbers, so
    // swapped counters would show in the last three words.
    muscle->m_Clip.data.m_ConstantClip.data.assign(3, 0.0F);
    muscle->m_Clip.data.m_DenseClip.m_CurveCount = 4;
    muscle->m_Clip.data.m_StreamedClip.curveCount = 5;
    // The storage is written through this pointer next, so the test has to stop here if it is
    // null.
    ASSERT_NE(nullptr, clip.GetMuscleClipStorage());
    *clip.GetMuscleClipStorage() = *muscle;
    clip.GetMuscleClipInfo(info);
    const uint32_t words[] = {info.muscleClipSize, info.positionCurves, info.rotationCurves, info.scaleCurves,
                              info.muscleCurves,   info.genericCurves,  info.pptrCurves,     info.totalCurves,
                              info.constantCurves, info.denseCurves,    info.streamedCurves};
    // The six counts by kind, 1 + 2 + 1 + 1 + 2 + 1, add up to 8 while the total is 9: at least
    // one binding counts towards the total alone.
    const uint32_t expected[] = {512, 1, 2, 1, 1, 2, 1, 9, 3, 4, 5};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(expected[i], words[i]) << "word " << i;
}

TEST_F(AnimationTest, NetworkRecordsCarryEachStatesFlagWeightAndTime)
{
    Velto::GameObject& sender = MakeObject("Sender");
    Velto::GameObject& receiver = MakeObject("Receiver");
    AnimationClip& walk = MakeMoveClip("Walk", 2.0F);
    AnimationClip& run = MakeMoveClip("Run", 2.0F);
    // Both components get the same clips, so index i stands for the same state on either side. The
    // loop below confirms this by comparing names.
    Animation& from = MakeAnimation(sender, {&walk, &run});
    Animation& to = MakeAnimation(receiver, {&walk, &run});
    // Run is left at its defaults, so the records carry one changed state and one untouched one.
    from.GetState("Walk")->SetEnabled(true);
    from.GetState("Walk")->SetWeight(0.25F);
    from.GetState("Walk")->SetTime(1.5F);

    AnimationStateNetworkProvider provider;
    ASSERT_EQ(2, provider.GetNetworkAnimationStateCount(from));
    static_assert(sizeof(AnimationStateNetworkRecord) == 12, "the record's wire size");
    AnimationStateNetworkRecord records[3];
    // The fill marks bytes that were not written. It must survive in the third record and must be
    // gone from the padding of the first two.
    std::memset(records, 0xAB, sizeof(records));
    provider.RetrieveNetworkAnimationState(from, records, 3);
    // A count above the states writes only what there is.
    EXPECT_EQ(0xAB, records[2].enabled);
    provider.SetNetworkAnimationState(to, records, 2);
    for (int i = 0; i < 2; ++i)
    {
        AnimationState* a = from.GetStateAtIndex(i);
        AnimationState* b = to.GetStateAtIndex(i);
        EXPECT_EQ(a->GetName(), b->GetName());
        EXPECT_EQ(a->GetEnabled(), b->GetEnabled());
        // Exact comparison is right here: 0.25 and 1.5 have exact float values, and the records
        // are expected to carry them unrounded.
        EXPECT_EQ(a->GetWeight(), b->GetWeight());
        EXPECT_EQ(a->GetTime(), b->GetTime());
        // The OR is 0 only if all three padding bytes are 0, so no leftover memory travels with a
        // record.
        EXPECT_EQ(0, records[i].padding[0] | records[i].padding[1] | records[i].padding[2]);
    }
    // The loop compares the two sides with each other and would also pass if both were still at
    // their defaults. These checks pin the receiver to the values set on the sender.
    EXPECT_TRUE(to.GetState("Walk")->GetEnabled());
    EXPECT_EQ(1.5F, to.GetState("Walk")->GetTime());
}

TEST_F(AnimationTest, ThePlayersStartUpPublishesTheNetworkProvider)
{
    // The class initialisation under the host the player's registration installed.
    ASSERT_NE(nullptr, PlayerHost());
    SetAnimationHost(PlayerHost());
    // A provider published by an earlier initialisation is withdrawn first. Otherwise the non-null
    // check further down could pass without InitializeClass having done anything.
    Animation::CleanupClass();
    EXPECT_EQ(nullptr, GetIAnimationStateNetworkProvider());
    Animation::InitializeClass();
    EXPECT_NE(nullptr, GetIAnimationStateNetworkProvider());
    // The cast brings the concrete provider to the interface type, so that both sides compare as
    // the same base pointer.
    EXPECT_EQ(static_cast<IAnimationStateNetworkProvider*>(GetAnimationStateNetworkProvider()),
              GetIAnimationStateNetworkProvider());
    Animation::CleanupClass();
    EXPECT_EQ(nullptr, GetIAnimationStateNetworkProvider());
    // The test host goes back before the class is initialised again, and the event recorder is set
    // last. Later tests rely on all three.
    SetAnimationHost(&TestHost());
    Animation::InitializeClass();
    SetAnimationEventDispatch(&RecordEvent);
}

namespace
{
// Stands for the state-machine controller: a fixed list of clips.
class ListedClipsController : public AnimatorOverrideController
{
public:
    // The test constructs this object directly instead of through CreateByClassID, so it gets its
    // instance ID here.
    ListedClipsController() : AnimatorOverrideController(kMemBaseObject, kCreateObjectDefault)
    {
        Object::AssignNewInstanceID(this);
    }
    // The object leaves the ID map before its memory goes, so a later look-up by ID cannot return
    // a dead controller.
    ~ListedClipsController() override { Object::DetachFromIdMap(this); }
    Clips ListAnimationClips() const override { return clips; }
    // Lets the test announce a change of the controller without altering its clips.
    void Changed() { NotifyObjectUsers(); }
    Clips clips;
};

// Clips are compared by instance ID, so a null entry simply shows as 0 and no clip needs to be
// dereferenced.
std::vector<int> IDs(const RuntimeAnimatorController::Clips& clips)
{
    std::vector<int> ids;
    for (const PPtr<AnimationClip>& clip : clips)
        ids.push_back(clip.GetInstanceID());
    return ids;
}
} // namespace

TEST_F(AnimationTest, OverrideControllersReplaceTheOverriddenControllersClipsByName)
{
    AnimationClip& walk = MakeClip("walk");
    AnimationClip& run = MakeClip("run");
    AnimationClip& sneak = MakeClip("sneak");
    AnimationClip& sprint = MakeClip("sprint");
    ListedClipsController base;
    base.clips = {PPtr<AnimationClip>(&walk), PPtr<AnimationClip>(&run)};
    AnimatorOverrideController* override =
        static_cast<AnimatorOverrideController*>(Object::CreateByClassID(kClassIDAnimatorOverrideController));
    ASSERT_NE(nullptr, override);
    m_Objects.push_back(override->GetInstanceID());
    override->Reset();
    override->OnLoaded(4);
    override->SetAnimatorController(&base);
    // Setting the controller registers the override as a user of the base, which is how changes of
    // the base reach it.
    EXPECT_EQ(1, base.GetObjectUserCount());

    EXPECT_EQ(nullptr, override->GetClipByName("walk", true)); // no pair yet
    EXPECT_EQ(nullptr, override->GetClipByName("fly", true));
    override->SetClipByName("walk", &sneak);
    override->SetClipByName("fly", &sprint); // no such original: nothing recorded
    EXPECT_EQ(1u, override->GetClipPairs().size());
    EXPECT_EQ(&sneak, override->GetClipByName("walk", true));
    EXPECT_EQ(&sneak, override->GetClipByName("walk", false));
    // "run" has no pair yet, so its own clip stands in its place in the list.
    EXPECT_EQ((std::vector<int>{sneak.GetInstanceID(), run.GetInstanceID()}),
              IDs(override->GetOverrideClips()));
    EXPECT_EQ((std::vector<int>{walk.GetInstanceID(), run.GetInstanceID()}),
              IDs(override->GetOriginalClips()));

    // A second override of the same original replaces the first; a null one is kept as stored but
    // plays the original.
    override->SetClipByName("walk", &sprint);
    EXPECT_EQ(1u, override->GetClipPairs().size());
    override->SetClipByName("run", nullptr);
    // The flag decides what a stored null override yields: false gives the null itself, true gives
    // the original. Without any pair, as checked at first for "walk", even true gives null.
    EXPECT_EQ(nullptr, override->GetClipByName("run", false));
    EXPECT_EQ(&run, override->GetClipByName("run", true));
    EXPECT_EQ((std::vector<int>{sprint.GetInstanceID(), run.GetInstanceID()}),
              IDs(override->ListAnimationClips()));
    // The null override of "run" shows as 0 here, while ListAnimationClips resolves it to the
    // original. Before the pair existed, this same list held run's own ID.
    EXPECT_EQ((std::vector<int>{sprint.GetInstanceID(), 0}), IDs(override->GetOverrideClips()));

    // An override of the override starts from its effective clips; users hear of changes below.
    AnimatorOverrideController* outer =
        static_cast<AnimatorOverrideController*>(Object::CreateByClassID(kClassIDAnimatorOverrideController));
    m_Objects.push_back(outer->GetInstanceID());
    outer->Reset();
    outer->SetAnimatorController(override);
    EXPECT_EQ((std::vector<int>{sprint.GetInstanceID(), run.GetInstanceID()}),
              IDs(outer->GetOriginalClips()));
    // A lambda without captures can use a static local. It is set to 0 separately because the
    // initialisation of a static would not run again on a repeated run.
    static int s_Told;
    s_Told = 0;
    outer->AddObjectUser(&walk, [](Object*, RuntimeAnimatorController*) { ++s_Told; });
    base.Changed();
    // The change passes from base to the inner override and on to outer, whose callback must run
    // once and not once per level.
    EXPECT_EQ(1, s_Told);
    outer->RemoveObjectUser(&walk);

    // A chain that comes back to itself has no originals, and a change goes round it once.
    override->SetAnimatorController(outer);
    EXPECT_TRUE(outer->GetOriginalClips().empty());
    base.Changed();
    // The null controller breaks the ring. The base is a local that dies with this body while the
    // overrides are still listed in m_Objects, so it must have no registered user left.
    override->SetAnimatorController(nullptr);
    EXPECT_EQ(0, base.GetObjectUserCount());
}

TEST_F(AnimationTest, FieldLayoutsAreKeptPerClassOfTheTargetNotOfTheCurve)
{
    // A curve naming Renderer meets a TrailRenderer first and a MeshRenderer next: the trail's own
    // field must not be found, at the trail's offset, inside the mesh renderer.
    Velto::GameObject& trailObject = MakeObject("Trail");
    Velto::GameObject& meshObject = MakeObject("Mesh");
    core::string error;
    ASSERT_NE(nullptr, AddComponent(trailObject, kClassIDTrailRenderer, nullptr, &error)) << error.c_str();
    ASSERT_NE(nullptr, AddComponent(meshObject, kClassIDMeshRenderer, nullptr, &error)) << error.c_str();
    // Both layout caches are emptied so that the trail renderer is certain to be the first to fill
    // them. With an entry left from another test, the order under test would be lost.
    GetLegacyCurveBinder().Clear();
    ClearGenericBindingTables();

    BoundAnimationCurve curve;
    EXPECT_TRUE(
        BindAnimationCurve(*trailObject.GetTransform(), "", kClassIDRenderer, 0, "m_StartWidth", curve));
    // The same result object is reused on purpose: it still holds the trail's binding, and the
    // failed bind has to reset its kind to 0.
    EXPECT_FALSE(
        BindAnimationCurve(*meshObject.GetTransform(), "", kClassIDRenderer, 0, "m_StartWidth", curve));
    EXPECT_EQ(0, curve.kind);

    ClipGenericBinding binding;
    binding.classID = kClassIDRenderer;
    // A generic binding names its field by the CRC of the name. The second argument is the length
    // without the terminating zero, 12 here and 9 for "m_Enabled".
    binding.attribute = AnimationCRC32("m_StartWidth", 12);
    BoundValue value;
    EXPECT_EQ(100002, BindGenericFloatValue(binding, *trailObject.GetTransform(), value));
    // -1 reports that the field was not found. Reusing the trail's layout would give a pointer
    // into unrelated memory of the mesh renderer.
    EXPECT_EQ(-1, BindGenericFloatValue(binding, *meshObject.GetTransform(), value));
    // A field both classes share still binds on each, at each one's own place.
    binding.attribute = AnimationCRC32("m_Enabled", 9);
    EXPECT_EQ(100001, BindGenericFloatValue(binding, *meshObject.GetTransform(), value));
    // Looking up by the base class Renderer finds the mesh renderer, and the bound target must be
    // that very component.
    EXPECT_EQ(meshObject.FindComponentOfClass(kClassIDRenderer), value.target);
}
