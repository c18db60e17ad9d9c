using System;
using System.Runtime.CompilerServices;
using VeltoEngine;

namespace LifecycleScripts
{
    // The engine's frame count; the scene test binds the native body.
    public static class SceneFrame
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int GetFrameCount();
    }

    // The behaviour of the lifecycle scene: prints every callback with the frame it came in, as
    // "scene: <class> <callback>@<frame>".
    public class ScenePrinter : MonoBehaviour
    {
        void Print(string callback)
        {
            Console.WriteLine("scene: " + GetType().Name + " " + callback + "@" + SceneFrame.GetFrameCount());
        }

        public ScenePrinter() { Print("ctor"); }
        void Awake() { Print("Awake"); }
        void OnEnable() { Print("OnEnable"); }
        void Start() { Print("Start"); }
        void FixedUpdate() { Print("FixedUpdate"); }
        void Update() { Print("Update"); }
        void LateUpdate() { Print("LateUpdate"); }
        void OnDisable() { Print("OnDisable"); }
        void OnDestroy() { Print("OnDestroy"); }
    }

    // The same on a disabled behaviour, and on a game object that is not active.
    public class DisabledPrinter : ScenePrinter
    {
    }

    public class InactivePrinter : ScenePrinter
    {
    }
}
