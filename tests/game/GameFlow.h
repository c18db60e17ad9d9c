#pragma once
// What a Player child of the shipped game did, from its log: the states it entered and the sounds it
// started, in order, as "GameState S" and "Sound ID".
#include <string>
#include <vector>

#include "tests/support/ChildRun.h"

namespace game_test
{
inline std::vector<std::string> StatesAndSounds(const std::string& output)
{
    std::vector<std::string> flow;
    for (const std::string& line : test_support::Lines(output))
    {
        if (line.rfind("GameState ", 0) == 0)
            flow.push_back(line);
        else if (line.rfind("Sound ", 0) == 0)
            flow.push_back(line.substr(0, line.find(' ', 6)));
    }
    return flow;
}
} // namespace game_test
