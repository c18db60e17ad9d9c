/*
 * Turns the text of a navigation mesh description into the bytes of a tile set, in two stages. The
 * parser goes line by line and keeps a pointer to the tile being filled: 'tile' opens it, 'end'
 * closes it, and the lines between add to it, so what a line may say depends on the lines before
 * it. The small readers at the top take one word at a time and accept it only when the whole word
 * is a number. The builder then goes over the parsed tiles in order, and a tile's place in the
 * list decides its reference.
 */
#include "Tools/navmesh/NavMeshDescription.h"

#include <cstdlib>
#include <sstream>

namespace
{
// The end pointer must have moved and must stand on the terminator, so "1.5" passes while "1.5x"
// and "x" fail. The word is used up either way, and value is overwritten even by a failed
// conversion.
bool ReadFloat(std::istringstream& in, float& value)
{
    std::string word;
    if (!(in >> word))
        return false;
    char* end = nullptr;
    value = std::strtof(word.c_str(), &end);
    return end != word.c_str() && *end == 0;
}

// Base 10 is fixed, so "010" reads as 10 and "0x10" fails at the x; "3.5" fails at the point.
// Callers test the range before they narrow the long.
bool ReadInt(std::istringstream& in, long& value)
{
    std::string word;
    if (!(in >> word))
        return false;
    char* end = nullptr;
    value = std::strtol(word.c_str(), &end, 10);
    return end != word.c_str() && *end == 0;
}

bool ReadFloats(std::istringstream& in, float* values, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (!ReadFloat(in, values[i]))
            return false;
    }
    return true;
}
} // namespace

