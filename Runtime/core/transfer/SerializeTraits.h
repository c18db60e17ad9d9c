#pragma once
// How each value type is declared to a transfer: its type name, and which structural operation of
// the transfer kind carries it (basic data, string, array, byte array, or the type's own routine).
// Every transfer kind's Transfer (value, name, metaFlags) goes through SerializeTraits<T>::Transfer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/math/AnimationCurve.h"

// Type strings may come as C strings or as string objects (built once per class).
inline const char* TypeStringCStr(const char* typeString)
{
    return typeString;
}
template <class StringType> const char* TypeStringCStr(const StringType& typeString)
{
    return typeString.c_str();
}

// Names of the basic types as they appear in type trees.
template <class T> struct BasicTypeName;
#define VELTO_BASIC_TYPE_NAME(Type, Name)                                                                    \
    template <> struct BasicTypeName<Type>                                                                   \
    {                                                                                                        \
        static const char* Get() { return Name; }                                                            \
    }
VELTO_BASIC_TYPE_NAME(bool, "bool");
VELTO_BASIC_TYPE_NAME(char, "char");
VELTO_BASIC_TYPE_NAME(signed char, "SInt8");
VELTO_BASIC_TYPE_NAME(unsigned char, "UInt8");
VELTO_BASIC_TYPE_NAME(short, "SInt16");
VELTO_BASIC_TYPE_NAME(unsigned short, "UInt16");
VELTO_BASIC_TYPE_NAME(int, "int");
VELTO_BASIC_TYPE_NAME(unsigned int, "unsigned int");
VELTO_BASIC_TYPE_NAME(long, "SInt64");
VELTO_BASIC_TYPE_NAME(unsigned long, "UInt64");
VELTO_BASIC_TYPE_NAME(long long, "SInt64");
VELTO_BASIC_TYPE_NAME(unsigned long long, "UInt64");
VELTO_BASIC_TYPE_NAME(float, "float");
VELTO_BASIC_TYPE_NAME(double, "double");
#undef VELTO_BASIC_TYPE_NAME

// Element types whose serialized bytes equal their memory bytes, so arrays of them move in one
// block copy: the basic types but bool, and keyframes (four float32, 16 bytes).
template <class T> struct IsRawSerializedElement : std::is_arithmetic<T>
{
};
// Bools are read one by one so that every stored byte becomes a valid bool.
template <> struct IsRawSerializedElement<bool> : std::false_type
{
};
template <> struct IsRawSerializedElement<Keyframe> : std::true_type
{
};

template <class T> struct IsStdString : std::false_type
{
};
template <class Traits, class Allocator>
struct IsStdString<std::basic_string<char, Traits, Allocator>> : std::true_type
{
};

// Values of a class type: the class's own Transfer routine and type string.
template <class T, class Enable = void> struct SerializeTraits
{
    static decltype(auto) GetTypeString(const T* data) { return data->GetTypeString(); }
    template <class TransferFunction> static void Transfer(T& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
    // The smallest number of bytes one value can take in a stream; bounds array counts on read.
    // A class routine is assumed to write at least one byte.
    static constexpr size_t kMinimumByteSize = 1;
};

template <class T> struct SerializeTraits<T, typename std::enable_if<std::is_arithmetic<T>::value>::type>
{
    static const char* GetTypeString(const T*) { return BasicTypeName<T>::Get(); }
    template <class TransferFunction> static void Transfer(T& data, TransferFunction& transfer)
    {
        transfer.TransferBasicData(data);
    }
    static constexpr size_t kMinimumByteSize = sizeof(T);
};

// A string: int32 length and bytes, then alignment.
template <class Traits, class Allocator> struct SerializeTraits<std::basic_string<char, Traits, Allocator>>
{
    typedef std::basic_string<char, Traits, Allocator> value_type;
    static const char* GetTypeString(const value_type*) { return "string"; }
    template <class TransferFunction> static void Transfer(value_type& data, TransferFunction& transfer)
    {
        transfer.TransferString(data);
        transfer.Align();
    }
    static constexpr size_t kMinimumByteSize = 4;
};

// Byte arrays: int32 count and the bytes, then alignment.
template <class Allocator> struct SerializeTraits<std::vector<unsigned char, Allocator>>
{
    typedef std::vector<unsigned char, Allocator> value_type;
    static const char* GetTypeString(const value_type*) { return "vector"; }
    template <class TransferFunction> static void Transfer(value_type& data, TransferFunction& transfer)
    {
        transfer.TransferStdByteVector(data);
        transfer.Align();
    }
    static constexpr size_t kMinimumByteSize = 4;
};

template <> struct SerializeTraits<DynamicArray<unsigned char>>
{
    typedef DynamicArray<unsigned char> value_type;
    static const char* GetTypeString(const value_type*) { return "vector"; }
    template <class TransferFunction> static void Transfer(value_type& data, TransferFunction& transfer)
    {
        transfer.TransferByteArray(data);
        transfer.Align();
    }
    static constexpr size_t kMinimumByteSize = 4;
};

// Other arrays: int32 count, then each element in its own layout. A vector of strings goes
// through the kind's string-vector form; each string aligns after itself.
template <class T, class Allocator> struct SerializeTraits<std::vector<T, Allocator>>
{
    typedef std::vector<T, Allocator> value_type;
    static const char* GetTypeString(const value_type*) { return "vector"; }
    template <class TransferFunction> static void Transfer(value_type& data, TransferFunction& transfer)
    {
        if constexpr (IsStdString<T>::value)
            transfer.TransferStringVector(data);
        else
            transfer.TransferSTLStyleArray(data);
    }
    static constexpr size_t kMinimumByteSize = 4;
};

template <class T> struct SerializeTraits<DynamicArray<T>>
{
    typedef DynamicArray<T> value_type;
    static const char* GetTypeString(const value_type*) { return "vector"; }
    template <class TransferFunction> static void Transfer(value_type& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
    }
    static constexpr size_t kMinimumByteSize = 4;
};

// Uniform access to the two array families.
template <class T, class A> inline size_t ContainerSize(const std::vector<T, A>& c)
{
    return c.size();
}
template <class T> inline size_t ContainerSize(const DynamicArray<T>& c)
{
    return c.Size();
}
template <class T, class A> inline bool ContainerResize(std::vector<T, A>& c, size_t n)
{
    c.resize(n);
    return true;
}
template <class T> inline bool ContainerResize(DynamicArray<T>& c, size_t n)
{
    return c.ResizeFill(uint32_t(n), T());
}
template <class T, class A> inline T* ContainerData(std::vector<T, A>& c)
{
    return c.data();
}
template <class T> inline T* ContainerData(DynamicArray<T>& c)
{
    return c.Data();
}
