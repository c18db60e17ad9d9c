#pragma once
// The game's generated images: sheets of equal cells on a grid, each cell drawn from code as what it
// shows (the rider in a pose, a coin, a button, a cloud...). Shapes are signed distance fields
// sampled 4 x 4 per pixel, filled with a gradient and outlined, in one flat cartoon style.
#include <cstdint>
#include <string>
#include <vector>

namespace imagegen
{
// What a cell shows; `frame` picks the pose or animation frame within it.
enum class Look
{
    // Interface kit
    Button,
    ButtonPressed,
    Panel,
    PopupBox,
    Arrow,
    Star,
    StarEmpty,
    Badge,
    ToggleOn,
    ToggleOff,
    BarFull,
    BarEmpty,
    Row,
    Coin,
    BackButton,
    Lock,
    PauseButton,
    ClockFace,
    ClockHand,
    // Characters (frame: row * 8 + pose)
    Rider,
    Portrait,
    // Pickups
    Gem,
    Magnet,
    Shield,
    Boost,
    Bonus,
    Letter,
    // Props and their pieces
    Rock,
    Ramp,
    Crate,
    Sign,
    Tree,
    Fence,
    Barrel,
    Flag,
    Splinter,
    // Sky and background
    FarHills,
    NearHills,
    Dunes,
    Peaks,
    Ground,
    Cloud,
    Sparkle,
    Dot,
    Twinkle,
    Glow,
    // Creatures
    Critter,
    Percher,
    Pursuer
};

struct CellPlan
{
    std::string name;
    Look look = Look::Panel;
    uint32_t colour = 0xFFFFFF; // main colour, RGB
    uint32_t second = 0x808080; // second colour, RGB
    int frame = 0;
    int border = 0; // nine-slice border in pixels (panels, boxes)
};

struct SheetPlan
{
    std::string name;
    int cellWidth = 32;
    int cellHeight = 32;
    int columns = 1;
    bool repeat = false;         // the texture wraps (ground surfaces) rather than clamps
    int gutter = 0;              // pixels around each cell that continue its picture, so that the
                                 // filtered edges of pieces laid side by side meet without seams
    bool tightMeshes = false;    // the sprites' meshes follow their cells' opaque outlines, so that
                                 // the transparent rest of a large cell is not drawn
    std::vector<CellPlan> cells; // row by row from the top left
};

struct Cell
{
    std::string name;
    int index = 0;
    int x = 0, y = 0; // from the image's top left
    int width = 0, height = 0;
    int border = 0;
};

// An RGBA image, rows from the top.
struct Sheet
{
    std::string name;
    int width = 0, height = 0;
    bool repeat = false;
    bool tightMeshes = false;
    std::vector<uint8_t> pixels;
    std::vector<Cell> cells;
};

// The game's sheets: the UI atlas, the character sheets in two tiers, pickups, props, debris,
// background pieces, clouds, stars and portraits, then the creatures, the other characters and the
// ground's surface (tiling: a band of grass over earth).
std::vector<SheetPlan> GameSheetPlans();

std::vector<Sheet> DrawSheets(const std::vector<SheetPlan>& plans);

bool WritePng(const Sheet& sheet, const std::string& path, std::string& error);

// The sheets as content records: a Texture2D per sheet (local id 1000 * (n + 1), RGBA32, rows from
// the bottom as textures hold them) and a Sprite per cell (the texture's id + 1 + cell number).
std::string SheetRecords(const std::vector<Sheet>& sheets);

// One line per sheet and cell, for tests and scene authors:
//   sheet NAME WIDTH HEIGHT TEXTURE_ID
//   cell SHEET INDEX NAME X Y WIDTH HEIGHT SPRITE_ID
std::string SheetManifest(const std::vector<Sheet>& sheets);
} // namespace imagegen
