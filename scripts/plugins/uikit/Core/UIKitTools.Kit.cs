using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using VeltoEngine;
using Object = VeltoEngine.Object;
using Random = VeltoEngine.Random;

// Sounds, preferences, saved files, object creation and look-ups, depths, colliders and messages.
public static partial class UIKitTools
{
    public static AudioListener cachedListener;
    private static bool volumeLoaded;
    private static float volume = 1F;

    public static float effectsVolume
    {
        get
        {
            if (!volumeLoaded)
            {
                volumeLoaded = true;
                volume = PlayerPrefs.GetFloat(UIKitConstants.EffectsVolumeKey, 1F);
            }
            return volume;
        }
        set
        {
            // Compared with the stored value, so a first change before any read is not lost.
            if (effectsVolume == value)
                return;
            volume = value;
            try
            {
                PlayerPrefs.SetFloat(UIKitConstants.EffectsVolumeKey, value);
            }
            catch (PlayerPrefsWriteException e)
            {
                Debug.LogError(UIKitConstants.VolumeStoreError + e.Message);
            }
        }
    }

    public static AudioSource PlayOneShotSound(AudioClip clip)
    {
        return PlayOneShotSound(clip, 1F, 1F);
    }

    public static AudioSource PlayOneShotSound(AudioClip clip, float volumeFactor)
    {
        return PlayOneShotSound(clip, volumeFactor, 1F);
    }

    public static AudioSource PlayOneShotSound(AudioClip clip, float volumeFactor, float pitch)
    {
        volumeFactor *= effectsVolume;
        if (!clip || volumeFactor <= 0.01F)
            return null;
        if (!cachedListener || !IsLive(cachedListener))
        {
            AudioListener[] found = FindAllOfType<AudioListener>();
            for (int i = 0; i < found.Length; i++)
            {
                if (IsLive(found[i]))
                {
                    cachedListener = found[i];
                    break;
                }
            }
            if (!cachedListener)
            {
                Camera cam = Camera.main;
                if (!cam)
                    cam = (Camera)Object.FindObjectOfType(typeof(Camera));
                if (cam)
                    cachedListener = cam.gameObject.AddComponentOfType<AudioListener>();
            }
        }
        if (cachedListener && cachedListener.enabled && cachedListener.gameObject.activeInHierarchy)
        {
            AudioSource source = GetOrAddComponent<AudioSource>(cachedListener.gameObject);
            source.pitch = pitch;
            source.PlayOneShot(clip, volumeFactor);
            return source;
        }
        return null;
    }

    public static bool canAccessFiles
    {
        get
        {
            RuntimePlatform p = Application.platform;
            return p != RuntimePlatform.OSXWebPlayer && p != RuntimePlatform.WindowsWebPlayer;
        }
    }

    // A saved file is one name directly in the persistent data folder; anything else is refused.
    private static string SavedFilePath(string fileName)
    {
        if (string.IsNullOrEmpty(fileName) || fileName == "." || fileName == ".." ||
            fileName.IndexOf('/') >= 0 || fileName.IndexOf('\\') >= 0 || fileName.IndexOf('\0') >= 0 ||
            Path.IsPathRooted(fileName))
        {
            Debug.LogError(UIKitConstants.SavedFileRefused + fileName + UIKitConstants.SavedFileRefusedReason);
            return null;
        }
        try
        {
            string folder = Path.GetFullPath(Application.persistentDataPath).TrimEnd(Path.DirectorySeparatorChar);
            string full = Path.GetFullPath(folder + UIKitConstants.PathSeparator + fileName);
            if (Path.GetDirectoryName(full) != folder)
            {
                Debug.LogError(UIKitConstants.SavedFileRefused + fileName + UIKitConstants.SavedFileRefusedReason);
                return null;
            }
            return full;
        }
        catch (Exception e)
        {
            Debug.LogError(UIKitConstants.SavedFileRefused + fileName + "\": " + e.Message);
            return null;
        }
    }

