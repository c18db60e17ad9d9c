// The image sheets the build draws: read back with a PNG reader of the test's own (zlib only), every
// cell holds a drawn picture and none of the marks a test could read (a printed cell number, a key
// colour patch); the two tiers of a character show the same pictures; animation frames differ;
// nine-sliced boxes stretch cleanly; the texture records hold the rows bottom-up.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// An empty error is the only sign of success: on failure width and height may already be set while
// rgba is empty or half filled, so callers look at error before they touch pixels.
struct Image
{
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba; // rows from the top
    std::string error;
};

// PNG stores its integers with the most significant byte first. Each byte is widened to uint32_t
// before the shift, since a byte of 0x80 or more shifted by 24 would not fit a signed int.
uint32_t BigEndian(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Picks whichever neighbour (a left, b above, c above left) lies nearest to a + b - c. Ties must
// go to a, then b, then c, or rows decode differently than they were encoded. With a = 10, b = 20,
// c = 12 the estimate is 18, the distances are 8, 2 and 6, and b wins.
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
    // The picture is one zlib stream that may be split over several IDAT chunks, so the pieces are
    // joined in file order and inflated once after the loop.
    std::string compressed;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, hence 12 bytes besides
    // the data. The CRC is stepped over and not compared.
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
            // Byte 8 of the header is the bit depth, byte 9 the colour type (6 is RGBA) and byte
            // 12 the interlace method. The row decoding below assumes four bytes a pixel and rows
            // in plain order.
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
    // Each row is preceded by one filter byte: a 32-pixel row takes 128 bytes of pixels and 129
    // bytes here.
    std::vector<uint8_t> raw((stride + 1) * image.height);
    // uncompress reads this as the room available and writes back the size it produced, so a
    // stream that ends cleanly but too early is caught by the comparison with raw.size().
    uLongf rawSize = uLongf(raw.size());
    // A file that never had an IHDR chunk still has width 0 and fails here, before any row is
    // decoded.
    if (image.width == 0 ||
        uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(compressed.data()),
                   uLong(compressed.size())) != Z_OK ||
        rawSize != raw.size())
        return image.error = path + ": the image data does not inflate to its size", image;
    image.rgba.assign(stride * image.height, 0);
    for (uint32_t y = 0; y < image.height; ++y)
    {
        const uint8_t filter = raw[y * (stride + 1)];
        const uint8_t* line = &raw[y * (stride + 1) + 1];
        // Rows are decoded straight into the result because the filters predict from bytes already
        // decoded, not from the filtered ones. Rows must therefore go top to bottom and bytes left
        // to right.
        uint8_t* out = &image.rgba[y * stride];
        const uint8_t* up = y > 0 ? out - stride : nullptr;
        for (size_t x = 0; x < stride; ++x)
        {
            // Neighbours are four bytes apart so that red is predicted from red and alpha from
            // alpha. Those outside the image count as 0, which covers the first row and the first
            // pixel of each row.
            const int a = x >= 4 ? out[x - 4] : 0, b = up ? up[x] : 0, c = up && x >= 4 ? up[x - 4] : 0;
            const int predictor = filter == 0   ? 0
                                  : filter == 1 ? a
                                  : filter == 2 ? b
                                  : filter == 3 ? (a + b) / 2
                                                : Paeth(a, b, c);
            // The predictor chain treats any filter above 3 as Paeth, so an unknown number has to
            // be turned away before its result is stored.
            if (filter > 4)
                return image.error = path + ": unknown row filter", image;
            // The sum wraps modulo 256 as the format demands: a stored 200 with a predictor of 100
            // gives 300, kept as 44.
            out[x] = uint8_t(line[x] + predictor);
        }
    }
    return image;
}

// Position and size are in pixels with y counted down from the top of the sheet. The spriteID
// finds the cell's "Sprite <id> {" entry in the records file, where rectangles count from the
// bottom instead.
struct ManifestCell
{
    std::string sheet, name;
    int index = 0, x = 0, y = 0, width = 0, height = 0, spriteID = 0;
};

