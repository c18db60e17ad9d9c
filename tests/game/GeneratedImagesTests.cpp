// The image sheets the build draws: read back with a PNG reader of the test's own (zlib only), every
// cell carries its key colour where the sheet list says, no key repeats, no cell is blank, and the
// texture records hold the rows bottom-up under sprite rectangles that meet the same key.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct Image
{
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;   // rows from the top
    std::string error;
};

uint32_t BigEndian(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

int Paeth(int a, int b, int c)
{
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

// 8-bit RGBA, not interlaced: what the generator writes.
Image ReadRgbaPng(const std::string& path)
{
    Image image;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
    if (bytes.size() < 8 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
        return image.error = path + ": no PNG signature", image;
    std::string compressed;
    for (size_t at = 8; at + 12 <= bytes.size();)
    {
        const uint32_t length = BigEndian(p + at);
        const std::string type = bytes.substr(at + 4, 4);
        if (at + 12 + length > bytes.size())
            return image.error = path + ": chunk " + type + " runs past the end", image;
        const uint8_t* data = p + at + 8;
        if (type == "IHDR")
        {
            image.width = BigEndian(data);
            image.height = BigEndian(data + 4);
            if (data[8] != 8 || data[9] != 6 || data[12] != 0)
                return image.error = path + ": not 8-bit RGBA without interlace", image;
        }
        else if (type == "IDAT")
            compressed.append(bytes, at + 8, length);
        else if (type == "IEND")
            break;
        at += 12 + length;
    }
    const size_t stride = size_t(image.width) * 4;
    std::vector<uint8_t> raw((stride + 1) * image.height);
    uLongf rawSize = uLongf(raw.size());
    if (image.width == 0 || uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(compressed.data()),
                                       uLong(compressed.size())) != Z_OK || rawSize != raw.size())
        return image.error = path + ": the image data does not inflate to its size", image;
    image.rgba.assign(stride * image.height, 0);
    for (uint32_t y = 0; y < image.height; ++y)
    {
        const uint8_t filter = raw[y * (stride + 1)];
        const uint8_t* line = &raw[y * (stride + 1) + 1];
        uint8_t* out = &image.rgba[y * stride];
        const uint8_t* up = y > 0 ? out - stride : nullptr;
        for (size_t x = 0; x < stride; ++x)
        {
            const int a = x >= 4 ? out[x - 4] : 0, b = up ? up[x] : 0, c = up && x >= 4 ? up[x - 4] : 0;
            const int predictor = filter == 0 ? 0 : filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : Paeth(a, b, c);
            if (filter > 4)
                return image.error = path + ": unknown row filter", image;
            out[x] = uint8_t(line[x] + predictor);
        }
    }
    return image;
}

struct ManifestCell
{
    std::string sheet, name;
    int index = 0, x = 0, y = 0, width = 0, height = 0, keySize = 0, spriteID = 0;
    uint32_t key = 0;
};

struct Manifest
{
    std::map<std::string, std::vector<int>> sheets;   // name: width, height, texture id
    std::vector<ManifestCell> cells;
};

Manifest ReadManifest()
{
    Manifest manifest;
    std::ifstream in(VELTO_GENERATED_DIR "/images/sheets.txt");
    std::string line;
    while (std::getline(in, line))
    {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "sheet")
        {
            std::string name;
            int width = 0, height = 0, id = 0;
            words >> name >> width >> height >> id;
            manifest.sheets[name] = {width, height, id};
        }
        else if (kind == "cell")
        {
            ManifestCell cell;
            std::string key;
            words >> cell.sheet >> cell.index >> cell.name >> cell.x >> cell.y >> cell.width >> cell.height >> key >>
                cell.keySize >> cell.spriteID;
            cell.key = uint32_t(std::stoul(key, nullptr, 16));
            manifest.cells.push_back(cell);
        }
    }
    return manifest;
}

uint32_t RgbAt(const Image& image, int x, int y)
{
    const uint8_t* p = &image.rgba[(size_t(y) * image.width + x) * 4];
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}
} // namespace

