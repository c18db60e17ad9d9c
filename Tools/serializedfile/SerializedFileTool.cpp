// serializedfile: writes a serialized file from objects built in memory, and prints one.
//   serializedfile write FILE [--gameobjects N] [--external PATH]
//     N game objects (default 3), each with a Transform; the first is the root of the others.
//     --external adds an external reference to PATH (a file the scene would share assets with).
//   serializedfile dump FILE
//     Prints the header, the metadata, the object table and the external references.
//   serializedfile records FILE [--data DATA_FOLDER]
//     Prints every object in the content record form, walked by its class's layout. Script
//     behaviours whose script is in FILE print their script fields too: the scripting runtime
//     then starts with DATA_FOLDER/Managed (default: FILE's folder) and the assemblies that the
//     MonoManager of DATA_FOLDER/mainData names.
#include <cstdarg>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/core/files/File.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/strings/ConstantString.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/core/utility/PathNameUtility.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/core/transfer/PersistentReferenceResolver.h"
#include "Runtime/serialize/SerializedFile.h"
#include "Runtime/serialize/SerializedFileWriter.h"
#include "Runtime/serialize/GenerateTypeTree.h"
#include "Tools/contentbuilder/ToolScripting.h"
#include "Tools/serializedfile/RecordPrinter.h"
#include "Tools/ToolConsole.h"
#include "Tools/ToolInput.h"
#include "Tools/ToolUsage.h"

// Sanitizer builds: what the scripting runtime's own allocator still holds at exit is the
// runtime's, not a leak of the tool's; so are the native values of script value classes,
// which their managed objects' finalizers free.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer finds this function by its name and reads one pattern per line; a leak whose
    // call stack has a module, function or source file matching a pattern is left out of the
    // report. A further pattern needs its own "leak:" prefix and closing newline.
    return "leak:libmonoboehm-2.0.so\n"
           "leak:ScriptValueBindings.cpp\n";
}

