#pragma once
// The geometry of carving: an editable copy of a tile's ground polygons, from which convex
// obstacle hulls are subtracted; the pieces are merged back into convex polygons of at most six
// vertices, welded on a 0.01 grid, cleaned of slivers and linked to their neighbours again. All
// work is in the x-z plane with heights carried along, relative to the tile's centre.
#include <cstdint>
#include <vector>

struct CarvePoint
{
    float x, y, z;
};

struct CarvePolygon
{
    static const int kMaxVerts = 6;
    uint16_t neighbours[kMaxVerts]; // 0 none, else neighbour index + 1
    uint16_t verts[kMaxVerts];
    int vertCount;
    int carved; // 1 for a polygon made by carving
};

struct CarveMesh
{
    std::vector<CarvePolygon> polygons;
    std::vector<CarvePoint> vertices; // every one on the 0.01 grid
    std::vector<int> sourceIndexes;   // per polygon: the tile polygon it came from
};

// A point is inside when a x + b y + c z + d <= 0 for every plane.
struct CarvePlane
{
    float a, b, c, d;
};
typedef std::vector<CarvePlane> CarveHull;
typedef std::vector<CarvePoint> CarvePoints;

float quantize(float v);
// Appends the point quantized, without welding.
void addCarveVertex(CarveMesh& mesh, const CarvePoint& point);
void addCarvePolygon(CarveMesh& mesh, const uint16_t* verts, int vertCount, int sourceIndex);
int weldVertex(CarveMesh& mesh, const CarvePoint& point);
// True for at least three points wound positively with an area that is not a sliver.
bool isNondegenerate(const CarvePoint* points, int count);
void clipPolygonByPlanes(CarvePoints& out, const CarvePoints& polygon, const CarveHull& hull);
// The part of the polygon outside its clipped region, as triangles.
void subtractConvex(std::vector<CarvePoints>& pieces, const CarvePoints& polygon, const CarvePoints& clipped);
bool mergeTwo(CarvePoints& out, const CarvePoints& a, const CarvePoints& b);
void mergePieces(std::vector<CarvePoints>& pieces);
// True when at least one polygon was cut.
bool carvePolygons(CarveMesh& mesh, const std::vector<CarveHull>& hulls);
// Removes degenerate polygons and rebuilds the neighbour codes inside the mesh.
void cleanCarveMesh(CarveMesh& mesh);
