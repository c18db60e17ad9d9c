using VeltoEngine;

namespace UIKitBench
{
    // A widget that draws one quad of its colour over its rectangle.
    public class BenchQuad : UIWidget
    {
        public Material look;

        public override Material material
        {
            get { return look; }
            set { look = value; }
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

    // One panel of widgets in one material whose colours all change every frame, and the same
    // vertex arrays assigned to a mesh by hand.
    public static class UIKitBatchLoops
    {
        private static UIPanel panel;
        private static BenchQuad[] widgets;
        private static Mesh direct;
        private static Vector3[] positions;
        private static Vector2[] uvs;
        private static Color32[] colors;
        private static int frame;

        public static int Prepare(int count, string shaderText)
        {
            Material look = new Material(shaderText);
            GameObject holder = new GameObject("bench panel");
            panel = holder.AddComponentOfType<UIPanel>();
            panel.Start();
            widgets = new BenchQuad[count];
            for (int i = 0; i < count; i++)
            {
                GameObject go = new GameObject("quad");
                go.transform.parent = holder.transform;
                go.transform.localPosition = new Vector3((float)(i % 25) * 12F, (float)(i / 25) * 12F, 0F);
                BenchQuad w = go.AddComponentOfType<BenchQuad>();
                w.look = look;
                w.SetSize(10, 10);
                w.Start();
                widgets[i] = w;
            }
            panel.Refresh();
            UIDrawBatch batch = panel.batches[0];
            int n = count * 4;
            positions = new Vector3[n];
            uvs = new Vector2[n];
            colors = new Color32[n];
            for (int i = 0; i < n; i++)
            {
                positions[i] = new Vector3((float)i, (float)(i & 3), 0F);
                uvs[i] = new Vector2((float)(i & 1), (float)((i >> 1) & 1));
                colors[i] = new Color32(255, 255, 255, 255);
            }
            direct = new Mesh();
            direct.MarkDynamic();
            direct.vertices = positions;
            direct.uv = uvs;
            direct.colors32 = colors;
            direct.triangles = UIDrawBatch.GetQuadIndices(n, count * 6);
            return batch.triangleCount * 2;
        }

        // Every widget's colour changes, then the panels' shared update of the new frame refills
        // the batch; the vertex count it built.
        public static int RebuildChanged()
        {
            frame++;
            Color c = (frame & 1) == 0 ? new Color(1F, 1F, 1F, 1F) : new Color(0.5F, 1F, 1F, 1F);
            for (int i = 0; i < widgets.Length; i++)
                widgets[i].color = c;
            panel.LateUpdate();
            return panel.batches[0].triangleCount * 2;
        }

        public static int AssignDirect()
        {
            direct.vertices = positions;
            direct.uv = uvs;
            direct.colors32 = colors;
            direct.RecalculateBounds();
            return direct.vertexCount;
        }
    }
}
