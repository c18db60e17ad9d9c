using System.Collections.Generic;
using VeltoEngine;

public enum UIScalingStyle
{
    PixelExact = 0,
    FixedSize = 1,
    FixedSizeOnMobile = 2,
}

public enum UIFitMode
{
    FitInside = 0,
    FillScreen = 1,
    MatchWidth = 2,
    MatchHeight = 3,
}

// The top of a UI hierarchy: decides how many virtual pixels high the UI is and scales itself so an
// orthographic camera of size 1 shows exactly that many.
public class UIScaleRoot : MonoBehaviour
{
    public static readonly List<UIScaleRoot> allRoots = new List<UIScaleRoot>();

    private Transform transformCache;
    public UIScalingStyle scalingStyle = UIScalingStyle.PixelExact;
    public int designWidth = 1280;
    public int designHeight = 720;
    public int minimumHeight = 320;
    public int maximumHeight = 1536;
    public bool fitWidth;
    public bool fitHeight = true;
    public bool adjustByDpi;
    public bool shrinkPortrait;

    public UIScalingStyle effectiveStyle
    {
        get { return scalingStyle == UIScalingStyle.FixedSizeOnMobile ? UIScalingStyle.FixedSize : scalingStyle; }
    }

    public UIFitMode fitMode
    {
        get
        {
            if (fitWidth)
                return fitHeight ? UIFitMode.FitInside : UIFitMode.MatchWidth;
            return fitHeight ? UIFitMode.MatchHeight : UIFitMode.FillScreen;
        }
    }

    public int activeHeight
    {
        get
        {
            Vector2 screen = UIKitTools.screenSize;
            if (effectiveStyle == UIScalingStyle.PixelExact)
            {
                float w = screen.x;
                float h = screen.y;
                float aspect = w / h;
                if (h < (float)minimumHeight)
                {
                    h = (float)minimumHeight;
                    w = h * aspect;
                }
                else if (h > (float)maximumHeight)
                {
                    h = (float)maximumHeight;
                    w = h * aspect;
                }
                int height = shrinkPortrait && w < h ? Mathf.RoundToInt(h / aspect) : Mathf.RoundToInt(h);
                return adjustByDpi ? UIGeometryMath.ScaleForDensity((float)height) : height;
            }
            UIFitMode mode = fitMode;
            if (mode == UIFitMode.MatchHeight)
                return designHeight;
            float screenAspect = screen.x / screen.y;
            float designAspect = (float)designWidth / (float)designHeight;
            if (mode == UIFitMode.MatchWidth)
                return Mathf.RoundToInt((float)designWidth / screenAspect);
            if (mode == UIFitMode.FitInside)
                return screenAspect < designAspect ? Mathf.RoundToInt((float)designWidth / screenAspect) : designHeight;
            return screenAspect > designAspect ? Mathf.RoundToInt((float)designWidth / screenAspect) : designHeight;
        }
    }

    public float pixelSizeAdjustment
    {
        get
        {
            int h = Mathf.RoundToInt(UIKitTools.screenSize.y);
            return h == -1 ? 1F : PixelSizeAdjustmentFor(h);
        }
    }

    public float PixelSizeAdjustmentFor(int height)
    {
        height = Mathf.Max(2, height);
        if (effectiveStyle == UIScalingStyle.FixedSize)
            return (float)activeHeight / (float)height;
        if (height < minimumHeight)
            return (float)minimumHeight / (float)height;
        if (height > maximumHeight)
            return (float)maximumHeight / (float)height;
        return 1F;
    }

    public static float PixelSizeAdjustmentOf(GameObject go)
    {
        UIScaleRoot root = UIKitTools.FindComponentUpwards<UIScaleRoot>(go);
        return root ? root.pixelSizeAdjustment : 1F;
    }

    public void ApplyScale()
    {
        if (!transformCache)
            return;
        int a = activeHeight;
        if (a <= 0)
            return;
        float size = 2F / (float)a;
        Vector3 s = transformCache.localScale;
        if (Mathf.Abs(s.x - size) > float.Epsilon || Mathf.Abs(s.y - size) > float.Epsilon ||
            Mathf.Abs(s.z - size) > float.Epsilon)
            transformCache.localScale = new Vector3(size, size, size);
    }

    public static void Broadcast(string message)
    {
        int n = allRoots.Count;
        for (int i = 0; i < n && i < allRoots.Count; i++)
        {
            UIScaleRoot root = allRoots[i];
            if (root)
                root.gameObject.BroadcastMessage(message, null, SendMessageOptions.DontRequireReceiver);
        }
    }

    public static void Broadcast(string message, object argument)
    {
        if (argument == null)
        {
            Debug.LogError(UIKitConstants.RootBroadcastWithoutArgumentError + message);
            return;
        }
        int n = allRoots.Count;
        for (int i = 0; i < n && i < allRoots.Count; i++)
        {
            UIScaleRoot root = allRoots[i];
            if (root)
                root.gameObject.BroadcastMessage(message, argument, SendMessageOptions.DontRequireReceiver);
        }
    }

    // A pixel camera below the root would fight it over the camera size.
    public virtual void Start()
    {
        UIOrthoPixelCamera pixelCamera = GetComponentInChildren<UIOrthoPixelCamera>();
        if (pixelCamera)
        {
            Debug.LogWarning(UIKitConstants.RootPixelCameraWarning, pixelCamera);
            pixelCamera.enabled = false;
            Camera cam = pixelCamera.camera;
            if (cam)
                cam.orthographicSize = 1F;
            return;
        }
        ApplyScale();
    }

    public virtual void OnDisable()
    {
        allRoots.Remove(this);
    }

    public virtual void OnEnable()
    {
        allRoots.Add(this);
    }

    public virtual void Awake()
    {
        transformCache = transform;
    }
}
