using System;
using System.Collections.Generic;
using VeltoEngine;
using Object = VeltoEngine.Object;

// Builds the visible ground and its collider from ground points, into a ring of chunks: each build
// overwrites the oldest chunk with a top strip running back into the scene, a front face down to the
// ground's depth and an edge collider along the surface. A point with z other than 0 starts a pit of
// width z: the top strip and the collider leave it open and the front face sinks near it.
public class GroundChunkBuilder : SceneSingleton<GroundChunkBuilder>
{
    // The scene tag that the ride controller treats as landable ground.
    public const string LandingTag = RideController.LandingTag;

    public PhysicsMaterial2D colliderMaterial;
    public Material topMaterial;
    public Material sideMaterial;
    public MeshFilter[] topMeshes;
    public MeshFilter[] sideMeshes;
    public EdgeCollider2D[] edgeColliders;
    public float[] rowProfile;
    public List<Vector3> topVertices = new List<Vector3>();
    public List<Vector2> topUVs = new List<Vector2>();
    public List<int> topTriangles = new List<int>();
    public List<Vector3> sideVertices = new List<Vector3>();
    public List<Vector2> sideUVs = new List<Vector2>();
    public List<int> sideTriangles = new List<int>();
    public bool flatTopUVs;
    public Vector2 flatTopUV = new Vector2(0.7F, 0.7F);
    public Vector2 sideUV = new Vector2(0.9F, 0.7F);
    public int chunkCount = 5;
    public int chunkIndex = -1;
    public int groundDepth = 50;
    public int stepSetting = 2;
    public float rowSlope = 0.3F;
    public float stripDepth = 12F;
    public Vector3 lastPoint;
    public int frontRows = 2;
    public int backRows = 4;
    public int rowCount;
    public float sideBaseY;
    public float uOffset;

    // The instance meshes of the ring, fetched once.
    private Mesh[] topMeshCache;
    private Mesh[] sideMeshCache;
    // The first x of each ring chunk's ground; infinity for a chunk holding none.
    private float[] chunkStartX;
    // Meshes and colliders take arrays: one reused array per length keeps a warm build allocation-free.
    private readonly SizedArrays<Vector3> vertexArrays = new SizedArrays<Vector3>();
    private readonly SizedArrays<Vector2> uvArrays = new SizedArrays<Vector2>();
    private readonly SizedArrays<int> indexArrays = new SizedArrays<int>();
    private readonly SizedArrays<Color32> colourArrays = new SizedArrays<Color32>();
    private readonly SizedArrays<Vector2> colliderArrays = new SizedArrays<Vector2>();

    private void Awake()
    {
        Instance = this;
        ValidateSettings();
        DeviceSetup setup = DeviceSetup.Instance;
        if (setup != null && setup.activeProfile != null)
        {
            stepSetting = setup.activeProfile.effectValue;
            flatTopUVs = setup.activeProfile.effectFlagA;
        }
        CreateRing();
        BuildRowProfile();
    }

    // Bad ring or strip settings would divide by zero on every build: reported once, defaults used.
    public void ValidateSettings()
    {
        if (chunkCount < 2)
        {
            Debug.LogError("GroundChunkBuilder " + name + ": chunkCount " + chunkCount +
                           " leaves no ground ahead of the camera, using 2");
            chunkCount = 2;
        }
        if (groundDepth <= 0 || !(stripDepth > 0F) || frontRows < 1 || backRows < 1)
        {
            Debug.LogError("GroundChunkBuilder " + name + ": groundDepth, stripDepth, frontRows and backRows must be " +
                           "positive (" + groundDepth + ", " + stripDepth + ", " + frontRows + ", " + backRows +
                           "), using 50, 12, 2 and 4");
            groundDepth = 50;
            stripDepth = 12F;
            frontRows = 2;
            backRows = 4;
        }
    }