// Cells keep the order of the list file. The tier and animation tests pair cells of different
// sheets by that order, so it carries meaning.
struct Manifest
{
    std::map<std::string, std::vector<int>> sheets; // name: width, height, texture id
    std::vector<ManifestCell> cells;
};

// A file that cannot be opened yields an empty manifest rather than an error, so tests that loop
// over cells also assert how many they found.
Manifest ReadManifest()
{
    Manifest manifest;
    std::ifstream in(VELTO_GENERATED_DIR "/images/sheets.txt");
    std::string line;
    while (std::getline(in, line))
    {
        // Each line is parsed by itself, so a short or overlong line cannot shift the fields of
        // the next one. Lines of any other kind are skipped.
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
            words >> cell.sheet >> cell.index >> cell.name >> cell.x >> cell.y >> cell.width >> cell.height >>
                cell.spriteID;
            manifest.cells.push_back(cell);
        }
    }
    return manifest;
}

// A sheet that fails to load still gets its entry, with the reason in its error.
std::map<std::string, Image> ReadSheets(const Manifest& manifest)
{
    std::map<std::string, Image> images;
    for (const auto& sheet : manifest.sheets)
        images[sheet.first] = ReadRgbaPng(std::string(VELTO_GENERATED_DIR "/images/") + sheet.first + ".png");
    return images;
}

// Pixels lie row by row from the top, four bytes each: x = 3, y = 2 in a 32-wide image is byte (2
// * 32 + 3) * 4 = 268. Nothing is checked here, so the caller must keep x and y inside the image.
const uint8_t* At(const Image& image, int x, int y)
{
    return &image.rgba[(size_t(y) * image.width + x) * 4];
}

// A cell's pixels premultiplied by alpha, for comparing pictures.
std::vector<float> CellPixels(const Image& image, const ManifestCell& cell)
{
    std::vector<float> out;
    for (int y = cell.y; y < cell.y + cell.height; ++y)
        for (int x = cell.x; x < cell.x + cell.width; ++x)
        {
            // Weighting by alpha keeps the colour stored under transparent pixels from counting: a
            // red of 200 at alpha 51 enters as 40. Each pixel gives four values in row order,
            // which the halving in the tier test indexes into.
            const uint8_t* p = At(image, x, y);
            for (int c = 0; c < 3; ++c)
                out.push_back(p[c] * (p[3] / 255.0f));
            out.push_back(p[3]);
        }
    return out;
}

// The mean is per channel value on the 0 to 255 scale, so the limits in the tests read as colour
// steps. Only the length both share is compared, and an empty first picture gives 0, which means
// "the same".
float MeanDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        sum += std::fabs(a[i] - b[i]);
    return a.empty() ? 0 : float(sum / double(a.size()));
}

// Digits 3 wide and 5 high, one row per 3 bits, top row first: the old cell-number font.
const uint16_t kDigits[10] = {0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9, 0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF};

// Whether the cell's own number shows in solid ink at the bottom middle, where numbers were printed:
// every stroke of the glyphs near black while the gaps between strokes are not.
bool ShowsItsNumber(const Image& image, const ManifestCell& cell)
{
    const std::string digits = std::to_string(cell.index);
    // A glyph dot is a square of scale pixels, one for every 16 pixels of cell height and never
    // less than 1.
    const int scale = std::max(1, cell.height / 16);
    const int width = int(digits.size()) * 4 * scale - scale;
    // For index 16 in a 32 by 32 cell, scale is 2, the text is 2 * 8 - 2 = 14 wide, left is 9 and
    // top is 20. Six dots up from the bottom leaves one free row of dots beneath the five-row
    // digits.
    const int left = cell.x + (cell.width - width) / 2, top = cell.y + cell.height - 6 * scale;
    int strokes = 0, inked = 0, gaps = 0, inkedGaps = 0;
    for (size_t d = 0; d < digits.size(); ++d)
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 3; ++column)
            {
                // Bit 14 is the top left dot of a glyph and bit 0 the bottom right one: row 4,
                // column 2 gives 14 - 12 - 2 = 0.
                const bool stroke = kDigits[digits[d] - '0'] & (1 << (14 - row * 3 - column));
                // One pixel, the top left of each dot, stands for the whole dot.
                const uint8_t* p = At(image, left + int(d) * 4 * scale + column * scale, top + row * scale);
                const bool ink = p[3] == 255 && p[0] < 0x40 && p[1] < 0x40 && p[2] < 0x40;
                (stroke ? strokes : gaps) += 1;
                (stroke ? inked : inkedGaps) += ink;
            }
    // At least one gap must be free of ink, otherwise a picture that is simply dark all over this
    // area would pass for its number.
    return inked == strokes && inkedGaps < gaps;
}

