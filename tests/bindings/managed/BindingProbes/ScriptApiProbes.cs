using System;
using System.Collections.Generic;
using System.Reflection;
using VeltoEngine;
using VeltoEngine.Events;
using Object = VeltoEngine.Object;
using static ProbeAnswers;

public class ProbeRequiresOne : MonoBehaviour
{
}

[RequiresComponents(typeof(Transform))]
public class DirectRequirer : MonoBehaviour
{
}

[RequiresComponents(typeof(Transform))]
public class LevelOneRequirer : ProbeRequiresOne
{
}

public class LevelTwoRequirer : LevelOneRequirer
{
}

[SingleInstanceComponent]
public class MarkedBase : MonoBehaviour
{
}

[SingleInstanceComponent]
public class MarkedDerived : MarkedBase
{
}

public class InvokeTarget
{
    public int calls;

    private void PrivateMethod()
    {
        calls++;
    }

    public void InstanceMethod() {}

    public static void StaticMethod() {}
}

// Exposes the listener base's static checks.
public class PermissionCall : BaseInvokableCall
{
    public override bool Matches(object target, MethodInfo method)
    {
        return false;
    }

    public override void Call(object[] args) {}

    public static bool Permits(Delegate d)
    {
        return AllowInvoke(d);
    }
}

// The game-object, settings, diagnostic and host-helper probes, each answering what it saw joined
// with "|".
public static class ScriptApiProbes
{
    static object CallInternal(string className, string method, params object[] args)
    {
        Type type = typeof(GameObject).Assembly.GetType("VeltoEngine." + className);
        return type.InvokeMember(method, BindingFlags.InvokeMethod | BindingFlags.Static | BindingFlags.Public |
                                 BindingFlags.NonPublic, null, null, args);
    }

    public static string GameObjects()
    {
        GameObject fresh = new GameObject();
        GameObject untagged = new GameObject("Loose");
        GameObject parent = new GameObject("Parent");
        GameObject child = new GameObject("Child");
        child.transform.parent = parent.transform;
        parent.SetActive(false);
        untagged.layer = 5;
        untagged.layer = 32;
        string result = string.Join("|", new string[] {
            fresh.name, fresh.GetComponents(typeof(Component)).Length.ToString(),
            (GameObject.CreatePrimitive((PrimitiveType)6) == null).ToString(),
            CatchFullName(() => fresh.GetComponent((Type)null)),
            CatchFullName(() => fresh.CompareTag("Nope")),
            untagged.layer.ToString(),
            GameObject.FindGameObjectsWithTag("Untagged").Length.ToString(),
            (GameObject.FindGameObjectWithTag("Untagged") == null).ToString(),
            (GameObject.Find("Loose") == untagged).ToString(),
            child.active.ToString(), child.activeSelf.ToString() });
        fresh.StopAnimation();
        Object.DestroyImmediate(fresh);
        Object.DestroyImmediate(untagged);
        Object.DestroyImmediate(parent);
        return result;
    }

    static string Kind(Object fromObject, Object fromComponent)
    {
        string kind = fromObject == null ? "null" : fromObject.GetType().Name;
        return fromObject == fromComponent ? kind : kind + "!";
    }

    // Every shortcut from the game object and from one of its components, each the first component
    // of its class or of a derived class.
    static string[] Shortcuts(GameObject go, Component c)
    {
        return new string[] {
            Kind(go.rigidbody, c.rigidbody), Kind(go.rigidbody2D, c.rigidbody2D), Kind(go.light, c.light),
            Kind(go.animation, c.animation), Kind(go.constantForce, c.constantForce),
            Kind(go.renderer, c.renderer), Kind(go.audio, c.audio), Kind(go.guiText, c.guiText),
            Kind(go.networkView, c.networkView), Kind(go.guiElement, c.guiElement),
            Kind(go.guiTexture, c.guiTexture), Kind(go.collider, c.collider), Kind(go.collider2D, c.collider2D),
            Kind(go.hingeJoint, c.hingeJoint), Kind(go.particleEmitter, c.particleEmitter),
            Kind(go.particleSystem, c.particleSystem) };
    }

