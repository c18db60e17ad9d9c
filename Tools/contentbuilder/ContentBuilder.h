#pragma once
// Turns content records (ContentText.h) into serialized files, the same way for every class: the
// object is made by class name, its type tree tells the binary layout, the record's values are
// encoded in that layout over the bytes of the object's defaults (fields a record leaves out keep
// them), the binary read transfer takes the bytes into the object, and the serialized-file writer
// writes the objects. No class has code of its own here.
//
// References are written in file form: @n is local id n of the same file, @k:n local id n of the
// file's k-th external file. A reference to a record that does not exist, or whose class is not
// the one the field holds, is bad content. A script field holds the object itself, so the
// behaviour or the other file's object it names is made (and a behaviour filled) before the field
// is read, whatever the records' order; one it still can not hold (an object of a file outside
// the build) is bad content too. So are unknown classes and fields, values of the wrong type and
// a game object's component entry whose class id is not its component's class (the player trusts
// the id); every message names the content file and line, the record and the field.
//
// The one exception: assets the device receives already processed (sprite meshes) are made at
// build time by the engine's own code, through a processor registered for their class.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Runtime/core/containers/DynamicArray.h"
#include "Runtime/core/strings/String.h"
#include "Tools/contentbuilder/ContentText.h"

class Object;

// Content files are "<serialized file name>.records", e.g. "level0.records" becomes "level0".
extern const char* const kContentFileExtension;

// Makes script classes known before script behaviours are filled: given the content's filled
// MonoManager record, it loads the assemblies the record names, with a manager in the manager
// slot (the record's object took the slot when it was made). False, with a message, when it can
// not.
typedef std::function<bool(Object& monoManager, std::string& error)> ContentScriptingStarter;

// Makes the processed part of a filled object from the rest of it, or checks the object against
// what the build loaded; false, with a message, when it can not or the check fails. It runs on each
// object of `className` once all records are filled. `madeFields` are the
// field paths it makes ("m_RD.vertices"): a record that gives one is bad content, since the build
// would replace it.
struct ContentProcessor
{
    std::string className;
    std::vector<std::string> madeFields;
    std::function<bool(Object& object, std::string& error)> process;
};

class ContentBuilder
{
public:
    ContentBuilder();
    // Deletes the objects the build made.
    ~ContentBuilder();
    ContentBuilder(const ContentBuilder&) = delete;
    ContentBuilder& operator=(const ContentBuilder&) = delete;

    // One content text that becomes the serialized file `fileName`; `displayPath` names it in
    // messages. Syntax errors are kept for GetErrors.
    void AddText(const std::string& fileName, const std::string& text, const std::string& displayPath);
    // A content file; the serialized file is its name without the extension.
    bool AddFile(const core::string& path);

    // Without a starter the script classes must already be loaded when Build runs. With one, it
    // runs only when the content has objects whose layout comes from their script; the MonoManager
    // record is filled before it, scripts and behaviours after it.
    void SetScriptingStarter(ContentScriptingStarter starter) { m_ScriptingStarter = std::move(starter); }
    // The folder that `file "PATH"` values are read from (a path inside it); without one such a
    // value is bad content.
    void SetFileFolder(const std::string& folder) { m_FileFolder = folder; }
    void AddProcessor(const ContentProcessor& processor) { m_Processors.push_back(processor); }

    // Makes and fills every record's object. False when any content is bad; then nothing can be
    // written. Runs once.
    bool Build();

    // The serialized file `fileName` after a successful build.
    bool WriteToMemory(const std::string& fileName, DynamicArray<uint8_t>& bytes);
    // Every file into `folder` (made when missing), each through a temporary name.
    bool WriteFolder(const core::string& folder);

    // The object of a record after the build; null when there is none.
    Object* FindObject(const std::string& fileName, int32_t localID) const;

    const std::vector<std::string>& GetErrors() const { return m_Errors; }
    // Content that builds but that the player will have to make up for.
    const std::vector<std::string>& GetWarnings() const { return m_Warnings; }

    struct File;

private:
    File* FindFile(const std::string& fileName) const;
    void IndexRecords(File& file);
    void MakeObject(File& file, size_t recordIndex);
    // A record's fill, with what the engine prints meanwhile kept as the record's notes.
    void FillObject(File& file, size_t recordIndex);
    void FillObjectAndItsLayout(File& file, size_t recordIndex);
    // A script behaviour's fill, once.
    void FillBehaviour(File& file, size_t recordIndex);
    void FillObjectFromRecord(File& file, const ContentRecord& record, Object& object);
    void CheckGlobalManagers(const File& file);
    // The network manager's prefab map: entries the player could not instantiate are warned of.
    void CheckNetworkPrefabs(const File& file, const ContentRecord& record);
    // A game object's component list: each entry's class id is its component record's class.
    void CheckComponentClassIDs(const File& file, const ContentRecord& record);
    // Game objects and their components agree: a game object lists its components, each component
    // names the one game object that lists it, and a script behaviour names its script.
    void CheckObjectLinks(const File& file);
    // Transforms and their fathers agree, in one file or across the files of the build: a father
    // lists each child that names it, once, a child names the father that lists it, and no chain
    // of fathers comes back to where it began.
    void CheckTransformHierarchies();
    void RunProcessors(File& file);
    // The starter's run; false when the script behaviours can not be filled.
    bool StartScripting();

    std::vector<std::unique_ptr<File>> m_Files;
    std::vector<std::string> m_Errors;
    std::vector<std::string> m_Warnings;
    ContentScriptingStarter m_ScriptingStarter;
    std::string m_FileFolder;
    std::vector<ContentProcessor> m_Processors;
    bool m_Built;
    bool m_Succeeded;
    bool m_FillingBehaviours;
};

// Builds every content file of `contentFolder` into `dataFolder`. When any content is bad nothing
// is written. Messages are appended to the two lists. The starter, when given, is the builder's
// (SetScriptingStarter); so are the file folder (SetFileFolder) and the processors (AddProcessor).
bool BuildContentFolder(const core::string& contentFolder, const core::string& dataFolder,
                        std::vector<std::string>& errors, std::vector<std::string>& warnings,
                        const ContentScriptingStarter& scriptingStarter = ContentScriptingStarter(),
                        const std::string& fileFolder = std::string(),
                        const std::vector<ContentProcessor>& processors = std::vector<ContentProcessor>());
