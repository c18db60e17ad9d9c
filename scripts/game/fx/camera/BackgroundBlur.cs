using System.Collections.Generic;
using VeltoEngine;

// One owner's wish for the background blur.
public class BlurRequest
{
    public GameObject owner;
    public float weight;

    public BlurRequest(GameObject owner)
    {
        this.owner = owner;
    }

    public BlurRequest(GameObject owner, float weight)
    {
        this.owner = owner;
        this.weight = weight;
    }
}

// One row of a blur quality table: the settings used from `threshold` of blur size upward.
[System.Serializable]
public class BlurQualityStep
{
    public float threshold;
    public int downsample;
    public int iterations;
    public float spreadOffset;
    public float scale = 1F;
}

// Blurs the game view behind the menus. Menu pages post weighted requests; the strongest one wins.
// The blur re-renders at a limited rate and, fully blurred while the game is paused, stops the scene
// camera and keeps showing the last blurred frame.
public class BackgroundBlur : ImageEffectBase
{
    public Shader blurShader;
    public BlurQualityStep[] qualitySteps0;
    public BlurQualityStep[] qualitySteps1;
    public BlurQualityStep[] qualitySteps2;
    public BlurQualityStep[] qualitySteps3;
    public int qualityLevel;
    public bool effectOn = true;
    public int blurVariant;
    public int resultFilterMode = 1;
    public bool downsampleWithMaterial = true;
    public float baseSize = 10F;
    public float tintStrength = 10F;
    public bool scaleByAmount = true;
    public bool scaleByScreen = true;
    public float referenceScreenSize = 845F;
    public float screenExponent = 1F;
    public bool useQualitySteps = true;
    public bool autoRate = true;
    public int blendingRate = 60;
    public int frozenRate;
    public int steadyRate = 30;

    public Material blurMaterial;
    public List<BlurRequest> requests = new List<BlurRequest>();
    public RenderTexture cachedResult;
    public Camera sceneCamera;
    public int savedCullingMask;
    [System.NonSerialized] private bool m_MaskSaved;
    public float effectiveSize;
    public int downsample;
    public int iterations;
    public float spread;
    public int refreshRate;
    public float refreshTimer;

    private const string OffsetsProperty = "_BlurOffsets";
    private const string TintProperty = "_BlurTint";

    // The largest requested weight; 0 with no request.
    public float Strength
    {
        get
        {
            float strength = 0F;
            for (int i = 0; i < requests.Count; i++)
            {
                if (requests[i] != null && requests[i].weight > strength)
                    strength = requests[i].weight;
            }
            return strength;
        }
    }

    public BlurQualityStep[] QualitySteps
    {
        get
        {
            switch (qualityLevel)
            {
                case 1: return qualitySteps1;
                case 2: return qualitySteps2;
                case 3: return qualitySteps3;
                default: return qualitySteps0;
            }
        }
    }

    public override bool VerifyResources()
    {
        VerifySupport(false);
        blurMaterial = MaterialFor(blurShader, blurMaterial);
        if (!isSupported)
            ReportDisabled();
        return isSupported;
    }

    // Pages post their request before they enable the blur, so a first start keeps what is posted.
    protected override void Start()
    {
        SceneCamera();
        base.Start();
    }

    // The scene's camera (by default the main camera) and the culling mask it had before the blur
    // first saw it, also when the scene gives the camera.
    private Camera SceneCamera()
    {
        if (sceneCamera == null)
        {
            sceneCamera = Camera.main;
            m_MaskSaved = false;
        }
        if (sceneCamera != null && !m_MaskSaved)
        {
            savedCullingMask = sceneCamera.cullingMask;
            m_MaskSaved = true;
        }
        return sceneCamera;
    }

    protected override void OnEnable()
    {
        base.OnEnable();
        refreshTimer = 1F;
    }

    private void OnDisable()
    {
        if (blurMaterial != null)
        {
            DestroyImmediate(blurMaterial);
            blurMaterial = null;
        }
        if (sceneCamera != null && m_MaskSaved)
            sceneCamera.cullingMask = savedCullingMask;
    }

    private void FixedUpdate()
    {
        StepRate(Time.fixedDeltaTime);
    }

