using VeltoEngine;

// A coloured quad showing one frame of a grid sprite sheet. While playing it is an entry of a shared
// quad batch and forwards every change to it; outside play it can show its own four-vertex mesh.
public class SpriteQuad : MonoBehaviour
{
    public const string PlaneXY = "XY";
    public const string PlaneXZ = "XZ";
    public const string PlaneYZ = "YZ";

    public Material material;
    public int batchIndex;
    public Vector3 shadowAnchor;
    public Vector3 shadowUp = new Vector3(0F, 1F, 0F);
    public Vector3 shadowRight = new Vector3(1F, 0F, 0F);
    public Vector2 size;
    public Vector3 offset;
    public QuadPlane plane;
    public bool flipped;
    public Vector2 grid = new Vector2(1F, 1F);
    public Vector2 frameUvSize = new Vector2(1F, 1F);
    public Vector2 uvOrigin;
    public float uvInset;
    public int frame;
    public Color colour = new Color(1F, 1F, 1F, 1F);
    public bool trackTransform;
    public bool refreshOnStart;
    public bool applyFrameEachUpdate;
    public bool billboard;
    public bool bringToFrontOnRegister;
    public bool sendToBackOnRegister;
    public bool previewInEditor;

    public QuadBatch batch;
    public BatchedQuad entry;
    public Vector2 appliedUvSize;
    public Vector2 appliedUvOrigin;
    public bool appliedFlip;
    public int appliedFrame = -1;
    public Color lastColour = new Color(0F, 0F, 0F, 0F);
    public Vector3 currentPosition;
    public Vector3 lastPosition;
    public Vector3 currentScale;
    public Vector3 lastScale;
    public bool initialized;

    private GameObject m_GameObject;
    private Transform m_Transform;
    private MeshRenderer m_Renderer;
    private MeshFilter m_Filter;
    private Mesh m_Mesh;
    private readonly Vector3[] m_Vertices = new Vector3[4];
    private readonly Vector2[] m_Uvs = new Vector2[4];
    private readonly Color[] m_Colours = new Color[4];
    private static readonly int[] s_Triangles = { 0, 1, 3, 1, 2, 3 };

    public static string PlaneName(QuadPlane value)
    {
        switch (value)
        {
            case QuadPlane.XZ: return PlaneXZ;
            case QuadPlane.YZ: return PlaneYZ;
            default: return PlaneXY;
        }
    }

    private static bool Same(Vector2 a, Vector2 b)
    {
        return Vector2.Dot(a - b, a - b) < 1e-10F;
    }

    private static bool Same(Vector3 a, Vector3 b)
    {
        return Vector3.Dot(a - b, a - b) < 1e-10F;
    }

    private static bool Same(Color a, Color b)
    {
        Vector4 d = new Vector4(a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a);
        return Vector4.Dot(d, d) < 1e-10F;
    }

    private bool Registered
    {
        get { return batch != null && entry != null; }
    }

    private void Start()
    {
        if (refreshOnStart || !Application.isPlaying)
            Refresh();
    }

    public void Refresh()
    {
        m_GameObject = gameObject;
        m_Transform = transform;
        if (Application.isPlaying)
        {
            // A quad is one entry: registering again first gives the old entry back.
            if (Registered)
                batch.RemoveQuad(entry);
            entry = null;
            SpriteBatchRegistry registry = SpriteBatchRegistry.Instance;
            if (registry == null || registry.batches == null)
            {
                Debug.LogError("SpriteQuad " + name + ": the scene has no sprite batches to join");
                batch = null;
            }
            else
            {
                // An index outside the scene's batches is a set-up error: the index exception says so.
                batch = registry.batches[batchIndex];
            }
        }
        ApplyFlipRect();
        Build();
    }

    private void ApplyFlipRect()
    {
        appliedUvSize = frameUvSize;
        appliedUvOrigin = uvOrigin;
        if (flipped)
        {
            appliedUvSize.x = -frameUvSize.x;
            appliedUvOrigin.x = uvOrigin.x + frameUvSize.x;
        }
    }

