using System.Collections.Generic;
using VeltoEngine;

public enum QuadPlane
{
    XY = 0,
    XZ = 1,
    YZ = 2
}

public enum QuadWinding
{
    CounterClockwise = 0,
    Clockwise = 1
}

// Orders quads by draw layer. The two quads of the comparison in progress are kept in statics,
// so sorts of different batches must not interleave.
public class QuadLayerComparer : IComparer<BatchedQuad>
{
    private static BatchedQuad s_Left;
    private static BatchedQuad s_Right;

    public int Compare(BatchedQuad a, BatchedQuad b)
    {
        s_Left = a;
        s_Right = b;
        if (s_Left.drawLayer > s_Right.drawLayer)
            return 1;
        if (s_Left.drawLayer < s_Right.drawLayer)
            return -1;
        return 0;
    }
}

// Draws many textured quads through one dynamic mesh: a pool grown in blocks, free and active
// lists, a drawing order mirrored by the triangle array, and one commit per frame of what changed.
public class QuadBatch : MonoBehaviour
{
    private const string MainTextureName = "_MainTex";
    private const string BoundsRefreshName = "UpdateBounds";

    public Material material;
    public int allocBlockSize;
    public QuadPlane plane;
    public QuadWinding winding;
    public bool autoUpdateBounds;
    public float boundsUpdateInterval;

    public BatchedQuad[] quads;
    public List<BatchedQuad> freeQuads = new List<BatchedQuad>();
    public List<BatchedQuad> activeQuads = new List<BatchedQuad>();
    public List<BatchedQuad> activeBillboards = new List<BatchedQuad>();
    public List<BatchedQuad> playingQuads = new List<BatchedQuad>();
    public List<BatchedQuad> drawOrder = new List<BatchedQuad>();
    public QuadLayerComparer layerComparer = new QuadLayerComparer();

    public MeshFilter meshFilter;
    public MeshRenderer meshRenderer;
    public Mesh mesh;

    public Vector3[] vertices;
    public Vector2[] uvs;
    public Color[] colors;
    public Vector3[] normals;
    public int[] triangles;

    public bool verticesChanged;
    public bool uvsChanged;
    public bool colorsChanged;
    public bool meshRebuildNeeded;
    public bool boundsChanged;

    private readonly int[] m_SavedBlock = new int[6];
    private readonly List<BatchedQuad> m_Stepping = new List<BatchedQuad>();

    public virtual void Awake()
    {
        gameObject.AddComponent("MeshFilter");
        gameObject.AddComponent("MeshRenderer");
        meshFilter = GetComponent<MeshFilter>();
        meshRenderer = GetComponent<MeshRenderer>();
        meshRenderer.material = material;
        mesh = meshFilter.mesh;
        mesh.MarkDynamic();
        if (allocBlockSize < 1)
            Debug.LogError("QuadBatch '" + gameObject.name + "': allocBlockSize " + allocBlockSize +
                           " is below 1; the pool cannot grow and no quad can be added");
        else
            EnlargeArrays(allocBlockSize);
        transform.position = Vector3.zero;
        transform.rotation = Quaternion.identity;
    }

    public virtual void Start()
    {
        if (boundsUpdateInterval > 0F)
            ScheduleBoundsUpdate(boundsUpdateInterval);
    }

    protected void InitArrays()
    {
        quads = new BatchedQuad[1];
        quads[0] = new BatchedQuad();
        vertices = new Vector3[4];
        uvs = new Vector2[4];
        colors = new Color[4];
        normals = new Vector3[4];
        triangles = new int[6];
    }

    private static T[] Grown<T>(T[] old, int extra)
    {
        T[] grown = new T[old.Length + extra];
        System.Array.Copy(old, grown, old.Length);
        return grown;
    }

