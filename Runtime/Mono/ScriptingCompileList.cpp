#include "Runtime/Mono/ScriptingCompileList.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/image.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>
#include <mono/metadata/opcodes.h>
#include <mono/metadata/profiler.h>
#include <mono/metadata/row-indexes.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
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
// A shorter list does not pay for its thread: the engine demo's 399 methods (70 of its main thread,
// compiled as the engine module starts, the rest its loading thread's) save its main thread nothing
// and cost its start about 3 ms with the thread beside it.
const size_t kShortestListCompiledAside = 512;

// One listed method: its module's name and its metadata token.
struct ListedMethod
{
    std::string module;
    uint32_t token;
};

// The longest list kept or read: a start compiles a few thousand methods before its first frame.
const size_t kLongestList = 16384;
const std::streamoff kLargestListFile = 1 << 20;

// The runtime's threads (the finalizer's among them) may compile and run static constructors while the
// process exits: what its callbacks touch is made once and never destroyed.
_MonoProfiler s_Profiler;
std::atomic<bool> s_Recording{false};
std::mutex& s_RecordMutex = *new std::mutex();
// Under s_RecordMutex while recording.
std::vector<ListedMethod>& s_Recorded = *new std::vector<ListedMethod>();
std::set<std::pair<std::string, uint32_t>>& s_RecordedSet = *new std::set<std::pair<std::string, uint32_t>>();
std::string& s_File = *new std::string();
bool s_WriteAtEnd = false;
// The list's modules with their identities, as read; checked once the script modules are loaded.
std::map<std::string, std::string>& s_ListModules = *new std::map<std::string, std::string>();
bool s_ModulesChecked = false;
bool s_ThreadBeforeModules = false;

Thread* s_Thread = nullptr;
std::atomic<bool> s_Stop{false};
// The listed methods the thread compiled itself (those among them it held), and those the main
// thread compiled itself (s_ListedOnMain, under s_RecordMutex).
std::atomic<int> s_Compiled{0};
int s_ListedOnMain = 0;
std::atomic<int> s_HeldCompiled{0};
std::atomic<int> s_ConstructorsRunAside{0};
thread_local bool t_CompileThread = false;
std::set<std::pair<std::string, uint32_t>>& s_ListedSet = *new std::set<std::pair<std::string, uint32_t>>();
// Read before the thread starts and not written while it runs. `s_Early` marks the methods of the
// modules that were loaded (and matched the list) when the list was read: the thread compiles those
// at once, the rest once the script modules are loaded and the whole list matched them.
std::vector<ListedMethod>& s_Listed = *new std::vector<ListedMethod>();
std::vector<bool>& s_Early = *new std::vector<bool>();
std::mutex& s_ReleaseMutex = *new std::mutex();
std::condition_variable& s_ReleaseChanged = *new std::condition_variable();
bool s_Released = false;
// The classes whose static constructor has returned, on any thread; under s_ReleaseMutex.
std::set<MonoClass*>& s_Initialized = *new std::set<MonoClass*>();

std::string ModuleGuid(MonoImage* image)
{
    const char* guid = mono_image_get_guid(image);
    return guid != nullptr ? guid : "";
}

MonoProfilerCallInstrumentationFlags OnlyStaticConstructorsLeave(MonoProfiler*, MonoMethod* method)
{
    const char* name = mono_method_get_name(method);
    return name != nullptr && strcmp(name, ".cctor") == 0 ? MONO_PROFILER_CALL_INSTRUMENTATION_LEAVE
                                                          : MONO_PROFILER_CALL_INSTRUMENTATION_NONE;
}

void OnStaticConstructorLeft(MonoProfiler*, MonoMethod* method, MonoProfilerCallContext*)
{
    // Never meant to happen: a script's static constructor run by the compiling.
    if (t_CompileThread)
        s_ConstructorsRunAside.fetch_add(1);
    // Past the first frame nothing waits for a class.
    if (s_Stop.load(std::memory_order_relaxed))
        return;
    MonoClass* klass = mono_method_get_class(method);
    {
        std::lock_guard<std::mutex> lock(s_ReleaseMutex);
        if (klass == nullptr || !s_Initialized.insert(klass).second)
            return;
    }
    s_ReleaseChanged.notify_all();
}

