using System;
using VeltoEngine;

namespace BindingFixtures
{
    public class Calls
    {
        public static int s_Count;
        public static int s_LastArgument;

        public static void Empty()
        {
        }

        public static void TakeOne(int value)
        {
            s_LastArgument = value;
            s_Count++;
        }

        public static bool ReturnTrue()
        {
            return true;
        }

        public static void Throw()
        {
            throw new ScriptedTraceException();
        }

        public void InstanceMethod()
        {
        }
    }

    // An exception whose trace names an absolute engine frame before a project script frame.
    public class ScriptedTraceException : Exception
    {
        public ScriptedTraceException() : base("scripted failure")
        {
        }

        public override string StackTrace
        {
            get
            {
                return "  at Engine.Core.Run () [0x00010] in /build/engine/Core.cs:10\n" +
                       "  at Game.Player.Update () [0x00002] in Assets/Scripts/Player.cs:42\n";
            }
        }
    }

    public class Invoker : MonoBehaviour
    {
        public int calls;

        public void Tick()
        {
            calls++;
        }

        public void Tock()
        {
            calls += 100;
        }

        public string TryRepeat(string name, float rate)
        {
            try
            {
                InvokeRepeating(name, 0F, rate);
                return "";
            }
            catch (VeltoException e)
            {
                return e.Message;
            }
        }

        public void Schedule(string name, float time)
        {
            Invoke(name, time);
        }

        public void Cancel(string name)
        {
            if (name == null)
                CancelInvoke();
            else
                CancelInvoke(name);
        }

        public bool Pending(string name)
        {
            return name == null ? IsInvoking() : IsInvoking(name);
        }

        public string ReadText(TextAsset asset)
        {
            return asset.text;
        }

        public int ReadByteCount(TextAsset asset)
        {
            return asset.bytes.Length;
        }
    }
}
