using VeltoEngine;

// Shows the sprites of an array one after another on the object's sprite renderer or, without one, on
// its sprite-asset widget. A negative rate plays backward; playing is the component's enabled state.
public class UISpriteFrameAnimator : MonoBehaviour
{
    public Sprite[] frames;
    public int framesPerSecond = 20;
    public bool useRealTime = true;
    public bool loop = true;
    public int frameIndex;
    public float nextFrameTime;
    public SpriteRenderer spriteRenderer;
    public UISpriteAssetWidget spriteWidget;

    public bool isPlaying
    {
        get { return enabled; }
    }

    private int count
    {
        get { return frames != null ? frames.Length : 0; }
    }

    private float now
    {
        get { return useRealTime ? UIUnscaledClock.now : Time.time; }
    }

    public void Play()
    {
        int n = count;
        if (n < 1)
            return;
        if (!enabled && !loop)
        {
            int next = framesPerSecond > 0 ? frameIndex + 1 : frameIndex - 1;
            if (next < 0 || next >= n)
                frameIndex = framesPerSecond < 0 ? n - 1 : 0;
        }
        enabled = true;
        ShowFrame();
    }

    public void Pause()
    {
        enabled = false;
    }

    public void ResetToFirstFrame()
    {
        frameIndex = framesPerSecond < 0 ? count - 1 : 0;
        ShowFrame();
    }

    public void Start()
    {
        Play();
    }

    public void Update()
    {
        int n = count;
        if (n == 0)
        {
            enabled = false;
            return;
        }
        if (framesPerSecond == 0)
            return;
        float t = now;
        if (nextFrameTime >= t)
            return;
        nextFrameTime = t;
        int next = framesPerSecond > 0 ? frameIndex + 1 : frameIndex - 1;
        if (!loop && (next < 0 || next >= n))
        {
            enabled = false;
            return;
        }
        frameIndex = UIGeometryMath.WrapToCount(next, n);
        ShowFrame();
    }

    private void ShowFrame()
    {
        if (!spriteRenderer && !spriteWidget)
        {
            spriteRenderer = GetComponent<SpriteRenderer>();
            spriteWidget = GetComponent<UISpriteAssetWidget>();
            if (!spriteRenderer && !spriteWidget)
            {
                enabled = false;
                return;
            }
        }
        if (framesPerSecond != 0)
        {
            float rate = framesPerSecond;
            float step = 1F / rate;
            nextFrameTime = now + (step < 0F ? -step : step);
        }
        if (frameIndex < 0 || frameIndex >= count)
            return;
        Sprite frame = frames[frameIndex];
        if (spriteRenderer)
            spriteRenderer.sprite = frame;
        else
            spriteWidget.pendingSprite = frame;
    }
}
