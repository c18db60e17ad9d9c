// Cloths over Bullet soft bodies. Bullet integrates the nodes and solves the stretching and
// bending links; each cloth is stepped on its own, outside Bullet's worlds, so cloths of
// different scenes share nothing and may step on different threads. Our layer does the rest:
// collisions with the scene's convex shapes, attachments to shapes, the skinned constraints
// (each node held within its max distance of its constraint position) and tearing (a link
// stretched past the tear factor splits a node of one of its triangles).
#include <algorithm>
#include <cmath>
#include <cstring>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletSoftBody/btSoftBody.h>

#include "Host/physicskit/KitInternal.h"

namespace physicskit
{
// Copies a cooked mesh into world-space Bullet nodes, links and faces, steps them, and writes the
// result to the buffers named in the cloth's descriptor. ClothData is the state that NxCloth,
// NxScene and the mesh writer share. Setters mostly store values in the descriptor, and BeforeStep
// turns these and the flags into Bullet settings. StepCloths then runs Bullet's three stages, and
// AfterStep corrects the nodes, tears links, decides on sleep and publishes. Node indices are the
// common key: triangles, parents, attachments and constraint arrays refer to nodes by index, so
// nodes are appended and not removed.
struct ClothData
{
    // The body keeps a pointer to this, so a gravity written here reaches the next step, and this
    // struct must stay in place for as long as the body lives.
    btSoftBodyWorldInfo info;
    btSoftBody* body = nullptr;
    // Belongs to the body, which frees it. It is separate from the body's first material so that
    // bending and stretching stiffness can differ.
    btSoftBody::Material* bending = nullptr;
    // Three node indices a triangle. Starts as a copy of the mesh's list; tearing rewrites this
    // copy, so other cloths on the same mesh keep theirs whole.
    std::vector<uint32_t> triangles;
    // Parent of every vertex beyond the cooked ones (made by tearing).
    std::vector<uint32_t> parents;
    // Vertex count before any tearing. Vertex cookedVertices + i is the one whose parent is
    // parents[i].
    uint32_t cookedVertices = 0;
    std::vector<btVector3> constrainPositions;
    std::vector<btVector3> constrainNormals;
    std::vector<float> coefficients; // four per vertex
    // A node held by a shape. Its mass in the body is zero while it is held, so the mass to give
    // back on release is kept here.
    struct Attachment
    {
        // Not owned: the entry must go before the shape does (ForgetClothAttachments).
        const NxShape* shape;
        int node;
        btVector3 local; // in the shape's actor frame
        uint32_t flags;
        float mass;
    };
    std::vector<Attachment> attachments;
    bool sleeping = false;
    float wakeCounter = 0.4F;
};

namespace
{
const uint32_t kClothMeshMagic = 0x48544c43u; // "CLTH"
// Compared squared with the squared node speeds, so 0.05 means a threshold of 0.0025 there.
const float kSleepSpeed = 0.05F;

// The stride is in bytes and may be larger than three floats, so positions can be read straight
// out of a wider vertex layout.
btVector3 ReadVector(const void* base, uint32_t stride, uint32_t index)
{
    const float* p =
        reinterpret_cast<const float*>(static_cast<const uint8_t*>(base) + size_t(stride) * index);
    return btVector3(p[0], p[1], p[2]);
}

void WriteVector(void* base, uint32_t stride, uint32_t index, const btVector3& v)
{
    float* p = reinterpret_cast<float*>(static_cast<uint8_t*>(base) + size_t(stride) * index);
    p[0] = v.x();
    p[1] = v.y();
    p[2] = v.z();
}

// The stride here runs from one index to the next, unlike the cooking input, where it runs from
// one triangle to the next.
void WriteIndex(const NxMeshData& data, void* base, uint32_t stride, uint32_t index, uint32_t value)
{
    uint8_t* p = static_cast<uint8_t*>(base) + size_t(stride) * index;
    if (data.flags & 1) // 16-bit
    {
        const uint16_t v = uint16_t(value);
        std::memcpy(p, &v, 2);
    }
    else
        std::memcpy(p, &value, 4);
}

// Holds only for a pointer into the body's current node array.
int NodeIndex(const btSoftBody& body, const btSoftBody::Node* node)
{
    return int(node - &body.m_nodes[0]);
}

// The convex children of the scene's actors that a cloth may touch.
struct Obstacle
{
    const NxShape* shape;
    btTransform pose;
    // World bounds without the cloth's thickness; users of the box add that themselves.
    btVector3 lo, hi;
};

// Signed distance from the shape's surface, and the outward normal at the nearest surface point.
float SurfaceDistance(const btVector3& point, const btConvexShape* shape, const btTransform& pose,
                      btVector3& normal)
{
    btGjkEpaSolver2::sResults results;
    const float distance = btGjkEpaSolver2::SignedDistance(point, 0.0F, shape, pose, results);
    normal = distance >= 0.0F ? point - results.witnesses[1] : results.witnesses[1] - point;
    // Points closer than about 1e-6 give a difference too short to hold a direction, so the
    // solver's own normal stands in.
    if (normal.length2() < 1e-12F)
        normal = results.normal;
    return distance;
}

// Walks all the scene's actors and keeps the shapes whose world box meets [lo, hi]. The result
// holds raw shape pointers and poses as they are now, so it serves one step and is not kept.
std::vector<Obstacle> GatherObstacles(NxScene& scene, const btVector3& lo, const btVector3& hi,
                                      uint16_t group)
{
    std::vector<Obstacle> obstacles;
    NxActor** actors = scene.getActors();
    for (uint32_t a = 0; a < scene.getNbActors(); ++a)
        for (uint32_t i = 0; i < actors[a]->getNbShapes(); ++i)
        {
            const NxShape& shape = *actors[a]->getShapes()[i];
            // Triggers do not push, and the group table can switch a pair off. The convex test is
            // also what makes the later cast to btConvexShape valid.
            if ((shape.getFlags() & NX_TRIGGER_ENABLE) != 0 || !shape.getBulletShape()->isConvex() ||
                !scene.getGroupCollisionFlag(group, shape.getGroup()))
                continue;
            Obstacle o{&shape, ChildWorldTransform(shape), btVector3(), btVector3()};
            shape.getBulletShape()->getAabb(o.pose, o.lo, o.hi);
            if (TestAabbAgainstAabb2(lo, hi, o.lo, o.hi))
                obstacles.push_back(o);
        }
    return obstacles;
}
} // namespace

// ---- cooking ----------------------------------------------------------------------------------

} // namespace physicskit

