#pragma once
// Shared by the settings-manager tests: managers made through the class table, records built
// byte by byte as the binary layout has them, and short views of type trees.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/serialize/ObjectBuffers.h"
#include "Runtime/core/transfer/TypeTree.h"
#include "Runtime/serialize/GenerateTypeTree.h"
#include "tests/objects/ObjectTestSupport.h"

// A little-endian record as the binary write lays it out.
class RecordBytes
{
public:
    RecordBytes& Int(int32_t value) { return Raw(&value, 4); }
    RecordBytes& UInt(uint32_t value) { return Raw(&value, 4); }
    RecordBytes& Float(float value) { return Raw(&value, 4); }
    RecordBytes& Bool(bool value)
    {
        m_Bytes.push_back(value ? 1 : 0);
        return *this;
    }
    // Length, bytes, then padding to a multiple of 4.
    RecordBytes& String(const std::string& text)
    {
        Int(int32_t(text.size()));
        Raw(text.data(), text.size());
        return Pad();
    }
    RecordBytes& Pad()
    {
        while (m_Bytes.size() % 4 != 0)
            m_Bytes.push_back(0);
        return *this;
    }

    DynamicArray<uint8_t> Array() const
    {
        DynamicArray<uint8_t> bytes;
        bytes.Assign(m_Bytes.data(), m_Bytes.data() + m_Bytes.size());
        return bytes;
    }
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

private:
    RecordBytes& Raw(const void* data, size_t size)
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
        return *this;
    }

    std::vector<uint8_t> m_Bytes;
};

inline std::vector<uint8_t> BytesOfObject(Object& object)
{
    DynamicArray<uint8_t> bytes;
    WriteObjectToBuffer(object, bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// Loads a record into a manager as a file load does: read, check, wake.
inline void LoadRecord(Object& object, const DynamicArray<uint8_t>& bytes, int loadMode = kLoadModeFromFile)
{
    ReadObjectFromBuffer(object, bytes);
    object.CheckConsistency();
    object.OnLoaded(loadMode);
}

// A manager of the class, made through the class table with only its constructor run.
template <class T> T* ConstructManager()
{
    EnsureObjectClassesRegistered();
    return DynamicObjectCast<T>(Object::CreateByClassID(T::GetClassIDStatic()));
}

// "name:type" of each child, in order.
inline std::vector<std::string> ChildSummary(const TypeTreeNode& node)
{
    std::vector<std::string> summary;
    for (const TypeTreeNode& child : node.m_Children)
        summary.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str());
    return summary;
}

inline const TypeTreeNode* FindChild(const TypeTreeNode& node, const char* name)
{
    for (const TypeTreeNode& child : node.m_Children)
    {
        if (child.m_Name == name)
            return &child;
    }
    return nullptr;
}

// The meta flags a routine passed, without the alignment bits the transfer adds.
inline int DeclaredMetaFlags(const TypeTreeNode& node)
{
    return node.m_MetaFlag & ~int(kAlignBytesFlag | kAnyChildUsesAlignBytesFlag);
}

// Deletes the managers a test made and clears their slot.
class ManagerCleanup
{
public:
    explicit ManagerCleanup(int slot) : m_Slot(slot) {}
    ~ManagerCleanup()
    {
        SetGameManagerByIndex(m_Slot, nullptr);
        for (int instanceID : m_InstanceIDs)
            DeleteObject(Object::IDToPointer(instanceID));
    }
    template <class T> T* Keep(T* object)
    {
        if (object != nullptr)
            m_InstanceIDs.push_back(object->GetInstanceID());
        return object;
    }

private:
    int m_Slot;
    std::vector<int> m_InstanceIDs;
};
