#include "Tools/imagegen/ImageSheets.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace imagegen
{
namespace
{
const float kPi = 3.14159265f;

// Digits 3 wide and 5 high, one row per 3 bits, top row first.
const uint16_t kDigits[10] = {0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9, 0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF};

CellSpec MakeCell(const std::string& name, Shape shape, uint32_t top, uint32_t bottom, float turn = 0, int border = 0)
{
    CellSpec cell;
    cell.name = name;
    cell.shape = shape;
    cell.top = top;
    cell.bottom = bottom;
    cell.turn = turn;
    cell.border = border;
    return cell;
}

SheetSpec MakeSheet(const std::string& name, int width, int height, int columns)
{
    SheetSpec sheet;
    sheet.name = name;
    sheet.cellWidth = width;
    sheet.cellHeight = height;
    sheet.columns = columns;
    return sheet;
}

// Another character's colours: its channels turned round, so each character reads apart.
uint32_t Recolour(uint32_t rgb, int palette)
{
    const uint32_t r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    if (palette == 1)
        return b << 16 | r << 8 | g;
    if (palette == 2)
        return g << 16 | b << 8 | r;
    return rgb;
}

// A character's frames: one row per mode, one column per pose.
void AddCharacterFrames(SheetSpec& sheet, int palette = 0)
{
    const struct
    {
        const char* mode;
        uint32_t top, bottom;
    } modes[] = {{"Ride", 0xF0A030, 0xB05010}, {"Flight", 0x60C0F0, 0x2060B0},
                 {"Fall", 0xF06060, 0xA02020}, {"Stand", 0x80E080, 0x308030}};
    for (const auto& mode : modes)
        for (int pose = 0; pose < 8; ++pose)
            sheet.cells.push_back(MakeCell(std::string(mode.mode) + "_" + std::to_string(pose), Shape::Figure,
                                           Recolour(mode.top, palette), Recolour(mode.bottom, palette),
                                           pose * 45.0f));
}

uint8_t Channel(uint32_t rgb, int shift) { return uint8_t((rgb >> shift) & 0xFF); }

// Whether (u, v), in -1..1 over the cell with v up, is inside the shape.
bool Inside(Shape shape, float u, float v, float aspect)
{
    switch (shape)
    {
    case Shape::RoundedBox:
    {
        const float r = 0.3f;
        const float dx = std::max(0.0f, std::fabs(u) - (0.9f - r)), dy = std::max(0.0f, std::fabs(v) - (0.9f - r));
        return dx * dx + dy * dy <= r * r;
    }
    case Shape::Circle: return u * u + v * v <= 0.8f;
    case Shape::Diamond: return std::fabs(u) + std::fabs(v) <= 0.9f;
    case Shape::Arrow: return (u >= -0.8f && u <= 0.1f && std::fabs(v) <= 0.3f) || (u > 0.1f && std::fabs(v) <= 0.8f - u);
    case Shape::Star:
    {
        const float angle = std::atan2(v, u), radius = std::sqrt(u * u + v * v);
        return radius <= 0.45f + 0.4f * std::pow(std::fabs(std::cos(2.5f * angle + kPi / 4)), 3.0f);
    }
    case Shape::Figure:
    {
        // A body, a head and a board below.
        const bool body = u * u / 0.12f + (v + 0.05f) * (v + 0.05f) / 0.3f <= 1;
        const bool head = u * u + (v - 0.6f) * (v - 0.6f) <= 0.06f;
        const bool board = std::fabs(v + 0.75f) <= 0.08f && std::fabs(u) <= 0.85f;
        return body || head || board;
    }
    case Shape::Cloud:
    {
        const float x = u * aspect;
        return (x + 0.8f) * (x + 0.8f) + (v + 0.2f) * (v + 0.2f) <= 0.35f ||
               x * x + (v - 0.1f) * (v - 0.1f) <= 0.55f ||
               (x - 0.8f) * (x - 0.8f) + (v + 0.2f) * (v + 0.2f) <= 0.35f;
    }
    case Shape::Hills: return v <= 0.3f * std::sin(u * kPi * 1.5f) + 0.2f * std::cos(u * kPi * 3.5f);
    case Shape::Face:
    {
        const bool face = u * u + v * v <= 0.75f;
        const bool eye = (std::fabs(u) - 0.3f) * (std::fabs(u) - 0.3f) + (v - 0.2f) * (v - 0.2f) <= 0.015f;
        return face && !eye;
    }
    }
    return false;
}

void Put(Sheet& sheet, int x, int y, uint32_t rgb, uint8_t alpha = 255)
{
    if (x < 0 || y < 0 || x >= sheet.width || y >= sheet.height)
        return;
    uint8_t* p = &sheet.pixels[(size_t(y) * sheet.width + x) * 4];
    p[0] = Channel(rgb, 16);
    p[1] = Channel(rgb, 8);
    p[2] = Channel(rgb, 0);
    p[3] = alpha;
}

void PrintNumber(Sheet& sheet, const Cell& cell, int number)
{
    const std::string digits = std::to_string(number);
    const int scale = std::max(1, cell.height / 16);
    const int width = int(digits.size()) * 4 * scale - scale;
    const int left = cell.x + (cell.width - width) / 2;
    const int top = cell.y + cell.height - 6 * scale;
    for (size_t d = 0; d < digits.size(); ++d)
    {
        const uint16_t bits = kDigits[digits[d] - '0'];
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 3; ++column)
                if (bits & (1 << (14 - row * 3 - column)))
                    for (int sy = 0; sy < scale; ++sy)
                        for (int sx = 0; sx < scale; ++sx)
                            Put(sheet, left + int(d) * 4 * scale + column * scale + sx, top + row * scale + sy, 0x202020);
    }
}

void DrawCell(Sheet& sheet, const Cell& cell, const CellSpec& spec)
{
    const float c = std::cos(spec.turn * kPi / 180), s = std::sin(spec.turn * kPi / 180);
    const float aspect = float(cell.width) / float(cell.height);
    for (int y = 0; y < cell.height; ++y)
    {
        const float t = (y + 0.5f) / cell.height;   // 0 at the top
        const uint32_t rgb =
            (uint32_t(Channel(spec.top, 16) + (Channel(spec.bottom, 16) - Channel(spec.top, 16)) * t) << 16) |
            (uint32_t(Channel(spec.top, 8) + (Channel(spec.bottom, 8) - Channel(spec.top, 8)) * t) << 8) |
            uint32_t(Channel(spec.top, 0) + (Channel(spec.bottom, 0) - Channel(spec.top, 0)) * t);
        for (int x = 0; x < cell.width; ++x)
        {
            const float u = (x + 0.5f) / cell.width * 2 - 1, v = 1 - t * 2;
            if (Inside(spec.shape, c * u + s * v, -s * u + c * v, aspect))
                Put(sheet, cell.x + x, cell.y + y, rgb);
        }
    }
    PrintNumber(sheet, cell, cell.index);
    for (int y = 0; y < cell.keySize; ++y)
        for (int x = 0; x < cell.keySize; ++x)
            Put(sheet, cell.x + x, cell.y + y, cell.key);
}

void AppendBytes(std::string& out, const uint8_t* bytes, size_t count)
{
    char number[8];
    for (size_t i = 0; i < count; ++i)
    {
        if (i % 32 == 0)
            out += i == 0 ? "\n        " : ",\n        ";
        else
            out += ", ";
        std::snprintf(number, sizeof(number), "%u", bytes[i]);
        out += number;
    }
}
} // namespace

