/*
 * Implements three commands that build engine objects from text files, run them without a window
 * and print the outcome. Each command parses its arguments first, then starts the engine classes
 * once, compiles its input, builds game objects or assets and writes the result to stdout. A bad
 * command line returns 2 with the reason in `why`; work that fails afterwards returns 1, and
 * success returns 0. Play and override share CompileControllerFile, while play and optimize share
 * AddAnimator.
 */
#include "Tools/animtool/SceneTool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Host/app/AtomicFile.h"
#include "Runtime/animator/Animator.h"
#include "Runtime/animator/AnimatorController.h"
#include "Runtime/animator/AnimatorUtility.h"
#include "Runtime/animator/assets/Avatar.h"
#include "Runtime/animator/assets/AvatarBuilder.h"
#include "Runtime/objects/ClassIDs.h"
#include "Runtime/objects/ComponentRequirement.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"
#include "Tools/animtool/AvatarTool.h"
#include "Tools/animtool/ClipCompiler.h"
#include "Tools/animtool/ControllerCompiler.h"
#include "Tools/animtool/ControllerEvaluator.h"
#include "Tools/ToolUsage.h"

namespace
{
// The classes' start-up the commands that run animators need (the messages and the manager).
void InitializeEngineClasses()
{
    static bool s_Done = false;
    if (s_Done)
        return;
    // Set before the calls below, so a second command in the same process, or a nested call,
    // returns at once.
    s_Done = true;
    Velto::GameObject::InitializeMessageIdentifiers();
    GetManagerTable().InitializeClassIDs();
    Object::InitializeAllClasses();
    Velto::GameObject::InitializeMessageHandlers();
}

// Reports a failure on stderr itself and touches no error string of the caller, which
// OptimizeCommand relies on to avoid a second message.
bool ReadAll(const std::string& path, std::string& text)
{
    std::string reason;
    if (ReadWholeFile(path, &text, &reason))
        return true;
    std::fprintf(stderr, "animtool: %s could not be read (%s)\n", path.c_str(), reason.c_str());
    return false;
}

// Reads both files before creating any object. Returns null after reporting the problem, so
// callers just return 1. On success `clips` holds the compiled clips, which PlayCommand needs for
// their paths and OverrideCommand for finding replacements.
AnimatorController* CompileControllerFile(const std::string& path, const std::string& clipsPath,
                                          CompiledClips& clips)
{
    std::string controllerText, clipText, error;
    if (!ReadAll(path, controllerText) || !ReadAll(clipsPath, clipText))
        return nullptr;
    auto* controller = static_cast<AnimatorController*>(Object::CreateByClassID(kClassIDAnimatorController));
    controller->Reset();
    if (!CompileController(controllerText, *controller, error))
    {
        std::fprintf(stderr, "animtool: %s: %s\n", path.c_str(), error.c_str());
        return nullptr;
    }
    if (!CompileClips(clipText, clips, error))
    {
        std::fprintf(stderr, "animtool: %s: %s\n", clipsPath.c_str(), error.c_str());
        return nullptr;
    }
    // Clips are bound before the consistency check and the load step, so both work on a controller
    // that already has its clips.
    BindClipsByName(*controller, clips, true);
    controller->CheckConsistency();
    controller->OnLoaded(0);
    return controller;
}

// The transform at `path` below `parent`, made with its parents when missing.
Transform* EnsurePath(Transform& parent, const std::string& path)
{
    // Walks one name at a time: "Hips/Spine" finds or makes "Hips", then "Spine" below it. A later
    // "Hips/Arm" reuses the same "Hips". An empty path returns the parent itself.
    Transform* at = &parent;
    size_t start = 0;
    while (start < path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string name = path.substr(start, end - start);
        Transform* next = nullptr;
        // Stops at the first child with the name, so among siblings of equal name the earliest is
        // followed.
        for (int i = 0; i < at->GetChildCount() && next == nullptr; ++i)
            if (at->GetChild(i)->GetGameObject()->GetName() == name)
                next = at->GetChild(i);
        if (next == nullptr)
        {
            next = CreateGameObjectWithComponents(name.c_str(), "Transform", nullptr)->GetTransform();
            next->SetParent(at, kSetParentKeepLocalValues);
        }
        at = next;
        // Steps over the slash. For the last name `end` is the path's size, so `start` passes it
        // and the loop ends.
        start = end + 1;
    }
    return at;
}

Animator* AddAnimator(Velto::GameObject& go)
{
    core::string error;
    Animator* animator = static_cast<Animator*>(AddComponent(go, kClassIDAnimator, nullptr, &error));
    if (animator == nullptr)
        std::fprintf(stderr, "animtool: no Animator: %s\n", error.c_str());
    return animator;
}

// One frame for all animators of the manager. Evaluation has to come before the write, and
// positions are read from the transforms only after both.
void Frame(float dt)
{
    GetAnimatorManager()->NormalEvaluate(dt, dt, 1.0F);
    GetAnimatorManager()->NormalWrite(dt, dt, 1.0F);
}

// Paths are looked up again on every call. One that leads nowhere prints "missing" and the rest
// still follow; an empty path is shown as <root>.
void PrintDumps(Transform& root, const std::vector<std::string>& dumps)
{
    for (const std::string& path : dumps)
    {
        Transform* t = root.FindByPath(path.c_str());
        if (t == nullptr)
        {
            std::printf("  %s missing\n", path.c_str());
            continue;
        }
        const Vector3f p = t->GetLocalPosition();
        std::printf("  %s (%.4f, %.4f, %.4f)\n", path.empty() ? "<root>" : path.c_str(), p.x, p.y, p.z);
    }
}

void PrintTree(Transform& transform, int depth)
{
    // The empty string padded to a width of depth * 2 makes the indent, so depth 2 gives four
    // spaces.
    std::printf("%*s%s\n", depth * 2, "", transform.GetGameObject()->GetName());
    for (int i = 0; i < transform.GetChildCount(); ++i)
        PrintTree(*transform.GetChild(i), depth + 1);
}

std::string ClipNames(const RuntimeAnimatorController::Clips& clips)
{
    std::string names;
    for (const PPtr<AnimationClip>& clip : clips)
    {
        const AnimationClip* resolved = clip;
        names += names.empty() ? "" : ", ";
        // A clip that resolves to nothing keeps its place in the list as "null" instead of being
        // dropped.
        names += resolved != nullptr ? resolved->GetName() : "null";
    }
    return names;
}
} // namespace