    public static string SiblingShortcuts()
    {
        GameObject solid = new GameObject("Solid");
        foreach (string name in new string[] { "Rigidbody", "Light", "Animation", "ConstantForce", "MeshRenderer",
                                               "AudioSource", "SphereCollider", "HingeJoint",
                                               "EllipsoidParticleEmitter", "ParticleSystem" })
            if (solid.AddComponent(name) == null)
                return "could not add " + name;
        GameObject flat = new GameObject("Flat");
        foreach (string name in new string[] { "Rigidbody2D", "CircleCollider2D", "GUIText" })
            if (flat.AddComponent(name) == null)
                return "could not add " + name;
        GameObject picture = new GameObject("Picture");
        picture.AddComponent("GUITexture");
        GameObject empty = new GameObject("Empty");
        Component gone = empty.AddComponent("Light");
        Object.DestroyImmediate(gone);
        string result = string.Join(",", Shortcuts(solid, solid.transform)) + "|" +
                        string.Join(",", Shortcuts(flat, flat.transform)) + "|" +
                        string.Join(",", Shortcuts(picture, picture.transform)) + "|" +
                        string.Join(",", Shortcuts(empty, empty.transform)) + "|" +
                        CatchFullName(() => { Renderer r = gone.renderer; });
        Object.DestroyImmediate(solid);
        Object.DestroyImmediate(flat);
        Object.DestroyImmediate(picture);
        Object.DestroyImmediate(empty);
        return result;
    }

    // A root with two children, the second holding a script; then the root switched off.
    public static string SubtreeAndAncestry()
    {
        GameObject root = new GameObject("Root");
        GameObject first = new GameObject("First");
        GameObject second = new GameObject("Second");
        GameObject leaf = new GameObject("Leaf");
        first.transform.parent = root.transform;
        second.transform.parent = root.transform;
        leaf.transform.parent = second.transform;
        Component script = second.AddComponentOfType(typeof(ProbeRequiresOne));
        root.AddComponentOfType(typeof(ProbeRequiresOne));
        string active = string.Join(",", new string[] {
            (first.GetComponentInSubtree(typeof(ProbeRequiresOne)) == null).ToString(),
            (second.GetComponentInSubtree(typeof(ProbeRequiresOne)) == script).ToString(),
            (leaf.GetComponentInAncestry(typeof(ProbeRequiresOne)) == script).ToString(),
            (first.GetComponentInAncestry<ProbeRequiresOne>() != script).ToString() });
        root.SetActive(false);
        string inactive = string.Join(",", new string[] {
            (root.GetComponentInSubtree(typeof(ProbeRequiresOne)) == null).ToString(),
            (leaf.GetComponentInAncestry(typeof(ProbeRequiresOne)) == null).ToString(),
            root.GetComponentsInSubtree(typeof(ProbeRequiresOne)).Length.ToString(),
            root.GetComponentsInSubtree(typeof(ProbeRequiresOne), true).Length.ToString(),
            (second.GetComponent(typeof(ProbeRequiresOne)) == script).ToString() });
        Object.DestroyImmediate(root);
        return active + "|" + inactive;
    }

    static T[] ItemsOf<T>(List<T> list)
    {
        return (T[])typeof(List<T>).GetField("_items", BindingFlags.Instance | BindingFlags.NonPublic).GetValue(list);
    }

    public static string ListFilling()
    {
        GameObject go = new GameObject("Lists");
        go.AddComponentOfType(typeof(ProbeRequiresOne));
        go.AddComponentOfType(typeof(ProbeRequiresOne));
        List<Component> roomy = new List<Component>(10);
        for (int i = 0; i < 10; i++)
            roomy.Add(go.transform);
        Component[] before = ItemsOf(roomy);
        go.GetComponents(typeof(Component), roomy);
        Component[] after = ItemsOf(roomy);
        bool tailCleared = true;
        for (int i = 3; i < after.Length; i++)
            tailCleared = tailCleared && (object)after[i] == null;
        List<Component> tight = new List<Component>(2);
        go.GetComponents(typeof(Component), tight);
        string result = string.Join("|", new string[] {
            ((object)before == (object)after).ToString(), after.Length.ToString(), tailCleared.ToString(),
            roomy.Count.ToString(), ItemsOf(tight).Length.ToString(), tight.Count.ToString(),
            CatchFullName(() => go.GetComponents(typeof(Component), null)) });
        Object.DestroyImmediate(go);
        return result;
    }

    public static string Diagnostics()
    {
        Profiler.enabled = true;
        return string.Join("|", new string[] {
            Profiler.enabled.ToString(),
            CatchFullName(() => VeltoEngineInternal.Reproduction.CaptureScreenshot()),
            CatchFullName(() => SystemInfo.SupportsRenderTextureFormat((RenderTextureFormat)21)),
            CatchFullName(() => SystemInfo.SupportsRenderTextureFormat((RenderTextureFormat)(-1))),
            SystemInfo.graphicsPixelFillrate.ToString(), SystemInfo.deviceType.ToString(),
            SystemInfo.supportsVertexPrograms.ToString(),
            new VeltoException().HResult.ToString(), new VeltoException("m").HResult.ToString(),
            new VeltoException("m", new Exception()).HResult.ToString(),
            new MissingReferenceException().HResult.ToString() });
    }