    // Returns the pool index of the first new quad.
    protected int EnlargeArrays(int count)
    {
        int first;
        if (quads == null)
        {
            InitArrays();
            count -= 1;
            first = 0;
        }
        else
        {
            first = quads.Length;
        }
        quads = Grown(quads, count);
        vertices = Grown(vertices, 4 * count);
        uvs = Grown(uvs, 4 * count);
        colors = Grown(colors, 4 * count);
        normals = Grown(normals, 4 * count);
        triangles = Grown(triangles, 6 * count);

        for (int i = 0; i < first; i++)
            quads[i].SetBuffers(vertices, uvs);

        for (int i = first; i < quads.Length; i++)
        {
            BatchedQuad quad = new BatchedQuad();
            quads[i] = quad;
            quad.index = i;
            quad.batch = this;
            quad.SetBuffers(vertices, uvs);
            quad.vertexIndex1 = quad.uvIndex1 = quad.colorIndex1 = quad.normalIndex1 = 4 * i;
            quad.vertexIndex2 = quad.uvIndex2 = quad.colorIndex2 = quad.normalIndex2 = 4 * i + 1;
            quad.vertexIndex3 = quad.uvIndex3 = quad.colorIndex3 = quad.normalIndex3 = 4 * i + 2;
            quad.vertexIndex4 = quad.uvIndex4 = quad.colorIndex4 = quad.normalIndex4 = 4 * i + 3;
            quad.SetColor(Color.white);
            freeQuads.Add(quad);
            WriteBlock(i, quad);
            drawOrder.Add(quad);
        }
        verticesChanged = uvsChanged = colorsChanged = meshRebuildNeeded = true;
        return first;
    }

    // The six triangle entries of draw position k, from the quad standing there.
    private void WriteBlock(int k, BatchedQuad quad)
    {
        int t = 6 * k;
        if (winding == QuadWinding.CounterClockwise)
        {
            triangles[t] = quad.vertexIndex1;
            triangles[t + 1] = quad.vertexIndex2;
            triangles[t + 2] = quad.vertexIndex4;
            triangles[t + 3] = quad.vertexIndex4;
            triangles[t + 4] = quad.vertexIndex2;
            triangles[t + 5] = quad.vertexIndex3;
        }
        else
        {
            triangles[t] = quad.vertexIndex1;
            triangles[t + 1] = quad.vertexIndex4;
            triangles[t + 2] = quad.vertexIndex2;
            triangles[t + 3] = quad.vertexIndex4;
            triangles[t + 4] = quad.vertexIndex3;
            triangles[t + 5] = quad.vertexIndex2;
        }
    }

    public BatchedQuad AddQuad(GameObject client, float width, float height, Vector2 lowerLeftUV,
                               Vector2 uvDimensions, Vector3 offset, bool billboarded, float uvInset)
    {
        if (client == null)
        {
            Debug.LogError("QuadBatch '" + gameObject.name + "': a quad needs a live client object");
            return null;
        }
        if (freeQuads.Count == 0)
        {
            if (allocBlockSize < 1)
            {
                Debug.LogError("QuadBatch '" + gameObject.name + "': no free quad and allocBlockSize " +
                               allocBlockSize + " cannot grow the pool");
                return null;
            }
            EnlargeArrays(allocBlockSize);
        }
        BatchedQuad quad = freeQuads[0];
        freeQuads.RemoveAt(0);
        quad.SetClient(client);
        quad.offset = offset;
        quad.lowerLeftUV = lowerLeftUV;
        quad.uvDimensions = uvDimensions;
        quad.uvInset = uvInset;
        switch (plane)
        {
            case QuadPlane.XZ: quad.SetSizeXZ(width, height); break;
            case QuadPlane.YZ: quad.SetSizeYZ(width, height); break;
            default: quad.SetSizeXY(width, height); break;
        }
        if (billboarded)
        {
            quad.billboarded = true;
            activeBillboards.Add(quad);
        }
        else
        {
            activeQuads.Add(quad);
        }
        quad.TransformCorners();
        UpdateUV(quad);
        Vector3 n = GetNormal(quad);
        normals[quad.normalIndex1] = n;
        normals[quad.normalIndex2] = n;
        normals[quad.normalIndex3] = n;
        normals[quad.normalIndex4] = n;
        verticesChanged = uvsChanged = true;
        return quad;
    }

    public BatchedQuad AddQuad(GameObject client, float width, float height, int leftPixelX, int bottomPixelY,
                               int pixelWidth, int pixelHeight, bool billboarded)
    {
        return AddQuad(client, width, height, leftPixelX, bottomPixelY, pixelWidth, pixelHeight, Vector3.zero,
                       billboarded);
    }

