#pragma once
// Steps a controller's state machines headless, one line per frame and machine: the current state
// and its normalized time, the transition in progress and its blend factor, and the clips played
// with their weights and reverse/mirror flags.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

class AnimatorController;

struct StepOptions
{
    std::vector<std::pair<std::string, std::string>> sets; // parameter name, value
    std::vector<std::string> triggers;
    float deltaTime = 1.0F / 30.0F;
    int frames = 1;
};

// 0 when stepped; 1 (reported on stderr) for a controller without constant or an unknown parameter.
int StepController(const AnimatorController& controller, const StepOptions& options, FILE* out);
