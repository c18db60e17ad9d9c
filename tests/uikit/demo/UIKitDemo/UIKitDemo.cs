using System.Text;
using VeltoEngine;

namespace UIKitDemo
{
    // Builds the demo below the scene's pixel camera and UI root, then reports what the kit made:
    // a soft-clipped panel of three quads in screen pixels (the middle one wider than the clip
    // rectangle) and, under the root, a grid of 200 quads in one material.
    public class UIKitDemo : MonoBehaviour
    {
        public int reportFrame = 3;
        private UIPanel clipped;
        private UIPanel grid;
        private int frames;

        public void Start()
        {
            Material look = new Material(Shader.Find(UIKitConstants.DefaultShaderName));
            look.name = "demo look";

            GameObject clipHolder = new GameObject("Clipped Panel");
            clipped = clipHolder.AddComponentOfType<UIPanel>();
            clipped.clipping = UIClipKind.SoftEdge;
            clipped.edgeSoftness = Vector2.zero;
            clipped.clipRect = new Vector4(0F, 100F, 200F, 100F);
            Quad(clipped, "wide", new Vector3(0F, 100F, 0F), 300, 60, new Color(1F, 0F, 0F, 1F), look, 0);
            Quad(clipped, "corner", new Vector3(-100F, 150F, 0F), 40, 40, new Color(0F, 0F, 1F, 1F), look, 1);
            Quad(clipped, "outside", new Vector3(0F, -40F, 0F), 40, 40, new Color(1F, 1F, 0F, 1F), look, 2);

            GameObject root = GameObject.Find("UI Root");
            GameObject gridHolder = new GameObject("Grid Panel");
            gridHolder.layer = root.layer;
            gridHolder.transform.parent = root.transform;
            gridHolder.transform.localPosition = Vector3.zero;
            gridHolder.transform.localScale = Vector3.one;
            grid = gridHolder.AddComponentOfType<UIPanel>();
            for (int i = 0; i < 200; i++)
            {
                Vector3 at = new Vector3(-150F + (float)(i % 20) * 15F, -210F + (float)(i / 20) * 8F, 0F);
                Quad(grid, "cell " + i, at, 12, 6, new Color(0F, 1F, 0F, 1F), look, i);
            }
        }

        private static void Quad(UIPanel panel, string name, Vector3 at, int width, int height, Color color,
                                 Material look, int depth)
        {
            GameObject go = new GameObject(name);
            go.layer = panel.gameObject.layer;
            Transform t = go.transform;
            t.parent = panel.transform;
            t.localPosition = at;
            t.localScale = Vector3.one;
            QuadWidget quad = go.AddComponentOfType<QuadWidget>();
            quad.look = look;
            quad.SetSize(width, height);
            quad.color = color;
            quad.depth = depth;
        }

        public void Update()
        {
            if (++frames != reportFrame)
                return;
            StringBuilder text = new StringBuilder();
            text.Append("uikit batches active=").Append(UIDrawBatch.activeBatches.count);
            text.Append(" pooled=").Append(UIDrawBatch.pooledBatches.count).Append('\n');
            Report(text, clipped);
            Report(text, grid);
            UIScaleRoot root = GameObject.Find("UI Root").GetComponent<UIScaleRoot>();
            text.Append("uikit root activeHeight=").Append(root.activeHeight);
            text.Append(" adjustment=").Append(root.pixelSizeAdjustment);
            text.Append(" scale=").Append(root.transform.localScale.x).Append('\n');
            Camera pixel = GameObject.Find("Pixel Camera").camera;
            text.Append("uikit pixel camera size=").Append(pixel.orthographicSize).Append('\n');
            Debug.Log(text.ToString());
        }

        private static void Report(StringBuilder text, UIPanel panel)
        {
            text.Append("uikit panel \"").Append(panel.name).Append("\" members=").Append(panel.memberWidgets.Count);
            text.Append(" batches=").Append(panel.batches.Count);
            Vector4 r = panel.batchClipRect;
            text.Append(" clip=(").Append(r.x).Append(", ").Append(r.y).Append(", ").Append(r.z).Append(", ").Append(r.w).Append(")\n");
            for (int i = 0; i < panel.batches.Count; i++)
            {
                UIDrawBatch b = panel.batches[i];
                Mesh mesh = b.builtMesh;
                text.Append("  batch ").Append(i).Append(" queue=").Append(b.effectiveRenderQueue);
                text.Append(" widgets=").Append(b.widgetCount);
                text.Append(" vertices=").Append(b.triangleCount * 2);
                text.Append(" shader=").Append(b.materialInstance ? b.materialInstance.shader.name : "none");
                text.Append(" mesh=").Append(mesh ? mesh.vertexCount : 0).Append('\n');
            }
        }
    }
}
