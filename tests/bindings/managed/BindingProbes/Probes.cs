using System;
using System.Collections;
using VeltoEngine;
using Object = VeltoEngine.Object;
using Random = VeltoEngine.Random;
using static ProbeAnswers;

// Each probe runs one group of script calls and answers what it saw, joined with "|".
public static class Probes
{
    static string V(Vector3 v)
    {
        return EngineString.Format("({0:F2},{1:F2},{2:F2})", v.x, v.y, v.z);
    }

    static string Q(Quaternion q)
    {
        return EngineString.Format("({0},{1},{2},{3})", q.x, q.y, q.z, q.w);
    }

    public static string NamesAndIdentity()
    {
        GameObject a = new GameObject("A");
        string live = a.ToString();
        Object.DestroyImmediate(a);
        string dead = a.ToString();
        bool nullEqualsDead = (Object)null == a;
        GameObject unnamed = new GameObject((string)null);
        string unnamedName = unnamed.name;
        Object.DestroyImmediate(unnamed);
        return string.Join("|", new string[] { live, dead, nullEqualsDead.ToString(), unnamedName });
    }

    public static string DestroyedHandles()
    {
        GameObject a = new GameObject("a");
        GameObject b = new GameObject("b");
        int id = a.GetInstanceID();
        bool liveEqualsText = a.Equals("x");
        Object.DestroyImmediate(a);
        Object.DestroyImmediate(b);
        GameObject none = null;
        return string.Join("|", new string[] {
            (a == null).ToString(), (a.GetInstanceID() == id).ToString(), (a == b).ToString(),
            liveEqualsText.ToString(), a.Equals("x").ToString(),
            CatchFullName(() => { string n = a.name; }),
            CatchFullName(() => { string n = none.name; }).Split(':')[0] });
    }

    // A copied hierarchy's behaviours point at each other's copies, whichever was made first.
    public static string InstantiatedCrossReferences()
    {
        GameObject root = new GameObject("R");
        GameObject child = new GameObject("K");
        child.transform.parent = root.transform;
        CloneLink first = root.AddComponentOfType<CloneLink>();
        CloneLink second = child.AddComponentOfType<CloneLink>();
        first.other = second;
        second.other = first;
        GameObject copy = (GameObject)Object.Instantiate(root);
        CloneLink copyFirst = copy.GetComponent<CloneLink>();
        CloneLink copySecond = copy.transform.GetChild(0).GetComponent<CloneLink>();
        string result = string.Join("|", new string[] {
            (copyFirst.other == copySecond).ToString(), (copySecond.other == copyFirst).ToString(),
            (first.other == second).ToString() });
        Object.DestroyImmediate(copy);
        Object.DestroyImmediate(root);
        return result;
    }

    public static string Instantiation()
    {
        GameObject dead = new GameObject("D");
        Object.DestroyImmediate(dead);
        GameObject source = new GameObject("C");
        Object clone = Object.Instantiate(source);
        string cloneName = clone.name;
        Object.DestroyImmediate(clone);
        Object.DestroyImmediate(source);
        return string.Join("|", new string[] {
            CatchFullName(() => Object.Instantiate(null)).Split(':')[0],
            CatchFullName(() => Object.Instantiate(dead)), cloneName });
    }

    public static string FindObjectOfRejectedType()
    {
        return (Object.FindObjectOfType(typeof(string)) == null).ToString();
    }

    // A component the test made without a game object.
    public static string DetachedComponent(Component component)
    {
        return string.Join("|", new string[] {
            component.active.ToString(), (component.gameObject == null).ToString(),
            CatchFullName(() => { Transform t = component.transform; }),
            CatchFullName(() => { string t = component.tag; }),
            CatchFullName(() => component.tag = "Player"),
            CatchFullName(() => component.CompareTag("Player")),
            CatchFullName(() => component.GetComponent(typeof(Transform))),
            CatchFullName(() => component.GetComponents(typeof(Transform))),
            CatchFullName(() => { Camera c = component.camera; }),
            CatchFullName(() => component.active = true),
            CatchFullName(() => component.SendMessage("F")) });
    }

