using VeltoEngine;

// A widget that draws one quad of its colour over its rectangle, in the material it is given. Shared
// by the kit's script tests, its demo scene and its benchmarks.
public class QuadWidget : UIWidget
{
    public Material look;

    public override Material material
    {
        get { return look; }
        set
        {
            look = value;
            MarkDirty();
        }
    }

    public override void FillGeometry(GrowList<Vector3> positions, GrowList<Vector2> uvs, GrowList<Color32> colors)
    {
        float x0, y0, x1, y1;
        GetRect(out x0, out y0, out x1, out y1);
        positions.Add(new Vector3(x0, y0, 0F));
        positions.Add(new Vector3(x0, y1, 0F));
        positions.Add(new Vector3(x1, y1, 0F));
        positions.Add(new Vector3(x1, y0, 0F));
        uvs.Add(new Vector2(0F, 0F));
        uvs.Add(new Vector2(0F, 1F));
        uvs.Add(new Vector2(1F, 1F));
        uvs.Add(new Vector2(1F, 0F));
        Color32 c = color;
        for (int i = 0; i < 4; i++)
            colors.Add(c);
    }
}