// play DESCRIPTION CLIPS [--frames N] [--dt S] [--dump PATH]... [--record N] [--playback T]
int PlayCommand(int argc, char** argv, std::string& why)
{
    // argv[2] is the description and argv[3] the clips, so options begin at index 4. With argc 3
    // the description is there and the clips are what is missing.
    if (argc < 4)
    {
        why = tool_usage::Missing(argc < 3 ? "the description" : "the clips");
        return 2;
    }
    // -1 means that recording or playback was not asked for. Zero can't serve for that, because
    // both options accept it as a value.
    int frames = 10, record = -1;
    float dt = 1.0F / 30.0F, playback = -1.0F;
    std::vector<std::string> dumps;
    tool_usage::Arguments args("usage: animtool", argc, argv, 4);
    while (args.Next())
    {
        const char* dump = nullptr;
        // An option counts only when its name matches and its value parses. A known option with a
        // bad value therefore falls through the whole chain and ends at Reason(), just like an
        // unknown one.
        if (args.Is("--dump") && args.Text(dump, "a path"))
            dumps.push_back(dump);
        else if (!((args.Is("--frames") && args.Int(0, 100000, frames)) ||
                   (args.Is("--dt") && args.Float(1e-6F, 3600.0F, dt)) ||
                   (args.Is("--record") && args.Int(0, 100000, record)) ||
                   (args.Is("--playback") && args.Float(0.0F, 1e6F, playback))))
        {
            why = args.Reason();
            return 2;
        }
    }
    InitializeEngineClasses();
    CompiledClips clips;
    AnimatorController* controller = CompileControllerFile(argv[2], argv[3], clips);
    if (controller == nullptr)
        return 1;
    Velto::GameObject* go = CreateGameObjectWithComponents("Animated", "Transform", nullptr);
    // Creates every transform the clips have a path for before the animator is added, so the
    // hierarchy is complete when EnsureRuntimeSet runs.
    for (const auto& entry : clips.paths)
        EnsurePath(*go->GetTransform(), entry.second);
    Animator* animator = AddAnimator(*go);
    if (animator == nullptr)
        return 1;
    animator->SetRuntimeAnimatorController(controller);
    if (!animator->EnsureRuntimeSet())
    {
        std::fprintf(stderr, "animtool: %s does not play\n", argv[2]);
        return 1;
    }
    // Recording starts before the first Frame call so that frame 1 is part of it.
    if (record >= 0)
        animator->StartRecording(record);
    Transform& root = *go->GetTransform();
    for (int f = 1; f <= frames; ++f)
    {
        Frame(dt);
        // Just layer 0 is reported, however many layers the controller has.
        const Animator::StateInfo state = animator->GetAnimatorStateInfo(0, false);
        const core::string name = controller->NameFromId(state.m_NameID);
        const Vector3f d = animator->GetDeltaPosition();
        std::printf("frame %d state %s time %.3f delta (%.4f, %.4f, %.4f)\n", f, name.c_str(),
                    state.m_NormalizedTime, d.x, d.y, d.z);
        PrintDumps(root, dumps);
    }
    if (record >= 0)
    {
        animator->StopRecording();
        std::printf("recorder start %.3f stop %.3f\n", animator->GetRecorderStartTime(),
                    animator->GetRecorderStopTime());
        // Playback sits inside the recording branch because it needs something recorded; without
        // --record its value has no effect.
        if (playback >= 0.0F)
        {
            animator->StartPlayback();
            animator->SetPlaybackTime(playback);
            // Setting the time alone does not run the animator here; this extra frame evaluates
            // and writes the pose before the root and the dumps are printed.
            Frame(dt);
            const Vector3f p = root.GetLocalPosition();
            std::printf("playback %.3f root (%.4f, %.4f, %.4f)\n", animator->GetPlaybackTime(), p.x, p.y,
                        p.z);
            PrintDumps(root, dumps);
        }
    }
    return 0;
}

