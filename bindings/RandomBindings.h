#pragma once
// The scripts' random generator (VeltoEngine.Random).
#include <cstdint>

// Starts the generator again from a seed, as Random.seed does; a replay at a fixed frame time seeds
// it with a constant so that two runs draw the same numbers.
void SeedScriptRandom(uint32_t seed);
