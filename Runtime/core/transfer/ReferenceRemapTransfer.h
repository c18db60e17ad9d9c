#pragma once
// Reference remap kind: hands every object reference a transfer routine declares to a
// GenerateIDFunctor, with the meta flags accumulated down the nesting, and optionally stores the
// returned id back. All other data is ignored.
#include <cstdint>
#include <type_traits>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/transfer/GenerateIDFunctor.h"
#include "Runtime/core/transfer/SerializeTraits.h"
#include "Runtime/core/transfer/TransferBase.h"

class ReferenceRemapTransfer : public TransferBase
{
public:
    ReferenceRemapTransfer(uint32_t options = 0, bool writeBack = false);

    bool IsRemapPPtrTransfer() const { return true; }
    // References are always taken from fields; they are stored back only with write-back.
    bool IsWritingPPtr() const { return true; }
    bool IsReadingPPtr() const { return m_WriteBack; }

    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_Functor = functor; }
    bool GetWriteBack() const { return m_WriteBack; }

    // Pushes (flags OR the enclosing flags).
    void PushMetaFlag(int flags);
    void PopMetaFlag();
    int GetMetaFlags() const { return m_CurrentMetaFlags; }

    template <class T> void Transfer(T& data, const char*, int metaFlags = 0)
    {
        if constexpr (!std::is_arithmetic<T>::value)
        {
            if (metaFlags != 0)
                PushMetaFlag(metaFlags);
            SerializeTraits<T>::Transfer(data, *this);
            if (metaFlags != 0)
                PopMetaFlag();
        }
    }
    template <class T> void TransferWithTypeString(T& data, const char* name, const char*, int metaFlags = 0)
    {
        Transfer(data, name, metaFlags);
    }

    template <class T> void TransferBasicData(T&) {}
    void TransferTypeless(unsigned*, const char*, int = 0) {}
    void TransferTypelessData(unsigned, const void*, int = 0) {}
    template <class StringType> void TransferString(StringType&) {}
    template <class Container> void TransferStringVector(Container&) {}
    template <class Container> void TransferStdByteVector(Container&) {}
    template <class Container> void TransferByteArray(Container&) {}

    // Elements pass their references in order; arrays of plain values hold none.
    template <class Container> void TransferSTLStyleArray(Container& data)
    {
        typedef typename Container::value_type Element;
        if constexpr (!std::is_arithmetic<Element>::value && !IsRawSerializedElement<Element>::value &&
                      !IsStdString<Element>::value)
        {
            for (Element& element : data)
                Transfer(element, "data");
        }
    }

    // The id and the current meta flags go to the functor; with write-back the result replaces it.
    void TransferObjectReference(int32_t& instanceID);

private:
    GenerateIDFunctor* m_Functor;
    DynamicArray<int32_t> m_MetaFlagStack;
    int m_CurrentMetaFlags;
    bool m_WriteBack;
};