TEST(GeneratedImages, EveryCellShowsItsOwnKeyAndIsDrawn)
{
    const Manifest manifest = ReadManifest();
    ASSERT_EQ(17u, manifest.sheets.size()) << "sheets.txt lists the UI atlas, three characters at two tiers and ten more";
    std::map<std::string, Image> images;
    for (const auto& sheet : manifest.sheets)
    {
        Image image = ReadRgbaPng(std::string(VELTO_GENERATED_DIR "/images/") + sheet.first + ".png");
        ASSERT_TRUE(image.error.empty()) << image.error;
        EXPECT_EQ(uint32_t(sheet.second[0]), image.width) << sheet.first;
        EXPECT_EQ(uint32_t(sheet.second[1]), image.height) << sheet.first;
        images[sheet.first] = std::move(image);
    }
    std::set<uint32_t> keys;
    for (const ManifestCell& cell : manifest.cells)
    {
        SCOPED_TRACE(cell.sheet + " cell " + std::to_string(cell.index) + " " + cell.name);
        EXPECT_TRUE(keys.insert(cell.key).second) << "the key colour repeats";
        const Image& image = images[cell.sheet];
        ASSERT_LE(uint32_t(cell.x + cell.width), image.width);
        ASSERT_LE(uint32_t(cell.y + cell.height), image.height);
        int patch = 0, printed = 0;
        std::set<uint32_t> colours;
        for (int y = cell.y; y < cell.y + cell.height; ++y)
            for (int x = cell.x; x < cell.x + cell.width; ++x)
            {
                const uint32_t rgb = RgbAt(image, x, y);
                const uint8_t alpha = image.rgba[(size_t(y) * image.width + x) * 4 + 3];
                const bool inPatch = x < cell.x + cell.keySize && y < cell.y + cell.keySize;
                patch += inPatch && rgb == cell.key && alpha == 255;
                printed += rgb == 0x202020 && alpha == 255;
                if (alpha == 255)
                    colours.insert(rgb);
            }
        EXPECT_EQ(cell.keySize * cell.keySize, patch) << "the whole key patch has the key colour";
        EXPECT_GE(printed, 5) << "the cell number is printed";
        EXPECT_GE(colours.size(), 4u) << "a shape with a gradient, not a flat cell";
    }
    EXPECT_GE(manifest.cells.size(), 100u);
}

TEST(GeneratedImages, TheCharacterTiersHoldTheSameFramesAtTwoSizes)
{
    const Manifest manifest = ReadManifest();
    std::vector<const ManifestCell*> high, low;
    for (const ManifestCell& cell : manifest.cells)
    {
        if (cell.sheet == "CharacterHigh")
            high.push_back(&cell);
        if (cell.sheet == "CharacterLow")
            low.push_back(&cell);
    }
    ASSERT_EQ(32u, high.size()) << "four modes of eight poses";
    ASSERT_EQ(high.size(), low.size());
    for (size_t i = 0; i < high.size(); ++i)
    {
        EXPECT_EQ(high[i]->name, low[i]->name);
        EXPECT_EQ(high[i]->x, 2 * low[i]->x);
        EXPECT_EQ(high[i]->width, 2 * low[i]->width);
        EXPECT_NE(high[i]->key, low[i]->key) << "a screenshot tells the tiers apart";
    }
}

// The texture record's first row is the image's bottom row, and a cell's sprite rectangle, counted
// from the bottom, covers the rows where the PNG has that cell.
TEST(GeneratedImages, TextureRowsRunBottomUpUnderTheSpriteRectangles)
{
    const Manifest manifest = ReadManifest();
    std::ifstream in(VELTO_GENERATED_DIR "/images/images.assets.records");
    const std::string records((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<int>& sheet = manifest.sheets.at("Pickups");
    const size_t texture = records.find("Texture2D " + std::to_string(sheet[2]) + " {");
    ASSERT_NE(std::string::npos, texture);
    const size_t list = records.find('[', records.find("\"image data\"", texture));
    std::istringstream numbers(records.substr(list + 1, size_t(sheet[0]) * sheet[1] * 4 * 5));
    std::vector<int> data;
    std::string value;
    while (data.size() < size_t(sheet[0]) * sheet[1] * 4 && std::getline(numbers, value, ','))
        data.push_back(std::atoi(value.c_str()));
    ASSERT_EQ(size_t(sheet[0]) * sheet[1] * 4, data.size());
    for (const ManifestCell& cell : manifest.cells)
    {
        if (cell.sheet != "Pickups")
            continue;
        const size_t sprite = records.find("Sprite " + std::to_string(cell.spriteID) + " {");
        ASSERT_NE(std::string::npos, sprite) << cell.name;
        int rx = -1, ry = -1, rw = -1, rh = -1;
        ASSERT_EQ(4, std::sscanf(records.c_str() + records.find("m_Rect", sprite),
                                 "m_Rect = { x = %d, y = %d, width = %d, height = %d }", &rx, &ry, &rw, &rh));
        EXPECT_EQ(cell.x, rx);
        EXPECT_EQ(sheet[1] - cell.y - cell.height, ry) << cell.name;
        // The key patch sits at the top left of the rectangle: its top row in texture rows.
        const size_t at = (size_t(ry + rh - 1) * sheet[0] + rx) * 4;
        const uint32_t rgb = uint32_t(data[at]) << 16 | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]);
        EXPECT_EQ(cell.key, rgb) << cell.name;
    }
}
