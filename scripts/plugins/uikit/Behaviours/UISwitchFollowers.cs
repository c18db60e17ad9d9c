using System.Collections.Generic;
using VeltoEngine;

// Enables behaviours while the switch next to it is on (the first list) or off (the second).
public class UISwitchEnabler : MonoBehaviour
{
    public List<MonoBehaviour> enableWhenOn = new List<MonoBehaviour>();
    public List<MonoBehaviour> enableWhenOff = new List<MonoBehaviour>();
    public MonoBehaviour legacyTarget;
    public bool legacyInverse;

    public void Awake()
    {
        if (legacyTarget)
        {
            if (enableWhenOn.Count == 0 && enableWhenOff.Count == 0)
                (legacyInverse ? enableWhenOff : enableWhenOn).Add(legacyTarget);
            else
                legacyTarget = null;
        }
        UIOnOffSwitch sw = GetComponent<UIOnOffSwitch>();
        if (sw)
            UICallbackBinding.Append(sw.changedCallbacks, OnSwitchChanged);
    }

    public void OnSwitchChanged()
    {
        if (!enabled || !UIOnOffSwitch.activeSender)
            return;
        bool on = UIOnOffSwitch.activeSender.value;
        for (int i = 0; i < enableWhenOn.Count; i++)
        {
            if (enableWhenOn[i])
                enableWhenOn[i].enabled = on;
        }
        for (int i = 0; i < enableWhenOff.Count; i++)
        {
            if (enableWhenOff[i])
                enableWhenOff[i].enabled = !on;
        }
    }
}

// Activates objects while the switch next to it is on (the first list) or off (the second).
public class UISwitchActivator : MonoBehaviour
{
    public List<GameObject> activateWhenOn = new List<GameObject>();
    public List<GameObject> activateWhenOff = new List<GameObject>();
    public GameObject legacyTarget;
    public bool legacyInverse;

    public void Awake()
    {
        if (legacyTarget)
        {
            if (activateWhenOn.Count == 0 && activateWhenOff.Count == 0)
                (legacyInverse ? activateWhenOff : activateWhenOn).Add(legacyTarget);
            else
                legacyTarget = null;
        }
        UIOnOffSwitch sw = GetComponent<UIOnOffSwitch>();
        if (sw)
            UICallbackBinding.Append(sw.changedCallbacks, OnSwitchChanged);
    }

    public void OnSwitchChanged()
    {
        if (!enabled || !UIOnOffSwitch.activeSender)
            return;
        bool on = UIOnOffSwitch.activeSender.value;
        for (int i = 0; i < activateWhenOn.Count; i++)
        {
            if (activateWhenOn[i])
                UIKitTools.SetTreeActive(activateWhenOn[i], on);
        }
        for (int i = 0; i < activateWhenOff.Count; i++)
        {
            if (activateWhenOff[i])
                UIKitTools.SetTreeActive(activateWhenOff[i], !on);
        }
    }
}

// The toolkit's on-screen diagnostic: the last logged lines, or the path of the hovered object.
public class UIDebugOverlay : MonoBehaviour
{
    public const int MaxLines = 21;

    private static bool hoverPathShown;
    public static readonly List<string> lines = new List<string>();
    public static UIDebugOverlay instance;

    public static bool showHoverPath
    {
        get { return hoverPathShown; }
        set
        {
            if (!Application.isPlaying)
                return;
            hoverPathShown = value;
            if (value)
                EnsureInstance();
        }
    }

    public static void EnsureInstance()
    {
        if (instance)
            return;
        GameObject go = new GameObject(UIKitConstants.DebugOverlayObjectName);
        instance = go.AddComponentOfType<UIDebugOverlay>();
        Object.DontDestroyOnLoad(go);
    }

    public static void LogLine(string text)
    {
        if (!Application.isPlaying)
        {
            Debug.Log(text);
            return;
        }
        if (lines.Count >= MaxLines)
            lines.RemoveAt(0);
        lines.Add(text);
        EnsureInstance();
    }

    public static void Log(params object[] values)
    {
        string[] parts = new string[values == null ? 0 : values.Length];
        for (int i = 0; i < parts.Length; i++)
            parts[i] = values[i] == null ? UIKitConstants.MemberNullText : values[i].ToString();
        LogLine(string.Join(UIKitConstants.DebugOverlaySeparator, parts));
    }

    public static void ClearLines()
    {
        lines.Clear();
    }

    public static void OutlineBounds(Bounds b)
    {
        Vector3 min = b.min;
        Vector3 max = b.max;
        Vector3 a = new Vector3(min.x, min.y, min.z);
        Vector3 c = new Vector3(max.x, max.y, min.z);
        Vector3 d = new Vector3(min.x, max.y, min.z);
        Vector3 e = new Vector3(max.x, min.y, min.z);
        Color red = new Color(1F, 0F, 0F, 1F);
        Debug.DrawLine(a, d, red);
        Debug.DrawLine(d, c, red);
        Debug.DrawLine(c, e, red);
        Debug.DrawLine(e, a, red);
    }

    // The label the overlay shows when no lines are logged, or null.
    public static string HoverText()
    {
        if (lines.Count > 0 || !hoverPathShown || !Application.isPlaying || !UICamera.hoverTarget)
            return null;
        return UIKitConstants.DebugOverlayHoverPrefix +
               UIKitTools.HierarchyPath(UICamera.hoverTarget).Replace(UIKitConstants.QuoteCharacter, "");
    }

    public void OnGUI()
    {
        if (lines.Count > 0)
        {
            for (int i = 0; i < lines.Count; i++)
                GUILayout.Label(lines[i]);
            return;
        }
        string hover = HoverText();
        if (hover != null)
            GUILayout.Label(hover);
    }
}
