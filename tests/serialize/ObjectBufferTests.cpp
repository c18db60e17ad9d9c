/*
 * Checks moving whole objects through byte buffers: writing, reading, copying one object to
 * another and describing the layout as a type tree. The test class sends its fields through one
 * templated Transfer, which serves all four transfer kinds by way of the entry points made by a
 * macro. Flags on the object change its layout, and a list records the calls of OnLoaded, so the
 * tests can tell a plain read from a copy that also wakes the object. Refused copies are
 * recognised by the log and by a destination left as it was.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/objects/Object.h"
#include "Runtime/serialize/GenerateTypeTree.h"
#include "Runtime/serialize/ObjectBuffers.h"
#include "Runtime/objects/SerializeMacros.h"
#include "tests/serialize/TransferTestUtility.h"

namespace
{
// A serializable object of a class id of its own; ids are cached (and detached) by the fixture.
template <int kClassID> class BufferTestObject : public Object
{
public:
    typedef Object Super;
    static int GetClassIDStatic() { return kClassID; }
    static const char* GetClassStringStatic() { return "BufferTestObject"; }
    int GetClassIdSlot() const override { return kClassID; }

    BufferTestObject() : Object(kMemBaseObject, kCreateObjectDefault) {}
    // The tests create these objects on the stack and give some of them instance ids. Detaching
    // before the memory goes away keeps the id map from holding a dangling pointer.
    ~BufferTestObject() override { Object::DetachFromIdMap(this); }

    DECLARE_OBJECT_SERIALIZE()

    bool HasPerObjectLayout() const override { return perObjectLayout; }
    // Keeps each load mode in call order, so a test can check whether the object was woken, how
    // often and in which mode.
    void OnLoaded(int loadMode) override { loadModes.push_back(loadMode); }

    int32_t number = 0;
    core::string text;
    std::vector<float> values;
    PPtr<Object> reference;
    bool extraField = false; // changes the layout
    // Returned by HasPerObjectLayout: when set, the layout may differ between two objects of the
    // same class, so equal class ids are not enough for a copy.
    bool perObjectLayout = false;
    std::vector<int> loadModes;
};

template <int kClassID>
template <class TransferFunction>
void BufferTestObject<kClassID>::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the byte order in the buffer and the order of the tree's
    // children. A change here changes the sizes and child counts the tests expect.
    Super::Transfer(transfer);
    transfer.Transfer(number, "number");
    transfer.Transfer(text, "text");
    transfer.Transfer(values, "values");
    transfer.Transfer(reference, "reference");
    // Sends the same number a second time under another name, which adds a child to the tree and
    // four bytes to the buffer.
    if (extraField)
        transfer.Transfer(number, "extra");
}

// Defines the four entry points as explicit specialisations, so it must be used once for every
// class id the tests instantiate. Only the type tree entry wraps the fields in a "Base" node; the
// other three pass straight to Transfer, since that root has no bytes of its own.
#define IMPLEMENT_TEST_OBJECT(ID)                                                                            \
    template <> void BufferTestObject<ID>::TransferEntry(BinaryWriteTransfer& transfer)                      \
    {                                                                                                        \
        Transfer(transfer);                                                                                  \
    }                                                                                                        \
    template <> void BufferTestObject<ID>::TransferEntry(BinaryReadTransfer& transfer)                       \
    {                                                                                                        \
        Transfer(transfer);                                                                                  \
    }                                                                                                        \
    template <> void BufferTestObject<ID>::TransferEntry(ReferenceRemapTransfer& transfer)                   \
    {                                                                                                        \
        Transfer(transfer);                                                                                  \
    }                                                                                                        \
    template <> void BufferTestObject<ID>::TransferEntry(TypeTreeTransfer& transfer)                         \
    {                                                                                                        \
        transfer.BeginTransfer("Base", GetClassStringStatic(), this, 0);                                     \
        Transfer(transfer);                                                                                  \
        transfer.EndTransfer();                                                                              \
    }
IMPLEMENT_TEST_OBJECT(1)
IMPLEMENT_TEST_OBJECT(4)

typedef BufferTestObject<1> TestObject;
// Same fields and same class string as TestObject, so the class id is what sets the two types
// apart.
typedef BufferTestObject<4> OtherTestObject;
} // namespace

TEST(ObjectBuffers, WriteThenReadRestoresTheFields)
{
    TestObject source;
    source.number = 42;
    source.text = "hello";
    source.values = {1, 2, 3};
    source.reference.SetInstanceID(-20);
    DynamicArray<uint8_t> buffer;
    buffer.PushBack(99); // replaced
    TransferLogCapture log;
    WriteObjectToBuffer(source, buffer);
    // The number takes 4 bytes; the text has a 4-byte length and 5 characters, padded to 12; three
    // floats and their count take 16; the reference takes 8. The byte pushed earlier must not
    // remain, and the capacity is trimmed to the size of 40.
    EXPECT_EQ(buffer.Size(), 4u + 12 + 16 + 8);
    EXPECT_EQ(buffer.Capacity(), buffer.Size());

    TestObject destination;
    ReadObjectFromBuffer(destination, buffer);
    EXPECT_TRUE(log.messages().empty());
    EXPECT_EQ(destination.number, 42);
    EXPECT_EQ(destination.text, "hello");
    EXPECT_EQ(destination.values, source.values);
    EXPECT_EQ(destination.reference.GetInstanceID(), -20);
    // A plain read restores the fields without calling OnLoaded; waking the object is left to the
    // caller, whereas CopySerialized does it.
    EXPECT_TRUE(destination.loadModes.empty());
}

TEST(ObjectBuffers, TruncatedBufferIsReported)
{
    TestObject source;
    source.text = "a longer piece of text";
    DynamicArray<uint8_t> buffer;
    WriteObjectToBuffer(source, buffer);
    // The 22 characters of text make a buffer of 4 + 28 + 4 + 8 = 44 bytes. Cutting 6 leaves 38,
    // so the number, the text and the empty array are complete and the read fails inside the
    // 8-byte reference.
    buffer.ResizeFill(buffer.Size() - 6, 0);
    TransferLogCapture log;
    TestObject destination;
    ReadObjectFromBuffer(destination, buffer);
    EXPECT_TRUE(log.Contains("Error while reading serialized data."));
    EXPECT_TRUE(log.Contains("Position out of bounds!"));
}

TEST(ObjectBuffers, CopySerializedCopiesAndWakes)
{
    TestObject source;
    source.number = 7;
    source.text = "copy";
    TestObject destination;
    CopySerialized(source, destination);
    EXPECT_EQ(destination.number, 7);
    EXPECT_EQ(destination.text, "copy");
    ASSERT_EQ(destination.loadModes.size(), 1u);
    // Besides copying the fields, the copy wakes the destination exactly once, in the mode for
    // objects created from code.
    EXPECT_EQ(destination.loadModes[0], kLoadModeCreatedFromCode);
}

TEST(ObjectBuffers, CopySerializedRefusesOtherClasses)
{
    TestObject source;
    OtherTestObject destination;
    Object::AssignNewInstanceID(&source);
    Object::AssignNewInstanceID(&destination);
    source.number = 5;
    destination.number = 1;
    TransferLogCapture log;
    // The check comes before anything is written to the destination: its number stays 1 and
    // OnLoaded is not called, although the field layouts would fit.
    CopySerialized(source, destination);
    EXPECT_EQ(destination.number, 1);
    EXPECT_TRUE(destination.loadModes.empty());
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0], "Source and Destination Types do not match");
}

TEST(ObjectBuffers, CopySerializedComparesPerObjectLayouts)
{
    TestObject source;
    TestObject destination;
    source.perObjectLayout = destination.perObjectLayout = true;
    source.number = 3;
    // Both objects have the same class, but the destination now has a fifth field. With per-object
    // layouts the copy has to compare the layouts and refuses; once the extra field is switched
    // off, the same call succeeds.
    destination.extraField = true;
    TransferLogCapture log;
    CopySerialized(source, destination);
    EXPECT_EQ(destination.number, 0);
    EXPECT_TRUE(log.Contains("Source and Destination Types do not match"));

    destination.extraField = false;
    CopySerialized(source, destination);
    EXPECT_EQ(destination.number, 3);
}

TEST(ObjectBuffers, GenerateTypeTreeNamesTheClassAndRecordsOffsets)
{
    TestObject object;
    TypeTree tree;
    tree.AddChild(); // reset first
    GenerateTypeTree(object, tree);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "BufferTestObject");
    // The children are number, text, values and reference; the base class adds none. The child
    // added before the call would make a fifth if the tree were not reset.
    EXPECT_EQ(tree.m_Children.size(), 4u);
    // The class is not registered here, so no native size bounds the offsets.
    EXPECT_EQ(tree.m_Children.front().m_ByteOffset, -1);
}
