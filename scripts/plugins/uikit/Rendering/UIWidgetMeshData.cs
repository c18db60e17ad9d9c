using VeltoEngine;

// A widget's quads in its own space and in its panel's space, so a panel can refill a batch
// without asking unchanged widgets to rebuild.
public class UIWidgetMeshData
{
    public GrowList<Vector3> positions = new GrowList<Vector3>();
    public GrowList<Vector2> uvs = new GrowList<Vector2>();
    public GrowList<Color32> colors = new GrowList<Color32>();
    public GrowList<Vector3> panelPositions = new GrowList<Vector3>();
    public Vector3 panelNormal;
    public Vector4 panelTangent;

    public bool HasVertices
    {
        get { return positions.count > 0; }
    }

    public bool HasPanelVertices
    {
        get { return panelPositions.count > 0 && panelPositions.count == positions.count; }
    }

    public void Reset()
    {
        positions.ResetCount();
        uvs.ResetCount();
        colors.ResetCount();
        panelPositions.ResetCount();
    }

    public void TransformToPanel(Matrix4x4 m)
    {
        panelPositions.ResetCount();
        int n = positions.count;
        if (n == 0)
            return;
        for (int i = 0; i < n; i++)
            panelPositions.Add(m.TransformPointAffine(positions[i]));
        panelNormal = m.TransformDirection(new Vector3(0F, 0F, -1F)).normalized;
        Vector3 tangent = m.TransformDirection(new Vector3(1F, 0F, 0F)).normalized;
        panelTangent = new Vector4(tangent.x, tangent.y, tangent.z, -1F);
    }

    // normals and tangents come together or not at all.
    public void AppendTo(GrowList<Vector3> toPositions, GrowList<Vector2> toUvs, GrowList<Color32> toColors,
                         GrowList<Vector3> toNormals, GrowList<Vector4> toTangents)
    {
        int n = panelPositions.count;
        if (n == 0)
            return;
        for (int i = 0; i < n; i++)
        {
            toPositions.Add(panelPositions[i]);
            toUvs.Add(uvs[i]);
            toColors.Add(colors[i]);
        }
        if (toNormals != null)
        {
            for (int i = 0; i < n; i++)
            {
                toNormals.Add(panelNormal);
                toTangents.Add(panelTangent);
            }
        }
    }
}
