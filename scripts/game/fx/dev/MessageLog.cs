#if VELTO_DEV_MENU
using System.Collections.Generic;
using VeltoEngine;

// On-screen lines for developers, newest at the bottom right; older ones move up.
public class MessageLog : MonoBehaviour
{
    internal const string NoInstance = "MessageLog: the scene has no message log";
    internal const string NoPrefab = "MessageLog: no line template; the log is off";

    public GUIText linePrefab;
    public float lineSpacing = 20F;
    public Vector3 screenOffset = new Vector3(20F, 20F, 0F);
    public bool scrollUp = true;
    public int lineLayer;

    [System.NonSerialized] public float direction = 1F;
    [System.NonSerialized] public List<GUIText> lines = new List<GUIText>();

    private static MessageLog instance;

    public static MessageLog Instance
    {
        get
        {
            if (instance == null)
                instance = (MessageLog)FindObjectOfType(typeof(MessageLog));
            if (instance == null)
                Debug.LogError(NoInstance);
            return instance;
        }
        set { instance = value; }
    }

    private void Start()
    {
        if (linePrefab == null)
        {
            enabled = false;
            Debug.LogWarning(NoPrefab);
        }
        direction = scrollUp ? 1F : -1F;
        lines = new List<GUIText>();
    }

    public void Add(string message)
    {
        DeveloperMenu menu = DeveloperMenu.Instance;
        if (menu == null || !menu.showMessageLog || linePrefab == null)
            return;
        float w = menu.virtualWidth;
        float h = menu.virtualHeight;
        int i = 0;
        while (i < lines.Count)
        {
            if (lines[i] == null)
            {
                lines.RemoveAt(i);
                continue;
            }
            lines[i].transform.position += new Vector3(0F, direction * lineSpacing / h, 0F);
            i++;
        }
        Vector3 at = new Vector3((w - screenOffset.x) / w, screenOffset.y / h, screenOffset.z);
        GUIText line = Instantiate(linePrefab, at, transform.rotation) as GUIText;
        if (line == null)
            return;
        line.transform.parent = transform;
        line.text = message;
        line.fontSize = Truncate(line.fontSize * menu.guiScale.x);
        line.gameObject.layer = lineLayer;
        lines.Add(line);
    }

    private static int Truncate(float v)
    {
        if (float.IsNaN(v))
            return 0;
        if (v >= 2147483647F)
            return int.MaxValue;
        if (v <= -2147483648F)
            return int.MinValue;
        return (int)v;
    }
}
#endif