    // Writes a temporary file beside the target and renames it into place, so a failed write leaves
    // the previous save as it was.
    public static bool SaveBytes(string fileName, byte[] bytes)
    {
        if (!canAccessFiles)
            return false;
        string path = SavedFilePath(fileName);
        if (path == null)
            return false;
        if (bytes == null)
        {
            try
            {
                if (File.Exists(path))
                    File.Delete(path);
                return true;
            }
            catch (Exception e)
            {
                Debug.LogError(UIKitConstants.SaveBytesError + path + "\": " + e.Message);
                return false;
            }
        }
        string temporary = path + UIKitConstants.TemporaryFileSuffix;
        try
        {
            using (FileStream stream = new FileStream(temporary, FileMode.Create, FileAccess.Write))
                stream.Write(bytes, 0, bytes.Length);
            if (File.Exists(path))
                File.Replace(temporary, path, null);
            else
                File.Move(temporary, path);
            return true;
        }
        catch (Exception e)
        {
            Debug.LogError(UIKitConstants.SaveBytesError + path + "\": " + e.Message);
            try
            {
                if (File.Exists(temporary))
                    File.Delete(temporary);
            }
            catch (Exception)
            {
            }
            return false;
        }
    }

    public static byte[] LoadBytes(string fileName)
    {
        if (!canAccessFiles)
            return null;
        string path = SavedFilePath(fileName);
        if (path == null)
            return null;
        try
        {
            return File.Exists(path) ? File.ReadAllBytes(path) : null;
        }
        catch (Exception e)
        {
            Debug.LogError(UIKitConstants.LoadBytesError + path + "\": " + e.Message);
            return null;
        }
    }

    public static string clipboardText
    {
        get
        {
            TextEditor editor = new TextEditor();
            editor.PasteText();
            return editor.content.text;
        }
        set
        {
            TextEditor editor = new TextEditor();
            editor.content = new GUIContent(value);
            editor.SelectWhole();
            editor.CopyText();
        }
    }

    public static GameObject CreateChild(GameObject parent, bool undo)
    {
        return CreateChild(parent);
    }

    public static GameObject InstantiateChild(GameObject parent, GameObject prefab)
    {
        GameObject go = Object.Instantiate(prefab) as GameObject;
        if (go && parent)
        {
            Transform t = go.transform;
            t.parent = parent.transform;
            t.localPosition = Vector3.zero;
            t.localRotation = Quaternion.identity;
            t.localScale = Vector3.one;
            go.layer = parent.layer;
        }
        return go;
    }

    public static T CreateChildWith<T>(GameObject parent) where T : Component
    {
        GameObject go = CreateChild(parent);
        go.name = ShortTypeName<T>();
        return go.AddComponentOfType<T>();
    }

    public static T CreateChildWith<T>(GameObject parent, bool undo) where T : Component
    {
        return CreateChildWith<T>(parent);
    }

    public static T CreateWidget<T>(GameObject parent) where T : UIWidget
    {
        int depth = NextWidgetDepth(parent);
        T w = CreateChildWith<T>(parent);
        w.width = 100;
        w.height = 100;
        w.depth = depth;
        return w;
    }

    public static UIAtlasSprite CreateAtlasSprite(GameObject parent, UISpriteAtlas atlas, string spriteName)
    {
        UISpriteData record = atlas ? atlas.FindSprite(spriteName) : null;
        UIAtlasSprite sprite = CreateWidget<UIAtlasSprite>(parent);
        sprite.drawMode = record != null && record.hasInsets ? UISpriteDrawMode.NineSlice : UISpriteDrawMode.Plain;
        sprite.atlas = atlas;
        sprite.spriteName = spriteName;
        return sprite;
    }

    public static T GetOrAddComponent<T>(GameObject go) where T : Component
    {
        T c = go.GetComponent<T>();
        if (!c)
            c = go.AddComponentOfType<T>();
        return c;
    }

    public static GameObject TopmostObject(GameObject go)
    {
        if (!go)
            return null;
        Transform t = go.transform;
        while (t.parent)
            t = t.parent;
        return t.gameObject;
    }

    public static T[] FindAllOfType<T>() where T : Component
    {
        return Object.FindObjectsOfType<T>();
    }

    public static bool IsDescendant(Transform parent, Transform child)
    {
        if (!parent || !child)
            return false;
        while (child)
        {
            if (child == parent)
                return true;
            child = child.parent;
        }
        return false;
    }

    public static string ShortTypeName<T>()
    {
        return ShortTypeName(typeof(T).ToString());
    }

    public static string ShortTypeName(Object obj)
    {
        if (!obj)
            return UIKitConstants.MissingObjectShort;
        return ShortTypeName(obj.GetType().ToString());
    }

