using System.Collections.Generic;
using ScriptChecks;
using VeltoEngine;
using VeltoEngine.UI;
using Object = VeltoEngine.Object;

namespace UIScripts
{
    public static class RebuildChecks
    {
        public static void Stages(CheckTable table)
        {
            ProbeLog.Lines.Clear();
            GameObject parentObject = new GameObject("parent");
            GameObject childObject = new GameObject("child");
            childObject.transform.SetParent(parentObject.transform, false);
            ProbeElement parent = new ProbeElement("P", parentObject.transform);
            ProbeElement child = new ProbeElement("C", childObject.transform);
            table.Int("depth of a root", CanvasRebuildQueue.DepthOf(parentObject.transform), 0);
            table.Int("depth of a child", CanvasRebuildQueue.DepthOf(childObject.transform), 1);
            table.Int("depth of nothing", CanvasRebuildQueue.DepthOf(null), 0);

            CanvasRebuildQueue.QueueLayoutRebuild(child);
            CanvasRebuildQueue.QueueLayoutRebuild(parent);
            CanvasRebuildQueue.QueueLayoutRebuild(child);
            CanvasRebuildQueue.QueueGraphicRebuild(child);
            CanvasRebuildQueue.QueueGraphicRebuild(child);
            Canvas.UpdateCanvasesNow();
            table.Equal("parent before child, each once per stage, layout before graphics", ProbeLog.Take(),
                        "P:0 C:0 P:1 C:1 P:2 C:2 C:3 C:4");
            Canvas.UpdateCanvasesNow();
            table.Equal("the queues are empty after a run", ProbeLog.Take(), "");
            table.Bool("and no stage is running", CanvasRebuildQueue.IsInLayoutPass() || CanvasRebuildQueue.IsInGraphicPass(), false);

            // A throw at LayoutPass is logged (the host counts it); the element still gets AfterLayout.
            ProbeElement thrower = new ProbeElement("T", parentObject.transform);
            thrower.throwAt = RebuildStage.LayoutPass;
            CanvasRebuildQueue.QueueLayoutRebuild(thrower);
            CanvasRebuildQueue.QueueLayoutRebuild(child);
            Canvas.UpdateCanvasesNow();
            table.Equal("a throw stops neither the element nor the others", ProbeLog.Take(), "T:0 C:0 T:1 C:1 T:2 C:2");

            // Destroyed after queueing: dropped before the run.
            GameObject doomedObject = new GameObject("doomed");
            BehaviourElement doomed = doomedObject.AddComponentOfType<BehaviourElement>();
            GameObject keptObject = new GameObject("kept");
            BehaviourElement kept = keptObject.AddComponentOfType<BehaviourElement>();
            CanvasRebuildQueue.QueueLayoutRebuild(doomed);
            CanvasRebuildQueue.QueueGraphicRebuild(doomed);
            CanvasRebuildQueue.QueueGraphicRebuild(kept);
            table.Bool("a live element is live", CanvasRebuildQueue.IsLive(doomed), true);
            Object.DestroyImmediate(doomedObject);
            table.Bool("a destroyed one is not", CanvasRebuildQueue.IsLive(doomed) || CanvasRebuildQueue.IsLive(null), false);
            Canvas.UpdateCanvasesNow();
            table.Equal("a destroyed element is never called", ProbeLog.Take(), "kept:3 kept:4");

            // Queued for layout during the layout stages: it runs in the rest of them.
            ProbeElement late = new ProbeElement("L", childObject.transform);
            parent.queueLayoutAt = late;
            CanvasRebuildQueue.QueueLayoutRebuild(parent);
            Canvas.UpdateCanvasesNow();
            table.Equal("a layout element queued in BeforeLayout runs from there on", ProbeLog.Take(), "P:0 L:0 P:1 L:1 P:2 L:2");

            CanvasRebuildQueue.QueueLayoutRebuild(child);
            CanvasRebuildQueue.QueueGraphicRebuild(child);
            CanvasRebuildQueue.Dequeue(child);
            Canvas.UpdateCanvasesNow();
            table.Equal("dequeued between runs: nothing", ProbeLog.Take(), "");
            Object.DestroyImmediate(parentObject);
            Object.DestroyImmediate(keptObject);
        }

        // The host counts the refusals.
        public static void Refusals(CheckTable table)
        {
            ProbeLog.Lines.Clear();
            GameObject place = new GameObject("place");
            ProbeElement again = new ProbeElement("G", place.transform);
            again.queueGraphicAt = RebuildStage.BeforeRender;
            ProbeElement layoutDuringGraphics = new ProbeElement("Y", place.transform);
            CanvasRebuildQueue.QueueGraphicRebuild(again);
            Canvas.UpdateCanvasesNow();
            table.Equal("queued again from inside BeforeRender: not rebuilt again", ProbeLog.Take(), "G:3 G:4");
            Canvas.UpdateCanvasesNow();
            table.Equal("nor in the next run", ProbeLog.Take(), "");

            // Dequeue from inside a stage is refused for the queue that runs.
            DequeueingElement dequeuer = new DequeueingElement("D", place.transform, layoutDuringGraphics);
            CanvasRebuildQueue.QueueLayoutRebuild(layoutDuringGraphics);
            CanvasRebuildQueue.QueueLayoutRebuild(dequeuer);
            Canvas.UpdateCanvasesNow();
            table.Equal("a dequeue during the layout stages is refused", ProbeLog.Take(), "Y:0 D:0 Y:1 D:1 Y:2 D:2");
            Object.DestroyImmediate(place);
        }
    }

    public class DequeueingElement : ProbeElement
    {
        private readonly ICanvasElement m_Victim;

        public DequeueingElement(string label, Transform place, ICanvasElement victim) : base(label, place)
        {
            m_Victim = victim;
        }

        public override void RunRebuild(RebuildStage stage)
        {
            base.RunRebuild(stage);
            if (stage == RebuildStage.BeforeLayout)
                CanvasRebuildQueue.Dequeue(m_Victim);
        }
    }
}
