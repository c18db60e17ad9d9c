/*
 * Turns the two command-line lists into an OcclusionDescription, hands that to the occlusion
 * runtime to be serialised, and reads such bytes back as text. The bytes are the common currency:
 * WriteOcclusionBytes makes them, and formatting, file writing and describing each take them
 * without knowing how they were made. No state is kept between calls, and bad input is reported
 * through a return value and a text.
 */
#include "Tools/occlusionwriter/OcclusionWriter.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "Tools/ToolUsage.h"

namespace
{
// A user index: a place in m_PVSObjectsArray, or past it in m_PVSPortalsArray.
const long kMostUserIndex = INT32_MAX;

// Empty text gives no entries at all, which is how an empty gate list comes to mean no gates.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    if (text.empty())
        return parts;
    std::string part;
    std::istringstream stream(text);
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    // getline yields nothing after a final separator, so the empty last entry is added by hand:
    // "4,5," gives "4", "5" and "", and the parser then sees the stray comma as an entry.
    if (text.back() == separator)
        parts.push_back(std::string());
    return parts;
}

// The entry of a list that is wrong, and what each entry takes.
std::string BadEntry(const char* option, const std::string& list, size_t entry, const std::string& text,
                     const std::string& takes)
{
    // Entries are counted from 0 in the loops but from 1 in the message.
    return tool_usage::BadValue(option, list.c_str(),
                                "entry " + std::to_string(entry + 1) + ", " +
                                    tool_usage::Quoted(text.c_str()) + ": each " + takes);
}
} // namespace

bool ParseOcclusionDescription(const std::string& objects, const std::string& gates,
                               OcclusionDescription& out, std::string& error)
{
    // Clears what an earlier call left. After a failure the entries before the bad one remain in
    // it, so use it only when the result is true.
    out = OcclusionDescription();
    const std::vector<std::string> gateEntries = Split(gates, ',');
    for (size_t k = 0; k < gateEntries.size(); ++k)
    {
        int user = 0;
        if (!tool_usage::ParseInt(gateEntries[k].c_str(), 0, kMostUserIndex, user))
        {
            error = BadEntry("--gates", gates, k, gateEntries[k],
                             "U " + tool_usage::WholeNumber(0, kMostUserIndex));
            return false;
        }
        out.gateUserIndices.push_back(user);
    }
    // Gates are parsed first because their count bounds G: "7,9" gives lastGate 1, so G runs from
    // -1 to 1. With no gates lastGate is -1 and only -1 passes.
    const long lastGate = long(out.gateUserIndices.size()) - 1;
    const std::string takes = "U:G with U " + tool_usage::WholeNumber(0, kMostUserIndex) + " and G " +
                              (lastGate < 0 ? std::string("-1, no gate, as --gates lists none")
                                            : tool_usage::WholeNumber(-1, lastGate) +
                                                  ", the place of its gate in --gates or -1 for none");
    const std::vector<std::string> objectEntries = Split(objects, ',');
    for (size_t k = 0; k < objectEntries.size(); ++k)
    {
        const std::string& object = objectEntries[k];
        const size_t colon = object.find(':');
        occlusion::StaticObject parsed{0, -1};
        int user = 0, gate = -1;
        // The colon test must come first: npos + 1 wraps to 0, and the whole entry would be read
        // as the gate.
        if (colon == std::string::npos ||
            !tool_usage::ParseInt(object.substr(0, colon).c_str(), 0, kMostUserIndex, user) ||
            !tool_usage::ParseInt(object.substr(colon + 1).c_str(), -1, lastGate, gate))
        {
            error = BadEntry("--objects", objects, k, object, takes);
            return false;
        }
        parsed.userIndex = user;
        parsed.gate = gate;
        out.objects.push_back(parsed);
    }
    return true;
}

std::vector<uint8_t> WriteOcclusionBytes(const OcclusionDescription& description)
{
    // The runtime object is owned here and freed once its bytes are in the vector.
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
    // Closed even after a short write, so the handle is not leaked. Buffered bytes may only reach
    // the disk here, so a failed close counts as a failed write.
    const bool closed = std::fclose(file) == 0;
    // The rename runs only after a full write and close, so a failure before it leaves an existing
    // file at the path as it was.
    if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        // The message is built before the remove, which could overwrite errno.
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
    // The tool's main recognises a rejection by comparing with these exact texts, newline
    // included, so change both places together.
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
