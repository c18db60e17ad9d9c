// contentbuilder: builds the player's Data folder from the game's content records.
//   contentbuilder CONTENT_FOLDER DATA_FOLDER [FILE_FOLDER]
//   contentbuilder --class-ids   (the component classes' ids, for m_Component entries)
// Every "NAME.records" of the content folder becomes the serialized file DATA_FOLDER/NAME; sprite
// meshes are made from their texture and rectangle on the way. Values
// `file "PATH"` are read from FILE_FOLDER/PATH, which must stay inside FILE_FOLDER. Bad
// content is reported with its file, line, record and field; then nothing is written and the
// exit status is 1.
// Content with script behaviours starts the scripting runtime with DATA_FOLDER/Managed, which
// must already hold the assemblies that the content's MonoManager record names; a script record
// whose class is not in them is bad content.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/Object.h"
#include "Tools/contentbuilder/ContentBuilder.h"
#include "Tools/contentbuilder/SpriteMeshes.h"
#include "Tools/contentbuilder/ToolScripting.h"
#include "Tools/ToolConsole.h"
#include "Tools/ToolUsage.h"

// Sanitizer builds: what the scripting runtime's own allocator still holds at exit is the
// runtime's, not a leak of the builder's; so are the native values of script value classes,
// which their managed objects' finalizers free.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libmonoboehm-2.0.so\n"
           "leak:ScriptValueBindings.cpp\n";
}

const char kUsage[] = "usage: contentbuilder CONTENT_FOLDER DATA_FOLDER [FILE_FOLDER]\n"
                      "       contentbuilder --class-ids\n";

// The class id of each component class a record can make, "ID NAME" a line in id order: the
// number a game object's m_Component entry gives with each component.
int PrintComponentClassIDs()
{
    RegisterToolClassTable();
    DynamicArray<int> classIDs;
    Object::CollectDerivedClassIDs(kClassIDComponent, classIDs, true);
    std::vector<int> sorted(classIDs.begin(), classIDs.end());
    std::sort(sorted.begin(), sorted.end());
    for (int classID : sorted)
    {
        const ClassRegistryEntry* info = Object::FindClassInfo(classID);
        if (info != nullptr && info->factory != nullptr)
            std::printf("%d %s\n", classID, info->className);
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (tool_usage::Help(argc, argv, kUsage))
        return 0;
    tool_output::EngineLinesToStandardError();
    RecordMainThreadID();
    GetMemoryManager().ThreadInitialize(0);
    if (argc == 2 && std::strcmp(argv[1], "--class-ids") == 0)
        return PrintComponentClassIDs();
    const std::string why =
        argc >= 2 && std::strcmp(argv[1], "--class-ids") == 0
            ? tool_usage::Unexpected(argv[2])
            : tool_usage::CheckPaths(argc, argv, 1,
                                     {"the content folder", "the Data folder", "the file folder"}, 2);
    if (!why.empty())
        return tool_usage::Wrong(kUsage, why);
    RegisterToolClasses();

    // The file layer takes absolute paths; a bare folder name is one under the current folder.
    std::error_code error;
    const std::filesystem::path dataPath = std::filesystem::absolute(argv[2], error);
    std::string dataFolder = error ? std::string(argv[2]) : dataPath.lexically_normal().string();
    while (dataFolder.size() > 1 && dataFolder.back() == '/')
        dataFolder.pop_back();
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    ToolScripting scripting;
    const bool built = BuildContentFolder(argv[1], dataFolder.c_str(), errors, warnings,
                                          scripting.MakeContentStarter(dataFolder.c_str()),
                                          argc == 4 ? std::string(argv[3]) : std::string(),
                                          {SpriteMeshProcessor(), scripting.MakeScriptClassCheck()});
    for (const std::string& warning : warnings)
        std::fprintf(stderr, "warning: %s\n", warning.c_str());
    for (const std::string& error : errors)
        std::fprintf(stderr, "error: %s\n", error.c_str());
    if (!built)
    {
        std::fprintf(stderr, "contentbuilder: %zu error%s\n", errors.size(), errors.size() == 1 ? "" : "s");
        return 1;
    }
    scripting.ShutDown();
    Object::CleanupAllClasses();
    return 0;
}