// Writes magic, flags, the two counts, three floats a vertex and three 32-bit indices a triangle.
// createClothMesh reads the same order, so a change to one needs the same change to the other.
bool NxCookClothMesh(const NxClothMeshDesc& desc, NxStream& stream)
{
    if (!desc.isValid() || desc.numVertices == 0 || desc.numTriangles == 0 || desc.numVertices > 65535)
        return false;
    stream.storeDword(physicskit::kClothMeshMagic);
    stream.storeDword(desc.flags);
    stream.storeDword(desc.numVertices);
    stream.storeDword(desc.numTriangles);
    for (uint32_t i = 0; i < desc.numVertices; ++i)
    {
        const float* p = reinterpret_cast<const float*>(static_cast<const uint8_t*>(desc.points) +
                                                        size_t(desc.pointStrideBytes) * i);
        stream.storeFloat(p[0]).storeFloat(p[1]).storeFloat(p[2]);
    }
    // t counts corners: t = 7 is corner 1 of triangle 2, so 16-bit indices are read at two strides
    // plus 2 bytes. memcpy is used because the source need not be aligned.
    for (uint32_t t = 0; t < desc.numTriangles * 3; ++t)
    {
        const uint8_t* base =
            static_cast<const uint8_t*>(desc.triangles) + size_t(desc.triangleStrideBytes) * (t / 3);
        uint32_t index = 0;
        if (desc.flags & NX_MF_16_BIT_INDICES)
        {
            uint16_t v;
            std::memcpy(&v, base + (t % 3) * 2, 2);
            index = v;
        }
        else
            std::memcpy(&index, base + (t % 3) * 4, 4);
        // By now the header, the points and perhaps some indices are in the stream, so after a
        // false return its contents are incomplete.
        if (index >= desc.numVertices)
            return false;
        stream.storeDword(index);
    }
    return true;
}

