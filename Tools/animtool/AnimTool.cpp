// animtool: compiles animator controllers from their text descriptions and prints them.
//   animtool compile DESCRIPTION FILE   writes the controller as a serialized file
//   animtool dump FILE                  prints layers, machines, states, transitions, parameters
//   animtool roundtrip FILE             reads and rewrites FILE, then reports "identical" when
//                                       the rewritten bytes equal the ones read
//   animtool step FILE [--set NAME=VALUE]... [--trigger NAME]... [--dt SECONDS] [--frames N]
//                                       steps the state machines, one line per frame and machine
//                                       (clips play as 1-second clips)
//   animtool evaluate FILE --clips DESCRIPTION [--avatar FILE] [step options]
//                                       evaluates the controller with the described clips: per
//                                       frame the mixed values by binding path, m_DX and the
//                                       gravity weight, and for a human avatar the pivot weight
//                                       and the predicted root
//   animtool pack DESCRIPTION CLIPS FILE [--first-id N]
//                                       compiles a controller and its clips into one file, the
//                                       controller at local id N (default 1), its clips after it
//   animtool traits                     prints the human bones and muscles with their maps
//   animtool avatar FILE                prints the file's avatar: validity, human scale, feet,
//                                       node counts and the axes of each human bone
//   animtool build-avatar HIERARCHY (--human DESCRIPTION | --generic ROOTMOTION) FILE
//                                       builds an avatar from a hierarchy (a file, or a folder
//                                       with hierarchy.txt), prints it with its colliders and
//                                       writes it; a description path may be relative to the folder
//   animtool ik FILE --goal NAME=x,y,z... [--weight W]
//                                       the IK pass on the avatar's reference pose: each goal's
//                                       end bone (LeftFoot, RightFoot, LeftHand, RightHand) before and after
//   animtool play DESCRIPTION CLIPS [--frames N] [--dt S] [--dump PATH]... [--record N] [--playback T]
//                                       an Animator on objects named by the clips' paths: per frame
//                                       layer 0's state and deltaPosition and the dumped locals; with
//                                       --record the recorder's times, then the frame at T replayed
//   animtool override DESCRIPTION CLIPS --set ORIGINAL=OVERRIDE...
//                                       an override controller: its original, override and
//                                       effective clip lists
//   animtool optimize HIERARCHY [--expose PATH]...
//                                       a generic character's hierarchy before and after optimizing,
//                                       then after de-optimizing
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "Runtime/animator/AnimatorController.h"
#include "Runtime/animator/assets/Avatar.h"
#include "Runtime/animator/human/HumanIK.h"
#include "Runtime/animator/human/HumanSetup.h"
#include "Runtime/core/files/File.h"
#include "Runtime/core/strings/ConstantString.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/player/PlayerClasses.h"
#include "Runtime/serialize/SerializedFile.h"
#include "Runtime/serialize/SerializedFileWriter.h"
#include "Tools/animtool/AvatarPrinter.h"
#include "Tools/animtool/AvatarTool.h"
#include "Tools/animtool/ClipCompiler.h"
#include "Tools/animtool/ControllerCompiler.h"
#include "Tools/animtool/ControllerEvaluator.h"
#include "Tools/animtool/ControllerPrinter.h"
#include "Tools/animtool/ControllerStepper.h"
#include "Tools/animtool/SceneTool.h"
#include "Tools/ToolConsole.h"
#include "Tools/ToolInput.h"
#include "Tools/ToolUsage.h"

