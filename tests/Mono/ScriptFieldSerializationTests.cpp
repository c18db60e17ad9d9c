// Script field serialization: which fields take part, their type trees, their byte layout, a
// write then read of every kind, corrupt counts, the serialization callbacks and the remap.
#include <gtest/gtest.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>
#include <mono/metadata/threads.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingUtility.h"
#include "Runtime/Mono/Serialization/ScriptFieldCommands.h"
#include "Runtime/Mono/Serialization/ScriptValueClasses.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/core/transfer/BinaryReadTransfer.h"
#include "Runtime/core/transfer/BinaryWriteTransfer.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/core/transfer/ReferenceRemapTransfer.h"
#include "Runtime/core/transfer/TypeTree.h"
#include "Runtime/serialize/GenerateTypeTree.h"
#include "tests/Mono/support/ScriptingTestEnvironment.h"
#include "tests/core/log/LogListenerCapture.h"

namespace
{
// The lookup goes through the loaded manager and is limited to the FieldScripts image. Callers use
// the result unchecked, so the name has to match a class there exactly.
MonoClass* FieldClass(const char* name)
{
    return mono_test::GetLoadedMonoManager().FindClassInImages("FieldScripts", name);
}

// One script behaviour on an inactive game object (so no Awake runs), named as the object.
struct ScriptObject
{
    // The order matters: the manager is fetched before the class is looked up, and the behaviour
    // is on its game object before SetScript ties it to the class.
    explicit ScriptObject(const char* className, const char* objectName = "Scripted")
    {
        mono_test::GetLoadedMonoManager();
        script = CreateMonoScriptForClass(FieldClass(className));
        gameObject = CreateGameObjectWithComponentsEx(objectName, 0, 0, "Transform", nullptr);
        behaviour = static_cast<MonoBehaviour*>(Object::CreateByClassID(kClassIDMonoBehaviour));
        behaviour->Reset();
        gameObject->AddComponentInternal(behaviour);
        behaviour->SetScript(script);
    }
    // Destroys the game object with its behaviour first and the script second, so the behaviour
    // does not outlive the script it uses. The struct owns these raw pointers, so hand it on by
    // reference; a copy would destroy the same objects again.
    ~ScriptObject()
    {
        DestroyGameObjectHierarchy(*gameObject);
        DestroyObjectByInstanceID(script->GetInstanceID());
    }
    MonoObject* Instance() const { return behaviour->GetInstance(); }

    MonoScript* script;
    Velto::GameObject* gameObject;
    MonoBehaviour* behaviour;
};

// Mono also searches the parent classes, so fields of a base script are found. An unknown name
// gives null, which Get and Set pass straight on.
MonoClassField* Field(MonoObject* object, const char* name)
{
    return mono_class_get_field_from_name(mono_object_get_class(object), name);
}

// Mono copies the field's raw bytes into value, so T must have the size of the managed field:
// uint8_t for a bool, int32_t for an int, an object pointer for a reference.
template <class T> T Get(MonoObject* object, const char* name)
{
    T value{};
    mono_field_get_value(object, Field(object, name), &value);
    return value;
}

// For value types only: Mono expects the address of the data here, whereas for a reference field
// it expects the object pointer itself, which is what SetReference passes.
template <class T> void Set(MonoObject* object, const char* name, T value)
{
    mono_field_set_value(object, Field(object, name), &value);
}

void SetReference(MonoObject* object, const char* name, void* value)
{
    mono_field_set_value(object, Field(object, name), value);
}

// The method is picked by name and argument count, so count must match the arguments given.
// Reference arguments are passed as the object pointers themselves. A managed exception is caught
// and becomes a test failure instead of leaving the call.
MonoObject* Call(MonoObject* object, const char* method, void** arguments = nullptr, int count = 0)
{
    MonoObject* exception = nullptr;
    MonoMethod* found = mono_class_get_method_from_name(mono_object_get_class(object), method, count);
    MonoObject* result = mono_runtime_invoke(found, object, arguments, &exception);
    EXPECT_EQ(exception, nullptr) << method;
    return result;
}

std::string Describe(MonoObject* object)
{
    return ScriptingStringToStdString(reinterpret_cast<MonoString*>(Call(object, "Describe")));
}

// Plain ints can be stored directly; elements that are references go in with mono_array_setref, so
// the garbage collector learns of them.
MonoArray* NewIntArray(std::vector<int32_t> values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_int32_class(), values.size());
    for (size_t i = 0; i < values.size(); ++i)
        mono_array_set(array, int32_t, i, values[i]);
    return array;
}

