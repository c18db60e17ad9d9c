#pragma once
// The engine as the player starts it for benchmarks that need every class: the main thread
// recorded, its memory set up, the player's classes registered and the class table started (the
// class callbacks only when no earlier start in the process registered them).
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/player/PlayerClasses.h"
#include "bench/support/BenchMemory.h"
#include "tests/support/EngineClasses.h"

inline void StartBenchPlayerEngine()
{
    StartBenchPlayerMemory();
    test_support::InitializePlayerClasses();
}