    private void CreateRing()
    {
        topMeshes = new MeshFilter[chunkCount];
        sideMeshes = new MeshFilter[chunkCount];
        edgeColliders = new EdgeCollider2D[chunkCount];
        topMeshCache = new Mesh[chunkCount];
        sideMeshCache = new Mesh[chunkCount];
        chunkStartX = new float[chunkCount];
        for (int i = 0; i < chunkCount; i++)
            chunkStartX[i] = float.PositiveInfinity;
        bool tagged = true;
        for (int i = 0; i < chunkCount; i++)
        {
            GameObject top = new GameObject(string.Format("Ground top {0}", i));
            if (tagged)
                tagged = TrySetLandingTag(top);
            top.transform.parent = transform;
            MeshFilter topFilter = top.AddComponentOfType<MeshFilter>();
            top.layer = 11;
            GameObject side = new GameObject(string.Format("Ground side {0}", i));
            side.transform.parent = transform;
            MeshFilter sideFilter = side.AddComponentOfType<MeshFilter>();
            side.layer = 22;
            EdgeCollider2D edge = top.AddComponentOfType<EdgeCollider2D>();
            edge.sharedMaterial = colliderMaterial;
            edgeColliders[i] = edge;
            top.AddComponentOfType<Rigidbody2D>().isKinematic = true;
            top.AddComponentOfType<MeshRenderer>().sharedMaterial = topMaterial;
            side.AddComponentOfType<MeshRenderer>().sharedMaterial = sideMaterial;
            topMeshes[i] = topFilter;
            sideMeshes[i] = sideFilter;
            side.transform.position = new Vector3(0F, -2F, -25F);
            if (Application.isPlaying)
            {
                topMeshCache[i] = topFilter.mesh;
                sideMeshCache[i] = sideFilter.mesh;
            }
        }
    }

    // A scene whose tag list lacks the landing tag still gets its ground, reported once.
    private bool TrySetLandingTag(GameObject top)
    {
        try
        {
            top.tag = LandingTag;
            return true;
        }
        catch (Exception)
        {
            Debug.LogError("GroundChunkBuilder " + name + ": the tag " + LandingTag +
                           " is not defined, the ground chunks stay untagged");
            return false;
        }
    }

    private void BuildRowProfile()
    {
        rowCount = frontRows + backRows;
        rowProfile = new float[rowCount + 1];
        for (int a = 0; a < frontRows; a++)
            rowProfile[a] = EasingCurves.Evaluate(4, 0F, stripDepth, (float)a, 2F * frontRows);
        for (int c = 0; c <= backRows; c++)
            rowProfile[frontRows + c] = EasingCurves.Evaluate(4, 0F, stripDepth, (float)(backRows + c), 2F * backRows);
        rowCount += 2;
    }

    public Mesh CurrentTopMesh
    {
        get { return ChunkMesh(topMeshes, topMeshCache); }
    }

    public Mesh CurrentSideMesh
    {
        get { return ChunkMesh(sideMeshes, sideMeshCache); }
    }

    private Mesh ChunkMesh(MeshFilter[] filters, Mesh[] cache)
    {
        return ChunkMeshAt(filters, cache, chunkIndex);
    }

    private static Mesh ChunkMeshAt(MeshFilter[] filters, Mesh[] cache, int index)
    {
        if (filters == null || index < 0 || index >= filters.Length || filters[index] == null)
            return null;
        if (!Application.isPlaying)
            return filters[index].sharedMesh;
        if (cache != null && index < cache.Length && cache[index] != null)
            return cache[index];
        return filters[index].mesh;
    }

    public void BuildRange(int from, int to)
    {
        if (GameWorld.track == null)
            return;
        BuildKeypoints(ref GameWorld.track.keypoints, from, to, null, null, null);
    }

    public void BuildKeypoints(ref Keypoint[] keypoints)
    {
        int last = keypoints != null ? keypoints.Length - 1 : -1;
        BuildKeypoints(ref keypoints, 0, last, null, null, null);
    }

