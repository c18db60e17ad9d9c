using System;
using System.Collections.Generic;
using System.Reflection;
using System.Threading;
using ScriptChecks;
using VeltoEngine;
using Object = VeltoEngine.Object;

namespace ServicesChecks
{
    public class OtherManager : ServiceManagerBase
    {
    }

    public class Listener : MonoBehaviour
    {
        public static List<string> heard = new List<string>();

        public void Hear(string text)
        {
            heard.Add(name + " " + text);
        }
    }

    public static class ManagerChecks
    {
        private static int CountNamed(string name)
        {
            int count = 0;
            foreach (GameObject item in Object.FindObjectsOfType(typeof(GameObject)))
                count += item.name == name ? 1 : 0;
            return count;
        }

        public static void Managers(CheckTable table)
        {
            // Subscribing is the first use of the class.
            Action handler = () => { };
            GameCenterManager.onPlayerDidLogOut += handler;
            GameCenterManager.onPlayerDidLogOut -= handler;
            GameObject manager = GameObject.Find("GameCenterManager");
            table.Bool("manager object made", manager != null, true);
            table.Int("one manager object", CountNamed("GameCenterManager"), 1);
            table.Bool("manager component on it", manager != null && manager.GetComponent(typeof(GameCenterManager)) != null, true);
            GameObject parent = ServiceManagerBase.sharedParent;
            table.Bool("under the shared parent", manager != null && manager.transform.parent == parent.transform, true);
            table.Bool("parent name at most 9 characters", parent.name.Length <= 9 && parent.name.Length > 0, true);
            table.Bool("parent found again by name", ServiceManagerBase.sharedParent == GameObject.Find(parent.name), true);

            ServiceManagerBase.ensureManager(typeof(GameCenterManager));
            ServiceManagerBase.ensureManager(typeof(GameCenterManager));
            table.Int("ensureManager again keeps one", CountNamed("GameCenterManager"), 1);

            // A type in a namespace: the object is named after the full name, then the awake step
            // renames it after the type's own name.
            ServiceManagerBase.ensureManager(typeof(OtherManager));
            ServiceManagerBase.ensureManager(typeof(OtherManager));
            table.Int("other manager once", CountNamed("OtherManager"), 1);

            // Not a behaviour: a warning naming the type, nothing made.
            string[] lines = LogRecorder.During(() => ServiceManagerBase.ensureManager(typeof(string)));
            string[] warnings = Array.FindAll(lines, line => line.StartsWith("Warning: "));
            table.Int("bad type warns once", warnings.Length, 1);
            table.Bool("warning names the type", warnings.Length == 1 && warnings[0].Contains("System.String"), true);

            MonoBehaviour helper = ServiceManagerBase.helperComponent;
            table.Bool("helper on the parent", helper != null && helper.gameObject == parent, true);
            table.Bool("helper once", ServiceManagerBase.helperComponent == helper, true);
            MainThreadDispatcher dispatcher = ServiceManagerBase.dispatcher;
            table.Bool("dispatcher on the parent", dispatcher != null && dispatcher.gameObject == parent, true);
            table.Bool("dispatcher once", ServiceManagerBase.dispatcher == dispatcher, true);
        }

        private static void Count(List<string> into, string what)
        {
            into.Add(what);
        }

