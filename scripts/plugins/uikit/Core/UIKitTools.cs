using VeltoEngine;

// The toolkit's static helpers on objects, cameras, activation, layers and colliders.
public static partial class UIKitTools
{
    // CameraEdgeMidpoints and CameraCorners fill and return this one array.
    public static readonly Vector3[] edgeScratch = new Vector3[4];

    public static Vector2 screenSize
    {
        get { return new Vector2((float)Screen.width, (float)Screen.height); }
    }

    public static int ColorToHex24(Color c)
    {
        return UITextLayout.ColorToHex24(c);
    }

    public static Color HexToColor24(string text, int offset)
    {
        return UITextLayout.HexToColor24(text, offset);
    }

    public static string StripMarkup(string text)
    {
        return UITextLayout.StripMarkup(text);
    }

    public static bool IsLive(Behaviour behaviour)
    {
        return behaviour && behaviour.enabled && behaviour.gameObject.activeInHierarchy;
    }

    public static bool IsLive(GameObject go)
    {
        return go && go.activeInHierarchy;
    }

    public static T FindComponentUpwards<T>(GameObject go) where T : Component
    {
        if (!go)
            return null;
        T found = go.GetComponent<T>();
        if (found)
            return found;
        Transform above = go.transform.parent;
        while (above)
        {
            found = above.GetComponent<T>();
            if (found)
                return found;
            above = above.parent;
        }
        return null;
    }

    public static T FindComponentUpwards<T>(Transform t) where T : Component
    {
        if (!t)
            return null;
        return t.GetComponentInParent<T>();
    }

    public static Camera CameraSeeingLayer(int layer)
    {
        int mask = 1 << (layer & 31);
        for (int i = 0; i < UICamera.activeCameras.count; i++)
        {
            Camera own = UICamera.activeCameras[i].ownCamera;
            if (own && (own.cullingMask & mask) != 0)
                return own;
        }
        Camera main = Camera.main;
        if (main && (main.cullingMask & mask) != 0)
            return main;
        Camera[] all = Camera.allCameras;
        for (int i = 0; i < all.Length; i++)
        {
            Camera cam = all[i];
            if (cam && cam.enabled && (cam.cullingMask & mask) != 0)
                return cam;
        }
        return null;
    }

    public static Vector3[] CameraEdgeMidpoints(Camera cam)
    {
        return CameraEdgeMidpoints(cam, Mathf.Lerp(cam.nearClipPlane, cam.farClipPlane, 0.5F), null);
    }

    public static Vector3[] CameraEdgeMidpoints(Camera cam, Transform relativeTo)
    {
        return CameraEdgeMidpoints(cam, Mathf.Lerp(cam.nearClipPlane, cam.farClipPlane, 0.5F), relativeTo);
    }

    public static Vector3[] CameraEdgeMidpoints(Camera cam, float depth, Transform relativeTo)
    {
        if (cam.orthographic)
        {
            float x0, x1, y0, y1;
            OrthographicExtents(cam, out x0, out x1, out y0, out y1);
            Transform t = cam.transform;
            Quaternion q = t.rotation;
            Vector3 p = t.position;
            edgeScratch[0] = q * new Vector3(x0, 0F, depth) + p;
            edgeScratch[1] = q * new Vector3(0F, y1, depth) + p;
            edgeScratch[2] = q * new Vector3(x1, 0F, depth) + p;
            edgeScratch[3] = q * new Vector3(0F, y0, depth) + p;
        }
        else
        {
            edgeScratch[0] = cam.ViewportToWorldPoint(new Vector3(0F, 0.5F, depth));
            edgeScratch[1] = cam.ViewportToWorldPoint(new Vector3(0.5F, 1F, depth));
            edgeScratch[2] = cam.ViewportToWorldPoint(new Vector3(1F, 0.5F, depth));
            edgeScratch[3] = cam.ViewportToWorldPoint(new Vector3(0.5F, 0F, depth));
        }
        ExpressIn(relativeTo);
        return edgeScratch;
    }

    public static Vector3[] CameraCorners(Camera cam)
    {
        return CameraCorners(cam, Mathf.Lerp(cam.nearClipPlane, cam.farClipPlane, 0.5F), null);
    }

