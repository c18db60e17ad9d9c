// primitivemeshes: the geometry of the built-in primitive meshes as content records.
//   primitivemeshes                 prints the records
//   primitivemeshes --check FILE    exits 1 unless FILE holds exactly these records between its
//                                   "# primitive meshes begin" and "# primitive meshes end" lines
// The meshes are built with the engine's own mesh operations, so their vertex layout is the one
// the player reads; the content builder writes them into the built-in resources file.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Host/app/AtomicFile.h"
#include "Runtime/core/memory/MemoryManager.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Tools/ToolConsole.h"
#include "Tools/ToolUsage.h"

namespace
{
const float kPi = 3.14159265358979323846F;

struct Geometry
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uvs;
    std::vector<Vector4f> tangents;
    std::vector<uint32_t> triangles;

    uint32_t Add(const Vector3f& p, const Vector3f& n, const Vector2f& uv, const Vector4f& t)
    {
        positions.push_back(p);
        normals.push_back(n);
        uvs.push_back(uv);
        tangents.push_back(t);
        return uint32_t(positions.size() - 1);
    }
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
    {
        triangles.insert(triangles.end(), {a, b, c, a, c, d});
    }
};

Geometry MakeCube()
{
    Geometry g;
    struct Face
    {
        Vector3f normal, right, up;
    };
    const Face faces[6] = {
        {Vector3f(0, 0, 1), Vector3f(-1, 0, 0), Vector3f(0, 1, 0)},
        {Vector3f(0, 0, -1), Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
        {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 1, 0)},
        {Vector3f(-1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0)},
        {Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1)},
        {Vector3f(0, -1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, -1)},
    };
    for (const Face& f : faces)
    {
        const Vector4f tangent(f.right.x, f.right.y, f.right.z, -1);
        uint32_t corners[4];
        const float su[4] = {-1, 1, 1, -1};
        const float sv[4] = {-1, -1, 1, 1};
        for (int k = 0; k < 4; ++k)
            corners[k] = g.Add((f.normal + f.right * su[k] + f.up * sv[k]) * 0.5F, f.normal,
                               Vector2f((su[k] + 1) * 0.5F, (sv[k] + 1) * 0.5F), tangent);
        g.Quad(corners[0], corners[3], corners[2], corners[1]);
    }
    return g;
}

// A grid in the xz plane facing +y.
Geometry MakeGrid(int cells, float size)
{
    Geometry g;
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
        {
            const float u = float(x) / float(cells), v = float(z) / float(cells);
            g.Add(Vector3f((0.5F - u) * size, 0, (0.5F - v) * size), Vector3f(0, 1, 0), Vector2f(u, v),
                  Vector4f(-1, 0, 0, -1));
        }
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x)
        {
            const uint32_t a = uint32_t(z * (cells + 1) + x);
            g.Quad(a, a + 1, a + uint32_t(cells) + 2, a + uint32_t(cells) + 1);
        }
    return g;
}

Geometry MakeQuad()
{
    Geometry g;
    const Vector3f n(0, 0, -1);
    const Vector4f t(1, 0, 0, -1);
    g.Add(Vector3f(-0.5F, -0.5F, 0), n, Vector2f(0, 0), t);
    g.Add(Vector3f(0.5F, -0.5F, 0), n, Vector2f(1, 0), t);
    g.Add(Vector3f(0.5F, 0.5F, 0), n, Vector2f(1, 1), t);
    g.Add(Vector3f(-0.5F, 0.5F, 0), n, Vector2f(0, 1), t);
    g.triangles = {0, 3, 2, 0, 2, 1};
    return g;
}

// A surface of revolution about y: rings from the bottom to the top, each (radius, height,
// normal's radial and y part), with a seam column duplicated for the texture.
struct Ring
{
    float radius, y, nr, ny, v;
};

void AddRevolution(Geometry& g, const std::vector<Ring>& rings, int segments)
{
    const uint32_t base = uint32_t(g.positions.size());
    for (const Ring& ring : rings)
        for (int s = 0; s <= segments; ++s)
        {
            const float u = float(s) / float(segments);
            const float angle = u * 2.0F * kPi;
            const float c = std::cos(angle), sn = std::sin(angle);
            g.Add(Vector3f(c * ring.radius, ring.y, sn * ring.radius),
                  Vector3f(c * ring.nr, ring.ny, sn * ring.nr), Vector2f(u, ring.v), Vector4f(-sn, 0, c, -1));
        }
    const uint32_t columns = uint32_t(segments) + 1;
    for (uint32_t r = 0; r + 1 < rings.size(); ++r)
        for (uint32_t s = 0; s < uint32_t(segments); ++s)
        {
            const uint32_t a = base + r * columns + s;
            g.Quad(a, a + columns, a + columns + 1, a + 1);
        }
}

