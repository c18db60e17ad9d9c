// Writes the seed corpus of the persistent-manager scene fuzz target into the folder given: a
// three-level scene (game objects, transforms, a child list, parents, an asset reference) written
// by the serialized-file writer, and copies of it with the damage the load repairs must survive: a
// child naming its grandparent, a transform naming an ancestor's game object, a parent loop, a
// game object with two transforms (one below the other), a child listed twice, a component that
// is missing from the file and a transform listed with the wrong class.
//   persistent_scene_seed_corpus CORPUS_FOLDER
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/core/files/File.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/strings/ConstantString.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/serialize/SerializedFileWriter.h"

namespace
{
struct Level
{
    Velto::GameObject* gameObject;
    Transform* transform;
};

struct Scene
{
    Level levels[3];
    std::vector<Object*> made;
};

Level NewLevel(Scene& scene, const char* name, Transform* parent)
{
    Velto::GameObject* gameObject =
        static_cast<Velto::GameObject*>(Object::CreateByClassID(kClassIDGameObject));
    gameObject->Reset();
    gameObject->SetName(name);
    gameObject->SetSelfActiveInternal(true);
    Transform* transform = static_cast<Transform*>(Object::CreateByClassID(kClassIDTransform));
    transform->Reset();
    gameObject->AddComponentQuiet(transform);
    if (parent != nullptr)
    {
        transform->SetFatherInternal(parent);
        parent->GetChildrenInternal().PushBack(Transform::TransformRef(transform));
    }
    scene.made.push_back(transform);
    scene.made.push_back(gameObject);
    return Level{gameObject, transform};
}

// Root > Mid > Leaf; `damage` changes the objects before they are written; `skipLocalID` leaves one
// object out of the file (its references then lead nowhere).
bool WriteScene(const std::string& path, const std::function<void(Scene&)>& damage, int32_t skipLocalID = 0)
{
    Scene scene;
    scene.levels[0] = NewLevel(scene, "Root", nullptr);
    scene.levels[1] = NewLevel(scene, "Mid", scene.levels[0].transform);
    scene.levels[2] = NewLevel(scene, "Leaf", scene.levels[1].transform);
    if (damage)
        damage(scene);

    SerializedFileWriter writer;
    int32_t localID = 1;
    for (const Level& level : scene.levels)
    {
        if (localID != skipLocalID)
            writer.AddObject(*level.gameObject, localID);
        ++localID;
        if (localID != skipLocalID)
            writer.AddObject(*level.transform, localID);
        ++localID;
    }
    // Other objects than the ones written are referenced by id and stay missing.
    const bool written = writer.WriteToFile(core::string(path.c_str()));
    for (auto it = scene.made.rbegin(); it != scene.made.rend(); ++it)
        DeleteObject(*it);
    if (!written)
        std::fprintf(stderr, "persistent_scene_seed_corpus: %s can not be written\n", path.c_str());
    return written;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: persistent_scene_seed_corpus CORPUS_FOLDER\n");
        return 2;
    }
    RecordMainThreadID();
    GetMemoryManager().ThreadInitialize(0);
    RegisterAllClassCallbacks();
    Object::RegisterAllClasses();
    InitializeConstantStringPool();
    const std::string folder = std::string(argv[1]) + "/";

    bool ok = WriteScene(folder + "scene", nullptr);
    ok = WriteScene(folder + "child-names-grandparent",
                    [](Scene& s) { s.levels[2].transform->SetFatherInternal(s.levels[0].transform); }) &&
         ok;
    ok = WriteScene(folder + "transform-of-ancestor-game-object",
                    [](Scene& s) { s.levels[1].transform->SetGameObjectInternal(s.levels[0].gameObject); }) &&
         ok;
    ok = WriteScene(folder + "parent-loop",
                    [](Scene& s) { s.levels[0].transform->SetFatherInternal(s.levels[2].transform); }) &&
         ok;
    ok = WriteScene(folder + "two-transforms-one-below-the-other",
                    [](Scene& s)
                    {
                        s.levels[0].gameObject->AddComponentQuiet(s.levels[1].transform);
                        s.levels[1].transform->SetGameObjectInternal(s.levels[0].gameObject);
                    }) &&
         ok;
    ok = WriteScene(folder + "child-listed-twice",
                    [](Scene& s) {
                        s.levels[0].transform->GetChildrenInternal().PushBack(
                            Transform::TransformRef(s.levels[1].transform));
                    }) &&
         ok;
    ok = WriteScene(folder + "missing-transform", nullptr, 4) && ok;
    // Root loses its listed transform (wrong class) and gets a new one; its old transform and Mid's
    // both name Root, so Root ends with three transforms and Leaf hangs below the third.
    ok = WriteScene(folder + "root-transform-listed-with-wrong-class",
                    [](Scene& s)
                    {
                        s.levels[0].gameObject->GetComponentContainerInternal()[0].classID = 0;
                        s.levels[1].transform->SetGameObjectInternal(s.levels[0].gameObject);
                    }) &&
         ok;
    // A parent loop not yet cut while Leaf's transform lists itself again with its game object.
    ok = WriteScene(folder + "parent-loop-and-leaf-transform-listed-with-wrong-class",
                    [](Scene& s)
                    {
                        s.levels[0].transform->SetFatherInternal(s.levels[2].transform);
                        s.levels[2].gameObject->GetComponentContainerInternal()[0].classID = 0;
                    }) &&
         ok;
    return ok ? 0 : 1;
}
