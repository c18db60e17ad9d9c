#pragma once
// The package format of the procedural-texture kit: a text list of graphs, each with its inputs
// and outputs, every output a simple function of its inputs. Packages come from asset files and
// downloads, so the parser bounds everything it reads and runs nothing.
//
//   VPKG 1
//   graph <prototype>
//   input <uid> <name> <type> <min> <max> <value>...     (type 0-3: 1-4 floats, 4: int, 5: image)
//   output <uid> <name> <kind> <format> <width> <height> <function> <argument uid>...
//   end
//
// Functions: solid <colour input>, gradient <colour input> <colour input>, noise <seed input>,
// pulse <time input>, image <image input>, shuffle <source output> (made by the linker only).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace procedural
{
enum
{
    kMaxPackageBytes = 1 << 20,
    kMaxGraphs = 32,
    kMaxInputsPerGraph = 64,
    kMaxOutputsPerGraph = 64,
    kMaxNameLength = 63,
    kMaxOutputSize = 2048,
    kMaxFunctionArguments = 2,
};

enum OutputFunction
{
    kFunctionSolid = 0,
    kFunctionGradient = 1,
    kFunctionNoise = 2,
    kFunctionPulse = 3,
    kFunctionShuffle = 4,
    kFunctionImage = 5, // copies an image input (RGBA bytes, request format 0)
};

struct PackageInput
{
    uint32_t uid = 0;
    std::string name;
    int type = 0;
    float minimum = 0.0f, maximum = 0.0f;
    float value[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

struct ChannelRecord
{
    uint32_t sourceUID;
    uint32_t sourceChannel; // 0 red, 1 green, 2 blue, 3 alpha
    float low, high;
};

struct PackageOutput
{
    uint32_t uid = 0;
    std::string name;
    int kind = 0;
    int format = 0;
    int width = 1, height = 1;
    int function = kFunctionSolid;
    std::vector<uint32_t> arguments;
    // Shuffled outputs: the four destination channels in the order the linker was given them.
    ChannelRecord channels[4] = {};
    int mipCount = 1;
};

struct PackageGraph
{
    std::string prototype;
    std::vector<PackageInput> inputs;
    std::vector<PackageOutput> outputs;
};

struct Package
{
    std::vector<PackageGraph> graphs;
};

// Component count of an input type; 0 for images and unknown types.
int InputComponentCount(int type);

// False with a reason for anything malformed, oversized or out of range.
bool ParsePackage(const void* data, size_t size, Package& package, std::string* error = nullptr);
std::string WritePackage(const Package& package);
} // namespace procedural
