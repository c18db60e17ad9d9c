// The compiled controller: its stream (order, padding, shared counts, default records), the type
// tree, bounded reads of damaged data and the index checks at load.
#include "tests/animator/AnimatorTestSupport.h"

#include <functional>
#include <initializer_list>
#include <iterator>

#include "Runtime/animator/ControllerConstant.h"
#include "Runtime/core/transfer/TypeTree.h"
#include "Runtime/core/transfer/TypeTreeTransfer.h"

using namespace animator_test;
using namespace tarvel;

namespace
{
// Little-endian stream bytes written by hand.
struct Stream
{
    // Only Byte and Align can leave or fix an uneven length, so callers that add single bytes must
    // call Align before the next word.
    std::vector<uint8_t> bytes;
    Stream& U32(uint32_t v)
    {
        // The lowest byte goes first whatever the host's byte order, so 0x1234 becomes 34 12 00
        // 00.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    Stream& F32(float v)
    {
        // The bits are copied rather than converted, so 1.0F goes in as 0x3F800000 and not as the
        // integer 1.
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return U32(bits);
    }
    Stream& Byte(uint8_t v)
    {
        bytes.push_back(v);
        return *this;
    }
    Stream& Align()
    {
        // Padding is counted from the start of this stream, so hand-made bytes match the writer's
        // only if they start at a multiple of four in the full data.
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
    Stream& Text(const char* text)
    {
        // The length excludes both terminator and padding: "five" takes 4 + 4 bytes, while "again"
        // takes 4 + 5 and then 3 zeros.
        U32(uint32_t(std::strlen(text)));
        for (const char* p = text; *p; ++p)
            bytes.push_back(uint8_t(*p));
        return Align();
    }
};

// The record is taken by non-const reference because writing can change it: null members are
// filled with default records, and the scope makes the given allocator the source of that memory.
// The bytes are returned only after CompleteWriting.
template <class T> DynamicArray<uint8_t> WriteRecord(T& record, memory::Allocator& allocator)
{
    BlobTransferScope scope(allocator);
    DynamicArray<uint8_t> data;
    MemoryCacheWriter out(data);
    BinaryWriteTransfer write;
    write.GetCachedWriter().Init(&out);
    write.Transfer(record, "record");
    write.GetCachedWriter().CompleteWriting();
    return data;
}

// True when the read kept in bounds and reported no fault.
template <class T> bool ReadRecord(T& record, DynamicArray<uint8_t>& data, memory::Allocator& allocator)
{
    // The scope has to stay open for the whole read, both to supply memory for the record's arrays
    // and because it is asked for faults afterwards.
    BlobTransferScope scope(allocator);
    MemoryCacheReader in(data);
    BinaryReadTransfer read;
    read.GetCachedReader().Init(&in, 0, data.Size());
    read.Transfer(record, "record");
    // There are two separate ways to fail: a fault noted in the scope, such as a refused count,
    // and a reader that ran past the end of the data. Either one makes the result false.
    return !scope.HasFault() && !read.GetCachedReader().IsOutOfBounds();
}

// Records what it was asked for and refuses anything above a limit.
class CountingAllocator : public memory::Allocator
{
public:
    void* Allocate(size_t size, size_t alignment) override
    {
        // The size is noted before the limit is applied, so a refused request still shows up in
        // largest.
        largest = std::max(largest, size);
        // The limit is 1 MiB. A huge request gets null instead of memory, so a test with a damaged
        // count cannot exhaust the machine.
        return size > (1u << 20) ? nullptr : m_Inner.Allocate(size, alignment);
    }
    void Deallocate(void*) override {}
    size_t largest = 0;

private:
    ChainedAllocator m_Inner;
};

// MakePopulated gives a controller that passes the consistency check. The tests write it, read it
// back, or damage one part of it, so a change to its contents shifts the offsets and counts they
// work out by hand.
class ControllerTest : public AnimatorTest
{
protected:
    // One layer over a machine of two states: state 0 plays a one-leaf tree and moves to state 1
    // on "Jump"; state 1 plays a 2D band tree of two leaves. The clips are indices 0 to 2.
    AnimatorController& MakePopulated(const char* name)
    {
        AnimatorController& controller = MakeController(name);
        // The builder draws on the controller's own allocator, the same one used directly below
        // for the neighbour lists and leaf records, so the whole constant lives in the
        // controller's memory.
        BlobBuilder b(controller.GetAllocator());
        ControllerConstant* constant = b.New<ControllerConstant>();

        ConditionConstant* condition = b.New<ConditionConstant>();
        condition->m_ConditionMode = 1;
        // This is the ID given to the trigger value near the end of this method. The two must stay
        // equal for the condition to refer to an existing parameter.
        condition->m_EventID = 0x1234;
        TransitionConstant* toSecond = b.New<TransitionConstant>();
        // Pointers fills the count and the array from one list, so the two cannot disagree.
        b.Pointers(toSecond->m_ConditionConstantCount, toSecond->m_ConditionConstantArray, {condition});
        toSecond->m_DestinationState = 1;
        toSecond->m_TransitionDuration = 0.25F;
        TransitionConstant* anyToFirst = b.New<TransitionConstant>();
        anyToFirst->m_DestinationState = 0;

        BlendTreeNodeConstant* single = b.New<BlendTreeNodeConstant>();
        single->m_ClipID = 11;
        single->m_ClipIndex = 0;
        single->m_Duration = 1.0F;
        BlendTreeConstant* firstTree = b.New<BlendTreeConstant>();
        b.Pointers(firstTree->m_NodeCount, firstTree->m_NodeArray, {single});

        BlendTreeNodeConstant* root = b.New<BlendTreeNodeConstant>();
        // Kind 3 passes the check without child magnitudes. Kind 2 does not, which the consistency
        // test uses as one of its damaged cases.
        root->m_BlendType = 3;
        // The two blend IDs, 0x77 and 0x78, match the first and third values defined below.
        root->m_BlendEventID = 0x77;
        root->m_BlendEventYID = 0x78;
        // Children are positions in the tree's node array, here {root, left, right}, and each must
        // come after its parent.
        b.Array(root->m_ChildCount, root->m_ChildIndices, {1u, 2u});
        root->m_Blend2dData.Set(b.New<Blend2dDataConstant>());
        Blend2dDataConstant& plane = *root->m_Blend2dData;
        b.Array(plane.m_ChildPositionCount, plane.m_ChildPositionArray, {Vector2f(-1, 0), Vector2f(1, 0)});
        // The pair arrays hold n x n entries, 4 for two children. Entry 1 is the second position
        // minus the first, (1,0) - (-1,0) = (2,0), entry 2 is the reverse, and the diagonal is
        // zero.
        b.Array(plane.m_ChildPairVectorCount, plane.m_ChildPairVectorArray,
                {Vector2f(0, 0), Vector2f(2, 0), Vector2f(-2, 0), Vector2f(0, 0)});
        b.Array(plane.m_ChildPairAvgMagInvCount, plane.m_ChildPairAvgMagInvArray, {0.0F, 0.5F, 0.5F, 0.0F});
        // The lists are first filled as locals, each child naming the other as its neighbour, and
        // then carried over to controller memory.
        MotionNeighborList lists[2];
        b.Array(lists[0].m_NeighborCount, lists[0].m_NeighborArray, {1u});
        b.Array(lists[1].m_NeighborCount, lists[1].m_NeighborArray, {0u});
        plane.m_ChildNeighborListCount = 2;
        auto* stored = static_cast<MotionNeighborList*>(
            controller.GetAllocator().Allocate(2 * sizeof(MotionNeighborList), 4));
        for (int i = 0; i < 2; ++i)
        {
            // Allocate returns raw memory, so each element has to be constructed before its
            // members are assigned.
            new (&stored[i]) MotionNeighborList();
            stored[i].m_NeighborCount = lists[i].m_NeighborCount;
            // Only the pointer is handed over. The integers were already placed in the
            // controller's memory by the builder, so they outlive the local lists.
            stored[i].m_NeighborArray.Set(lists[i].m_NeighborArray.Get());
        }
        plane.m_ChildNeighborListArray.Set(stored);
        BlendTreeNodeConstant* left = b.New<BlendTreeNodeConstant>();
        left->m_ClipID = 21;
        BlendTreeNodeConstant* right = b.New<BlendTreeNodeConstant>();
        right->m_ClipID = 22;
        right->m_Mirror = true;
        BlendTreeConstant* secondTree = b.New<BlendTreeConstant>();
        b.Pointers(secondTree->m_NodeCount, secondTree->m_NodeArray, {root, left, right});

        StateConstant* first = b.New<StateConstant>();
        first->m_NameID = 0xA1;
        first->m_PathID = 0xA2;
        b.Pointers(first->m_TransitionConstantCount, first->m_TransitionConstantArray, {toSecond});
        // The entry indexes the state's own tree array, which holds one tree, so 0 is the only
        // valid index.
        b.Array(first->m_BlendTreeCount, first->m_BlendTreeConstantIndexArray, {0});
        LeafInfoConstant firstLeaves;
        b.Array(firstLeaves.m_IDCount, firstLeaves.m_IDArray, {11u});
        SetLeafInfo(b, controller, *first, firstLeaves, 0);
        b.Pointers(first->m_BlendTreeConstantCount, first->m_BlendTreeConstantArray, {firstTree});

        StateConstant* second = b.New<StateConstant>();
        second->m_NameID = 0xB1;
        second->m_Speed = -0.5F;
        second->m_Loop = true;
        b.Array(second->m_BlendTreeCount, second->m_BlendTreeConstantIndexArray, {0});
        LeafInfoConstant secondLeaves;
        b.Array(secondLeaves.m_IDCount, secondLeaves.m_IDArray, {21u, 22u});
        // With offset 1 and two leaves the state reaches clips 1 and 2, which just fits the three
        // clips. An offset of 2, or one clip fewer, would reach too far.
        SetLeafInfo(b, controller, *second, secondLeaves, 1);
        b.Pointers(second->m_BlendTreeConstantCount, second->m_BlendTreeConstantArray, {secondTree});

        StateMachineConstant* machine = b.New<StateMachineConstant>();
        b.Pointers(machine->m_StateConstantCount, machine->m_StateConstantArray, {first, second});
        b.Pointers(machine->m_AnyStateTransitionConstantCount, machine->m_AnyStateTransitionConstantArray,
                   {anyToFirst});
        machine->m_DefaultState = 0;
        // This has to agree with the one blend tree index held by each state. The consistency test
        // raises it to 2 and expects the constant to be dropped.
        machine->m_MotionSetCount = 1;

        LayerConstant* layer = b.New<LayerConstant>();
        layer->m_StateMachineIndex = 0;
        layer->m_DefaultWeight = 1.0F;
        layer->m_Binding = 0xC0;
        layer->m_SkeletonMask.Set(b.New<SkeletonMask>());
        b.Array(layer->m_SkeletonMask->m_Count, layer->m_SkeletonMask->m_Data,
                {SkeletonMaskElement{0x99, 0.5F}});

        b.Pointers(constant->m_LayerCount, constant->m_LayerArray, {layer});
        b.Pointers(constant->m_StateMachineCount, constant->m_StateMachineArray, {machine});
        const uint32_t types[] = {kFloatType, kTriggerType, kIntType};
        // Each value's index counts within the storage of its own kind. With one float, one
        // trigger and one int, every index is 0, and the defaults below are set at position 0 too.
        ValueArrayConstant* values = BuildValueConstantFromTypes(types, 3, controller.GetAllocator());
        values->m_ValueArray[0].m_ID = 0x77;
        values->m_ValueArray[1].m_ID = 0x1234;
        values->m_ValueArray[2].m_ID = 0x78;
        constant->m_Values.Set(values);
        ValueArray* defaults = NewValueArray(*values, controller.GetAllocator());
        defaults->m_FloatValues[0] = 0.5F;
        defaults->m_IntValues[0] = -3;
        constant->m_DefaultValues.Set(defaults);

        // The size is stored with the controller and travels in the stream. The tests expect 2048
        // back, and also expect it as the capacity reserved on reading.
        controller.SetControllerConstant(constant, 2048);
        // Both names have four letters, so each table entry takes 4 + 4 + 4 = 12 bytes. The
        // truncation test relies on that, and on there being three clips, to find the end of the
        // constant.
        controller.GetTOS()[0xA1] = "Idle";
        controller.GetTOS()[0xB1] = "Move";
        controller.GetAnimationClips().resize(3);
        return controller;
    }

    // The leaf array has no count of its own: it shares m_BlendTreeCount with the index array. One
    // record is stored here, so that count must be 1. The ID array is shared with info rather than
    // copied.
    static void SetLeafInfo(BlobBuilder&, AnimatorController& controller, StateConstant& state,
                            const LeafInfoConstant& info, uint32_t offset)
    {
        auto* stored =
            static_cast<LeafInfoConstant*>(controller.GetAllocator().Allocate(sizeof(LeafInfoConstant), 4));
        new (stored) LeafInfoConstant();
        stored->m_IDCount = info.m_IDCount;
        stored->m_IDArray.Set(info.m_IDArray.Get());
        stored->m_IndexOffset = offset;
        state.m_LeafInfoArray.Set(stored);
    }

    // No index check is made here; tests that want one call CheckConsistency themselves. The name
    // passed in only labels the new object, because reading replaces it with the name in the
    // stream.
    AnimatorController& ReadBack(DynamicArray<uint8_t>& bytes, const char* name)
    {
        AnimatorController& controller = MakeController(name);
        ReadEntry(controller, bytes);
        return controller;
    }
};

TEST_F(ControllerTest, EmptyControllerStreamAndReadBack)
{
    AnimatorController& empty = MakeController("Empty");
    DynamicArray<uint8_t> bytes = WriteEntry(empty);
    // After the name (length 5, "Empty", 3 bytes of padding): size, 36 zero bytes, then the two
    // empty lists.
    const size_t afterName = 12;
    // That makes 60 bytes. The 36 zero bytes are nine counts: layers, state machines, values, and
    // six arrays of default values.
    ASSERT_EQ(afterName + 4 + 36 + 4 + 4, bytes.Size());
    EXPECT_EQ(5u, WordAt(bytes, 0));
    for (size_t at = afterName; at < bytes.Size(); at += 4)
        EXPECT_EQ(0u, WordAt(bytes, at)) << at;
    ASSERT_NE(nullptr, empty.GetControllerConstant()); // created by the write

    AnimatorController& back = ReadBack(bytes, "Back");
    const ControllerConstant* constant = back.GetControllerConstant();
    ASSERT_NE(nullptr, constant);
    EXPECT_EQ(0u, constant->m_LayerCount);
    // Both value records exist after reading even though their counts are zero, so code may follow
    // these pointers in an empty controller.
    ASSERT_NE(nullptr, constant->m_Values.Get());
    ASSERT_NE(nullptr, constant->m_DefaultValues.Get());
    EXPECT_EQ(0u, constant->m_Values->m_Count);
    for (int slot = 0; slot < kValueSlotCount; ++slot)
        EXPECT_EQ(0u, constant->m_DefaultValues->GetCount(ValueSlot(slot)));
    // An empty constant is valid. The check must keep it rather than treat the lack of layers as
    // damage.
    back.CheckConsistency();
    EXPECT_NE(nullptr, back.GetControllerConstant());
}

TEST_F(ControllerTest, PopulatedControllerRoundTripsByteForByte)
{
    AnimatorController& source = MakePopulated("Locomotion");
    // The source is checked first, so that a mistake in building it shows up here and not as a
    // fault in reading or writing.
    source.CheckConsistency();
    ASSERT_NE(nullptr, source.GetControllerConstant()) << LogText();
    DynamicArray<uint8_t> bytes = WriteEntry(source);

    AnimatorController& back = ReadBack(bytes, "Copy");
    back.CheckConsistency();
    const ControllerConstant* constant = back.GetControllerConstant();
    ASSERT_NE(nullptr, constant) << LogText();
    EXPECT_EQ(2048u, back.GetControllerSize());
    const StateMachineConstant& machine = *constant->m_StateMachineArray[0];
    const StateConstant& second = *machine.m_StateConstantArray[1];
    EXPECT_EQ(-0.5F, second.m_Speed);
    EXPECT_TRUE(second.m_Loop);
    // MakePopulated does not set this flag, so true is its default surviving the round trip.
    EXPECT_TRUE(second.m_IKOnFeet);
    EXPECT_EQ(1u, second.m_LeafInfoArray[0].m_IndexOffset);
    const BlendTreeNodeConstant& root = *second.m_BlendTreeConstantArray[0]->m_NodeArray[0];
    // The second child's list holds the single neighbour 0, which shows that the nested arrays
    // came back with their own counts.
    EXPECT_EQ(1u, root.m_Blend2dData->m_ChildNeighborListArray[1].m_NeighborCount);
    EXPECT_EQ(0u, root.m_Blend2dData->m_ChildNeighborListArray[1].m_NeighborArray[0]);
    EXPECT_EQ(1.0F, root.m_Blend2dData->m_ChildPositionArray[1].x);
    EXPECT_EQ(-3, constant->m_DefaultValues->m_IntValues[0]);
    EXPECT_EQ("Move", std::string(back.NameFromId(0xB1).c_str()));
    // An ID missing from the table yields an empty string.
    EXPECT_EQ("", std::string(back.NameFromId(0xA5).c_str()));
    EXPECT_EQ(0x99u, constant->m_LayerArray[0]->m_SkeletonMask->m_Data[0].m_PathHash);

    // Writing the copy again covers the fields that are not compared above: a value lost or
    // altered in reading changes the second stream.
    DynamicArray<uint8_t> again = WriteEntry(back);
    ASSERT_EQ(bytes.Size(), again.Size());
    EXPECT_EQ(0, std::memcmp(bytes.begin(), again.begin(), bytes.Size()));
}

TEST_F(ControllerTest, BoolValuesArePaddedToFourBytes)
{
    ChainedAllocator allocator;
    // The counts 1, 5, 8 and 9 pad to 4, 8, 8 and 12 bytes, so both the padded case and the exact
    // multiple are covered.
    for (uint32_t bools : {1u, 5u, 8u, 9u})
    {
        std::vector<uint32_t> types(bools, kBoolType);
        ValueArrayConstant& constant = *BuildValueConstantFromTypes(types.data(), bools, allocator);
        ValueArray& values = *NewValueArray(constant, allocator);
        // Only the last bool is set, so a wrong length or a shift by one byte is noticed.
        values.m_BoolValues[bools - 1] = true;
        DynamicArray<uint8_t> bytes = WriteRecord(values, allocator);
        const size_t padded = (bools + 3) & ~size_t(3);
        // A count, the padded bools, then the counts of the five other arrays, which are empty.
        // Five bools give 4 + 8 + 20 = 32 bytes.
        ASSERT_EQ(4 + padded + 5 * 4, bytes.Size()) << bools;
        EXPECT_EQ(1, bytes[4 + bools - 1]);
        for (size_t at = 4 + bools; at < 4 + padded; ++at)
            EXPECT_EQ(0, bytes[at]);

        ValueArray back;
        ASSERT_TRUE(ReadRecord(back, bytes, allocator));
        EXPECT_EQ(bools, back.m_BoolCount);
        EXPECT_TRUE(back.m_BoolValues[bools - 1]);
    }
}

TEST_F(ControllerTest, TableOfStringsIsSortedAndKeepsTheFirstOfARepeatedId)
{
    AnimatorController& empty = MakeController("");
    DynamicArray<uint8_t> written = WriteEntry(empty);
    // Name, size and constant, then a hand-made table out of order with a repeated id.
    Stream stream;
    // The last 8 bytes are the two empty list counts. Cutting them off leaves the name, size and
    // constant, to which a new table and clip list can be added.
    stream.bytes.assign(written.begin(), written.begin() + (written.Size() - 8));
    stream.U32(3).U32(5).Text("five").U32(2).Text("two").U32(5).Text("again").U32(0);
    DynamicArray<uint8_t> bytes = Bytes(stream.bytes);

    AnimatorController& back = ReadBack(bytes, "Names");
    // Three entries were stored but 5 occurs twice, so two remain, and the later "again" is
    // ignored.
    ASSERT_EQ(2u, back.GetTOS().size());
    EXPECT_EQ("five", std::string(back.NameFromId(5).c_str()));
    DynamicArray<uint8_t> again = WriteEntry(back);
    Stream expected;
    expected.U32(2).U32(2).Text("two").U32(5).Text("five").U32(0);
    // The table and the clip count are the last things written, so the comparison covers the final
    // 32 bytes and does not depend on what comes before.
    const size_t tableAt = again.Size() - expected.bytes.size();
    EXPECT_EQ(0, std::memcmp(again.begin() + tableAt, expected.bytes.data(), expected.bytes.size()));
}

TEST_F(ControllerTest, SharedBlendTreeCountKeepsTheSecondAndRefusesAShortIndexArray)
{
    // Lays out a state by hand with separate counts for the index array and the leaf array, which
    // the writer itself cannot produce. Each leaf is an empty ID list and a zero offset.
    auto state = [](uint32_t indexCount, uint32_t leafCount)
    {
        Stream s;
        s.U32(0).U32(indexCount);
        for (uint32_t i = 0; i < indexCount; ++i)
            s.U32(uint32_t(-1));
        s.U32(leafCount);
        for (uint32_t i = 0; i < leafCount; ++i)
            s.U32(0).U32(0);
        s.U32(0).U32(1).U32(2).U32(3).F32(1.0F).F32(0.0F).Byte(1).Byte(0).Byte(0).Align();
        return s.bytes;
    };
    ChainedAllocator allocator;
    {
        // Three index entries and one leaf record: the smaller count is kept, and one of the three
        // stored indices stays in use.
        DynamicArray<uint8_t> bytes = Bytes(state(3, 1));
        StateConstant read;
        EXPECT_TRUE(ReadRecord(read, bytes, allocator));
        EXPECT_EQ(1u, read.m_BlendTreeCount); // the leaf array's count, read second
        // The tag comes after all the arrays, so its value of 3 shows that the reader took in each
        // array at its own stored length.
        EXPECT_EQ(3u, read.m_TagID);
    }
    {
        // More leaf records than index entries: the shared count would index past the ints.
        DynamicArray<uint8_t> bytes = Bytes(state(1, 3));
        StateConstant read;
        EXPECT_FALSE(ReadRecord(read, bytes, allocator));
    }
    // The writer emits the shared count before each of the two arrays.
    StateConstant written;
    BlobBuilder b(allocator);
    b.Array(written.m_BlendTreeCount, written.m_BlendTreeConstantIndexArray, {-1, -1});
    written.m_LeafInfoArray.Set(
        static_cast<LeafInfoConstant*>(allocator.Allocate(2 * sizeof(LeafInfoConstant), 4)));
    DynamicArray<uint8_t> bytes = WriteRecord(written, allocator);
    EXPECT_EQ(2u, WordAt(bytes, 4));
    // The second count follows the transition count (4 bytes), the first shared count (4) and two
    // indices (8), so it sits at byte 16.
    EXPECT_EQ(2u, WordAt(bytes, 4 + 4 + 8));
}

TEST_F(ControllerTest, NullElementsAndMembersAreWrittenAsDefaultRecords)
{
    ChainedAllocator allocator;
    BlobBuilder b(allocator);
    StateMachineConstant machine;
    // The count says one transition but its pointer is null. The stream has no mark for null, so a
    // whole record must still be written to keep the reader in step.
    b.Pointers(machine.m_AnyStateTransitionConstantCount, machine.m_AnyStateTransitionConstantArray,
               std::vector<TransitionConstant*>{nullptr});
    DynamicArray<uint8_t> bytes = WriteRecord(machine, allocator);
    // states 0; one transition: no conditions, five zero fields, m_Atomic true; default state; motion sets.
    Stream expected;
    // Eight words, two flag bytes with two bytes of padding, and two more words make 44 bytes.
    expected.U32(0).U32(1).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0).Byte(1).Byte(0).Align().U32(0).U32(0);
    ASSERT_EQ(expected.bytes.size(), bytes.Size());
    EXPECT_EQ(0, std::memcmp(expected.bytes.data(), bytes.begin(), bytes.Size()));
    ASSERT_FALSE(machine.m_AnyStateTransitionConstantArray[0].IsNull()); // the write filled it in

    StateMachineConstant back;
    ASSERT_TRUE(ReadRecord(back, bytes, allocator));
    ASSERT_EQ(1u, back.m_AnyStateTransitionConstantCount);
    const TransitionConstant* transition = back.m_AnyStateTransitionConstantArray[0].Get();
    ASSERT_NE(nullptr, transition);
    EXPECT_TRUE(transition->m_Atomic);
    // The two flags have different defaults, true and false, so swapping them in the stream would
    // be caught.
    EXPECT_FALSE(transition->m_CanTransitionToSelf);
    EXPECT_EQ(0u, transition->m_ConditionConstantCount);

    // Both blend data records are in the stream of every node, used or not.
    BlendTreeNodeConstant node;
    DynamicArray<uint8_t> nodeBytes = WriteRecord(node, allocator);
    Stream nodeExpected;
    // 0xFFFFFFFF is the default of both blend IDs, marking them as unset, and not a damaged value.
    nodeExpected.U32(0).U32(0xFFFFFFFFu).U32(0xFFFFFFFFu).U32(0);
    nodeExpected.U32(0);                             // thresholds
    nodeExpected.U32(0).U32(0).U32(0).U32(0).U32(0); // the five 2D arrays
    nodeExpected.U32(0xFFFFFFFFu).U32(0xFFFFFFFFu).F32(0).F32(0).Byte(0).Align();
    ASSERT_EQ(nodeExpected.bytes.size(), nodeBytes.Size());
    EXPECT_EQ(0, std::memcmp(nodeExpected.bytes.data(), nodeBytes.begin(), nodeBytes.Size()));
    // As with the null transition, writing gives the node the blend records it lacked, so the node
    // in memory changes as well.
    EXPECT_FALSE(node.m_Blend1dData.IsNull());
    EXPECT_FALSE(node.m_Blend2dData.IsNull());
}

TEST_F(ControllerTest, CountsBeyondTheBytesLeftFailBeforeAnyAllocation)
{
    // A controller constant whose layer count asks for 2^28 records in 40 bytes.
    Stream hostile;
    // The first word claims 268,435,456 layers while only 36 bytes follow, so the count can be
    // refused by comparing it with what is left.
    hostile.U32(0x10000000u).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0).U32(0);
    DynamicArray<uint8_t> bytes = Bytes(hostile.bytes);
    CountingAllocator counting;
    ControllerConstant constant;
    EXPECT_FALSE(ReadRecord(constant, bytes, counting));
    // A small bound on the largest request shows that the count was refused before memory was
    // asked for. A failed allocation alone would not show that.
    EXPECT_LE(counting.largest, size_t(72));
    // The refused array ends up as a count of zero with a null pointer, so a loop over it does
    // nothing.
    EXPECT_EQ(0u, constant.m_LayerCount);
    EXPECT_TRUE(constant.m_LayerArray.IsNull());

