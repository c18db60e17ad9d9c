#pragma once
// The text description of a navigation mesh that Tools/navmesh builds from:
//   mesh origin X Y Z tile W H maxtiles N maxpolys N
//   tile X Y [layer L]
//     agent height H radius R climb C
//     vertex X Y Z
//     polygon I J K ... [area A]
//     link SX SY SZ EX EY EZ [radius R] [oneway] [area A] [type T] [user U]
//     bvtree off | detail polygon | links N
//   end
// '#' starts a comment; one keyword per line.
#include <string>
#include <vector>

#include "Tools/navmesh/NavMeshWriter.h"

struct NavMeshDescription
{
    dtMeshParams params = {{0.0F, 0.0F, 0.0F}, 10.0F, 10.0F, 1, 256};
    std::vector<NavTileSource> tiles;
};

// False with "file:line: reason" in error on a malformed description.
bool ParseNavMeshDescription(const std::string& text, const std::string& fileName,
                             NavMeshDescription& description, std::string& error);
// The tile set of a parsed description: tile i in slot i with salt 1.
std::vector<unsigned char> BuildTileSetFromDescription(NavMeshDescription& description);
