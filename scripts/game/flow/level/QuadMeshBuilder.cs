using VeltoEngine;

// Paints every vertex of its shared mesh in one colour (all renderers of that mesh show it).
public class QuadMeshBuilder : MonoBehaviour
{
    public bool applyColor;
    [SerializeField]
    private Color m_Color;
    public bool updateEveryFrame;

    public Color[] colors;
    public Mesh mesh;

    public Color color
    {
        get { return m_Color; }
        set
        {
            m_Color = value;
            Repaint();
        }
    }

    public float alpha
    {
        get { return m_Color.a; }
        set
        {
            m_Color.a = value;
            Repaint();
        }
    }

    private void Init()
    {
        MeshFilter filter = GetComponent<MeshFilter>();
        mesh = filter != null ? filter.sharedMesh : null;
        if (mesh != null)
            mesh.MarkDynamic();
    }

    private void Start()
    {
        if (mesh == null)
            Init();
        colors = new Color[mesh != null ? mesh.vertexCount : 0];
    }

    public void Repaint()
    {
        if (mesh == null)
            Init();
        if (mesh == null)
            return;
        if (colors == null || colors.Length != mesh.vertexCount)
            colors = new Color[mesh.vertexCount];
        if (applyColor)
        {
            for (int i = 0; i < colors.Length; i++)
                colors[i] = m_Color;
        }
        mesh.colors = colors;
    }

    private void Update()
    {
        if (updateEveryFrame)
            Repaint();
    }
}
