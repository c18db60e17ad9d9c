#pragma once
// The serialize benchmarks' scene file: game objects named "Bench" with a transform and a few small
// serialized pieces each, written to a temp file, and the raw read it is measured against.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "Runtime/core/strings/ConstantString.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "tests/serialize/SceneFileWriter.h"

namespace bench_scene
{
typedef std::chrono::steady_clock Clock;
inline double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The engine classes, the piece class and the game object's messages, registered once per process.
// The one scene-piece class of the serialize benchmarks: a component with an int and a float.
const int kClassIDBenchScenePiece = 173; // no engine class uses it

class BenchScenePiece : public Velto::Component
{
    DECLARE_OBJECT_CLASS(BenchScenePiece, Velto::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    BenchScenePiece(int memLabel, int creationMode) : Super(memLabel, creationMode) {}
    ~BenchScenePiece() override {}

    int32_t value = 0;
    float weight = 0.0F;
};

// Sets memory up as the player does, then registers the engine classes and BenchScenePiece, once
// per process.
void RegisterSceneClasses();

// A temp scene file; the pieces of game object i carry value i and weight 0.5 * their index.
template <class Piece> struct SceneFile
{
    core::string path;
    size_t byteSize = 0;

    SceneFile(const char* nameTemplate, int pieceClassID, int gameObjectCount, int piecesPerGameObject)
    {
        scene_file_test::SceneFileWriter writer(nameTemplate);
        path = writer.Path();
        for (int i = 0; i < gameObjectCount; ++i)
        {
            Velto::GameObject& gameObject = writer.AddGameObject("Bench");
            for (int p = 0; p < piecesPerGameObject; ++p)
            {
                Piece& piece = writer.NewComponent<Piece>(gameObject, pieceClassID);
                piece.value = i;
                piece.weight = 0.5F * float(p);
            }
        }
        byteSize = writer.Finish();
    }
    ~SceneFile() { std::remove(path.c_str()); }
};

inline double FreadWholeFile(const core::string& path, std::vector<uint8_t>& out)
{
    const Clock::time_point start = Clock::now();
    FILE* file = std::fopen(path.c_str(), "rb");
    size_t read = 0;
    if (file != nullptr)
    {
        read = std::fread(out.data(), 1, out.size(), file);
        std::fclose(file);
    }
    benchmark::DoNotOptimize(read);
    return Seconds(start);
}
} // namespace bench_scene