    public static Vector3[] CameraCorners(Camera cam, float depth, Transform relativeTo)
    {
        if (cam.orthographic)
        {
            float x0, x1, y0, y1;
            OrthographicExtents(cam, out x0, out x1, out y0, out y1);
            Transform t = cam.transform;
            Quaternion q = t.rotation;
            Vector3 p = t.position;
            edgeScratch[0] = q * new Vector3(x0, y0, depth) + p;
            edgeScratch[1] = q * new Vector3(x0, y1, depth) + p;
            edgeScratch[2] = q * new Vector3(x1, y1, depth) + p;
            edgeScratch[3] = q * new Vector3(x1, y0, depth) + p;
        }
        else
        {
            edgeScratch[0] = cam.ViewportToWorldPoint(new Vector3(0F, 0F, depth));
            edgeScratch[1] = cam.ViewportToWorldPoint(new Vector3(0F, 1F, depth));
            edgeScratch[2] = cam.ViewportToWorldPoint(new Vector3(1F, 1F, depth));
            edgeScratch[3] = cam.ViewportToWorldPoint(new Vector3(1F, 0F, depth));
        }
        ExpressIn(relativeTo);
        return edgeScratch;
    }

    private static void OrthographicExtents(Camera cam, out float x0, out float x1, out float y0, out float y1)
    {
        float s = cam.orthographicSize;
        Rect r = cam.rect;
        float aspect = ((float)Screen.width / (float)Screen.height) * (r.width / r.height);
        x0 = -s * aspect;
        x1 = s * aspect;
        y0 = -s;
        y1 = s;
    }

    private static void ExpressIn(Transform relativeTo)
    {
        if (!relativeTo)
            return;
        for (int i = 0; i < 4; i++)
            edgeScratch[i] = relativeTo.InverseTransformPoint(edgeScratch[i]);
    }