    public void BuildKeypoints(ref Keypoint[] keypoints, int from, int to, Mesh topTarget, Mesh sideTarget,
                               EdgeCollider2D colliderTarget)
    {
        GameWorld world = GameWorld.Instance;
        if (world == null)
        {
            Debug.LogError("GroundChunkBuilder " + name + ": there is no GameWorld to turn keypoints into ground points");
            return;
        }
        List<Vector3> points = world.BuildPoints(ref keypoints, from, to, true, true, false, 2F, false);
        BuildFromPoints(ref points, topTarget, sideTarget, colliderTarget);
    }

    public void BuildFromPoints(ref List<Vector3> points, Mesh topTarget, Mesh sideTarget, EdgeCollider2D colliderTarget)
    {
        topVertices.Clear();
        topUVs.Clear();
        topTriangles.Clear();
        sideVertices.Clear();
        sideUVs.Clear();
        sideTriangles.Clear();
        if (points == null)
            return;
        int count = points.Count;
        if (count > 0)
            lastPoint = points[count - 1];
        bool playing = Application.isPlaying;
        if (!playing || topTarget != null)
        {
            sideBaseY = 0F;
            uOffset = 0F;
        }
        if (rowProfile == null || rowProfile.Length != frontRows + backRows + 1)
            BuildRowProfile();
        bool withTrack = GameWorld.track != null;
        float firstX = count > 0 ? points[0].x : 0F;
        float u = uOffset;
        for (int i = 0; i < count; i++)
        {
            Vector3 p = points[i];
            float x = p.x;
            float y = p.y;
            float dip = withTrack ? PitDip(50F, (float)groundDepth, x) : 0F;
            // The strip keeps its full depth up to a pit's edge, so that the pit's walls show the
            // column's profile (the front face alone sinks by the dip).
            for (int a = 0; a < frontRows; a++)
            {
                float back = -(stripDepth / frontRows / 2F) * a;
                topVertices.Add(new Vector3(x, y - rowProfile[a] + rowSlope * back, back < 0F ? back : 0F));
            }
            for (int c = 0; c <= backRows; c++)
            {
                float back = -(stripDepth / backRows / 2F) * (backRows + c);
                topVertices.Add(new Vector3(x, y - rowProfile[frontRows + c] + rowSlope * back, back < 0F ? back : 0F));
            }
            topVertices.Add(new Vector3(x, y - groundDepth, -stripDepth));

            u = uOffset + (x - firstX) / groundDepth;
            if (flatTopUVs)
            {
                for (int r = 0; r < rowCount; r++)
                    topUVs.Add(flatTopUV);
            }
            else
            {
                for (int a = 0; a < frontRows; a++)
                    topUVs.Add(new Vector2(u, 1F - (float)a / (2F * frontRows) - rowProfile[a] / stripDepth));
                for (int c = 0; c <= backRows; c++)
                    topUVs.Add(new Vector2(u, 1F - (float)(backRows + c) / (2F * backRows) -
                                                  rowProfile[frontRows + c] / stripDepth));
                topUVs.Add(new Vector2(u, -2F - groundDepth / stripDepth));
            }

            float lift = 0F;
            if (sideBaseY < y)
            {
                float d = y - sideBaseY;
                lift = d + Mathf.Pow(0.87F, d - 14.15F) - 7.1746F;
            }
            else if (i > 1 && points[i - 1].y < y)
            {
                sideBaseY = points[i - 1].y;
                lift = (y - sideBaseY) * 0.8F;
            }
            sideVertices.Add(new Vector3(x, y - dip - lift, 0F));
            sideVertices.Add(new Vector3(x, y - groundDepth, 0F));
            sideUVs.Add(sideUV);
            sideUVs.Add(sideUV);
        }
        uOffset = u % 1F;

        for (int i = 0; i + 1 < count; i++)
        {
            if (points[i].z != 0F)
                continue;
            for (int r = 0; r + 1 < rowCount; r++)
            {
                int b = i * rowCount + r;
                topTriangles.Add(b);
                topTriangles.Add(b + rowCount);
                topTriangles.Add(b + 1);
                topTriangles.Add(b + 1);
                topTriangles.Add(b + rowCount);
                topTriangles.Add(b + rowCount + 1);
            }
        }
        // Each pit gets its two walls: the near edge's column and the far edge's, each closed down to the
        // ground's depth.
        for (int i = 0; i + 1 < count; i++)
        {
            if (points[i].z == 0F)
                continue;
            AddPitWall(i);
            AddPitWall(i + 1);
        }
        for (int j = 0; j + 3 <= sideVertices.Count - 1; j += 2)
        {
            sideTriangles.Add(j + 2);
            sideTriangles.Add(j + 1);
            sideTriangles.Add(j);
            sideTriangles.Add(j + 3);
            sideTriangles.Add(j + 1);
            sideTriangles.Add(j + 2);
        }

        // A count lowered below 1 after the ring was made must not stop the build.
        chunkIndex = (chunkIndex + 1) % (chunkCount > 0 ? chunkCount : 1);
        Mesh top = topTarget != null ? topTarget : CurrentTopMesh;
        if (top != null)
        {
            top.Clear();
            top.vertices = vertexArrays.Fill(topVertices);
            top.uv = uvArrays.Fill(topUVs);
            top.triangles = indexArrays.Fill(topTriangles);
            top.colors32 = colourArrays.Filled(topUVs.Count, new Color32(255, 255, 255, 255));
            top.Optimize();
            top.RecalculateNormals();
        }
        Mesh side = sideTarget != null ? sideTarget : CurrentSideMesh;
        if (side != null)
        {
            side.Clear();
            side.vertices = vertexArrays.Fill(sideVertices);
            side.uv = uvArrays.Fill(sideUVs);
            side.triangles = indexArrays.Fill(sideTriangles);
            side.colors32 = colourArrays.Filled(sideUVs.Count, new Color32(255, 255, 255, 255));
            side.Optimize();
            side.RecalculateNormals();
        }

        EdgeCollider2D collider = colliderTarget;
        if (collider == null && playing && topTarget == null && edgeColliders != null && chunkIndex < edgeColliders.Length)
            collider = edgeColliders[chunkIndex];
        if (collider != null)
            UpdateCollider(collider, ref points);
        if (collider != null && colliderTarget == null && chunkStartX != null && chunkIndex < chunkStartX.Length)
            chunkStartX[chunkIndex] = collider.enabled ? points[0].x : float.PositiveInfinity;
    }