    // Through the asset: the constant is dropped with an error naming it.
    AnimatorController& source = MakePopulated("Source");
    DynamicArray<uint8_t> good = WriteEntry(source);
    DynamicArray<uint8_t> patched = good;
    const size_t layerCountAt = 4 + 8 + 4; // name "Source" padded, then m_ControllerSize
    // Confirms the offset before patching: the populated controller has one layer. If the layout
    // changed, the test stops here rather than damaging some other field.
    ASSERT_EQ(1u, WordAt(patched, layerCountAt));
    const uint32_t huge = 0x7FFFFFFFu;
    std::memcpy(patched.begin() + layerCountAt, &huge, 4);
    const uint32_t recorded = 64u << 20;
    // The recorded size is the word just before the layer count. It is raised to 64 MiB so that
    // the later transfer can show it is not used for a dropped constant.
    std::memcpy(patched.begin() + layerCountAt - 4, &recorded, 4);
    AnimatorController& damaged = ReadBack(patched, "Damaged");
    EXPECT_EQ(nullptr, damaged.GetControllerConstant());
    // The message carries 'Source', not 'Damaged', because the name was read from the stream
    // before the constant failed.
    EXPECT_NE(std::string::npos, LogText().find("AnimatorController 'Source'")) << LogText();
    // Later transfers of the damaged asset make an empty constant, not one of the recorded size.
    DynamicArray<uint8_t> rewritten = WriteEntry(damaged);
    EXPECT_LT(damaged.GetAllocator().GetCapacity(), size_t(1) << 20);
    // The size word is written as 0, so dropping the constant has also cleared the recorded size.
    EXPECT_EQ(0u, WordAt(rewritten, layerCountAt - 4));
}

TEST_F(ControllerTest, EveryTruncationReadsWithoutCrashingAndDropsTheConstant)
{
    AnimatorController& source = MakePopulated("Whole");
    DynamicArray<uint8_t> good = WriteEntry(source);
    // The names (count, two entries of 12 bytes) and the clips (count, three references) end it.
    const size_t blobEnd = good.Size() - (4 + 2 * 12) - (4 + 3 * 8);
    // Byte 16 is where the constant begins: 4 + 8 for the padded name "Whole" and 4 for the size.
    // Steps of 3 make the cuts fall at each position within a four-byte word.
    for (size_t length = 16; length < blobEnd; length += 3)
    {
        DynamicArray<uint8_t> cut;
        for (size_t i = 0; i < length; ++i)
            cut.PushBack(good[i]);
        AnimatorController& damaged = ReadBack(cut, "Cut");
        EXPECT_EQ(nullptr, damaged.GetControllerConstant()) << length;
        // Each controller is destroyed right after its check so that they do not pile up over the
        // loop, and its entry is taken off the list so that no destroyed object stays in it.
        DestroyObjectByInstanceID(damaged.GetInstanceID());
        m_Objects.pop_back();
    }
}

TEST_F(ControllerTest, ConsistencyCheckDropsAConstantWithAnyIndexOutOfRange)
{
    struct Case
    {
        const char* what;
        std::function<void(ControllerConstant&)> damage;
    };
    // These helpers follow the pointers afresh on each call, so a case can be applied to whichever
    // constant it is given. The state and root helpers build on this one.
    auto machine = [](ControllerConstant& c) -> StateMachineConstant& { return *c.m_StateMachineArray[0]; };
    auto state = [&](ControllerConstant& c, int s) -> StateConstant&
    { return *machine(c).m_StateConstantArray[s]; };
    auto bandRoot = [&](ControllerConstant& c) -> BlendTreeNodeConstant&
    { return *state(c, 1).m_BlendTreeConstantArray[0]->m_NodeArray[0]; };
    // Most cases go just one step past a limit: machine 1 of one, state 2 of two, child 3 of three
    // nodes, neighbour 2 of two children, 3 pair entries where 2 x 2 = 4 are needed. Child 0 is
    // within range but names the root itself, which would make a walk down the tree go round
    // forever.
    const Case cases[] = {
        {"state machine of a layer",
         [](ControllerConstant& c) { c.m_LayerArray[0]->m_StateMachineIndex = 1; }},
        {"motion set of a layer",
         [](ControllerConstant& c) { c.m_LayerArray[0]->m_StateMachineMotionSetIndex = 1; }},
        {"default state", [&](ControllerConstant& c) { machine(c).m_DefaultState = 2; }},
        {"destination state",
         [&](ControllerConstant& c) { state(c, 0).m_TransitionConstantArray[0]->m_DestinationState = 2; }},
        {"any-state destination", [&](ControllerConstant& c)
         { machine(c).m_AnyStateTransitionConstantArray[0]->m_DestinationState = 9; }},
        {"blend tree of a state",
         [&](ControllerConstant& c) { state(c, 0).m_BlendTreeConstantIndexArray[0] = 1; }},
        {"motion sets of a state", [&](ControllerConstant& c) { machine(c).m_MotionSetCount = 2; }},
        {"clip reach of a state",
         [&](ControllerConstant& c) { state(c, 1).m_LeafInfoArray[0].m_IndexOffset = 2; }},
        {"child past the nodes", [&](ControllerConstant& c) { bandRoot(c).m_ChildIndices[1] = 3; }},
        {"child before its parent", [&](ControllerConstant& c) { bandRoot(c).m_ChildIndices[0] = 0; }},
        {"neighbour past the children", [&](ControllerConstant& c)
         { bandRoot(c).m_Blend2dData->m_ChildNeighborListArray[0].m_NeighborArray[0] = 2; }},
        {"pair arrays shorter than n x n",
         [&](ControllerConstant& c) { bandRoot(c).m_Blend2dData->m_ChildPairAvgMagInvCount = 3; }},
        {"band kind without magnitudes", [&](ControllerConstant& c) { bandRoot(c).m_BlendType = 2; }},
        {"parameter index", [](ControllerConstant& c) { c.m_Values->m_ValueArray[1].m_Index = 1; }},
        {"missing parameters", [](ControllerConstant& c) { c.m_DefaultValues.Set(nullptr); }},
    };
    for (const Case& c : cases)
    {
        // Without clearing, a message from an earlier case could satisfy the search below.
        LogText().clear();
        // Each case damages a fresh controller named after it, so the faults do not add up and the
        // logged error has to name the right asset.
        AnimatorController& controller = MakePopulated(c.what);
        c.damage(*controller.GetControllerConstant());
        controller.CheckConsistency();
        EXPECT_EQ(nullptr, controller.GetControllerConstant()) << c.what;
        EXPECT_NE(std::string::npos, LogText().find(std::string("AnimatorController '") + c.what))
            << LogText();
    }
    // The same controller without damage must pass, which shows that the drops above come from the
    // damage and not from the fixture.
    AnimatorController& intact = MakePopulated("intact");
    intact.CheckConsistency();
    EXPECT_NE(nullptr, intact.GetControllerConstant()) << LogText();
    // Fewer clips than the leaves reach.
    intact.GetAnimationClips().resize(2);
    intact.CheckConsistency();
    EXPECT_EQ(nullptr, intact.GetControllerConstant());
}

// Each step is the position of a child at that level. Nothing checks that the child exists, so the
// path must fit the tree, and the result is valid only while the tree is.
const TypeTreeNode& Path(const TypeTreeNode& node, std::initializer_list<int> steps)
{
    const TypeTreeNode* at = &node;
    for (int step : steps)
    {
        auto it = at->m_Children.begin();
        std::advance(it, step);
        at = &*it;
    }
    return *at;
}

// Returns the first child with this name or null. Several callers dereference the result directly,
// so a renamed field can crash the test rather than fail it.
const TypeTreeNode* Child(const TypeTreeNode& node, const char* name)
{
    for (const TypeTreeNode& child : node.m_Children)
        if (child.m_Name == name)
            return &child;
    return nullptr;
}

std::string Describe(const TypeTreeNode& node)
{
    // Each child's name is followed by a space, so the expected strings end in " )". Children
    // appear in stream order, which makes a reordering fail the comparison.
    std::string text = std::string(node.m_Name.c_str()) + ":" + node.m_Type.c_str() + "(";
    for (const TypeTreeNode& child : node.m_Children)
        text += std::string(child.m_Name.c_str()) + " ";
    return text + ")";
}

TEST_F(ControllerTest, TypeTreeNamesTheRecordsAndTheirQuirks)
{
    AnimatorController& controller = MakeController("Tree");
    TypeTreeNode root;
    TypeTreeTransfer transfer(root, 0);
    // The same transfer method that reads and writes the asset also describes it, so the tree
    // shows the field order of the real stream.
    controller.TransferEntry(transfer);
    EXPECT_EQ("AnimatorController", std::string(root.m_Type.c_str()));
    EXPECT_EQ(2, root.m_Version);
    ASSERT_NE(nullptr, Child(root, "m_ControllerSize"));
    const TypeTreeNode* constant = Child(root, "m_Controller");
    ASSERT_NE(nullptr, constant);
    EXPECT_EQ("m_Controller:ControllerConstant(m_LayerArray m_StateMachineArray m_Values m_DefaultValues )",
              Describe(*constant));

    // Arrays of pointers need the steps 0, 1, 0 to get from the field to the record, with the last
    // one passing through the pointer. The leading 0 picks the layer array. The name
    // "(int&)m_LayerBlendingMode" is part of the expected tree, cast included.
    const TypeTreeNode& layer = Path(*constant, {0, 0, 1, 0});
    EXPECT_EQ("data:LayerConstant(m_StateMachineIndex m_StateMachineMotionSetIndex m_BodyMask m_SkeletonMask "
              "m_Binding (int&)m_LayerBlendingMode m_DefaultWeight m_IKPass m_SyncedLayerAffectsTiming )",
              Describe(layer));
    EXPECT_NE(0, layer.m_Children.back().m_MetaFlag & kAlignBytesFlag);

    const TypeTreeNode& values = *Child(*constant, "m_DefaultValues");
    const TypeTreeNode& valueArray = Path(values, {0});
    EXPECT_EQ("ValueArray", std::string(valueArray.m_Type.c_str()));
    const TypeTreeNode& bools = Path(valueArray, {0});
    // The alignment flag is expected on the bools field and on the array node inside it, in line
    // with the padding that follows the bools in the stream.
    EXPECT_NE(0, bools.m_MetaFlag & kAlignBytesFlag);
    EXPECT_NE(0, Path(bools, {0}).m_MetaFlag & kAlignBytesFlag);
    EXPECT_EQ("float4", std::string(Path(valueArray, {3, 0, 1}).m_Type.c_str()));

    // Down to the blend tree node through machine, state and tree.
    const TypeTreeNode& machine = Path(*constant, {1, 0, 1, 0});
    const TypeTreeNode& state = Path(*Child(machine, "m_StateConstantArray"), {0, 1, 0});
    const TypeTreeNode& tree = Path(*Child(state, "m_BlendTreeConstantArray"), {0, 1, 0});
    const TypeTreeNode& node = Path(*Child(tree, "m_NodeArray"), {0, 1, 0});
    EXPECT_EQ("BlendTreeNodeConstant", std::string(node.m_Type.c_str()));
    EXPECT_EQ(2, node.m_Version);
    // The 1D data is listed under the type name of the 2D record, with the threshold array as its
    // only child. The test holds this in place, so correcting the name would change the tree.
    const TypeTreeNode& line = Path(*Child(node, "m_Blend1dData"), {0});
    EXPECT_EQ("data:Blend2dDataConstant(m_ChildThresholdArray )", Describe(line));
    // Positions are stored by value, so the path from the array field is 0, 1 without the extra
    // step through a pointer.
    const TypeTreeNode& position =
        Path(*Child(Path(*Child(node, "m_Blend2dData"), {0}), "m_ChildPositionArray"), {0, 1});
    EXPECT_EQ("Vector2f", std::string(position.m_Type.c_str()));
    EXPECT_NE(0, position.m_MetaFlag & 0x200000);

    const TypeTreeNode* names = Child(root, "m_TOS");
    ASSERT_NE(nullptr, names);
    EXPECT_EQ("map", std::string(names->m_Type.c_str()));
    EXPECT_EQ("data:pair(first second )", Describe(Path(*names, {0, 1})));
}
} // namespace

