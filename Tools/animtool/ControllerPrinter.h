#pragma once
// Prints a controller's layers, state machines, states, transitions, conditions and parameters,
// with ids resolved to names through the controller's m_TOS.
#include <cstdio>

class AnimatorController;

void PrintController(const AnimatorController& controller, FILE* out);
