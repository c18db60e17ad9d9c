using System.Collections.Generic;
using VeltoEngine;

namespace UIDemo
{
    // Fills its rectangle with one flat quad of its colour whenever the rectangle changed.
    public class RectPainter : MonoBehaviour
    {
        public Color paint = new Color(1F, 1F, 1F, 1F);
        private Rect m_Painted = new Rect(0F, 0F, -1F, -1F);
        private readonly List<UIVertex> m_Quad = new List<UIVertex>();

        private void LateUpdate()
        {
            Rect r = ((RectTransform)transform).rect;
            if (r == m_Painted)
                return;
            m_Painted = r;
            CanvasRenderer renderer = GetComponent<CanvasRenderer>();
            renderer.SetMaterial(Canvas.GetDefaultCanvasMaterial(), null);
            m_Quad.Clear();
            Vector3[] corners = {new Vector3(r.xMin, r.yMin, 0F), new Vector3(r.xMin, r.yMax, 0F),
                                 new Vector3(r.xMax, r.yMax, 0F), new Vector3(r.xMax, r.yMin, 0F)};
            foreach (Vector3 corner in corners)
            {
                UIVertex vertex = UIVertex.baseVertex;
                vertex.position = corner;
                vertex.color = paint;
                m_Quad.Add(vertex);
            }
            renderer.SubmitVertices(m_Quad);
        }
    }

    // Reports, once the first layout pass has run, the canvas' scale factor and every laid-out
    // rectangle under the column in canvas units from the canvas' top-left corner.
    public class LayoutDemoDriver : MonoBehaviour
    {
        public RectTransform column;

        private void Update()
        {
            if (Time.frameCount != 3)
                return;
            Canvas canvas = GetComponent<Canvas>();
            RectTransform canvasRect = (RectTransform)transform;
            Debug.Log("layout: scale factor " + canvas.scaleFactor.ToString("0.###") + ", canvas " +
                      canvasRect.rect.width + "x" + canvasRect.rect.height);
            Report(canvasRect, column);
            for (int r = 0; r < column.childCount; r++)
            {
                RectTransform row = (RectTransform)column.GetChild(r);
                Report(canvasRect, row);
                for (int c = 0; c < row.childCount; c++)
                    Report(canvasRect, (RectTransform)row.GetChild(c));
            }
        }

        private static void Report(RectTransform canvasRect, RectTransform rect)
        {
            Vector3[] corners = new Vector3[4];
            rect.FillWorldCorners(corners);
            Vector3 topLeft = canvasRect.InverseTransformPoint(corners[1]);
            Rect outer = canvasRect.rect;
            Rect r = rect.rect;
            Debug.Log("layout: " + rect.name + " at " + Mathf.RoundToInt(topLeft.x - outer.xMin) + "," +
                      Mathf.RoundToInt(outer.yMax - topLeft.y) + " " + r.width + "x" + r.height);
        }
    }
}
