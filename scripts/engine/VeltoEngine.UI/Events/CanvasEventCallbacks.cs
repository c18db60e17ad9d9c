using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using VeltoEngine.Events;

namespace VeltoEngine.EventSystems
{
    // The values are stored in scene data and must not change.
    public enum CanvasEventKind
    {
        HoverEnter = 0,
        HoverExit = 1,
        Down = 2,
        Up = 3,
        Click = 4,
        Dragging = 5,
        Dropped = 6,
        Scrolled = 7,
        SelectionTick = 8,
        Selected = 9,
        Deselected = 10,
        Navigated = 11,
        DragCandidate = 12,
        DragStarted = 13,
        DragEnded = 14,
        Submitted = 15,
        Cancelled = 16,
    }

    // The callbacks of one table row. Rows come from scene data, so what they may call is narrowed:
    // public methods of classes in the shipped script assemblies, and none of the engine members
    // that reach further methods by name.
    [Serializable]
    public class CallbackEvent : ScriptEvent<BaseEventData>
    {
        private static readonly string[] s_NameDispatchers = {
            "SendMessage", "SendMessageUpwards", "BroadcastMessage", "StartCoroutine", "StartCoroutine_Auto",
            "Invoke", "InvokeRepeating", "AddComponent",
        };

        private static string s_ShippedFolder;

        protected override bool AcceptsPersistentCall(PersistentCall call, MethodInfo method)
        {
            string refusal = null;
            if (!method.IsPublic)
                refusal = "a callback row must name a public method";
            else if (!IsShipped(method.DeclaringType.Assembly))
                refusal = "its class is not in a script assembly shipped in Data/Managed";
            else if (method.DeclaringType.Assembly == typeof(Object).Assembly &&
                     Array.IndexOf(s_NameDispatchers, method.Name) >= 0)
                refusal = "it calls further methods by name";
            if (refusal == null)
                return true;
            Object target = call.target;
            Debug.LogError("Refused to bind method '" + method.Name + "' on " + method.DeclaringType + " to a " +
                           "canvas event row: " + refusal, target);
            return false;
        }

        // Script code is loaded only from the bundle's Managed folder, beside the engine module.
        private static bool IsShipped(Assembly assembly)
        {
            if (s_ShippedFolder == null)
                s_ShippedFolder = FolderOf(typeof(Object).Assembly);
            string folder = FolderOf(assembly);
            return folder.Length > 0 && folder == s_ShippedFolder;
        }

        private static string FolderOf(Assembly assembly)
        {
            try
            {
                string location = assembly.Location;
                return string.IsNullOrEmpty(location) ? "" : Path.GetFullPath(Path.GetDirectoryName(location));
            }
            catch (Exception)
            {
                return "";
            }
        }
    }

    [Serializable]
    public class CallbackEntry
    {
        public CanvasEventKind kind = CanvasEventKind.Click;
        public CallbackEvent callback = new CallbackEvent();
    }

    // Answers every handler interface and runs the rows of its table configured for each event.
    public class CanvasEventCallbacks : MonoBehaviour, IPointerEnterHandler, IPointerExitHandler, IPointerDownHandler,
                                        IPointerUpHandler, IPointerClickHandler, IInitializePotentialDragHandler,
                                        IBeginDragHandler, IDragHandler, IEndDragHandler, IDropHandler, IScrollHandler,
                                        IUpdateSelectedHandler, ISelectHandler, IDeselectHandler, IMoveHandler,
                                        ISubmitHandler, ICancelHandler
    {
        [SerializeField]
        private List<CallbackEntry> m_Entries;

        public List<CallbackEntry> entries
        {
            get { return m_Entries; }
            set { m_Entries = value; }
        }

        private void Fire(CanvasEventKind kind, BaseEventData data)
        {
            if (m_Entries == null)
                return;
            // Rows a callback appends wait for the next event.
            int count = m_Entries.Count;
            for (int i = 0; i < count; i++)
            {
                CallbackEntry entry = m_Entries[i];
                if (entry != null && entry.kind == kind && entry.callback != null)
                    entry.callback.Raise(data);
            }
        }

        public virtual void HandlePointerEnter(PointerEventData data) { Fire(CanvasEventKind.HoverEnter, data); }
        public virtual void HandlePointerExit(PointerEventData data) { Fire(CanvasEventKind.HoverExit, data); }
        public virtual void HandlePointerDown(PointerEventData data) { Fire(CanvasEventKind.Down, data); }
        public virtual void HandlePointerUp(PointerEventData data) { Fire(CanvasEventKind.Up, data); }
        public virtual void HandlePointerClick(PointerEventData data) { Fire(CanvasEventKind.Click, data); }
        public virtual void HandleDrag(PointerEventData data) { Fire(CanvasEventKind.Dragging, data); }
        public virtual void HandleDrop(PointerEventData data) { Fire(CanvasEventKind.Dropped, data); }
        public virtual void HandleScroll(PointerEventData data) { Fire(CanvasEventKind.Scrolled, data); }
        public virtual void HandleUpdateSelected(BaseEventData data) { Fire(CanvasEventKind.SelectionTick, data); }
        public virtual void HandleSelect(BaseEventData data) { Fire(CanvasEventKind.Selected, data); }
        public virtual void HandleDeselect(BaseEventData data) { Fire(CanvasEventKind.Deselected, data); }
        public virtual void HandleMove(MoveEventData data) { Fire(CanvasEventKind.Navigated, data); }
        public virtual void HandleInitializePotentialDrag(PointerEventData data)
        {
            Fire(CanvasEventKind.DragCandidate, data);
        }
        public virtual void HandleBeginDrag(PointerEventData data) { Fire(CanvasEventKind.DragStarted, data); }
        public virtual void HandleEndDrag(PointerEventData data) { Fire(CanvasEventKind.DragEnded, data); }
        public virtual void HandleSubmit(BaseEventData data) { Fire(CanvasEventKind.Submitted, data); }
        public virtual void HandleCancel(BaseEventData data) { Fire(CanvasEventKind.Cancelled, data); }
    }
}
