/*
 * Builds the layout tree by keeping a cursor on the open node. BeginTransfer adds a node and moves
 * the cursor into it; EndTransfer adds its size to the father and moves back up, so the two must
 * be paired. The root stays current after it closes, and a further declaration would become its
 * child. SetVersion acts on the open node, Align on the child declared last.
 */
#include "Runtime/core/transfer/TypeTreeTransfer.h"

TypeTreeTransfer::TypeTreeTransfer(TypeTreeNode& root, uint32_t options, const void* object,
                                   size_t objectSize)
    : m_Root(root), m_Current(nullptr), m_Object(static_cast<const uint8_t*>(object)),
      m_ObjectSize(objectSize), m_NodeCounter(0), m_TypelessDataPending(false)
{
    m_Flags = options;
}

void TypeTreeTransfer::SetVersion(int version)
{
    if (m_Current != nullptr)
        m_Current->m_Version = version;
}

void TypeTreeTransfer::Align()
{
    if (m_Current == nullptr || m_Current->m_Children.empty())
        return;
    // That child's own children are already declared, so they do not inherit this flag.
    m_Current->m_Children.back().m_MetaFlag |= kAlignBytesFlag;
    m_Current->m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
}

void TypeTreeTransfer::BeginTransfer(const char* name, const char* typeName, const void* dataPointer,
                                     int metaFlags)
{
    TypeTreeNode* node;
    if (m_Current == nullptr)
    {
        // The first declaration names the root itself.
        node = &m_Root;
        // The null father is how EndTransfer recognises the root.
        node->m_Father = nullptr;
        node->m_MetaFlag = metaFlags;
    }
    else
    {
        node = &m_Current->AddChild();
        // A child inherits every flag of its father except "some child aligns".
        node->m_MetaFlag = (metaFlags | m_Current->m_MetaFlag) & ~int(kAnyChildUsesAlignBytesFlag);
    }
    node->m_Type = typeName;
    node->m_Name = name;
    // Replaces the initial -1 so that child sizes can be summed: two ints give 8.
    node->m_ByteSize = 0;

    // The ignore flag is inherited, so a whole subtree goes without index; skipped nodes use up no
    // number.
    if ((node->m_MetaFlag & kIgnoreForIndexMask) != 0 && (m_Flags & kIgnoreFlaggedNodesForIndex) != 0)
        node->m_Index = -1;
    else
        node->m_Index = m_NodeCounter++;

    const uint8_t* data = static_cast<const uint8_t*>(dataPointer);
    // With a 32-byte object, a field 16 bytes in gets offset 16. Temporaries such as array
    // elements lie outside it, so their nodes keep -1.
    if (data != nullptr && m_Object != nullptr && data >= m_Object && data < m_Object + m_ObjectSize)
        node->m_ByteOffset = int32_t(data - m_Object);
    node->m_DirectPointer = const_cast<void*>(dataPointer);
    m_Current = node;
}

void TypeTreeTransfer::EndTransfer()
{
    if (m_Current == nullptr)
        return;
    TypeTreeNode* child = m_Current;
    TypeTreeNode* father = child->m_Father;
    if (father == nullptr)
        return; // the root closes the transfer
    // One variable-size child makes the father variable for good: 4, then -1, then 4 still ends at
    // -1.
    if (father->m_ByteSize == -1 || child->m_ByteSize == -1)
        father->m_ByteSize = -1;
    else
        father->m_ByteSize += child->m_ByteSize;
    if ((child->m_MetaFlag & kAnyChildUsesAlignBytesFlag) != 0)
        father->m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
    m_Current = father;
}

void TypeTreeTransfer::BeginArrayTransfer(const char* name, const char* typeName, const void* sizePointer,
                                          int metaFlags)
{
    BeginTransfer(name, typeName, nullptr, metaFlags);
    m_Current->m_IsArray = 1;
    // The size node is closed at once, which leaves the array node open for the element
    // declaration.
    BeginTransfer("size", "int", sizePointer, 0);
    m_Current->m_ByteSize = 4;
    EndTransfer();
}

void TypeTreeTransfer::EndArrayTransfer()
{
    // Overwrites the sum of count and element, such as 4 + 4 for ints, before EndTransfer passes
    // -1 on to the father.
    m_Current->m_ByteSize = -1;
    EndTransfer();
}

void TypeTreeTransfer::TransferTypeless(unsigned* byteSize, const char* name, int metaFlags)
{
    BeginArrayTransfer(name, "TypelessData", byteSize, metaFlags);
    BeginTransfer("data", "UInt8", nullptr, 0);
    m_Current->m_ByteSize = 1;
    EndTransfer();
    m_TypelessDataPending = true;
    EndArrayTransfer();
    // Runs after the array node has closed, so the node marked is the array and not its "data"
    // child.
    Align();
}

void TypeTreeTransfer::TransferTypelessData(unsigned, const void*, int)
{
    m_TypelessDataPending = false;
}

void TypeTreeTransfer::TransferObjectReference(int32_t&)
{
    int32_t fileID = 0;
    int32_t pathID = 0;
    // Only the type of these locals matters; the two ints bring the enclosing node to 8 bytes.
    Transfer(fileID, "m_FileID", 1);
    Transfer(pathID, "m_PathID", 1);
}
