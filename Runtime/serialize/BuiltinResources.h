#pragma once
// The built-in resource table: the engine's own assets (shaders, fonts, meshes, textures,
// scripts) in the file "Library/velto default resources", looked up by (class, name). A row knows
// its object's instance id from registration on, without loading; the object loads from the file
// at the first lookup.
#include <cstdint>
#include <vector>

#include "Runtime/core/strings/String.h"

class Object;

extern const char* const kBuiltinResourcesPath; // "Library/velto default resources"

class BuiltinResourceTable
{
public:
    struct Row
    {
        const char* name;
        int32_t classID;
        int32_t localID;
        int32_t instanceID;
        uint8_t flags;
        // The row's object could not be loaded and the log said so: it is not said again.
        bool failureReported;
    };

    BuiltinResourceTable();

    // Until the table is filled only the few resources the start-up itself needs are allowed
    // (and then not present); afterwards every row. A row whose object cannot be loaded is
    // reported the first time only (renderers ask for the error shader every frame).
    Object* GetResource(int classID, const char* name);
    Object* GetResource(int classID, const core::string& name) { return GetResource(classID, name.c_str()); }

    // Adds a row; the instance id comes from the persistent manager for (path, local id).
    void AddRow(const char* name, int classID, int32_t localID, uint8_t flags);
    // By name (strcmp order), then class id.
    void Sort();
    const Row* FindRow(int classID, const char* name) const;

    const std::vector<Row>& GetRows() const { return m_Entries; }
    const core::string& GetPath() const { return m_Path; }
    void SetPath(const core::string& path) { m_Path = path; }
    bool GetAllowAll() const { return m_AllowAll; }
    void SetAllowAll(bool allow) { m_AllowAll = allow; }
    void Clear();

private:
    std::vector<Row> m_Entries;
    core::string m_Path;
    bool m_AllowAll;
};

// Made empty by a start-up callback (or at first use) and freed by its clean-up callback.
BuiltinResourceTable& GetBuiltinResourceTable();
// Fills the table once (graphics start-up); later calls do nothing.
void RegisterBuiltinResources();
bool AreBuiltinResourcesRegistered();
// Empties the table and forgets the registration (clean-up and tests).
void CleanupBuiltinResources();