std::vector<SheetSpec> GameSheetSpecs()
{
    std::vector<SheetSpec> sheets;

    SheetSpec ui = MakeSheet("UIAtlas", 32, 32, 8);
    ui.cells = {
        MakeCell("Button", Shape::RoundedBox, 0x70D0FF, 0x2070C0, 0, 10),
        MakeCell("ButtonPressed", Shape::RoundedBox, 0x2070C0, 0x104080, 0, 10),
        MakeCell("ButtonGreen", Shape::RoundedBox, 0x90F070, 0x30A030, 0, 10),
        MakeCell("Panel", Shape::RoundedBox, 0xFFF4D8, 0xE0C890, 0, 12),
        MakeCell("PopupBox", Shape::RoundedBox, 0xFFFFFF, 0xC8D8E8, 0, 12),
        MakeCell("Arrow", Shape::Arrow, 0xFFFFFF, 0xC0C0C0),
        MakeCell("StarFull", Shape::Star, 0xFFF060, 0xF0A000),
        MakeCell("StarEmpty", Shape::Star, 0x909090, 0x505050),
        MakeCell("BadgeGold", Shape::Circle, 0xFFE070, 0xC09000),
        MakeCell("BadgeSilver", Shape::Circle, 0xF0F0F0, 0x909090),
        MakeCell("BadgeBronze", Shape::Circle, 0xF0B070, 0x905020),
        MakeCell("ToggleOn", Shape::RoundedBox, 0x80F080, 0x209020, 0, 10),
        MakeCell("ToggleOff", Shape::RoundedBox, 0xB0B0B0, 0x606060, 0, 10),
        MakeCell("BarFull", Shape::RoundedBox, 0xFF9040, 0xD04000, 0, 8),
        MakeCell("BarEmpty", Shape::RoundedBox, 0x505050, 0x303030, 0, 8),
        MakeCell("RowA", Shape::RoundedBox, 0xF8F8F8, 0xE8E8E8, 0, 8),
        MakeCell("RowB", Shape::RoundedBox, 0xE0ECF8, 0xD0DCE8, 0, 8),
        MakeCell("Coin", Shape::Circle, 0xFFE040, 0xD0A000),
        MakeCell("Close", Shape::Diamond, 0xFF7070, 0xC02020),
        MakeCell("Lock", Shape::RoundedBox, 0xA0A0A0, 0x505050),
    };
    sheets.push_back(ui);

    SheetSpec high = MakeSheet("CharacterHigh", 64, 64, 8);
    AddCharacterFrames(high);
    sheets.push_back(high);
    SheetSpec low = MakeSheet("CharacterLow", 32, 32, 8);
    AddCharacterFrames(low);
    sheets.push_back(low);

    SheetSpec pickups = MakeSheet("Pickups", 32, 32, 8);
    pickups.cells = {
        MakeCell("Coin", Shape::Circle, 0xFFE040, 0xD0A000),      MakeCell("Gem", Shape::Diamond, 0x80FFFF, 0x2090D0),
        MakeCell("Star", Shape::Star, 0xFFF080, 0xF0B000),        MakeCell("Magnet", Shape::Arrow, 0xFF6060, 0xB02020, 90),
        MakeCell("Shield", Shape::Circle, 0x90B0FF, 0x3050C0),    MakeCell("Boost", Shape::Arrow, 0xFFB040, 0xE06000),
        MakeCell("Bonus", Shape::Diamond, 0xE080FF, 0x9020C0),    MakeCell("Letter", Shape::RoundedBox, 0xFFFFFF, 0xB0B0B0),
    };
    sheets.push_back(pickups);

    SheetSpec props = MakeSheet("Props", 64, 64, 4);
    props.cells = {
        MakeCell("Rock", Shape::Circle, 0xA09080, 0x605040),       MakeCell("Ramp", Shape::Arrow, 0xC08040, 0x805020, 45),
        MakeCell("Crate", Shape::RoundedBox, 0xC08848, 0x805020),  MakeCell("Sign", Shape::Diamond, 0xFFE060, 0xC09020),
        MakeCell("Tree", Shape::Star, 0x60C060, 0x206020),         MakeCell("Fence", Shape::RoundedBox, 0xE0D0B0, 0x907050),
        MakeCell("Barrel", Shape::Circle, 0xB06030, 0x703010),     MakeCell("Flag", Shape::Arrow, 0xFF4040, 0xA01010),
    };
    sheets.push_back(props);

    SheetSpec debris = MakeSheet("Debris", 16, 16, 8);
    for (int i = 0; i < 8; ++i)
        debris.cells.push_back(MakeCell("Piece_" + std::to_string(i), i % 2 ? Shape::Diamond : Shape::Arrow,
                                        0xC0A080, 0x705030, i * 40.0f));
    sheets.push_back(debris);

    SheetSpec background = MakeSheet("Background", 128, 64, 4);
    background.cells = {
        MakeCell("FarHills", Shape::Hills, 0x90A8D0, 0x6078A8),  MakeCell("NearHills", Shape::Hills, 0x70B070, 0x306830),
        MakeCell("Dunes", Shape::Hills, 0xF0D090, 0xC09050),      MakeCell("Peaks", Shape::Hills, 0xE0E8F0, 0x8090A0),
    };
    sheets.push_back(background);

    SheetSpec clouds = MakeSheet("Clouds", 64, 32, 4);
    for (int i = 0; i < 4; ++i)
        clouds.cells.push_back(MakeCell("Cloud_" + std::to_string(i), Shape::Cloud, 0xFFFFFF, 0xC8D0E0 - i * 0x080808));
    sheets.push_back(clouds);

    SheetSpec stars = MakeSheet("Stars", 16, 16, 4);
    stars.cells = {MakeCell("Bright", Shape::Star, 0xFFFFFF, 0xFFFFC0), MakeCell("Dim", Shape::Circle, 0xD0D8FF, 0x8090C0),
                   MakeCell("Twinkle", Shape::Diamond, 0xFFFFE0, 0xE0E0A0), MakeCell("Glow", Shape::Circle, 0xFFF0D0, 0xC0A070)};
    sheets.push_back(stars);

    SheetSpec portraits = MakeSheet("Portraits", 64, 64, 4);
    const uint32_t skins[8][2] = {{0xF0C8A0, 0xC08860}, {0xD0A070, 0x906030}, {0x8FD0FF, 0x3070B0}, {0xFFB0D0, 0xC05080},
                                  {0xB0F0B0, 0x40A040}, {0xFFE080, 0xC09020}, {0xC0B0FF, 0x6040C0}, {0xA0A0A0, 0x505050}};
    for (int i = 0; i < 8; ++i)
        portraits.cells.push_back(MakeCell("Portrait_" + std::to_string(i), Shape::Face, skins[i][0], skins[i][1]));
    sheets.push_back(portraits);

    // The creatures: walk cycles first, then the poses the scripts name by index.
    SheetSpec critter = MakeSheet("Critter", 32, 32, 8);
    for (int i = 0; i < 8; ++i)
        critter.cells.push_back(MakeCell("Walk_" + std::to_string(i), Shape::Circle, 0xF8F8F0, 0xA8A898, i * 45.0f));
    for (const char* pose : {"Stand", "LookAround", "Bleat", "HalfLying", "Lying"})
        critter.cells.push_back(MakeCell(pose, Shape::RoundedBox, 0xF0F0E0, 0x989888));
    sheets.push_back(critter);

    SheetSpec percher = MakeSheet("Percher", 32, 32, 4);
    percher.cells.push_back(MakeCell("Sit", Shape::Circle, 0x5060A0, 0x102040));
    for (int i = 1; i < 4; ++i)
        percher.cells.push_back(MakeCell("Flap_" + std::to_string(i), Shape::Arrow, 0x6070B0, 0x182848, i * 60.0f));
    sheets.push_back(percher);

    SheetSpec pursuer = MakeSheet("Pursuer", 64, 32, 8);
    for (int i = 0; i < 8; ++i)
        pursuer.cells.push_back(MakeCell("Run_" + std::to_string(i), Shape::Arrow, 0xA07048, 0x503018, i * 45.0f));
    pursuer.cells.push_back(MakeCell("Stand", Shape::RoundedBox, 0x987050, 0x483020));
    sheets.push_back(pursuer);

    // The other characters' sheets, at the same two tiers as the rider's.
    for (int palette = 1; palette <= 2; ++palette)
    {
        SheetSpec otherHigh = MakeSheet("CharacterHigh" + std::to_string(palette + 1), 64, 64, 8);
        AddCharacterFrames(otherHigh, palette);
        sheets.push_back(otherHigh);
        SheetSpec otherLow = MakeSheet("CharacterLow" + std::to_string(palette + 1), 32, 32, 8);
        AddCharacterFrames(otherLow, palette);
        sheets.push_back(otherLow);
    }
    return sheets;
}

