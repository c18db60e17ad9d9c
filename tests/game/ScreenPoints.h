#pragma once
// Input written for the 9:16 screen (375 x 667 points) moved to a screen of another shape. The game's
// interface is 1334 units tall, or 750 across where the screen is narrower than 9:16, and stands around
// the screen's middle; only the menu's title strip hangs from the top edge.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace game_test
{
struct ScreenShape
{
    int width = 750, height = 1334, scale = 2;
};

// "WxH@S" as the Player's --screen takes it; the default screen when it does not read.
inline ScreenShape ShapeOf(const std::string& screen)
{
    ScreenShape shape;
    int w = 0, h = 0, s = 0;
    if (std::sscanf(screen.c_str(), "%dx%d@%d", &w, &h, &s) == 3 && w > 0 && h > 0 && s > 0)
        shape = {w, h, s};
    return shape;
}

// The screen's rows above this many 9:16 points hold the title strip, placed from the top edge.
constexpr float kTopStripPoints = 45;

// Where the place under the 9:16 point (x, y) is on `shape`, in its points.
inline std::pair<int, int> PointOn(const ScreenShape& shape, float x, float y)
{
    const float w = float(shape.width) / shape.scale, h = float(shape.height) / shape.scale;
    const float k = 2.0F / std::max(1334.0F / h, 750.0F / w);
    const float top = y < kTopStripPoints ? y * k : h / 2 + (y - 333.5F) * k;
    return {int(std::lround(w / 2 + (x - 187.5F) * k)), int(std::lround(top))};
}

// The input script `file` with every touch's point moved to `shape` (comments left out).
inline std::string MovedInput(const std::string& file, const ScreenShape& shape)
{
    std::ifstream in(file);
    std::string moved;
    for (std::string line; std::getline(in, line);)
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string when, command;
        words >> when >> command;
        std::string finger;
        if (command == "down" || command == "move" || command == "up")
            words >> finger;
        float x = 0, y = 0;
        if ((command == "tap" || !finger.empty()) && (words >> x >> y))
        {
            const auto [px, py] = PointOn(shape, x, y);
            moved += when + " " + command + (finger.empty() ? "" : " " + finger) + " " + std::to_string(px) +
                     " " + std::to_string(py) + "\n";
        }
        else
            moved += line + "\n";
    }
    return moved;
}
} // namespace game_test