// The method's module and token when it is a method of a module's own (not a generic instance of one,
// not a wrapper: those are made from their callers).
bool ModuleAndToken(MonoMethod* method, std::pair<std::string, uint32_t>& key)
{
    const uint32_t token = mono_method_get_token(method);
    MonoClass* klass = mono_method_get_class(method);
    if ((token & 0xFF000000) != kMethodDefTable || klass == nullptr)
        return false;
    MonoImage* image = mono_class_get_image(klass);
    if (image == nullptr || mono_get_method(image, token, nullptr) != method)
        return false;
    const char* module = mono_image_get_name(image);
    if (module == nullptr)
        return false;
    key = std::make_pair(std::string(module), token);
    return true;
}

// An internal call's: the runtime reports it each time a caller asks for its wrapper.
bool IsInternalCall(MonoMethod* method)
{
    uint32_t implementation = 0;
    mono_method_get_flags(method, &implementation);
    return (implementation & MONO_METHOD_IMPL_ATTR_INTERNAL_CALL) != 0;
}

// The method the compile thread is compiling, and whether the runtime made its code there (it may
// have been made already, on the main thread).
thread_local MonoMethod* t_Compiling = nullptr;
thread_local bool t_CompiledHere = false;

void OnMethodCompiled(MonoProfiler*, MonoMethod* method, MonoJitInfo*)
{
    std::pair<std::string, uint32_t> key;
    if (t_CompileThread)
    {
        if (method == t_Compiling)
            t_CompiledHere = true;
        if (ModuleAndToken(method, key) && s_ListedSet.count(key) != 0)
            s_Compiled.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // The main thread's and the loading thread's (which the main thread waits for) alike.
    if (!s_Recording.load(std::memory_order_relaxed) || !ModuleAndToken(method, key))
        return;
    std::lock_guard<std::mutex> lock(s_RecordMutex);
    if (!s_Recording.load(std::memory_order_relaxed) || s_Recorded.size() >= kLongestList ||
        !s_RecordedSet.insert(key).second)
        return;
    s_Recorded.push_back({key.first, key.second});
    if (s_ListedSet.count(key) != 0 && CurrentThreadIsMainThread() && !IsInternalCall(method))
        ++s_ListedOnMain;
}

// The game's script modules, each with its identity: a list belongs to one game.
std::map<std::string, std::string> ScriptModules(const std::vector<MonoImage*>& images)
{
    std::map<std::string, std::string> modules;
    for (MonoImage* image : images)
    {
        const char* name = image != nullptr ? mono_image_get_name(image) : nullptr;
        if (name != nullptr)
            modules[name] = ModuleGuid(image);
    }
    return modules;
}

std::map<std::string, std::string> ScriptModules()
{
    MonoManager* manager = GetMonoManagerIfExists();
    return manager != nullptr ? ScriptModules(manager->GetImages()) : std::map<std::string, std::string>();
}

// The first module of `modules` that is loaded now as another build, or "".
std::string OtherBuildLoaded(const std::map<std::string, std::string>& modules)
{
    for (const auto& module : modules)
    {
        MonoImage* image = mono_image_loaded(module.first.c_str());
        if (image != nullptr && ModuleGuid(image) != module.second)
            return module.first;
    }
    return std::string();
}

// With the script modules loaded: false when a module the list names is loaded as another build, or
// when the game has a script module the list does not name. A class-library module the first scenes
// load later (System's, for a clock or an address) may not be loaded yet: its methods are compiled
// aside only once it is, as the build the list names, and it is checked again at the first frame.
bool ModulesMatch(const std::map<std::string, std::string>& modules, const std::vector<MonoImage*>& images,
                  std::string& why)
{
    const std::string otherBuild = OtherBuildLoaded(modules);
    if (!otherBuild.empty())
    {
        why = "it was made with another build of " + otherBuild;
        return false;
    }
    for (const auto& module : ScriptModules(images))
    {
        if (modules.count(module.first) == 0)
        {
            why = "it was made for another game (it names no " + module.first + ")";
            return false;
        }
    }
    return true;
}

// The bytes of the regular file `file` of 1 to kLargestListFile bytes; false for anything else (a
// pipe or a device in its place is not waited on).
bool ReadListFile(const std::string& file, std::string& text, std::string& why)
{
    const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        // None yet is the first start's: nothing is set aside.
        if (errno != ENOENT)
            why = std::string("it cannot be read (") + strerror(errno) + ")";
        return false;
    }
    struct stat info;
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
              info.st_size <= kLargestListFile;
    if (!ok)
        why = fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ? "it is no plain file"
              : info.st_size == 0                             ? "it is empty, so damaged"
                                  : "it is larger than a list can be (1 MiB), so damaged";
    if (ok)
    {
        text.resize(size_t(info.st_size));
        size_t done = 0;
        while (done < text.size())
        {
            const ssize_t got = read(fd, &text[done], text.size() - done);
            if (got <= 0)
                break;
            done += size_t(got);
        }
        // A file cut while it was read reads as what it held.
        text.resize(done);
        ok = done != 0;
        if (!ok)
            why = "it is empty, so damaged";
    }
    close(fd);
    return ok;
}

