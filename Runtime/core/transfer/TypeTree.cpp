/*
 * Each node holds its children by value in a list and points back at its father. Copies, moves and
 * assignments therefore end by pointing the direct children at their new owner. An assignment
 * replaces a node's content but not its position, so the father link is left out of it. Comparison
 * and path lookup are read-only walks over the finished tree.
 */
#include "Runtime/core/transfer/TypeTree.h"

#include <cstring>

#include "Runtime/core/transfer/TransferBase.h"

TypeTreeNode::TypeTreeNode()
    : m_Father(nullptr), m_ByteSize(-1), m_Index(-1), m_IsArray(0), m_Version(1), m_MetaFlag(0),
      m_ByteOffset(-1), m_DirectPointer(nullptr)
{
}

TypeTreeNode::TypeTreeNode(const TypeTreeNode& other)
    : m_Children(other.m_Children), m_Father(nullptr), m_Type(other.m_Type), m_Name(other.m_Name),
      m_ByteSize(other.m_ByteSize), m_Index(other.m_Index), m_IsArray(other.m_IsArray),
      m_Version(other.m_Version), m_MetaFlag(other.m_MetaFlag), m_ByteOffset(other.m_ByteOffset),
      m_DirectPointer(other.m_DirectPointer)
{
    // Copying the list ran this constructor for every child, which left each child's father null;
    // deeper levels have already repaired their own links.
    AdoptChildren();
}

TypeTreeNode::TypeTreeNode(TypeTreeNode&& other) noexcept
    : m_Children(std::move(other.m_Children)), m_Father(nullptr), m_Type(std::move(other.m_Type)),
      m_Name(std::move(other.m_Name)), m_ByteSize(other.m_ByteSize), m_Index(other.m_Index),
      m_IsArray(other.m_IsArray), m_Version(other.m_Version), m_MetaFlag(other.m_MetaFlag),
      m_ByteOffset(other.m_ByteOffset), m_DirectPointer(other.m_DirectPointer)
{
    // The children taken over still name `other` as their father.
    AdoptChildren();
}

TypeTreeNode& TypeTreeNode::operator=(const TypeTreeNode& other)
{
    if (this != &other)
    {
        // The full copy comes first because `other` may lie inside this node's own subtree, which
        // the move assignment replaces.
        TypeTreeNode copy(other);
        *this = std::move(copy);
    }
    return *this;
}

TypeTreeNode& TypeTreeNode::operator=(TypeTreeNode&& other) noexcept
{
    if (this != &other)
    {
        // The father link stays: this node keeps its place in its own tree.
        m_Children = std::move(other.m_Children);
        m_Type = std::move(other.m_Type);
        m_Name = std::move(other.m_Name);
        m_ByteSize = other.m_ByteSize;
        m_Index = other.m_Index;
        m_IsArray = other.m_IsArray;
        m_Version = other.m_Version;
        m_MetaFlag = other.m_MetaFlag;
        m_ByteOffset = other.m_ByteOffset;
        m_DirectPointer = other.m_DirectPointer;
        AdoptChildren();
    }
    return *this;
}

// List nodes keep their addresses, so only the direct children's father links need fixing.
void TypeTreeNode::AdoptChildren()
{
    for (TypeTreeNode& child : m_Children)
        child.m_Father = this;
}

// Drops the whole subtree, so pointers to former descendants become invalid, while this node stays
// linked to its father.
void TypeTreeNode::Reset()
{
    TypeTreeNode* father = m_Father;
    *this = TypeTreeNode();
    m_Father = father;
}

TypeTreeNode& TypeTreeNode::AddChild()
{
    // Growing a list moves no existing node, so pointers to siblings and their father links stay
    // valid.
    m_Children.emplace_back();
    TypeTreeNode& child = m_Children.back();
    child.m_Father = this;
    return child;
}

bool TypeTreesEqual(const TypeTreeNode& a, const TypeTreeNode& b)
{
    // Two variable-size nodes both hold -1 and pass the size test, so their children decide.
    if (a.m_ByteSize != b.m_ByteSize || a.m_Version != b.m_Version ||
        (a.m_MetaFlag & kAlignBytesFlag) != (b.m_MetaFlag & kAlignBytesFlag) || a.m_Name != b.m_Name ||
        a.m_Type != b.m_Type || a.m_Children.size() != b.m_Children.size())
        return false;
    // The child counts matched above, so childB needs no end check of its own.
    auto childB = b.m_Children.begin();
    for (const TypeTreeNode& childA : a.m_Children)
    {
        if (!TypeTreesEqual(childA, *childB))
            return false;
        ++childB;
    }
    return true;
}

const TypeTreeNode* FindTypeTreeChild(const TypeTreeNode& node, const char* path)
{
    const TypeTreeNode* current = &node;
    const char* component = path;
    for (;;)
    {
        // For "m_Curve.data" the first round compares 7 characters and descends into m_Curve; the
        // second finds no dot and returns its child "data".
        const char* dot = std::strchr(component, '.');
        const size_t length = dot != nullptr ? size_t(dot - component) : std::strlen(component);
        const TypeTreeNode* match = nullptr;
        for (const TypeTreeNode& child : current->m_Children)
        {
            // The length test is needed because a component ends at a dot, not at a terminator; it
            // also keeps "m_Cur" from matching "m_Curve".
            if (child.m_Name.size() == length && std::memcmp(child.m_Name.data(), component, length) == 0)
            {
                // Among children with the same name the first declared wins.
                match = &child;
                break;
            }
        }
        if (match == nullptr)
            return nullptr;
        current = match;
        if (dot == nullptr)
            return current;
        component = dot + 1;
    }
}
