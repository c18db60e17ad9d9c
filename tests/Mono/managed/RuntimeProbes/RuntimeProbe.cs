using System;
using System.Runtime.InteropServices;
using System.Threading;
using VeltoEngine;

namespace RuntimeProbes
{
    // The runtime scene's script: what it does comes from VELTO_RUNTIME_PROBE_MODE, and every line
    // it prints is "runtime: <frame> <what>".
    //   spawn         each frame makes 1002 wrappers (game objects, their transforms, added
    //                 components) among garbage, so that collections start inside the engine's calls;
    //   thread-calls  a script thread calls thread-safe and main-thread-only engine calls;
    //   thread-throw  a script thread ends in an unhandled exception; the frames go on;
    //   crash-native, suicide-0, suicide-2  a fatal signal from native code or CommitSuicide.
    public class RuntimeProbe : MonoBehaviour
    {
        const string FlatShader = "Shader \"Test/Flat\" {\n" +
                                  "Properties { _Color (\"Main Color\", Color) = (1, 1, 1, 1) }\n" +
                                  "SubShader { Pass { ZWrite Off Cull Off Color [_Color] } }\n" +
                                  "}";

        string m_Mode;
        int m_Spawned;
        internal static object s_Garbage;

        [DllImport("__Internal", EntryPoint = "memset")]
        static extern IntPtr NativeMemset(IntPtr target, int value, IntPtr count);

        static void Say(string text)
        {
            Console.WriteLine("runtime: " + Time.frameCount + " " + text);
        }

        void Start()
        {
            m_Mode = Environment.GetEnvironmentVariable("VELTO_RUNTIME_PROBE_MODE");
            if (m_Mode == "thread-calls")
                ThreadCalls();
            else if (m_Mode == "thread-throw")
                ThreadThrow();
        }

        void Update()
        {
            if (m_Mode == "spawn")
                Spawn();
            else if (m_Mode == "thread-throw" && Time.frameCount % 10 == 0)
                Say("alive");
            else if (m_Mode == "crash-native" && Time.frameCount == 3)
                NativeMemset(new IntPtr(16), 0, new IntPtr(64));
            else if (m_Mode == "suicide-0" && Time.frameCount == 3)
                Application.CommitSuicide(0);
            else if (m_Mode == "suicide-2" && Time.frameCount == 3)
                Application.CommitSuicide(2);
        }

        void Spawn()
        {
            GameObject[] made = new GameObject[334];
            for (int i = 0; i < made.Length; ++i)
            {
                GameObject go = new GameObject("Spawned");
                made[i] = go;
                go.transform.position = new Vector3(i, 0F, 0F);
                s_Garbage = new byte[2048];
                go.AddComponentOfType<MeshFilter>().name = "Filter";
                s_Garbage = go.GetComponent<Transform>().name + i;
                m_Spawned += 3;
            }
            for (int i = 0; i < made.Length; ++i)
            {
                if (made[i].transform.position.x != i)
                    Say("wrong position " + i);
                DestroyImmediate(made[i]);
            }
            if (Time.frameCount % 50 == 0)
                Say("spawned " + m_Spawned);
        }

        // Each call on the thread, caught there: "<what> ok" or "<what> <exception>: <message>". The
        // thread only records (the frame count is the main thread's); the main thread prints.
        static void Attempt(System.Collections.Generic.List<string> results, string what, Action call)
        {
            try
            {
                call();
                results.Add(what + " ok");
            }
            catch (Exception exception)
            {
                results.Add(what + " " + exception.GetType().Name + ": " + exception.Message);
            }
        }

        void ThreadCalls()
        {
            Transform transform = this.transform;
            Material material = new Material(FlatShader);
            var results = new System.Collections.Generic.List<string>();
            Thread thread = new Thread(() =>
            {
                Attempt(results, "math", () =>
                {
                    if (Mathf.ClosestPowerOfTwo(5) != 4 || Quaternion.AngleAxis(90F, Vector3.up).y == 0F)
                        throw new InvalidOperationException("wrong math");
                });
                Attempt(results, "log", () => Debug.Log("logged from a script thread"));
                Attempt(results, "position", () => transform.position = Vector3.one);
                Attempt(results, "game object", () => new GameObject("FromThread"));
                Attempt(results, "set color", () => material.SetColor("_Color", Color.red));
            });
            thread.Start();
            thread.Join();
            foreach (string result in results)
                Say("thread " + result);
            Say("main position " + transform.position + " objects " + FindObjectsOfType(typeof(GameObject)).Length);
        }

        void ThreadThrow()
        {
            Thread thread = new Thread(() => Fail("thrown on a script thread"));
            thread.Start();
            thread.Join();
            Say("joined");
        }

        static void Fail(string message)
        {
            throw new InvalidOperationException(message);
        }
    }
}
