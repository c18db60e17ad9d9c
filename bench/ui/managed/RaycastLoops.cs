using System.Collections.Generic;
using VeltoEngine;
using VeltoEngine.EventSystems;
using VeltoEngine.UI;

namespace UIBench
{
    // 200 graphics in a grid on an overlay canvas, hit two ways at the same pointer positions: by the
    // canvas raycaster (rectangle test, filters, depth sort) and by a plain rectangle test over the
    // same rectangles.
    public static class RaycastLoops
    {
        const int Columns = 20;
        static CanvasRaycaster s_Raycaster;
        static RectTransform[] s_Rects;
        static readonly List<RaycastResult> s_Results = new List<RaycastResult>();
        static PointerEventData s_Data;

        // Returns the number of graphics made.
        public static int Prepare(int count)
        {
            GameObject canvasObject = new GameObject("raycast canvas", typeof(RectTransform));
            canvasObject.AddComponentOfType<Canvas>().renderMode = RenderMode.ScreenSpaceOverlay;
            s_Raycaster = canvasObject.AddComponentOfType<CanvasRaycaster>();
            s_Rects = new RectTransform[count];
            for (int i = 0; i < count; i++)
            {
                GameObject go = new GameObject("r" + i, typeof(RectTransform), typeof(CanvasRenderer));
                RectTransform rt = go.GetComponent<RectTransform>();
                rt.SetParent(canvasObject.transform, false);
                rt.anchorMin = Vector2.zero;
                rt.anchorMax = Vector2.zero;
                rt.pivot = Vector2.zero;
                rt.sizeDelta = new Vector2(14F, 14F);
                rt.anchoredPosition = new Vector2((i % Columns) * 10F, (i / Columns) * 10F);
                go.AddComponentOfType<TextureGraphic>();
                s_Rects[i] = rt;
            }
            Canvas.UpdateCanvasesNow();
            s_Data = new PointerEventData(null);
            return count;
        }

        // How many graphics have a draw depth, so can be hit.
        public static int Drawn(int unused)
        {
            int drawn = 0;
            for (int i = 0; i < s_Rects.Length; i++)
            {
                if (s_Rects[i].GetComponent<TextureGraphic>().drawDepth != -1)
                    drawn++;
            }
            return drawn;
        }

        static Vector2 Point(int i)
        {
            return new Vector2((i * 37) % 200 + 0.5F, (i * 53) % 100 + 0.5F);
        }

        // Returns the hits found over all pointer positions.
        public static int Raycast(int points)
        {
            int hits = 0;
            for (int p = 0; p < points; p++)
            {
                s_Data.screenPosition = Point(p);
                s_Results.Clear();
                s_Raycaster.CollectHits(s_Data, s_Results);
                hits += s_Results.Count;
            }
            return hits;
        }

        public static int RectanglesOnly(int points)
        {
            int hits = 0;
            for (int p = 0; p < points; p++)
            {
                Vector2 point = Point(p);
                for (int i = 0; i < s_Rects.Length; i++)
                {
                    if (RectTransformUtility.RectangleContainsScreenPoint(s_Rects[i], point, null))
                        hits++;
                }
            }
            return hits;
        }
    }
}
