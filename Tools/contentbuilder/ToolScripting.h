#pragma once
// The scripting runtime of a tool that reads or writes script behaviours (the content builder,
// the serialized-file printer): started as the player starts it, with the class libraries and the
// Data folder's Managed/, and a MonoManager of its own in slot 5 that loads the assemblies a
// MonoManager record names. Once per process. The runtime runs until the process ends: its
// shutdown waits for the runtime's threads, seconds that a tool has no need to spend.
#include <string>
#include <vector>

#include "Runtime/core/strings/String.h"
#include "Tools/contentbuilder/ContentBuilder.h"

class MonoManager;

// The class table of a tool that reads or writes player content: every library linked here
// attaches its classes (the player's and the serialize library's) before the table registers, so
// that records can name them; then the constant strings and each class's initialiser.
void RegisterToolClasses();
// The class table alone, without the initialisers (which start subsystems that narrate): enough to
// name and look classes up.
void RegisterToolClassTable();

class ToolScripting
{
public:
    ToolScripting() = default;
    // Takes its manager out of slot 5 and deletes it.
    ~ToolScripting();
    ToolScripting(const ToolScripting&) = delete;
    ToolScripting& operator=(const ToolScripting&) = delete;

    // `assemblyNames` as a MonoManager record holds them: the engine module, the entry that is
    // never loaded, then the script assemblies, each a file of DATA_FOLDER/Managed. False, with
    // the reason, when the runtime does not start or a named assembly is missing or fails.
    bool Start(const core::string& dataFolder, const std::vector<core::string>& assemblyNames,
               std::string& error);
    // After a successful Start.
    bool IsStarted() const { return m_Ready; }

    // The builder's starter: loads the assemblies of the content's MonoManager record.
    ContentScriptingStarter MakeContentStarter(const core::string& dataFolder);

    // A script record names a class of the loaded assemblies that a behaviour can be made of; the
    // check passes while the runtime is not started (content without script behaviours).
    ContentProcessor MakeScriptClassCheck() const;

    // After every script object is gone: takes the manager out of slot 5 and deletes it.
    void ShutDown();

private:
    void ReleaseManager();

    MonoManager* m_Manager = nullptr;
    bool m_Ready = false;
};