    public static string LayerMasks()
    {
        LayerMask fromInt = 1024;
        int back = fromInt;
        return string.Join("|", new string[] { "[" + LayerMask.LayerToName(32) + "]",
                                               LayerMask.NamesToMask("Default", "Water").ToString(),
                                               LayerMask.NamesToMask("Default", "NoSuchLayer", "Water").ToString(),
                                               back.ToString() });
    }

    public static string QualityWithoutLevels()
    {
        QualitySettings.SetQualityLevel(3);
        QualitySettings.IncreaseLevel();
        QualitySettings.DecreaseLevel(true);
        QualitySettings.currentLevel = QualityLevel.Good;
        return QualitySettings.GetQualityLevel() + "|" + QualitySettings.names.Length;
    }

    public static string Screens()
    {
        Resolution[] first = Screen.resolutions;
        Resolution[] second = Screen.resolutions;
        return string.Join("|", new string[] { first.Length.ToString(), ((object)first != (object)second).ToString() });
    }

    public static string HostHelpers()
    {
        Type[] direct = (Type[])CallInternal("AttributeHelperEngine", "GetRequiredComponents", typeof(DirectRequirer));
        Type[] deep = (Type[])CallInternal("AttributeHelperEngine", "GetRequiredComponents", typeof(LevelTwoRequirer));
        Type single = (Type)CallInternal("AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion",
                                         typeof(MarkedDerived));
        InvokeTarget target = new InvokeTarget();
        CallInternal("SetupCoroutine", "InvokeMember", target, "PrivateMethod", null);
        RequiresComponentsAttribute two = new RequiresComponentsAttribute(typeof(Transform), typeof(Camera));
        object first = CallInternal("GUIStateObjectCache", "GetOrCreateState", typeof(InvokeTarget), 7);
        object same = CallInternal("GUIStateObjectCache", "GetOrCreateState", typeof(InvokeTarget), 7);
        object replaced = CallInternal("GUIStateObjectCache", "GetOrCreateState", typeof(List<int>), 7);
        object found = CallInternal("GUIStateObjectCache", "FindState", typeof(InvokeTarget), 7);
        return string.Join("|", new string[] {
            (first == same).ToString(), (replaced is List<int>).ToString(), (found == null).ToString(),
            new ComponentMenuEntryAttribute("Menu/Entry").order.ToString(),
            direct.Length.ToString(), (direct[0] == typeof(Transform)).ToString(),
            (direct[1] == null && direct[2] == null).ToString(), deep.Length.ToString(), single.Name,
            target.calls.ToString(), (two.m_Type2 == null).ToString(), ((float)typeof(WaitForSeconds).GetField("m_Seconds", BindingFlags.Instance | BindingFlags.NonPublic).GetValue(new WaitForSeconds(0.5F))).ToString("R") });
    }

    public static string StackTraces(string root)
    {
        string nullText = (string)CallInternal("StackTraceUtility", "PostprocessStacktrace", null, true);
        string raw = "  at Game.Player.Update () [0x0001c] in " + root + "/Assets\\Scripts\\Player.cs:12 \n" +
                     "  at Game.Player.Run () [0x00000] in <0123456789abcdef0123456789abcdef>:0 \n";
        CallInternal("StackTraceUtility", "SetProjectFolder", root + "/");
        string relative = (string)CallInternal("StackTraceUtility", "PostprocessStacktrace", raw, true);
        CallInternal("StackTraceUtility", "SetProjectFolder", "");
        Exception blank = new InvalidOperationException(" ");
        object[] args = new object[] { blank, null, null };
        typeof(GameObject).Assembly.GetType("VeltoEngine.StackTraceUtility")
            .GetMethod("ExtractStringFromExceptionInternal", BindingFlags.Static | BindingFlags.NonPublic)
            .Invoke(null, args);
        return string.Join("|", new string[] { "[" + nullText + "]", relative.Replace("\n", "/n"),
                                               (relative.IndexOf('\\') < 0).ToString(), (string)args[1] });
    }

    public static string SceneComponents()
    {
        GameObject go = new GameObject("Occlusion");
        OcclusionPortal portal = (OcclusionPortal)go.AddComponent("OcclusionPortal");
        OcclusionArea area = (OcclusionArea)go.AddComponent("OcclusionArea");
        portal.open = false;
        bool closed = portal.open;
        portal.open = true;
        area.center = new Vector3(1F, 2F, 3F);
        area.size = new Vector3(4F, 5F, 6F);
        string result = string.Join("|", new string[] { closed.ToString(), portal.open.ToString(),
                                                        area.center.ToString(), area.size.ToString() });
        Cursor.SetCursor(null, CursorMode.Auto);
        Object.DestroyImmediate(go);
        return result + "|" + CatchFullName(() => { bool open = portal.open; });
    }