// Writing can change the instance although the parameter is const: OnBeforeSerialize runs, and
// null nested class fields are given new objects.
DynamicArray<uint8_t> WriteFields(const ScriptObject& object)
{
    DynamicArray<uint8_t> bytes;
    MemoryCacheWriter cacher(bytes);
    BinaryWriteTransfer transfer;
    transfer.GetCachedWriter().Init(&cacher);
    TransferScriptFields(&transfer, object.Instance(), object.behaviour->GetClass(),
                         object.behaviour->GetScriptCache(), kScriptFieldWriteKey);
    // The fields went through the cached writer, so it has to be completed before the array is
    // handed back.
    transfer.GetCachedWriter().CompleteWriting();
    return bytes;
}

// Reads into the object's existing instance and returns where the reader stopped. A result equal
// to bytes.Size() shows that the read consumed exactly what the write produced.
size_t ReadFields(const ScriptObject& object, const DynamicArray<uint8_t>& bytes)
{
    MemoryCacheReader cacher(bytes);
    BinaryReadTransfer transfer;
    transfer.GetCachedReader().Init(&cacher, 0, bytes.Size());
    TransferScriptFields(&transfer, object.Instance(), object.behaviour->GetClass(),
                         object.behaviour->GetScriptCache(), kScriptFieldReadKey);
    return transfer.GetCachedReader().EndReading();
}

DynamicArray<uint8_t> Bytes(std::vector<uint8_t> list)
{
    DynamicArray<uint8_t> bytes;
    bytes.Assign(list.data(), list.data() + list.size());
    return bytes;
}

// Appends four bytes in the machine's own byte order, the same order in which IntAt takes them
// out.
void AppendInt(std::vector<uint8_t>& bytes, int32_t value)
{
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), raw, raw + 4);
}

// Copying with memcpy keeps the access valid at an unaligned offset. Nothing checks the range, so
// offset + 4 must not pass the end.
int32_t IntAt(const DynamicArray<uint8_t>& bytes, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, bytes.Data() + offset, 4);
    return value;
}

// The script's part of the object's type tree: the root's children after "m_Name".
std::vector<const TypeTreeNode*> ScriptNodes(const TypeTree& tree)
{
    std::vector<const TypeTreeNode*> nodes;
    bool afterName = false;
    for (const TypeTreeNode& child : tree.m_Children)
    {
        if (afterName)
            nodes.push_back(&child);
        // Updated after the test above, so that m_Name itself is not collected, only the children
        // behind it.
        afterName = afterName || child.m_Name == "m_Name";
    }
    return nodes;
}

// Builds a fresh type tree and joins the top-level script names with commas, in tree order. Names
// of nested nodes do not appear.
std::string ScriptFieldNames(MonoBehaviour& behaviour)
{
    TypeTree tree;
    GenerateTypeTree(behaviour, tree);
    std::string names;
    for (const TypeTreeNode* node : ScriptNodes(tree))
        names += (names.empty() ? "" : ",") + std::string(node->m_Name.c_str());
    return names;
}
} // namespace

TEST(ScriptFieldLayout, BoolIntStringAndArraysTakeTheirBytes)
{
    ScriptObject object("Layout");
    MonoObject* instance = object.Instance();
    ASSERT_NE(instance, nullptr);
    // A managed bool takes one byte, hence uint8_t.
    Set<uint8_t>(instance, "flag", 1);
    Set<int32_t>(instance, "number", 7);
    SetReference(instance, "text", mono_string_new(mono_domain_get(), "hello"));
    SetReference(instance, "six", NewIntArray({1, 2, 3, 4, 5, 6}));
    // Mono zero-fills new arrays, and these elements stay zero; the layout checks below look at
    // this field's length only.
    MonoArray* bytes6 = mono_array_new(mono_domain_get(), mono_get_byte_class(), 6);
    SetReference(instance, "bytes", bytes6);

    const DynamicArray<uint8_t> bytes = WriteFields(object);
    // bool 1 + 3 padding, int 4, string 4 + 5 + 3, int[6] 4 + 24, byte[6] 4 + 6 + 2.
    ASSERT_EQ(bytes.Size(), 4u + 4u + 12u + 28u + 12u);
    EXPECT_EQ(bytes[0], 1);
    // The OR is zero only if all three padding bytes are zero.
    EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);
    // Offsets follow from the sizes above: number at 4, the text length at 8, its characters at 12
    // to 16, padding up to 20, the count of six at 20.
    EXPECT_EQ(IntAt(bytes, 4), 7);
    EXPECT_EQ(IntAt(bytes, 8), 5);
    EXPECT_EQ(std::memcmp(bytes.Data() + 12, "hello", 5), 0);
    EXPECT_EQ(IntAt(bytes, 20), 6);
    // The last of the six ints: 20 for the count's offset, 4 to step over it, 5 * 4 for the
    // elements before, which gives 44.
    EXPECT_EQ(IntAt(bytes, 20 + 4 + 5 * 4), 6);
    // The int array ends at 20 + 28 = 48, where the byte array's count begins.
    EXPECT_EQ(IntAt(bytes, 48), 6);

    ScriptObject copy("Layout");
    EXPECT_EQ(ReadFields(copy, bytes), bytes.Size());
    EXPECT_EQ(Get<int32_t>(copy.Instance(), "number"), 7);
    MonoArray* six = Get<MonoArray*>(copy.Instance(), "six");
    ASSERT_NE(six, nullptr);
    EXPECT_EQ(mono_array_length(six), 6u);
    EXPECT_EQ(mono_array_get(six, int32_t, 5), 6);
}