// override DESCRIPTION CLIPS --set ORIGINAL=OVERRIDE...
int OverrideCommand(int argc, char** argv, std::string& why)
{
    if (argc < 4)
    {
        why = tool_usage::Missing(argc < 3 ? "the description" : "the clips");
        return 2;
    }
    std::vector<std::string> pairs;
    tool_usage::Arguments args("usage: animtool", argc, argv, 4);
    while (args.Next())
    {
        const char* value = nullptr;
        // The value must also contain '='. If it does not, args.Bad is given the expected form for
        // the message.
        if (!(args.Is("--set") && args.Text(value, "ORIGINAL=OVERRIDE") &&
              (std::strchr(value, '=') != nullptr || args.Bad("ORIGINAL=OVERRIDE"))))
        {
            why = args.Reason();
            return 2;
        }
        pairs.push_back(value);
    }
    InitializeEngineClasses();
    CompiledClips clips;
    AnimatorController* controller = CompileControllerFile(argv[2], argv[3], clips);
    if (controller == nullptr)
        return 1;
    auto* override =
        static_cast<AnimatorOverrideController*>(Object::CreateByClassID(kClassIDAnimatorOverrideController));
    override->Reset();
    override->OnLoaded(4);
    // The controller goes in before any pair is applied, since the left side of a pair names one
    // of its clips.
    override->SetAnimatorController(controller);
    for (const std::string& pair : pairs)
    {
        // Parsing let through only values with '=', so the search can't fail. The first one
        // splits: "Walk=Run=Fast" replaces "Walk" with the clip "Run=Fast".
        const size_t equals = pair.find('=');
        AnimationClip* replacement = nullptr;
        // Replacements come from the compiled clips file alone. The loop runs to the end, so the
        // last clip of a given name is taken.
        for (AnimationClip* clip : clips.clips)
            if (pair.compare(equals + 1, std::string::npos, clip->GetName()) == 0)
                replacement = clip;
        if (replacement == nullptr)
        {
            std::fprintf(stderr, "animtool: no clip '%s'\n", pair.c_str() + equals + 1);
            return 1;
        }
        override->SetClipByName(pair.substr(0, equals).c_str(), replacement);
    }
    std::printf("original: %s\n", ClipNames(override->GetOriginalClips()).c_str());
    std::printf("override: %s\n", ClipNames(override->GetOverrideClips()).c_str());
    std::printf("effective: %s\n", ClipNames(override->ListAnimationClips()).c_str());
    std::printf("bindings: %s\n", override->GetControllerClipBindings() != nullptr ? "built" : "none");
    return 0;
}

