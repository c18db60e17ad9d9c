using System;
using System.Collections;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Runtime.Serialization;
using System.Runtime.Serialization.Formatters.Binary;
using System.Threading;
using VeltoEngine;
using VeltoEngine.Internal;
using VeltoEngine.Serialization;
using Table = ScriptChecks.CheckTable;

namespace GUIFoundationScripts
{
    // The permission dialog, the collection surrogates, the exception hook and the marker classes
    // as script code sees them: one row per check, "ok" or "FAIL". The native side sets the screen
    // and the pending request before a dialog group and checks the replies afterwards.
    public static class AuthorizationChecks
    {
        const BindingFlags kAll = BindingFlags.Static | BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;

        public static string[] Run(string group)
        {
            Table t = new Table(group);
            switch (group)
            {
            case "DialogStart": DialogStart(t); break;
            case "DialogWindow": DialogWindow(t); break;
            case "Surrogates": Surrogates(t); break;
            case "ExceptionHook": ExceptionHook(t); break;
            case "Markers": Markers(t); break;
            default: t.Equal("group", group, "a known group"); break;
            }
            return t.Rows;
        }

        static object Invoke(Type type, object target, string name, params object[] arguments)
        {
            return type.GetMethod(name, kAll).Invoke(target, arguments);
        }

        static object Field(object target, string name)
        {
            return target.GetType().GetField(name, kAll).GetValue(target);
        }

        static int RequestMode()
        {
            return (int)Invoke(typeof(Application), null, "GetUserAuthorizationRequestMode");
        }

        static string R(Rect r)
        {
            return r.x + "," + r.y + "," + r.width + "," + r.height;
        }

        // Start on the screen the native side set: the window rectangle and whether it answered.
        static void DialogStart(Table t)
        {
            GameObject holder = new GameObject("dialog");
            UserAuthorizationDialog dialog = holder.AddComponentOfType<UserAuthorizationDialog>();
            Invoke(typeof(UserAuthorizationDialog), dialog, "Start");
            int width = Screen.width;
            int height = Screen.height;
            bool small = width < 385 || height < 155;
            // Centred with the halves taken in whole pixels first.
            Dictionary<string, string> expected = new Dictionary<string, string>
            {
                { "320x480", "-32,163,385,155" },
                { "600x154", "108,0,385,155" },
                { "600x800", "108,323,385,155" },
                { "385x155", "0,0,385,155" },
            };
            t.Equal("window rect on " + width + "x" + height, R((Rect)Field(dialog, "m_WindowRect")), expected[width + "x" + height]);
            t.Equal("answered at start", Field(dialog, "m_Answered"), small);
            if (small)
                t.Equal("denied, nothing pending", RequestMode(), 0);
            DestroyHolder(holder);
        }

        static void DestroyHolder(GameObject holder)
        {
            VeltoEngine.Object.DestroyImmediate(holder);
        }

        // The window function in a layout event, for the pending request's mode: the column
        // holds the icon, then for modes 1 to 3 the message and a row of three buttons with a
        // gap before the third; any other mode stops after the icon.
        static void DialogWindow(Table t)
        {
            const int owner = 515151;
            int mode = RequestMode();
            GameObject holder = new GameObject("dialog");
            UserAuthorizationDialog dialog = holder.AddComponentOfType<UserAuthorizationDialog>();
            Event e = new Event();
            e.type = EventType.Layout;
            Event.current = e;
            Invoke(typeof(GUIUtility), null, "BeginGUI", 0, owner, 1);
            GUISkin skin = ScriptableObject.CreateInstance<GUISkin>();
            skin.customStyles = new GUIStyle[0];
            GUI.skin = skin;
            Invoke(typeof(UserAuthorizationDialog), dialog, "DrawAuthorizationWindow", 0);
            object top = typeof(GUILayoutUtility).GetProperty("currentGroup", kAll).GetValue(null, null);
            string shape = Shape(top);
            Invoke(typeof(GUIUtility), null, "EndGUI", 1);
            bool asks = mode >= 1 && mode <= 3;
            t.Equal("mode " + mode + " layout", shape, asks ? "((i,i,(i,i,i,i)))" : "((i))");
            t.Equal("colour after", GUI.color, Color.white);
            VeltoEngine.Object.DestroyImmediate(skin);
            DestroyHolder(holder);
        }

        // "i" for an item, a group's items in brackets.
        static string Shape(object item)
        {
            PropertyInfo items = item.GetType().GetProperty("items", kAll);
            FieldInfo itemsField = item.GetType().GetField("items", kAll);
            object list = items != null ? items.GetValue(item, null) : (itemsField != null ? itemsField.GetValue(item) : null);
            if (list == null)
                return "i";
            List<string> parts = new List<string>();
            foreach (object child in (IList)list)
                parts.Add(Shape(child));
            return "(" + string.Join(",", parts.ToArray()) + ")";
        }

        static object RoundTrip(object value)
        {
            BinaryFormatter formatter = new BinaryFormatter();
            formatter.SurrogateSelector = new CollectionSurrogateSelector();
            MemoryStream stream = new MemoryStream();
            formatter.Serialize(stream, value);
            stream.Position = 0;
            return formatter.Deserialize(stream);
        }

        static string Join<T>(IEnumerable<T> items)
        {
            List<string> parts = new List<string>();
            foreach (T item in items)
                parts.Add(item.ToString());
            return string.Join(",", parts.ToArray());
        }