uint32_t KeyColour(uint32_t keyNumber)
{
    // An odd multiplier is invertible modulo 2^24.
    return (keyNumber * 0x9E3779u) & 0xFFFFFFu;
}

std::vector<Sheet> DrawSheets(const std::vector<SheetSpec>& specs)
{
    std::vector<Sheet> sheets;
    uint32_t keyNumber = 0;
    for (const SheetSpec& spec : specs)
    {
        Sheet sheet;
        sheet.name = spec.name;
        const int rows = (int(spec.cells.size()) + spec.columns - 1) / spec.columns;
        sheet.width = spec.cellWidth * spec.columns;
        sheet.height = spec.cellHeight * rows;
        sheet.pixels.assign(size_t(sheet.width) * sheet.height * 4, 0);
        for (size_t i = 0; i < spec.cells.size(); ++i)
        {
            Cell cell;
            cell.name = spec.cells[i].name;
            cell.index = int(i);
            cell.x = int(i) % spec.columns * spec.cellWidth;
            cell.y = int(i) / spec.columns * spec.cellHeight;
            cell.width = spec.cellWidth;
            cell.height = spec.cellHeight;
            cell.key = KeyColour(++keyNumber);
            cell.keySize = std::max(3, std::min(spec.cellWidth, spec.cellHeight) / 8);
            cell.border = spec.cells[i].border;
            DrawCell(sheet, cell, spec.cells[i]);
            sheet.cells.push_back(cell);
        }
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

bool WritePng(const Sheet& sheet, const std::string& path, std::string& error)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(sheet.width);
    image.height = png_uint_32(sheet.height);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, sheet.pixels.data(), 0, nullptr))
    {
        error = path + ": " + image.message;
        return false;
    }
    return true;
}