        public static void Fire(CheckTable table)
        {
            Listener.heard.Clear();
            GameObject first = new GameObject("first");
            GameObject second = new GameObject("second");
            GameObject third = new GameObject("third");
            Action<string> handlers = first.AddComponentOfType<Listener>().Hear;
            handlers += second.AddComponentOfType<Listener>().Hear;
            handlers += third.AddComponentOfType<Listener>().Hear;
            Object.DestroyImmediate(second);
            string[] lines = LogRecorder.During(() => ServiceManagerBase.fire(handlers, "x"));
            table.Equal("live handlers run in order", string.Join(",", Listener.heard.ToArray()), "first x,third x");
            table.Int("one error line", lines.Length, 1);
            table.Bool("error names the method", lines.Length == 1 && lines[0].StartsWith("Error: ") &&
                       lines[0].Contains("Listener.Hear"), true);
            Object.DestroyImmediate(first);
            Object.DestroyImmediate(third);

            List<string> seen = new List<string>();
            ServiceManagerBase.fire((Action)null);
            ServiceManagerBase.fire((Action<int>)null, 1);
            ServiceManagerBase.fire(() => Count(seen, "none"));
            ServiceManagerBase.fire((int a) => Count(seen, "one " + a), 1);
            ServiceManagerBase.fire((int a, string b) => Count(seen, "two " + a + b), 1, "b");
            ServiceManagerBase.fire((int a, string b, bool c) => Count(seen, "three " + a + b + c), 1, "b", true);
            table.Equal("0 to 3 arguments, null does nothing", string.Join(",", seen.ToArray()), "none,one 1,two 1b,three 1bTrue");

            // A static handler has no target and is called.
            Action<string> stat = StaticHear;
            s_StaticHeard = null;
            ServiceManagerBase.safeInvoke(stat, new object[] { "s" });
            table.Equal("static handler runs", s_StaticHeard, "s");
        }

        private static string s_StaticHeard;

        private static void StaticHear(string text)
        {
            s_StaticHeard = text;
        }

        private static readonly MethodInfo s_Update =
            typeof(MainThreadDispatcher).GetMethod("Update", BindingFlags.Instance | BindingFlags.NonPublic);

        private static void Step(MainThreadDispatcher dispatcher)
        {
            s_Update.Invoke(dispatcher, null);
        }

        public static void Dispatcher(CheckTable table)
        {
            MainThreadDispatcher dispatcher = ServiceManagerBase.dispatcher;
            List<string> ran = new List<string>();
            int mainThread = Thread.CurrentThread.ManagedThreadId;
            bool onMain = true;
            Thread worker = new Thread(() =>
            {
                for (int i = 0; i < 3; i++)
                {
                    int n = i;
                    dispatcher.enqueue(() =>
                    {
                        onMain &= Thread.CurrentThread.ManagedThreadId == mainThread;
                        ran.Add("w" + n);
                    });
                }
            });
            worker.Start();
            worker.Join();
            table.Int("nothing runs before the update", ran.Count, 0);
            Step(dispatcher);
            table.Equal("worker actions in queue order", string.Join(",", ran.ToArray()), "w0,w1,w2");
            table.Bool("run on the main thread", onMain, true);

            // An action queued by a running action waits for the next update.
            ran.Clear();
            dispatcher.enqueue(() =>
            {
                ran.Add("outer");
                dispatcher.enqueue(() => ran.Add("inner"));
            });
            Step(dispatcher);
            table.Equal("first update runs the outer only", string.Join(",", ran.ToArray()), "outer");
            Step(dispatcher);
            table.Equal("second update runs the inner", string.Join(",", ran.ToArray()), "outer,inner");

            // An empty queue leaves it enabled, so later actions still run.
            Step(dispatcher);
            table.Bool("still enabled after an empty update", dispatcher.enabled, true);
            ran.Clear();
            Thread late = new Thread(() => dispatcher.enqueue(() => ran.Add("late")));
            late.Start();
            late.Join();
            Step(dispatcher);
            table.Equal("late action runs", string.Join(",", ran.ToArray()), "late");

            // A failing action is logged; the rest of its batch runs.
            ran.Clear();
            dispatcher.enqueue(() => ran.Add("a"));
            dispatcher.enqueue(() => { throw new InvalidOperationException("boom"); });
            dispatcher.enqueue(() => ran.Add("c"));
            string[] lines = LogRecorder.During(() => Step(dispatcher));
            table.Equal("batch goes on past a failure", string.Join(",", ran.ToArray()), "a,c");
            table.Bool("failure logged", lines.Length == 1 && lines[0].Contains("boom"), true);

            string refused = "accepted";
            try
            {
                dispatcher.enqueue(null);
            }
            catch (ArgumentNullException)
            {
                refused = "refused";
            }
            table.Equal("null action", refused, "refused");
        }
    }
}