    private void Build()
    {
        bool playing = Application.isPlaying;
        if (playing)
        {
            if (batch != null)
                entry = batch.AddQuad(m_GameObject, size.x, size.y, appliedUvOrigin, appliedUvSize, offset, false,
                                      uvInset);
            if (entry != null)
            {
                entry.SetColor(colour);
                SetSize(size, PlaneName(plane));
                if (bringToFrontOnRegister)
                    batch.MoveToFront(entry);
                if (sendToBackOnRegister)
                    batch.MoveToBack(entry);
                if (!m_GameObject.activeInHierarchy)
                    Hide();
            }
        }
        else if (previewInEditor)
        {
            BuildPreviewMesh();
        }
        if (playing || !previewInEditor)
        {
            MeshRenderer own = GetComponent<MeshRenderer>();
            if (own != null)
                own.enabled = false;
        }
        appliedFrame = -1;
        SetFrame(frame, Vector2.zero);
        initialized = true;
    }

    public void SetFrame(int index, Vector2 gridOverride)
    {
        if (index == appliedFrame)
            return;
        frame = index;
        Vector2 cells = Same(gridOverride, Vector2.zero) ? grid : gridOverride;
        float columns = cells.x;
        float rows = cells.y;
        float column = index % columns;
        float rowFromTop = Mathf.Floor(index / columns);
        float rowFromBottom = rows - 1F - rowFromTop;
        float u = uvOrigin.x + column / columns * frameUvSize.x * columns;
        float v = uvOrigin.y + rowFromBottom / rows * frameUvSize.y * rows;
        if (flipped)
            u = u + frameUvSize.x;
        if (Application.isPlaying)
        {
            if (Registered)
                entry.lowerLeftUV = new Vector2(u, v);
        }
        else if (m_Mesh != null)
        {
            WritePreviewUvs(new Vector2(u, v), appliedUvSize);
        }
        appliedFrame = index;
    }

    private void Update()
    {
        if (!initialized)
            return;
        bool playing = Application.isPlaying;
        if (playing && trackTransform)
            SyncBatchedTransform();
        SetFlip(flipped);
        int count = (int)grid.x * (int)grid.y;
        if (frame < 0)
            frame = count - 1;
        if (frame >= count)
            frame = 0;
        if (applyFrameEachUpdate || (!playing && previewInEditor))
            SetFrame(frame, Vector2.zero);
        if (!playing && previewInEditor)
            set_color(colour);
    }

    public void SetFlip(bool value)
    {
        if (value == appliedFlip)
            return;
        flipped = appliedFlip = value;
        ApplyFlipRect();
        if (Application.isPlaying && Registered)
        {
            entry.uvDimensions = appliedUvSize;
            entry.lowerLeftUV = appliedUvOrigin;
        }
        appliedFrame = -1;
        SetFrame(frame, Vector2.zero);
    }

    public void SyncBatchedTransform()
    {
        if (!Application.isPlaying || !Registered)
            return;
        currentPosition = m_Transform.position;
        currentScale = m_Transform.localScale;
        if (Same(currentPosition, lastPosition) && Same(currentScale, lastScale))
            return;
        if (billboard)
            batch.TransformBillboarded(entry);
        else
            batch.TransformQuad(entry);
        lastPosition = currentPosition;
        lastScale = currentScale;
    }

    public void SetSize(Vector2 newSize, string planeName)
    {
        size = newSize;
        if (Application.isPlaying)
        {
            if (!Registered)
                return;
            if (planeName == PlaneXY)
                entry.SetSizeXY(newSize.x, newSize.y);
            else if (planeName == PlaneXZ)
                entry.SetSizeXZ(newSize.x, newSize.y);
            else if (planeName == PlaneYZ)
                entry.SetSizeYZ(newSize.x, newSize.y);
        }
        else if (m_Mesh != null)
        {
            WritePreviewVertices();
        }
    }

    private void Reshape()
    {
        switch (plane)
        {
            case QuadPlane.XZ: entry.SetSizeXZ(size.x, size.y); break;
            case QuadPlane.YZ: entry.SetSizeYZ(size.x, size.y); break;
            default: entry.SetSizeXY(size.x, size.y); break;
        }
    }

    public void SetOffset(Vector2 newOffset)
    {
        if (newOffset.x == offset.x && newOffset.y == offset.y)
            return;
        offset = new Vector3(newOffset.x, newOffset.y, 0F);
        if (Application.isPlaying)
        {
            if (!Registered)
                return;
            entry.offset = offset;
            Reshape();
            batch.LateUpdate();
        }
        else if (previewInEditor && m_Mesh != null)
        {
            WritePreviewVertices();
        }
    }

