using System.Collections.Generic;
using System.Globalization;
using System.Text;
using VeltoEngine;
using VeltoEngine.UI;

namespace UIScripts
{
    // Sees the vertex list last, as the renderer gets it, when added after the graphic and its effects.
    public class VertexRecorder : MonoBehaviour, IVertexEditor
    {
        public readonly List<UIVertex> last = new List<UIVertex>();
        public int calls;

        public void EditVertices(List<UIVertex> vertices)
        {
            calls++;
            last.Clear();
            last.AddRange(vertices);
        }

        public string Positions() { return Text(last, true); }
        public string Uvs() { return Text(last, false); }

        public static string Number(float value)
        {
            return value.ToString("0.##", CultureInfo.InvariantCulture);
        }

        public static string Text(List<UIVertex> vertices, bool positions)
        {
            StringBuilder text = new StringBuilder();
            for (int i = 0; i < vertices.Count; i++)
            {
                if (i > 0)
                    text.Append(' ');
                Vector2 p = positions ? new Vector2(vertices[i].position.x, vertices[i].position.y) : vertices[i].texCoord0;
                text.Append(Number(p.x)).Append(',').Append(Number(p.y));
            }
            return text.ToString();
        }
    }

    // The default quad of the base class, with its rebuilds counted.
    public class PlainGraphic : Graphic
    {
        public int fills;

        protected override void FillVertices(List<UIVertex> vertices)
        {
            fills++;
            base.FillVertices(vertices);
        }
    }

    // A hit filter with a fixed answer.
    public class FixedFilter : MonoBehaviour, IRaycastLocationFilter
    {
        public bool accepts = true;

        public bool AcceptsRaycastAt(Vector2 screenPoint, Camera eventCamera) { return accepts; }
    }
}
