// The type-tree pass of script fields: one node per serialized field, in the layout the binary
// passes read and write.
#include <mono/metadata/class.h>

#include <string>

#include "Runtime/Mono/Serialization/ScriptArrays.h"
#include "Runtime/Mono/Serialization/ScriptFieldCommands.h"
#include "Runtime/Mono/Serialization/ScriptValueClasses.h"
#include "Runtime/core/transfer/TypeTreeTransfer.h"

namespace
{
// Added to the field's own flags for vectors, quaternions and float colours. Rects, matrices and
// Color32 don't get it.
const int kVectorMetaFlag = 0x200000;

// Declares a node without children. The default of 0 for metaFlags suits the inner floats, whose
// flags belong on the node around them.
void Leaf(TypeTreeTransfer& transfer, const char* name, const char* type, int byteSize, const void* data,
          int metaFlags = 0)
{
    transfer.BeginTransfer(name, type, data, metaFlags);
    // Has to stand between BeginTransfer and EndTransfer, while the node just opened is still the
    // current one.
    transfer.GetCurrentNode()->m_ByteSize = byteSize;
    transfer.EndTransfer();
}

// The leaves get no data address; where there is one, it is given to the node that encloses them.
void Floats(TypeTreeTransfer& transfer, const char* const* names, int count)
{
    for (int i = 0; i < count; ++i)
        Leaf(transfer, names[i], "float", 4, nullptr);
}

// Declares a parent node with one float leaf per name, so count must not exceed the length of
// names. Kinds that also need a version open their node by hand, because SetVersion must come
// while it is open.
void FloatGroup(TypeTreeTransfer& transfer, const char* name, const char* type, int metaFlags,
                const void* data, const char* const* names, int count)
{
    transfer.BeginTransfer(name, type, data, metaFlags);
    Floats(transfer, names, count);
    transfer.EndTransfer();
}

// "PPtr<$" + class name + ">"; a string, so no class name is too long for it.
std::string ScriptReferenceTypeName(ScriptingClassPtr klass)
{
    std::string name = "PPtr<$";
    // A class named Light gives "PPtr<$Light>", and a null class gives "PPtr<$>". The namespace is
    // not part of the name.
    name += klass != nullptr ? mono_class_get_name(klass) : "";
    name += ">";
    return name;
}

// A value class declares its nodes through its own transfer, on a default value.
template <class Native> void DeclareValueClass(TypeTreeTransfer& transfer, const char* name, int metaFlags)
{
    // Only the shape of the type matters here, so the field's own value is neither read nor
    // converted.
    Native value;
    transfer.Transfer(value, name, metaFlags);
}

// The node of one value of a kind; `element` is set inside an array, where UInt8 aligns after
// the whole array instead.
void DeclareKindNode(TypeTreeTransfer& transfer, int kind, const char* name, int metaFlags, const void* data,
                     ScriptingClassPtr valueClass, bool element)
{
    // The names stand in the order in which the floats are stored. Changing an order here would
    // mislabel the data without changing its size.
    static const char* const kXY[] = {"x", "y"};
    static const char* const kXYZ[] = {"x", "y", "z"};
    static const char* const kXYZW[] = {"x", "y", "z", "w"};
    static const char* const kRect[] = {"x", "y", "width", "height"};
    static const char* const kRGBA[] = {"r", "g", "b", "a"};
    // Row by row, e00, e01, e02 and so on, which is the order in which WriteMatrix emits the
    // values, not their order in memory.
    static const char* const kMatrix[] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                          "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
    switch (kind)
    {
    case kScriptFieldInt:
        Leaf(transfer, name, "int", 4, data, metaFlags);
        break;
    case kScriptFieldFloat:
        Leaf(transfer, name, "float", 4, data, metaFlags);
        break;
    case kScriptFieldDouble:
        Leaf(transfer, name, "double", 8, data, metaFlags);
        break;
    case kScriptFieldUInt8:
        Leaf(transfer, name, "UInt8", 1, data, metaFlags);
        // A single byte field is padded on its own. Inside an array the bytes stay packed, and
        // DeclareArrayField aligns once after the last one.
        if (!element)
            transfer.Align();
        break;
    case kScriptFieldString:
        // A string is a node around an array of one-byte chars. The alignment follows the closed
        // node, for fields and array elements alike, as WriteString pads after each string.
        transfer.BeginTransfer(name, "string", data, metaFlags);
        transfer.BeginArrayTransfer("Array", "Array", nullptr, 1);
        Leaf(transfer, "data", "char", 1, nullptr);
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
        transfer.Align();
        break;
    case kScriptFieldVector2:
        FloatGroup(transfer, name, "Vector2f", metaFlags | kVectorMetaFlag, data, kXY, 2);
        break;
    case kScriptFieldVector3:
        FloatGroup(transfer, name, "Vector3f", metaFlags | kVectorMetaFlag, data, kXYZ, 3);
        break;
    case kScriptFieldVector4:
        FloatGroup(transfer, name, "Vector4f", metaFlags | kVectorMetaFlag, data, kXYZW, 4);
        break;
    case kScriptFieldQuaternion:
        FloatGroup(transfer, name, "Quaternionf", metaFlags | kVectorMetaFlag, data, kXYZW, 4);
        break;
    case kScriptFieldRect:
        transfer.BeginTransfer(name, "Rectf", data, metaFlags);
        // The version applies to the open node, so it is set before the children are declared.
        transfer.SetVersion(2);
        Floats(transfer, kRect, 4);
        transfer.EndTransfer();
        break;
    case kScriptFieldMatrix4x4:
        FloatGroup(transfer, name, "Matrix4x4f", metaFlags, data, kMatrix, 16);
        break;
    case kScriptFieldBounds:
        // Six floats in all, as two named groups of three. The vector flag sits on the two inner
        // groups, while the outer node carries only the field's flags.
        transfer.BeginTransfer(name, "AABB", data, metaFlags);
        FloatGroup(transfer, "m_Center", "Vector3f", kVectorMetaFlag, nullptr, kXYZ, 3);
        FloatGroup(transfer, "m_Extent", "Vector3f", kVectorMetaFlag, nullptr, kXYZ, 3);
        transfer.EndTransfer();
        break;
    case kScriptFieldColor:
        FloatGroup(transfer, name, "ColorRGBA", metaFlags | kVectorMetaFlag, data, kRGBA, 4);
        break;
    case kScriptFieldColor32:
        // Shares the type name "ColorRGBA" with the float colour above. What tells them apart is
        // the version and the content: one four-byte "rgba" leaf here, four float leaves there.
        transfer.BeginTransfer(name, "ColorRGBA", data, metaFlags);
        transfer.SetVersion(2);
        Leaf(transfer, "rgba", "unsigned int", 4, nullptr, 1);
        transfer.EndTransfer();
        break;
    case kScriptFieldLayerMask:
        transfer.BeginTransfer(name, "BitField", data, metaFlags);
        transfer.SetVersion(2);
        Leaf(transfer, "m_Bits", "unsigned int", 4, nullptr, 0x400001);
        transfer.EndTransfer();
        break;
    case kScriptFieldObjectReference:
    {
        // Held in a local so that the pointer from c_str() stays valid until the node has been
        // closed.
        const std::string type = ScriptReferenceTypeName(valueClass);
        transfer.BeginTransfer(name, type.c_str(), data, metaFlags);
        // A placeholder id: the call is made for the nodes a reference consists of, and the result
        // is dropped.
        int32_t instanceID = 0;
        transfer.TransferObjectReference(instanceID);
        transfer.EndTransfer();
        break;
    }
    case kScriptFieldAnimationCurve:
        DeclareValueClass<AnimationCurve>(transfer, name, metaFlags);
        break;
    case kScriptFieldGradient:
        DeclareValueClass<GradientNEW>(transfer, name, metaFlags);
        break;
    case kScriptFieldRectOffset:
        DeclareValueClass<RectOffset>(transfer, name, metaFlags);
        break;
    case kScriptFieldGUIStyle:
        DeclareValueClass<GUIStyle>(transfer, name, metaFlags);
        break;
    // A kind without a case adds no node and raises no error, so a new kind needs a case here to
    // show up in the tree.
    default:
        break;
    }
}

void DeclareField(const ScriptFieldCommand& command, ScriptFieldContext& context)
{
    DeclareKindNode(context.GetTransfer<TypeTreeTransfer>(), command.kind, command.name, command.metaFlags,
                    ScriptFieldAddress(command, context), command.fieldClass, false);
}

// The nested commands run between BeginTransfer and EndTransfer, which makes the nodes they
// declare children of this field's node.
void DeclareNestedField(const ScriptFieldCommand& command, ScriptFieldContext& context)
{
    TypeTreeTransfer& transfer = context.GetTransfer<TypeTreeTransfer>();
    transfer.BeginTransfer(command.name, command.typeName, ScriptFieldAddress(command, context),
                           command.metaFlags);
    RunNestedFieldSubCommands(command, context);
    transfer.EndTransfer();
}

// The array wrapper: "vector" (the element class's name for nested classes) holding "Array".
void DeclareArrayField(const ScriptFieldCommand& command, ScriptFieldContext& context)
{
    TypeTreeTransfer& transfer = context.GetTransfer<TypeTreeTransfer>();
    const bool nested = command.kind == kScriptFieldNestedClass;
    // elementClass is read for nested classes only; other kinds use the fixed name "vector".
    const char* type = nested ? mono_class_get_name(command.elementClass) : "vector";
    transfer.BeginTransfer(command.name, type, ScriptFieldAddress(command, context), command.metaFlags);
    transfer.BeginArrayTransfer("Array", "Array", nullptr, 0);
    // Called once whatever the array's length, since one declared element describes them all.
    command.elementCallback(command, context);
    transfer.EndArrayTransfer();
    // Follows the array's end but precedes the end of the outer node. It stands for the padding
    // that WriteElements puts after the last byte.
    if (command.kind == kScriptFieldUInt8)
        transfer.Align();
    transfer.EndTransfer();
}

// Elements carry neither flags nor an address: the flags went on the array field's node, and the
// description holds for each element alike.
void DeclareElement(const ScriptFieldCommand& command, ScriptFieldContext& context)
{
    DeclareKindNode(context.GetTransfer<TypeTreeTransfer>(), command.kind, "data", 0, nullptr,
                    command.elementClass, true);
}

// "data" of type "Generic Mono" holding the element class's fields, declared from no element.
void DeclareNestedElement(const ScriptFieldCommand& command, ScriptFieldContext& context)
{
    TypeTreeTransfer& transfer = context.GetTransfer<TypeTreeTransfer>();
    transfer.BeginTransfer("data", "Generic Mono", nullptr, 0);
    // With a null instance there are no values to read, so an empty or null array still gets a
    // full description. The flag is 0 for a value type, whose elements lie inline in the array,
    // and 1 for a class, whose elements are references to objects.
    RunScriptFieldSubCommands(command, context, nullptr,
                              mono_class_is_valuetype(command.elementClass) ? 0 : 1, command.elementClass);
    transfer.EndTransfer();
    // The nested commands were run from here, so the walk over the outer class is moved past them.
    SkipScriptFieldSubCommands(command, context);
}

// The tree describes declared fields and not their values, so no script method needs to run; the
// empty function still fills the callback slot.
void IgnoreSerializationCallback(const ScriptFieldCommand&, ScriptFieldContext&) {}

ScriptFieldPass MakeTypeTreePass()
{
    ScriptFieldPass pass = {};
    // Relies on the order of the kinds: kScriptFieldInt comes first and kScriptFieldNestedClass
    // follows the last simple kind. A kind numbered after it would get no callback from this loop.
    for (int kind = kScriptFieldInt; kind < kScriptFieldNestedClass; ++kind)
    {
        pass.fieldCallbacks[kind] = &DeclareField;
        pass.elementCallbacks[kind] = &DeclareElement;
    }
    pass.fieldCallbacks[kScriptFieldNestedClass] = &DeclareNestedField;
    pass.elementCallbacks[kScriptFieldNestedClass] = &DeclareNestedElement;
    pass.arrayFieldCallback = &DeclareArrayField;
    pass.serializationCallback = &IgnoreSerializationCallback;
    return pass;
}
} // namespace

const ScriptFieldPass& GetTypeTreeScriptFieldPass()
{
    // Built once, on the first call, and handed out by reference afterwards.
    static const ScriptFieldPass s_Pass = MakeTypeTreePass();
    return s_Pass;
}
