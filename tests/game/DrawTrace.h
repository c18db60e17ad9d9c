#pragma once
// The Player's "--trace draws" output read back: the draws of each frame it traced (with
// "--capture-frames", the frames the screenshots show), with each sprite's and each sheet quad's
// cell and screen rectangle. The game's tests tell which frame, cell or panel is on screen from these.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace game_test
{
struct TracedDraw
{
    std::string camera, object, material, shader, texture;
    std::string cell;   // "SHEET/CELL" of a sprite or sheet quad; empty for other draws
    float x = 0, y = 0; // the screen rectangle's top left, rows from the top
    float width = 0, height = 0;
    uint32_t tint = 0xFFFFFFFF; // RGBA

    float CentreX() const { return x + width / 2; }
    float CentreY() const { return y + height / 2; }
    bool Visible() const { return (tint & 0xFF) != 0; }
    // Whether the rectangle reaches into [x0, x1) x [y0, y1), rows from the top.
    bool Overlaps(float x0, float y0, float x1, float y1) const
    {
        return x < x1 && x + width > x0 && y < y1 && y + height > y0;
    }
};

inline std::string QuotedField(const std::string& line, const char* key)
{
    const std::string start = std::string(key) + "=\"";
    const size_t at = line.find(start);
    if (at == std::string::npos)
        return "";
    const size_t from = at + start.size(), to = line.find('"', from);
    return to == std::string::npos ? "" : line.substr(from, to - from);
}

// The rectangle and tint of a sprite or quad line into `draw`; false when it has no rectangle.
inline bool ReadPlacement(const std::string& line, int screenHeight, TracedDraw& draw)
{
    const size_t rect = line.find("rect=(");
    if (rect == std::string::npos)
        return false;
    float x = 0, y = 0, w = 0, h = 0;
    if (std::sscanf(line.c_str() + rect, "rect=(%f, %f, %f, %f)", &x, &y, &w, &h) != 4)
        return false;
    draw.x = x;
    draw.y = float(screenHeight) - (y + h);
    draw.width = w;
    draw.height = h;
    const size_t tint = line.find("tint=");
    if (tint != std::string::npos)
        draw.tint = uint32_t(std::strtoul(line.c_str() + tint + 5, nullptr, 16));
    return true;
}

// Every draw of each traced frame over all its cameras, in drawing order, by the trace's frame
// number; each quad of a sheet mesh is an entry of its own after its mesh's draw.
inline std::map<int, std::vector<TracedDraw>> DrawsByFrame(const std::string& output, int screenHeight = 1334)
{
    std::map<int, std::vector<TracedDraw>> frames;
    std::vector<TracedDraw>* draws = nullptr;
    std::istringstream lines(output);
    TracedDraw current;
    for (std::string line; std::getline(lines, line);)
    {
        int frame = 0;
        if (std::sscanf(line.c_str(), "draws frame=%d", &frame) == 1)
        {
            draws = &frames[frame];
            current = TracedDraw();
            current.camera = QuotedField(line, "camera");
            continue;
        }
        if (draws == nullptr)
            continue;
        if (line.rfind("  draw object=", 0) == 0)
        {
            const std::string camera = current.camera;
            current = TracedDraw();
            current.camera = camera;
            current.object = QuotedField(line, "object");
            current.material = QuotedField(line, "material");
            current.shader = QuotedField(line, "shader");
            current.texture = QuotedField(line, "texture");
            current.cell = QuotedField(line, "sprite");
            TracedDraw draw = current;
            ReadPlacement(line, screenHeight, draw);
            draws->push_back(draw);
            current.cell.clear();
        }
        else if (line.rfind("    quad ", 0) == 0)
        {
            TracedDraw quad = current;
            quad.cell = QuotedField(line, "cell");
            if (ReadPlacement(line, screenHeight, quad))
                draws->push_back(quad);
        }
    }
    return frames;
}

// The draws of the last traced frame (the frame a screenshot shows).
inline std::vector<TracedDraw> LastFrameDraws(const std::string& output, int screenHeight = 1334)
{
    std::map<int, std::vector<TracedDraw>> frames = DrawsByFrame(output, screenHeight);
    return frames.empty() ? std::vector<TracedDraw>() : frames.rbegin()->second;
}

// The output without the trace's lines, for reading the game's own log.
inline std::string WithoutDrawTrace(const std::string& output)
{
    std::string kept;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("draws frame=", 0) != 0 && line.rfind("  draw object=", 0) != 0 &&
            line.rfind("    quad ", 0) != 0)
            kept += line + "\n";
    return kept;
}

// Whether a traced cell is `cell` ("SHEET/CELL"), or one of the cells it names by a prefix ending in
// '/' or '_' ("SHEET/" a whole sheet, "SHEET/Run_" a cycle).
inline bool IsCell(const TracedDraw& draw, const std::string& cell)
{
    if (!cell.empty() && (cell.back() == '/' || cell.back() == '_'))
        return draw.cell.compare(0, cell.size(), cell) == 0;
    return draw.cell == cell;
}

// The visible draws of `cell` whose rectangle reaches into [x0, x1) x [y0, y1), rows from the top.
inline size_t CellsShown(const std::vector<TracedDraw>& draws, const std::string& cell, float x0, float y0,
                         float x1, float y1)
{
    size_t count = 0;
    for (const TracedDraw& draw : draws)
        count += IsCell(draw, cell) && draw.Visible() && draw.Overlaps(x0, y0, x1, y1);
    return count;
}

// Anywhere on the 750 x 1334 screen.
inline size_t CellsShown(const std::vector<TracedDraw>& draws, const std::string& cell)
{
    return CellsShown(draws, cell, 0, 0, 750, 1334);
}

// The draws of `cell`, a line each with its centre and tint, for failure messages.
inline std::string Describe(const std::vector<TracedDraw>& draws, const std::string& cell)
{
    std::string text;
    char line[256];
    for (const TracedDraw& draw : draws)
        if (IsCell(draw, cell))
        {
            std::snprintf(line, sizeof(line), "%s at (%.0f, %.0f) size %.0f x %.0f tint %08X\n",
                          draw.cell.c_str(), double(draw.CentreX()), double(draw.CentreY()),
                          double(draw.width), double(draw.height), unsigned(draw.tint));
            text += line;
        }
    return text.empty() ? "no draw of " + cell : text;
}

// The first visible draw of `cell` on screen, or null.
inline const TracedDraw* FindCell(const std::vector<TracedDraw>& draws, const std::string& cell)
{
    for (const TracedDraw& draw : draws)
        if (IsCell(draw, cell) && draw.Visible() && draw.Overlaps(0, 0, 750, 1334))
            return &draw;
    return nullptr;
}
} // namespace game_test