        static void Surrogates(Table t)
        {
            CollectionSurrogateSelector selector = new CollectionSurrogateSelector();
            StreamingContext context = new StreamingContext(StreamingContextStates.All);
            ISurrogateSelector chosen;
            t.Equal("list surrogate", ReferenceEquals(selector.GetSurrogate(typeof(List<int>), context, out chosen), ListSurrogate.Default) &&
                    ReferenceEquals(chosen, selector), true);
            ISerializationSurrogate forDictionary = selector.GetSurrogate(typeof(Dictionary<string, int>), context, out chosen);
            t.Equal("dictionary surrogate", forDictionary.GetType() == typeof(DictionarySurrogate<string, int>) && ReferenceEquals(chosen, selector), true);
            foreach (Type other in new Type[] { typeof(int[]), typeof(ArrayList), typeof(HashSet<int>) })
            {
                ISerializationSurrogate none = selector.GetSurrogate(other, context, out chosen);
                t.Equal("no surrogate for " + other.Name, none == null && chosen == null, true);
            }
            string chain;
            try
            {
                selector.ChainSelector(new SurrogateSelector());
                chain = "nothing";
            }
            catch (NotImplementedException)
            {
                chain = "not implemented";
            }
            t.Equal("chain", chain, "not implemented");

            // What the list writes: count, elements typed as the list's, version 0, in that order.
            SerializationInfo written = new SerializationInfo(typeof(List<int>), new FormatterConverter());
            ListSurrogate.Default.GetObjectData(new List<int> { 4, 5 }, written, context);
            List<string> names = new List<string>();
            foreach (SerializationEntry entry in written)
                names.Add(entry.Name + "=" + (entry.Value is Array ? entry.Value.GetType().Name : entry.Value));
            t.Equal("list data", string.Join(" ", names.ToArray()), "_size=2 _items=Int32[] _version=0");

            // A count of 0 reads no elements entry at all.
            SerializationInfo empty = new SerializationInfo(typeof(List<string>), new FormatterConverter());
            empty.AddValue("_size", 0);
            object restored = ListSurrogate.Default.SetObjectData(new List<string> { "stale" }, empty, context, null);
            t.Equal("count 0", restored.GetType().Name + " " + ((List<string>)restored).Count, "List`1 0");

            t.Equal("list round trip", Join((List<int>)RoundTrip(new List<int> { 3, 1, 2 })), "3,1,2");
            t.Equal("empty list round trip", ((List<string>)RoundTrip(new List<string>())).Count, 0);

            Dictionary<string, int> byName = new Dictionary<string, int>(StringComparer.OrdinalIgnoreCase);
            byName["Alpha"] = 1;
            byName["beta"] = 2;
            Dictionary<string, int> back = (Dictionary<string, int>)RoundTrip(byName);
            t.Equal("dictionary round trip", back.Count + " " + back["ALPHA"] + " " + back["Beta"], "2 1 2");
            t.Equal("empty dictionary round trip", ((Dictionary<int, int>)RoundTrip(new Dictionary<int, int>())).Count, 0);

            // Three members or fewer: no pairs are read, the comparer is kept.
            SerializationInfo three = new SerializationInfo(typeof(Dictionary<string, int>), new FormatterConverter());
            three.AddValue("Version", 0);
            three.AddValue("Comparer", StringComparer.OrdinalIgnoreCase, typeof(IEqualityComparer<string>));
            three.AddValue("HashSize", 0);
            Dictionary<string, int> fromThree =
                (Dictionary<string, int>)new DictionarySurrogate<string, int>().SetObjectData(new Dictionary<string, int>(), three, context, null);
            t.Equal("three members", fromThree.Count + " " + ReferenceEquals(fromThree.Comparer, StringComparer.OrdinalIgnoreCase), "0 True");
        }

        // The handler on a script thread (where the native handler returns): a thrown object that
        // is no exception is not logged, an exception is logged with its inner one; both reach
        // the native handler, which the native side counts.
        static void ExceptionHook(Table t)
        {
            Type handler = typeof(GUI).Assembly.GetType("VeltoEngine.UnhandledExceptionHandler");
            MethodInfo onUnhandled = handler.GetMethod("OnUnhandledException", kAll);
            object[] thrown = { "not an exception", new InvalidOperationException("outer fault", new ArgumentException("inner fault")) };
            foreach (object value in thrown)
            {
                Exception failure = null;
                Thread thread = new Thread(() =>
                {
                    try
                    {
                        onUnhandled.Invoke(null, new object[] { null, new UnhandledExceptionEventArgs(value, false) });
                    }
                    catch (Exception caught)
                    {
                        failure = caught;
                    }
                });
                thread.Start();
                thread.Join();
                t.Equal("handled " + value.GetType().Name, failure == null ? "returned" : failure.ToString(), "returned");
            }
        }

        static void Markers(Table t)
        {
            t.Equal("defaults equal by value", new ParameterDefaultAttribute("5").Equals(new ParameterDefaultAttribute("5")), true);
            t.Equal("defaults differ", new ParameterDefaultAttribute("5").Equals(new ParameterDefaultAttribute("6")), false);
            t.Equal("default hash", new ParameterDefaultAttribute("5").GetHashCode(), "5".GetHashCode());
            t.Equal("rule from enum", new ResultTypeRuleAttribute(ResultTypeRule.ArrayOfGenericTypeArgument).ToString(), "ArrayOfGenericTypeArgument");
            t.Equal("rule from text", new ResultTypeRuleAttribute("custom").ToString(), "custom");
            ObjectStack stack = new ObjectStack();
            stack.Push(1);
            stack.Push("two");
            t.Equal("stack", stack.Pop() + " " + stack.Count, "two 1");
        }
    }
}