// Comparing the joined string checks the order as well as the choice of fields: a base class's
// fields come before those of the derived class.
TEST(ScriptFieldSelection, FieldRulesPickTheSerializedFields)
{
    struct Case
    {
        const char* className;
        const char* names;
    };
    // Private without attributes, static, readonly, const, [NonSerialized], long, short, char,
    // uint, delegates and a short-based enum are all left out.
    const Case cases[] = {
        {"Selection", "kept,self,last"},
        {"PrivateAll", "first,second"},
        {"DerivedScript", "baseField,derivedField"},
        {"Layout", "flag,number,text,six,bytes"},
    };
    for (const Case& test : cases)
    {
        ScriptObject object(test.className);
        EXPECT_EQ(ScriptFieldNames(*object.behaviour), test.names) << test.className;
    }
}

TEST(ScriptFieldSelection, ShortEnumIsLoggedOncePerListBuild)
{
    // The capture starts before the object exists, so messages logged while the script is attached
    // are counted too.
    LogListenerCapture log;
    ScriptObject object("Selection");
    ScriptFieldNames(*object.behaviour);
    // The second tree must add no message, since the lists built for the first one are used again.
    ScriptFieldNames(*object.behaviour);
    int count = 0;
    // Each comparison yields 0 or 1, so count is the number of messages that hold the text.
    for (const std::string& message : log.messages())
        count +=
            message.find(
                "Unsupported enum type 'System.Int16' used for field 'shortMode' in class 'Selection'") !=
            std::string::npos;
    // Once for each of the class's four lists, built on the first transfer only.
    EXPECT_EQ(count, 4);
}

TEST(ScriptFieldTypeTree, NodesOfEachKind)
{
    ScriptObject object("TreeScript");
    TypeTree tree;
    GenerateTypeTree(*object.behaviour, tree);
    const std::vector<const TypeTreeNode*> nodes = ScriptNodes(tree);
    // An assertion rather than an expectation, because the lines below index up to nodes[7].
    ASSERT_EQ(nodes.size(), 8u);

    EXPECT_EQ(nodes[0]->m_Type, "int");
    EXPECT_EQ(nodes[0]->m_ByteSize, 4);
    EXPECT_EQ(nodes[1]->m_Type, "string");
    ASSERT_EQ(nodes[1]->m_Children.size(), 1u);
    // The string's one child is its array node, and the last child of that is the element type.
    EXPECT_EQ(nodes[1]->m_Children.front().m_Children.back().m_Type, "char");
    EXPECT_EQ(nodes[2]->m_Type, "UInt8");
    EXPECT_EQ(nodes[2]->m_ByteSize, 1);
    // The alignment bit is masked out here and checked by itself on the next line, so a failure
    // tells which part of the flags is wrong.
    EXPECT_EQ(nodes[2]->m_MetaFlag & ~kAlignBytesFlag, 0x900);
    EXPECT_NE(nodes[2]->m_MetaFlag & kAlignBytesFlag, 0);

    EXPECT_EQ(nodes[3]->m_Type, "vector");
    const TypeTreeNode* element = FindTypeTreeChild(*nodes[3], "Array.data");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->m_Type, "PPtr<$Texture>");
    EXPECT_NE(FindTypeTreeChild(*element, "m_PathID"), nullptr);

    // An array of a nested class carries the class name on the outer node, while its element is a
    // "Generic Mono" node. An array of references, as in nodes[3], is a "vector" instead.
    EXPECT_EQ(nodes[4]->m_Type, "Inner");
    const TypeTreeNode* inner = FindTypeTreeChild(*nodes[4], "Array.data");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->m_Type, "Generic Mono");
    ASSERT_EQ(inner->m_Children.size(), 3u);
    EXPECT_EQ(inner->m_Children.back().m_Type, "PPtr<$AllKinds>");

    EXPECT_EQ(nodes[5]->m_Type, "ColorRGBA");
    EXPECT_EQ(nodes[5]->m_Version, 2);
    EXPECT_NE(FindTypeTreeChild(*nodes[5], "rgba"), nullptr);
    // Both colour fields have the type name ColorRGBA. They differ in content: the one above has
    // version 2 and a packed rgba child, this one has four children.
    EXPECT_EQ(nodes[6]->m_Type, "ColorRGBA");
    EXPECT_EQ(nodes[6]->m_Children.size(), 4u);
    EXPECT_EQ(nodes[7]->m_Type, "BitField");
    EXPECT_EQ(nodes[7]->m_Version, 2);
    EXPECT_NE(FindTypeTreeChild(*nodes[7], "m_Bits"), nullptr);
}