    public BatchedQuad AddQuad(GameObject client, float width, float height, int leftPixelX, int bottomPixelY,
                               int pixelWidth, int pixelHeight, Vector3 offset, bool billboarded)
    {
        return AddQuad(client, width, height, PixelCoordToUV(leftPixelX, bottomPixelY),
                       PixelSpaceToUV(pixelWidth, pixelHeight), offset, billboarded, 0F);
    }

    private List<BatchedQuad> ListOf(BatchedQuad quad)
    {
        return quad.billboarded ? activeBillboards : activeQuads;
    }

    private void CollapseSlots(BatchedQuad quad)
    {
        vertices[quad.vertexIndex1] = Vector3.zero;
        vertices[quad.vertexIndex2] = Vector3.zero;
        vertices[quad.vertexIndex3] = Vector3.zero;
        vertices[quad.vertexIndex4] = Vector3.zero;
    }

    // A quad already free (or of another batch) is left alone: taking it back twice would hand it
    // to two clients.
    public void RemoveQuad(BatchedQuad quad)
    {
        if (quad == null || quad.batch != this || freeQuads.Contains(quad))
            return;
        quad.SetSizeXY(0F, 0F);
        quad.corner1 = quad.corner2 = quad.corner3 = quad.corner4 = Vector3.zero;
        CollapseSlots(quad);
        ListOf(quad).Remove(quad);
        quad.Clear();
        freeQuads.Add(quad);
        verticesChanged = true;
    }

    public void HideQuad(BatchedQuad quad)
    {
        ListOf(quad).Remove(quad);
        quad.m_Hidden = true;
        CollapseSlots(quad);
        verticesChanged = true;
    }

    public void ShowQuad(BatchedQuad quad)
    {
        if (quad.client == null || !quad.hidden)
            return;
        quad.m_Hidden = false;
        quad.TransformCorners();
        ListOf(quad).Add(quad);
        verticesChanged = true;
    }

    public void SetBillboarded(BatchedQuad quad)
    {
        activeQuads.Remove(quad);
        activeBillboards.Add(quad);
    }

    public BatchedQuad GetQuad(int index)
    {
        if (quads == null || index >= quads.Length)
            return null;
        return quads[index];
    }

    public void TransformQuad(BatchedQuad quad)
    {
        quad.TransformCorners();
        verticesChanged = true;
    }

    public void TransformBent(BatchedQuad quad, ref Vector3 origin, ref Vector3 up, ref Vector3 direction,
                              ref float depthScale, ref float shiftScale, ref float curveRadius, ref float heightScale)
    {
        quad.TransformBent(ref origin, ref up, ref direction, ref depthScale, ref shiftScale, ref curveRadius,
                           ref heightScale);
        verticesChanged = true;
    }

    public void TransformBillboarded(BatchedQuad quad)
    {
        Vector3 p = quad.clientTransform.position;
        Camera view = Camera.main;
        if (view == null)
        {
            // No camera to face: the corners stay unturned.
            vertices[quad.vertexIndex1] = p + quad.corner1;
            vertices[quad.vertexIndex2] = p + quad.corner2;
            vertices[quad.vertexIndex3] = p + quad.corner3;
            vertices[quad.vertexIndex4] = p + quad.corner4;
        }
        else
        {
            Transform r = view.transform;
            vertices[quad.vertexIndex1] = p + r.TransformDirection(quad.corner1);
            vertices[quad.vertexIndex2] = p + r.TransformDirection(quad.corner2);
            vertices[quad.vertexIndex3] = p + r.TransformDirection(quad.corner3);
            vertices[quad.vertexIndex4] = p + r.TransformDirection(quad.corner4);
        }
        verticesChanged = true;
    }

    public void UpdateUV(BatchedQuad quad)
    {
        Vector2 l = quad.lowerLeftUV;
        Vector2 d = quad.uvDimensions;
        float k = quad.uvInset;
        float ix = d.x * k;
        float iy = d.y * k;
        uvs[quad.uvIndex1] = new Vector2(l.x + ix, l.y + d.y - iy);
        uvs[quad.uvIndex2] = new Vector2(l.x + ix, l.y + iy);
        uvs[quad.uvIndex3] = new Vector2(l.x + d.x - ix, l.y + iy);
        uvs[quad.uvIndex4] = new Vector2(l.x + d.x - ix, l.y + d.y - iy);
        uvsChanged = true;
    }

