using System;
using System.Collections.Generic;
using VeltoEngine;
using VeltoEngine.EventSystems;
using VeltoEngine.UI;

namespace UIScripts
{
    // What the probes saw, in order.
    public static class ProbeLog
    {
        public static readonly List<string> Lines = new List<string>();

        public static string Take()
        {
            string text = string.Join(" ", Lines.ToArray());
            Lines.Clear();
            return text;
        }
    }

    public class ClickProbe : MonoBehaviour, IPointerClickHandler
    {
        public string label = "click";
        public bool throws;

        public void HandlePointerClick(PointerEventData data)
        {
            ProbeLog.Lines.Add(label);
            if (throws)
                throw new InvalidOperationException("probe " + label + " failed");
        }
    }

    public class DownProbe : MonoBehaviour, IPointerDownHandler
    {
        // When set, the handler sends a select event up this object's hierarchy first.
        public GameObject nestedRoot;

        public void HandlePointerDown(PointerEventData data)
        {
            ProbeLog.Lines.Add("down " + name);
            if (nestedRoot != null)
                HandlerDispatch.SendUpHierarchy(nestedRoot, data, HandlerDispatch.SelectCall);
        }
    }

    public class SelectProbe : MonoBehaviour, ISelectHandler, IDeselectHandler
    {
        public GameObject selectInstead;
        public BaseEventData lastData;

        public void HandleSelect(BaseEventData data)
        {
            lastData = data;
            ProbeLog.Lines.Add("select " + name);
            if (selectInstead != null)
                data.eventCenter.SetSelection(selectInstead, data);
        }

        public void HandleDeselect(BaseEventData data)
        {
            lastData = data;
            ProbeLog.Lines.Add("deselect " + name);
        }
    }

    public class ProbeSource : InputSource
    {
        public string label = "source";
        public bool supported = true;
        public bool wants;

        public override bool IsSupported() { return supported; }
        public override bool WantsActivation() { return wants; }
        public override void Activate() { ProbeLog.Lines.Add(label + "+"); }
        public override void Deactivate() { ProbeLog.Lines.Add(label + "-"); }
        public override void RunFrame() { ProbeLog.Lines.Add(label + " runs"); }
    }

    public class ProbeRaycaster : PointerRaycaster
    {
        public Camera seenThrough;
        public int order = int.MaxValue;
        public int draw = int.MaxValue;
        public string[] hitNames = new string[0];

        public override Camera viewCamera { get { return seenThrough; } }
        public override int orderPriority { get { return order; } }
        public override int drawPriority { get { return draw; } }

        public override void CollectHits(PointerEventData data, List<RaycastResult> results)
        {
            foreach (string hit in hitNames)
            {
                RaycastResult result = new RaycastResult();
                result.hitObject = gameObject;
                result.raycaster = this;
                result.hitDistance = 1F;
                result.orderIndex = results.Count;
                ProbeLog.Lines.Add("hit " + hit);
                results.Add(result);
            }
        }
    }

    public class OperationalProbe : CanvasBehaviour
    {
    }

    // A queued element that logs each stage it runs; it can throw at one stage or queue itself
    // (or another) from inside a stage.
    public class ProbeElement : ICanvasElement
    {
        public readonly string label;
        public Transform place;
        public RebuildStage throwAt = (RebuildStage)(-1);
        public RebuildStage queueGraphicAt = (RebuildStage)(-1);
        public ICanvasElement queueLayoutAt;

        public ProbeElement(string label, Transform place)
        {
            this.label = label;
            this.place = place;
        }

        public virtual void RunRebuild(RebuildStage stage)
        {
            ProbeLog.Lines.Add(label + ":" + (int)stage);
            if (stage == queueGraphicAt)
                CanvasRebuildQueue.QueueGraphicRebuild(this);
            if (queueLayoutAt != null && stage == RebuildStage.BeforeLayout)
            {
                CanvasRebuildQueue.QueueLayoutRebuild(queueLayoutAt);
                queueLayoutAt = null;
            }
            if (stage == throwAt)
                throw new InvalidOperationException("element " + label + " failed at " + stage);
        }

        public Transform ElementTransform { get { return place; } }

        public bool IsGone() { return false; }

        public override string ToString() { return "element " + label; }
    }

    public class BehaviourElement : MonoBehaviour, ICanvasElement
    {
        public void RunRebuild(RebuildStage stage) { ProbeLog.Lines.Add(name + ":" + (int)stage); }

        public Transform ElementTransform { get { return transform; } }

        public bool IsGone() { return this == null; }
    }

    public class ColorSink
    {
        public readonly List<Color> seen = new List<Color>();

        public void Take(Color color) { seen.Add(color); }
    }

    public class TransitionHost : MonoBehaviour
    {
    }

    // Targets for callback rows: a public method, a private one, and a public one that should never
    // run through a row.
    public class RowTarget : MonoBehaviour
    {
        public void Clicked(BaseEventData data) { ProbeLog.Lines.Add("public " + name); }

        private void Secret(BaseEventData data) { ProbeLog.Lines.Add("secret " + name); }

        public void Touch() { Secret(null); }
    }
}