// Whether the cell's top left corner holds a solid square of one opaque colour, as a key patch did.
bool HasCornerPatch(const Image& image, const ManifestCell& cell)
{
    // The side is an eighth of the shorter cell edge, so a 32-pixel cell is tested over 4 by 4
    // pixels. The minimum of 3 keeps small cells from matching on a pixel or two.
    const int side = std::max(3, std::min(cell.width, cell.height) / 8);
    const uint8_t* first = At(image, cell.x, cell.y);
    // Rounded or empty corners are uniformly transparent and would match the comparison below, so
    // anything not fully opaque is ruled out first.
    if (first[3] != 255)
        return false;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (std::memcmp(At(image, cell.x + x, cell.y + y), first, 4) != 0)
                return false;
    return true;
}
} // namespace

// Every cell is a drawn picture (a good share of it covered, with shading) and carries no mark: not
// its number, not a key patch. The detectors are checked against a cell marked as the old sheets were.
TEST(GeneratedImages, EveryCellIsAPictureWithoutTestMarks)
{
    const Manifest manifest = ReadManifest();
    ASSERT_EQ(18u, manifest.sheets.size())
        << "sheets.txt lists the UI atlas, three characters at two tiers, ten more and the ground";
    std::map<std::string, Image> images = ReadSheets(manifest);
    for (const auto& sheet : manifest.sheets)
    {
        const Image& image = images[sheet.first];
        // This has to stop the test: the cell loop below reads pixels through At, which needs a
        // decoded image.
        ASSERT_TRUE(image.error.empty()) << image.error;
        EXPECT_EQ(uint32_t(sheet.second[0]), image.width) << sheet.first;
        EXPECT_EQ(uint32_t(sheet.second[1]), image.height) << sheet.first;
    }
    for (const ManifestCell& cell : manifest.cells)
    {
        SCOPED_TRACE(cell.sheet + " cell " + std::to_string(cell.index) + " " + cell.name);
        const Image& image = images[cell.sheet];
        // The bounds are asserted before the first pixel is read, because neither At nor the two
        // detectors check them.
        ASSERT_LE(uint32_t(cell.x + cell.width), image.width);
        ASSERT_LE(uint32_t(cell.y + cell.height), image.height);
        int covered = 0;
        // Alpha is part of the packed value, so the same colour at two opacities counts as two.
        // Fully transparent pixels are left out, whatever colour they hold.
        std::set<uint32_t> colours;
        for (int y = cell.y; y < cell.y + cell.height; ++y)
            for (int x = cell.x; x < cell.x + cell.width; ++x)
            {
                const uint8_t* p = At(image, x, y);
                covered += p[3] > 0;
                if (p[3] > 0)
                    colours.insert(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
            }
        // At least 8 percent of the cell must be visible: 82 of the 1024 pixels in a 32 by 32
        // cell.
        EXPECT_GE(covered * 100, cell.width * cell.height * 8) << "something is drawn";
        EXPECT_GE(colours.size(), 4u) << "shaded, not a flat cell";
        EXPECT_FALSE(ShowsItsNumber(image, cell)) << "the cell's number is printed on it";
        EXPECT_FALSE(HasCornerPatch(image, cell)) << "a key patch at its top left";
    }
    // Guards against a cell list that came out empty or short, over which the loop above would
    // pass without testing much.
    EXPECT_GE(manifest.cells.size(), 100u);

    // The detectors find the old marks: cell 16 of a 32-unit sheet, its number inked and a patch on it.
    Image marked;
    marked.width = marked.height = 32;
    marked.rgba.assign(32 * 32 * 4, 0);
    ManifestCell old;
    old.index = 16;
    old.width = old.height = 32;
    // The same layout that ShowsItsNumber works out for this cell, left 9 and top 20. If its
    // formula changes, this one has to follow.
    const int scale = 2, left = (32 - (2 * 4 * scale - scale)) / 2, top = 32 - 6 * scale;
    // Every set dot is filled as a full square of scale by scale pixels, s / scale giving the row
    // and s % scale the column inside it. The value 0x20 lies under the detector's limit of 0x40.
    for (int d = 0; d < 2; ++d)
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 3; ++column)
                if (kDigits[d == 0 ? 1 : 6] & (1 << (14 - row * 3 - column)))
                    for (int s = 0; s < scale * scale; ++s)
                    {
                        uint8_t* p = &marked.rgba[(size_t(top + row * scale + s / scale) * 32 + left +
                                                   d * 4 * scale + column * scale + s % scale) *
                                                  4];
                        p[0] = p[1] = p[2] = 0x20;
                        p[3] = 255;
                    }
    EXPECT_TRUE(ShowsItsNumber(marked, old));
    // Checked before the patch is painted, while the corner is still transparent, so each detector
    // is shown to react to its own mark only.
    EXPECT_FALSE(HasCornerPatch(marked, old));
    // Four pixels is exactly the side HasCornerPatch tests on a 32-pixel cell, and it stays well
    // above the digits that start at row 20.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            uint8_t* p = &marked.rgba[(size_t(y) * 32 + x) * 4];
            p[0] = 0x9E, p[1] = 0x37, p[2] = 0x79, p[3] = 255;
        }
    EXPECT_TRUE(HasCornerPatch(marked, old));
}

