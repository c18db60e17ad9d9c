using System;
using System.Collections;
using System.Collections.Generic;
using System.Globalization;
using VeltoEngine;

namespace MessageScripts
{
    // What the scripts did, one line each with the frame the test had set.
    public static class Trace
    {
        public static int frame;
        public static List<string> lines = new List<string>();

        public static void Add(string text)
        {
            lines.Add(text + "@" + frame.ToString(CultureInfo.InvariantCulture));
        }

        public static string Joined()
        {
            return string.Join(" ", lines.ToArray());
        }

        public static void Clear()
        {
            lines.Clear();
            frame = 0;
        }
    }

    public class Stepper : MonoBehaviour
    {
        public string startInUpdate;
        public Coroutine inner;
        public Coroutine started;
        public float seconds;

        void Update()
        {
            Trace.Add("Update");
            if (startInUpdate != null)
            {
                string name = startInUpdate;
                startInUpdate = null;
                started = StartCoroutine(name);
            }
        }

        public IEnumerator YieldNull()
        {
            Trace.Add("a");
            yield return null;
            Trace.Add("b");
            yield return null;
            Trace.Add("c");
        }

        public IEnumerator Finishes()
        {
            Trace.Add("once");
            yield break;
        }

        public IEnumerator WaitSeconds()
        {
            yield return new WaitForSeconds(seconds);
            Trace.Add("waited");
        }

        public IEnumerator WaitFixed()
        {
            yield return new WaitForFixedUpdate();
            Trace.Add("fixed");
        }

        public IEnumerator WaitEndOfFrame()
        {
            yield return new WaitForEndOfFrame();
            Trace.Add("eof");
        }

        public IEnumerator Inner()
        {
            Trace.Add("inner0");
            yield return null;
            Trace.Add("inner1");
        }

        public IEnumerator Outer()
        {
            inner = StartCoroutine(Inner());
            yield return inner;
            Trace.Add("outer");
        }

        public IEnumerator SecondWaiter()
        {
            yield return inner;
            Trace.Add("second");
        }

        // Waits on a coroutine that already ended: continues in the same step.
        public IEnumerator WaitOnFinished()
        {
            Coroutine done = StartCoroutine(Inner());
            inner = done;
            yield return null;
            yield return null;
            Trace.Add("before");
            yield return done;
            Trace.Add("after");
        }

        public IEnumerator Named(int count)
        {
            for (int i = 0; i < count; ++i)
            {
                Trace.Add("named" + i.ToString(CultureInfo.InvariantCulture));
                yield return null;
            }
        }

        public IEnumerator Looping()
        {
            while (true)
            {
                Trace.Add("loop");
                yield return null;
            }
        }

        public IEnumerator ThrowsLater()
        {
            yield return null;
            throw new InvalidOperationException("step failed");
        }

        public IEnumerator YieldOperation(AsyncOperation operation)
        {
            yield return operation;
            Trace.Add("operation");
        }

        public Coroutine StartEnumerator(string name)
        {
            IEnumerator routine = (IEnumerator)GetType().GetMethod(name).Invoke(this, null);
            return StartCoroutine(routine);
        }

        public IEnumerator keptRoutine;

        public Coroutine StartKept()
        {
            keptRoutine = Looping();
            return StartCoroutine(keptRoutine);
        }

        public void StopKept()
        {
            StopCoroutine(keptRoutine);
        }

        public void StopHandle()
        {
            StopCoroutine(started);
        }
    }

    public class Receiver : MonoBehaviour
    {
        public void TakeFloat(float value)
        {
            Trace.Add("float " + value.ToString("R", CultureInfo.InvariantCulture));
        }

        public void TakeDouble(double value)
        {
            Trace.Add("double " + value.ToString("R", CultureInfo.InvariantCulture));
        }

        public void TakeInt(int value)
        {
            Trace.Add("int " + value.ToString(CultureInfo.InvariantCulture));
        }

        public void TakeString(string value)
        {
            Trace.Add("string " + value);
        }

        public void TakeObject(object value)
        {
            Trace.Add("object " + value.GetType().Name);
        }

        public void TakeComponent(Component value)
        {
            Trace.Add("component " + (value == null ? "null" : "set"));
        }

        public void NoArgs()
        {
            Trace.Add("noargs " + name);
        }

        public void NeedsTwo(int a, int b)
        {
            Trace.Add("two");
        }

        public void Throws()
        {
            throw new InvalidOperationException("receiver failed");
        }

        public IEnumerator AsCoroutine()
        {
            Trace.Add("co0");
            yield return null;
            Trace.Add("co1");
        }

        public void DestroyOwner()
        {
            Trace.Add("destroying");
            VeltoEngine.Object.DestroyImmediate(gameObject);
        }

        public IEnumerator DestroyOwnerAndThrow()
        {
            Trace.Add("destroying");
            VeltoEngine.Object.DestroyImmediate(gameObject);
            throw new InvalidOperationException("after destroy");
        }

        public IEnumerator DestroyOwnerAsCoroutine()
        {
            Trace.Add("destroying");
            VeltoEngine.Object.DestroyImmediate(gameObject);
            yield return null;
            Trace.Add("resumed");
        }

        void OnApplicationPause(bool paused)
        {
            Trace.Add("pause " + (paused ? "true" : "false"));
        }

        void OnLevelWasLoaded(int level)
        {
            Trace.Add("level " + level.ToString(CultureInfo.InvariantCulture));
        }

        IEnumerator OnApplicationQuit()
        {
            Trace.Add("quit0");
            yield return null;
            Trace.Add("quit1");
        }

        // A script object parameter: checked against the parameter class before the call.
        void OnControllerColliderHit(Receiver other)
        {
            Trace.Add("hit " + other.name);
        }

        // Option bit 2: dropped while disabled.
        void OnWillRenderObject()
        {
            Trace.Add("render");
        }
    }

    public class CoroutineStart : MonoBehaviour
    {
        IEnumerator Start()
        {
            Trace.Add("start0");
            yield return null;
            Trace.Add("start1");
        }
    }

    public class SecondReceiver : MonoBehaviour
    {
        public void NoArgs()
        {
            Trace.Add("second " + name);
        }
    }
}