std::string SheetRecords(const std::vector<Sheet>& sheets)
{
    std::string out = "# Made by imagegen: the game's generated sheets, a texture each and a sprite per cell.\n";
    for (size_t n = 0; n < sheets.size(); ++n)
    {
        const Sheet& sheet = sheets[n];
        const int textureID = int(n + 1) * 1000;
        const size_t rowBytes = size_t(sheet.width) * 4;
        std::vector<uint8_t> bottomUp(sheet.pixels.size());
        for (int y = 0; y < sheet.height; ++y)
            std::copy_n(&sheet.pixels[size_t(sheet.height - 1 - y) * rowBytes], rowBytes, &bottomUp[size_t(y) * rowBytes]);
        out += "\nTexture2D " + std::to_string(textureID) + " {\n";
        out += "    m_Name = \"" + sheet.name + "\"\n";
        out += "    m_Width = " + std::to_string(sheet.width) + "\n";
        out += "    m_Height = " + std::to_string(sheet.height) + "\n";
        out += "    m_CompleteImageSize = " + std::to_string(bottomUp.size()) + "\n";
        out += "    m_TextureFormat = 4\n    m_MipMap = false\n    m_ImageCount = 1\n    m_TextureDimension = 2\n";
        out += "    m_TextureSettings = { m_FilterMode = 1, m_Aniso = 1, m_MipBias = 0, m_WrapMode = 1 }\n";
        out += "    \"image data\" = [";
        AppendBytes(out, bottomUp.data(), bottomUp.size());
        out += "]\n}\n";
        for (const Cell& cell : sheet.cells)
        {
            const int bottom = sheet.height - cell.y - cell.height;
            out += "\nSprite " + std::to_string(textureID + 1 + cell.index) + " {\n";
            out += "    m_Name = \"" + sheet.name + "/" + cell.name + "\"\n";
            out += "    m_Rect = { x = " + std::to_string(cell.x) + ", y = " + std::to_string(bottom) +
                   ", width = " + std::to_string(cell.width) + ", height = " + std::to_string(cell.height) + " }\n";
            out += "    m_Offset = { x = 0, y = 0 }\n";
            out += "    m_PixelsToUnits = " + std::to_string(cell.height) + "\n";
            const std::string b = std::to_string(cell.border);
            if (cell.border > 0)
                out += "    m_Border = { x = " + b + ", y = " + b + ", z = " + b + ", w = " + b + " }\n";
            out += "    m_RD = { texture = @" + std::to_string(textureID) + " }\n}\n";
        }
    }
    return out;
}

std::string SheetManifest(const std::vector<Sheet>& sheets)
{
    std::string out;
    char line[256];
    for (size_t n = 0; n < sheets.size(); ++n)
    {
        const Sheet& sheet = sheets[n];
        const int textureID = int(n + 1) * 1000;
        std::snprintf(line, sizeof(line), "sheet %s %d %d %d\n", sheet.name.c_str(), sheet.width, sheet.height, textureID);
        out += line;
        for (const Cell& cell : sheet.cells)
        {
            std::snprintf(line, sizeof(line), "cell %s %d %s %d %d %d %d %06X %d %d\n", sheet.name.c_str(), cell.index,
                          cell.name.c_str(), cell.x, cell.y, cell.width, cell.height, cell.key, cell.keySize,
                          textureID + 1 + cell.index);
            out += line;
        }
    }
    return out;
}
} // namespace imagegen
