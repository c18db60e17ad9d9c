using System.Collections.Generic;
using VeltoEngine;
using Object = VeltoEngine.Object;

// One timed point of a trail, relative to the anchor's world position.
public class MeshTrailPoint
{
    public float time;
    public Vector3 position;
    public bool lineBreak;
}

// A fading trail behind a moving object, drawn by a mesh object of its own under the anchor. The mesh
// is rebuilt only when the trail's ends moved enough on screen or the rebuild interval ran out.
public class MeshTrail : MonoBehaviour
{
    public const string TrailObjectName = "Trail";

    public Material material;
    public Color[] colourOverLife;
    public float[] sizeOverLife;
    public Transform anchor;
    public bool emitting = true;
    public float emitTime;
    public float lifetime = 1F;
    public float uvLengthScale = 0.01F;
    public bool exactUvDistance = true;
    public int rebuildPixelThreshold = 6;
    public float maxRebuildInterval = 0.1F;
    public float minPointDistance = 0.1F;
    public float maxPointDistance = 10F;
    public float maxTurnAngle = 3F;
    public bool destroyWhenDone;

    public List<MeshTrailPoint> points = new List<MeshTrailPoint>();
    public GameObject trailObject;
    public Vector3 lastPointOffset;
    public Vector3 lastStartScreenPoint;
    public Vector3 lastEndScreenPoint;
    public float lastRebuildTime;
    public bool wasEmitting = true;

    // The mesh copies what it is given: one set of arrays per number of points serves every rebuild.
    private readonly SizedArrays<Vector3> m_Vertices = new SizedArrays<Vector3>();
    private readonly SizedArrays<Color> m_Colours = new SizedArrays<Color>();
    private readonly SizedArrays<Vector2> m_Uvs = new SizedArrays<Vector2>();
    private readonly SizedArrays<int> m_Triangles = new SizedArrays<int>();

    private Vector3 AnchorPosition()
    {
        return anchor != null ? anchor.position : Vector3.zero;
    }

    // Enabling comes before the first frame, so it also covers start-up.
    private void OnEnable()
    {
        CreateTrailObject();
    }

    private void OnDisable()
    {
        DestroyTrailObject();
    }

    public void CreateTrailObject()
    {
        lastPointOffset = transform.position - AnchorPosition();
        trailObject = new GameObject(TrailObjectName);
        Transform trail = trailObject.transform;
        trail.parent = anchor;
        trail.localPosition = Vector3.zero;
        trail.localRotation = Quaternion.identity;
        trail.localScale = new Vector3(1F, 1F, 1F);
        trailObject.AddComponentOfType<MeshFilter>();
        MeshRenderer renderer = trailObject.AddComponentOfType<MeshRenderer>();
        renderer.sharedMaterial = material;
    }

    public void DestroyTrailObject()
    {
        if (trailObject != null)
            Object.Destroy(trailObject);
    }

    private void Update()
    {
        Advance(Camera.main, Time.time, Time.deltaTime);
    }

    // One frame of the trail at time now, seen by the main camera.
    public void Advance(Camera camera, float now, float deltaTime)
    {
        if (emitting && emitTime != 0F)
        {
            emitTime -= deltaTime;
            if (emitTime == 0F)
                emitTime = -1F;
            if (emitTime < 0F)
                emitting = false;
        }
        if (!emitting && points.Count == 0 && destroyWhenDone)
        {
            DestroyTrailObject();
            Object.Destroy(gameObject);
        }
        if (camera == null)
            return;

        Vector3 rel = transform.position - AnchorPosition();
        float d = Vector3.Distance(lastPointOffset, rel);
        int n = points.Count;
        if (emitting)
        {
            if (d > minPointDistance)
            {
                bool start = n < 3 || d > maxPointDistance;
                if (!start)
                {
                    Vector3 first = points[n - 2].position - points[n - 3].position;
                    Vector3 second = points[n - 1].position - points[n - 2].position;
                    start = Vector3.Angle(first, second) > maxTurnAngle;
                }
                if (start)
                {
                    MeshTrailPoint point = new MeshTrailPoint();
                    point.position = rel;
                    point.time = now;
                    points.Add(point);
                    lastPointOffset = rel;
                }
                else
                    Move(points[n - 1], rel, now);
            }
            else if (n > 0)
                Move(points[n - 1], rel, now);
        }
        if (!emitting && wasEmitting && points.Count > 0)
            points[points.Count - 1].lineBreak = true;
        wasEmitting = emitting;

        bool rebuild = points.Count <= 1;
        if (!rebuild)
        {
            Vector3 s0 = camera.WorldToScreenPoint(points[0].position);
            Vector3 s1 = camera.WorldToScreenPoint(points[points.Count - 1].position);
            lastStartScreenPoint.z = 0F;
            lastEndScreenPoint.z = 0F;
            float moved = Vector3.Distance(lastStartScreenPoint, s0) + Vector3.Distance(lastEndScreenPoint, s1);
            if (moved > rebuildPixelThreshold || now - lastRebuildTime > maxRebuildInterval)
            {
                rebuild = true;
                lastStartScreenPoint = s0;
                lastEndScreenPoint = s1;
            }
        }
        if (!rebuild)
            return;
        lastRebuildTime = now;
        RemoveExpiredPoints(now);
        if (points.Count > 1)
            BuildMesh(camera, now);
    }