    public static string Listeners()
    {
        InvokeTarget target = new InvokeTarget();
        EventAction instance = target.InstanceMethod;
        EventAction unbound = (EventAction)Delegate.CreateDelegate(typeof(EventAction), null,
                                                                    typeof(InvokeTarget).GetMethod("InstanceMethod"));
        EventAction onStatic = InvokeTarget.StaticMethod;
        GameObject go = new GameObject("Arg");
        Object.DestroyImmediate(go);
        CallArgumentCache cache = new CallArgumentCache();
        cache.objectArgument = go;
        ActionInvokableCall call = new ActionInvokableCall(instance);
        call.Add(onStatic);
        call.Add(onStatic);
        call.Remove(onStatic);
        return string.Join("|", new string[] {
            PermissionCall.Permits(instance).ToString(), PermissionCall.Permits(unbound).ToString(),
            PermissionCall.Permits(onStatic).ToString(), "[" + cache.objectArgumentAssemblyTypeName + "]",
            call.action.GetInvocationList().Length.ToString() });
    }
}

// Found only by the look-up probes.
public class LookupMarker : MonoBehaviour
{
}

// The typed look-ups answer as the look-ups by type: engine classes by their class, script
// classes by theirs, whatever was asked before.
public static class ComponentLookupProbes
{
    static string Same(Object a, Object b)
    {
        return (a == b) + "/" + (a != null);
    }

    public static string TypedLookUps()
    {
        GameObject go = new GameObject("Typed");
        string before = Same(go.GetComponent<Light>(), go.GetComponent(typeof(Light)));
        Light light = go.AddComponentOfType<Light>();
        ProbeRequiresOne script = go.AddComponentOfType<ProbeRequiresOne>();
        Transform transform = go.transform;
        string answers = string.Join("|", new string[] {
            before,
            Same(go.GetComponent<Light>(), light),
            Same(go.GetComponent<Behaviour>(), go.GetComponent(typeof(Behaviour))),
            Same(go.GetComponent<Component>(), transform),
            Same(transform.GetComponent<Light>(), light),
            Same(light.GetComponent<ProbeRequiresOne>(), script),
            Same(light.GetComponent<MonoBehaviour>(), script),
            Same(go.GetComponent<Camera>(), go.GetComponent(typeof(Camera))),
            Same(go.GetComponent<LevelOneRequirer>(), null) });
        Object.DestroyImmediate(light);
        answers += "|" + Same(go.GetComponent<Light>(), null);
        Object.DestroyImmediate(go);
        return answers;
    }

    // The first of FindObjectsOfType, inactive objects skipped; null when there is none.
    public static string FirstFoundObject()
    {
        string none = Same(Object.FindObjectOfType(typeof(LookupMarker)), null);
        GameObject hidden = new GameObject("Hidden");
        hidden.AddComponentOfType<LookupMarker>();
        hidden.SetActive(false);
        string onlyInactive = Same(Object.FindObjectOfType(typeof(LookupMarker)), null);
        GameObject a = new GameObject("A"), b = new GameObject("B");
        LookupMarker second = b.AddComponentOfType<LookupMarker>();
        LookupMarker first = a.AddComponentOfType<LookupMarker>();
        Object[] all = Object.FindObjectsOfType(typeof(LookupMarker));
        string answers = string.Join("|", new string[] {
            none, onlyInactive, all.Length.ToString(),
            Same(Object.FindObjectOfType(typeof(LookupMarker)), all[0]),
            Same(Object.FindObjectOfType<LookupMarker>(), all[0]),
            (all[0] == first || all[0] == second).ToString() });
        Object.DestroyImmediate(a);
        Object.DestroyImmediate(b);
        Object.DestroyImmediate(hidden);
        return answers;
    }

    // Off the main thread both typed look-ups raise under the names of the look-ups by type.
    public static string TypedLookUpsOffTheMainThread()
    {
        GameObject go = new GameObject("Elsewhere");
        Transform transform = go.transform;
        string fromObject = null, fromComponent = null;
        System.Threading.Thread thread = new System.Threading.Thread(() =>
        {
            fromObject = CatchFullName(() => go.GetComponent<Transform>());
            fromComponent = CatchFullName(() => transform.GetComponent<Transform>());
        });
        thread.Start();
        thread.Join();
        Object.DestroyImmediate(go);
        return fromObject + "|" + fromComponent;
    }
}
