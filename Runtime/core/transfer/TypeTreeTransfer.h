#pragma once
// Type-tree kind: each declared field becomes a TypeTreeNode (name, type name, size, flags) in a
// layout tree; no field value is touched.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/transfer/SerializeTraits.h"
#include "Runtime/core/transfer/TransferBase.h"
#include "Runtime/core/transfer/TypeTree.h"

class TypeTreeTransfer : public TransferBase
{
public:
    // Fills `root`; `object` and `objectSize` bound the byte offsets recorded for fields.
    TypeTreeTransfer(TypeTreeNode& root, uint32_t options, const void* object = nullptr,
                     size_t objectSize = 0);

    bool IsTypeTreeTransfer() const { return true; }

    void SetVersion(int version);
    void Align();

    template <class T> void Transfer(T& data, const char* name, int metaFlags = 0)
    {
        BeginTransfer(name, TypeStringCStr(SerializeTraits<T>::GetTypeString(&data)), &data, metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }
    template <class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, int metaFlags = 0)
    {
        BeginTransfer(name, typeName, &data, metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }

    template <class T> void TransferBasicData(T&) { m_Current->m_ByteSize = int32_t(sizeof(T)); }

    void TransferTypeless(unsigned* byteSize, const char* name, int metaFlags = 0);
    void TransferTypelessData(unsigned byteSize, const void* data, int metaFlags = 0);

    // A string node holds one array of "data" chars.
    template <class StringType> void TransferString(StringType& data)
    {
        int32_t size = int32_t(data.size());
        BeginArrayTransfer("Array", "Array", &size, 0);
        char element = 0;
        Transfer(element, "data");
        EndArrayTransfer();
    }

    template <class Container> void TransferStringVector(Container& data) { TransferSTLStyleArray(data); }
    template <class Container> void TransferStdByteVector(Container& data) { TransferSTLStyleArray(data); }
    template <class Container> void TransferByteArray(Container& data) { TransferSTLStyleArray(data); }

    // An array node "Array" holding "size" and one element "data".
    template <class Container> void TransferSTLStyleArray(Container& data)
    {
        int32_t size = int32_t(ContainerSize(data));
        BeginArrayTransfer("Array", "Array", &size, 0);
        typename Container::value_type element{};
        Transfer(element, "data");
        EndArrayTransfer();
    }

    // Inside the reference's "PPtr<...>" node: "m_FileID" and "m_PathID", int, meta flags 1.
    void TransferObjectReference(int32_t& instanceID);

    void BeginTransfer(const char* name, const char* typeName, const void* dataPointer, int metaFlags);
    void EndTransfer();
    void BeginArrayTransfer(const char* name, const char* typeName, const void* sizePointer, int metaFlags);
    void EndArrayTransfer();

    TypeTreeNode& GetRoot() { return m_Root; }
    TypeTreeNode* GetCurrentNode() { return m_Current; }
    bool IsTypelessDataPending() const { return m_TypelessDataPending; }

private:
    TypeTreeNode& m_Root;
    TypeTreeNode* m_Current; // null before the first declaration
    const uint8_t* m_Object;
    size_t m_ObjectSize;
    int32_t m_NodeCounter;
    bool m_TypelessDataPending;
};