// Each character's high tier, halved, is its low tier: the same picture in each frame (a mark that a
// screenshot could tell the tiers apart by would differ).
TEST(GeneratedImages, TheCharacterTiersHoldTheSameFramesAtTwoSizes)
{
    const Manifest manifest = ReadManifest();
    std::map<std::string, Image> images = ReadSheets(manifest);
    for (const char* suffix : {"", "2", "3"})
    {
        const std::string highName = std::string("CharacterHigh") + suffix,
                          lowName = std::string("CharacterLow") + suffix;
        SCOPED_TRACE(highName);
        // The pointers refer into manifest.cells, which is const and outlives them.
        std::vector<const ManifestCell*> high, low;
        for (const ManifestCell& cell : manifest.cells)
        {
            if (cell.sheet == highName)
                high.push_back(&cell);
            if (cell.sheet == lowName)
                low.push_back(&cell);
        }
        ASSERT_EQ(32u, high.size()) << "four modes of eight poses";
        // Equal counts make it valid to index low by high's position; the name comparison in the
        // loop then confirms that each pair is the same frame.
        ASSERT_EQ(high.size(), low.size());
        for (size_t i = 0; i < high.size(); ++i)
        {
            SCOPED_TRACE(high[i]->name);
            EXPECT_EQ(high[i]->name, low[i]->name);
            EXPECT_EQ(high[i]->x, 2 * low[i]->x);
            EXPECT_EQ(high[i]->width, 2 * low[i]->width);
            const std::vector<float> big = CellPixels(images[highName], *high[i]);
            std::vector<float> halved;
            const int w = low[i]->width;
            for (int y = 0; y < low[i]->height; ++y)
                for (int x = 0; x < w; ++x)
                    for (int c = 0; c < 4; ++c)
                    {
                        float sum = 0;
                        // The four values of k walk a 2 by 2 block of the high picture, k / 2 the
                        // row and k % 2 the column. For low pixel (3, 1) with w = 16, k = 3 reads
                        // high pixel (7, 3), at value (3 * 32 + 7) * 4 + c. Averaging
                        // premultiplied values keeps transparent neighbours from tinting the
                        // edges.
                        for (int k = 0; k < 4; ++k)
                            sum += big[(size_t(2 * y + k / 2) * (2 * w) + 2 * x + k % 2) * 4 + c];
                        halved.push_back(sum / 4);
                    }
            // The limit of 6 out of 255 leaves room for small differences in scaling and rounding
            // while still failing on a different picture.
            EXPECT_LT(MeanDifference(halved, CellPixels(images[lowName], *low[i])), 6.0f);
        }
    }
}

