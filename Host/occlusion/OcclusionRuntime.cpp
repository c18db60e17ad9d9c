/*
 * Turns baked occlusion bytes into a Data object and back, and lists visible static objects from
 * gate states alone, without using the camera. LoadData checks the header and the sizes before it
 * allocates, then reads the records in the order WriteTo puts them out, so the two must change
 * together. A Query only borrows its data and gate states, so both must outlive its use. The
 * forced answer is shared by every query in the process.
 */
#include "Host/occlusion/OcclusionRuntime.h"

#include <cstring>

namespace occlusion
{
namespace
{
int s_ForcedAnswer = 0;
const char kMagic[4] = {'V', 'O', 'C', 'D'};

bool ReadInt(const uint8_t* bytes, size_t size, size_t& offset, int32_t& out)
{
    // Testing offset against size first keeps the subtraction from wrapping around.
    if (offset > size || size - offset < 4)
        return false;
    out = int32_t(uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 |
                  uint32_t(bytes[offset + 2]) << 16 | uint32_t(bytes[offset + 3]) << 24);
    offset += 4;
    return true;
}

void WriteInt(std::vector<uint8_t>& out, int32_t value)
{
    const uint32_t v = uint32_t(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(uint8_t(v >> shift));
}
} // namespace

size_t Data::GetSize() const
{
    // Magic, version and the two counts take 16 bytes; 3 objects and 2 gates give 16 + 24 + 8 =
    // 48.
    return 16 + m_Objects.size() * 8 + m_GateUserIndices.size() * 4;
}

void Data::WriteTo(std::vector<uint8_t>& out) const
{
    out.clear();
    for (char c : kMagic)
        out.push_back(uint8_t(c));
    WriteInt(out, kDataVersion);
    WriteInt(out, int32_t(m_Objects.size()));
    WriteInt(out, int32_t(m_GateUserIndices.size()));
    for (const StaticObject& object : m_Objects)
    {
        WriteInt(out, object.userIndex);
        WriteInt(out, object.gate);
    }
    for (int32_t user : m_GateUserIndices)
        WriteInt(out, user);
}

Data* LoadData(const uint8_t* bytes, size_t size, LoadStatus* status)
{
    LoadStatus ignored;
    LoadStatus& result = status != nullptr ? *status : ignored;
    result = kLoadInvalid;
    if (bytes == nullptr || size < 8 || std::memcmp(bytes, kMagic, 4) != 0)
        return nullptr;
    size_t offset = 4;
    int32_t version = 0, objectCount = 0, gateCount = 0;
    // The size test above left at least 8 bytes, so this read cannot fail. Bytes too short for the
    // counts but with another version are still reported as deprecated.
    ReadInt(bytes, size, offset, version);
    if (version != kDataVersion)
    {
        result = kLoadDeprecated;
        return nullptr;
    }
    if (!ReadInt(bytes, size, offset, objectCount) || !ReadInt(bytes, size, offset, gateCount) ||
        objectCount < 0 || gateCount < 0)
        return nullptr;
    // The counts must fit the bytes before anything is allocated for them.
    const size_t need = size_t(objectCount) * 8 + size_t(gateCount) * 4;
    // Trailing bytes are refused as well as missing ones. 2 objects and 1 gate need 20 bytes,
    // which after the 16-byte header means a size of 36.
    if (need != size - offset)
        return nullptr;
    Data* data = new Data();
    data->m_Objects.resize(size_t(objectCount));
    for (StaticObject& object : data->m_Objects)
    {
        ReadInt(bytes, size, offset, object.userIndex);
        ReadInt(bytes, size, offset, object.gate);
        if (object.gate < -1 || object.gate >= gateCount)
        {
            delete data;
            return nullptr;
        }
    }
    data->m_GateUserIndices.resize(size_t(gateCount));
    for (int32_t& user : data->m_GateUserIndices)
        ReadInt(bytes, size, offset, user);
    result = kLoadOK;
    return data;
}

Data* CreateData(const std::vector<StaticObject>& objects, const std::vector<int32_t>& gateUserIndices)
{
    Data* data = new Data();
    data->m_Objects = objects;
    data->m_GateUserIndices = gateUserIndices;
    return data;
}

void FreeData(Data* data)
{
    delete data;
}

int Query::QueryPortalVisibility(const CameraSetup& /*camera*/, int* out, int* outCount) const
{
    *outCount = 0;
    // The count is already zero here, so a forced answer comes with an empty list.
    if (s_ForcedAnswer != 0)
        return s_ForcedAnswer;
    if (m_Data == nullptr)
        return kQueryFailed;
    int count = 0;
    for (int i = 0; i < m_Data->GetStaticObjectCount(); ++i)
    {
        const int gate = m_Data->GetStaticObjectGate(i);
        // Unbound gate states count as open.
        if (gate < 0 || m_Gates == nullptr || m_Gates->Get(gate))
            out[count++] = i;
    }
    *outCount = count;
    return 0;
}

bool Query::IsBoxVisible(const float* /*min*/, const float* /*max*/) const
{
    return true;
}

void SetForcedQueryAnswer(int answer)
{
    s_ForcedAnswer = answer;
}
} // namespace occlusion