// optimize HIERARCHY [--expose PATH]...
int OptimizeCommand(int argc, char** argv, std::string& why)
{
    if (argc < 3)
    {
        why = tool_usage::Missing("the hierarchy");
        return 2;
    }
    std::vector<core::string> exposed;
    tool_usage::Arguments args("usage: animtool", argc, argv, 3);
    while (args.Next())
    {
        const char* path = nullptr;
        if (!(args.Is("--expose") && args.Text(path, "a path")))
        {
            why = args.Reason();
            return 2;
        }
        exposed.push_back(path);
    }
    std::string text, error;
    tarvel::Hierarchy hierarchy;
    if (!ReadAll(argv[2], text) || !ParseHierarchy(text, argv[2], hierarchy, error))
    {
        // The text is empty when ReadAll failed, because that function has already printed its
        // message.
        if (!error.empty())
            std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    InitializeEngineClasses();
    std::vector<Transform*> nodes;
    for (const tarvel::HierarchyNode& node : hierarchy.m_Nodes)
    {
        Transform* t =
            CreateGameObjectWithComponents(node.m_Name.c_str(), "Transform", nullptr)->GetTransform();
        // nodes[i] stands for hierarchy node i, so a parent must come before its children: node 2
        // with parent 0 reads nodes[0], made two rounds earlier. A negative parent leaves the
        // transform without one.
        if (node.m_Parent >= 0)
            t->SetParent(nodes[size_t(node.m_Parent)], kSetParentKeepLocalValues);
        // The pose is local to the parent set just above.
        t->SetLocalPosition(Vector3f(node.m_Local.t.x, node.m_Local.t.y, node.m_Local.t.z));
        t->SetLocalRotation(
            Quaternionf(node.m_Local.q.x, node.m_Local.q.y, node.m_Local.q.z, node.m_Local.q.w));
        nodes.push_back(t);
    }
    // Without nodes there is no nodes[0] to serve as the root below.
    if (nodes.empty())
        return 1;
    Transform& root = *nodes[0];
    auto* avatar = static_cast<Avatar*>(Object::CreateByClassID(kClassIDAvatar));
    avatar->Reset();
    avatar->SetName(root.GetGameObject()->GetName());
    tarvel::HumanDescription description;
    error =
        tarvel::BuildAvatar(*avatar, tarvel::CollectHierarchy(root), description, tarvel::kGenericAvatar, 0);
    if (!error.empty())
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    Animator* animator = AddAnimator(*root.GetGameObject());
    if (animator == nullptr)
        return 1;
    // The avatar was built from the full hierarchy and is attached before that hierarchy is
    // reduced.
    animator->SetAvatar(avatar);
    std::printf("before:\n");
    PrintTree(root, 1);
    // From here on only the root is used. The call reworks the tree below it, so the other
    // pointers in `nodes` must not be relied on any more.
    OptimizeTransformHierarchy(*root.GetGameObject(), exposed.data(), exposed.size());
    std::printf("optimized:\n");
    PrintTree(root, 1);
    DeoptimizeTransformHierarchy(*root.GetGameObject());
    std::printf("deoptimized:\n");
    PrintTree(root, 1);
    return 0;
}