namespace
{
const char kUsage[] = "usage: serializedfile write FILE [--gameobjects N] [--external PATH]\n"
                      "       serializedfile dump FILE\n"
                      "       serializedfile records FILE [--data DATA_FOLDER]\n";

// Write and Dump call this before they look up a class by id: Object::CreateByClassID and
// Object::GetClassNameByID can find only classes that have been registered. PrintRecords calls
// RegisterToolClasses in its place.
void RegisterClasses()
{
    RegisterAllClassCallbacks();
    Object::RegisterAllClasses();
    InitializeConstantStringPool();
}

// Makes an object by class id and enters it in created, the list from which Write later deletes
// what it made. The cast is unchecked, so classID must be the id of T or of a class derived from
// it. When the class cannot be made, null comes back and the list stays as it was.
template <class T> T* Create(int classID, std::vector<Object*>& created)
{
    T* object = static_cast<T*>(Object::CreateByClassID(classID));
    if (object == nullptr)
        return nullptr;
    object->Reset();
    created.push_back(object);
    return object;
}

// Builds the objects, hands each to the writer under its local id, writes the file and then
// deletes the objects. A failure clears ok and falls through to the deletion instead of returning
// early. A count of 0 skips the loop and still writes a file, with no objects but with the
// external reference if one was given.
int Write(const char* path, int gameObjectCount, const char* externalPath)
{
    RegisterClasses();
    std::vector<Object*> created;
    SerializedFileWriter writer;
    if (externalPath != nullptr)
    {
        // Only the path is set here; the type and guid that Dump prints keep the defaults of
        // ExternalReference.
        ExternalReference reference;
        reference.pathName = externalPath;
        writer.AddExternalReference(reference);
    }

    // Local ids: game object k is 2k + 1, its transform 2k + 2.
    Transform* root = nullptr;
    bool ok = true;
    for (int i = 0; i < gameObjectCount && ok; ++i)
    {
        Velto::GameObject* gameObject = Create<Velto::GameObject>(kClassIDGameObject, created);
        Transform* transform = Create<Transform>(kClassIDTransform, created);
        // One of the two may exist although the other failed. It is already in created, so leaving
        // the loop does not lose it.
        if (gameObject == nullptr || transform == nullptr)
        {
            std::fprintf(stderr, "serializedfile: the game object classes can not be produced\n");
            ok = false;
            break;
        }
        // For i = 0 the name is "Root" and for i = 2 it is "GameObject 2". The same i becomes the
        // x position below, so the objects stand one unit apart in a row.
        const std::string name = i == 0 ? std::string("Root") : "GameObject " + std::to_string(i);
        gameObject->SetName(name.c_str());
        gameObject->SetSelfActiveInternal(true);
        transform->SetLocalValuesInternal(Vector3f(float(i), 0.0F, 0.0F), Quaternionf::identity(),
                                          Vector3f::one);
        gameObject->AddComponentQuiet(transform);
        if (root == nullptr)
            root = transform;
        else
        {
            // The link is entered on both sides, as the child's father and in the root's list of
            // children. A change to one side needs the same change to the other, or the written
            // hierarchy contradicts itself.
            transform->SetFatherInternal(root);
            root->GetChildrenInternal().PushBack(Transform::TransformRef(transform));
        }
        // With i = 2 the game object gets id 5 and its transform id 6. At the command line's limit
        // of 1000000 game objects the last id is 2000000, well within int32_t. A refused object
        // clears ok, which ends the loop and skips the write.
        ok = writer.AddObject(*gameObject, 2 * i + 1) && writer.AddObject(*transform, 2 * i + 2);
    }
    // The objects are still alive at this point; none is deleted until WriteToFile has returned.
    const bool written = ok && writer.WriteToFile(path);
    // Last made, first deleted: each transform goes before its game object, and the children go
    // before the root they are attached to.
    for (auto it = created.rbegin(); it != created.rend(); ++it)
        DeleteObject(*it);
    // This message is for a failed file write alone; when the classes could not be made, the loop
    // has already said so.
    if (ok && !written)
        std::fprintf(stderr, "serializedfile: cannot write %s\n", path);
    if (!written)
        return 1;
    std::printf("wrote %s: %d objects\n", path, 2 * gameObjectCount);
    return 0;
}

std::string GuidText(const uint32_t guid[4])
{
    // Four groups of eight hex digits and the terminating zero make 33. Leading zeros are kept, so
    // {1, 0, 0, 0xABCD} gives 0000000100000000000000000000abcd.
    char text[33];
    std::snprintf(text, sizeof(text), "%08x%08x%08x%08x", guid[0], guid[1], guid[2], guid[3]);
    return text;
}

// Control characters of names shown escaped, so a hostile name cannot drive the terminal.
std::string Printable(const core::string& text)
{
    std::string out;
    // The loop variable is unsigned so that bytes from 0x80 up do not turn negative and pass the
    // test for control characters. They are copied unchanged, which keeps UTF-8 names readable.
    for (unsigned char c : text)
    {
        // Quotes and backslashes are escaped because the callers print the result between quotes;
        // a real backslash also stays distinct from the start of an \x escape.
        if (c == '\\' || c == '"')
        {
            out += '\\';
            out += char(c);
        }
        else if (c < 0x20 || c == 0x7F)
        {
            // Room for a backslash, an x, two hex digits and the terminating zero. A line feed
            // becomes \x0a.
            char escaped[5];
            std::snprintf(escaped, sizeof(escaped), "\\x%02x", c);
            out += escaped;
        }
        else
            out += char(c);
    }
    return out;
}

int Dump(const char* path)
{
    RegisterClasses();
    SerializedFile file;
    // Messages of a failed open go through the engine log.
    const bool opened = file.InitializeRead(path, ResourceImageGroup(), 7168, 2, 0, 0);
    // The result of the open is held back until the header has been printed, so a file that was
    // rejected for its contents still shows what its header says. A file too short to hold a
    // header stops here, before any header field is read.
    if (uint64_t(GetFileLength(path)) < kSerializedFileHeaderSize)
    {
        std::fprintf(stderr, "serializedfile: %s is missing or shorter than a header\n", path);
        return 1;
    }
    const SerializedFileHeader& header = file.GetHeader();
    std::printf("header\n");
    std::printf("  metadata size: %u\n", header.metadataSize);
    std::printf("  file size: %u\n", header.fileSize);
    std::printf("  format version: %u\n", header.version);
    std::printf("  data offset: %u\n", header.dataOffset);
    std::printf("  endianness: %s\n", header.endianness == 0   ? "little"
                                      : header.endianness == 1 ? "big"
                                                               : "invalid");
    if (!opened)
    {
        std::fprintf(stderr, "serializedfile: %s could not be opened\n", path);
        return 1;
    }

    std::printf("metadata\n");
    std::printf("  engine version: \"%s\"\n", Printable(file.GetEngineVersion()).c_str());
    std::printf("  target platform: %d\n", file.GetTargetPlatform());
    std::printf("  type trees: %s\n", file.GetTypeTreeFlag() != 0 ? "yes (ignored)" : "no");
    std::printf("  long local ids: %s\n", file.HasLongLocalIDs() ? "yes" : "no");
    std::printf("  written as: \"%s\"\n", Printable(file.GetBuiltName()).c_str());

    const DynamicArray<ObjectTableEntry>& table = file.GetObjectTable();
    std::printf("objects: %u\n", table.Size());
    std::printf("  %10s %10s %10s %8s %8s  %s\n", "local id", "start", "size", "type", "class", "class name");
    for (const ObjectTableEntry& entry : table)
    {
        // For a class id that is not registered the name is tested as an empty string, not as
        // null. The row is still printed, with "(unknown)" and the numeric class id.
        const char* className = Object::GetClassNameByID(entry.classID);
        std::printf("  %10d %10d %10d %8d %8d  %s%s\n", entry.localID, entry.byteStart, entry.byteSize,
                    entry.typeID, entry.classID, className[0] != 0 ? className : "(unknown)",
                    entry.isDestroyed != 0 ? " (destroyed)" : "");
    }

    const ExternalReferenceList& externals = file.GetExternalReferences();
    std::printf("externals: %zu\n", externals.size());
    for (size_t i = 0; i < externals.size(); ++i)
    {
        const ExternalReference& reference = externals[i];
        // Numbered from 1, because file id 0 stands for the file itself, as in LocalResolver
        // below. The number shown is therefore the index in the list plus one.
        std::printf("  %zu: \"%s\" type %d guid %s\n", i + 1, Printable(reference.pathName).c_str(),
                    reference.type, GuidText(reference.guid).c_str());
    }
    return 0;
}
// References of the printed file's own objects; those of other files read as null.
class LocalResolver : public PersistentReferenceResolver
{
public:
    // The initialiser list fetches the current resolver before the body installs this one.
    // Resolvers therefore nest like a stack, and each must be destroyed before the one it
    // replaced.
    LocalResolver() : m_Previous(&GetPersistentReferenceResolver()) { SetPersistentReferenceResolver(this); }
    ~LocalResolver() override { SetPersistentReferenceResolver(m_Previous); }
    // A copy would put the previous resolver back in its own destructor while the first object was
    // still meant to be in force.
    LocalResolver(const LocalResolver&) = delete;
    LocalResolver& operator=(const LocalResolver&) = delete;

