#pragma once
// What the content builder's parts share: a content file with the objects made of its records, and
// the readers of a record's references and fields that its checks use.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Tools/contentbuilder/ContentBuilder.h"
#include "Tools/contentbuilder/ContentText.h"

class Object;

struct ContentBuilder::File
{
    std::string name;
    ContentDocument document;
    // Parallel to the records; null where the record's class could not be made.
    std::vector<Object*> objects;
    std::vector<int> classIDs;
    // Records whose object was made (or could not be).
    std::vector<bool> made;
    // Records filled already and not to be filled again: a behaviour filled on demand, a manager
    // whose fill ahead of the scripting start failed.
    std::vector<bool> filled;
    std::unordered_map<int32_t, size_t> recordByLocalID;
    std::unordered_map<int32_t, int32_t> localIDByInstanceID;
    // The files this file's externals name, in their order; null for files outside the build.
    std::vector<File*> externalFiles;
    // References into external files: the object of a file in the build, or a stand-in instance
    // id for a file outside it, carries each (file id, local id) through the read and the writer.
    std::map<std::pair<int32_t, int32_t>, int32_t> standInIDs;
    std::unordered_map<int32_t, std::pair<int32_t, int32_t>> standInLocations;
};

namespace content_builder_internal
{
// A reference's value in file form from "@..." or { m_FileID = .., m_PathID = .. }.
struct ReferenceValue
{
    int64_t fileID = 0;
    int64_t localID = 0;
};

// A reference field's value as the checks of objects and their links read it: `@...`, null, or its
// two fields in file form (a field left out is 0); local id 0 is null. False for a value of another
// kind or a bad part, which the encoder reports.
bool ReadReferenceValue(const ContentValue& value, ReferenceValue& out);
// The field at a dotted path of the record's fields; null when the record does not give it.
const ContentField* FindFieldPath(const std::vector<ContentField>& fields, const std::string& path);
// The player makes a scene file's objects anew when the scene loads: only an assets file holds
// objects that stay what a reference names.
bool IsSceneFileName(const std::string& name);
} // namespace content_builder_internal