    // In place and in order, without a predicate object each rebuild.
    private void RemoveExpiredPoints(float now)
    {
        int kept = 0;
        for (int i = 0; i < points.Count; i++)
        {
            MeshTrailPoint point = points[i];
            if (now - point.time > lifetime)
                continue;
            points[kept++] = point;
        }
        if (kept < points.Count)
            points.RemoveRange(kept, points.Count - kept);
    }

    private static void Move(MeshTrailPoint point, Vector3 position, float now)
    {
        point.position = position;
        point.time = now;
    }

    // The value of evenly spaced keys at the normalized age: the two keys around it and the fraction between.
    private static void Keys(float age, int m, out int lo, out int hi, out float f)
    {
        float c = age * (m - 1);
        lo = Mathf.FloorToInt(c);
        hi = Mathf.Clamp(Mathf.CeilToInt(c), 1, m - 1);
        f = lo == hi ? 0F : Mathf.LerpFactor(lo, hi, c);
        lo = Mathf.Clamp(lo, 0, m - 1);
        hi = Mathf.Clamp(hi, 0, m - 1);
    }

    private void BuildMesh(Camera camera, float now)
    {
        int n = points.Count;
        Vector3[] vertices = m_Vertices.Get(2 * n);
        Color[] colours = m_Colours.Get(2 * n);
        Vector2[] uvs = m_Uvs.Get(2 * n);
        int[] triangles = m_Triangles.Get(6 * (n - 1));
        float length = 0F;
        Vector3 anchorPosition = AnchorPosition();
        Vector3 cameraPosition = camera.transform.position;
        int lo;
        int hi;
        float f;
        for (int i = 0; i < n; i++)
        {
            MeshTrailPoint point = points[i];
            float age = (now - point.time) / lifetime;
            Color colour = Color.Lerp(Color.white, new Color(0F, 0F, 0F, 0F), age);
            if (colourOverLife != null && colourOverLife.Length > 0)
            {
                Keys(age, colourOverLife.Length, out lo, out hi, out f);
                colour = Color.Lerp(colourOverLife[lo], colourOverLife[hi], f);
            }
            float width = 1F;
            if (sizeOverLife != null && sizeOverLife.Length > 0)
            {
                Keys(age, sizeOverLife.Length, out lo, out hi, out f);
                width = Mathf.Lerp(sizeOverLife[lo], sizeOverLife[hi], f);
            }
            Vector3 direction = i == 0 ? point.position - points[1].position : points[i - 1].position - point.position;
            Vector3 toCamera = cameraPosition - (anchorPosition + point.position);
            Vector3 side = Vector3.Normalize(Vector3.Cross(direction, toCamera));
            Vector3 half = side * (width * 0.5F);
            vertices[2 * i] = point.position + half;
            vertices[2 * i + 1] = point.position - half;
            colours[2 * i] = colour;
            colours[2 * i + 1] = colour;
            float u = length * uvLengthScale;
            uvs[2 * i] = new Vector2(u, 0F);
            uvs[2 * i + 1] = new Vector2(u, 1F);
            if (i > 0 && points[i - 1].lineBreak)
                System.Array.Clear(triangles, 6 * (i - 1), 6);
            else if (i > 0)
            {
                float step = exactUvDistance ? Vector3.Distance(points[i - 1].position, point.position)
                                             : (points[i - 1].position - point.position).lengthSquared;
                length += step;
                int at = 6 * (i - 1);
                triangles[at] = 2 * i - 2;
                triangles[at + 1] = 2 * i - 1;
                triangles[at + 2] = 2 * i;
                triangles[at + 3] = 2 * i + 1;
                triangles[at + 4] = 2 * i;
                triangles[at + 5] = 2 * i - 1;
            }
        }
        if (trailObject == null)
            return;
        MeshFilter filter = trailObject.GetComponent<MeshFilter>();
        if (filter == null)
            return;
        Mesh mesh = filter.mesh;
        mesh.Clear();
        mesh.vertices = vertices;
        mesh.colors = colours;
        mesh.uv = uvs;
        mesh.triangles = triangles;
        trailObject.transform.localRotation = anchor != null ? Quaternion.Inverse(anchor.rotation) : Quaternion.identity;
    }
}
