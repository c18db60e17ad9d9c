#pragma once
// Writes objects built in memory as one serialized file: format version 9, the engine version
// string and build target the reader checks, little-endian data, the object table sorted by
// local id. Each object is its class's binary-write layout; references to objects of the file
// become (0, local id), references to objects mapped into external files (m_FileID, local id).
// The player never writes these files; tools and tests do.
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/serialize/SerializedFile.h"

class Object;

class SerializedFileWriter
{
public:
    SerializedFileWriter();

    // What the header's metadata says; the defaults are what this player accepts.
    void SetEngineVersion(const core::string& version) { m_EngineVersion = version; }
    void SetTargetPlatform(int targetPlatform) { m_TargetPlatform = targetPlatform; }
    // The name the file is written for, kept in the metadata's closing string: the player refuses
    // the file under another name. Empty (the default) names nothing.
    void SetFileName(const core::string& name) { m_FileName = name; }

    // The object is written when the file is; it must live until then. Local id 0 is no object;
    // an id or object given twice is refused with an error.
    bool AddObject(Object& object, int32_t localID);
    // Returns the reference's m_FileID (1 for the first).
    int AddExternalReference(const ExternalReference& reference);
    // References to `instanceID` are written as (fileID, localID) of an external file.
    bool MapExternalObject(int32_t instanceID, int fileID, int32_t localID);

    // The whole file into `bytes` (replaced). False, with an error logged, when it cannot be made.
    bool WriteToMemory(DynamicArray<uint8_t>& bytes);
    // Through a temporary file renamed into place.
    bool WriteToFile(const core::string& path);

    // Where references to an instance id go: (m_FileID, local id); absent ids are written as null.
    struct FileLocation
    {
        int32_t fileID;
        int32_t localID;
    };
    typedef std::unordered_map<int32_t, FileLocation> LocationMap;

private:
    // Header with metadata and padding up to the data offset, then the object data.
    bool Build(DynamicArray<uint8_t>& head, DynamicArray<uint8_t>& data);

    struct PendingObject
    {
        Object* object;
        int32_t localID;
    };
    core::string m_EngineVersion;
    core::string m_FileName;
    int m_TargetPlatform;
    std::vector<PendingObject> m_Objects;
    std::unordered_set<int32_t> m_LocalIDs;
    std::unordered_set<const Object*> m_AddedObjects;
    ExternalReferenceList m_Externals;
    // Every reference target: the file's own objects and the mapped external ones.
    LocationMap m_Locations;
};
