#include "Tools/occlusionwriter/OcclusionWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace
{
bool ParseInt(const std::string& text, int32_t& out)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < INT32_MIN || value > INT32_MAX)
        return false;
    out = int32_t(value);
    return true;
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    if (text.empty())
        return parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    if (text.back() == separator)
        parts.push_back(std::string());
    return parts;
}
} // namespace

bool ParseOcclusionDescription(const std::string& objects, const std::string& gates,
                               OcclusionDescription& out, std::string& error)
{
    out = OcclusionDescription();
    for (const std::string& gate : Split(gates, ','))
    {
        int32_t user = 0;
        if (!ParseInt(gate, user))
        {
            error = "bad gate user index '" + gate + "'";
            return false;
        }
        out.gateUserIndices.push_back(user);
    }
    for (const std::string& object : Split(objects, ','))
    {
        const size_t colon = object.find(':');
        occlusion::StaticObject parsed{0, -1};
        if (colon == std::string::npos || !ParseInt(object.substr(0, colon), parsed.userIndex) ||
            !ParseInt(object.substr(colon + 1), parsed.gate))
        {
            error = "bad static object '" + object + "' (user:gate expected)";
            return false;
        }
        if (parsed.gate < -1 || parsed.gate >= int32_t(out.gateUserIndices.size()))
        {
            error = "static object '" + object + "' names no gate";
            return false;
        }
        out.objects.push_back(parsed);
    }
    return true;
}

std::vector<uint8_t> WriteOcclusionBytes(const OcclusionDescription& description)
{
    occlusion::Data* data = occlusion::CreateData(description.objects, description.gateUserIndices);
    std::vector<uint8_t> bytes;
    data->WriteTo(bytes);
    occlusion::FreeData(data);
    return bytes;
}

std::string FormatOcclusionRecordValue(const std::vector<uint8_t>& bytes)
{
    std::string text = "[";
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (i != 0)
            text += ", ";
        text += std::to_string(unsigned(bytes[i]));
    }
    return text + "]";
}

bool WriteOcclusionFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    const std::string temporary = path + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
    {
        error = "cannot create '" + temporary + "': " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::string DescribeOcclusionBytes(const std::vector<uint8_t>& bytes)
{
    occlusion::LoadStatus status = occlusion::kLoadOK;
    occlusion::Data* data = occlusion::LoadData(bytes.data(), bytes.size(), &status);
    if (data == nullptr)
        return status == occlusion::kLoadDeprecated ? "deprecated\n" : "invalid\n";
    std::ostringstream text;
    text << "static objects " << data->GetStaticObjectCount() << ", gates " << data->GetGateCount() << "\n";
    for (int i = 0; i < data->GetStaticObjectCount(); ++i)
        text << "object " << i << " user " << data->GetStaticObjectUserIndex(i) << " gate "
             << data->GetStaticObjectGate(i) << "\n";
    for (int g = 0; g < data->GetGateCount(); ++g)
        text << "gate " << g << " user " << data->GetGateUserIndex(g) << "\n";
    occlusion::FreeData(data);
    return text.str();
}