TEST(ScriptFieldTypeTree, NestingBeyondTheLimitLeavesClassFieldsOut)
{
    ScriptObject object("Deep");
    TypeTree tree;
    GenerateTypeTree(*object.behaviour, tree);
    // chain is L1 at depth 1; L8 is walked at depth 8.
    const TypeTreeNode* eighth = FindTypeTreeChild(tree, "chain.next.next.next.next.next.next.next");
    ASSERT_NE(eighth, nullptr);
    EXPECT_EQ(eighth->m_Type, "L8");
    std::string names;
    for (const TypeTreeNode& child : eighth->m_Children)
        names += std::string(child.m_Name.c_str()) + ",";
    // At the limit the node still lists its plain fields, v and st, but not a further class field.
    // The loop puts a comma after every name, hence the one at the end.
    EXPECT_EQ(names, "v,st,");
}

TEST(ScriptFieldRoundTrip, EveryKindReadsBackEqual)
{
    // Declared first and so destroyed last: the source's references to it must still resolve when
    // the target is read and described.
    ScriptObject peer("AllKinds", "Peer");
    ScriptObject source("AllKinds", "Source");
    void* arguments[] = {peer.Instance()};
    Call(source.Instance(), "Fill", arguments, 1);
    // A gradient with three colour keys, set natively.
    GradientNEW* gradient = static_cast<GradientNEW*>(
        GetScriptValueNativePointer(Get<MonoObject*>(source.Instance(), "gradient")));
    ASSERT_NE(gradient, nullptr);
    // Index 2 is the third key, so it counts only with numColorKeys at 3.
    gradient->numColorKeys = 3;
    gradient->key[2] = ColorRGBAByte(9, 8, 7, 255);
    gradient->ctime[2] = 30000;

    const DynamicArray<uint8_t> bytes = WriteFields(source);
    ScriptObject target("AllKinds", "Source");
    EXPECT_EQ(ReadFields(target, bytes), bytes.Size());
    EXPECT_EQ(Describe(target.Instance()), Describe(source.Instance()));
    const std::string described = Describe(target.Instance());
    EXPECT_NE(described.find("|Peer|"), std::string::npos) << described;
    // A null between two references must keep its place in the array rather than be dropped.
    EXPECT_NE(described.find("[Peer;null;Source;]"), std::string::npos) << described;

    const GradientNEW* read = static_cast<GradientNEW*>(
        GetScriptValueNativePointer(Get<MonoObject*>(target.Instance(), "gradient")));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->numColorKeys, 3);
    EXPECT_EQ(read->ctime[2], 30000);
    EXPECT_EQ(std::memcmp(&read->key[2], &gradient->key[2], sizeof(ColorRGBAByte)), 0);

    // Writing the copy gives the same bytes.
    const DynamicArray<uint8_t> again = WriteFields(target);
    // The sizes must match before memcmp, which reads bytes.Size() bytes from both arrays.
    ASSERT_EQ(again.Size(), bytes.Size());
    EXPECT_EQ(std::memcmp(again.Data(), bytes.Data(), bytes.Size()), 0);
}

