// Reading 10 000 script behaviours with ten serialized fields each from a serialized file, against
// reading 10 000 Transforms of the same byte size from another file: the script half pays for the
// managed instance and the field pass on top of the native part. Each benchmark reads every object
// of its file into fresh objects, as a scene load does; making and deleting them is not timed.
// The ratio benchmark times both reads in alternation within one run and reports script / native;
// the re-read ratio reads both files again into the objects of a first read, as a reload does.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/core/files/FileSystem.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/core/transfer/PersistentReferenceResolver.h"
#include "Runtime/serialize/SerializedFile.h"
#include "Runtime/serialize/SerializedFileWriter.h"
#include "bench/Mono/BehaviourBenchScripting.h"

namespace
{
// Writes one file of behaviours and one of Transforms to a temporary folder, once per process, and
// lets the benchmarks share them through one static scene. A round makes empty objects, enters
// their instance ids in the resolver, reads the file into them and deletes them. The resolver has
// to be installed while a read runs, since references in the files are local ids. A failed setup
// leaves an error text in the scene, which the benchmarks report instead of running.
const int kObjectCount = 10000;
// The script is local id 1 of the script file; objects follow from 2.
const int32_t kScriptLocalID = 1;
// Object i of either file has local id 2 + i, so the last one is 10 001. The Transform file leaves
// id 1 unused, which lets both files share this arithmetic.
const int32_t kFirstObjectLocalID = 2;
// The order matters: WriteScriptFile passes the first five as int32_t and the last five as float,
// and CheckLastBehaviour relies on "level" being at index 3.
const char* const kFieldNames[] = {"health", "armour", "ammo",   "level",    "team",
                                   "speed",  "range",  "damage", "cooldown", "weight"};

// Local ids of the file being read to the instance ids of this round's objects.
class RoundResolver : public PersistentReferenceResolver
{
public:
    // The rounds look ids up in the other direction, so this one answers with the null reference,
    // file 0 and path 0.
    void InstanceIDToFileAndPathID(int32_t, int32_t& fileID, int32_t& pathID) override
    {
        fileID = 0;
        pathID = 0;
    }
    int32_t FileAndPathIDToInstanceID(int32_t fileID, int32_t pathID) override
    {
        // File 0 is the file being read. A reference to another file, or a local id outside the
        // table, resolves to instance id 0 instead of indexing past the end.
        if (fileID != 0 || pathID < 0 || size_t(pathID) >= ids.size())
            return 0;
        return ids[size_t(pathID)];
    }
    // Indexed by local id: slot 0 stays 0, slot 1 is for the script and slots 2 to 10 001 are for
    // the round's objects.
    std::vector<int32_t> ids;
};

// An open file with the class to create for its objects and the size of one object's data.
struct ReadFile
{
    core::string path;
    SerializedFile file;
    int classID = 0;
    int32_t byteSize = 0;
};

// Shared state of the benchmarks. The folder name is set only once the folder exists, so the
// destructor does not try to remove an empty path.
struct FieldReadScene
{
    ~FieldReadScene()
    {
        if (!folder.empty())
            RemovePath(folder);
    }
    std::string error;
    core::string folder;
    MonoScript* script = nullptr;
    ReadFile scripts;
    ReadFile transforms;
    RoundResolver resolver;
    // Raw pointers to the current round's objects, object i at index i. Clearing the list deletes
    // nothing; DeleteRoundObjects does that.
    std::vector<Object*> objects;
    bool ready = false;
};

// Takes the size of the first object as the size of them all, which holds because the writers give
// every object of a file the same shape. If local id 2 is not in the table the size stays 0 and
// the file counts as unusable.
bool OpenForReading(ReadFile& read, int classID)
{
    read.classID = classID;
    if (!read.file.InitializeRead(read.path, ResourceImageGroup(), kPersistentFileCacheBlockSize,
                                  size_t(kPersistentMaxCachedBlocks), 0, 0))
        return false;
    const DynamicArray<ObjectTableEntry>& table = read.file.GetObjectTable();
    for (const ObjectTableEntry& entry : table)
    {
        if (entry.localID == kFirstObjectLocalID)
            read.byteSize = entry.byteSize;
    }
    return read.byteSize > 0;
}

// 10 000 behaviours of TenFieldBehaviour named "wave", each field set to its index.
bool WriteScriptFile(FieldReadScene& scene, MonoClass* klass)
{
    SerializedFileWriter writer;
    std::vector<Object*> made;
    bool ok = writer.AddObject(*scene.script, kScriptLocalID);
    for (int i = 0; i < kObjectCount && ok; ++i)
    {
        MonoBehaviour* behaviour =
            static_cast<MonoBehaviour*>(Object::CreateByClassID(kClassIDMonoBehaviour));
        if (behaviour == nullptr)
            return false;
        made.push_back(behaviour);
        behaviour->Reset();
        behaviour->SetScript(scene.script);
        behaviour->SetName("wave");
        MonoObject* instance = behaviour->GetInstance();
        ok = instance != nullptr;
        for (int field = 0; field < 10 && ok; ++field)
        {
            MonoClassField* handle = mono_class_get_field_from_name(klass, kFieldNames[field]);
            // Behaviour 9 999 gets level = 9 999 + 3 = 10 002, and behaviour 0 gets speed = 0 + 5
            // * 0.5 = 2.5.
            int32_t intValue = i + field;
            float floatValue = float(i) + float(field) * 0.5F;
            ok = handle != nullptr;
            // Mono copies a value-type field from the address it is given, so the variable pointed
            // at must have the field's own type: int32_t for indices 0 to 4, float for 5 to 9.
            if (ok)
                mono_field_set_value(instance, handle,
                                     field < 5 ? static_cast<void*>(&intValue) : &floatValue);
        }
        ok = ok && writer.AddObject(*behaviour, kFirstObjectLocalID + i);
    }
    // The writer was handed references to the objects, so they are deleted after the file is
    // written.
    ok = ok && writer.WriteToFile(scene.scripts.path);
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        DeleteObject(*it);
    return ok;
}

// 10 000 Transforms in a ring, each the father of the next, so each has one child.
bool WriteTransformFile(FieldReadScene& scene)
{
    SerializedFileWriter writer;
    std::vector<Transform*> made;
    for (int i = 0; i < kObjectCount; ++i)
    {
        Transform* transform = static_cast<Transform*>(Object::CreateByClassID(kClassIDTransform));
        if (transform == nullptr)
            return false;
        transform->Reset();
        transform->SetLocalValuesInternal(Vector3f(float(i), 1.0F, 2.0F), Quaternionf::identity(),
                                          Vector3f::one);
        made.push_back(transform);
    }
    bool ok = true;
    // Linking needs a second pass, because object i points at i + 1, which does not exist yet
    // while i is being made. Each object has both links set before it is added.
    for (int i = 0; i < kObjectCount && ok; ++i)
    {
        made[size_t(i)]->GetChildrenInternal().PushBack(
            Transform::TransformRef(made[size_t((i + 1) % kObjectCount)]));
        // Adding kObjectCount before subtracting 1 keeps the index from going negative: object 0
        // gets father 9 999 and child 1, object 9 999 gets father 9 998 and child 0.
        made[size_t(i)]->SetFatherInternal(made[size_t((i + kObjectCount - 1) % kObjectCount)]);
        ok = writer.AddObject(*made[size_t(i)], kFirstObjectLocalID + i);
    }
    ok = ok && writer.WriteToFile(scene.transforms.path);
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        DeleteObject(*it);
    return ok;
}

// Runs the setup steps in order and stops at the first that fails, with ready still false and the
// reason in error.
void MakeScene(FieldReadScene& scene)
{
    if (LoadBehaviourBenchMonoManager() == nullptr)
    {
        scene.error = "the scripting runtime or its manager did not start";
        return;
    }
    MonoClass* klass = GetMonoManager().FindClassInImages("BehaviourBench", "TenFieldBehaviour");
    scene.script = klass != nullptr ? CreateMonoScriptForClass(klass) : nullptr;
    if (scene.script == nullptr)
    {
        scene.error = "the script class BehaviourBench.TenFieldBehaviour is missing";
        return;
    }
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/velto_field_read_bench_XXXXXX";
    if (mkdtemp(folder) == nullptr)
    {
        scene.error = "no temporary folder";
        return;
    }
    // Recorded before anything is written, so the folder is removed at exit even when a later step
    // fails.
    scene.folder = folder;
    scene.scripts.path = core::string(folder) + "/behaviours";
    scene.transforms.path = core::string(folder) + "/transforms";
    if (!WriteScriptFile(scene, klass) || !WriteTransformFile(scene) ||
        !OpenForReading(scene.scripts, kClassIDMonoBehaviour) ||
        !OpenForReading(scene.transforms, kClassIDTransform))
    {
        scene.error = "the benchmark files could not be written or opened";
        return;
    }
    // The ratios compare reads of equally long data, so a change to either class's serialized
    // layout stops the benchmarks here.
    if (scene.scripts.byteSize != scene.transforms.byteSize)
    {
        scene.error = "a behaviour's data (" + std::to_string(scene.scripts.byteSize) +
                      " bytes) is no longer as long as a Transform's (" +
                      std::to_string(scene.transforms.byteSize) + " bytes)";
        return;
    }
    // 2 + 10 000 = 10 002 slots, enough for local ids 0 to 10 001, so later rounds can assign by
    // index without growing the table.
    scene.resolver.ids.assign(size_t(kFirstObjectLocalID + kObjectCount), 0);
    scene.ready = true;
}

// The comma expression runs MakeScene once, as part of initializing the second static. A failed
// setup is not tried again; each benchmark then reports the same error.
FieldReadScene& Scene()
{
    static FieldReadScene s_Scene;
    static const bool s_Made = (MakeScene(s_Scene), true);
    (void)s_Made;
    return s_Scene;
}

// Untimed: this round's fresh objects, and the resolver that finds them and the script.
void MakeRoundObjects(FieldReadScene& scene, const ReadFile& read)
{
    scene.objects.clear();
    // Local id 1 is the script in the behaviour file only, so for Transforms the slot is cleared.
    scene.resolver.ids[kScriptLocalID] =
        read.classID == kClassIDMonoBehaviour ? scene.script->GetInstanceID() : 0;
    for (int i = 0; i < kObjectCount; ++i)
    {
        Object* object = Object::CreateByClassID(read.classID);
        scene.objects.push_back(object);
        // The whole table is filled before the first read, so a reference to an object further on
        // in the file already resolves: the first Transform, id 2, has child 3 and father 10 001.
        scene.resolver.ids[size_t(kFirstObjectLocalID + i)] = object->GetInstanceID();
    }
}

// Works on whatever list is in scene.objects, and empties it so that no pointers to deleted
// objects remain.
void DeleteRoundObjects(FieldReadScene& scene)
{
    for (auto it = scene.objects.rbegin(); it != scene.objects.rend(); ++it)
        DeleteObject(*it);
    scene.objects.clear();
}

// Expects scene.objects to hold kObjectCount objects of the file's class, in file order; object i
// receives local id 2 + i.
void ReadRound(FieldReadScene& scene, ReadFile& read)
{
    for (int i = 0; i < kObjectCount; ++i)
    {
        Object* object = scene.objects[size_t(i)];
        read.file.ReadObject(kFirstObjectLocalID + i, object->GetInstanceID(), kReadObjectOnMainThread, false,
                             object);
    }
    // Makes the compiler assume that memory is observed here, so it cannot drop the stores of the
    // reads.
    benchmark::ClobberMemory();
}

// The last behaviour read holds the values written: the timed reads do read the script fields.
bool CheckLastBehaviour(const FieldReadScene& scene)
{
    // The cast is valid only while scene.objects holds behaviours, so callers must not come here
    // after a Transform round.
    const MonoBehaviour* behaviour = static_cast<const MonoBehaviour*>(scene.objects.back());
    MonoObject* instance = behaviour->GetInstance();
    if (instance == nullptr)
        return false;
    int32_t level = 0;
    MonoClassField* handle = mono_class_get_field_from_name(mono_object_get_class(instance), "level");
    mono_field_get_value(instance, handle, &level);
    // The last index is 9 999 and "level" is field 3, so the value written was 10 002.
    return level == kObjectCount - 1 + 3;
}

// Times one file by itself. The library's clock is paused while objects are made, checked and
// deleted, so its time covers ReadRound.
void ReadBenchmark(benchmark::State& state, bool scripts)
{
    FieldReadScene& scene = Scene();
    if (!scene.ready)
    {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    ReadFile& read = scripts ? scene.scripts : scene.transforms;
    ScopedPersistentReferenceResolver resolver(scene.resolver);
    // Transforms have no script fields, so they start as checked; behaviours are checked after the
    // first round alone.
    bool checked = !scripts;
    for (auto _ : state)
    {
        state.PauseTiming();
        MakeRoundObjects(scene, read);
        state.ResumeTiming();
        ReadRound(scene, read);
        state.PauseTiming();
        if (!checked && !CheckLastBehaviour(scene))
        {
            // The list holds raw pointers, so the round is deleted before the early return as
            // well.
            DeleteRoundObjects(scene);
            state.SkipWithError("the behaviours read back without their field values");
            return;
        }
        checked = true;
        DeleteRoundObjects(scene);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
    state.SetBytesProcessed(state.iterations() * kObjectCount * read.byteSize);
}

void BM_ReadScriptBehavioursWithTenFields(benchmark::State& state)
{
    ReadBenchmark(state, true);
}
BENCHMARK(BM_ReadScriptBehavioursWithTenFields)->Unit(benchmark::kMillisecond);

void BM_ReadTransformsOfTheSameSize(benchmark::State& state)
{
    ReadBenchmark(state, false);
}
BENCHMARK(BM_ReadTransformsOfTheSameSize)->Unit(benchmark::kMillisecond);

// Both reads in each iteration, so that they see the same machine state; "ratio" is the script
// behaviours' read time over the Transforms'. Target: 3 or less.
void BM_ScriptFieldReadRatio(benchmark::State& state)
{
    FieldReadScene& scene = Scene();
    if (!scene.ready)
    {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    ScopedPersistentReferenceResolver resolver(scene.resolver);
    typedef std::chrono::steady_clock Clock;
    // The braces matter: a duration declared without them starts with an indeterminate value.
    Clock::duration scriptTime{};
    Clock::duration nativeTime{};
    for (auto _ : state)
    {
        // Only ReadRound lies between the two clock readings. The library's own time for this
        // benchmark also includes making and deleting, so the read times are in the counters.
        MakeRoundObjects(scene, scene.scripts);
        Clock::time_point start = Clock::now();
        ReadRound(scene, scene.scripts);
        scriptTime += Clock::now() - start;
        DeleteRoundObjects(scene);

        MakeRoundObjects(scene, scene.transforms);
        start = Clock::now();
        ReadRound(scene, scene.transforms);
        nativeTime += Clock::now() - start;
        DeleteRoundObjects(scene);
    }
    const double scriptSeconds = std::chrono::duration<double>(scriptTime).count();
    const double nativeSeconds = std::chrono::duration<double>(nativeTime).count();
    const double rounds = double(state.iterations());
    state.counters["script_ms"] = scriptSeconds * 1e3 / rounds;
    state.counters["native_ms"] = nativeSeconds * 1e3 / rounds;
    state.counters["object_bytes"] = double(scene.scripts.byteSize);
    // The number of rounds cancels out of the ratio: 30 ms of script reads against 10 ms of native
    // reads gives 3. A native time of zero gives 0 instead of a division by zero.
    state.counters["ratio"] = nativeSeconds > 0.0 ? scriptSeconds / nativeSeconds : 0.0;
}
BENCHMARK(BM_ScriptFieldReadRatio)->Unit(benchmark::kMillisecond);

// Both files read again into the objects of a first, untimed read: behaviours keep their instance,
// so this is the field pass and the native part alone. "ratio" is script over Transforms.
void BM_ScriptFieldReReadRatio(benchmark::State& state)
{
    FieldReadScene& scene = Scene();
    if (!scene.ready)
    {
        state.SkipWithError(scene.error.c_str());
        return;
    }
    ScopedPersistentReferenceResolver resolver(scene.resolver);
    MakeRoundObjects(scene, scene.scripts);
    ReadRound(scene, scene.scripts);
    // MakeRoundObjects clears the shared list without deleting, so this copy is what keeps the
    // behaviours reachable. Both sets of objects stay alive through the timed loop.
    const std::vector<Object*> behaviours = scene.objects;
    MakeRoundObjects(scene, scene.transforms);
    ReadRound(scene, scene.transforms);
    const std::vector<Object*> transforms = scene.objects;
    typedef std::chrono::steady_clock Clock;
    Clock::duration scriptTime{};
    Clock::duration nativeTime{};
    for (auto _ : state)
    {
        // ReadRound takes its targets from scene.objects, so the matching list is put in place
        // first, outside the timed span.
        scene.objects = behaviours;
        Clock::time_point start = Clock::now();
        ReadRound(scene, scene.scripts);
        scriptTime += Clock::now() - start;

        scene.objects = transforms;
        start = Clock::now();
        ReadRound(scene, scene.transforms);
        nativeTime += Clock::now() - start;
    }
    // The check and the deletion both work on scene.objects, so the behaviours go back in, are
    // checked and only then deleted, followed by the Transforms. The error is reported after both
    // sets are gone.
    scene.objects = behaviours;
    const bool read = CheckLastBehaviour(scene);
    DeleteRoundObjects(scene);
    scene.objects = transforms;
    DeleteRoundObjects(scene);
    if (!read)
    {
        state.SkipWithError("the behaviours read back without their field values");
        return;
    }
    const double scriptSeconds = std::chrono::duration<double>(scriptTime).count();
    const double nativeSeconds = std::chrono::duration<double>(nativeTime).count();
    const double rounds = double(state.iterations());
    state.counters["script_ms"] = scriptSeconds * 1e3 / rounds;
    state.counters["native_ms"] = nativeSeconds * 1e3 / rounds;
    state.counters["ratio"] = nativeSeconds > 0.0 ? scriptSeconds / nativeSeconds : 0.0;
}
BENCHMARK(BM_ScriptFieldReReadRatio)->Unit(benchmark::kMillisecond);
} // namespace
