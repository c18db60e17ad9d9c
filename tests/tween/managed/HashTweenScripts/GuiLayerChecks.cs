using ScriptChecks;
using VeltoEngine;
using Layers = TweenGuiLayers;

namespace HashTweenScripts
{
    // The depth-layer grid of GUI elements and the button press arbitration.
    public static class GuiLayerChecks
    {
        public static void Fresh()
        {
            Layers.elementSlots = null;
            Layers.layerUsedCounts = null;
            Layers.buttonDepths = null;
            Layers.elementsChanged = false;
            Layers.elementStamp = 0;
        }

        public static void Run(CheckTable table)
        {
            Fresh();
            Layers.ResetLayers();
            table.Bool("reset before any element: no grid made", Layers.elementSlots == null, true);

            TweenGuiRect first = Layers.AddLabel(new Rect(0F, 0F, 10F, 10F), "first", 1);
            int firstId = first.UniqueId();
            table.Int("first element: slot 10", first.registryId, 10);
            table.Bool("reference area: the screen", first.referenceArea.width == (float)Screen.width, true);
            Layers.RemoveElement(firstId);
            table.Bool("removed", Layers.elementSlots[10] == null, true);
            TweenGuiRect second = Layers.AddTexture(new Rect(0F, 0F, 10F, 10F), null, 1);
            Layers.RemoveElement(firstId);
            table.Bool("stale id leaves the newer element", Layers.elementSlots[10] == second, true);
            Layers.AddElement(second, 2);
            table.Bool("re-adding moves the element", Layers.elementSlots[10] == null && Layers.elementSlots[20] == second, true);
            Layers.RemoveElement(0x7FFF0000 | 60);
            Layers.RemoveElement(49 | (5 << 16));

            // Past 32,767 added elements the ids stay positive and still remove their element.
            Layers.elementStamp = 32766;
            bool allRemoved = true;
            bool allPositive = true;
            for (int i = 0; i < 4; i++)
            {
                TweenGuiRect late = Layers.AddLabel(new Rect(0F, 0F, 1F, 1F), "late", 3);
                allPositive &= late.UniqueId() >= 0;
                Layers.RemoveElement(late.UniqueId());
                allRemoved &= Layers.elementSlots[late.registryId] == null;
            }
            table.Bool("ids past the stamp range stay positive", allPositive, true);
            table.Bool("ids past the stamp range still remove", allRemoved, true);
            Layers.elementStamp = 65535;
            TweenGuiRect wrapped = Layers.AddLabel(new Rect(0F, 0F, 1F, 1F), "wrapped", 3);
            Layers.RemoveElement(wrapped.UniqueId());
            table.Bool("a stamp set past 16 bits still removes", Layers.elementSlots[wrapped.registryId] == null, true);

            Layers.ResetLayers();
            table.Bool("reset after adding: grid cleared", Layers.elementSlots[20] == null, true);
            table.Int("reset: used counts cleared", Layers.layerUsedCounts[1], 0);

            float h = (float)Screen.height;
            Rect box = new Rect(0F, 0F, 100F, 100F);
            // point (screen, origin bottom left), inside
            object[,] points = {
                { new Vector2(50F, h - 50F), true }, { new Vector2(0F, h - 50F), false }, { new Vector2(100F, h - 50F), false },
                { new Vector2(50F, h), false }, { new Vector2(-1F, h - 50F), false }, { new Vector2(99F, h - 99F), true } };
            for (int i = 0; i < points.GetLength(0); i++)
                table.Bool("point in rect " + points[i, 0], Layers.PointInRect((Vector2)points[i, 0], box), (bool)points[i, 1]);
            Rect edge = new Rect(-10F, 0F, 20F, 20F);
            table.Bool("pointer at x 0 counts", Layers.PointInRect(new Vector2(0F, h - 10F), edge), true);
            table.Bool("on screen", Layers.IsOnScreen(box), true);
            table.Bool("off screen to the left", Layers.IsOnScreen(new Rect(-200F, 0F, 100F, 100F)), false);
        }

        // The mouse button is held at (50, 50) from the bottom left.
        public static void Buttons(CheckTable table)
        {
            Fresh();
            Rect rect = new Rect(0F, (float)Screen.height - 100F, 100F, 100F);
            table.Bool("pointer pressed in the rect", Layers.PressedInRect(rect), true);
            table.Bool("depth 2 registers, free", Layers.ButtonIsFree(rect, 2), true);
            table.Bool("depth 1 under a pressed depth 2: not free", Layers.ButtonIsFree(rect, 1), false);
            table.Bool("depth 3 above: free", Layers.ButtonIsFree(rect, 3), true);
            Fresh();
            Layers.ButtonIsFree(rect, 2);
            Layers.buttonFrames[0] = Time.frameCount - 2;
            table.Bool("a stale entry is dropped", Layers.ButtonIsFree(rect, 1), true);
            table.Int("and its slot reused", Layers.buttonDepths[0], 1);
        }

        public static void LayerFull(CheckTable table)
        {
            Fresh();
            for (int i = 0; i < 10; i++)
                Layers.AddLabel(new Rect(0F, 0F, 1F, 1F), "n" + i, 4);
            table.Bool("eleventh refused", Layers.AddLabel(new Rect(0F, 0F, 1F, 1F), "n10", 4) == null, true);
            Fresh();
        }

        public static void BadDepth(CheckTable table)
        {
            Fresh();
            table.Bool("depth 5 refused", Layers.AddLabel(new Rect(0F, 0F, 1F, 1F), "deep", 5) == null, true);
            table.Bool("depth -1 refused", Layers.AddLabel(new Rect(0F, 0F, 1F, 1F), "shallow", -1) == null, true);
            Layers.AddLabel(new Rect(0F, 0F, 1F, 1F), "fine", 0);
            Layers.DrawLayer(7);
            Fresh();
        }
    }
}
