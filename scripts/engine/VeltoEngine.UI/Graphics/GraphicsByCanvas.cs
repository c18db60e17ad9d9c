using System.Collections.Generic;

namespace VeltoEngine.UI
{
    // The enabled graphics under each canvas, so that the canvas raycaster need not walk the hierarchy.
    public class GraphicsByCanvas
    {
        private static GraphicsByCanvas s_Shared;
        private static readonly List<Graphic> s_EmptyList = new List<Graphic>();

        private readonly Dictionary<Canvas, List<Graphic>> m_Table = new Dictionary<Canvas, List<Graphic>>();

        protected GraphicsByCanvas() {}

        public static GraphicsByCanvas Shared
        {
            get
            {
                if (s_Shared == null)
                    s_Shared = new GraphicsByCanvas();
                return s_Shared;
            }
        }

        public static void AddGraphic(Canvas canvas, Graphic graphic)
        {
            if (canvas == null)
                return;
            Dictionary<Canvas, List<Graphic>> table = Shared.m_Table;
            List<Graphic> graphics;
            if (table.TryGetValue(canvas, out graphics))
            {
                if (!graphics.Contains(graphic))
                    graphics.Add(graphic);
                return;
            }
            graphics = new List<Graphic>();
            graphics.Add(graphic);
            table.Add(canvas, graphics);
        }

        public static void RemoveGraphic(Canvas canvas, Graphic graphic)
        {
            if (canvas == null)
                return;
            List<Graphic> graphics;
            if (Shared.m_Table.TryGetValue(canvas, out graphics))
                graphics.Remove(graphic);
        }

        // The live list: iterate it by index, and enable or disable no graphic meanwhile.
        public static IList<Graphic> GraphicsOf(Canvas canvas)
        {
            if ((object)canvas == null)
                return s_EmptyList;
            List<Graphic> graphics;
            if (Shared.m_Table.TryGetValue(canvas, out graphics))
                return graphics;
            return s_EmptyList;
        }
    }
}