void AddCap(Geometry& g, float y, float radius, int segments, bool up)
{
    const Vector3f n(0, up ? 1.0F : -1.0F, 0);
    const uint32_t centre = g.Add(Vector3f(0, y, 0), n, Vector2f(0.5F, 0.5F), Vector4f(1, 0, 0, -1));
    for (int s = 0; s <= segments; ++s)
    {
        const float angle = float(s) / float(segments) * 2.0F * kPi;
        const float c = std::cos(angle), sn = std::sin(angle);
        g.Add(Vector3f(c * radius, y, sn * radius), n, Vector2f(0.5F + c * 0.5F, 0.5F + sn * 0.5F),
              Vector4f(1, 0, 0, -1));
    }
    for (int s = 0; s < segments; ++s)
    {
        const uint32_t a = centre + 1 + uint32_t(s);
        if (up)
            g.triangles.insert(g.triangles.end(), {centre, a + 1, a});
        else
            g.triangles.insert(g.triangles.end(), {centre, a, a + 1});
    }
}

Geometry MakeSphere(int segments, int stacks)
{
    Geometry g;
    std::vector<Ring> rings;
    for (int k = 0; k <= stacks; ++k)
    {
        const float phi = -0.5F * kPi + kPi * float(k) / float(stacks);
        rings.push_back({0.5F * std::cos(phi), 0.5F * std::sin(phi), std::cos(phi), std::sin(phi),
                         float(k) / float(stacks)});
    }
    AddRevolution(g, rings, segments);
    return g;
}

Geometry MakeCylinder(int segments)
{
    Geometry g;
    AddRevolution(g, {{0.5F, -1, 1, 0, 0}, {0.5F, 1, 1, 0, 1}}, segments);
    AddCap(g, 1, 0.5F, segments, true);
    AddCap(g, -1, 0.5F, segments, false);
    return g;
}

Geometry MakeCapsule(int segments, int hemisphereRings)
{
    Geometry g;
    std::vector<Ring> rings;
    for (int k = 0; k <= hemisphereRings; ++k)
    {
        const float phi = -0.5F * kPi + 0.5F * kPi * float(k) / float(hemisphereRings);
        rings.push_back(
            {0.5F * std::cos(phi), -0.5F + 0.5F * std::sin(phi), std::cos(phi), std::sin(phi), 0});
    }
    for (int k = 0; k <= hemisphereRings; ++k)
    {
        const float phi = 0.5F * kPi * float(k) / float(hemisphereRings);
        rings.push_back({0.5F * std::cos(phi), 0.5F + 0.5F * std::sin(phi), std::cos(phi), std::sin(phi), 0});
    }
    for (size_t k = 0; k < rings.size(); ++k)
        rings[k].v = (rings[k].y + 1.0F) * 0.5F;
    AddRevolution(g, rings, segments);
    return g;
}

void AppendBytes(std::ostringstream& out, const uint8_t* bytes, size_t count, const char* indent)
{
    out << "[";
    for (size_t i = 0; i < count; ++i)
    {
        if (i != 0)
            out << (i % 32 == 0 ? "," : ", ");
        if (i % 32 == 0)
            out << "\n" << indent;
        out << unsigned(bytes[i]);
    }
    out << "]";
}

// ---- The pre-pass light volumes: positions only matter, each face's normal is its own.

// Flat-shaded: three vertices per triangle.
Geometry FlatGeometry(const std::vector<Vector3f>& corners, const std::vector<uint32_t>& triangles)
{
    Geometry g;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const Vector3f a = corners[triangles[t]], b = corners[triangles[t + 1]],
                       c = corners[triangles[t + 2]];
        Vector3f n = Cross(b - a, c - a);
        n = n * (1.0F / Magnitude(n));
        const uint32_t first = g.Add(a, n, Vector2f(0, 0), Vector4f(1, 0, 0, 1));
        g.Add(b, n, Vector2f(1, 0), Vector4f(1, 0, 0, 1));
        g.Add(c, n, Vector2f(0, 1), Vector4f(1, 0, 0, 1));
        g.triangles.insert(g.triangles.end(), {first, first + 1, first + 2});
    }
    return g;
}

