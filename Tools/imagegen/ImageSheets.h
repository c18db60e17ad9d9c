#pragma once
// The game's generated images: sheets of equal cells on a grid. Every cell holds a flat shape with a
// vertical gradient, its cell number printed in small digits and, in its top-left corner, a square
// patch of one RGB colour (its key) that no other cell of any sheet has, so that a screenshot shows
// which frame of which sheet is on screen.
#include <cstdint>
#include <string>
#include <vector>

namespace imagegen
{
enum class Shape
{
    RoundedBox,
    Circle,
    Diamond,
    Arrow,
    Star,
    Figure,
    Cloud,
    Hills,
    Face
};

struct CellSpec
{
    std::string name;
    Shape shape = Shape::RoundedBox;
    uint32_t top = 0xFFFFFF;    // gradient colours, RGB
    uint32_t bottom = 0x808080;
    float turn = 0;             // degrees, for poses
    int border = 0;             // nine-slice border in pixels (panels, boxes)
};

struct SheetSpec
{
    std::string name;
    int cellWidth = 32;
    int cellHeight = 32;
    int columns = 1;
    std::vector<CellSpec> cells;   // row by row from the top left
};

struct Cell
{
    std::string name;
    int index = 0;
    int x = 0, y = 0;              // from the image's top left
    int width = 0, height = 0;
    uint32_t key = 0;              // RGB
    int keySize = 0;               // side of the key patch, at (x, y)
    int border = 0;
};

// An RGBA image, rows from the top.
struct Sheet
{
    std::string name;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    std::vector<Cell> cells;
};

// The game's sheets: the UI atlas, the character sheets in two tiers, pickups, props, debris,
// background pieces, clouds, stars and portraits.
std::vector<SheetSpec> GameSheetSpecs();

// Key number 1, 2, ... to its colour: a bijection of the 24-bit colours, so keys never repeat.
uint32_t KeyColour(uint32_t keyNumber);

// Draws every sheet; keys are numbered across all sheets in order.
std::vector<Sheet> DrawSheets(const std::vector<SheetSpec>& specs);

bool WritePng(const Sheet& sheet, const std::string& path, std::string& error);

// The sheets as content records: a Texture2D per sheet (local id 1000 * (n + 1), RGBA32, rows from
// the bottom as textures hold them) and a Sprite per cell (the texture's id + 1 + cell number).
std::string SheetRecords(const std::vector<Sheet>& sheets);

// One line per sheet and cell, for tests and scene authors:
//   sheet NAME WIDTH HEIGHT TEXTURE_ID
//   cell SHEET INDEX NAME X Y WIDTH HEIGHT KEY_RRGGBB KEY_SIZE SPRITE_ID
std::string SheetManifest(const std::vector<Sheet>& sheets);
} // namespace imagegen
