#include "Runtime/Mono/ScriptingCompileList.h"

#include <stdint.h>
#include <stdlib.h>
#include <stdio.h>
#include <string.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>
#include <mono/metadata/opcodes.h>
#include <mono/metadata/profiler.h>

#include <atomic>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include "Host/app/AtomicFile.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Mono/ThreadAttach.h"
#include "Runtime/core/log/Log.h"
#include "Runtime/core/threads/Thread.h"

struct _MonoProfiler
{
};

namespace
{
const char kListHeader[] = "velto-compile-list 1";
const uint32_t kMethodDefTable = 0x06000000;
// A shorter list does not pay for its thread: the engine demo's 70 methods, all compiled by the main
// thread as the engine module starts, cost its start a tenth with the thread beside it.
const size_t kShortestListCompiledAside = 256;

// One listed method: its module's name and its metadata token.
struct ListedMethod
{
    std::string module;
    uint32_t token;
};

_MonoProfiler s_Profiler;
std::atomic<bool> s_Recording{false};
// Written on the main thread only.
std::vector<ListedMethod> s_Recorded;
std::set<std::pair<std::string, uint32_t>> s_RecordedSet;
std::string s_File;
bool s_WriteAtEnd = false;

Thread* s_Thread = nullptr;
std::atomic<bool> s_Stop{false};
std::atomic<int> s_Compiled{0};
std::vector<ListedMethod> s_Listed;

std::string ModuleGuid(MonoImage* image)
{
    const char* guid = mono_image_get_guid(image);
    return guid != nullptr ? guid : "";
}

void OnMethodCompiled(MonoProfiler*, MonoMethod* method, MonoJitInfo*)
{
    if (!s_Recording.load(std::memory_order_relaxed) || !CurrentThreadIsMainThread())
        return;
    const uint32_t token = mono_method_get_token(method);
    MonoClass* klass = mono_method_get_class(method);
    if ((token & 0xFF000000) != kMethodDefTable || klass == nullptr)
        return;
    MonoImage* image = mono_class_get_image(klass);
    // The method itself, not a generic instance of it (those are made from their arguments).
    if (image == nullptr || mono_get_method(image, token, nullptr) != method)
        return;
    const char* module = mono_image_get_name(image);
    if (module == nullptr || s_RecordedSet.count(std::make_pair(std::string(module), token)) != 0)
        return;
    s_RecordedSet.insert(std::make_pair(std::string(module), token));
    s_Recorded.push_back({module, token});
}

// The game's script modules as loaded now, each with its identity: a list belongs to one game.
std::map<std::string, std::string> ScriptModules()
{
    std::map<std::string, std::string> modules;
    if (MonoManager* manager = GetMonoManagerIfExists())
    {
        for (MonoImage* image : manager->GetImages())
        {
            const char* name = image != nullptr ? mono_image_get_name(image) : nullptr;
            if (name != nullptr)
                modules[name] = ModuleGuid(image);
        }
    }
    return modules;
}

// The modules the list names, each with its identity; false when one is not loaded now or is
// another build, or when the game has a script module the list does not name.
bool ModulesMatch(const std::map<std::string, std::string>& modules)
{
    for (const auto& module : modules)
    {
        MonoImage* image = mono_image_loaded(module.first.c_str());
        if (image == nullptr || ModuleGuid(image) != module.second)
            return false;
    }
    for (const auto& module : ScriptModules())
    {
        if (modules.count(module.first) == 0)
            return false;
    }
    return true;
}

// The list in `file`; false when it is missing, malformed or made with other modules.
bool ReadList(const std::string& file, std::vector<ListedMethod>& listed)
{
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line) || line != kListHeader)
        return false;
    std::map<std::string, std::string> modules;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string kind, name, value;
        if (!(words >> kind >> name >> value))
            return false;
        if (kind == "module")
            modules[name] = value;
        else if (kind == "method" && modules.count(name) != 0)
        {
            char* end = nullptr;
            const unsigned long token = strtoul(value.c_str(), &end, 16);
            if (end == value.c_str() || *end != '\0' || (token & 0xFF000000) != kMethodDefTable)
                return false;
            listed.push_back({name, uint32_t(token)});
        }
        else
            return false;
    }
    return ModulesMatch(modules);
}

bool WriteList(const std::string& file, const std::vector<ListedMethod>& methods)
{
    std::ostringstream out;
    out << kListHeader << "\n";
    std::set<std::string> written;
    for (const auto& module : ScriptModules())
    {
        if (written.insert(module.first).second)
            out << "module " << module.first << " " << module.second << "\n";
    }
    for (const ListedMethod& method : methods)
    {
        MonoImage* image = mono_image_loaded(method.module.c_str());
        if (image != nullptr && written.insert(method.module).second)
            out << "module " << method.module << " " << ModuleGuid(image) << "\n";
    }
    for (const ListedMethod& method : methods)
    {
        if (written.count(method.module) == 0)
            continue;
        char token[16];
        snprintf(token, sizeof token, "%08x", unsigned(method.token));
        out << "method " << method.module << " " << token << "\n";
    }
    const std::string text = out.str();
    return WriteFileAtomically(file, text.data(), text.size(), nullptr);
}

// A class whose first use runs no script code: one without a static constructor.
bool HasNoStaticConstructor(MonoClass* klass)
{
    return klass != nullptr && mono_class_get_method_from_name(klass, ".cctor", 0) == nullptr;
}