    // Where the ring's ground begins: behind it the chunks have been built over with ground ahead.
    public float BuiltFromX()
    {
        float x = float.PositiveInfinity;
        if (chunkStartX != null)
            for (int i = 0; i < chunkStartX.Length; i++)
                if (chunkStartX[i] < x)
                    x = chunkStartX[i];
        return x;
    }

    // Where the ring's ground begins once the next build has taken the oldest chunk's place.
    public float BuiltFromXAfterNextBuild()
    {
        float x = lastPoint.x;
        if (chunkStartX == null || chunkStartX.Length == 0)
            return x;
        int next = (chunkIndex + 1) % chunkStartX.Length;
        for (int i = 0; i < chunkStartX.Length; i++)
            if (i != next && chunkStartX[i] < x)
                x = chunkStartX[i];
        return x;
    }

    // Empties every chunk of the ring and builds the points into one.
    public void RebuildRing(ref List<Vector3> points)
    {
        for (int i = 0; i < chunkCount && edgeColliders != null && i < edgeColliders.Length; i++)
        {
            Mesh top = ChunkMeshAt(topMeshes, topMeshCache, i);
            if (top != null)
                top.Clear();
            Mesh side = ChunkMeshAt(sideMeshes, sideMeshCache, i);
            if (side != null)
                side.Clear();
            if (edgeColliders[i] != null)
                edgeColliders[i].enabled = false;
            if (chunkStartX != null && i < chunkStartX.Length)
                chunkStartX[i] = float.PositiveInfinity;
        }
        BuildFromPoints(ref points, null, null, null);
    }