    public void set_color(Color value)
    {
        if (Same(value, lastColour))
            return;
        colour = lastColour = value;
        if (Application.isPlaying)
        {
            if (Registered)
                entry.SetColor(value);
        }
        else if (m_Mesh != null)
        {
            WritePreviewColours();
        }
    }

    public void set_alpha(float a)
    {
        if (a == colour.a)
            return;
        colour = new Color(colour.r, colour.g, colour.b, a);
        if (Registered)
            entry.SetColor(colour);
    }

    public void Hide()
    {
        if (Registered && !entry.hidden)
            batch.HideQuad(entry);
    }

    public void BringToFront()
    {
        if (Registered)
            batch.MoveToFront(entry);
    }

    public void PlaceAbove(SpriteQuad other)
    {
        if (Registered && other != null && other.entry != null)
            batch.MoveInFrontOf(entry, other.entry);
    }

    private void OnEnable()
    {
        if (Application.isPlaying && Registered)
            batch.ShowQuad(entry);
    }

    private void OnDisable()
    {
        if (Application.isPlaying)
            Hide();
    }

    private void OnDestroy()
    {
        if (Application.isPlaying && Registered)
            batch.RemoveQuad(entry);
        entry = null;
    }

    private void BuildPreviewMesh()
    {
        m_Renderer = GetComponent<MeshRenderer>();
        if (m_Renderer == null)
            m_Renderer = gameObject.AddComponentOfType<MeshRenderer>();
        m_Renderer.sharedMaterial = material;
        m_Filter = GetComponent<MeshFilter>();
        if (m_Filter == null)
            m_Filter = gameObject.AddComponentOfType<MeshFilter>();
        if (m_Filter.sharedMesh == null)
            m_Filter.sharedMesh = new Mesh();
        m_Mesh = m_Filter.sharedMesh;
        m_Renderer.enabled = true;
        FillVertices();
        FillUvs(appliedUvOrigin, appliedUvSize);
        for (int i = 0; i < 4; i++)
            m_Colours[i] = colour;
        m_Mesh.Clear();
        m_Mesh.vertices = m_Vertices;
        m_Mesh.uv = m_Uvs;
        m_Mesh.colors = m_Colours;
        m_Mesh.triangles = s_Triangles;
    }

    private void FillVertices()
    {
        float w = size.x / 2F;
        float h = size.y / 2F;
        switch (plane)
        {
            case QuadPlane.YZ:
                m_Vertices[0] = new Vector3(0F, h, -w);
                m_Vertices[1] = new Vector3(0F, h, w);
                m_Vertices[2] = new Vector3(0F, -h, w);
                m_Vertices[3] = new Vector3(0F, -h, -w);
                break;
            case QuadPlane.XZ:
                m_Vertices[0] = new Vector3(-w, 0F, h);
                m_Vertices[1] = new Vector3(w, 0F, h);
                m_Vertices[2] = new Vector3(w, 0F, -h);
                m_Vertices[3] = new Vector3(-w, 0F, -h);
                break;
            default:
                m_Vertices[0] = new Vector3(-w, h, 0F);
                m_Vertices[1] = new Vector3(w, h, 0F);
                m_Vertices[2] = new Vector3(w, -h, 0F);
                m_Vertices[3] = new Vector3(-w, -h, 0F);
                break;
        }
        for (int i = 0; i < 4; i++)
            m_Vertices[i] = m_Vertices[i] + offset;
    }

    private void FillUvs(Vector2 o, Vector2 s)
    {
        m_Uvs[0] = o + new Vector2(0F, s.y);
        m_Uvs[1] = o + s;
        m_Uvs[2] = o + new Vector2(s.x, 0F);
        m_Uvs[3] = o;
    }

    private void WritePreviewVertices()
    {
        FillVertices();
        m_Mesh.vertices = m_Vertices;
    }

    private void WritePreviewUvs(Vector2 o, Vector2 s)
    {
        FillUvs(o, s);
        m_Mesh.uv = m_Uvs;
    }

    private void WritePreviewColours()
    {
        for (int i = 0; i < 4; i++)
            m_Colours[i] = colour;
        m_Mesh.colors = m_Colours;
    }
}