    // No fixed step runs while the game is paused: the frame update keeps the rate and the mask then.
    private void Update()
    {
        if (Time.timeScale == 0F)
            StepRate(0F);
    }

    public void StepRate(float step)
    {
        if (autoRate)
        {
            float s = Strength;
            if (s > 0F && s < 1F)
                refreshRate = blendingRate;
            else if (s != 0F && Time.timeScale == 0F)
                refreshRate = frozenRate;
            else
                refreshRate = steadyRate;
        }
        refreshTimer += step * refreshRate;
        if (SceneCamera() == null)
            return;
        if (refreshRate == 0 && sceneCamera.cullingMask != 0)
            sceneCamera.cullingMask = 0;
        else if (refreshRate > 0 && sceneCamera.cullingMask == 0)
            sceneCamera.cullingMask = savedCullingMask;
    }

    public void UpdateParameters()
    {
        float size = baseSize;
        HudController hud = HudController.Instance;
        if (scaleByScreen && hud != null)
            size = size * Mathf.Pow(hud.scaledSize.y / referenceScreenSize, screenExponent);
        if (scaleByAmount)
            size = size * Strength;
        effectiveSize = size;
        if (!useQualitySteps)
        {
            spread = size;
            return;
        }
        BlurQualityStep[] table = QualitySteps;
        if (table == null || table.Length == 0 || table[0] == null)
            return;
        float v = size * table[0].scale;
        for (int i = table.Length - 1; i >= 0; i--)
        {
            if (table[i] == null || table[i].threshold > v)
                continue;
            downsample = table[i].downsample;
            iterations = table[i].iterations;
            spread = v - table[i].spreadOffset;
            return;
        }
    }

    private void PassThrough(RenderTexture source, RenderTexture destination)
    {
        Graphics.Blit(source, destination);
        enabled = false;
    }

    private void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        UpdateParameters();
        if (Strength == 0F || !effectOn || !VerifyResources())
        {
            PassThrough(source, destination);
            return;
        }
        if (iterations < 2 && downsample < 1 && spread < 0.15F)
        {
            PassThrough(source, destination);
            return;
        }
        // With the scene camera stopped the source holds nothing but the clear colour: keep the last frame.
        bool stopped = sceneCamera != null && sceneCamera.cullingMask == 0;
        if ((refreshTimer < 1F || stopped) && cachedResult != null)
        {
            Graphics.Blit(cachedResult, destination);
            return;
        }
        refreshTimer = 0F;
        float w = 1F / (1 << downsample);
        blurMaterial.SetVector(OffsetsProperty, new Vector4(spread * w, -spread * w, 0F, 0F));
        float tint = tintStrength * Mathf.Clamp01((Strength - 0.5F) * 2F) / iterations;
        blurMaterial.SetVector(TintProperty, new Vector4(tint, tint, tint, tint));
        int width = source.width >> downsample;
        int height = source.height >> downsample;
        if (cachedResult != null)
            RenderTexture.ReleaseTemporary(cachedResult);
        cachedResult = RenderTexture.GetTemporary(width, height, 0, source.format);
        if (downsampleWithMaterial)
            Graphics.Blit(source, cachedResult, blurMaterial, 0);
        else
            Graphics.Blit(source, cachedResult);
        int p = blurVariant != 0 ? 2 : 0;
        for (int k = 0; k < iterations; k++)
        {
            blurMaterial.SetVector(OffsetsProperty, new Vector4(spread * w + k, -spread * w - k, 0F, 0F));
            RenderTexture next = RenderTexture.GetTemporary(width, height, 0, source.format);
            Graphics.Blit(cachedResult, next, blurMaterial, p + 1);
            RenderTexture.ReleaseTemporary(cachedResult);
            cachedResult = next;
            next = RenderTexture.GetTemporary(width, height, 0, source.format);
            Graphics.Blit(cachedResult, next, blurMaterial, p + 2);
            RenderTexture.ReleaseTemporary(cachedResult);
            cachedResult = next;
        }
        cachedResult.filterMode = (FilterMode)resultFilterMode;
        Graphics.Blit(cachedResult, destination);
    }
}