TEST(ScriptFieldRead, PlainFieldsBackToBackAreOneBlockAndShortDataReadsFieldByField)
{
    ScriptObject object("PlainRun");
    const ScriptFieldCommandList* list =
        GetScriptFieldCommandList(object.behaviour->GetScriptCache(), kScriptFieldReadKey);
    ASSERT_NE(list, nullptr);
    // Five commands for four fields: the first stands for the whole run of 4 * 4 = 16 bytes, and
    // the four single-field commands follow it as its children, ready for data too short for the
    // block.
    ASSERT_EQ(list->size(), 5u);
    EXPECT_EQ((*list)[0].blockBytes, 16);
    EXPECT_EQ((*list)[0].childCount, 4);
    // The other passes keep one command a field.
    EXPECT_EQ(GetScriptFieldCommandList(object.behaviour->GetScriptCache(), kScriptFieldWriteKey)->size(),
              4u);

    // 2.5 and 4.5 have exact float values, so the exact comparisons after the read hold.
    Set<int32_t>(object.Instance(), "a", 1);
    Set<float>(object.Instance(), "b", 2.5F);
    Set<int32_t>(object.Instance(), "c", 3);
    Set<float>(object.Instance(), "d", 4.5F);
    DynamicArray<uint8_t> bytes = WriteFields(object);
    ASSERT_EQ(bytes.Size(), 16u);
    ScriptObject target("PlainRun");
    EXPECT_EQ(ReadFields(target, bytes), 16u);
    EXPECT_EQ(Get<int32_t>(target.Instance(), "a"), 1);
    EXPECT_EQ(Get<float>(target.Instance(), "b"), 2.5F);
    EXPECT_EQ(Get<int32_t>(target.Instance(), "c"), 3);
    EXPECT_EQ(Get<float>(target.Instance(), "d"), 4.5F);

    // Data that ends inside the run: the fields it holds whole are read, the rest read as zeros.
    bytes.ResizeFill(10, 0);
    ScriptObject shortTarget("PlainRun");
    // Starting from 7 shows that the zeros checked below were stored by the read and are not just
    // untouched fields.
    Set<int32_t>(shortTarget.Instance(), "c", 7);
    Set<float>(shortTarget.Instance(), "d", 7.0F);
    LogListenerCapture log;
    ReadFields(shortTarget, bytes);
    EXPECT_EQ(Get<int32_t>(shortTarget.Instance(), "a"), 1);
    EXPECT_EQ(Get<float>(shortTarget.Instance(), "b"), 2.5F);
    EXPECT_EQ(Get<int32_t>(shortTarget.Instance(), "c"), 0);
    EXPECT_EQ(Get<float>(shortTarget.Instance(), "d"), 0.0F);
}

TEST(ScriptFieldRoundTrip, NullFieldsComeBackAsDefaults)
{
    ScriptObject peer("AllKinds", "Peer");
    // Fill is not called on the source, so its reference fields are null when it is written.
    ScriptObject source("AllKinds", "Source");
    const DynamicArray<uint8_t> bytes = WriteFields(source);
    // The write gives a null nested class field a new object; arrays and value classes stay null.
    EXPECT_NE(Get<MonoObject*>(source.Instance(), "inner"), nullptr);
    EXPECT_EQ(Get<MonoObject*>(source.Instance(), "ints"), nullptr);
    EXPECT_EQ(Get<MonoObject*>(source.Instance(), "curve"), nullptr);
    EXPECT_EQ(Get<MonoObject*>(source.Instance(), "floats"), nullptr);

    ScriptObject target("AllKinds", "Target");
    void* arguments[] = {peer.Instance()};
    // The target starts out filled, so a field that the read skipped would show its old value in
    // the description.
    Call(target.Instance(), "Fill", arguments, 1);
    EXPECT_EQ(ReadFields(target, bytes), bytes.Size());
    const std::string described = Describe(target.Instance());
    EXPECT_EQ(
        described,
        "False|0|0|0|0|''|0,0|0,0,0|0,0,0,0|0,0,0,0|0,0,0,0|0,0,0,0,0|False|0,0,0,0|0,0,0,0|0|First|Low|null|"
        "|gradient|0,0,0,0|''|0//null|0,0|[]|[]|[]|[]|[]|[]|[]|[]|[]|[]|[]|[]");
}