    // The v of the ground sheet just under its grass lip: a wall shows the earth from there (at the
    // surface) down to the sheet's foot (at the ground's depth), darker as it goes down.
    public const float WallEarthTop = 0.75F;

    // A wall in the plane of one column: its profile rows above, the ground's depth below. The body
    // texture runs along the wall's depth in u and down it in v.
    private void AddPitWall(int column)
    {
        int first = column * rowCount;
        int rows = rowCount - 1;
        if (first + rows > topVertices.Count)
            return;
        int start = topVertices.Count;
        Vector3 foot = topVertices[first + rowCount - 1];
        for (int r = 0; r < rows; r++)
        {
            Vector3 top = topVertices[first + r];
            topVertices.Add(top);
            topVertices.Add(new Vector3(top.x, foot.y, top.z));
            if (flatTopUVs)
            {
                topUVs.Add(flatTopUV);
                topUVs.Add(flatTopUV);
                continue;
            }
            float u = topUVs[first + r].x - top.z / groundDepth;
            topUVs.Add(new Vector2(u, WallEarthTop * (top.y - foot.y) / groundDepth));
            topUVs.Add(new Vector2(u, 0F));
        }
        for (int r = 0; r + 1 < rows; r++)
        {
            int b = start + 2 * r;
            topTriangles.Add(b);
            topTriangles.Add(b + 1);
            topTriangles.Add(b + 2);
            topTriangles.Add(b + 2);
            topTriangles.Add(b + 1);
            topTriangles.Add(b + 3);
        }
    }

    // Each pit start gets its wall and floor inserted after it; the caller's list keeps them.
    public void UpdateCollider(EdgeCollider2D collider, ref List<Vector3> points)
    {
        if (collider == null || points == null)
            return;
        int given = points.Count;
        int index = 0;
        for (int g = 0; g < given; g++)
        {
            Vector3 p = points[index];
            index += 1;
            if (p.z == 0F)
                continue;
            Vector3 wall = new Vector3(p.x, p.y - groundDepth, 0F);
            Vector3 floor = new Vector3(p.x + p.z, p.y - groundDepth, 0F);
            points.Insert(index, wall);
            points.Insert(index + 1, floor);
            index += 2;
            if (g == given - 1)
                lastPoint = floor;
        }
        // Fewer than two points make no edge: the chunk's old collider must not linger where it was.
        if (points.Count < 2)
        {
            collider.enabled = false;
            return;
        }
        Vector2[] edge = colliderArrays.Get(points.Count);
        for (int i = 0; i < edge.Length; i++)
            edge[i] = new Vector2(points[i].x, points[i].y);
        collider.points = edge;
        collider.enabled = true;
    }

    public float PitDip(float radius, float depth, float x)
    {
        KeypointTrack track = GameWorld.track;
        if (track == null)
            return 0F;
        float dip = 0F;
        float k = 3.14159274F / (2F * radius);
        for (int i = 0; i <= track.lastIndex; i++)
        {
            Keypoint pit = track.keypoints[i];
            if (!pit.isPit)
                continue;
            float startX = pit.end.x - pit.size.x;
            float endX = pit.end.x;
            if (!(startX - radius < x && x < endX + radius))
                continue;
            float d = x < startX ? startX - x : (x > endX ? x - endX : 0F);
            // A radius of 0 has no slope: the full depth inside the pit, nothing outside.
            float value = radius > 0F ? (Mathf.Cos((d + radius) * k) + 1F) * depth : depth;
            if (value > dip)
                dip = value;
        }
        return dip;
    }

    public float shadowClamp = 1F;
    public float shadowLift;
}