// Whether compiling the method runs no script code: neither its class nor the class of a static field
// its body reads or writes has a static constructor (the runtime may run it as it compiles such an
// access). Methods without a body of their own are left out.
bool CompilesWithoutScriptCode(MonoMethod* method)
{
    MonoClass* klass = mono_method_get_class(method);
    if (!HasNoStaticConstructor(klass))
        return false;
    MonoImage* image = mono_class_get_image(klass);
    MonoMethodHeader* header = mono_method_get_header(method);
    if (header == nullptr)
        return false;
    uint32_t size = 0, maxStack = 0;
    const unsigned char* ip = mono_method_header_get_code(header, &size, &maxStack);
    const unsigned char* end = ip != nullptr ? ip + size : nullptr;
    bool clean = ip != nullptr;
    while (clean && ip < end)
    {
        const int opcode = mono_opcode_value(&ip, end);
        if (opcode < 0 || opcode >= MONO_CEE_LAST)
        {
            clean = false;
            break;
        }
        ++ip;
        if (opcode == MONO_CEE_LDSFLD || opcode == MONO_CEE_LDSFLDA || opcode == MONO_CEE_STSFLD)
        {
            MonoClass* owner = nullptr;
            const uint32_t token = end - ip >= 4 ? uint32_t(ip[0]) | uint32_t(ip[1]) << 8 |
                                                       uint32_t(ip[2]) << 16 | uint32_t(ip[3]) << 24
                                                 : 0;
            MonoClassField* field =
                token != 0 ? mono_field_from_token(image, token, &owner, nullptr) : nullptr;
            if (field == nullptr || !HasNoStaticConstructor(mono_field_get_parent(field)))
            {
                clean = false;
                break;
            }
        }
        switch (mono_opcodes[opcode].argument)
        {
        case MonoInlineNone:
            break;
        case MonoShortInlineVar:
        case MonoShortInlineBrTarget:
        case MonoShortInlineI:
            ip += 1;
            break;
        case MonoInlineVar:
            ip += 2;
            break;
        case MonoInlineI8:
        case MonoInlineR:
            ip += 8;
            break;
        case MonoInlineSwitch:
        {
            if (end - ip < 4)
            {
                clean = false;
                break;
            }
            const uint32_t count =
                uint32_t(ip[0]) | uint32_t(ip[1]) << 8 | uint32_t(ip[2]) << 16 | uint32_t(ip[3]) << 24;
            if (count > uint32_t(end - ip) / 4)
                clean = false;
            else
                ip += 4 + 4 * size_t(count);
            break;
        }
        default:
            ip += 4;
            break;
        }
    }
    mono_metadata_free_mh(header);
    return clean;
}

int CompileListed(void*)
{
    MonoDomain* domain = static_cast<MonoDomain*>(GetScriptingRootDomain());
    if (domain == nullptr || ScriptingThreadAttach(domain) == 0)
        return 0;
    for (const ListedMethod& listed : s_Listed)
    {
        if (s_Stop.load(std::memory_order_relaxed))
            break;
        MonoImage* image = mono_image_loaded(listed.module.c_str());
        // A row the module's method table has.
        const uint32_t row = listed.token & 0x00FFFFFF;
        if (image == nullptr || row == 0 ||
            row > uint32_t(mono_image_get_table_rows(image, MONO_TABLE_METHOD)))
            continue;
        MonoMethod* method = mono_get_method(image, listed.token, nullptr);
        if (method == nullptr || !CompilesWithoutScriptCode(method))
            continue;
        if (mono_compile_method(method) != nullptr)
            s_Compiled.fetch_add(1, std::memory_order_relaxed);
    }
    ScriptingThreadDetach();
    return 0;
}
} // namespace

void InstallScriptingCompileRecorder()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    MonoProfilerHandle handle = mono_profiler_create(&s_Profiler);
    mono_profiler_set_jit_done_callback(handle, &OnMethodCompiled);
    s_Recording.store(true);
}

void StartScriptingCompileList(const std::string& file)
{
    if (s_Thread != nullptr || !s_File.empty() || file.empty() || !IsScriptingRuntimeInitialized())
        return;
    s_File = file;
    s_Listed.clear();
    if (!ReadList(file, s_Listed))
    {
        s_Listed.clear();
        s_WriteAtEnd = true;
        return;
    }
    if (s_Listed.size() < kShortestListCompiledAside)
    {
        s_Listed.clear();
        return;
    }
    s_Stop.store(false);
    s_Thread = new Thread();
    s_Thread->SetName("VeltoCompile");
    if (!s_Thread->Run(&CompileListed, nullptr))
    {
        delete s_Thread;
        s_Thread = nullptr;
    }
}

void EndScriptingCompileList()
{
    const bool recording = s_Recording.exchange(false);
    s_Stop.store(true);
    if (recording && !s_Listed.empty())
        ConsolePrintf("Script methods compiled aside before the first frame: %d of %d listed\n",
                      s_Compiled.load(), int(s_Listed.size()));
    if (recording && s_WriteAtEnd && !s_Recorded.empty())
        WriteList(s_File, s_Recorded);
    s_WriteAtEnd = false;
    s_Recorded.clear();
    s_RecordedSet.clear();
}

void FinishScriptingCompileList()
{
    s_Stop.store(true);
    if (s_Thread == nullptr)
        return;
    s_Thread->WaitForExit(false);
    delete s_Thread;
    s_Thread = nullptr;
}

int ScriptingCompileListCompiledCount()
{
    return s_Compiled.load();
}
