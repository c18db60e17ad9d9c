#pragma once
// A Player child whose checks read only its log, files and sounds plays on the default screen's
// points (375x667) at scale 1: the same layout and touches with a quarter of the pixels for the
// software rasteriser. A run that takes a screenshot, traces or captures frames, or sets its own
// screen, keeps the default.
#include <algorithm>
#include <string>
#include <vector>

namespace game_test
{
inline std::vector<std::string> WithLogScreen(std::vector<std::string> args)
{
    for (const char* pictured : {"--screenshot", "--trace", "--capture-frames", "--screen"})
        if (std::find(args.begin(), args.end(), pictured) != args.end())
            return args;
    args.insert(args.end(), {"--screen", "375x667@1"});
    return args;
}
} // namespace game_test