// The list in `file` with its modules; false when it is missing, too large or malformed, or when a
// module it names that is loaded now is another build. `why` says what is wrong with a list that is
// there and cannot be used; it stays empty when there is none.
bool ReadList(const std::string& file, std::vector<ListedMethod>& listed,
              std::map<std::string, std::string>& modules, std::string& why)
{
    std::string text;
    if (!ReadListFile(file, text, why))
        return false;
    why = "it is damaged";
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kListHeader)
        return false;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string kind, name, value, rest;
        if (!(words >> kind >> name >> value) || (words >> rest))
            return false;
        if (kind == "module" && listed.empty())
            modules[name] = value;
        else if (kind == "method" && modules.count(name) != 0 && listed.size() < kLongestList)
        {
            char* end = nullptr;
            const unsigned long token = strtoul(value.c_str(), &end, 16);
            if (value.size() != 8 || *end != '\0' || (token & 0xFF000000) != kMethodDefTable)
                return false;
            listed.push_back({name, uint32_t(token)});
        }
        else
            return false;
    }
    if (!in.eof())
        return false;
    const std::string otherBuild = OtherBuildLoaded(modules);
    if (!otherBuild.empty())
    {
        why = "it was made with another build of " + otherBuild;
        return false;
    }
    why.clear();
    return true;
}

