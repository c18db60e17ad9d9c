using VeltoEngine;

// A mesh painted in one colour. Skeleton: keeps its colour; the mesh is not painted yet.
public class QuadMeshBuilder : MonoBehaviour
{
    public bool applyColor;
    public bool updateEveryFrame;
    public Color[] colors;
    public int repaintCount;
    private Color m_Color;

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

    public void Repaint()
    {
        repaintCount++;
    }
}