    public static GameObject CreateChild(GameObject parent)
    {
        GameObject go = new GameObject();
        if (parent)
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

    public static void ActivateTree(Transform t)
    {
        ActivateTree(t, false);
    }

    // The compatibility form also undoes an older deactivation that switched every child off.
    public static void ActivateTree(Transform t, bool compatibility)
    {
        GameObject go = t.gameObject;
        go.SetActive(true);
        if (!compatibility)
            return;
        int children = t.childCount;
        for (int i = 0; i < children; i++)
        {
            if (t.GetChild(i).gameObject.activeSelf)
                return;
        }
        for (int i = 0; i < children; i++)
            ActivateTree(t.GetChild(i), true);
    }

    public static void DeactivateTree(Transform t)
    {
        t.gameObject.SetActive(false);
    }

    public static void SetTreeActive(GameObject go, bool state)
    {
        SetTreeActive(go, state, true);
    }

    public static void SetTreeActive(GameObject go, bool state, bool compatibility)
    {
        if (!go)
            return;
        if (state)
        {
            ActivateTree(go.transform, compatibility);
            LinkWidgetsToPanels(go.transform);
        }
        else
        {
            DeactivateTree(go.transform);
        }
    }

    public static void LinkWidgetsToPanels(Transform t)
    {
        UIWidget widget = t.GetComponent<UIWidget>();
        if (widget)
            widget.CreatePanel();
        int children = t.childCount;
        for (int i = 0; i < children; i++)
            LinkWidgetsToPanels(t.GetChild(i));
    }

    public static void SetDescendantsLayer(Transform t, int layer)
    {
        int children = t.childCount;
        for (int i = 0; i < children; i++)
        {
            Transform child = t.GetChild(i);
            child.gameObject.layer = layer;
            SetDescendantsLayer(child, layer);
        }
    }

    // At once outside play mode; at the end of the frame while playing.
    public static void DestroyPromptly(Object obj)
    {
        if (!obj)
            return;
        if (Application.isPlaying)
            Object.Destroy(obj);
        else
            Object.DestroyImmediate(obj);
    }

    public static void FitWidgetCollider(GameObject go)
    {
        FitWidgetCollider(go, false);
    }

    public static void FitWidgetCollider(GameObject go, bool considerInactive)
    {
        if (!go)
            return;
        BoxCollider box = go.GetComponent<BoxCollider>();
        if (box)
        {
            FitWidgetCollider(box, considerInactive);
            return;
        }
        BoxCollider2D box2D = go.GetComponent<BoxCollider2D>();
        if (box2D)
            FitWidgetCollider(box2D, considerInactive);
    }

    // An object without a widget of its own takes the bounds of the widgets below it.
    public static void FitWidgetCollider(BoxCollider box, bool considerInactive)
    {
        if (!box)
            return;
        UIWidget w = box.GetComponent<UIWidget>();
        if (!w)
        {
            Bounds b = UIGeometryMath.RelativeWidgetBounds(box.transform, considerInactive);
            box.center = b.center;
            box.size = new Vector3(b.size.x, b.size.y, 0F);
            return;
        }
        Vector4 r = w.drawRegion;
        if (r.x != 0F || r.y != 0F || r.z != 1F || r.w != 1F)
        {
            Vector4 e = w.drawExtents;
            box.center = new Vector3((e.x + e.z) * 0.5F, (e.y + e.w) * 0.5F, 0F);
            box.size = new Vector3(e.z - e.x, e.w - e.y, 0F);
        }
        else
        {
            Vector3[] c = w.cornersLocal;
            box.center = Vector3.Lerp(c[0], c[2], 0.5F);
            box.size = c[2] - c[0];
        }
    }

    public static void FitWidgetCollider(BoxCollider2D box, bool considerInactive)
    {
        if (!box)
            return;
        UIWidget w = box.GetComponent<UIWidget>();
        if (!w)
        {
            Bounds b = UIGeometryMath.RelativeWidgetBounds(box.transform, considerInactive);
            box.center = new Vector2(b.center.x, b.center.y);
            box.size = new Vector2(b.size.x, b.size.y);
            return;
        }
        Vector3[] c = w.cornersLocal;
        Vector3 centre = Vector3.Lerp(c[0], c[2], 0.5F);
        box.center = new Vector2(centre.x, centre.y);
        box.size = new Vector2(c[2].x - c[0].x, c[2].y - c[0].y);
    }

    // Finds the scale root and panel for t, making the ones that are missing.
    public static UIPanel CreateUIHierarchy(Transform t, bool threeD, int layer)
    {
        UIScaleRoot root = t ? FindComponentUpwards<UIScaleRoot>(t.gameObject) : null;
        if (!root && UIScaleRoot.allRoots.Count > 0)
        {
            for (int i = 0; i < UIScaleRoot.allRoots.Count; i++)
            {
                UIScaleRoot listed = UIScaleRoot.allRoots[i];
                if (listed && listed.gameObject.layer == layer)
                {
                    root = listed;
                    break;
                }
            }
        }
        if (root)
        {
            UICamera rootCamera = root.GetComponentInChildren<UICamera>();
            Camera engineCamera = rootCamera ? rootCamera.ownCamera : null;
            if (engineCamera && engineCamera.orthographic == threeD)
            {
                root = null;
                t = null;
            }
        }
        if (!root)
        {
            GameObject top = CreateChild(null);
            root = top.AddComponentOfType<UIScaleRoot>();
            if (layer == -1)
                layer = LayerMask.NameToLayer(UIKitConstants.KitClassPrefix);
            if (layer == -1)
                layer = LayerMask.NameToLayer(UIKitConstants.SecondUILayerName);
            if (layer == -1)
                layer = 0;
            top.layer = layer;
            top.name = threeD ? UIKitConstants.RootName3D : UIKitConstants.RootName2D;
            root.scalingStyle = threeD ? UIScalingStyle.FixedSize : UIScalingStyle.PixelExact;
        }
        UIPanel panel = root.GetComponentInChildren<UIPanel>();
        if (!panel)
        {
            bool sceneClears = false;
            float depth = -1F;
            int rootBit = 1 << (root.gameObject.layer & 31);
            Camera[] all = FindAllOfType<Camera>();
            for (int i = 0; i < all.Length; i++)
            {
                Camera seen = all[i];
                if (seen.clearFlags == CameraClearFlags.SolidColor || seen.clearFlags == CameraClearFlags.Skybox)
                    sceneClears = true;
                depth = Mathf.Max(depth, seen.depth);
                seen.cullingMask = seen.cullingMask & ~rootBit;
            }
            GameObject holder = CreateChild(root.gameObject);
            holder.name = "Camera";
            Camera cam = holder.AddComponentOfType<Camera>();
            cam.clearFlags = sceneClears ? CameraClearFlags.Depth : CameraClearFlags.SolidColor;
            cam.backgroundColor = new Color(0.5F, 0.5F, 0.5F, 1F);
            cam.cullingMask = rootBit;
            cam.depth = depth + 1F;
            if (threeD)
            {
                cam.nearClipPlane = 0.1F;
                cam.farClipPlane = 4F;
                holder.transform.localPosition = new Vector3(0F, 0F, -700F);
            }
            else
            {
                cam.orthographic = true;
                cam.orthographicSize = 1F;
                cam.nearClipPlane = -10F;
                cam.farClipPlane = 10F;
            }
            holder.AddComponentOfType<UICamera>();
            if (!Object.FindObjectOfType(typeof(AudioListener)))
                holder.AddComponentOfType<AudioListener>();
            panel = root.gameObject.AddComponentOfType<UIPanel>();
        }
        if (t)
        {
            Transform top = t;
            while (top.parent)
                top = top.parent;
            Transform panelTransform = panel.transform;
            if (panelTransform == top || panelTransform.IsChildOf(top))
            {
                panel = top.gameObject.AddComponentOfType<UIPanel>();
            }
            else
            {
                top.parent = panelTransform;
                top.localScale = Vector3.one;
                top.localPosition = Vector3.zero;
                SetDescendantsLayer(panelTransform, panel.gameObject.layer);
            }
        }
        return panel;
    }
}
