using System;
using System.Collections.Generic;
using VeltoEngine.UI;

namespace VeltoEngine.EventSystems
{
    public delegate void HandlerCall<T>(T handler, BaseEventData data);

    // Finds the handler components of an object, calls them one by one with their failures
    // isolated, and finds the nearest object up the hierarchy that handles an event.
    public static class HandlerDispatch
    {
        private static readonly HandlerCall<IPointerEnterHandler> s_PointerEnterCall =
            (handler, data) => handler.HandlePointerEnter(CastEventData<PointerEventData>(data));
        private static readonly HandlerCall<IPointerExitHandler> s_PointerExitCall =
            (handler, data) => handler.HandlePointerExit(CastEventData<PointerEventData>(data));
        private static readonly HandlerCall<IPointerDownHandler> s_PointerDownCall =
            (handler, data) => handler.HandlePointerDown(CastEventData<PointerEventData>(data));
        private static readonly HandlerCall<IPointerUpHandler> s_PointerUpCall =
            (handler, data) => handler.HandlePointerUp(CastEventData<PointerEventData>(data));
        private static readonly HandlerCall<IPointerClickHandler> s_PointerClickCall =
            (handler, data) => handler.HandlePointerClick(CastEventData<PointerEventData>(data));
        private static readonly HandlerCall<IInitializePotentialDragHandler> s_InitializePotentialDragCall =
            (handler, data) => handler.HandleInitializePotentialDrag(CastEventData<PointerEventData>(data));
        private static readonly HandlerCall<IBeginDragHandler> s_BeginDragCall =
            (handler, data) => handler.HandleBeginDrag(CastEventData<PointerEventData>(data));
        private static readonly HandlerCall<IDragHandler> s_DragCall =
            (handler, data) => handler.HandleDrag(CastEventData<PointerEventData>(data));
        private static readonly HandlerCall<IEndDragHandler> s_EndDragCall =
            (handler, data) => handler.HandleEndDrag(CastEventData<PointerEventData>(data));
        private static readonly HandlerCall<IDropHandler> s_DropCall =
            (handler, data) => handler.HandleDrop(CastEventData<PointerEventData>(data));
        private static readonly HandlerCall<IScrollHandler> s_ScrollCall =
            (handler, data) => handler.HandleScroll(CastEventData<PointerEventData>(data));
        private static readonly HandlerCall<IUpdateSelectedHandler> s_UpdateSelectedCall =
            (handler, data) => handler.HandleUpdateSelected(data);
        private static readonly HandlerCall<ISelectHandler> s_SelectCall =
            (handler, data) => handler.HandleSelect(data);
        private static readonly HandlerCall<IDeselectHandler> s_DeselectCall =
            (handler, data) => handler.HandleDeselect(data);
        private static readonly HandlerCall<IMoveHandler> s_MoveCall =
            (handler, data) => handler.HandleMove(CastEventData<MoveEventData>(data));
        private static readonly HandlerCall<ISubmitHandler> s_SubmitCall =
            (handler, data) => handler.HandleSubmit(data);
        private static readonly HandlerCall<ICancelHandler> s_CancelCall =
            (handler, data) => handler.HandleCancel(data);

        private static readonly RecyclePool<List<IEventSystemHandler>> s_HandlerListPool =
            new RecyclePool<List<IEventSystemHandler>>(null, list => list.Clear());

        // One chain per hierarchy send: a handler may itself send up another hierarchy while the
        // outer send still walks its own chain.
        private static readonly RecyclePool<List<Transform>> s_ChainPool = new RecyclePool<List<Transform>>(
            chain =>
            {
                if (chain.Capacity < 30)
                    chain.Capacity = 30;
            },
            chain => chain.Clear());