// Scenes are read on a loading thread: the curves, gradients and offsets that a read makes there
// for empty fields hold what was written, as on the main thread.
TEST(ScriptFieldRead, ValueClassesMadeOnALoadingThreadHoldTheirValues)
{
    ScriptObject peer("AllKinds", "Peer");
    ScriptObject source("AllKinds", "Source");
    void* arguments[] = {peer.Instance()};
    Call(source.Instance(), "Fill", arguments, 1);
    const DynamicArray<uint8_t> bytes = WriteFields(source);
    ScriptObject target("AllKinds", "Source");
    // The field must be null beforehand, so that it is the read on the other thread that has to
    // create the object.
    ASSERT_EQ(Get<MonoObject*>(target.Instance(), "offset"), nullptr);
    LogListenerCapture log;
    size_t read = 0;
    std::thread loader(
        [&]
        {
            // A native thread must be attached to the runtime before it touches managed objects,
            // and is detached again before it ends.
            MonoThread* attached = mono_thread_attach(mono_get_root_domain());
            read = ReadFields(target, bytes);
            mono_thread_detach(attached);
        });
    // The lambda works on locals by reference, so the join has to come before they are checked and
    // before they go out of scope.
    loader.join();
    EXPECT_EQ(read, bytes.Size());
    // The log must not mention any of these calls, which would mean that making the value classes
    // on this thread was reported.
    for (const char* call : {"AnimationCurve::Init", "Gradient::Init", "RectOffset::Init"})
        EXPECT_FALSE(log.Contains(call)) << call;

    const RectOffset* offset =
        static_cast<RectOffset*>(GetScriptValueNativePointer(Get<MonoObject*>(target.Instance(), "offset")));
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(1, offset->left);
    EXPECT_EQ(2, offset->right);
    EXPECT_EQ(3, offset->top);
    EXPECT_EQ(4, offset->bottom);
    const AnimationCurve* curve = static_cast<AnimationCurve*>(
        GetScriptValueNativePointer(Get<MonoObject*>(target.Instance(), "curve")));
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(2, curve->GetKeyCount());
    const GradientNEW* written = static_cast<GradientNEW*>(
        GetScriptValueNativePointer(Get<MonoObject*>(source.Instance(), "gradient")));
    const GradientNEW* gradient = static_cast<GradientNEW*>(
        GetScriptValueNativePointer(Get<MonoObject*>(target.Instance(), "gradient")));
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(written->numColorKeys, gradient->numColorKeys);
}

TEST(ScriptFieldRead, ImpossibleCountsAreReportedAsCorruption)
{
    struct Case
    {
        const char* name;
        int32_t count;
    };
    // 1000 elements need 4000 bytes where only 4 remain. 0x7FFFFFFF elements of 4 bytes come to
    // 8589934588 bytes, which no longer fits in 32 bits, so a size check done in 32-bit arithmetic
    // could pass it.
    const Case cases[] = {{"negative", -1}, {"more than the bytes left", 1000}, {"huge", 0x7FFFFFFF}};
    for (const Case& test : cases)
    {
        ScriptObject object("Layout");
        // The flag byte with its three bytes of padding.
        std::vector<uint8_t> stream = {1, 0, 0, 0};
        AppendInt(stream, 3);          // number
        AppendInt(stream, 0);          // text ""
        AppendInt(stream, test.count); // six
        // One int stays behind the count, so the stream does not simply end there.
        AppendInt(stream, 1);
        LogListenerCapture log;
        ReadFields(object, Bytes(stream));
        EXPECT_TRUE(log.Contains("is corrupted!")) << test.name;
        MonoArray* six = Get<MonoArray*>(object.Instance(), "six");
        // A bad count leaves an empty array, not null, and the number read before it keeps its
        // value.
        ASSERT_NE(six, nullptr) << test.name;
        EXPECT_EQ(mono_array_length(six), 0u) << test.name;
        EXPECT_EQ(Get<int32_t>(object.Instance(), "number"), 3) << test.name;
    }
    // The same for an array of a nested class.
    ScriptObject tree("TreeScript");
    std::vector<uint8_t> stream;
    AppendInt(stream, 1);  // number
    AppendInt(stream, 0);  // text
    // The single flag byte and its padding make up one zero int.
    AppendInt(stream, 0);  // flag and padding
    AppendInt(stream, 0);  // textures
    AppendInt(stream, -5); // inners
    LogListenerCapture log;
    ReadFields(tree, Bytes(stream));
    EXPECT_TRUE(log.Contains("is corrupted!"));
    MonoObject* inners = Get<MonoObject*>(tree.Instance(), "inners");
    ASSERT_NE(inners, nullptr);
    // Here the field is a list, so the check is on its _size rather than on an array length.
    EXPECT_EQ(Get<int32_t>(inners, "_size"), 0);
}

TEST(ScriptFieldCallbacks, BeforeSerializeRunsBeforeTheWriteAndAfterDeserializeAfterTheRead)
{
    ScriptObject object("Callbacks");
    Set<int32_t>(object.Instance(), "value", 1);
    // The value set to 1 must not reach the stream: the callback replaces it with 42 first, and
    // the write stores that.
    const DynamicArray<uint8_t> bytes = WriteFields(object);
    EXPECT_EQ(Get<int32_t>(object.Instance(), "beforeCalls"), 1);
    EXPECT_EQ(Get<int32_t>(object.Instance(), "afterCalls"), 0);
    // OnBeforeSerialize set the value before it was written.
    EXPECT_EQ(IntAt(bytes, 0), 42);

    ScriptObject copy("Callbacks");
    ReadFields(copy, bytes);
    EXPECT_EQ(Get<int32_t>(copy.Instance(), "afterCalls"), 1);
    EXPECT_EQ(Get<int32_t>(copy.Instance(), "beforeCalls"), 1); // read from the stream
    // The callback keeps the value it finds, so 42 here proves that the field had been read before
    // the callback ran.
    EXPECT_EQ(Get<int32_t>(copy.Instance(), "valueSeenAfter"), 42);
}

