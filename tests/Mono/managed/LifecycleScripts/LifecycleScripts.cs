using System;
using System.Collections;
using System.Text;
using VeltoEngine;

namespace LifecycleScripts
{
    // What the scripts saw, as "Callback@frame" entries separated by spaces. The test sets Frame.
    public static class Recorder
    {
        public static int Frame;
        public static StringBuilder Log = new StringBuilder();

        public static void Add(string callback)
        {
            if (Log.Length > 0)
                Log.Append(' ');
            Log.Append(callback).Append('@').Append(Frame);
        }

        public static string Take()
        {
            string text = Log.ToString();
            Log.Length = 0;
            return text;
        }
    }

    public class LifecycleProbe : MonoBehaviour
    {
        public LifecycleProbe() { Recorder.Add("ctor"); }
        void Awake() { Recorder.Add("Awake"); }
        void OnEnable() { Recorder.Add("OnEnable"); }
        void Start() { Recorder.Add("Start"); }
        void FixedUpdate() { Recorder.Add("FixedUpdate"); }
        void Update() { Recorder.Add("Update"); }
        void LateUpdate() { Recorder.Add("LateUpdate"); }
        void OnDisable() { Recorder.Add("OnDisable"); }
        void OnDestroy() { Recorder.Add("OnDestroy"); }
    }

    // The constructor with a parameter comes first in metadata; a new instance runs the other.
    public class TwoConstructors : MonoBehaviour
    {
        public TwoConstructors(int value) { Recorder.Add("ctor(int)"); }
        public TwoConstructors() { Recorder.Add("ctor"); }
    }

    public class ThrowingConstructor : MonoBehaviour
    {
        public int kept = 7;
        public ThrowingConstructor() { Recorder.Add("ctor"); throw new InvalidOperationException("ctor failed"); }
    }

    public class ThrowingAwake : MonoBehaviour
    {
        void Awake() { Recorder.Add("Awake"); throw new InvalidOperationException("awake failed"); }
        void OnEnable() { Recorder.Add("OnEnable"); }
        void Update() { Recorder.Add("Update"); }
    }

    public class UpdateCoroutine : MonoBehaviour
    {
        IEnumerator Update() { yield return null; }
    }

    public class AwakeWithParameter : MonoBehaviour
    {
        void Awake(int value) { }
    }

    public class CoroutineStart : MonoBehaviour
    {
        IEnumerator Start() { yield return null; }
    }

    public class PlainStart : MonoBehaviour
    {
        void Start() { }
    }

    public class ImageOfTextures : MonoBehaviour
    {
        void OnRenderImage(Texture source, Texture destination) { }
    }

    public class ImageOfOne : MonoBehaviour
    {
        void OnRenderImage(RenderTexture source) { }
    }

    public class BaseScript : MonoBehaviour
    {
        public void Update() { Recorder.Add("Base.Update"); }
        public void Shared() { }
    }

    public class DerivedScript : BaseScript
    {
        public new void Update() { Recorder.Add("Derived.Update"); }
    }

    public abstract class AbstractScript : MonoBehaviour
    {
    }

    public class GenericScript<T> : MonoBehaviour
    {
    }

    public class NotAScript
    {
    }

    public class DataAsset : ScriptableObject
    {
    }

    // Behaviours that destroy themselves from inside a callback; the engine must not touch them
    // afterwards.
    public class AwakeDestroysItself : MonoBehaviour
    {
        void Awake() { Recorder.Add("Awake"); DestroyImmediate(this); }
        void OnEnable() { Recorder.Add("OnEnable"); }
        void Update() { Recorder.Add("Update"); }
        void OnDestroy() { Recorder.Add("OnDestroy"); }
    }

    public class AwakeDestroysItselfAndThrows : MonoBehaviour
    {
        void Awake() { Recorder.Add("Awake"); DestroyImmediate(this); throw new InvalidOperationException("gone"); }
        void OnEnable() { Recorder.Add("OnEnable"); }
        void OnDestroy() { Recorder.Add("OnDestroy"); }
    }

    public class MainDestroysItself : MonoBehaviour
    {
        void Main() { Recorder.Add("Main"); DestroyImmediate(this); }
        void Start() { Recorder.Add("Start"); }
        void Update() { Recorder.Add("Update"); }
        void OnDestroy() { Recorder.Add("OnDestroy"); }
    }

    public class StartDestroysItself : MonoBehaviour
    {
        void Start() { Recorder.Add("Start"); DestroyImmediate(this); }
        void Update() { Recorder.Add("Update"); }
        void OnGUI() { Recorder.Add("OnGUI"); }
        void OnDestroy() { Recorder.Add("OnDestroy"); }
    }

    public class UpdateDestroysItselfAndThrows : MonoBehaviour
    {
        void Update() { Recorder.Add("Update"); DestroyImmediate(this); throw new InvalidOperationException("gone"); }
        void LateUpdate() { Recorder.Add("LateUpdate"); }
        void OnDestroy() { Recorder.Add("OnDestroy"); }
    }
}
