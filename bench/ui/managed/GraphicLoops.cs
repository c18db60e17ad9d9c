using System.Collections.Generic;
using VeltoEngine;
using VeltoEngine.UI;

namespace UIBench
{
    // Nine-sliced sprite graphics with drop shadows, rebuilt each frame through the canvas rebuild
    // queue, and the baseline: a script loop appending the same vertices to one reused list.
    public static class GraphicLoops
    {
        private static readonly List<SpriteGraphic> s_Graphics = new List<SpriteGraphic>();
        private static readonly List<UIVertex> s_Plain = new List<UIVertex>();
        private static int s_VerticesPerGraphic;

        public static int Prepare(int count)
        {
            Texture2D texture = new Texture2D(32, 32);
            Sprite sprite = Sprite.Create(texture, new Rect(0F, 0F, 32F, 32F), new Vector2(0.5F, 0.5F), 100F, 0,
                                          SpriteMeshType.FullRect, new Vector4(8F, 8F, 8F, 8F));
            GameObject canvasObject = new GameObject("Canvas", typeof(RectTransform));
            canvasObject.AddComponentOfType<Canvas>();
            for (int i = 0; i < count; i++)
            {
                GameObject go = new GameObject("g" + i, typeof(RectTransform), typeof(CanvasRenderer));
                RectTransform rt = go.GetComponent<RectTransform>();
                rt.SetParent(canvasObject.transform, false);
                rt.sizeDelta = new Vector2(100F, 40F);
                SpriteGraphic graphic = go.AddComponentOfType<SpriteGraphic>();
                graphic.sourceSprite = sprite;
                graphic.drawMode = SpriteGraphic.DrawMode.Bordered;
                go.AddComponentOfType<DropShadow>();
                s_Graphics.Add(graphic);
            }
            Canvas.UpdateCanvasesNow();
            s_VerticesPerGraphic = 9 * 4 * 2;
            return s_Graphics.Count;
        }

        public static int RebuildGraphics(int frames)
        {
            int marked = 0;
            for (int f = 0; f < frames; f++)
            {
                for (int i = 0; i < s_Graphics.Count; i++)
                {
                    s_Graphics[i].MarkGeometryStale();
                    marked++;
                }
                Canvas.UpdateCanvasesNow();
            }
            return marked;
        }

        public static int FillPlain(int frames)
        {
            int made = 0;
            UIVertex template = UIVertex.baseVertex;
            for (int f = 0; f < frames; f++)
            {
                for (int i = 0; i < s_Graphics.Count; i++)
                {
                    s_Plain.Clear();
                    for (int v = 0; v < s_VerticesPerGraphic; v++)
                    {
                        template.position = new Vector3(v, i, 0F);
                        template.texCoord0 = new Vector2(v * 0.01F, i * 0.01F);
                        s_Plain.Add(template);
                    }
                    made += s_Plain.Count;
                }
            }
            return made;
        }
    }
}