// The frames of each animation are different pictures, and the characters wear their own colours.
TEST(GeneratedImages, AnimationFramesDifferAndEachCharacterLooksItsOwn)
{
    const Manifest manifest = ReadManifest();
    std::map<std::string, Image> images = ReadSheets(manifest);
    std::map<std::string, std::vector<const ManifestCell*>> bySheet;
    for (const ManifestCell& cell : manifest.cells)
        bySheet[cell.sheet].push_back(&cell);
    for (const char* sheet :
         {"Critter", "Percher", "Pursuer", "CharacterHigh", "Debris", "Clouds", "Pickups", "Props"})
    {
        // Looking up a name that has no cells creates an empty list, and the assertion below turns
        // that into a failure instead of a loop with nothing to compare.
        const std::vector<const ManifestCell*>& cells = bySheet[sheet];
        ASSERT_FALSE(cells.empty()) << sheet;
        // Each pair in the sheet is compared once, not just neighbouring frames, so a repeat
        // anywhere is found.
        for (size_t i = 0; i < cells.size(); ++i)
            for (size_t j = i + 1; j < cells.size(); ++j)
                EXPECT_GT(MeanDifference(CellPixels(images[sheet], *cells[i]),
                                         CellPixels(images[sheet], *cells[j])),
                          1.0f)
                    << sheet << " " << cells[i]->name << " and " << cells[j]->name << " are the same picture";
    }
    // Cells are paired by position, so the same pose is compared across characters and the
    // difference comes from how they look, not from how they stand.
    for (const char* other : {"CharacterHigh2", "CharacterHigh3"})
        for (size_t i = 0; i < bySheet["CharacterHigh"].size(); ++i)
            EXPECT_GT(MeanDifference(CellPixels(images["CharacterHigh"], *bySheet["CharacterHigh"][i]),
                                     CellPixels(images[other], *bySheet[other][i])),
                      2.0f)
                << other << " " << bySheet[other][i]->name << " looks like the rider's";
}