    private static string ShortTypeName(string name)
    {
        if (name.StartsWith(UIKitConstants.KitClassPrefix, StringComparison.Ordinal))
            return name.Substring(UIKitConstants.KitClassPrefix.Length);
        if (name.StartsWith(UIKitConstants.EngineNamespacePrefix, StringComparison.Ordinal))
            return name.Substring(UIKitConstants.EngineNamespacePrefix.Length);
        return name;
    }

    public static string QualifiedMethodLabel(Object obj, string method)
    {
        if (!obj)
            return UIKitConstants.MissingObjectLong;
        string type = obj.GetType().ToString();
        int slash = type.LastIndexOf('/');
        if (slash > 0)
            type = type.Substring(slash + 1);
        return string.IsNullOrEmpty(method) ? type : type + UIKitConstants.PathSeparator + method;
    }

    public static void SetObjectActive(GameObject go, bool state)
    {
        go.SetActive(state);
    }

    public static void SetChildrenActive(GameObject go, bool state)
    {
        Transform t = go.transform;
        for (int i = 0; i < t.childCount; i++)
        {
            if (state)
                ActivateTree(t.GetChild(i));
            else
                DeactivateTree(t.GetChild(i));
        }
    }

    public static void SetLayerRecursive(GameObject go, int layer)
    {
        go.layer = layer;
        SetDescendantsLayer(go.transform, layer);
    }

    public static int NextWidgetDepth(GameObject go)
    {
        return NextWidgetDepth(go, false);
    }

    public static int NextWidgetDepth(GameObject go, bool ignoreColliders)
    {
        if (!go)
            return 0;
        UIWidget[] below = go.GetComponentsInChildren<UIWidget>();
        int depth = -1;
        for (int i = 0; i < below.Length; i++)
        {
            UIWidget w = below[i];
            if (ignoreColliders && w.gameObject != go &&
                (w.GetComponent<Collider>() || w.GetComponent<Collider2D>()))
                continue;
            depth = Mathf.Max(depth, w.depth);
        }
        return depth + 1;
    }

    public static int ShiftDepth(GameObject go, int amount)
    {
        if (!go)
            return 0;
        if (go.GetComponent<UIPanel>())
        {
            UIPanel[] panels = go.GetComponentsInChildren<UIPanel>(true);
            for (int i = 0; i < panels.Length; i++)
                panels[i].depth = panels[i].depth + amount;
            return 1;
        }
        UIPanel owner = FindComponentUpwards<UIPanel>(go);
        if (!owner)
            return 0;
        UIWidget[] widgets = go.GetComponentsInChildren<UIWidget>(true);
        for (int i = 0; i < widgets.Length; i++)
        {
            if (widgets[i].panel == owner)
                widgets[i].depth = widgets[i].depth + amount;
        }
        return 2;
    }

    public static void RaiseToFront(GameObject go)
    {
        ShiftAndCompact(go, 1000);
    }

    public static void LowerToBack(GameObject go)
    {
        ShiftAndCompact(go, -1000);
    }

    private static void ShiftAndCompact(GameObject go, int amount)
    {
        int kind = ShiftDepth(go, amount);
        if (kind == 1)
            CompactPanelDepths();
        else if (kind == 2)
            CompactWidgetDepths();
    }

    public static void CompactWidgetDepths()
    {
        CompactWidgetDepths(FindAllOfType<UIWidget>());
    }

    public static void CompactWidgetDepths(GameObject go)
    {
        CompactWidgetDepths(go.GetComponentsInChildren<UIWidget>());
    }

    public static void CompactWidgetDepths(UIWidget[] widgets)
    {
        if (widgets == null || widgets.Length == 0)
            return;
        Array.Sort(widgets, UIWidget.CompareForDrawing);
        int next = 0;
        int current = widgets[0].depth;
        for (int i = 0; i < widgets.Length; i++)
        {
            UIWidget w = widgets[i];
            if (w.depth != current)
            {
                current = w.depth;
                next++;
            }
            w.depth = next;
        }
    }

    public static void CompactPanelDepths()
    {
        UIPanel[] panels = FindAllOfType<UIPanel>();
        if (panels.Length == 0)
            return;
        Array.Sort(panels, UIPanel.ComparePanels);
        int next = 0;
        int current = panels[0].depth;
        for (int i = 0; i < panels.Length; i++)
        {
            UIPanel p = panels[i];
            if (p.depth != current)
            {
                current = p.depth;
                next++;
            }
            p.depth = next;
        }
    }

