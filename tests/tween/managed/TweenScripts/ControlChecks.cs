using ScriptChecks;
using VeltoEngine;
using Object = VeltoEngine.Object;

namespace TweenScripts
{
    // Cancelling, freezing and finding tweens by object, rectangle and id; the GUI layers' removal.
    public static class ControlChecks
    {
        public static void Run(CheckTable table)
        {
            Rig.Fresh();
            GameObject cube = Rig.Make("control", Vector3.zero);
            GameObject other = Rig.Make("other", Vector3.zero);

            int delayed = TweenEngine.MoveToX(cube, 1F, 1F).SetDelay(1F).Id();
            TweenEngine.Cancel(delayed);
            table.Bool("Cancel(id) of a delayed tween does nothing", TweenEngine.HasActiveTween(delayed), true);
            TweenEngine.Cancel(other, delayed);
            table.Bool("Cancel(other object, id) does nothing", TweenEngine.HasActiveTween(delayed), true);
            TweenEngine.Cancel(cube, delayed);
            table.Bool("Cancel(object, id) releases it", TweenEngine.HasActiveTween(delayed), false);

            // The stale id's slot now holds another object's tween.
            int stale = delayed;
            int newer = TweenEngine.MoveToX(other, 1F, 1F).Id();
            table.Int("the slot is reused", newer & 0xFFFF, stale & 0xFFFF);
            TweenEngine.Cancel(cube, stale);
            table.Bool("Cancel(object, stale id) leaves the new tween", TweenEngine.HasActiveTween(newer), true);
            TweenEngine.Cancel(-1);
            TweenEngine.Cancel(cube, -5);
            TweenEngine.Cancel(0x7FFF0000 | 9999);
            table.Bool("negative and out-of-pool ids do nothing", TweenEngine.HasActiveTween(newer), true);
            TweenEngine.Cancel(other);

            int finished = TweenEngine.MoveToX(cube, 1F, 0.1F).Id();
            Rig.Step(0.2F);
            table.Bool("HasActiveTween(id) of a finished tween", TweenEngine.HasActiveTween(finished), false);
            table.Bool("FindById still gives its descriptor", TweenEngine.FindById(finished) != null, true);
            TweenEngine.MoveToX(cube, 1F, 0.1F);
            table.Bool("until the slot is handed out again", TweenEngine.FindById(finished) == null, true);
            TweenEngine.Cancel(cube);

            TweenDescriptor frozen = TweenEngine.MoveToX(cube, 1F, 1F);
            frozen.direction = -1F;
            TweenEngine.Freeze(frozen.Id());
            TweenEngine.Freeze(cube, frozen.Id());
            table.Same("Freeze stops it", frozen.direction, 0F);
            TweenEngine.Thaw(frozen.Id());
            table.Same("Freeze twice, Thaw: the first direction", frozen.direction, -1F);
            TweenEngine.Freeze(cube);
            TweenEngine.Thaw(other);
            table.Same("Freeze(object)", frozen.direction, 0F);
            TweenEngine.Thaw(cube);
            table.Same("Thaw(object)", frozen.direction, -1F);
            TweenEngine.Cancel(cube);

            TweenEngine.MoveToX(cube, 1F, 0.1F);
            TweenEngine.MoveToX(cube, 1F, 0.3F);
            Rig.Step(0.2F);
            table.Bool("one of two tweens on an object finished: still active", TweenEngine.HasActiveTween(cube), true);
            Rig.Step(0.2F);
            table.Bool("both finished", TweenEngine.HasActiveTween(cube), false);
            table.Bool("a null object has none", TweenEngine.HasActiveTween((GameObject)null), false);

            TweenGuiRect rect = new TweenGuiRect(new Rect(0F, 0F, 10F, 10F));
            int rectId = TweenEngine.FadeRectTo(rect, 0.5F, 1F).Id();
            table.Bool("HasActiveTween(rectangle)", TweenEngine.HasActiveTween(rect), true);
            TweenEngine.Cancel(new TweenGuiRect(), rectId);
            table.Bool("Cancel(another rectangle, id)", TweenEngine.HasActiveTween(rect), true);
            TweenEngine.Cancel(rect, rectId);
            table.Bool("Cancel(rectangle, id)", TweenEngine.HasActiveTween(rect), false);
            table.Int("SlotOfId", TweenEngine.SlotOfId(5 | (3 << 16)), 5);

            // A discarded rectangle leaves the GUI layers when its tween ends; a stale stamp does not.
            TweenGuiLayers.elementSlots = new TweenGuiRect[50];
            TweenGuiLayers.layerUsedCounts = new int[5];
            TweenGuiRect shown = new TweenGuiRect(new Rect(0F, 0F, 1F, 1F));
            shown.SetId(3, 7);
            TweenGuiLayers.elementSlots[3] = shown;
            TweenGuiRect kept = new TweenGuiRect(new Rect(0F, 0F, 1F, 1F));
            kept.SetId(4, 2);
            TweenGuiLayers.elementSlots[4] = kept;
            TweenEngine.DiscardRectAfter(shown, 0.1F);
            Rig.Step(0.2F);
            table.Bool("DiscardRectAfter removes the element", TweenGuiLayers.elementSlots[3] == null, true);
            TweenGuiLayers.RemoveElement(4 | (1 << 16));
            TweenGuiLayers.RemoveElement(-1);
            TweenGuiLayers.RemoveElement(60);
            table.Bool("a stale, negative or outside id removes nothing", TweenGuiLayers.elementSlots[4] == kept, true);
            TweenGuiLayers.elementsChanged = false;
            TweenGuiLayers.layerUsedCounts[0] = 5;
            TweenGuiLayers.ResetLayers();
            table.Bool("ResetLayers with nothing added keeps the grid", TweenGuiLayers.elementSlots[4] == kept, true);
            TweenGuiLayers.elementsChanged = true;
            TweenGuiLayers.ResetLayers();
            table.Bool("ResetLayers after an addition clears it",
                       TweenGuiLayers.elementSlots[4] == null && TweenGuiLayers.layerUsedCounts[0] == 0 &&
                           !TweenGuiLayers.elementsChanged, true);
            TweenEngine.Cancel(TweenEngine.GetHolderObject());

            // Before any pool exists the queries find nothing.
            Rig.Fresh();
            TweenEngine.ClearPool();
            table.Bool("no pool: HasActiveTween", TweenEngine.HasActiveTween(65536), false);
            table.Bool("no pool: FindById", TweenEngine.FindById(65536) == null, true);
            TweenEngine.Freeze(cube);
            TweenEngine.Init();
        }
    }
}