    public static string Tags()
    {
        GameObject go = new GameObject("T");
        Transform transform = go.transform;
        string result = string.Join("|", new string[] {
            CatchFullName(() => go.tag = "Nope"),
            CatchFullName(() => transform.CompareTag("nope")),
            CatchFullName(() => transform.GetComponent((Type)null)),
            GameObject.FindGameObjectsWithTag("Finish").Length.ToString(),
            go.tag, (GameObject.Find("T") == go).ToString(), (GameObject.Find("") == null).ToString() });
        Object.DestroyImmediate(go);
        return result;
    }

    public static string LongTag()
    {
        string message = CatchFullName(() => GameObject.FindGameObjectWithTag(new string('x', 6000)));
        return message.Length.ToString() + "|" + message.Substring(0, 40);
    }

    public static string Rotations()
    {
        GameObject go = new GameObject("R");
        Transform t = go.transform;
        t.localRotation = new Quaternion(0F, 0F, 0F, 0F);
        string zero = Q(t.localRotation);
        t.localRotation = new Quaternion(0F, 0F, 0F, 2F);
        string two = Q(t.localRotation);
        Object.DestroyImmediate(go);
        return zero + "|" + two;
    }

    public static string Children()
    {
        GameObject parent = new GameObject("P");
        parent.transform.position = new Vector3(1F, 2F, 3F);
        Transform[] children = new Transform[3];
        string before = "";
        for (int i = 0; i < 3; i++)
        {
            children[i] = new GameObject("c" + i).transform;
            children[i].SetParent(parent.transform, false);
            children[i].localPosition = new Vector3(i, 0F, 0F);
            before += V(children[i].position);
        }
        Transform p = parent.transform;
        string outOfBounds = CatchFullName(() => p.GetChild(-1)) + "|" + CatchFullName(() => p.GetChild(p.childCount));
        children[0].SetSiblingIndex(99);
        string order = p.GetChild(0).name + p.GetChild(1).name + p.GetChild(2).name;
        p.DetachChildren();
        string after = "";
        bool allRoots = true;
        for (int i = 0; i < 3; i++)
        {
            after += V(children[i].position);
            allRoots = allRoots && children[i].parent == null;
        }
        string result = string.Join("|", new string[] {
            outOfBounds, order, p.childCount.ToString(), allRoots.ToString(), (before == after).ToString(), after });
        for (int i = 0; i < 3; i++)
            Object.DestroyImmediate(children[i].gameObject);
        Object.DestroyImmediate(parent);
        return result;
    }

    public static string TimeSettings()
    {
        Time.timeScale = 1F;
        Time.timeScale = 100.5F;
        float refusedHalf = Time.timeScale;
        Time.timeScale = 150F;
        float refused = Time.timeScale;
        Time.timeScale = 100F;
        float accepted = Time.timeScale;
        Time.timeScale = 1F;
        Time.fixedDeltaTime = 20F;
        float big = Time.fixedDeltaTime;
        bool maximumRaised = Time.maximumDeltaTime >= 10F;
        Time.fixedDeltaTime = 50F;
        float bigger = Time.fixedDeltaTime;
        Time.fixedDeltaTime = 0F;
        float small = Time.fixedDeltaTime;
        Time.fixedDeltaTime = 0.02F;
        Time.maximumDeltaTime = 0.001F;
        float maximumFloor = Time.maximumDeltaTime;
        return EngineString.Format("{0}|{1}|{2}|{3}|{4}|{5}|{6}|{7}", refusedHalf, refused, accepted, big,
                                   maximumRaised, bigger, small, maximumFloor);
    }

    public static string RandomSequence()
    {
        Random.seed = 42;
        string result = Random.seed.ToString();
        int same = Random.Range(5, 5);
        result += "|" + same + "|" + Random.seed;
        for (int i = 0; i < 10; i++)
            result += "|" + Random.value.ToString("R");
        result += "|" + (Random.seed != 42);
        return result;
    }

