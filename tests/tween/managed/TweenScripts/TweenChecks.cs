using System;
using ScriptChecks;
using VeltoEngine;
using Object = VeltoEngine.Object;

namespace TweenScripts
{
    // The tween engine's check groups, each a table of what script code computed against what is expected.
    public static class TweenChecks
    {
        public static string[] Run(string group)
        {
            CheckTable table = new CheckTable(group);
            try
            {
                switch (group)
                {
                    case "Descriptor": DescriptorChecks.Run(table); break;
                    case "Slots": EngineChecks.Slots(table); break;
                    case "PoolExhausted": EngineChecks.PoolExhausted(table); break;
                    case "Clock": EngineChecks.Clock(table); break;
                    case "Loops": EngineChecks.Loops(table); break;
                    case "Rotations": EngineChecks.Rotations(table); break;
                    case "Completion": EngineChecks.Completion(table); break;
                    case "FaultyStep": EngineChecks.FaultyStep(table); break;
                    case "Eases": EaseChecks.Run(table); break;
                    case "Options": StartChecks.Options(table); break;
                    case "Starters": StartChecks.Starters(table); break;
                    case "OptionReports": StartChecks.Reports(table); break;
                    case "Messages": StartChecks.Messages(table); break;
                    case "Paths": PathChecks.Run(table); break;
                    case "ShortPaths": PathChecks.ShortPaths(table); break;
                    case "Events": EventChecks.Run(table); break;
                    case "EventRowFull": EventChecks.RowFull(table); break;
                    case "Control": ControlChecks.Run(table); break;
                    default: throw new ArgumentException("no such group: " + group);
                }
            }
            finally
            {
                Rig.Cleanup();
            }
            return table.Rows;
        }
    }

    // A fresh engine per group, stepped by hand with chosen deltas; the objects a group makes go
    // when it ends.
    public static class Rig
    {
        static readonly System.Collections.Generic.List<GameObject> s_Made = new System.Collections.Generic.List<GameObject>();

        public static void Fresh()
        {
            if (TweenEngine.holderObject != null)
                Object.DestroyImmediate(TweenEngine.holderObject);
            TweenEngine.ClearPool();
            TweenEngine.Init();
            TweenEngine.lastFrame = -1;
            Time.timeScale = 1F;
        }

        public static void Step(float delta)
        {
            TweenEngine.scaledDelta = delta;
            TweenEngine.realDelta = delta;
            TweenEngine.StepSlots();
        }

        public static GameObject Make(string name, Vector3 position)
        {
            GameObject made = new GameObject(name);
            made.transform.position = position;
            s_Made.Add(made);
            return made;
        }

        public static void Cleanup()
        {
            foreach (GameObject made in s_Made)
            {
                if (made != null)
                    Object.DestroyImmediate(made);
            }
            s_Made.Clear();
            Time.timeScale = 1F;
        }
    }
}