namespace
{
// Records the instance IDs in the order in which the transfer visits them, 0 for a null reference,
// and swaps one chosen ID for another. With from and to both left at 0 it changes nothing. The
// calls pile up over several transfers until cleared.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, int) override
    {
        // Recorded before the swap, so calls holds the IDs as they were in the object.
        calls.push_back(instanceID);
        return instanceID == from ? to : instanceID;
    }
    std::vector<int32_t> calls;
    int32_t from = 0;
    int32_t to = 0;
};

// With writeBack false the functor is still called for each reference, but its answers are not
// stored in the fields; with true they are.
void Remap(const ScriptObject& object, RecordingFunctor& functor, bool writeBack)
{
    ReferenceRemapTransfer transfer(0, writeBack);
    transfer.SetGenerateIDFunctor(&functor);
    TransferScriptFields(&transfer, object.Instance(), object.behaviour->GetClass(),
                         object.behaviour->GetScriptCache(), kScriptFieldRemapKey);
}
} // namespace

TEST(ScriptFieldRemap, OnlyReferenceHoldingFieldsHaveCommands)
{
    ScriptObject object("References");
    const ScriptFieldCommandList* list =
        GetScriptFieldCommandList(object.behaviour->GetScriptCache(), kScriptFieldRemapKey);
    ASSERT_NE(list, nullptr);
    std::string names;
    // Nested commands sit in the same flat list, right behind the field that holds them. That is
    // why "target" comes up twice, and why plain, which holds no reference, is missing.
    for (const ScriptFieldCommand& command : *list)
        names += std::string(command.name) + ",";
    // holder (an Inner) is followed by its own reference.
    EXPECT_EQ(names, "target,targets,style,holder,target,");
}

// The class's command cache and its lists are script data: they live under the "Mono" label.
TEST(ScriptFieldCommandCache, LivesUnderTheMonoLabel)
{
    ScriptObject object("References");
    const ScriptFieldCommandList* list =
        GetScriptFieldCommandList(object.behaviour->GetScriptCache(), kScriptFieldRemapKey);
    ASSERT_NE(list, nullptr);
    ASSERT_FALSE(list->empty());
    MemoryManager& memory = GetMemoryManager();
    BaseAllocator* mono = memory.GetAllocator(kMemMono);
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(memory.GetAllocatorContainingPtr(object.behaviour->GetScriptCache()->GetSerializationInfo()),
              mono);
    // The list's elements are an allocation of their own, so they are checked separately from the
    // info that owns the list.
    EXPECT_EQ(memory.GetAllocatorContainingPtr(list->data()), mono);
}

// Threads that meet a class's cache before its lists exist all read the one published set (the
// race on the published pointer shows under the thread sanitizer).
TEST(ScriptFieldCommandCache, ThreadsBuildingItAtOnceShareThePublishedLists)
{
    ScriptObject object("References");
    MonoScriptCache* cache = object.behaviour->GetScriptCache();
    ASSERT_NE(cache, nullptr);
    const int kThreads = 4;
    for (int round = 0; round < 10; ++round)
    {
        // Drops the published set, so each round starts without lists and the threads race to
        // build them again. This must happen while no thread of the round is running.
        cache->SetSerializationInfo(nullptr, nullptr);
        // Sized up front: each thread writes only its own slot, so the vector needs no lock and
        // does not reallocate.
        std::vector<const ScriptFieldCommandList*> seen(kThreads, nullptr);
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back(
                [&, i]
                {
                    MonoThread* attached = mono_thread_attach(mono_get_root_domain());
                    ready.fetch_add(1);
                    // Each thread attaches first, then waits until all four are ready, so that the
                    // calls below start as close together as possible.
                    while (ready.load() < kThreads)
                        std::this_thread::yield();
                    seen[size_t(i)] = GetScriptFieldCommandList(cache, kScriptFieldRemapKey);
                    mono_thread_detach(attached);
                });
        for (std::thread& thread : threads)
            thread.join();
        ASSERT_NE(seen[0], nullptr);
        EXPECT_EQ(seen[0]->size(), 5u);
        // Equal pointers, not just equal contents: a thread that loses the race must return the
        // published list rather than one it built itself.
        for (int i = 1; i < kThreads; ++i)
            EXPECT_EQ(seen[size_t(i)], seen[0]) << "round " << round << " thread " << i;
    }
}