namespace
{
// Notes each ID it is asked for and returns that ID plus 1000, so a test can see both which
// references were visited and whether the new values were stored.
class Renumber : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, int) override
    {
        seen.push_back(instanceID);
        return instanceID + 1000;
    }
    std::vector<int32_t> seen;
};

TEST_F(ControllerTest, RemapWalksOnlyTheClipsAndWritesThemBack)
{
    AnimatorController& controller = MakePopulated("Remapped");
    AnimatorController::Clips& clips = controller.GetAnimationClips();
    // Distinct IDs from 10 to 12 make a skipped, repeated or reordered clip visible.
    for (size_t i = 0; i < clips.size(); ++i)
        clips[i].SetInstanceID(int32_t(10 + i));
    const ControllerConstant* constant = controller.GetControllerConstant();
    const uint32_t layerCount = constant->m_LayerCount;

    Renumber functor;
    ReferenceRemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    controller.TransferEntry(remap);
    // Exactly three visits in list order: the walk passes the constant without reporting anything
    // from it as a reference.
    EXPECT_EQ((std::vector<int32_t>{10, 11, 12}), functor.seen);
    EXPECT_EQ(1012, controller.GetAnimationClips()[2].GetInstanceID());
    // The constant is still the same object with the same layer count, so remapping neither
    // rebuilt nor cleared it. Pointers into it stay good.
    EXPECT_EQ(constant, controller.GetControllerConstant());
    EXPECT_EQ(layerCount, constant->m_LayerCount);
}
} // namespace

