#pragma once
// Layout trees: one node per declared field, with its name, type name, serialized size and meta
// flags. The only form of serialized layout that carries names; built at run time to compare two
// objects' layouts and for script fields.
#include <cstdint>
#include <list>

#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/memory/LabelAllocator.h"

class TypeTreeNode
{
public:
    typedef std::list<TypeTreeNode, LabelAllocator<TypeTreeNode, kMemTypeTree>> Children;

    TypeTreeNode();
    TypeTreeNode(const TypeTreeNode& other);
    TypeTreeNode(TypeTreeNode&& other) noexcept;
    TypeTreeNode& operator=(const TypeTreeNode& other);
    TypeTreeNode& operator=(TypeTreeNode&& other) noexcept;

    // Back to a fresh node: no children, initial values.
    void Reset();
    // Appends a fresh child whose father is this node.
    TypeTreeNode& AddChild();

    Children m_Children;    // in declaration order
    TypeTreeNode* m_Father; // null for the root
    core::string m_Type;    // e.g. "int", "string", "PPtr<Texture2D>"
    core::string m_Name;    // e.g. "m_Name"
    int32_t m_ByteSize;     // -1: variable size
    int32_t m_Index;        // running number in declaration order; -1 when none
    int32_t m_IsArray;      // 1 for array nodes
    int32_t m_Version;      // set by SetVersion
    int32_t m_MetaFlag;     // FieldMetaFlags
    int32_t m_ByteOffset;   // offset of the field inside the native object; -1 when unknown
    void* m_DirectPointer;  // address of the field's data when declared

private:
    void AdoptChildren();
};

typedef TypeTreeNode TypeTree;

// Layout equality: byte size, name, type, version, the alignment bit and the children in order.
// Index, isArray, offsets and other meta bits are not compared.
bool TypeTreesEqual(const TypeTreeNode& a, const TypeTreeNode& b);

// Follows a dot-separated path of field names down the children; null when a component matches
// no child exactly.
const TypeTreeNode* FindTypeTreeChild(const TypeTreeNode& node, const char* path);