// Scaled so that every face plane lies at distance 1 or more: the solid encloses the unit sphere.
void CircumscribeUnitSphere(std::vector<Vector3f>& corners, const std::vector<uint32_t>& triangles)
{
    float nearest = 1e30F;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const Vector3f a = corners[triangles[t]], b = corners[triangles[t + 1]],
                       c = corners[triangles[t + 2]];
        Vector3f n = Cross(b - a, c - a);
        n = n * (1.0F / Magnitude(n));
        nearest = std::min(nearest, std::fabs(Dot(n, a)));
    }
    const float scale = 1.0F / nearest * 1.0001F;
    for (Vector3f& corner : corners)
        corner = corner * scale;
}

void Icosahedron(std::vector<Vector3f>& corners, std::vector<uint32_t>& triangles)
{
    const float t = (1.0F + std::sqrt(5.0F)) * 0.5F;
    const float v[12][3] = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                            {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (const float* p : v)
    {
        const Vector3f q(p[0], p[1], p[2]);
        corners.push_back(q * (1.0F / Magnitude(q)));
    }
    triangles = {0, 11, 5,  0, 5,  1, 0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
                 4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3,  9,  4, 3,  4,  2, 3, 2, 6, 3,
                 6, 8,  3,  8, 9,  4, 9, 5, 2, 4, 11, 6,  2, 10, 8,  6, 7, 9, 8, 1};
}

Geometry MakeIcosahedron()
{
    std::vector<Vector3f> corners;
    std::vector<uint32_t> triangles;
    Icosahedron(corners, triangles);
    CircumscribeUnitSphere(corners, triangles);
    return FlatGeometry(corners, triangles);
}

// The icosahedron with each triangle split into four, twice, on the unit sphere.
Geometry MakeIcosphere()
{
    std::vector<Vector3f> corners;
    std::vector<uint32_t> triangles;
    Icosahedron(corners, triangles);
    for (int level = 0; level < 2; ++level)
    {
        std::vector<uint32_t> finer;
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        {
            const uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
            auto middle = [&corners](uint32_t i, uint32_t j)
            {
                const Vector3f m = (corners[i] + corners[j]) * 0.5F;
                corners.push_back(m * (1.0F / Magnitude(m)));
                return uint32_t(corners.size() - 1);
            };
            const uint32_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
            finer.insert(finer.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        triangles.swap(finer);
    }
    CircumscribeUnitSphere(corners, triangles);
    return FlatGeometry(corners, triangles);
}

// Apex at the origin, base corners (±1, ±1, 1): the spot light's cone along +z.
Geometry MakePyramid()
{
    const std::vector<Vector3f> corners = {Vector3f(0, 0, 0), Vector3f(-1, -1, 1), Vector3f(1, -1, 1),
                                           Vector3f(1, 1, 1), Vector3f(-1, 1, 1)};
    const std::vector<uint32_t> triangles = {0, 2, 1, 0, 3, 2, 0, 4, 3, 0, 1, 4, 1, 2, 3, 1, 3, 4};
    return FlatGeometry(corners, triangles);
}

std::string FormatFloat(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.9g", double(value));
    return text;
}

std::string FormatVector(const Vector3f& v)
{
    return "{ x = " + FormatFloat(v.x) + ", y = " + FormatFloat(v.y) + ", z = " + FormatFloat(v.z) + " }";
}

std::string FormatAABB(const AABB& box)
{
    return "{ m_Center = " + FormatVector(box.m_Center) + ", m_Extent = " + FormatVector(box.m_Extent) + " }";
}

std::string MeshRecord(int localID, const char* name, const Geometry& g)
{
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(kClassIDMesh));
    const uint32_t n = uint32_t(g.positions.size());
    mesh->SetVertices(g.positions.data(), n);
    mesh->SetNormals(g.normals.data(), n);
    mesh->SetUV(0, g.uvs.data(), n);
    mesh->SetTangents(g.tangents.data(), n);
    mesh->SetTriangles(g.triangles.data(), uint32_t(g.triangles.size()), 0);
    mesh->RecalculateBounds();

    const VertexData& data = mesh->GetVertexData();
    const SubMesh& submesh = mesh->GetSubMeshFast(0);
    std::ostringstream out;
    out << "Mesh " << localID << " {\n";
    out << "    m_Name = \"" << name << "\"\n";
    out << "    m_SubMeshes = [{ firstByte = 0, indexCount = " << submesh.indexCount
        << ", topology = 0, firstVertex = " << submesh.firstVertex
        << ", vertexCount = " << submesh.vertexCount
        << ",\n                     localAABB = " << FormatAABB(submesh.localAABB) << " }]\n";
    out << "    m_IndexBuffer = ";
    AppendBytes(out, mesh->GetIndexBuffer().Data(), mesh->GetIndexBuffer().Size(), "        ");
    out << "\n    m_VertexData = {\n";
    out << "        m_CurrentChannels = " << data.GetChannelMask() << "\n";
    out << "        m_VertexCount = " << data.GetVertexCount() << "\n";
    out << "        m_Channels = [";
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& channel = data.GetChannel(c);
        out << (c == 0 ? "" : ",\n                      ") << "{ stream = " << unsigned(channel.stream)
            << ", offset = " << unsigned(channel.offset) << ", format = " << unsigned(channel.format)
            << ", dimension = " << unsigned(channel.dimension) << " }";
    }
    out << "]\n        m_Streams = [";
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& stream = data.GetStream(s);
        out << (s == 0 ? "" : ",\n                     ") << "{ channelMask = " << stream.channelMask
            << ", offset = " << stream.offset << ", stride = " << unsigned(stream.stride)
            << ", dividerOp = 0, frequency = 0 }";
    }
    out << "]\n        m_DataSize = ";
    AppendBytes(out, data.GetDataPtr(), data.GetDataSize(), "            ");
    out << "\n    }\n";
    out << "    m_LocalAABB = " << FormatAABB(mesh->GetLocalAABB()) << "\n";
    out << "}\n";
    DeleteObject(mesh);
    return out.str();
}