// Tiles are appended to the description, which is not cleared first, so it should come in fresh.
// After a false return it may still hold what was read before the failing line.
bool ParseNavMeshDescription(const std::string& text, const std::string& fileName,
                             NavMeshDescription& description, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    // Points into description.tiles. That vector grows only on a 'tile' line, which is refused
    // while this is set, so no reallocation can leave the pointer dangling.
    NavTileSource* tile = nullptr;
    bool sawMesh = false;
    // Gives back false so that an error is one return statement. It reads lineNumber by reference;
    // after the loop that is the last line of the text.
    auto fail = [&](const std::string& reason)
    {
        error = fileName + ":" + std::to_string(lineNumber) + ": " + reason;
        return false;
    };
    while (std::getline(lines, line))
    {
        ++lineNumber;
        // The comment is cut off before the line is split into words, so a line of comment alone
        // has no keyword and is skipped, though it has been counted.
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream in(line);
        std::string keyword;
        if (!(in >> keyword))
            continue;
        if (keyword == "mesh")
        {
            // The mesh line may be left out, which keeps the defaults, but a first one after a
            // tile is refused too.
            if (sawMesh || !description.tiles.empty())
                return fail("'mesh' must come once, before the tiles");
            sawMesh = true;
            std::string word;
            // Settings come in any order. A known name whose numbers do not read matches none of
            // the later tests either, and so ends at the same error as an unknown name.
            while (in >> word)
            {
                long count = 0;
                if (word == "origin" && ReadFloats(in, description.params.origin, 3))
                    continue;
                if (word == "tile" && ReadFloat(in, description.params.tileWidth) &&
                    ReadFloat(in, description.params.tileHeight))
                    continue;
                if (word == "maxtiles" && ReadInt(in, count) && count > 0 && count <= 1 << 22)
                {
                    description.params.maxTiles = int32_t(count);
                    continue;
                }
                if (word == "maxpolys" && ReadInt(in, count) && count > 0 && count <= 1 << 22)
                {
                    description.params.maxPolys = int32_t(count);
                    continue;
                }
                return fail("bad mesh setting near '" + word + "'");
            }
            // The negated test also refuses NaN, which strtof reads from the word "nan" and which
            // a plain "<= 0" would let through.
            if (!(description.params.tileWidth > 0.0F) || !(description.params.tileHeight > 0.0F))
                return fail("tile width and height must be above 0");
            continue;
        }
        if (keyword == "tile")
        {
            if (tile != nullptr)
                return fail("'tile' inside a tile (missing 'end')");
            long x = 0, y = 0, layer = 0;
            if (!ReadInt(in, x) || !ReadInt(in, y))
                return fail("'tile' needs X and Y");
            std::string word;
            if (in >> word && (word != "layer" || !ReadInt(in, layer)))
                return fail("bad tile setting near '" + word + "'");
            description.tiles.emplace_back();
            tile = &description.tiles.back();
            tile->x = int(x), tile->y = int(y), tile->layer = int(layer);
            continue;
        }
        // Past this test a tile is open, which is why the branches below use the pointer without
        // checking it.
        if (tile == nullptr)
            return fail("'" + keyword + "' outside a tile");
        if (keyword == "end")
        {
            tile = nullptr;
            continue;
        }
        if (keyword == "agent")
        {
            std::string word;
            while (in >> word)
            {
                float* target = word == "height"   ? &tile->walkableHeight
                                : word == "radius" ? &tile->walkableRadius
                                : word == "climb"  ? &tile->walkableClimb
                                                   : nullptr;
                if (target == nullptr || !ReadFloat(in, *target))
                    return fail("bad agent setting near '" + word + "'");
            }
            continue;
        }
        if (keyword == "vertex")
        {
            float v[3];
            if (!ReadFloats(in, v, 3))
                return fail("'vertex' needs X Y Z");
            tile->verts.insert(tile->verts.end(), v, v + 3);
            continue;
        }
        if (keyword == "polygon")
        {
            NavTileSource::Polygon poly;
            std::string word;
            while (in >> word)
            {
                long value = 0;
                // This word has already been taken from the line, so it is parsed through a stream
                // of its own, while the value of 'area' is still to be read from the line.
                std::istringstream one(word);
                if (word == "area")
                {
                    if (!ReadInt(in, value) || value < 0 || value > 63)
                        return fail("'area' needs a value from 0 to 63");
                    poly.area = uint8_t(value);
                    continue;
                }
                // A polygon can name only vertices written above it: after 4 vertices verts holds
                // 12 floats, 12 / 3 = 4, so 0 to 3 pass and 4 is refused.
                if (!ReadInt(one, value) || value < 0 || size_t(value) >= tile->verts.size() / 3)
                    return fail("polygon vertex '" + word + "' is not a vertex of this tile");
                poly.verts.push_back(uint16_t(value));
            }
            if (poly.verts.size() < 3 || poly.verts.size() > 6)
                return fail("a polygon has 3 to 6 vertices");
            tile->polys.push_back(poly);
            continue;
        }
        if (keyword == "link")
        {
            NavTileSource::OffMeshLink link;
            if (!ReadFloats(in, link.start, 3) || !ReadFloats(in, link.end, 3))
                return fail("'link' needs a start and an end point");
            std::string word;
            while (in >> word)
            {
                long value = 0;
                if (word == "oneway")
                    link.bidirectional = false;
                else if (word == "radius" && ReadFloat(in, link.radius))
                    continue;
                else if (word == "area" && ReadInt(in, value) && value >= 0 && value <= 63)
                    link.area = uint8_t(value);
                else if (word == "type" && ReadInt(in, value) && value >= 0 && value <= 0xffff)
                    link.linkType = uint16_t(value);
                else if (word == "user" && ReadInt(in, value) && value >= 0)
                    link.userId = uint32_t(value);
                else
                    return fail("bad link setting near '" + word + "'");
            }
            tile->offMeshLinks.push_back(link);
            continue;
        }
        // The two switches take one word each, and leaving the line out keeps the default, so
        // 'bvtree on' is an error. 'links' takes 0 to 1048575.
        if (keyword == "bvtree" || keyword == "detail" || keyword == "links")
        {
            std::string word;
            long value = 0;
            if (keyword == "bvtree" && in >> word && word == "off")
                tile->boundsTree = false;
            else if (keyword == "detail" && in >> word && word == "polygon")
                tile->detailFromPolygon = true;
            else if (keyword == "links" && ReadInt(in, value) && value >= 0 && value < 1 << 20)
                tile->linkCapacity = int(value);
            else
                return fail("bad '" + keyword + "' setting");
            continue;
        }
        return fail("unknown keyword '" + keyword + "'");
    }
    if (tile != nullptr)
        return fail("the last tile has no 'end'");
    // Can be tested only once all tiles are read: with 'maxtiles 4' a fifth tile is parsed like
    // the others and refused here.
    if (description.tiles.size() > size_t(description.params.maxTiles))
        return fail("more tiles than 'maxtiles'");
    // A set of no tiles loads, and no agent can walk on it.
    if (description.tiles.empty())
        return fail("the description has no tile");
    return true;
}

std::vector<unsigned char> BuildTileSetFromDescription(NavMeshDescription& description)
{
    std::vector<NavTileSetEntry> entries;
    for (size_t i = 0; i < description.tiles.size(); ++i)
    {
        NavTileBounds(description.params, description.tiles[i]);
        NavTileSetEntry entry;
        // The index is the tile's place in the text, so moving tile blocks around changes their
        // references.
        entry.ref = NavTileSetRef(description.params, int(i));
        entry.data = WriteNavTile(description.tiles[i]);
        entries.push_back(std::move(entry));
    }
    return WriteNavTileSet(description.params, entries);
}