    // The map is keyed by local id, so this direction has to scan all of it. With 1 -> -10 and 2
    // -> -12 entered, instance -12 gives file 0, path 2. An unknown instance leaves both at 0, the
    // null reference.
    void InstanceIDToFileAndPathID(int32_t instanceID, int32_t& fileID, int32_t& pathID) override
    {
        fileID = 0;
        pathID = 0;
        for (const auto& entry : m_IDs)
        {
            if (entry.second == instanceID)
                pathID = entry.first;
        }
    }
    int32_t FileAndPathIDToInstanceID(int32_t fileID, int32_t pathID) override
    {
        const auto found = m_IDs.find(pathID);
        // Both conditions are needed: a reference into another file can carry a path id that also
        // exists here, and without the test on fileID it would resolve to the wrong object.
        return fileID == 0 && found != m_IDs.end() ? found->second : 0;
    }
    // Entering a local id again replaces its earlier instance. An object has to be entered before
    // the reads that refer to it, or those references come out as null.
    void Add(int32_t localID, int32_t instanceID) { m_IDs[localID] = instanceID; }

private:
    PersistentReferenceResolver* m_Previous;
    std::map<int32_t, int32_t> m_IDs;
};

// The assembly names of the MonoManager in DATA_FOLDER/mainData; false when there is none.
bool ReadAssemblyNames(const core::string& dataFolder, std::vector<core::string>& names, std::string& error)
{
    const core::string path = JoinPath(dataFolder, "mainData");
    SerializedFile file;
    // The reason doubles as the result: an empty string means the path can be opened as a file.
    error = tool_input::NotAFile(path.c_str());
    if (!error.empty())
        return false;
    if (!file.InitializeRead(path, ResourceImageGroup(), 7168, 2, 0, 0))
    {
        error = std::string(path.c_str()) + " could not be opened";
        return false;
    }
    for (const ObjectTableEntry& entry : file.GetObjectTable())
    {
        // Derived classes count as well, so the match is not tied to one exact class id. The first
        // live entry that matches decides, and later ones are not looked at.
        if (entry.isDestroyed != 0 || !Object::IsDerivedFromClassID(entry.classID, kClassIDMonoManager))
            continue;
        Object* object = Object::CreateByClassID(entry.classID);
        if (object == nullptr)
            break;
        // This resolver is left empty on purpose of the read: every reference in the manager
        // resolves to 0 rather than to an object of the file being printed. Its destructor puts
        // the caller's resolver back.
        LocalResolver resolver;
        file.ReadObject(entry.localID, object->GetInstanceID(), kReadObjectOnMainThread, false, object);
        // The names have to be taken before DeleteObject, since the manager holds them.
        names = static_cast<MonoManager*>(object)->GetAssemblyNames();
        DeleteObject(object);
        return true;
    }
    error = std::string(path.c_str()) + " holds no MonoManager";
    return false;
}

// Makes an object for each entry that has code, reads the stored data into it, and prints each
// entry's raw bytes by the layout generated from its object. The objects exist so that the layouts
// can be generated, script fields included; the printed values come from the bytes. Returns 1 if
// the file or a folder named on the command line cannot be used, or if a record was incomplete.
int PrintRecords(const char* path, const char* dataFolderOption)
{
    if (dataFolderOption != nullptr && !DirectoryExists(core::string(dataFolderOption)))
    {
        std::fprintf(stderr, "serializedfile: the data folder %s is no folder\n", dataFolderOption);
        return 1;
    }
    RegisterToolClasses();

    // The file is loaded twice over: SerializedFile reads the objects, while bytes is what the
    // records are printed from. Both have to last until the final record is out.
    core::string bytes;
    SerializedFile file;
    if (!ReadStringFromFile(bytes, path) || !file.InitializeRead(path, ResourceImageGroup(), 7168, 2, 0, 0))
    {
        std::fprintf(stderr, "serializedfile: %s could not be opened\n", path);
        return 1;
    }
    const DynamicArray<ObjectTableEntry>& table = file.GetObjectTable();
    // The scripting runtime is started only if the file holds a live MonoScript; without one no
    // data folder is needed.
    bool scripted = false;
    for (const ObjectTableEntry& entry : table)
        scripted = scripted || (entry.isDestroyed == 0 && entry.classID == kClassIDMonoScript);

    // The file's MonoManagers are made before the runtime's manager loads (a new one would drop
    // its class tables), every other object after it (the load expects no script objects yet).
    LocalResolver resolver;
    // Runs parallel to the table. A null marks an entry without an object, and the loops below
    // skip it or print a note for it.
    std::vector<Object*> objects(table.Size(), nullptr);
    // Called twice with opposite arguments, so each entry falls into exactly one of the two
    // rounds. Destroyed entries, unknown classes, abstract classes and classes without a factory
    // are left null in both.
    const auto makeObjects = [&](bool managers)
    {
        for (size_t i = 0; i < table.Size(); ++i)
        {
            const ObjectTableEntry& entry = table[i];
            const ClassRegistryEntry* info = Object::FindClassInfo(entry.classID);
            if (entry.isDestroyed != 0 || info == nullptr || info->factory == nullptr || info->isAbstract ||
                Object::IsDerivedFromClassID(entry.classID, kClassIDMonoManager) != managers)
                continue;
            objects[i] = Object::CreateByClassID(entry.classID);
            // All objects are entered in the resolver before the first ReadObject, so a reference
            // to an object further down the table resolves too.
            if (objects[i] != nullptr)
                resolver.Add(entry.localID, objects[i]->GetInstanceID());
        }
    };
    makeObjects(true);

    ToolScripting scripting;
    bool dataFolderFailed = false;
    if (scripted)
    {
        const core::string dataFolder =
            dataFolderOption != nullptr ? core::string(dataFolderOption) : GetParentPath(core::string(path));
        std::vector<core::string> names;
        std::string error;
        // The || stops at the first failure, so error holds the reason of the step that failed and
        // the runtime is not started without assembly names. The records are printed in either
        // case.
        if (!ReadAssemblyNames(dataFolder, names, error) || !scripting.Start(dataFolder, names, error))
        {
            // A folder the command line names must serve; the one beside the file is a guess.
            // A folder the command line names must serve (status 1); the one beside the file is a guess.
            dataFolderFailed = dataFolderOption != nullptr;
            std::fprintf(stderr, "serializedfile: %sscript fields are left as bytes: %s\n",
                         dataFolderFailed ? "error: " : "", error.c_str());
        }
    }
    makeObjects(false);

    int status = 0;
    {
        // Scripts first, so that the behaviours that use them read their script fields.
        for (int scripts = 1; scripts >= 0; --scripts)
        {
            for (size_t i = 0; i < table.Size(); ++i)
            {
                // The first round takes the entries that are scripts and the second takes the
                // rest, since the two sides are equal only then.
                if (objects[i] == nullptr || (table[i].classID == kClassIDMonoScript) != (scripts == 1))
                    continue;
                file.ReadObject(table[i].localID, objects[i]->GetInstanceID(), kReadObjectOnMainThread, false,
                                objects[i]);
                // Only scripts get this call, and they get it before the second round reads the
                // behaviours that depend on them.
                if (scripts == 1)
                    objects[i]->OnLoadedOnLoaderThread();
            }
        }
        for (size_t i = 0; i < table.Size(); ++i)
        {
            const ObjectTableEntry& entry = table[i];
            const char* className = Object::GetClassNameByID(entry.classID);
            if (i != 0)
                std::printf("\n");
            if (entry.isDestroyed != 0)
            {
                std::printf("# %s %d is destroyed\n", className, entry.localID);
                continue;
            }
            if (objects[i] == nullptr)
            {
                std::printf("# %s %d: class %d has no code in this build\n",
                            className[0] != 0 ? className : "(unknown)", entry.localID, entry.classID);
                continue;
            }
            // The layout comes from the live object and not from its class alone, which is why it
            // is built after the reads: two behaviours of the same class can have different script
            // fields.
            TypeTree tree;
            GenerateTypeTree(*objects[i], tree, 0);
            // byteStart is applied as an offset from the first byte of the whole file.
            const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data()) + entry.byteStart;
            const PrintedRecord record =
                PrintObjectRecord(className, entry.localID, tree, data, size_t(entry.byteSize));
            std::fputs(record.text.c_str(), stdout);
            // An incomplete record is still printed as far as it went, and the remaining objects
            // follow; only the exit status tells of it.
            if (!record.complete)
                status = 1;
        }
        // The objects go before the runtime is shut down below, because script behaviours may
        // still hold managed data.
        for (auto object = objects.rbegin(); object != objects.rend(); ++object)
        {
            if (*object != nullptr)
                DeleteObject(*object);
        }
    }
    if (scripting.IsStarted())
        scripting.ShutDown();
    // A named data folder that failed gives status 1 even when every record was printed in full.
    return dataFolderFailed ? 1 : status;
}

} // namespace