    public void UpdateColors(BatchedQuad quad)
    {
        colors[quad.colorIndex1] = quad.color;
        colors[quad.colorIndex2] = quad.color;
        colors[quad.colorIndex3] = quad.color;
        colors[quad.colorIndex4] = quad.color;
        colorsChanged = true;
    }

    public void UpdatePositions()
    {
        verticesChanged = true;
    }

    public void UpdateBounds()
    {
        boundsChanged = true;
    }

    public void ScheduleBoundsUpdate(float seconds)
    {
        InvokeRepeating(BoundsRefreshName, seconds, seconds);
    }

    public void CancelBoundsUpdate()
    {
        CancelInvoke(BoundsRefreshName);
    }

    public Vector3 GetNormal(BatchedQuad quad)
    {
        int p = drawOrder.IndexOf(quad);
        if (p < 0)
            return Vector3.zero;
        Vector3 v0 = vertices[triangles[6 * p]];
        Vector3 n = Vector3.Cross(vertices[triangles[6 * p + 1]] - v0, vertices[triangles[6 * p + 2]] - v0);
        float length = Mathf.Sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (!(length > 1E-05F))
            return Vector3.zero;
        return n / length;
    }

    public Vector2 PixelSpaceToUV(Vector2 pixels)
    {
        Texture texture = material.GetTexture(MainTextureName);
        float w = texture.width;
        float h = texture.height;
        return new Vector2(pixels.x / w, pixels.y / h);
    }

    public Vector2 PixelSpaceToUV(int x, int y)
    {
        return PixelSpaceToUV(new Vector2(x, y));
    }

    public Vector2 PixelCoordToUV(Vector2 pixel)
    {
        Vector2 uv = PixelSpaceToUV(pixel);
        return new Vector2(uv.x, 1F - uv.y);
    }

    public Vector2 PixelCoordToUV(int x, int y)
    {
        return PixelCoordToUV(new Vector2(x, y));
    }

    public void AnimateQuad(BatchedQuad quad)
    {
        playingQuads.Add(quad);
    }

    public void StopAnimatingQuad(BatchedQuad quad)
    {
        playingQuads.Remove(quad);
    }

    // Draw order: the quad at position k of drawOrder owns triangle entries 6k to 6k + 5.

    public void SortDrawingOrder()
    {
        drawOrder.Sort(layerComparer);
        for (int k = 0; k < drawOrder.Count; k++)
            WriteBlock(k, drawOrder[k]);
        meshRebuildNeeded = true;
    }

    private void SaveBlock(int p)
    {
        System.Array.Copy(triangles, 6 * p, m_SavedBlock, 0, 6);
    }

    private void CopyBlock(int from, int to)
    {
        System.Array.Copy(triangles, 6 * from, triangles, 6 * to, 6);
        drawOrder[to] = drawOrder[from];
    }

    private void PlaceSaved(int k, BatchedQuad quad)
    {
        System.Array.Copy(m_SavedBlock, 0, triangles, 6 * k, 6);
        drawOrder[k] = quad;
        meshRebuildNeeded = true;
    }

    public void MoveToFront(BatchedQuad quad)
    {
        int p = drawOrder.IndexOf(quad);
        if (p < 0)
            return;
        SaveBlock(p);
        int last = drawOrder.Count - 1;
        for (int j = p; j < last; j++)
            CopyBlock(j + 1, j);
        PlaceSaved(last, quad);
    }

    public void MoveToBack(BatchedQuad quad)
    {
        int p = drawOrder.IndexOf(quad);
        if (p < 0)
            return;
        SaveBlock(p);
        for (int j = p; j > 0; j--)
            CopyBlock(j - 1, j);
        PlaceSaved(0, quad);
    }