// A nine-sliced cell stretches its middle: across the middle columns each row keeps one colour, so
// a stretched box shows no smear; its corners are rounded off (transparent at the very corner).
TEST(GeneratedImages, NineSlicedCellsStretchCleanly)
{
    const Manifest manifest = ReadManifest();
    std::map<std::string, Image> images = ReadSheets(manifest);
    std::ifstream in(VELTO_GENERATED_DIR "/images/images.assets.records");
    const std::string records((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int sliced = 0;
    for (const ManifestCell& cell : manifest.cells)
    {
        // The trailing " {" makes the match exact: a search for sprite 12 does not stop at sprite
        // 123.
        const size_t sprite = records.find("Sprite " + std::to_string(cell.spriteID) + " {");
        ASSERT_NE(std::string::npos, sprite) << cell.name;
        // A record ends at a closing brace at the start of a line. The border search runs on
        // through the rest of the file, so a hit beyond that end belongs to a later sprite and
        // means this one is not sliced.
        const size_t end = records.find("\n}", sprite), border = records.find("m_Border = { x = ", sprite);
        if (border == std::string::npos || border > end)
            continue;
        ++sliced;
        SCOPED_TRACE(cell.sheet + "/" + cell.name);
        // 17 is the length of the text "m_Border = { x = ", so atoi starts on the number and stops
        // at the comma. This left border is used as the margin on both sides.
        const int b = std::atoi(records.c_str() + border + 17);
        const Image& image = images[cell.sheet];
        int worst = 0;
        // Each pixel is held against the first middle column of its own row, so shading from top
        // to bottom is allowed and change from left to right is not.
        for (int y = cell.y; y < cell.y + cell.height; ++y)
            for (int x = cell.x + b; x < cell.x + cell.width - b; ++x)
                for (int c = 0; c < 4; ++c)
                    worst =
                        std::max(worst, std::abs(int(At(image, x, y)[c]) - int(At(image, cell.x + b, y)[c])));
        EXPECT_LE(worst, 3) << "the middle columns differ";
        EXPECT_EQ(0, At(image, cell.x, cell.y)[3]) << "a square corner";
    }
    // If the records were written in another layout, the search would find no borders and skip
    // every cell; this count makes that fail.
    EXPECT_GE(sliced, 9) << "the buttons, panels, bars and rows";
}

// The texture record's first row is the image's bottom row, and each cell's sprite rectangle, counted
// from the bottom, covers the rows where the PNG has that cell.
TEST(GeneratedImages, TextureRowsRunBottomUpUnderTheSpriteRectangles)
{
    const Manifest manifest = ReadManifest();
    const Image image = ReadRgbaPng(VELTO_GENERATED_DIR "/images/Pickups.png");
    ASSERT_TRUE(image.error.empty()) << image.error;
    std::ifstream in(VELTO_GENERATED_DIR "/images/images.assets.records");
    const std::string records((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::vector<int>& sheet = manifest.sheets.at("Pickups");
    const size_t texture = records.find("Texture2D " + std::to_string(sheet[2]) + " {");
    ASSERT_NE(std::string::npos, texture);
    // The pixel list is the first bracket after the "image data" key that follows this texture's
    // heading, so both searches start from the previous hit.
    const size_t list = records.find('[', records.find("\"image data\"", texture));
    // Five characters a value leave room for three digits, a comma and a space, so the cut holds
    // the whole list without copying the rest of the file. Reading stops once width * height * 4
    // values are in.
    std::istringstream numbers(records.substr(list + 1, size_t(sheet[0]) * sheet[1] * 4 * 5));
    std::vector<uint8_t> data;
    std::string value;
    while (data.size() < size_t(sheet[0]) * sheet[1] * 4 && std::getline(numbers, value, ','))
        data.push_back(uint8_t(std::atoi(value.c_str())));
    // The row comparison below reads data by offset and depends on this exact size.
    ASSERT_EQ(size_t(sheet[0]) * sheet[1] * 4, data.size());
    // In a sheet 128 high, texture row 0 is compared with PNG row 127 and texture row 127 with PNG
    // row 0.
    for (int row = 0; row < sheet[1]; ++row)
        ASSERT_EQ(0, std::memcmp(&data[size_t(row) * sheet[0] * 4], At(image, 0, sheet[1] - 1 - row),
                                 size_t(sheet[0]) * 4))
            << "texture row " << row;
    for (const ManifestCell& cell : manifest.cells)
    {
        if (cell.sheet != "Pickups")
            continue;
        const size_t sprite = records.find("Sprite " + std::to_string(cell.spriteID) + " {");
        ASSERT_NE(std::string::npos, sprite) << cell.name;
        int rx = -1, ry = -1, rw = -1, rh = -1;
        // sscanf must fill all four numbers. The search starts at the sprite's own heading, so the
        // first m_Rect after it is taken.
        ASSERT_EQ(4, std::sscanf(records.c_str() + records.find("m_Rect", sprite),
                                 "m_Rect = { x = %d, y = %d, width = %d, height = %d }", &rx, &ry, &rw, &rh));
        EXPECT_EQ(cell.x, rx);
        // The lower edge counted from the bottom: a cell at y = 64, 64 high, in a sheet 256 high
        // has its rectangle at 256 - 64 - 64 = 128.
        EXPECT_EQ(sheet[1] - cell.y - cell.height, ry) << cell.name;
        EXPECT_EQ(cell.width, rw);
        EXPECT_EQ(cell.height, rh);
    }
}
