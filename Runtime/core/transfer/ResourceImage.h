#pragma once
// Side files of a serialized file whose bytes large arrays point into instead of carrying them
// inline. The images are loaded by the persistent manager; the streams only read them.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/strings/String.h"

class ResourceImage
{
public:
    ResourceImage() : m_Data(nullptr), m_Size(0) {}
    ResourceImage(const uint8_t* data, size_t size, const core::string& pathName)
        : m_Data(data), m_Size(size), m_PathName(pathName)
    {
    }

    const uint8_t* GetData() const { return m_Data; }
    size_t GetSize() const { return m_Size; }
    const core::string& GetPathName() const { return m_PathName; }

    void Set(const uint8_t* data, size_t size, const core::string& pathName)
    {
        m_Data = data;
        m_Size = size;
        m_PathName = pathName;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    core::string m_PathName;
};

// The three images beside one serialized file, null where the file has none.
enum ResourceImageKind
{
    kGPUResourceImage = 0,       // extension "resG"
    kResourceImage = 1,          // extension "res"
    kStreamingResourceImage = 2, // extension "resS"; only its path is held
    kResourceImageCount = 3,
};

struct ResourceImageGroup
{
    ResourceImage* resourceImages[kResourceImageCount] = {nullptr, nullptr, nullptr};
};

// Where a streamed array's bytes live, kept instead of reading them.
struct StreamedResource
{
    size_t offset = 0;
    size_t size = 0;
    core::string path;
};
