using System.Collections;
using VeltoEngine;

// A short visual burst: a sprite quad that grows and changes colour while one value tween runs from
// 0 to 1, with an optional particle system and trail on the same object. Inactive between plays.
public class FlashEffect : MonoBehaviour
{
    private const float HiddenAlpha = 0.05F;

    public Gradient colourGradient = new Gradient();
    public Transform cachedTransform;
    public SpriteQuad spriteQuad;
    public ParticleSystem particles;
    public TrailRenderer trail;
    public float duration = 1F;
    public bool animateScale;
    public bool animateColour;
    public bool loop;
    public bool pingPong;
    public MinMaxVector3 scaleRange = new MinMaxVector3(Vector3.zero, new Vector3(10F, 10F, 10F));

    public GameObject cachedGameObject;
    public TweenDescriptor tween;
    public IEnumerator drain;

    private void Start()
    {
        if (cachedGameObject == null)
            Initialise();
    }

    private void Update()
    {
        if (spriteQuad != null)
            spriteQuad.SyncBatchedTransform();
    }

    public void Initialise()
    {
        cachedGameObject = gameObject;
        if (cachedTransform == null)
            cachedTransform = transform;
        if (particles == null)
            particles = GetComponent<ParticleSystem>();
        if (spriteQuad == null)
            spriteQuad = GetComponent<SpriteQuad>();
        if (trail == null)
            trail = GetComponent<TrailRenderer>();
        if (spriteQuad != null)
            spriteQuad.Refresh();
    }

    public void Play()
    {
        if (cachedGameObject == null)
            Initialise();
        cachedGameObject.SetActive(true);
        TweenEngine.Cancel(cachedGameObject);
        StopAllCoroutines();
        drain = null;
        if (particles != null)
            particles.Play(true);
        tween = TweenEngine.TweenValue(cachedGameObject, Step, 0F, 1F, duration);
        if (tween == null)
            return;
        if (loop && pingPong)
            tween.SetLoopCountRaw(-1).SetLoopPingPong();
        else if (loop)
            tween.SetLoopCountRaw(-1).SetLoopRestart();
        else
            tween.SetOnDone(Stop);
    }

    public void Step(float t)
    {
        if (animateScale && cachedTransform != null)
            cachedTransform.localScale = scaleRange.Lerp(t);
        if (animateColour)
            ApplyColour(t);
    }

    public void PlayWith(float startScale, float endScale, float startAlpha, float endAlpha, float duration)
    {
        if (cachedGameObject == null)
            Initialise();
        this.duration = duration;
        scaleRange = new MinMaxVector3(Vector3.one * startScale, Vector3.one * endScale);
        GradientAlphaKey[] alphas = {new GradientAlphaKey(startAlpha, 0F), new GradientAlphaKey(endAlpha, 1F)};
        colourGradient.SetKeys(colourGradient.colorKeys, alphas);
        Play();
    }

    public void Stop()
    {
        if (cachedGameObject == null)
        {
            gameObject.SetActive(false);
            return;
        }
        if (cachedGameObject.activeInHierarchy)
        {
            drain = DrainAndHide();
            StartCoroutine(drain);
            return;
        }
        TweenEngine.Cancel(cachedGameObject);
        if (spriteQuad != null)
            spriteQuad.set_alpha(0F);
        if (cachedTransform != null)
            cachedTransform.localScale = Vector3.zero;
        if (particles != null)
        {
            particles.Stop(true);
            particles.Clear(true);
        }
        cachedGameObject.SetActive(false);
    }

    public void SetEmissionRate(float rate)
    {
        if (particles != null)
            particles.emissionRate = rate;
    }

    public void SetTrailTime(float time)
    {
        if (trail != null)
            trail.time = time;
    }

    public void ApplyColour(float t)
    {
        if (spriteQuad != null)
            spriteQuad.set_color(colourGradient.Evaluate(t));
    }

    // Lets the particles and the fading quad finish, then hides the object.
    public IEnumerator DrainAndHide()
    {
        float endTime = 0F;
        if (particles != null)
        {
            particles.Stop(true);
            endTime = particles.startLifetime;
        }
        endTime += Time.time;
        // A quad that never fades (an opaque gradient end, no colour animation) is cleared once the
        // flash's own length has passed as well, so the drain always ends.
        float limit = endTime + duration;
        bool done = false;
        while (!done)
        {
            if (spriteQuad != null && (spriteQuad.colour.a < HiddenAlpha || Time.time >= limit))
            {
                TweenEngine.Cancel(cachedGameObject);
                spriteQuad.set_alpha(0F);
            }
            if ((spriteQuad == null || spriteQuad.colour.a == 0F) && Time.time >= endTime)
                done = true;
            yield return null;
        }
        cachedGameObject.SetActive(false);
        if (cachedTransform != null)
            cachedTransform.localScale = Vector3.zero;
    }
}