    public void MoveInFrontOf(BatchedQuad quad, BatchedQuad reference)
    {
        int p = drawOrder.IndexOf(quad);
        int r = drawOrder.IndexOf(reference);
        if (p < 0 || r < 0 || p > r)
            return;
        SaveBlock(p);
        for (int j = p; j < r; j++)
            CopyBlock(j + 1, j);
        PlaceSaved(r, quad);
    }

    public void MoveBehind(BatchedQuad quad, BatchedQuad reference)
    {
        int p = drawOrder.IndexOf(quad);
        int r = drawOrder.IndexOf(reference);
        if (p < 0 || r < 0 || r > p)
            return;
        SaveBlock(p);
        for (int j = p; j > r; j--)
            CopyBlock(j - 1, j);
        PlaceSaved(r, quad);
    }

    // Lays the quad onto the ground as a shadow cast from `position`: its width runs along `right`,
    // its height falls away from the viewer by `strength` (down to `depthClamp`) and slants by `slant`.
    // A zero axis counts as the world's own and is written back.
    public void ProjectShadow(BatchedQuad quad, ref Vector3 position, ref Vector3 up, ref Vector3 right,
                              ref float strength, ref float slant, ref float depthClamp, ref float lift)
    {
        if (quad == null || quad.batch != this || quad.hidden)
            return;
        if (up == Vector3.zero)
            up = Vector3.up;
        if (right == Vector3.zero)
            right = Vector3.right;
        float bottom = Mathf.Min(Mathf.Min(quad.corner1.y, quad.corner2.y), Mathf.Min(quad.corner3.y, quad.corner4.y));
        vertices[quad.vertexIndex1] = ShadowCorner(quad.corner1, bottom, position, up, right, strength, slant,
                                                   depthClamp, lift);
        vertices[quad.vertexIndex2] = ShadowCorner(quad.corner2, bottom, position, up, right, strength, slant,
                                                   depthClamp, lift);
        vertices[quad.vertexIndex3] = ShadowCorner(quad.corner3, bottom, position, up, right, strength, slant,
                                                   depthClamp, lift);
        vertices[quad.vertexIndex4] = ShadowCorner(quad.corner4, bottom, position, up, right, strength, slant,
                                                   depthClamp, lift);
        verticesChanged = true;
    }

    private static Vector3 ShadowCorner(Vector3 corner, float bottom, Vector3 position, Vector3 up, Vector3 right,
                                        float strength, float slant, float depthClamp, float lift)
    {
        float height = corner.y - bottom;
        float h = -height * strength;
        float d;
        if (h < -depthClamp)
        {
            h = -depthClamp;
            d = -depthClamp;
        }
        else if (h >= 0F)
        {
            d = h * lift;
        }
        else
        {
            d = EasingCurves.Evaluate(4, 0F, -depthClamp, h, -depthClamp) + h * lift;
        }
        return position + right * (corner.x + height * strength * slant) + up * d + new Vector3(0F, 0F, h);
    }

    public virtual void LateUpdate()
    {
        if (playingQuads.Count > 0)
        {
            float elapsed = Time.deltaTime;
            // Step a copy so quads finishing this frame do not make others skip or repeat.
            m_Stepping.Clear();
            m_Stepping.AddRange(playingQuads);
            for (int i = 0; i < m_Stepping.Count; i++)
            {
                if (!m_Stepping[i].StepAnimation(elapsed))
                    playingQuads.Remove(m_Stepping[i]);
            }
            uvsChanged = true;
        }

        if (meshRebuildNeeded)
        {
            verticesChanged = uvsChanged = colorsChanged = meshRebuildNeeded = boundsChanged = false;
            mesh.Clear();
            mesh.vertices = vertices;
            mesh.uv = uvs;
            mesh.colors = colors;
            mesh.normals = normals;
            mesh.triangles = triangles;
            return;
        }
        if (verticesChanged)
        {
            verticesChanged = false;
            if (autoUpdateBounds)
                boundsChanged = true;
            mesh.vertices = vertices;
            mesh.normals = normals;
        }
        if (boundsChanged)
        {
            mesh.RecalculateBounds();
            boundsChanged = false;
        }
        if (colorsChanged)
        {
            colorsChanged = false;
            mesh.colors = colors;
        }
        if (uvsChanged)
        {
            uvsChanged = false;
            mesh.uv = uvs;
        }
    }
}