// Once a start: the list in `file` is not used and is written anew at the first frame, and why.
void SayListSetAside(const std::string& file, const std::string& why)
{
    ConsolePrintf("The compile list '%s' is set aside and made anew: %s.\n", file.c_str(), why.c_str());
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

bool HasStaticConstructor(MonoClass* klass)
{
    return mono_class_get_method_from_name(klass, ".cctor", 0) != nullptr;
}

// Whether the static constructor of each class has run to its end.
bool StaticConstructorsRan(const std::vector<MonoClass*>& classes)
{
    if (classes.empty())
        return true;
    std::lock_guard<std::mutex> lock(s_ReleaseMutex);
    for (MonoClass* klass : classes)
    {
        if (s_Initialized.count(klass) == 0)
            return false;
    }
    return true;
}

uint32_t ReadToken(const unsigned char* ip, const unsigned char* end)
{
    return end - ip >= 4
               ? uint32_t(ip[0]) | uint32_t(ip[1]) << 8 | uint32_t(ip[2]) << 16 | uint32_t(ip[3]) << 24
               : 0;
}

void AddClass(MonoClass* klass, std::vector<MonoClass*>& classes)
{
    if (std::find(classes.begin(), classes.end(), klass) == classes.end())
        classes.push_back(klass);
}

// The runtime inlines a callee marked for aggressive inlining, and runs its class's static
// constructor to do so, and inlines bodies of up to 20 bytes (which may hold such calls in turn).
const uint32_t kAggressiveInlining = 0x0100;
const uint32_t kLongestInlinedBody = 20;
const int kDeepestInlining = 3;

// Adds the classes with a static constructor that compiling the body of `method` may start: the class
// of each static field it reads or writes, and the class of each callee the runtime may inline (and
// so on through the bodies it inlines). False when the body does not read as code, or a token in it
// does not resolve.
bool BodyMayStart(MonoMethod* method, std::vector<MonoClass*>& classes, int depth)
{
    MonoImage* image = mono_class_get_image(mono_method_get_class(method));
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
            const uint32_t token = ReadToken(ip, end);
            MonoClassField* field =
                token != 0 ? mono_field_from_token(image, token, &owner, nullptr) : nullptr;
            MonoClass* parent = field != nullptr ? mono_field_get_parent(field) : nullptr;
            if (parent == nullptr)
            {
                clean = false;
                break;
            }
            if (HasStaticConstructor(parent))
                AddClass(parent, classes);
        }
        else if (opcode == MONO_CEE_CALL || opcode == MONO_CEE_CALLVIRT || opcode == MONO_CEE_NEWOBJ)
        {
            const uint32_t token = ReadToken(ip, end);
            MonoMethod* callee = token != 0 ? mono_get_method(image, token, nullptr) : nullptr;
            MonoClass* owner = callee != nullptr ? mono_method_get_class(callee) : nullptr;
            if (owner == nullptr)
            {
                clean = false;
                break;
            }
            uint32_t implementation = 0;
            mono_method_get_flags(callee, &implementation);
            bool inlined = (implementation & kAggressiveInlining) != 0;
            if (!inlined)
            {
                if (MonoMethodHeader* calleeHeader = mono_method_get_header(callee))
                {
                    uint32_t calleeSize = 0, calleeStack = 0;
                    inlined =
                        mono_method_header_get_code(calleeHeader, &calleeSize, &calleeStack) != nullptr &&
                        calleeSize <= kLongestInlinedBody;
                    mono_metadata_free_mh(calleeHeader);
                }
            }
            if (inlined && HasStaticConstructor(owner))
                AddClass(owner, classes);
            // A generic instance's body reads in its arguments' context, which these tokens lack: its
            // class stands for what it may start.
            const bool generic = (token >> 24) == MONO_TABLE_METHODSPEC ||
                                 mono_type_get_type(mono_class_get_type(owner)) == MONO_TYPE_GENERICINST;
            if (inlined && generic && !HasStaticConstructor(owner))
                AddClass(owner, classes);
            else if (inlined && !generic && depth < kDeepestInlining &&
                     (mono_method_get_flags(callee, nullptr) & MONO_METHOD_ATTR_ABSTRACT) == 0 &&
                     !BodyMayStart(callee, classes, depth + 1))
            {
                // Internal calls and other bodiless callees inline nothing.
                uint32_t calleeImplementation = 0;
                mono_method_get_flags(callee, &calleeImplementation);
                if ((calleeImplementation & MONO_METHOD_IMPL_ATTR_INTERNAL_CALL) == 0)
                {
                    clean = false;
                    break;
                }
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
            const uint32_t count = ReadToken(ip, end);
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

// The classes with a static constructor whose first use compiling the method may be: its own (the
// runtime runs it as it compiles the method) and those its body may start. False when the method is
// not compiled aside at all: one with no body but an internal call's, or a body that does not read.
bool ClassesCompilingMayStart(MonoMethod* method, std::vector<MonoClass*>& classes)
{
    MonoClass* klass = mono_method_get_class(method);
    if (klass == nullptr)
        return false;
    if (HasStaticConstructor(klass))
        classes.push_back(klass);
    uint32_t implementation = 0;
    const uint32_t flags = mono_method_get_flags(method, &implementation);
    // An internal call's wrapper: the calls are all registered with the runtime as it starts.
    if ((implementation & MONO_METHOD_IMPL_ATTR_INTERNAL_CALL) != 0)
        return (flags & (MONO_METHOD_ATTR_PINVOKE_IMPL | MONO_METHOD_ATTR_ABSTRACT)) == 0;
    return BodyMayStart(method, classes, 0);
}

// A method held back until the static constructors its compiling may start have run.
struct HeldMethod
{
    MonoMethod* method;
    std::vector<MonoClass*> classes;
};

// True when the code was made here, not found made.
bool Compile(MonoMethod* method)
{
    t_Compiling = method;
    t_CompiledHere = false;
    mono_compile_method(method);
    t_Compiling = nullptr;
    return t_CompiledHere;
}

// Whether the method in `row` of the module's method table has type parameters of its own: the
// runtime compiles such a method's instances, never the method itself (and aborts when asked to).
bool IsGenericMethodDefinition(MonoImage* image, uint32_t row)
{
    uint32_t columns[MONO_METHOD_SIZE];
    mono_metadata_decode_row(mono_image_get_table_info(image, MONO_TABLE_METHOD), int(row - 1), columns,
                             MONO_METHOD_SIZE);
    const char* signature = mono_metadata_blob_heap(image, columns[MONO_METHOD_SIGNATURE]);
    mono_metadata_decode_blob_size(signature, &signature);
    const unsigned char kGenericSignature = 0x10;
    return (static_cast<unsigned char>(*signature) & kGenericSignature) != 0;
}

void CompileOrHold(const ListedMethod& listed, std::vector<HeldMethod>& held)
{
    MonoImage* image = mono_image_loaded(listed.module.c_str());
    // A module loaded since the list was checked is the build the list names; a row its method table
    // has, of a method compiled as it is (a damaged list may name any).
    const uint32_t row = listed.token & 0x00FFFFFF;
    const auto module = s_ListModules.find(listed.module);
    if (image == nullptr || module == s_ListModules.end() || ModuleGuid(image) != module->second ||
        row == 0 || row > uint32_t(mono_image_get_table_rows(image, MONO_TABLE_METHOD)) ||
        IsGenericMethodDefinition(image, row))
        return;
    MonoMethod* method = mono_get_method(image, listed.token, nullptr);
    std::vector<MonoClass*> classes;
    if (method == nullptr || !ClassesCompilingMayStart(method, classes))
        return;
    if (StaticConstructorsRan(classes))
        Compile(method);
    else
        held.push_back({method, std::move(classes)});
}

// The early methods at once (the class library's, while the main thread makes the graphics device),
// then, once the script modules are loaded and match, the others, each in the order the main thread
// first needed them. A method whose compiling may start a static constructor waits until that
// constructor has run on the thread that first used its class, so no script code runs here.
int CompileListed(void*)
{
    MonoDomain* domain = static_cast<MonoDomain*>(GetScriptingRootDomain());
    if (domain == nullptr || ScriptingThreadAttach(domain) == 0)
        return 0;
    t_CompileThread = true;
    std::vector<HeldMethod> held;
    for (size_t i = 0; i < s_Listed.size() && !s_Stop.load(std::memory_order_relaxed); ++i)
    {
        if (s_Early[i])
            CompileOrHold(s_Listed[i], held);
    }
    {
        std::unique_lock<std::mutex> lock(s_ReleaseMutex);
        s_ReleaseChanged.wait(lock, [] { return s_Released || s_Stop.load(); });
    }
    for (size_t i = 0; i < s_Listed.size() && !s_Stop.load(std::memory_order_relaxed); ++i)
    {
        if (!s_Early[i])
            CompileOrHold(s_Listed[i], held);
    }
    size_t seen = 0;
    while (!held.empty() && !s_Stop.load(std::memory_order_relaxed))
    {
        {
            std::unique_lock<std::mutex> lock(s_ReleaseMutex);
            s_ReleaseChanged.wait(lock, [&] { return s_Initialized.size() != seen || s_Stop.load(); });
            seen = s_Initialized.size();
        }
        for (size_t i = 0; i < held.size() && !s_Stop.load(std::memory_order_relaxed);)
        {
            if (StaticConstructorsRan(held[i].classes))
            {
                if (Compile(held[i].method))
                    s_HeldCompiled.fetch_add(1, std::memory_order_relaxed);
                held.erase(held.begin() + long(i));
            }
            else
                ++i;
        }
    }
    ScriptingThreadDetach();
    return 0;
}

void StopThread()
{
    {
        std::lock_guard<std::mutex> lock(s_ReleaseMutex);
        s_Stop.store(true);
    }
    s_ReleaseChanged.notify_all();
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
    mono_profiler_set_call_instrumentation_filter_callback(handle, &OnlyStaticConstructorsLeave);
    mono_profiler_set_method_leave_callback(handle, &OnStaticConstructorLeft);
    s_Recording.store(true);
}

void StartScriptingCompileList(const std::string& file)
{
    if (s_Thread != nullptr || !s_File.empty() || file.empty() || !IsScriptingRuntimeInitialized())
        return;
    s_File = file;
    s_Listed.clear();
    s_ListModules.clear();
    std::string why;
    if (!ReadList(file, s_Listed, s_ListModules, why))
    {
        if (!why.empty())
            SayListSetAside(file, why);
        s_Listed.clear();
        s_ListModules.clear();
        s_WriteAtEnd = true;
        return;
    }
    if (s_Listed.size() < kShortestListCompiledAside)
    {
        s_Listed.clear();
        return;
    }
    for (const ListedMethod& listed : s_Listed)
        s_ListedSet.insert(std::make_pair(listed.module, listed.token));
    s_Early.assign(s_Listed.size(), false);
    for (size_t i = 0; i < s_Listed.size(); ++i)
        s_Early[i] = mono_image_loaded(s_Listed[i].module.c_str()) != nullptr;
    s_Stop.store(false);
    s_Released = false;
    s_Thread = new Thread();
    s_Thread->SetName("VeltoCompile");
    if (!s_Thread->Run(&CompileListed, nullptr))
    {
        delete s_Thread;
        s_Thread = nullptr;
    }
}

void ScriptingCompileListModulesLoaded(const std::vector<MonoImage*>& images)
{
    if (s_ModulesChecked || s_File.empty() || s_WriteAtEnd)
        return;
    s_ModulesChecked = true;
    s_ThreadBeforeModules = s_Thread != nullptr;
    if (s_ListModules.empty())
        return;
    std::string why;
    if (!ModulesMatch(s_ListModules, images, why))
    {
        SayListSetAside(s_File, why);
        // Another build's or another game's: its methods are left to the main thread and the list
        // is made anew.
        StopThread();
        s_WriteAtEnd = true;
        return;
    }
    {
        std::lock_guard<std::mutex> lock(s_ReleaseMutex);
        s_Released = true;
    }
    s_ReleaseChanged.notify_all();
}

void EndScriptingCompileList()
{
    bool recording = false;
    {
        std::lock_guard<std::mutex> lock(s_RecordMutex);
        recording = s_Recording.exchange(false);
    }
    StopThread();
    // A list whose modules were never checked (the start loaded none), or that names a module loaded
    // since as another build, is made anew as well.
    bool writeAnew = s_WriteAtEnd;
    if (!writeAnew && !s_ListModules.empty())
    {
        const std::string otherBuild = OtherBuildLoaded(s_ListModules);
        if (!s_ModulesChecked)
            SayListSetAside(s_File, "the start loaded no script modules to check it against");
        else if (!otherBuild.empty())
            SayListSetAside(s_File, "it was made with another build of " + otherBuild);
        writeAnew = !s_ModulesChecked || !otherBuild.empty();
    }
    if (recording && !s_Listed.empty() && !s_WriteAtEnd)
        ConsolePrintf(
            "Script methods compiled aside before the first frame: %d of %d listed (%d held until a static "
            "constructor had run, %d left to the main thread)%s\n",
            s_Compiled.load(), int(s_Listed.size()), s_HeldCompiled.load(), s_ListedOnMain,
            s_ThreadBeforeModules ? ", the thread started with the runtime" : "");
    if (s_ConstructorsRunAside.load() != 0)
    {
        char message[96];
        snprintf(message, sizeof message, "%d static constructors ran on the compile list's thread",
                 s_ConstructorsRunAside.load());
        VELTO_LOG_ERROR(message);
    }
    if (recording && writeAnew && !s_Recorded.empty())
        WriteList(s_File, s_Recorded);
    s_WriteAtEnd = false;
    s_Recorded.clear();
    s_RecordedSet.clear();
}

void FinishScriptingCompileList()
{
    StopThread();
    if (s_Thread == nullptr)
        return;
    s_Thread->WaitForExit(false);
    delete s_Thread;
    s_Thread = nullptr;
}
