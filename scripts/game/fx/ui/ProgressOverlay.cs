using VeltoEngine;

// What a progress overlay watches: whether work runs, and how far it is (0..1).
public interface IProgressSource
{
    bool InProgress { get; }
    float Progress { get; }
}

// Fades a dimmer, a panel and a caption in while its source works and shows the source's progress.
public class ProgressOverlay : MonoBehaviour
{
    public MonoBehaviour source;
    public UIProgressIndicator bar;
    public GameObject dimmer;
    public GameObject panel;
    public GameObject caption;
    // How dark the dimmer gets over what lies behind.
    public float dimmerAlpha = 0.1F;
    public bool shown = true;

    private void Start()
    {
        Hide(0F);
    }

    private void Update()
    {
        IProgressSource progress = source as IProgressSource;
        if (progress == null || !progress.InProgress)
        {
            if (shown)
                Hide(0.5F);
            return;
        }
        if (!shown)
            Show(0.5F);
        if (bar != null)
            bar.value = progress.Progress;
    }

    public void Show(float d)
    {
        shown = true;
        ChangeFlash.FadeTo(dimmer, d, dimmerAlpha);
        ChangeFlash.FadeTo(panel, d, 1F);
        ChangeFlash.FadeTo(caption, d, 1F);
    }

    public void Hide(float d)
    {
        shown = false;
        ChangeFlash.FadeTo(dimmer, d, 0F);
        ChangeFlash.FadeTo(panel, d, 0F);
        ChangeFlash.FadeTo(caption, d, 0F);
    }
}
