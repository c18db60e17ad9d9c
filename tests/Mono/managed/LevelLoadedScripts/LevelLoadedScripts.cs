using System;
using System.Collections;
using System.Runtime.CompilerServices;
using VeltoEngine;

namespace LevelLoadedScripts
{
    // One step of the wait an asset bundle's unload makes while the loading thread is busy: it lets a
    // level that waits to be integrated in, there and then. The scene test binds the native body.
    public static class LoadingWait
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Step();
    }

    // Kept over the load: opens the asset bundle the test made, loads level 1 in the background and holds
    // it back once read; then lets it in and, from the same coroutine, waits for the loading thread as
    // the bundle's unload does when the thread is busy, which integrates the level inside the coroutine's
    // pass of delayed calls, and unloads the bundle (VELTO_LEVEL_LOADED_UNLOAD_AFTER: only once the level
    // came in on its own). Prints "level: " lines.
    public class Driver : MonoBehaviour
    {
        static void Print(string text) { Console.WriteLine("level: " + text); }

        IEnumerator Start()
        {
            DontDestroyOnLoad(gameObject);
            AssetBundle bundle = AssetBundle.CreateFromFile(Environment.GetEnvironmentVariable("VELTO_LEVEL_LOADED_BUNDLE_FILE"));
            Print("bundle " + (bundle != null));
            AsyncOperation load = Application.LoadLevelAsync(1);
            load.allowSceneActivation = false;
            int frames = 0;
            while (load.progress < 0.9F && frames++ < 600)
                yield return null;
            Print("ready " + load.isDone + " " + Application.loadedLevel);
            load.allowSceneActivation = true;
            if (Environment.GetEnvironmentVariable("VELTO_LEVEL_LOADED_UNLOAD_AFTER") != null)
            {
                while (!load.isDone && frames++ < 1200)
                    yield return null;
            }
            else
                LoadingWait.Step();
            bundle.Unload(false);
            Print("unloaded " + load.isDone + " " + Application.loadedLevel);
            yield return null;
            Print("done");
        }

        void OnLevelWasLoaded(int level) { Print(name + " OnLevelWasLoaded " + level); }
    }

    public class Listener : MonoBehaviour
    {
        void Awake() { Console.WriteLine("level: " + name + " Awake"); }
        void OnLevelWasLoaded(int level) { Console.WriteLine("level: " + name + " OnLevelWasLoaded " + level); }
    }
}
