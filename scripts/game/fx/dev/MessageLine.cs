#if VELTO_DEV_MENU
using VeltoEngine;

// One line of the message log: held, then faded out and destroyed.
public class MessageLine : MonoBehaviour
{
    internal const string NoMaterial = "MessageLine: the text has no material; it stays as it is";

    public float holdTime = 5F;
    public float fadeTime = 2F;

    [System.NonSerialized] public GUIText text;
    [System.NonSerialized] public float elapsed;
    [System.NonSerialized] public bool fading;
    [System.NonSerialized] public float startAlpha = 1F;

    private void Start()
    {
        text = GetComponent<GUIText>();
        if (text == null || text.material == null)
        {
            Debug.LogWarning(NoMaterial);
            enabled = false;
            return;
        }
        startAlpha = text.material.color.a;
    }

    private void Update()
    {
        Step(Time.deltaTime);
    }

    public void Step(float deltaTime)
    {
        if (text == null || text.material == null)
            return;
        elapsed += deltaTime;
        if (!fading)
        {
            if (elapsed >= holdTime)
            {
                fading = true;
                elapsed = 0F;
            }
            return;
        }
        if (elapsed >= fadeTime)
            Destroy(gameObject);
        Color c = text.material.color;
        float a = Mathf.SmoothLerp(0F, startAlpha, Mathf.Clamp01((fadeTime - elapsed) / fadeTime));
        text.material.color = new Color(c.r, c.g, c.b, a);
    }
}
#endif
