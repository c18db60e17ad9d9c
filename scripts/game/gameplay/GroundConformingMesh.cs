using System.Collections.Generic;
using VeltoEngine;

// Vertices moved together by the ground height under their pivot.
[System.Serializable]
public class VertexGroup
{
    public List<int> indices = new List<int>();
    public Vector3 pivot;
}

// Bends its object's mesh, and optionally its edge collider, onto the running ground: the object sits
// on the ground at its own x and every vertex is lifted by the ground's height under it. The source
// mesh is never changed; the object's own mesh instance is deformed in place.
public class GroundConformingMesh : MonoBehaviour
{
    private const string MeshSuffix = " (on ground)";

    public Mesh sourceMesh;
    public VertexGroup[] vertexGroups;
    [System.NonSerialized] public GameObject ownObject;
    [System.NonSerialized] public Transform ownTransform;
    [System.NonSerialized] public Mesh mesh;
    [System.NonSerialized] public Vector3[] restVertices;
    [System.NonSerialized] public Vector3[] vertices;
    [System.NonSerialized] public EdgeCollider2D edgeCollider;
    [System.NonSerialized] public Vector2[] restPoints;
    [System.NonSerialized] public Vector2[] points;
    public bool followGroundProfile;
    public bool alignToSlope;
    public bool deformCollider;
    public bool deformOnStart;
    public bool deformEveryFrame;
    public bool perVertexKeypoint;
    public Vector3 offset;
    public bool useGroups;

    private bool missingReported;

    private void Start()
    {
        if (deformOnStart && Application.isPlaying)
            Deform();
    }

    private void OnEnable()
    {
        if (deformOnStart && Application.isPlaying)
            Deform();
    }

    private void Update()
    {
        if (deformEveryFrame)
            Deform();
    }

    public void Init()
    {
        ownObject = gameObject;
        ownTransform = transform;
        MeshFilter filter = GetComponent<MeshFilter>();
        if (sourceMesh == null || filter == null)
        {
            if (!missingReported)
            {
                missingReported = true;
                Debug.LogError("GroundConformingMesh " + name + ": " +
                               (sourceMesh == null ? "no source mesh" : "no MeshFilter") + ", nothing is deformed");
            }
            mesh = null;
            return;
        }
        mesh = filter.mesh;
        mesh.name = sourceMesh.name + MeshSuffix;
        restVertices = sourceMesh.vertices;
        vertices = (Vector3[])restVertices.Clone();
        if (deformCollider)
        {
            edgeCollider = GetComponent<Collider2D>() as EdgeCollider2D;
            if (edgeCollider == null)
            {
                deformCollider = false;
            }
            else
            {
                restPoints = edgeCollider.points;
                points = (Vector2[])restPoints.Clone();
            }
        }
    }

    private bool NeedsInit()
    {
        if (sourceMesh == null || mesh == null || ownTransform == null || mesh == sourceMesh)
            return true;
        if (restVertices == null || vertices == null || restVertices.Length != vertices.Length)
            return true;
        if (deformCollider && (edgeCollider == null || restPoints == null || points == null ||
                               restPoints.Length != points.Length))
            return true;
        return false;
    }

    // The eased ground height of keypoint k at world x, measured from baseY.
    private static float Ground(Keypoint k, float x, float baseY)
    {
        float startX = k.end.x - k.size.x;
        float startY = k.end.y - k.size.y;
        return EasingCurves.Evaluate(k.curve, startY - baseY, k.size.y, x - startX, k.size.x);
    }

    private bool InGroup(int index)
    {
        for (int g = 0; g < vertexGroups.Length; g++)
            if (vertexGroups[g] != null && vertexGroups[g].indices != null && vertexGroups[g].indices.Contains(index))
                return true;
        return false;
    }

    public void Deform()
    {
        if (NeedsInit())
            Init();
        if (mesh == null)
            return;
        Vector3 position = ownTransform.position;
        Keypoint k = GameWorld.GetKeypointAt(position.x);
        if (k.size.x == 0F)
            return;
        float h = Ground(k, position.x, 0F);
        if (float.IsNaN(h))
            return;
        position.y = h;
        ownTransform.position = position;
        float objectY = h;
        bool groups = useGroups && vertexGroups != null;
        GroundChunkBuilder builder = GroundChunkBuilder.Instance;
        float stripDepth = builder != null ? builder.stripDepth : 12F;
        float rowSlope = builder != null ? builder.rowSlope : 0.3F;
        for (int i = 0; i < restVertices.Length; i++)
        {
            if (groups && InGroup(i))
                continue;
            Vector3 rest = restVertices[i];
            float wx = ownTransform.TransformPoint(rest).x;
            Keypoint kv = perVertexKeypoint ? GameWorld.GetKeypointAt(wx) : k;
            Vector3 v = rest;
            v.y = v.y + Ground(kv, wx, objectY);
            if (alignToSlope)
            {
                float g1 = Ground(kv, wx, objectY);
                float behindX = ownTransform.TransformPoint(new Vector3(rest.x - 0.01F, rest.y, rest.z)).x;
                float g2 = Ground(kv, behindX, objectY);
                Vector3 t = (new Vector3(rest.x, g1, rest.z) - new Vector3(rest.x - 0.01F, g2, rest.z)).normalized;
                Vector3 n = Vector3.Cross(t, new Vector3(0F, 0F, 1F));
                float d = v.y - g1;
                v.y = g1;
                v = v - d * n;
            }
            if (followGroundProfile)
            {
                float z = v.z;
                v.y = v.y - (EasingCurves.Evaluate(4, 0F, stripDepth, -z, stripDepth) + (-z) * rowSlope);
            }
            vertices[i] = v + offset;
        }
        if (groups)
        {
            for (int g = 0; g < vertexGroups.Length; g++)
            {
                VertexGroup group = vertexGroups[g];
                if (group == null || group.indices == null)
                    continue;
                float px = ownTransform.TransformPoint(group.pivot).x;
                Keypoint kg = perVertexKeypoint ? GameWorld.GetKeypointAt(px) : k;
                float lift = Ground(kg, px, objectY);
                for (int j = 0; j < group.indices.Count; j++)
                {
                    int index = group.indices[j];
                    if (index < 0 || index >= restVertices.Length)
                        continue;
                    Vector3 v = restVertices[index];
                    v.y = v.y + lift;
                    vertices[index] = v;
                }
            }
        }
        if (deformCollider)
        {
            for (int j = 0; j < restPoints.Length; j++)
            {
                Vector2 rest = restPoints[j];
                float wx = ownTransform.TransformPoint(new Vector3(rest.x, rest.y, 0F)).x;
                Keypoint kp = perVertexKeypoint ? GameWorld.GetKeypointAt(wx) : k;
                points[j] = new Vector2(rest.x + offset.x, rest.y + Ground(kp, wx, objectY) + offset.y);
            }
        }
        mesh.vertices = vertices;
        if (deformCollider)
            edgeCollider.points = points;
        mesh.RecalculateBounds();
    }

    public void FlattenCollider()
    {
        Init();
        if (edgeCollider == null || mesh == null)
            return;
        float top = mesh.bounds.max.y;
        for (int j = 0; j < points.Length; j++)
            points[j] = new Vector2(points[j].x, top);
        edgeCollider.points = points;
    }
}