// Help is answered before any engine state is set up. The main thread and the memory manager are
// then prepared before a command runs, since the commands create engine objects.
int main(int argc, char** argv)
{
    if (tool_usage::Help(argc, argv, kUsage))
        return 0;
    tool_output::EngineLinesToStandardError();
    RecordMainThreadID();
    GetMemoryManager().ThreadInitialize(0);
    const std::string command = argc >= 2 ? argv[1] : "";
    if (command != "write" && command != "dump" && command != "records")
        return tool_usage::Wrong(kUsage, argc < 2
                                             ? tool_usage::Missing("the command (write, dump or records)")
                                             : "unknown command " + tool_usage::Quoted(argv[1]) +
                                                   " (write, dump or records)");
    // At most the program name, the command and the file are passed on, so the options behind them
    // are left to the loop below.
    const std::string why = tool_usage::CheckPaths(std::min(argc, 3), argv, 2, {"the file"}, 1);
    if (!why.empty())
        return tool_usage::Wrong(kUsage, why);
    const char* path = argv[2];
    int gameObjects = 3;
    const char* external = nullptr;
    const char* data = nullptr;
    tool_usage::Arguments args(kUsage, argc, argv, 3);
    while (args.Next())
    {
        const char* value = nullptr;
        if (command == "records" && args.Is("--data") && args.Path(data))
            continue;
        // Each option is accepted only with its own command, so dump accepts none. The assignment
        // to external sits inside the condition and is reached only when the path is not empty;
        // its comparison with null merely makes the expression true.
        if (command == "write" &&
            ((args.Is("--gameobjects") && args.Int(0, 1000000, gameObjects)) ||
             (args.Is("--external") && args.Text(value, "a path") &&
              (value[0] != '\0' || args.Bad("a path")) && (external = value) != nullptr)))
            continue;
        return args.Wrong();
    }
    // Only the commands that read need an existing input; for write the file may not exist yet.
    if (command != "write" && tool_input::Refused("serializedfile", path))
        return 1;
    if (command == "dump")
        return Dump(path);
    if (command == "records")
        return PrintRecords(path, data);
    return Write(path, gameObjects, external);
}