std::string AllRecords()
{
    std::string text;
    text += MeshRecord(10202, "Cube.fbx", MakeCube());
    text += MeshRecord(10206, "New-Cylinder.fbx", MakeCylinder(20));
    text += MeshRecord(10207, "New-Sphere.fbx", MakeSphere(20, 12));
    text += MeshRecord(10208, "New-Capsule.fbx", MakeCapsule(20, 5));
    text += MeshRecord(10209, "New-Plane.fbx", MakeGrid(10, 10.0F));
    text += MeshRecord(10210, "Quad.fbx", MakeQuad());
    text += MeshRecord(10211, "icosphere.fbx", MakeIcosphere());
    text += MeshRecord(10212, "icosahedron.fbx", MakeIcosahedron());
    text += MeshRecord(10213, "pyramid.fbx", MakePyramid());
    return text;
}

const char kBegin[] = "# primitive meshes begin (made by Tools/primitivemeshes; do not edit)\n";
const char kEnd[] = "# primitive meshes end\n";
} // namespace

const char kUsage[] = "usage: primitivemeshes [--check FILE]\n";

int main(int argc, char** argv)
{
    if (tool_usage::Help(argc, argv, kUsage))
        return 0;
    tool_output::EngineLinesToStandardError();
    RecordMainThreadID();
    GetMemoryManager().ThreadInitialize(0);
    RegisterMeshClasses();
    RegisterAllClassCallbacks();
    Object::RegisterAllClasses();
    const std::string records = std::string(kBegin) + AllRecords() + kEnd;
    if (argc == 1)
    {
        std::fputs(records.c_str(), stdout);
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--check" && tool_usage::IsPath(argv[2]))
    {
        std::string text;
        std::string reason;
        if (!ReadWholeFile(argv[2], &text, &reason))
        {
            std::fprintf(stderr, "primitivemeshes: %s\n", reason.c_str());
            return 1;
        }
        const size_t begin = text.find(kBegin);
        const size_t end = text.find(kEnd);
        if (begin == std::string::npos || end == std::string::npos ||
            text.compare(begin, end + std::strlen(kEnd) - begin, records) != 0)
        {
            std::fprintf(stderr, "%s: the primitive mesh records differ from what primitivemeshes makes\n",
                         argv[2]);
            return 1;
        }
        return 0;
    }
    if (std::string(argv[1]) != "--check")
        return tool_usage::Wrong(kUsage, tool_usage::Unexpected(argv[1]));
    return tool_usage::Wrong(kUsage,
                             argc == 2  ? tool_usage::Missing("the file after --check")
                             : argc > 3 ? tool_usage::Unexpected(argv[3])
                                        : tool_usage::BadValue("--check", argv[2], tool_usage::kPathAllowed));
}