    public static string RandomShapes()
    {
        Random.seed = 7;
        bool positiveW = true;
        bool unitSphere = true;
        bool inRange = true;
        for (int i = 0; i < 200; i++)
        {
            positiveW = positiveW && Random.rotation.w >= 0F && Random.rotationUniform.w >= 0F;
            Vector3 p = Random.onUnitSphere;
            float length = p.x * p.x + p.y * p.y + p.z * p.z;
            unitSphere = unitSphere && length > 0.999F && length < 1.001F;
            int r = Random.Range(10, 0);
            inRange = inRange && r >= 1 && r <= 10 && Random.Range(0, 1) == 0;
        }
        return positiveW + "|" + unitSphere + "|" + inRange;
    }

    public static string Preferences()
    {
        PlayerPrefs.DeleteAll();
        PlayerPrefs.SetInt("a@b", 3);
        PlayerPrefs.Save();
        return string.Join("|", new string[] {
            PlayerPrefs.GetInt("a_b", 0).ToString(), PlayerPrefs.GetString("a_b", "default"),
            PlayerPrefs.HasKey("a@b").ToString() });
    }

    public static string ConsoleAndLog()
    {
        Console.Write((string)null);
        Console.Write("a");
        Console.Write("b");
        Debug.Log(null);
        Debug.OpenConsoleFile();
        return CatchFullName(() => Debug.LogWarning(null)).Split(':')[0];
    }

    public static string Operation(AsyncOperation operation)
    {
        operation.priority = -5;
        return operation.priority.ToString();
    }

    public static string ScriptMadeOperation()
    {
        AsyncOperation operation = new AsyncOperation();
        return CatchFullName(() => { int p = operation.priority; });
    }

    // The JIT runs with the float32 optimisation off: a formula on one line rounds once, a store
    // rounds in between.
    public static string StoresRound()
    {
        float a = 16777216F;
        float b = 1F;
        float oneLine = a + b - a;
        float sum = a + b;
        float stored = sum - a;
        return oneLine + "|" + stored + "|" + System.Threading.Thread.CurrentThread.CurrentCulture.Name + "|" +
               (1.5F).ToString();
    }
}

// Invoke and coroutine probes on a live behaviour.
public class ProbeBehaviour : MonoBehaviour
{
    public int calls;

    void F()
    {
        calls++;
    }

    IEnumerator Routine()
    {
        yield return null;
    }

    public string BadRepeatRates()
    {
        return CatchFullName(() => InvokeRepeating("F", 0F, 0.000001F)) + "|" + CatchFullName(() => InvokeRepeating("F", 0F, -1F)) +
               "|" + IsInvoking("F") + "|" + IsInvoking();
    }

    public string InvokeNow()
    {
        Invoke("F", 0F);
        return calls + "|" + IsInvoking("F");
    }

    public string AfterFrames()
    {
        return calls + "|" + IsInvoking("F");
    }

    public string StartWhileInactive()
    {
        Coroutine byEnumerator = StartCoroutine(Routine());
        Coroutine byName = StartCoroutine("Routine");
        return (byEnumerator == null) + "|" + (byName == null);
    }

}

// The targets of a listener list: each listener notes its argument; the second one throws.
public class ListenerTarget
{
    public string seen = "";

    public void First(string text)
    {
        seen += "first:" + text + " ";
    }

    public void Throws(string text)
    {
        throw new InvalidOperationException("listener " + text);
    }

    public void Third(string text)
    {
        seen += "third:" + text;
    }
}

public static class ListenerProbes
{
    public static string InvokeList()
    {
        ListenerTarget target = new ListenerTarget();
        Type type = typeof(ListenerTarget);
        System.Reflection.MethodInfo[] methods = { type.GetMethod("First"), type.GetMethod("Throws"),
                                                   type.GetMethod("Third") };
        System.Runtime.InteropServices.GCHandle handle = System.Runtime.InteropServices.GCHandle.Alloc(methods);
        WeakListenerBindings.InvokeCallbacks(target, handle, new object[] { "x" });
        // A null target runs nothing.
        WeakListenerBindings.InvokeCallbacks(null, handle, new object[] { "y" });
        handle.Free();
        return target.seen;
    }
}

public class CloneLink : MonoBehaviour
{
    public CloneLink other;
}