namespace
{
const char kUsage[] =
    "usage: animtool compile DESCRIPTION FILE\n"
    "       animtool dump FILE\n"
    "       animtool roundtrip FILE\n"
    "       animtool step FILE [--set NAME=VALUE]... [--trigger NAME]... [--dt SECONDS] "
    "[--frames N]\n"
    "       animtool evaluate FILE --clips DESCRIPTION [--avatar FILE] [--set NAME=VALUE]... "
    "[--trigger NAME]... [--dt SECONDS] [--frames N]\n"
    "       animtool pack DESCRIPTION CLIPS FILE [--first-id N]\n"
    "       animtool traits\n"
    "       animtool avatar FILE\n"
    "       animtool build-avatar HIERARCHY (--human DESCRIPTION | --generic ROOTMOTION) FILE\n"
    "       animtool ik FILE --goal NAME=x,y,z... [--weight W]\n"
    "       animtool play DESCRIPTION CLIPS [--frames N] [--dt S] [--dump PATH]... [--record N] "
    "[--playback T]\n"
    "       animtool override DESCRIPTION CLIPS --set ORIGINAL=OVERRIDE...\n"
    "       animtool optimize HIERARCHY [--expose PATH]...\n";

int Wrong(const std::string& why)
{
    return tool_usage::Wrong(kUsage, why);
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
    if (tool_input::Refused("animtool", path))
        return nullptr;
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
    if (tool_input::Refused("animtool", path))
        return nullptr;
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

// A text input whole; false, having said why, when it is not a regular file or can not be read.
bool ReadText(const std::string& path, std::string& text)
{
    if (tool_input::Refused("animtool", path))
        return false;
    core::string bytes;
    if (!ReadStringFromFile(bytes, path.c_str()))
    {
        std::fprintf(stderr, "animtool: %s could not be read\n", path.c_str());
        return false;
    }
    text.assign(bytes.c_str(), bytes.size());
    return true;
}

int Compile(const char* descriptionPath, const char* path)
{
    std::string text;
    if (!ReadText(descriptionPath, text))
        return 1;
    AnimatorController* controller = NewController();
    std::string error;
    if (controller == nullptr || !CompileController(text, *controller, error))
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

int BuildAvatarFile(const std::string& source, const std::string& kind, const std::string& argument,
                    const char* path)
{
    // A folder holds the hierarchy as hierarchy.txt, and the human description beside it.
    struct stat info;
    const bool inFolder = stat(source.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    const std::string folder = inFolder ? source : std::string();
    const std::string hierarchyPath = inFolder ? source + "/hierarchy.txt" : source;
    std::string text;
    if (!ReadText(hierarchyPath, text))
        return 1;
    tarvel::Hierarchy hierarchy;
    tarvel::HumanDescription description;
    std::string error;
    if (!ParseHierarchy(text, hierarchyPath, hierarchy, error))
    {
        std::fprintf(stderr, "animtool: %s\n", error.c_str());
        return 1;
    }
    int avatarKind = tarvel::kGenericAvatar;
    int flags = 0;
    if (kind == "--human")
    {
        std::string descriptionPath = argument;
        if (!folder.empty() && stat(descriptionPath.c_str(), &info) != 0)
            descriptionPath = folder + "/" + argument;
        std::string descriptionText;
        if (!ReadText(descriptionPath, descriptionText))
            return 1;
        if (!ParseHumanDescription(descriptionText, descriptionPath, hierarchy, description, error))
        {
            std::fprintf(stderr, "animtool: %s\n", error.c_str());
            return 1;
        }
        avatarKind = tarvel::kHumanAvatar;
        flags = tarvel::kBuildFilterBySkeletonBones;
    }
    else if (kind == "--generic")
        description.m_RootMotionName = argument;
    else
        return Wrong(tool_usage::Unexpected(kind.c_str()) + " (--human DESCRIPTION or --generic ROOTMOTION)");
    Avatar* avatar = static_cast<Avatar*>(Object::CreateByClassID(kClassIDAvatar));
    if (avatar == nullptr)
        return 1;
    avatar->Reset();
    avatar->SetName(hierarchy.m_Nodes[0].m_Name.c_str());
    const std::string problem = tarvel::BuildAvatar(*avatar, hierarchy, description, avatarKind, flags);
    if (!problem.empty())
    {
        std::printf("%s\n", problem.c_str());
        return 1;
    }
    avatar->CheckConsistency();
    PrintAvatar(*avatar, stdout);
    PrintAvatarColliders(*avatar, stdout);
    SerializedFileWriter writer;
    DynamicArray<uint8_t> bytes;
    if (!avatar->IsValid() || !writer.AddObject(*avatar, 1) || !writer.WriteToMemory(bytes) ||
        !WriteFile(path, bytes))
    {
        std::fprintf(stderr, "animtool: %s could not be written\n", path);
        return 1;
    }
    std::printf("wrote %s (%u bytes of avatar)\n", path, avatar->GetAvatarSize());
    return 0;
}

bool ParseVector(const std::string& text, tarvel::math::float4& v)
{
    const float most = std::numeric_limits<float>::max();
    float values[3];
    if (!tool_usage::ParseFloatList(text.c_str(), 3, -most, most, values))
        return false;
    v.x = values[0];
    v.y = values[1];
    v.z = values[2];
    return true;
}

int RunIK(int argc, char** argv)
{
    static const char* const kGoals[4] = {"LeftFoot", "RightFoot", "LeftHand", "RightHand"};
    static const int kEnds[4] = {tarvel::human::kLeftFoot, tarvel::human::kRightFoot,
                                 tarvel::human::kLeftHand, tarvel::human::kRightHand};
    tarvel::HumanPose pose;
    bool given[4] = {};
    float weight = 1.0F;
    tool_usage::Arguments args(kUsage, argc, argv, 3);
    while (args.Next())
    {
        if (args.Is("--weight"))
        {
            if (!args.Float(0.0F, 1.0F, weight))
                return args.Wrong();
            continue;
        }
        const char* text = nullptr;
        if (!(args.Is("--goal") && args.Text(text, "NAME=x,y,z")))
            return args.Wrong();
        const std::string value = text;
        const size_t equals = value.find('=');
        int goal = -1;
        for (int k = 0; k < 4 && equals != std::string::npos; ++k)
            if (value.compare(0, equals, kGoals[k]) == 0)
                goal = k;
        tarvel::math::float4 at{0, 0, 0, 0};
        if (goal < 0 || !ParseVector(value.substr(equals + 1), at))
        {
            args.Bad("NAME=x,y,z with NAME LeftFoot, RightFoot, LeftHand or RightHand and x, y, z numbers");
            return args.Wrong();
        }
        pose.m_GoalArray[goal].m_X.t = at;
        given[goal] = true;
    }
    Avatar* avatar = LoadAvatar(argv[2]);
    if (avatar == nullptr)
        return 1;
    if (!avatar->IsHuman())
    {
        std::fprintf(stderr, "animtool: %s is not a human avatar\n", argv[2]);
        return 1;
    }
    const tarvel::Human& human = *avatar->GetConstant()->m_Human;
    const tarvel::Skeleton& skeleton = *human.m_Skeleton;
    ChainedAllocator allocator(16384);
    tarvel::SkeletonPose* local = tarvel::NewSkeletonPose(skeleton, allocator);
    tarvel::SkeletonPose* global = tarvel::NewSkeletonPose(skeleton, allocator);
    tarvel::SkeletonPose* scratch = tarvel::NewSkeletonPose(skeleton, allocator);
    if (local == nullptr || global == nullptr || scratch == nullptr)
        return 1;
    tarvel::CopySkeletonPose(*human.m_SkeletonPose, *local);
    tarvel::ComputeGlobalPose(skeleton, *local, *global);
    tarvel::math::float4 before[4];
    for (int k = 0; k < 4; ++k)
    {
        const int node = human.m_HumanBoneIndex[kEnds[k]];
        before[k] = node < 0 ? tarvel::math::float4{0, 0, 0, 0} : global->m_X[size_t(node)].t;
        if (given[k])
            pose.m_GoalArray[k].m_WeightT = weight;
    }
    tarvel::HumanIK(human, pose, *local, *global, *scratch);
    tarvel::ComputeGlobalPose(skeleton, *local, *global);
    for (int k = 0; k < 4; ++k)
    {
        const int node = human.m_HumanBoneIndex[kEnds[k]];
        if (!given[k] || node < 0)
            continue;
        const tarvel::math::float4& after = global->m_X[size_t(node)].t;
        std::printf("%s before (%.4f, %.4f, %.4f) after (%.4f, %.4f, %.4f)\n", kGoals[k], double(before[k].x),
                    double(before[k].y), double(before[k].z), double(after.x), double(after.y),
                    double(after.z));
    }
    return 0;
}

// The step options from argv[3] on; `extra` takes the options it knows first (with Arguments::Text).
// False with the reason said when one is wrong.
template <class Extra> bool ParseStepOptions(int argc, char** argv, StepOptions& options, Extra extra)
{
    tool_usage::Arguments args(kUsage, argc, argv, 3);
    while (args.Next())
    {
        if (extra(args))
            continue;
        const char* value = nullptr;
        const char* equals = nullptr;
        if (args.Is("--set") && args.Text(value, "NAME=VALUE") &&
            (((equals = std::strchr(value, '=')) != nullptr && equals != value) || args.Bad("NAME=VALUE")))
            options.sets.emplace_back(std::string(value, equals), std::string(equals + 1));
        else if (args.Is("--trigger") && args.Text(value, "a trigger's name"))
            options.triggers.push_back(value);
        else if (!((args.Is("--dt") && args.Float(0.0F, 3600.0F, options.deltaTime)) ||
                   (args.Is("--frames") && args.Int(0, 1000000, options.frames))))
        {
            args.Wrong();
            return false;
        }
    }
    return true;
}

int Step(int argc, char** argv)
{
    StepOptions options;
    if (!ParseStepOptions(argc, argv, options, [](tool_usage::Arguments&) { return false; }))
        return 2;
    AnimatorController* controller = LoadController(argv[2]);
    if (controller == nullptr)
        return 1;
    return StepController(*controller, options, stdout);
}

int Pack(int argc, char** argv)
{
    int firstId = 1;
    if (argc < 5)
        return Wrong(tool_usage::Missing(argc < 4 ? "the clips" : "the output file"));
    tool_usage::Arguments args(kUsage, argc, argv, 5);
    while (args.Next())
        if (!(args.Is("--first-id") && args.Int(1, 1000000, firstId)))
            return args.Wrong();
    std::string controllerText, clipText;
    for (const char* path : {argv[2], argv[3]})
        if (!ReadText(path, path == argv[2] ? controllerText : clipText))
            return 1;
    AnimatorController* controller = NewController();
    std::string error;
    if (controller == nullptr || !CompileController(controllerText, *controller, error))
    {
        std::fprintf(stderr, "animtool: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    CompiledClips clips;
    if (!CompileClips(clipText, clips, error))
    {
        std::fprintf(stderr, "animtool: %s: %s\n", argv[3], error.c_str());
        return 1;
    }
    BindClipsByName(*controller, clips, true);
    controller->CheckConsistency();
    SerializedFileWriter writer;
    bool added =
        controller->GetControllerConstant() != nullptr && writer.AddObject(*controller, int32_t(firstId));
    for (size_t i = 0; added && i < clips.clips.size(); ++i)
        added = writer.AddObject(*clips.clips[i], int32_t(firstId + 1 + long(i)));
    DynamicArray<uint8_t> bytes;
    if (!added || !writer.WriteToMemory(bytes) || !WriteFile(argv[4], bytes))
    {
        std::fprintf(stderr, "animtool: %s could not be written\n", argv[4]);
        return 1;
    }
    std::printf("packed %s with %zu clips into %s\n", controller->GetName(), clips.clips.size(), argv[4]);
    return 0;
}

int Evaluate(int argc, char** argv)
{
    StepOptions options;
    std::string clipsPath, avatarPath;
    auto extra = [&](tool_usage::Arguments& args)
    {
        const char* value = nullptr;
        if (!(args.Is("--clips") || args.Is("--avatar")) || !args.Path(value))
            return false;
        (args.Is("--clips") ? clipsPath : avatarPath) = value;
        return true;
    };
    if (!ParseStepOptions(argc, argv, options, extra))
        return 2;
    if (clipsPath.empty())
        return Wrong(tool_usage::Missing("--clips"));
    std::string text;
    if (!ReadText(clipsPath, text))
        return 1;
    CompiledClips clips;
    std::string error;
    if (!CompileClips(text, clips, error))
    {
        std::fprintf(stderr, "animtool: %s: %s\n", clipsPath.c_str(), error.c_str());
        return 1;
    }
    Avatar* avatar = nullptr;
    if (!avatarPath.empty() && (avatar = LoadAvatar(avatarPath.c_str())) == nullptr)
        return 1;
    AnimatorController* controller = LoadController(argv[2]);
    if (controller == nullptr)
        return 1;
    return EvaluateController(*controller, avatar, clips, options, stdout);
}
} // namespace

int main(int argc, char** argv)
{
    if (tool_usage::Help(argc, argv, kUsage))
        return 0;
    tool_output::EngineLinesToStandardError();
    if (argc < 2)
        return Wrong(tool_usage::Missing("the command"));
    const std::string command = argv[1];
    // The words that name files, by command: an empty one or an option there is a wrong command line.
    const struct
    {
        const char* command;
        int words[3];
    } kPathWords[] = {
        {"compile", {2, 3}}, {"dump", {2}},       {"roundtrip", {2}},   {"step", {2}},
        {"evaluate", {2}},   {"pack", {2, 3, 4}}, {"avatar", {2}},      {"build-avatar", {2, 5}},
        {"ik", {2}},         {"play", {2, 3}},    {"override", {2, 3}}, {"optimize", {2}}};
    for (const auto& entry : kPathWords)
        if (command == entry.command)
            for (int word : entry.words)
                if (word != 0 && word < argc && !tool_usage::IsPath(argv[word]))
                    return Wrong(tool_usage::IsOption(argv[word])
                                     ? tool_usage::Unexpected(argv[word])
                                     : tool_usage::BadValue("argument " + std::to_string(word - 1),
                                                            argv[word], tool_usage::kPathAllowed));
    RegisterClasses();
    if (command == "traits" && argc == 2)
    {
        PrintHumanTraits(stdout);
        return 0;
    }
    if (command == "build-avatar" && argc == 6)
        return BuildAvatarFile(argv[2], argv[3], argv[4], argv[5]);
    if (command == "ik" && argc >= 5)
        return RunIK(argc, argv);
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
    if (command == "step" && argc >= 3)
        return Step(argc, argv);
    if (command == "pack")
        return Pack(argc, argv);
    if (command == "evaluate" && argc >= 3)
        return Evaluate(argc, argv);
    std::string why;
    const int scene = command == "play"       ? PlayCommand(argc, argv, why)
                      : command == "override" ? OverrideCommand(argc, argv, why)
                      : command == "optimize" ? OptimizeCommand(argc, argv, why)
                                              : 2;
    if (scene != 2)
        return scene;
    if (!why.empty())
        return Wrong(why);
    // The fixed-length commands: how many words each takes, the command's included.
    const struct
    {
        const char* command;
        int words;
    } kWords[] = {{"traits", 2}, {"build-avatar", 6}, {"ik", 5},       {"avatar", 3}, {"compile", 4},
                  {"dump", 3},   {"roundtrip", 3},    {"evaluate", 3}, {"step", 3}};
    for (const auto& entry : kWords)
        if (command == entry.command)
            return Wrong(argc < entry.words ? tool_usage::Missing("arguments of " + command)
                                            : tool_usage::Unexpected(argv[entry.words]));
    return Wrong("unknown command " + tool_usage::Quoted(argv[1]));
}