namespace physicskit
{
// Returns null on a wrong magic, a count out of bounds or an index past the vertices. The mesh is
// entered in m_ClothMeshes after the last check, so a rejected one is simply deleted.
NxClothMesh* NxPhysicsSDK::createClothMesh(const NxStream& stream)
{
    if (stream.readDword() != kClothMeshMagic)
        return nullptr;
    const uint32_t flags = stream.readDword();
    const uint32_t vertices = stream.readDword();
    const uint32_t triangles = stream.readDword();
    // Counts come from the stream: bounded before anything is sized from them.
    if (vertices == 0 || vertices > 65535 || triangles == 0 || triangles > 4u * 65535u)
        return nullptr;
    NxClothMesh* mesh = new NxClothMesh();
    mesh->m_Tearable = (flags & NX_CLOTH_MESH_TEARABLE) != 0;
    mesh->m_Points.resize(size_t(vertices) * 3);
    for (float& value : mesh->m_Points)
        value = stream.readFloat();
    mesh->m_Triangles.resize(size_t(triangles) * 3);
    for (uint32_t& index : mesh->m_Triangles)
    {
        index = stream.readDword();
        // The cloth code indexes nodes with these values without checking again, so the range has
        // to hold from here on.
        if (index >= vertices)
        {
            delete mesh;
            return nullptr;
        }
    }
    m_ClothMeshes.insert(mesh);
    return mesh;
}

void NxPhysicsSDK::releaseClothMesh(NxClothMesh& mesh)
{
    // A mesh still in use goes with its last cloth.
    if (mesh.m_References > 0)
    {
        // The top bit marks the mesh as released while the low bits go on counting cloths. With
        // two cloths the count goes 0x80000002, 0x80000001, 0x80000000, and at the last value
        // releaseCloth deletes the mesh.
        mesh.m_References |= 0x80000000u;
        return;
    }
    if (m_ClothMeshes.erase(&mesh) != 0)
        delete &mesh;
}

// ---- the cloth --------------------------------------------------------------------------------

NxCloth* NxScene::createCloth(const NxClothDesc& desc)
{
    // Everything that can fail is tested before the first allocation, so the null returns have
    // nothing to undo.
    if (!desc.isValid() || desc.meshData.verticesPosBegin == nullptr || desc.meshData.maxVertices == 0)
        return nullptr;
    NxClothMesh& mesh = *desc.clothMesh;
    const uint32_t count = mesh.getNbVertices();
    // The buffers must hold at least the untorn mesh. Vertices beyond that count are the room left
    // for tearing.
    if (desc.meshData.maxVertices < count || desc.meshData.maxIndices < mesh.getTriangles().size())
        return nullptr;
    NxCloth* cloth = new NxCloth();
    cloth->m_Scene = this;
    cloth->m_Mesh = &mesh;
    // The copy still points at the caller's vertex and index buffers, which are written after each
    // step of the cloth, so they must outlive it.
    cloth->m_Desc = desc;
    cloth->m_SelfCollisionThickness = desc.thickness;
    cloth->userData = desc.userData;
    ClothData* data = new ClothData();
    cloth->m_Data = data;
    data->info.m_gravity = ToBt(m_Gravity);
    data->cookedVertices = count;
    data->triangles = mesh.getTriangles();
    std::vector<btVector3> points(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const btVector3 local(mesh.getPoints()[i * 3], mesh.getPoints()[i * 3 + 1],
                              mesh.getPoints()[i * 3 + 2]);
        // The pose is baked into the nodes here; from now on the cloth lives in world space.
        points[i] = ToBt(desc.globalPose) * local;
    }
    // Node masses from the density over each triangle's area.
    std::vector<btScalar> masses(count, 0.0F);
    // A triangle's mass is shared equally by its corners. Legs of 1 and 1 give an area of 0.5, and
    // at density 0.3 each corner gets 0.3 * 0.5 / 3 = 0.05.
    for (size_t t = 0; t + 2 < data->triangles.size(); t += 3)
    {
        const uint32_t a = data->triangles[t], b = data->triangles[t + 1], c = data->triangles[t + 2];
        const float area = 0.5F * (points[b] - points[a]).cross(points[c] - points[a]).length();
        for (uint32_t n : {a, b, c})
            masses[n] += desc.density * area / 3.0F;
    }
    // Bullet takes a mass of zero as a fixed node, so a vertex without a triangle, or with flat
    // ones alone, gets a tiny mass and stays free.
    for (btScalar& m : masses)
        m = std::max(m, 1e-6F);
    // Room for every vertex tearing may add: the nodes never move, so links keep their pointers.
    btSoftBody* body = new btSoftBody(&data->info, int(count), points.data(), masses.data());
    // Bullet's node tree holds pointers to the nodes. They are turned into indices while reserve
    // moves the array, and back into pointers afterwards.
    body->pointersToIndices();
    body->m_nodes.reserve(int(desc.meshData.maxVertices));
    body->indicesToPointers();
    data->body = body;
    for (size_t t = 0; t + 2 < data->triangles.size(); t += 3)
    {
        const int a = int(data->triangles[t]), b = int(data->triangles[t + 1]),
                  c = int(data->triangles[t + 2]);
        // The last argument skips a link that exists already, so an edge shared by two triangles
        // gets one link and not double stiffness.
        body->appendLink(a, b, nullptr, true);
        body->appendLink(b, c, nullptr, true);
        body->appendLink(c, a, nullptr, true);
        body->appendFace(a, b, c);
    }
    data->bending = body->appendMaterial();
    // Joins nodes two links apart, found by following the links that exist, so it has to come
    // after the loop above.
    body->generateBendingConstraints(2, data->bending);
    body->m_cfg.piterations = int(std::max<uint32_t>(desc.solverIterations, 1));
    body->m_cfg.kDF = desc.friction;
    // The setters write into the body's materials and into the bending material, so both must
    // exist by now.
    cloth->setBendingStiffness(desc.bendingStiffness);
    cloth->setStretchingStiffness(desc.stretchingStiffness);
    cloth->setDampingCoefficient(desc.dampingCoefficient);
    cloth->setPressure(desc.pressure);
    data->wakeCounter = desc.wakeUpCounter;
    ++mesh.m_References;
    m_Cloths.push_back(cloth);
    // Fills the caller's buffers at once, so they hold the starting shape before the first step.
    cloth->WriteMeshData();
    return cloth;
}

void NxScene::releaseCloth(NxCloth& cloth)
{
    m_Cloths.erase(std::remove(m_Cloths.begin(), m_Cloths.end(), &cloth), m_Cloths.end());
    // Read before the cloth is deleted, as the mesh may have to outlive it by a few lines.
    NxClothMesh* mesh = cloth.m_Mesh;
    delete &cloth;
    if (mesh != nullptr)
    {
        --mesh->m_References;
        // Released while in use: it goes now.
        if (mesh->m_References == 0x80000000u)
        {
            // Cleared so that releaseClothMesh takes its deleting branch instead of marking the
            // mesh once more.
            mesh->m_References = 0;
            m_Sdk->releaseClothMesh(*mesh);
        }
    }
}

NxCloth::~NxCloth()
{
    // The body goes first: it points at the world info inside m_Data.
    if (m_Data != nullptr)
        delete m_Data->body;
    delete m_Data;
}

// Grows as the cloth tears. Arrays passed to the setters and getters below need this many entries,
// not the mesh's vertex count.
uint32_t NxCloth::getNumberOfParticles() const
{
    return uint32_t(m_Data->body->m_nodes.size());
}

// Does not wake the cloth. A sleeping one takes the new positions, but the caller's buffers show
// them after its next step.
void NxCloth::setPositions(const void* positions, uint32_t byteStride)
{
    if (positions == nullptr)
        return;
    btSoftBody& body = *m_Data->body;
    for (int i = 0; i < body.m_nodes.size(); ++i)
    {
        // The previous position moves along and the velocity is cleared, so the jump is not taken
        // for motion.
        body.m_nodes[i].m_x = body.m_nodes[i].m_q = ReadVector(positions, byteStride, uint32_t(i));
        body.m_nodes[i].m_v.setZero();
    }
    body.updateNormals();
}

void NxCloth::getPositions(void* positions, uint32_t byteStride) const
{
    const btSoftBody& body = *m_Data->body;
    for (int i = 0; i < body.m_nodes.size(); ++i)
        WriteVector(positions, byteStride, uint32_t(i), body.m_nodes[i].m_x);
}

void NxCloth::setConstrainPositions(const void* positions, uint32_t byteStride)
{
    if (positions == nullptr)
        return;
    std::vector<btVector3>& out = m_Data->constrainPositions;
    // Sized for the nodes of this moment. Nodes torn off later have no entry and stay
    // unconstrained until the arrays are set again.
    out.resize(size_t(m_Data->body->m_nodes.size()));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = ReadVector(positions, byteStride, uint32_t(i));
}

void NxCloth::setConstrainNormals(const void* normals, uint32_t byteStride)
{
    if (normals == nullptr)
        return;
    std::vector<btVector3>& out = m_Data->constrainNormals;
    out.resize(size_t(m_Data->body->m_nodes.size()));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = ReadVector(normals, byteStride, uint32_t(i));
}

// Copies four floats a vertex. The first is the max distance, the one AfterStep uses.
void NxCloth::setConstrainCoefficients(const void* coefficients, uint32_t byteStride)
{
    if (coefficients == nullptr)
        return;
    const size_t count = size_t(m_Data->body->m_nodes.size());
    m_Data->coefficients.resize(count * 4);
    for (size_t i = 0; i < count; ++i)
        std::memcpy(&m_Data->coefficients[i * 4], static_cast<const uint8_t*>(coefficients) + byteStride * i,
                    4 * sizeof(float));
}

// -1 means that no coefficients were given for the vertex, which differs from 0, a vertex pinned
// to its constraint position.
float NxCloth::getConstrainMaxDistance(uint32_t vertex) const
{
    return size_t(vertex) * 4 < m_Data->coefficients.size() ? m_Data->coefficients[size_t(vertex) * 4]
                                                            : -1.0F;
}

void NxCloth::setExternalAcceleration(const NxVec3& acceleration)
{
    // An infinity or NaN would be added to gravity in BeforeStep and from there spread to the
    // nodes, so the old value is kept instead.
    if (std::isfinite(acceleration.x) && std::isfinite(acceleration.y) && std::isfinite(acceleration.z))
        m_Desc.externalAcceleration = acceleration;
}

void NxCloth::setFlags(uint32_t flags)
{
    m_Desc.flags = flags;
}

void NxCloth::setBendingStiffness(float value)
{
    // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
    // setters below use the same form.
    if (!(value >= 0.0F && value <= 1.0F))
        return;
    m_Desc.bendingStiffness = value;
    // Lasts until the next BeforeStep, which sets the stiffness again according to the bending
    // flag.
    m_Data->bending->m_kLST = value;
}

void NxCloth::setStretchingStiffness(float value)
{
    // Zero is refused here, though bending accepts it.
    if (!(value > 0.0F && value <= 1.0F))
        return;
    m_Desc.stretchingStiffness = value;
    // The first material is the one links get when they are made without a material, as the
    // triangle edges are.
    m_Data->body->m_materials[0]->m_kLST = value;
}

void NxCloth::setDampingCoefficient(float value)
{
    if (!(value >= 0.0F && value <= 1.0F))
        return;
    m_Desc.dampingCoefficient = value;
}

void NxCloth::setFriction(float value)
{
    if (!(value >= 0.0F && value <= 1.0F))
        return;
    m_Desc.friction = value;
    m_Data->body->m_cfg.kDF = value;
}

void NxCloth::setPressure(float value)
{
    if (!(value >= 0.0F))
        return;
    m_Desc.pressure = value;
}

void NxCloth::setTearFactor(float value)
{
    // At a factor of 1 or less, links at their rest length would count as overstretched.
    if (value > 1.0F)
        m_Desc.tearFactor = value;
}

// The counter is the time the cloth must then stay slow before it may sleep again.
void NxCloth::wakeUp(float wakeCounter)
{
    m_Data->sleeping = false;
    m_Data->wakeCounter = wakeCounter;
}

void NxCloth::putToSleep()
{
    m_Data->sleeping = true;
    m_Data->wakeCounter = 0.0F;
    // Cleared so that the cloth starts from rest when it is woken.
    for (int i = 0; i < m_Data->body->m_nodes.size(); ++i)
        m_Data->body->m_nodes[i].m_v.setZero();
}

bool NxCloth::isSleeping() const
{
    return m_Data->sleeping;
}

void NxCloth::attachToShape(const NxShape* shape, uint32_t attachmentFlags)
{
    if (shape == nullptr || !shape->getBulletShape()->isConvex())
        return;
    // Must come first: it gives nodes already held by this shape their mass back. Otherwise the
    // loop would read an inverse mass of zero and record that as the mass to restore.
    detachFromShape(shape);
    btSoftBody& body = *m_Data->body;
    const btTransform pose = ChildWorldTransform(*shape);
    const btTransform actorPose = shape->getActor().getBulletBody()->getWorldTransform();
    const btConvexShape* convex = static_cast<const btConvexShape*>(shape->getBulletShape());
    for (int i = 0; i < body.m_nodes.size(); ++i)
    {
        btVector3 normal;
        const float distance = SurfaceDistance(body.m_nodes[i].m_x, convex, pose, normal);
        // Distances inside the shape are negative, so buried nodes are attached as well as those
        // within the thickness of the surface.
        if (distance > m_Desc.thickness)
            continue;
        const float inverseMass = body.m_nodes[i].m_im;
        m_Data->attachments.push_back({shape, i, actorPose.invXform(body.m_nodes[i].m_x), attachmentFlags,
                                       inverseMass > 0.0F ? 1.0F / inverseMass : 0.0F});
        // With zero mass Bullet no longer moves the node, and AfterStep places it from the shape's
        // actor.
        body.setMass(i, 0.0F);
    }
}

void NxCloth::detachFromShape(const NxShape* shape)
{
    std::vector<ClothData::Attachment>& list = m_Data->attachments;
    // Runs backwards, so erasing an entry does not shift one that is still to be visited.
    for (size_t i = list.size(); i-- > 0;)
        if (list[i].shape == shape)
        {
            m_Data->body->setMass(list[i].node, list[i].mass);
            list.erase(list.begin() + long(i));
        }
}

uint32_t NxCloth::getNbAttachedVertices() const
{
    return uint32_t(m_Data->attachments.size());
}

void NxCloth::addDirectedForceAtPos(const NxVec3& position, const NxVec3& force, float radius, int mode)
{
    if (!(radius > 0.0F))
        return;
    btSoftBody& body = *m_Data->body;
    const btVector3 centre = ToBt(position);
    const btVector3 f = ToBt(force);
    for (int i = 0; i < body.m_nodes.size(); ++i)
    {
        btSoftBody::Node& node = body.m_nodes[i];
        const float d = (node.m_x - centre).length();
        // Fixed nodes are left out, which also keeps the division by the inverse mass below valid.
        if (d >= radius || node.m_im <= 0.0F)
            continue;
        // Falls linearly from 1 at the centre to 0 at the radius: at a distance of 0.5 with radius
        // 2 the weight is 0.75.
        const float weight = 1.0F - d / radius;
        // Forces and accelerations gather in m_f for the next step to integrate; an acceleration
        // is divided by the inverse mass to make it a force. The other modes change the velocity
        // at once, impulses scaled by the inverse mass and the rest taken as a velocity change.
        if (mode == NX_FORCE || mode == NX_ACCELERATION)
            node.m_f += mode == NX_FORCE ? f * weight : f * weight / node.m_im;
        else
            node.m_v +=
                (mode == NX_IMPULSE || mode == NX_SMOOTH_IMPULSE) ? f * weight * node.m_im : f * weight;
    }
}

// Has to run before predictMotion, which uses these values. A cleared flag zeroes the Bullet
// setting but leaves the descriptor alone, so setting the flag again brings the old value back.
void NxCloth::BeforeStep(float)
{
    ClothData& data = *m_Data;
    data.info.m_gravity = ((m_Desc.flags & NX_CLF_GRAVITY) ? ToBt(m_Scene->m_Gravity) : btVector3(0, 0, 0)) +
                          ToBt(m_Desc.externalAcceleration);
    btSoftBody& body = *data.body;
    body.m_cfg.kDP = (m_Desc.flags & NX_CLF_DAMPING) ? m_Desc.dampingCoefficient : 0.0F;
    body.m_cfg.kPR = (m_Desc.flags & NX_CLF_PRESSURE) ? m_Desc.pressure : 0.0F;
    data.bending->m_kLST = (m_Desc.flags & NX_CLF_BENDING) ? m_Desc.bendingStiffness : 0.0F;
}

// The passes run in order and a later one has the last word: a collision may push a node back out
// of its max distance. Tearing sees the corrected positions, and output comes last.
void NxCloth::AfterStep(float dt)
{
    ClothData& data = *m_Data;
    btSoftBody& body = *data.body;
    // Attached nodes follow their shapes.
    for (const ClothData::Attachment& attachment : data.attachments)
    {
        const btRigidBody& actor = *attachment.shape->getActor().getBulletBody();
        btSoftBody::Node& node = body.m_nodes[attachment.node];
        node.m_x = actor.getWorldTransform() * attachment.local;
        node.m_v = actor.getVelocityInLocalPoint(node.m_x - actor.getCenterOfMassPosition());
    }
    // Skinned constraints: within max distance of the constraint position.
    if (!data.constrainPositions.empty() && data.coefficients.size() >= data.constrainPositions.size() * 4)
        for (size_t i = 0; i < data.constrainPositions.size() && int(i) < body.m_nodes.size(); ++i)
        {
            btSoftBody::Node& node = body.m_nodes[int(i)];
            const float limit = std::max(0.0F, data.coefficients[i * 4]);
            const btVector3 d = node.m_x - data.constrainPositions[i];
            const float length = d.length();
            if (length > limit)
            {
                // Scales the offset back onto the sphere: with a limit of 0.1 and a length of 0.4
                // the node keeps a quarter of its offset.
                node.m_x =
                    data.constrainPositions[i] + (length > 0.0F ? d * (limit / length) : btVector3(0, 0, 0));
                // Takes away the outward part of the velocity alone, so the node can still slide
                // along the limit or move back inside.
                node.m_v -= d.normalized() * std::max(0.0F, node.m_v.dot(d.normalized()));
            }
        }
    // Collisions with the scene's convex shapes.
    if ((m_Desc.flags & NX_CLF_DISABLE_COLLISION) == 0 && m_Scene->getNbActors() > 0)
    {
        btVector3 lo = body.m_nodes[0].m_x, hi = lo;
        for (int i = 1; i < body.m_nodes.size(); ++i)
        {
            lo.setMin(body.m_nodes[i].m_x);
            hi.setMax(body.m_nodes[i].m_x);
        }
        const btVector3 pad(m_Desc.thickness, m_Desc.thickness, m_Desc.thickness);
        const std::vector<Obstacle> obstacles =
            GatherObstacles(*m_Scene, lo - pad, hi + pad, m_Desc.collisionGroup);
        for (const Obstacle& o : obstacles)
        {
            const btConvexShape* convex = static_cast<const btConvexShape*>(o.shape->getBulletShape());
            // Null for an actor that is not dynamic: its surface then counts as still and it takes
            // no impulse.
            btRigidBody* other =
                o.shape->getActor().isDynamic() ? o.shape->getActor().getBulletBody() : nullptr;
            for (int i = 0; i < body.m_nodes.size(); ++i)
            {
                btSoftBody::Node& node = body.m_nodes[i];
                // Attached nodes belong to their shape and are not pushed. The box test spares
                // most far nodes the costly distance query.
                if (node.m_im <= 0.0F || !TestPointAgainstAabb2(o.lo - pad, o.hi + pad, node.m_x))
                    continue;
                btVector3 normal;
                const float distance = SurfaceDistance(node.m_x, convex, o.pose, normal);
                if (distance >= m_Desc.thickness)
                    continue;
                if (normal.length2() < 1e-12F)
                    continue;
                normal.normalize();
                // Brings the node out to exactly the thickness: at a distance of -0.03 and a
                // thickness of 0.02 it moves by 0.05.
                node.m_x += normal * (m_Desc.thickness - distance);
                // Friction on the step's motion along the surface: the links pull nodes over it by
                // position, so holding the velocity alone would let the cloth slide off.
                const btVector3 moved = node.m_x - node.m_q;
                // m_q is where the node began the step. With friction 0.5, a slide of 0.03 along
                // the surface is cut back by 0.015; with friction 1 it is undone.
                node.m_x -= (moved - normal * moved.dot(normal)) * m_Desc.friction;
                const btVector3 surface =
                    other != nullptr
                        ? other->getVelocityInLocalPoint(node.m_x - other->getCenterOfMassPosition())
                        : btVector3(0, 0, 0);
                btVector3 relative = node.m_v - surface;
                const float into = relative.dot(normal);
                // A node already leaving the surface keeps its velocity. For a relative velocity
                // of (2, -3, 0), normal (0, 1, 0) and friction 0.25, into is -3 and (1.5, 0, 0)
                // remains.
                if (into < 0.0F)
                {
                    const btVector3 tangent = relative - normal * into;
                    relative = tangent * (1.0F - m_Desc.friction);
                    const btVector3 change = surface + relative - node.m_v;
                    node.m_v += change;
                    if (other != nullptr && (m_Desc.flags & NX_CLF_COLLISION_TWOWAY) != 0)
                    {
                        // Woken first, as Bullet does not move a sleeping body. The impulse is the
                        // node's change of momentum reversed, scaled by the response coefficient.
                        other->activate();
                        other->applyImpulse(-change / node.m_im * m_Desc.collisionResponseCoefficient,
                                            node.m_x - other->getCenterOfMassPosition());
                    }
                }
            }
        }
    }
    // Tearing: a link stretched past the tear factor splits its second node for one triangle.
    if ((m_Desc.flags & NX_CLF_TEARABLE) != 0 && m_Mesh->isTearable())
        for (int l = 0; l < body.m_links.size(); ++l)
        {
            btSoftBody::Link& link = body.m_links[l];
            // Bending links are no edges of the cloth, and a rest length of zero would make the
            // smallest stretch count as a tear.
            if (link.m_bbending || link.m_rl <= 0.0F)
                continue;
            const float length = (link.m_n[0]->m_x - link.m_n[1]->m_x).length();
            // With a rest length of 0.1 and a factor of 1.5 a link tears beyond 0.15. Once the
            // vertex buffer is full, links stretch without tearing, which also keeps the node
            // array within its reserved room.
            if (length <= link.m_rl * m_Desc.tearFactor ||
                uint32_t(body.m_nodes.size()) >= m_Desc.meshData.maxVertices)
                continue;
            // Taken as indices now because appendLink below may reallocate the links and leave
            // `link` dangling.
            const int a = NodeIndex(body, link.m_n[0]), b = NodeIndex(body, link.m_n[1]);
            for (size_t t = 0; t + 2 < data.triangles.size(); t += 3)
            {
                uint32_t* tri = &data.triangles[t];
                const bool hasA = tri[0] == uint32_t(a) || tri[1] == uint32_t(a) || tri[2] == uint32_t(a);
                const bool hasB = tri[0] == uint32_t(b) || tri[1] == uint32_t(b) || tri[2] == uint32_t(b);
                if (!hasA || !hasB)
                    continue;
                const btVector3 position = body.m_nodes[b].m_x;
                const float inverseMass = body.m_nodes[b].m_im;
                body.appendNode(position, inverseMass > 0.0F ? 1.0F / inverseMass : 0.0F);
                const int added = body.m_nodes.size() - 1;
                body.m_nodes[added].m_v = body.m_nodes[b].m_v;
                // One entry for each node appended, in the same order, which keeps parents[i]
                // matched to vertex cookedVertices + i. The parent may itself come from an earlier
                // tear.
                data.parents.push_back(uint32_t(b));
                for (int k = 0; k < 3; ++k)
                    if (tri[k] == uint32_t(b))
                        tri[k] = uint32_t(added);
                // The triangle's third node keeps hold of the new one.
                for (int k = 0; k < 3; ++k)
                    if (tri[k] != uint32_t(a) && tri[k] != uint32_t(added))
                        body.appendLink(int(tri[k]), added);
                // One triangle moves to the new node; others around b keep b. If no triangle holds
                // both ends, the link is just removed.
                break;
            }
            // The last link fills the gap, and stepping l back has it tested in its turn.
            body.m_links.swap(l, body.m_links.size() - 1);
            body.m_links.pop_back();
            --l;
        }
    // Sleeping once every node is slow for the wake counter's time.
    float fastest = 0.0F;
    for (int i = 0; i < body.m_nodes.size(); ++i)
        fastest = std::max(fastest, body.m_nodes[i].m_v.length2());
    // A cloth with attachments stays awake, since its nodes have to follow their shapes.
    if (fastest < kSleepSpeed * kSleepSpeed && data.attachments.empty())
    {
        data.wakeCounter -= dt;
        if (data.wakeCounter <= 0.0F)
            putToSleep();
    }
    else
        data.wakeCounter = std::max(data.wakeCounter, 0.4F);
    body.updateNormals();
    WriteMeshData();
}

// Copies nodes and triangles out, cut to the buffers' capacities. Normals, indices and the count
// pointers are optional; the position buffer is not, and createCloth checks it.
void NxCloth::WriteMeshData()
{
    const NxMeshData& mesh = m_Desc.meshData;
    const btSoftBody& body = *m_Data->body;
    const uint32_t count = std::min<uint32_t>(uint32_t(body.m_nodes.size()), mesh.maxVertices);
    for (uint32_t i = 0; i < count; ++i)
    {
        WriteVector(mesh.verticesPosBegin, mesh.verticesPosByteStride, i, body.m_nodes[int(i)].m_x);
        if (mesh.verticesNormalBegin != nullptr)
            WriteVector(mesh.verticesNormalBegin, mesh.verticesNormalByteStride, i, body.m_nodes[int(i)].m_n);
    }
    if (mesh.numVerticesPtr != nullptr)
        *mesh.numVerticesPtr = count;
    // Written again in full each time, because tearing changes indices in place.
    const uint32_t indices = std::min<uint32_t>(uint32_t(m_Data->triangles.size()), mesh.maxIndices);
    if (mesh.indicesBegin != nullptr)
        for (uint32_t i = 0; i < indices; ++i)
            WriteIndex(mesh, mesh.indicesBegin, mesh.indicesByteStride, i, m_Data->triangles[i]);
    if (mesh.numIndicesPtr != nullptr)
        *mesh.numIndicesPtr = indices;
    const uint32_t parents = std::min<uint32_t>(uint32_t(m_Data->parents.size()), mesh.maxParentIndices);
    if (mesh.parentIndicesBegin != nullptr)
        for (uint32_t i = 0; i < parents; ++i)
            WriteIndex(mesh, mesh.parentIndicesBegin, mesh.parentIndicesByteStride,
                       m_Data->cookedVertices + i, m_Data->parents[i]);
    if (mesh.numParentIndicesPtr != nullptr)
        *mesh.numParentIndicesPtr = parents;
}

// To be called before the shape is destroyed: attachments hold a bare pointer that AfterStep
// follows. Nodes that were held get their mass back and move freely.
void ForgetClothAttachments(NxScene& scene, const NxShape& removed)
{
    NxCloth** cloths = scene.getCloths();
    for (uint32_t i = 0; i < scene.getNbCloths(); ++i)
        cloths[i]->detachFromShape(&removed);
}

void NxScene::StepCloths(float dt)
{
    for (NxCloth* cloth : m_Cloths)
    {
        ClothData& data = cloth->getData();
        // Skipped cloths get no output either, so their buffers keep what was last written.
        if (data.sleeping || (cloth->getFlags() & NX_CLF_STATIC) != 0)
            continue;
        cloth->BeforeStep(dt);
        // These three stages are what a Bullet soft body world would run; they depend on this
        // order, with the settings made before and the corrections after.
        data.body->predictMotion(dt);
        data.body->solveConstraints();
        data.body->integrateMotion();
        cloth->AfterStep(dt);
    }
}
} // namespace physicskit