    public static void CompactAllDepths()
    {
        CompactWidgetDepths();
        CompactPanelDepths();
    }

    public static void EnsureWidgetCollider(GameObject go)
    {
        EnsureWidgetCollider(go, false);
    }

    // A new collider is a 2D box when the layer's UI camera casts into 2D physics, else a 3D box.
    public static void EnsureWidgetCollider(GameObject go, bool considerInactive)
    {
        if (!go)
            return;
        Collider existing = go.GetComponent<Collider>();
        if (existing)
        {
            BoxCollider box = existing as BoxCollider;
            if (box)
                FitWidgetCollider(box, considerInactive);
            return;
        }
        BoxCollider2D box2D = go.GetComponent<BoxCollider2D>();
        if (box2D)
        {
            FitWidgetCollider(box2D, considerInactive);
            return;
        }
        UICamera cam = UICamera.CameraForLayer(go.layer);
        UIWidget w = go.GetComponent<UIWidget>();
        if (cam && (cam.raycastMode == UIRaycastMode.PhysicsWorld2D || cam.raycastMode == UIRaycastMode.WidgetsByDepth2D))
        {
            BoxCollider2D added2D = go.AddComponentOfType<BoxCollider2D>();
            added2D.isTrigger = true;
            if (w)
                w.autoFitCollider = true;
            FitWidgetCollider(added2D, considerInactive);
            return;
        }
        BoxCollider added = go.AddComponentOfType<BoxCollider>();
        added.isTrigger = true;
        if (w)
            w.autoFitCollider = true;
        FitWidgetCollider(added, considerInactive);
    }

    public static Vector3 RoundVector3(Vector3 v)
    {
        return new Vector3((float)Math.Round(v.x, MidpointRounding.ToEven),
                           (float)Math.Round(v.y, MidpointRounding.ToEven),
                           (float)Math.Round(v.z, MidpointRounding.ToEven));
    }

    // Panels and scale roots place their own transforms; every other transform is rounded.
    public static void SnapTreeToPixels(Transform t)
    {
        UIWidget w = t.GetComponent<UIWidget>();
        if (w)
            w.SnapToPixels();
        if (!t.GetComponent<UIPanel>() && !t.GetComponent<UIScaleRoot>())
        {
            t.localPosition = RoundVector3(t.localPosition);
            t.localScale = RoundVector3(t.localScale);
        }
        for (int i = 0; i < t.childCount; i++)
            SnapTreeToPixels(t.GetChild(i));
    }

    public static Color PremultiplyAlpha(Color c)
    {
        if (c.a != 1F)
        {
            c.r *= c.a;
            c.g *= c.a;
            c.b *= c.a;
        }
        return c;
    }

    public static int RandomIntInclusive(int min, int max)
    {
        if (min == max)
            return min;
        return Random.Range(min, max + 1);
    }

    public static void NotifyParentChanged(GameObject go)
    {
        UIElementBase[] elements = go.GetComponentsInChildren<UIElementBase>();
        for (int i = 0; i < elements.Length; i++)
            elements[i].RefreshParent();
    }

    public static void DestroySafe(Object obj)
    {
        if (!obj)
            return;
        if (Application.isPlaying)
        {
            GameObject go = obj as GameObject;
            if (go)
                go.transform.parent = null;
            Object.Destroy(obj);
        }
        else
        {
            Object.DestroyImmediate(obj);
        }
    }

    public static void SendToAllObjects(string message)
    {
        SendToAllObjects(message, null);
    }

    public static void SendToAllObjects(string message, object argument)
    {
        GameObject[] all = Object.FindObjectsOfType<GameObject>();
        for (int i = 0; i < all.Length; i++)
        {
            if (argument == null)
                all[i].SendMessage(message, SendMessageOptions.DontRequireReceiver);
            else
                all[i].SendMessage(message, argument, SendMessageOptions.DontRequireReceiver);
        }
    }

    public static void BuildBatchesNow(GameObject root)
    {
        if (!root)
            return;
        InvokeByNameInTree<UIWidget>(root, "Start");
        InvokeByNameInTree<UIPanel>(root, "Start");
        InvokeByNameInTree<UIWidget>(root, "Update");
        InvokeByNameInTree<UIPanel>(root, "Update");
        InvokeByNameInTree<UIPanel>(root, "LateUpdate");
    }

    public static void RecordUndo(Object obj, string name)
    {
    }

    public static void MarkAssetDirty(Object obj)
    {
    }
}
