using VeltoEngine;

namespace UIKitBench
{
    // One panel of widgets in one material whose colours all change every frame, and the same
    // vertex arrays assigned to a mesh by hand.
    public static class UIKitBatchLoops
    {
        private static UIPanel panel;
        private static QuadWidget[] widgets;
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
            widgets = new QuadWidget[count];
            for (int i = 0; i < count; i++)
            {
                GameObject go = new GameObject("quad");
                go.transform.parent = holder.transform;
                go.transform.localPosition = new Vector3((float)(i % 25) * 12F, (float)(i / 25) * 12F, 0F);
                QuadWidget w = go.AddComponentOfType<QuadWidget>();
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
