// bundlebuilder: builds an uncompressed asset bundle from content records.
//   bundlebuilder OUTPUT_FILE CONTENT...
// Each CONTENT is a "NAME.records" file or a folder of them (taken in name order); each becomes the
// serialized file NAME of the bundle, the first being the one with the bundle object. Bad content
// is reported with its file, line, record and field; then nothing is written and the exit status
// is 1.
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/strings/ConstantString.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/player/PlayerClasses.h"
#include "Tools/bundlebuilder/BundleBuilder.h"
#include "Tools/contentbuilder/SpriteMeshes.h"
#include "Tools/ToolConsole.h"
#include "Tools/ToolUsage.h"

const char kUsage[] = "usage: bundlebuilder OUTPUT_FILE CONTENT...\n";

int main(int argc, char** argv)
{
    if (tool_usage::Help(argc, argv, kUsage))
        return 0;
    tool_output::EngineLinesToStandardError();
    RecordMainThreadID();
    GetMemoryManager().ThreadInitialize(0);
    for (int i = 1; i < argc; ++i)
        if (!tool_usage::IsPath(argv[i]))
            return tool_usage::Wrong(
                kUsage, tool_usage::IsOption(argv[i])
                            ? tool_usage::Unexpected(argv[i])
                            : tool_usage::BadValue(i == 1 ? "the bundle file" : "a content folder", argv[i],
                                                   tool_usage::kPathAllowed));
    if (argc < 3)
        return tool_usage::Wrong(kUsage,
                                 tool_usage::Missing(argc < 2 ? "the bundle file" : "a content folder"));
    // Records may name every class the player links.
    RegisterPlayerClasses();
    RegisterAllClassCallbacks();
    Object::RegisterAllClasses();
    InitializeConstantStringPool();
    Object::InitializeAllClasses();

    std::vector<core::string> inputs;
    for (int i = 2; i < argc; ++i)
        inputs.push_back(argv[i]);
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    const bool built = BuildAssetBundleFile(inputs, argv[1], errors, warnings, {SpriteMeshProcessor()});
    for (const std::string& warning : warnings)
        std::fprintf(stderr, "warning: %s\n", warning.c_str());
    for (const std::string& error : errors)
        std::fprintf(stderr, "error: %s\n", error.c_str());
    if (!built)
    {
        std::fprintf(stderr, "bundlebuilder: %zu error%s\n", errors.size(), errors.size() == 1 ? "" : "s");
        return 1;
    }
    Object::CleanupAllClasses();
    return 0;
}