namespace
{
TEST_F(ControllerTest, RecordedSizeBeyondTheStreamIsNotReserved)
{
    AnimatorController& empty = MakeController("Huge");
    DynamicArray<uint8_t> bytes = WriteEntry(empty);
    const uint32_t huge = 64u << 20;
    // "Huge" fills its four bytes without padding, so the size word is at 4 + 4 = 8.
    std::memcpy(bytes.begin() + 8, &huge, 4); // m_ControllerSize after the padded name "Huge"
    AnimatorController& back = ReadBack(bytes, "Back");
    ASSERT_NE(nullptr, back.GetControllerConstant());
    EXPECT_EQ(huge, back.GetControllerSize()); // kept as stored
    // The claim is 64 MiB but the stream is only some 60 bytes long, so the reservation must not
    // follow the claim.
    EXPECT_LT(back.GetAllocator().GetCapacity(), size_t(1) << 20);

    // A recorded size that fits is reserved as one block.
    AnimatorController& source = MakePopulated("Fits");
    DynamicArray<uint8_t> populated = WriteEntry(source);
    AnimatorController& fits = ReadBack(populated, "Fits");
    // A capacity of exactly 2048 means that the whole constant fitted in the reserved block. If
    // the fixture outgrows that, a further block would raise the number.
    EXPECT_EQ(2048u, fits.GetAllocator().GetCapacity());
}
} // namespace
