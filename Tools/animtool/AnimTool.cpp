// animtool: compiles animator controllers from their text descriptions and prints them.
//   animtool compile DESCRIPTION FILE   writes the controller as a serialized file
//   animtool dump FILE                  prints layers, machines, states, transitions, parameters
//   animtool roundtrip FILE             reads and rewrites FILE, then reports "identical" when
//                                       the rewritten bytes equal the ones read
//   animtool step FILE [--set NAME=VALUE]... [--trigger NAME]... [--dt SECONDS] [--frames N]
//                                       steps the state machines, one line per frame and machine
//                                       (clips play as 1-second clips)
//   animtool traits                     prints the human bones and muscles with their maps
//   animtool avatar FILE                prints the file's avatar: validity, human scale, feet,
//                                       node counts and the axes of each human bone
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/animator/AnimatorController.h"
#include "Runtime/animator/assets/Avatar.h"
#include "Runtime/core/files/File.h"
#include "Runtime/core/strings/ConstantString.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/player/PlayerClasses.h"
#include "Runtime/serialize/SerializedFile.h"
#include "Runtime/serialize/SerializedFileWriter.h"
#include "Tools/animtool/AvatarPrinter.h"
#include "Tools/animtool/ControllerCompiler.h"
#include "Tools/animtool/ControllerPrinter.h"
#include "Tools/animtool/ControllerStepper.h"

