using System.Collections.Generic;
using VeltoEngine;

// One point of a ribbon, in the ribbon object's local space.
public class RibbonPoint
{
    public Vector3 position = Vector3.zero;
    public Color colour = Color.white;
    public float width = 1F;
}

// A flat band through a list of points that turns its face toward the camera. The mesh arrays are
// made only when the point count changes; the per-frame rebuild writes into them.
public class MeshRibbon : MonoBehaviour
{
    public const int MaxPoints = 32767;

    public Vector2 uvTiling = new Vector2(1F, 1F);
    public List<RibbonPoint> points;
    public Mesh mesh;
    public Vector3[] vertices = new Vector3[0];
    public Vector3[] normals = new Vector3[0];
    public Color[] colours = new Color[0];
    public Vector2[] uvs = new Vector2[0];
    public int[] triangles = new int[0];

    private void Initialise()
    {
        mesh = new Mesh();
        points = new List<RibbonPoint>();
        MeshFilter filter = GetComponent<MeshFilter>();
        if (filter != null)
            filter.sharedMesh = mesh;
        else
            Debug.LogError("MeshRibbon " + name + ": no MeshFilter to draw into");
    }

    public void SetPointCount(int count)
    {
        if (points == null)
            Initialise();
        if (count < 0)
            count = 0;
        if (count > MaxPoints)
            count = MaxPoints;
        if (points.Count > count)
            points.RemoveRange(count, points.Count - count);
        while (points.Count < count)
            points.Add(new RibbonPoint());

        int vertexCount = 2 * count;
        // The old triangles may index past the new arrays.
        mesh.Clear();
        vertices = new Vector3[vertexCount];
        normals = new Vector3[vertexCount];
        colours = new Color[vertexCount];
        mesh.vertices = vertices;
        mesh.normals = normals;
        mesh.colors = colours;
        uvs = new Vector2[vertexCount];
        WriteUvs();
        triangles = vertexCount < 3 ? new int[0] : new int[3 * (vertexCount - 2)];
        for (int j = 2; j < vertexCount; j++)
        {
            int at = 3 * (j - 2);
            bool even = j % 2 == 0;
            triangles[at] = even ? j - 2 : j - 1;
            triangles[at + 1] = even ? j - 1 : j - 2;
            triangles[at + 2] = j;
        }
    }

    private bool InRange(int index)
    {
        return points != null && index >= 0 && index < points.Count;
    }

    public void SetPoint(int index, Vector3 position)
    {
        if (InRange(index))
            points[index].position = position;
    }

    public Vector3 GetPoint(int index)
    {
        return InRange(index) ? points[index].position : Vector3.zero;
    }

    public void SetWidth(int index, float width)
    {
        if (InRange(index))
            points[index].width = width;
    }

    public void SetColor(int index, Color colour)
    {
        if (InRange(index))
            points[index].colour = colour;
    }

    // A single point takes the first value.
    private float Fraction(int index)
    {
        int last = points.Count - 1;
        return last > 0 ? (float)index / (float)last : 0F;
    }

    public void SetWidths(float first, float last)
    {
        if (points == null)
            return;
        for (int i = 0; i < points.Count; i++)
            points[i].width = Mathf.Lerp(first, last, Fraction(i));
    }

    public void SetColors(Color first, Color last)
    {
        if (points == null)
            return;
        for (int i = 0; i < points.Count; i++)
            points[i].colour = Color.Lerp(first, last, Fraction(i));
    }

    private void WriteUvs()
    {
        for (int i = 0; 2 * i + 1 < uvs.Length; i++)
        {
            float u = i * uvTiling.x;
            uvs[2 * i] = new Vector2(u, 0F);
            uvs[2 * i + 1] = new Vector2(u, uvTiling.y);
        }
    }

    public void Rebuild(Camera camera)
    {
        if (points == null || points.Count == 0 || camera == null)
            return;
        Vector3 cameraPosition = transform.InverseTransformPoint(camera.transform.position);
        Vector3 previousSide = Vector3.zero;
        int count = points.Count;
        for (int i = 0; i < count - 1; i++)
        {
            RibbonPoint point = points[i];
            RibbonPoint next = points[i + 1];
            Vector3 toCamera = Vector3.Normalize(cameraPosition - point.position);
            Vector3 segment = next.position - point.position;
            Vector3 side = Vector3.Normalize(Vector3.Cross(segment, toCamera));
            Vector3 joint = i == 0 ? side : Vector3.Normalize(previousSide + side);
            Vector3 half = joint * (point.width / 2F);
            vertices[2 * i] = point.position - half;
            vertices[2 * i + 1] = point.position + half;
            normals[2 * i] = toCamera;
            normals[2 * i + 1] = toCamera;
            colours[2 * i] = point.colour;
            colours[2 * i + 1] = point.colour;
            if (i == count - 2)
            {
                Vector3 endHalf = side * (next.width / 2F);
                vertices[2 * i + 2] = next.position - endHalf;
                vertices[2 * i + 3] = next.position + endHalf;
                normals[2 * i + 2] = toCamera;
                normals[2 * i + 3] = toCamera;
                colours[2 * i + 2] = next.colour;
                colours[2 * i + 3] = next.colour;
            }
            previousSide = side;
        }
        WriteUvs();
        mesh.vertices = vertices;
        mesh.normals = normals;
        mesh.colors = colours;
        mesh.uv = uvs;
        mesh.triangles = triangles;
        mesh.RecalculateBounds();
    }

    // After the owners have moved the points this frame.
    private void LateUpdate()
    {
        Camera main = Camera.main;
        if (main != null)
            Rebuild(main);
    }
}
