#pragma once
// Scene occlusion data written with the occlusion runtime's own writer: a description of the
// static objects (user index and gate each) and the gates (user index each) becomes the runtime's
// bytes, either as a file or as the "m_PVSData" value of a SceneSettings content record.
#include <cstdint>
#include <string>
#include <vector>

#include "Host/occlusion/OcclusionRuntime.h"

struct OcclusionDescription
{
    std::vector<occlusion::StaticObject> objects;
    std::vector<int32_t> gateUserIndices;
};

// "user:gate,user:gate" (gate -1 for none) and "user,user", user indices from 0; either may be
// empty. False on anything else or on a gate that names no gate, with what is wrong as the tool
// says it (the option, its value, the entry and what an entry takes).
bool ParseOcclusionDescription(const std::string& objects, const std::string& gates,
                               OcclusionDescription& out, std::string& error);
std::vector<uint8_t> WriteOcclusionBytes(const OcclusionDescription& description);
// "[86, 79, ...]": the bytes as a content-record list.
std::string FormatOcclusionRecordValue(const std::vector<uint8_t>& bytes);
// Through a temporary name renamed into place; false, with a message, when it cannot.
bool WriteOcclusionFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);
// What the runtime reads from the bytes, one line per object and gate, or why it rejects them.
std::string DescribeOcclusionBytes(const std::vector<uint8_t>& bytes);
