using System;
using System.Collections.Generic;
using System.Reflection;
using System.Threading;
using VeltoEngine;
using Object = VeltoEngine.Object;
using static ProbeAnswers;

// Application, the resource path rules and layer names, each probe answering what it saw joined
// with "|".
public static class ApplicationProbes
{
    static object CallPrivate(string name, params object[] args)
    {
        foreach (MethodInfo method in typeof(Application).GetMethods(BindingFlags.NonPublic | BindingFlags.Static))
        {
            if (method.Name == name && method.GetParameters().Length == args.Length)
                return method.Invoke(null, args);
        }
        return null;
    }

    public static string Platform()
    {
        return (int)Application.platform + "|" + Application.isMobilePlatform + "|" +
               Application.isOtherDevicePlatform + "|" + Application.isWebPlayer + "|" + Application.isEditor +
               "|" + Application.isPlayer + "|" + Application.veltoVersion + "|" +
               Application.GetStreamProgressForLevel(-1).ToString("R") + "|" +
               Application.GetStreamProgressForLevel(Application.levelCount).ToString("R") + "|" +
               Application.GetStreamProgressForLevel("any").ToString("R") + "|" +
               Application.CanStreamedLevelBeLoaded(-1) + "|" + Application.streamedBytes + "|" +
               Application.webSecurityEnabled + "|[" + Application.webSecurityHostUrl + "]|" +
               ((int)CallPrivate("GetNumericVeltoVersion", "4.6.1f1")).ToString("X8");
    }

    public static string ExternalCalls()
    {
        Application.ExternalCall("f");
        Application.ExternalEval("f()");
        Application.ExternalEval("f();");
        Application.ExternalEval("");
        Application.ExternalCall("g", 1, 2L, "a\"b\n", '"', 'c', new int[] { 3, 4 }, null, 1.5f, true);
        return "done";
    }

    public static string Levels()
    {
        AsyncOperation operation = Application.LoadLevelAsync("nope");
        Application.LoadLevel("nope");
        return (operation == null) + "|" + Application.loadedLevel + "|[" + Application.loadedLevelName + "]";
    }

    static List<string> s_Seen = new List<string>();

    static void Record(string condition, string stackTrace, LogType type)
    {
        lock (s_Seen)
            s_Seen.Add((int)type + ":" + condition);
    }

    static void Relog(string condition, string stackTrace, LogType type)
    {
        lock (s_Seen)
            s_Seen.Add((int)type + ":" + condition);
        Debug.Log("again " + condition);
    }

    static string Seen()
    {
        lock (s_Seen)
        {
            string text = string.Join(",", s_Seen.ToArray());
            s_Seen.Clear();
            return text;
        }
    }

    static void LogFromWorker(string text)
    {
        Thread worker = new Thread(() => Debug.Log(text));
        worker.Start();
        worker.Join();
    }

    // The codes a handler receives, worker-thread messages with and without the threaded
    // registration, a handler that logs, and a replaced then removed handler.
    public static string LogHandlers()
    {
        Application.RegisterLogCallback(Record);
        Debug.LogError("e");
        Debug.LogWarning("w");
        Debug.Log("l");
        Debug.LogException(new InvalidOperationException("x"));
        string codes = Seen();
        LogFromWorker("worker");
        string plain = Seen();
        Application.RegisterLogCallbackThreaded(Record);
        LogFromWorker("worker");
        string threaded = Seen();
        Application.RegisterLogCallback(Relog);
        Debug.Log("once");
        string relog = Seen();
        Application.RegisterLogCallback(null);
        Debug.Log("gone");
        string removed = Seen();
        return codes + "|" + plain + "|" + threaded + "|" + relog + "|" + removed;
    }

    public static string Screenshot()
    {
        Application.CaptureScreenshot("s.png", 40);
        return "queued";
    }

    public static string QuitAndFrameRate()
    {
        Application.Quit();
        Application.CancelQuit();
        Application.targetFrameRate = 30;
        return Application.targetFrameRate + "|" + (int)Application.internetReachability + "|" +
               (int)Application.systemLanguage;
    }

    public static string Paths()
    {
        return Application.dataPath + "|" + Application.streamingAssetsPath + "|" + Application.persistentDataPath +
               "|" + Application.temporaryCachePath;
    }

    public static string Resources()
    {
        return (VeltoEngine.Resources.LoadAssetAtPath("Assets/x.png", typeof(Object)) == null) + "|" +
               CatchFullName(() => VeltoEngine.Resources.GetBuiltinResource(typeof(Object), "")) + "|" +
               CatchFullName(() => VeltoEngine.Resources.GetBuiltinResource(null, "x")) + "|" +
               CatchFullName(() => VeltoEngine.Resources.Load("x", null)) + "|" +
               CatchFullName(() => VeltoEngine.Resources.LoadAll("x", null)) + "|[" + LayerMask.LayerToName(32) + "]|" +
               LayerMask.LayerToName(0) + "|" + LayerMask.NameToLayer("no such layer") + "|" +
               LayerMask.NameToLayer("Default");
    }

    // Three random bytes: a request that is already done and holds no bundle.
    public static string BundleFromGarbage()
    {
        AssetBundleCreateRequest request = AssetBundle.CreateFromMemory(new byte[] { 0x13, 0x7f, 0xa2 });
        return request.isDone + "|" + request.progress.ToString("R") + "|" + (request.assetBundle == null) + "|" +
               (AssetBundle.CreateFromMemory(null) == null);
    }

    public static string StartRecording()
    {
        Seen();
        Application.RegisterLogCallback(Record);
        return null;
    }

    public static string StartRecordingThreaded()
    {
        Seen();
        Application.RegisterLogCallbackThreaded(Record);
        return null;
    }

    public static string StopRecording()
    {
        Application.RegisterLogCallback(null);
        return Seen();
    }

    public static string Suicide()
    {
        Application.CommitSuicide(0);
        return "alive";
    }
}

// Resource paths: case, folder boundaries and a game object's component.
public static class ResourcePathProbes
{
    public static string Paths()
    {
        Object upper = VeltoEngine.Resources.Load("FOO/Bar", typeof(TextAsset));
        Object wrongType = VeltoEngine.Resources.Load("foo/bar", typeof(GameObject));
        Transform component = VeltoEngine.Resources.Load<Transform>("things/Holder");
        return (upper != null ? upper.name : "null") + "|" + (wrongType == null) + "|" +
               (component != null ? component.gameObject.name : "null") + "|" +
               VeltoEngine.Resources.LoadAll("fo", typeof(TextAsset)).Length + "|" +
               VeltoEngine.Resources.LoadAll("foo", typeof(TextAsset)).Length + "|" +
               VeltoEngine.Resources.LoadAll("FOO/", typeof(TextAsset)).Length + "|" +
               VeltoEngine.Resources.LoadAll("", typeof(TextAsset)).Length + "|" +
               VeltoEngine.Resources.LoadAll<Transform>("things").Length;
    }
}
