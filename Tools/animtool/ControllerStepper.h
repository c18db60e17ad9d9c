#pragma once
// Steps a controller's state machines headless, one line per frame and machine: the current state
// and its normalized time, the transition in progress and its blend factor, and the clips played
// with their weights and reverse/mirror flags.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class AnimatorController;
namespace tarvel
{
struct ControllerConstant;
struct ValueArray;
} // namespace tarvel

struct StepOptions
{
    std::vector<std::pair<std::string, std::string>> sets; // parameter name, value
    std::vector<std::string> triggers;
    float deltaTime = 1.0F / 30.0F;
    int frames = 1;
};

// 0 when stepped; 1 (reported on stderr) for a controller without constant, an unknown parameter or
// a value its parameter does not take.
int StepController(const AnimatorController& controller, const StepOptions& options, FILE* out);

// The name behind an id of the controller's name table, or "#xxxxxxxx".
std::string NameOfId(const AnimatorController& controller, uint32_t id);
// Applies the options' parameter values and triggers; false (reported on stderr) for an unknown
// parameter, one of the wrong type or a value it does not take (a float parameter a number, an int
// one a whole number, a bool one true, false, 1 or 0).
bool SetParameters(const AnimatorController& controller, const StepOptions& options,
                   tarvel::ValueArray& values);
// Clip index -> the clip id its blend-tree leaves name.
std::map<uint32_t, uint32_t> ClipIdsByIndex(const tarvel::ControllerConstant& constant);
