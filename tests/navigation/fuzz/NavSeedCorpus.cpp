// nav_tile_set_seed_corpus OUT_DIR SAMPLE.txt
// Writes the fuzz seeds: the content sample's tile set, a grid of tiles with stored off-mesh links
// across their borders, stacked layers, tiles searched linearly or with surfaces from their
// polygons, a lone tile block, and the same sets cut short or with a count raised.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Tools/navmesh/NavMeshDescription.h"

namespace
{
// Builds a fixed list of named byte buffers in memory and then writes each one to a file in the
// output directory. Grid makes flat tiles, Link adds connections to them, and Set packs tiles into
// one buffer with their list position as the slot. The damaged seeds are copies of an earlier
// sound one, so the order in which main fills the list matters. The first file that cannot be
// written ends the run with exit code 1, and files already written stay.
bool Write(const std::string& dir, const std::string& name, const std::vector<unsigned char>& bytes)
{
    const std::string path = dir + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// Makes n by n squares over one tile, all at height y; n must be above zero because it divides the
// tile size. The last row and column land on the next tile's origin, so neighbouring tiles share
// border positions.
NavTileSource Grid(const dtMeshParams& params, int tx, int ty, int layer, int n, float y)
{
    NavTileSource tile;
    tile.x = tx, tile.y = ty, tile.layer = layer;
    const float x0 = params.origin[0] + float(tx) * params.tileWidth;
    const float z0 = params.origin[2] + float(ty) * params.tileHeight;
    for (int j = 0; j <= n; ++j)
    {
        for (int i = 0; i <= n; ++i)
        {
            tile.verts.push_back(x0 + params.tileWidth * float(i) / float(n));
            tile.verts.push_back(y);
            tile.verts.push_back(z0 + params.tileHeight * float(j) / float(n));
        }
    }
    for (int j = 0; j < n; ++j)
    {
        for (int i = 0; i < n; ++i)
        {
            NavTileSource::Polygon poly;
            const int a = j * (n + 1) + i;
            // A row holds n + 1 vertices, so a + n + 1 is the vertex one row on. With n = 3, i = 1
            // and j = 2, a is 9 and the square is 9, 13, 14, 10.
            poly.verts = {uint16_t(a), uint16_t(a + n + 1), uint16_t(a + n + 2), uint16_t(a + 1)};
            poly.area = uint8_t((i + j) % 3);
            tile.polys.push_back(poly);
        }
    }
    NavTileBounds(params, tile);
    return tile;
}

// Sets no heights, so a caller whose surface is not at the default height must fill in start[1] or
// end[1] itself.
NavTileSource::OffMeshLink Link(float sx, float sz, float ex, float ez, bool both)
{
    NavTileSource::OffMeshLink link;
    link.start[0] = sx, link.start[2] = sz;
    link.end[0] = ex, link.end[2] = ez;
    link.bidirectional = both;
    return link;
}

std::vector<unsigned char> Set(const dtMeshParams& params, std::vector<NavTileSource> tiles)
{
    std::vector<NavTileSetEntry> entries;
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        NavTileSetEntry entry;
        entry.ref = NavTileSetRef(params, int(i));
        entry.data = WriteNavTile(tiles[i]);
        entries.push_back(entry);
    }
    return WriteNavTileSet(params, entries);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: nav_tile_set_seed_corpus OUT_DIR SAMPLE.txt\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::ifstream in(argv[2]);
    std::stringstream text;
    text << in.rdbuf();
    NavMeshDescription description;
    std::string error;
    // A sample that cannot be opened is not caught before this point; it reaches the parser as
    // empty text.
    if (!ParseNavMeshDescription(text.str(), argv[2], description, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::vector<std::pair<std::string, std::vector<unsigned char>>> seeds;
    seeds.emplace_back("sample.mset", BuildTileSetFromDescription(description));

    const dtMeshParams params = {{-5.0F, 0.0F, -5.0F}, 10.0F, 10.0F, 8, 64};
    std::vector<NavTileSource> grid;
    for (int ty = 0; ty < 2; ++ty)
    {
        for (int tx = 0; tx < 2; ++tx)
            grid.push_back(Grid(params, tx, ty, 0, 3, float(tx) * 0.3F));
    }
    // Tile (0, 0) covers -5 to 5 on both axes, so this link crosses the border at x = 5, while the
    // next one stays inside the tile.
    grid[0].offMeshLinks.push_back(Link(3.0F, 0.0F, 6.0F, 2.0F, true));
    grid[0].offMeshLinks.push_back(Link(-3.0F, -3.0F, 3.0F, 3.0F, false));
    // Tiles are stored row by row, so grid[1] is tile (1, 0), and this link crosses z = 5 into
    // grid[3].
    grid[1].offMeshLinks.push_back(Link(12.0F, 0.0F, 12.0F, 8.0F, true));
    grid[3].detailFromPolygon = true;
    grid[2].boundsTree = false;
    seeds.emplace_back("grid.mset", Set(params, grid));

    std::vector<NavTileSource> stacked = {Grid(params, 0, 0, 0, 2, 0.0F), Grid(params, 0, 0, 1, 2, 3.0F)};
    stacked[1].offMeshLinks.push_back(Link(1.0F, 1.0F, 2.0F, 2.0F, true));
    // The upper layer lies at height 3, so the start is raised onto it.
    stacked[1].offMeshLinks.back().start[1] = 3.0F;
    seeds.emplace_back("stacked.mset", Set(params, stacked));
    seeds.emplace_back("empty.mset", WriteNavTileSet(params, {}));
    seeds.emplace_back("tile.dnav", WriteNavTile(grid[0]));

    // Index 1 is grid.mset, so a seed added before it would change what gets damaged. It is copied
    // because emplace_back may move the list's elements.
    const std::vector<unsigned char> full = seeds[1].second;
    std::vector<unsigned char> cut(full.begin(), full.begin() + full.size() / 2);
    seeds.emplace_back("grid-cut.mset", cut);
    std::vector<unsigned char> raised = full;
    // Skips the set header, the entry head and 24 bytes of tile header to reach the low byte of
    // the polygon count. Nine squares and two links make 11, which becomes 51.
    raised[40 + 8 + 24] += 40; // the first tile claims more polygons than it holds
    seeds.emplace_back("grid-raised.mset", raised);

    for (const auto& seed : seeds)
    {
        if (!Write(dir, seed.first, seed.second))
        {
            std::fprintf(stderr, "cannot write %s/%s\n", dir.c_str(), seed.first.c_str());
            return 1;
        }
    }
    return 0;
}
