#if VELTO_DEV_MENU
using System;
using System.Text;
using VeltoEngine;

// Prints, on a key press, every text label drawn on the screen: its printed text's rectangle, its box
// and its panel's clip area, in screen pixels from the top left. The game state controller adds it
// when the environment asks for it.
public class LabelBoundsProbe : MonoBehaviour
{
    public const string EnvironmentSwitch = "VELTO_LABEL_PROBE";
    public const string Key = "f9";
    public const string ReportPrefix = "Label report ";
    public const string LinePrefix = "Label: ";

    [NonSerialized] public int reports;

    private static LabelBoundsProbe probe;

    public static void AddIfAsked()
    {
        if (probe != null || string.IsNullOrEmpty(Environment.GetEnvironmentVariable(EnvironmentSwitch)))
            return;
        GameObject holder = new GameObject("LabelBoundsProbe");
        DontDestroyOnLoad(holder);
        probe = holder.AddComponentOfType<LabelBoundsProbe>();
    }

    private void LateUpdate()
    {
        if (Input.GetKeyDown(Key))
            Report();
    }

    public void Report()
    {
        reports++;
        GameStateController states = GameStateController.Instance;
        Debug.Log(ReportPrefix + reports + " state " + (states != null ? states.state.ToString() : "none"));
        UITextLabel[] labels = FindObjectsOfType<UITextLabel>();
        SpriteRenderer[] sprites = FindObjectsOfType<SpriteRenderer>();
        foreach (UITextLabel label in labels)
        {
            if (label == null || !label.enabled || !label.gameObject.activeInHierarchy || label.panel == null)
                continue;
            if (label.meshData == null || !label.meshData.HasVertices || label.cumulativeAlpha <= 0.01F ||
                label.color.a <= 0.01F || string.IsNullOrEmpty(label.text))
                continue;
            Camera cam = label.panel.layerCamera;
            if (cam == null)
                continue;
            Vector4 printed = ScreenRect(cam, label.transform, label.meshData.positions.items,
                                         label.meshData.positions.count);
            Vector4 box = ScreenRect(cam, null, label.cornersWorld, 4);
            string clip = "none";
            if (label.panel.clipping != UIClipKind.None)
            {
                Vector4 c = ScreenRect(cam, null, label.panel.cornersWorld, 4);
                clip = Rect(c);
            }
            Vector2 centre = new Vector2((box.x + box.z) / 2F, (box.y + box.w) / 2F);
            float printedArea = (printed.z - printed.x) * (printed.w - printed.y);
            // The label's frame: the smallest sprite behind its box's centre that is at least as large
            // as the text; any other sprite its text reaches into is listed as touched.
            Vector4 frame = new Vector4();
            float frameArea = float.MaxValue;
            StringBuilder touched = new StringBuilder();
            Vector4[] spriteRects = new Vector4[sprites.Length];
            for (int i = 0; i < sprites.Length; i++)
            {
                SpriteRenderer sprite = sprites[i];
                spriteRects[i] = new Vector4(1F, 1F, -1F, -1F);
                if (!Shown(sprite, cam))
                    continue;
                Bounds b = sprite.bounds;
                Vector3[] corners = {b.min, b.max, new Vector3(b.min.x, b.max.y, b.min.z), new Vector3(b.max.x, b.min.y, b.min.z)};
                Vector4 r = ScreenRect(cam, null, corners, 4);
                spriteRects[i] = r;
                float area = (r.z - r.x) * (r.w - r.y);
                if (Contains(r, centre) && area >= printedArea && area < frameArea)
                {
                    frame = r;
                    frameArea = area;
                }
            }
            for (int i = 0; i < sprites.Length; i++)
            {
                Vector4 r = spriteRects[i];
                if (r.z < r.x || Contains(r, centre) || (r.z - r.x) * (r.w - r.y) >= frameArea)
                    continue;
                if (r.x < printed.z && printed.x < r.z && r.y < printed.w && printed.y < r.w)
                    touched.Append(touched.Length > 0 ? "," : "").Append(sprites[i].name);
            }
            StringBuilder line = new StringBuilder(LinePrefix);
            line.Append(Path(label.transform)).Append(" | text=").Append(label.text.Replace("\n", " "))
                .Append(" | fit=").Append((int)label.fitMode).Append(" | printed=").Append(Rect(printed))
                .Append(" | box=").Append(Rect(box)).Append(" | clip=").Append(clip)
                .Append(" | frame=").Append(frameArea < float.MaxValue ? Rect(frame) : "none")
                .Append(" | touches=").Append(touched.ToString());
            Debug.Log(line.ToString());
        }
    }

    // The screen rectangle (x0, y0, x1, y1; rows from the top) of points, in `space` or in the world.
    private static Vector4 ScreenRect(Camera cam, Transform space, Vector3[] points, int count)
    {
        float x0 = float.MaxValue, y0 = float.MaxValue, x1 = float.MinValue, y1 = float.MinValue;
        float height = cam.pixelHeight;
        for (int i = 0; i < count; i++)
        {
            Vector3 world = space != null ? space.TransformPoint(points[i]) : points[i];
            Vector3 s = cam.WorldToScreenPoint(world);
            float y = height - s.y;
            x0 = Mathf.Min(x0, s.x);
            x1 = Mathf.Max(x1, s.x);
            y0 = Mathf.Min(y0, y);
            y1 = Mathf.Max(y1, y);
        }
        return new Vector4(x0, y0, x1, y1);
    }

    private static bool Shown(SpriteRenderer sprite, Camera cam)
    {
        if (sprite == null || !sprite.enabled || !sprite.gameObject.activeInHierarchy || sprite.sprite == null ||
            sprite.color.a <= 0.01F)
            return false;
        return (cam.cullingMask & (1 << sprite.gameObject.layer)) != 0;
    }

    private static bool Contains(Vector4 r, Vector2 p)
    {
        return p.x >= r.x && p.x <= r.z && p.y >= r.y && p.y <= r.w;
    }

    private static string Rect(Vector4 r)
    {
        return Mathf.RoundToInt(r.x) + "," + Mathf.RoundToInt(r.y) + "," + Mathf.RoundToInt(r.z) + "," +
               Mathf.RoundToInt(r.w);
    }

    private static string Path(Transform t)
    {
        string path = t.name;
        for (Transform p = t.parent; p != null; p = p.parent)
            path = p.name + "/" + path;
        return path;
    }
}
#endif
