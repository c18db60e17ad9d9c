using System;
using System.Collections.Generic;
using ScriptChecks;
using VeltoEngine;

namespace UIKitScripts
{
    // The receiver of the binding checks: counts its calls and records what it was given.
    public class CallbackProbe : MonoBehaviour
    {
        public int hits;
        public int secretHits;
        public string given;
        public List<UICallbackBinding> firing;
        public UICallbackBinding self;

        public void Hit()
        {
            hits++;
        }

        public void Two(object first, object second)
        {
            given = (first == null ? "null" : first.ToString()) + "," + (second == null ? "null" : second.ToString());
        }

        public void Numbers(int first, int second)
        {
            given = (first + second).ToString();
        }

        public void Fail()
        {
            throw new InvalidOperationException("probe failed directly");
        }

        public void FailWith(object value)
        {
            throw new InvalidOperationException("probe failed inside");
        }

        public void RemoveSelf()
        {
            UICallbackBinding.Detach(firing, self);
        }

        public int NotVoid()
        {
            return 1;
        }

        private void Secret()
        {
            secretHits++;
        }
    }

    public static class CallbackChecks
    {
        private static int s_Plain;

        private static void Plain()
        {
            s_Plain++;
        }

        private static CallbackProbe NewProbe()
        {
            return new GameObject("probe").AddComponentOfType<CallbackProbe>();
        }

        public static void Lists(CheckTable table)
        {
            CallbackProbe probe = NewProbe();
            List<UICallbackBinding> list = new List<UICallbackBinding>();
            UICallbackBinding.Append(list, probe.Hit, true);
            UICallbackBinding.ExecuteAll(list);
            UICallbackBinding.ExecuteAll(list);
            table.Int("fire-once fired twice runs once", probe.hits, 1);
            table.Int("fire-once leaves the list", list.Count, 0);

            // A callback that removes itself: the entry moving into its place still fires.
            probe.hits = 0;
            probe.firing = list;
            probe.self = UICallbackBinding.Append(list, probe.RemoveSelf);
            UICallbackBinding.Append(list, probe.Hit);
            UICallbackBinding.ExecuteAll(list);
            table.Int("self-removal skips nothing", probe.hits, 1);
            table.Int("self-removal leaves one entry", list.Count, 1);

            list.Clear();
            s_Plain = 0;
            UICallbackBinding first = UICallbackBinding.Append(list, Plain);
            UICallbackBinding second = UICallbackBinding.Append(list, Plain, true);
            table.Int("same handler twice keeps one entry", list.Count, 1);
            table.Bool("second Append returns the entry", (object)first == second, true);
            table.Bool("its fire-once flag unchanged", first.fireOnce, false);
            table.Equal("direct handler text", first, "[delegate]");
            UICallbackBinding.Append(list, probe.Hit);
            UICallbackBinding.Append(list, new UICallbackBinding(probe, "Hit"));
            table.Int("handler then data binding of one method keeps one entry", list.Count, 2);
            table.Equal("data binding text", list[1], "CallbackProbe/Hit");
            table.Bool("Detach handler", UICallbackBinding.Detach(list, Plain), true);
            table.Bool("Detach missing", UICallbackBinding.Detach(list, Plain), false);
            table.Bool("AnyBound", UICallbackBinding.AnyBound(list), true);
            table.Bool("AnyBound of missing list", UICallbackBinding.AnyBound(null), false);
            table.Bool("Append to missing list", UICallbackBinding.Append(null, Plain) == null, true);

            table.Bool("empty binding equals null", new UICallbackBinding().Equals(null), true);
            table.Bool("bound binding is not null", new UICallbackBinding(probe, "Hit").Equals(null), false);
            table.Bool("receiver without name equals null", new UICallbackBinding(probe, "").Equals(null), true);
            table.Bool("direct handler is not null", new UICallbackBinding(Plain).Equals(null), false);
            table.Bool("equal to its handler", new UICallbackBinding(probe, "Hit").Equals((UICallbackHandler)probe.Hit), true);
        }

        public static void Arguments(CheckTable table)
        {
            CallbackProbe probe = NewProbe();
            UICallbackBinding two = new UICallbackBinding(probe, "Two");
            table.Bool("two-parameter call", two.Execute(), true);
            table.Equal("passes two nulls", probe.given, "null,null");
            table.Int("gets two records", two.Arguments.Length, 2);
            table.Equal("records take the parameter types", two.Arguments[1].requiredType, typeof(object));

            two.Arguments[0].fixedValue = "fixed";
            two.Arguments[1] = new UICallbackArgument(probe, "hits");
            probe.hits = 7;
            two.Execute();
            table.Equal("fixed value and public member", probe.given, "fixed,7");

            // A change of name or receiver drops the cache and the records.
            two.HandlerName = "Hit";
            table.Bool("renamed binding drops its records", two.Arguments == null, true);
            probe.hits = 0;
            two.Execute();
            table.Int("renamed binding calls the new method", probe.hits, 1);
            UICallbackBinding moved = new UICallbackBinding(probe, "Two");
            table.Int("records before the move", moved.Arguments.Length, 2);
            CallbackProbe other = NewProbe();
            moved.Receiver = other;
            table.Bool("moved binding drops its records", moved.Arguments.Length == 2 && moved.Arguments[0].fixedValue == null, true);
            moved.Execute();
            table.Equal("moved binding calls the new receiver", other.given, "null,null");
        }

        // Each logs one error; the host counts them.
        public static void Mismatch(CheckTable table)
        {
            CallbackProbe probe = NewProbe();
            UICallbackBinding numbers = new UICallbackBinding(probe, "Numbers");
            numbers.Arguments[0].fixedValue = "not a number";
            numbers.Arguments[1].fixedValue = 2;
            table.Bool("a call whose arguments do not fit returns false", numbers.Execute(), false);
            table.Equal("and calls nothing", probe.given, null);
            numbers.Arguments[0].fixedValue = 3;
            table.Bool("fitting arguments return true", numbers.Execute(), true);
            table.Equal("fitting arguments are passed", probe.given, "5");
        }

        public static void Refused(CheckTable table)
        {
            CallbackProbe probe = NewProbe();
            UICallbackBinding secret = new UICallbackBinding(probe, "Secret");
            table.Bool("a non-public method is not called", secret.Execute(), false);
            table.Int("its body never runs", probe.secretHits, 0);
            table.Bool("a missing method is not called", new UICallbackBinding(probe, "Missing").Execute(), false);
        }

        public static void Throwing(CheckTable table)
        {
            CallbackProbe probe = NewProbe();
            List<UICallbackBinding> list = new List<UICallbackBinding>();
            UICallbackBinding.Append(list, probe.Fail);
            UICallbackBinding failWith = new UICallbackBinding(probe, "FailWith");
            failWith.Arguments[0].fixedValue = 1;
            list.Add(failWith);
            UICallbackBinding.Append(list, probe.Hit);
            UICallbackBinding.ExecuteAll(list);
            table.Int("the list goes on after thrown callees", probe.hits, 1);
            table.Int("and keeps its entries", list.Count, 3);
        }
    }
}