        public static HandlerCall<IPointerEnterHandler> PointerEnterCall { get { return s_PointerEnterCall; } }
        public static HandlerCall<IPointerExitHandler> PointerExitCall { get { return s_PointerExitCall; } }
        public static HandlerCall<IPointerDownHandler> PointerDownCall { get { return s_PointerDownCall; } }
        public static HandlerCall<IPointerUpHandler> PointerUpCall { get { return s_PointerUpCall; } }
        public static HandlerCall<IPointerClickHandler> PointerClickCall { get { return s_PointerClickCall; } }
        public static HandlerCall<IInitializePotentialDragHandler> InitializePotentialDragCall
        {
            get { return s_InitializePotentialDragCall; }
        }
        public static HandlerCall<IBeginDragHandler> BeginDragCall { get { return s_BeginDragCall; } }
        public static HandlerCall<IDragHandler> DragCall { get { return s_DragCall; } }
        public static HandlerCall<IEndDragHandler> EndDragCall { get { return s_EndDragCall; } }
        public static HandlerCall<IDropHandler> DropCall { get { return s_DropCall; } }
        public static HandlerCall<IScrollHandler> ScrollCall { get { return s_ScrollCall; } }
        public static HandlerCall<IUpdateSelectedHandler> UpdateSelectedCall { get { return s_UpdateSelectedCall; } }
        public static HandlerCall<ISelectHandler> SelectCall { get { return s_SelectCall; } }
        public static HandlerCall<IDeselectHandler> DeselectCall { get { return s_DeselectCall; } }
        public static HandlerCall<IMoveHandler> MoveCall { get { return s_MoveCall; } }
        public static HandlerCall<ISubmitHandler> SubmitCall { get { return s_SubmitCall; } }
        public static HandlerCall<ICancelHandler> CancelCall { get { return s_CancelCall; } }

        public static T CastEventData<T>(BaseEventData data) where T : class
        {
            T cast = data as T;
            if (cast == null)
            {
                string received = data == null ? "null" : data.GetType().ToString();
                throw new ArgumentException("Invalid event data: received " + received + " where " + typeof(T) +
                                            " was expected");
            }
            return cast;
        }

        public static void CollectAncestors(GameObject root, List<Transform> chain)
        {
            chain.Clear();
            if (root == null)
                return;
            for (Transform t = root.transform; t != null; t = t.parent)
                chain.Add(t);
        }

        public static bool ComponentAccepts<T>(Component component) where T : IEventSystemHandler
        {
            if (!(component is T))
                return false;
            Behaviour behaviour = component as Behaviour;
            return behaviour == null || behaviour.enabled;
        }

        public static void CollectHandlers<T>(GameObject target, List<IEventSystemHandler> results)
            where T : IEventSystemHandler
        {
            if (results == null)
                throw new ArgumentException("The list to collect handlers into is null", "results");
            if (target == null || !target.activeInHierarchy)
                return;
            List<Component> components = ComponentListPool.Take();
            target.GetComponents(typeof(Component), components);
            for (int i = 0; i < components.Count; i++)
            {
                if (ComponentAccepts<T>(components[i]))
                    results.Add(components[i] as IEventSystemHandler);
            }
            ComponentListPool.GiveBack(components);
        }

        public static bool SendTo<T>(GameObject target, BaseEventData data, HandlerCall<T> call)
            where T : IEventSystemHandler
        {
            List<IEventSystemHandler> handlers = s_HandlerListPool.Take();
            CollectHandlers<T>(target, handlers);
            for (int i = 0; i < handlers.Count; i++)
            {
                T handler;
                try
                {
                    handler = (T)handlers[i];
                }
                catch (Exception failure)
                {
                    Debug.LogException(new Exception("Type " + typeof(T) + " expected, but " + handlers[i].GetType() +
                                                     " received", failure));
                    continue;
                }
                try
                {
                    call(handler, data);
                }
                catch (Exception failure)
                {
                    Debug.LogException(failure, handler as Object);
                }
            }
            int count = handlers.Count;
            s_HandlerListPool.GiveBack(handlers);
            return count > 0;
        }

        // The nearest object from root upwards with an enabled handler gets the event; it is returned.
        public static GameObject SendUpHierarchy<T>(GameObject root, BaseEventData data, HandlerCall<T> call)
            where T : IEventSystemHandler
        {
            List<Transform> chain = s_ChainPool.Take();
            CollectAncestors(root, chain);
            GameObject handled = null;
            for (int i = 0; i < chain.Count; i++)
            {
                GameObject candidate = chain[i].gameObject;
                if (SendTo(candidate, data, call))
                {
                    handled = candidate;
                    break;
                }
            }
            s_ChainPool.GiveBack(chain);
            return handled;
        }

        public static bool HasHandler<T>(GameObject target) where T : IEventSystemHandler
        {
            List<IEventSystemHandler> handlers = s_HandlerListPool.Take();
            CollectHandlers<T>(target, handlers);
            bool found = handlers.Count > 0;
            s_HandlerListPool.GiveBack(handlers);
            return found;
        }

        public static GameObject FindHandlerObject<T>(GameObject root) where T : IEventSystemHandler
        {
            if (root == null)
                return null;
            for (Transform t = root.transform; t != null; t = t.parent)
            {
                if (HasHandler<T>(t.gameObject))
                    return t.gameObject;
            }
            return null;
        }
    }
}
