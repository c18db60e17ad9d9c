using System;
using System.Collections.Generic;
using ScriptChecks;
using VeltoEngine;
using VeltoEngine.EventSystems;
using Object = VeltoEngine.Object;

namespace UIScripts
{
    public static class DispatchChecks
    {
        private static GameObject Child(string name, GameObject parent)
        {
            GameObject child = new GameObject(name);
            if (parent != null)
                child.transform.SetParent(parent.transform, false);
            return child;
        }

        private static ClickProbe AddClick(GameObject target, string label)
        {
            ClickProbe probe = target.AddComponentOfType<ClickProbe>();
            probe.label = label;
            return probe;
        }

        public static void Dispatch(CheckTable table)
        {
            PointerEventData data = new PointerEventData(null);
            ProbeLog.Lines.Clear();

            GameObject both = Child("both", null);
            AddClick(both, "first");
            AddClick(both, "second");
            table.Bool("two handlers: handled", HandlerDispatch.SendTo(both, data, HandlerDispatch.PointerClickCall), true);
            table.Equal("both run in component order", ProbeLog.Take(), "first second");

            GameObject mixed = Child("mixed", null);
            AddClick(mixed, "off").enabled = false;
            AddClick(mixed, "on");
            HandlerDispatch.SendTo(mixed, data, HandlerDispatch.PointerClickCall);
            table.Equal("a disabled behaviour is skipped", ProbeLog.Take(), "on");
            GameObject onlyOff = Child("only off", null);
            AddClick(onlyOff, "off").enabled = false;
            table.Bool("only disabled handlers: not handled", HandlerDispatch.SendTo(onlyOff, data, HandlerDispatch.PointerClickCall), false);
            table.Bool("an engine component without the interface is not a handler",
                       HandlerDispatch.ComponentAccepts<IPointerClickHandler>(onlyOff.transform), false);

            GameObject sleeping = Child("sleeping", null);
            AddClick(sleeping, "asleep");
            sleeping.SetActive(false);
            table.Bool("an inactive object: not handled", HandlerDispatch.SendTo(sleeping, data, HandlerDispatch.PointerClickCall), false);
            table.Equal("and nothing ran", ProbeLog.Take(), "");
            table.Bool("a null target: not handled", HandlerDispatch.SendTo(null, data, HandlerDispatch.PointerClickCall), false);

            // grandparent (handles) > parent (handles nothing) > leaf (handles nothing)
            GameObject grandparent = Child("grandparent", null);
            GameObject parent = Child("parent", grandparent);
            GameObject leaf = Child("leaf", parent);
            AddClick(grandparent, "grandparent");
            GameObject got = HandlerDispatch.SendUpHierarchy(leaf, data, HandlerDispatch.PointerClickCall);
            table.Equal("up the hierarchy: the handling grandparent", got == null ? "null" : got.name, "grandparent");
            table.Equal("which alone receives it", ProbeLog.Take(), "grandparent");
            AddClick(parent, "parent");
            HandlerDispatch.SendUpHierarchy(leaf, data, HandlerDispatch.PointerClickCall);
            table.Equal("only the nearest handler", ProbeLog.Take(), "parent");
            table.Bool("nobody handles: null", HandlerDispatch.SendUpHierarchy(leaf, data, HandlerDispatch.SubmitCall) == null, true);

            table.Equal("FindHandlerObject: the root itself", HandlerDispatch.FindHandlerObject<IPointerClickHandler>(parent).name, "parent");
            table.Equal("FindHandlerObject: from a leaf", HandlerDispatch.FindHandlerObject<IPointerClickHandler>(leaf).name, "parent");
            table.Bool("FindHandlerObject: none", HandlerDispatch.FindHandlerObject<ISubmitHandler>(leaf) == null, true);
            table.Bool("FindHandlerObject: null root", HandlerDispatch.FindHandlerObject<IPointerClickHandler>(null) == null, true);
            table.Equal("nothing ran while looking", ProbeLog.Take(), "");

            List<Transform> chain = new List<Transform>();
            HandlerDispatch.CollectAncestors(leaf, chain);
            table.Int("the ancestor chain", chain.Count, 3);
            HandlerDispatch.CollectAncestors(null, chain);
            table.Int("null root: an empty chain", chain.Count, 0);

            table.Raises<ArgumentException>("CollectHandlers into a null list",
                                            () => HandlerDispatch.CollectHandlers<IPointerClickHandler>(both, null));
            List<IEventSystemHandler> found = new List<IEventSystemHandler>();
            HandlerDispatch.CollectHandlers<IPointerClickHandler>(null, found);
            table.Int("CollectHandlers of a null target: quietly none", found.Count, 0);
            table.Raises<ArgumentException>("a pointer call with a plain record",
                                            () => HandlerDispatch.PointerClickCall(both.GetComponent<ClickProbe>(), new BaseEventData(null)));
            table.Raises<ArgumentException>("a move call with a pointer record",
                                            () => HandlerDispatch.CastEventData<MoveEventData>(data));

            foreach (GameObject go in new[] {both, mixed, onlyOff, sleeping, grandparent})
                Object.DestroyImmediate(go);
        }

        // The host counts the two logged failures.
        public static void Failures(CheckTable table)
        {
            PointerEventData data = new PointerEventData(null);
            ProbeLog.Lines.Clear();
            GameObject target = new GameObject("failing");
            AddClick(target, "thrower").throws = true;
            AddClick(target, "after");
            table.Bool("the first handler throws: still handled", HandlerDispatch.SendTo(target, data, HandlerDispatch.PointerClickCall), true);
            table.Equal("and the second ran", ProbeLog.Take(), "thrower after");
            // A record of the wrong kind fails inside each call and is logged like a handler failure.
            table.Bool("a plain record to a pointer handler: handled, logged",
                       HandlerDispatch.SendTo(target, new BaseEventData(null), HandlerDispatch.PointerClickCall), true);
            table.Equal("no handler ran with it", ProbeLog.Take(), "");
            Object.DestroyImmediate(target);
        }

        // A handler that itself sends up another hierarchy must not change the outer send's object.
        public static void NestedSends(CheckTable table)
        {
            PointerEventData data = new PointerEventData(null);
            ProbeLog.Lines.Clear();
            GameObject other = new GameObject("other");
            GameObject otherChild = Child("other child", other);
            other.AddComponentOfType<SelectProbe>();

            GameObject root = new GameObject("root");
            GameObject pressed = Child("pressed", root);
            pressed.AddComponentOfType<DownProbe>().nestedRoot = otherChild;
            GameObject got = HandlerDispatch.SendUpHierarchy(pressed, data, HandlerDispatch.PointerDownCall);
            table.Equal("the outer send returns its own handler", got == null ? "null" : got.name, "pressed");
            table.Equal("inner send delivered", ProbeLog.Take(), "down pressed select other");

            // Found one level up, after a nested send over a shorter chain.
            GameObject top = new GameObject("top");
            GameObject middle = Child("middle", top);
            GameObject bottom = Child("bottom", middle);
            GameObject plain = new GameObject("plain");
            plain.AddComponentOfType<SelectProbe>();
            middle.AddComponentOfType<DownProbe>().nestedRoot = plain;
            got = HandlerDispatch.SendUpHierarchy(bottom, data, HandlerDispatch.PointerDownCall);
            table.Equal("the nearest handler above, after a nested send", got == null ? "null" : got.name, "middle");
            table.Equal("in order", ProbeLog.Take(), "down middle select plain");

            foreach (GameObject go in new[] {other, root, top, plain})
                Object.DestroyImmediate(go);
        }
    }
}