namespace
{
int Usage()
{
    std::fprintf(stderr, "usage: animtool compile DESCRIPTION FILE\n"
                         "       animtool dump FILE\n"
                         "       animtool roundtrip FILE\n"
                         "       animtool step FILE [--set NAME=VALUE]... [--trigger NAME]... [--dt SECONDS] "
                         "[--frames N]\n"
                         "       animtool traits\n"
                         "       animtool avatar FILE\n");
    return 2;
}

void RegisterClasses()
{
    RegisterPlayerClasses();
    RegisterAllClassCallbacks();
    Object::RegisterAllClasses();
    InitializeConstantStringPool();
}

AnimatorController* NewController()
{
    AnimatorController* controller =
        static_cast<AnimatorController*>(Object::CreateByClassID(kClassIDAnimatorController));
    if (controller != nullptr)
        controller->Reset();
    return controller;
}

// The file's first controller, checked as a load checks it; null (reported) when there is none.
AnimatorController* LoadController(const char* path)
{
    SerializedFile file;
    if (!file.InitializeRead(path, ResourceImageGroup(), 7168, 2, 0, 0))
    {
        std::fprintf(stderr, "animtool: %s could not be opened\n", path);
        return nullptr;
    }
    for (const ObjectTableEntry& entry : file.GetObjectTable())
    {
        if (entry.isDestroyed != 0 || entry.classID != kClassIDAnimatorController)
            continue;
        Object* object = NewController();
        if (object == nullptr)
            break;
        file.ReadObject(entry.localID, object->GetInstanceID(), kReadObjectOnMainThread, false, object);
        object->CheckConsistency();
        return static_cast<AnimatorController*>(object);
    }
    std::fprintf(stderr, "animtool: %s holds no AnimatorController\n", path);
    return nullptr;
}

// The file's first avatar, checked as a load checks it; null (reported) when there is none.
Avatar* LoadAvatar(const char* path)
{
    SerializedFile file;
    if (!file.InitializeRead(path, ResourceImageGroup(), 7168, 2, 0, 0))
    {
        std::fprintf(stderr, "animtool: %s could not be opened\n", path);
        return nullptr;
    }
    for (const ObjectTableEntry& entry : file.GetObjectTable())
    {
        if (entry.isDestroyed != 0 || entry.classID != kClassIDAvatar)
            continue;
        Object* object = Object::CreateByClassID(kClassIDAvatar);
        if (object == nullptr)
            break;
        object->Reset();
        file.ReadObject(entry.localID, object->GetInstanceID(), kReadObjectOnMainThread, false, object);
        object->CheckConsistency();
        return static_cast<Avatar*>(object);
    }
    std::fprintf(stderr, "animtool: %s holds no Avatar\n", path);
    return nullptr;
}

bool WriteController(AnimatorController& controller, DynamicArray<uint8_t>& bytes)
{
    SerializedFileWriter writer;
    return writer.AddObject(controller, 1) && writer.WriteToMemory(bytes);
}

bool WriteFile(const char* path, const DynamicArray<uint8_t>& bytes)
{
    // Through a temporary name, so a failed write never leaves half a file.
    const std::string temporary = std::string(path) + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.Data(), 1, bytes.Size(), file) == bytes.Size();
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), path) != 0)
    {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

int Compile(const char* descriptionPath, const char* path)
{
    core::string text;
    if (!ReadStringFromFile(text, descriptionPath))
    {
        std::fprintf(stderr, "animtool: %s could not be read\n", descriptionPath);
        return 1;
    }
    AnimatorController* controller = NewController();
    std::string error;
    if (controller == nullptr || !CompileController(text.c_str(), *controller, error))
    {
        std::fprintf(stderr, "animtool: %s: %s\n", descriptionPath, error.c_str());
        return 1;
    }
    controller->CheckConsistency();
    DynamicArray<uint8_t> bytes;
    if (controller->GetControllerConstant() == nullptr || !WriteController(*controller, bytes) ||
        !WriteFile(path, bytes))
    {
        std::fprintf(stderr, "animtool: %s could not be written\n", path);
        return 1;
    }
    std::printf("compiled %s into %s (%u bytes of constant)\n", controller->GetName(), path,
                controller->GetControllerSize());
    return 0;
}

int Dump(const char* path)
{
    AnimatorController* controller = LoadController(path);
    if (controller == nullptr)
        return 1;
    PrintController(*controller, stdout);
    return controller->GetControllerConstant() != nullptr ? 0 : 1;
}

int RoundTrip(const char* path)
{
    core::string original;
    AnimatorController* controller = LoadController(path);
    if (controller == nullptr || !ReadStringFromFile(original, path))
        return 1;
    DynamicArray<uint8_t> bytes;
    if (!WriteController(*controller, bytes) || !WriteFile(path, bytes))
    {
        std::fprintf(stderr, "animtool: %s could not be rewritten\n", path);
        return 1;
    }
    const bool same =
        original.size() == bytes.Size() && std::memcmp(original.data(), bytes.Data(), bytes.Size()) == 0;
    std::printf("%s\n", same ? "identical" : "different");
    return same ? 0 : 1;
}
int Step(int argc, char** argv)
{
    StepOptions options;
    for (int i = 3; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const std::string value = argv[++i];
        if (option == "--set")
        {
            const size_t equals = value.find('=');
            if (equals == std::string::npos || equals == 0)
                return Usage();
            options.sets.emplace_back(value.substr(0, equals), value.substr(equals + 1));
        }
        else if (option == "--trigger")
            options.triggers.push_back(value);
        else if (option == "--dt")
        {
            char* end = nullptr;
            options.deltaTime = std::strtof(value.c_str(), &end);
            if (end == value.c_str() || *end != 0 || !(options.deltaTime >= 0.0F))
                return Usage();
        }
        else if (option == "--frames")
        {
            char* end = nullptr;
            const long frames = std::strtol(value.c_str(), &end, 10);
            if (end == value.c_str() || *end != 0 || frames < 0 || frames > 1000000)
                return Usage();
            options.frames = int(frames);
        }
        else
            return Usage();
    }
    AnimatorController* controller = LoadController(argv[2]);
    if (controller == nullptr)
        return 1;
    return StepController(*controller, options, stdout);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    RegisterClasses();
    const std::string command = argv[1];
    if (command == "traits" && argc == 2)
    {
        PrintHumanTraits(stdout);
        return 0;
    }
    if (command == "avatar" && argc == 3)
    {
        Avatar* avatar = LoadAvatar(argv[2]);
        if (avatar == nullptr)
            return 1;
        PrintAvatar(*avatar, stdout);
        return avatar->IsValid() ? 0 : 1;
    }
    if (command == "compile" && argc == 4)
        return Compile(argv[2], argv[3]);
    if (command == "dump" && argc == 3)
        return Dump(argv[2]);
    if (command == "roundtrip" && argc == 3)
        return RoundTrip(argv[2]);
    if (command == "step")
        return Step(argc, argv);
    return Usage();
}