TEST(ScriptFieldRemap, FunctorReplacesReferencesInFieldsArraysAndNestedClasses)
{
    ScriptObject a("AllKinds", "A");
    ScriptObject b("AllKinds", "B");
    ScriptObject object("References");
    MonoObject* instance = object.Instance();
    SetReference(instance, "target", a.Instance());
    // Element 1 is left null, to show that the functor is asked about empty elements too.
    MonoArray* targets = mono_array_new(mono_domain_get(), FieldClass("AllKinds"), 3);
    mono_array_setref(targets, 0, a.Instance());
    mono_array_setref(targets, 2, a.Instance());
    SetReference(instance, "targets", targets);

    RecordingFunctor functor;
    functor.from = a.behaviour->GetInstanceID();
    functor.to = b.behaviour->GetInstanceID();
    const int32_t idA = functor.from;

    // The first pass only collects IDs; the check on target below confirms that the reference
    // itself is unchanged.
    Remap(object, functor, false);
    // target, the three elements, the null style's 8 backgrounds and font, then the null nested
    // holder's own target.
    std::vector<int32_t> expected = {idA, idA, 0, idA};
    // The nine zeros are the eight backgrounds and the font, so the full list has 4 + 9 + 1 = 14
    // entries.
    expected.insert(expected.end(), 9, 0);
    expected.push_back(0);
    EXPECT_EQ(functor.calls, expected);
    EXPECT_EQ(Get<MonoObject*>(instance, "target"), a.Instance());
    // A null nested class with a reference gets a new object; a null style too.
    EXPECT_NE(Get<MonoObject*>(instance, "holder"), nullptr);
    EXPECT_NE(Get<MonoObject*>(instance, "style"), nullptr);
    EXPECT_EQ(Get<MonoObject*>(instance, "plain"), nullptr);

    functor.calls.clear();
    Remap(object, functor, true);
    EXPECT_EQ(Get<MonoObject*>(instance, "target"), b.Instance());
    MonoArray* remapped = Get<MonoArray*>(instance, "targets");
    ASSERT_NE(remapped, nullptr);
    EXPECT_EQ(mono_array_get(remapped, MonoObject*, 0), b.Instance());
    // A null element is passed on as ID 0, which is not from, so it stays null.
    EXPECT_EQ(mono_array_get(remapped, MonoObject*, 1), nullptr);
    EXPECT_EQ(mono_array_get(remapped, MonoObject*, 2), b.Instance());
}

// The count compared is the list's _size, not the capacity of its item array. Reading 3 elements
// into a list of size 3 keeps its array of 8; reading 5 replaces that array, although 8 places
// would have been enough.
TEST(ScriptFieldArrays, ListItemArrayIsReusedOnlyForAnEqualCount)
{
    ScriptObject object("AllKinds");
    MonoObject* instance = object.Instance();
    // A list of floats with an item array of 8 and a size of 3.
    MonoClass* listClass = mono_class_from_mono_type(mono_field_get_type(Field(instance, "floats")));
    MonoObject* list = mono_object_new(mono_domain_get(), listClass);
    // mono_object_new does not run a constructor, so it is run here, before _items and _size are
    // replaced by hand.
    mono_runtime_object_init(list);
    MonoArray* items = mono_array_new(mono_domain_get(), mono_get_single_class(), 8);
    SetReference(list, "_items", items);
    Set<int32_t>(list, "_size", 3);
    SetReference(instance, "floats", list);

    const DynamicArray<uint8_t> written = WriteFields(object);
    // Reads back into the object just written, so the list and its item array are there to be
    // reused.
    ReadFields(object, written);
    MonoObject* read = Get<MonoObject*>(instance, "floats");
    EXPECT_EQ(read, list);
    EXPECT_EQ(Get<MonoArray*>(list, "_items"), items);
    EXPECT_EQ(Get<int32_t>(list, "_size"), 3);

    // Five stored elements replace the item array.
    ScriptObject five("AllKinds");
    MonoObject* longer = mono_object_new(mono_domain_get(), listClass);
    mono_runtime_object_init(longer);
    MonoArray* fiveItems = mono_array_new(mono_domain_get(), mono_get_single_class(), 5);
    SetReference(longer, "_items", fiveItems);
    Set<int32_t>(longer, "_size", 5);
    SetReference(five.Instance(), "floats", longer);
    // The list in object still has size 3 here, so the stored count of 5 differs from it.
    ReadFields(object, WriteFields(five));
    EXPECT_NE(Get<MonoArray*>(list, "_items"), items);
    // The new array has exactly the stored length, with no spare capacity.
    EXPECT_EQ(mono_array_length(Get<MonoArray*>(list, "_items")), 5u);
    EXPECT_EQ(Get<int32_t>(list, "_size"), 5);
}
