using VeltoEngine;

// Common base of the game's image effects: checks that the device can run the effect, turns its
// shader into a private material and switches the effect off, with a message, when anything is missing.
public class ImageEffectBase : MonoBehaviour
{
    public bool supportHdr = true;
    public bool supportCompute;
    public bool isSupported = true;

    public virtual bool VerifyResources()
    {
        Debug.LogWarning("The image effect " + ToString() + " does not verify its resources; it is kept as it is.");
        return isSupported;
    }

    public bool VerifySupport(bool needDepth)
    {
        isSupported = true;
        supportHdr = SystemInfo.SupportsRenderTextureFormat(RenderTextureFormat.ARGBHalf);
        supportCompute = SystemInfo.graphicsShaderLevel >= 50 && SystemInfo.supportsComputeShaders;
        if (!SystemInfo.supportsImageEffects || !SystemInfo.supportsRenderTextures)
        {
            MarkUnsupported();
            return false;
        }
        if (needDepth && !SystemInfo.SupportsRenderTextureFormat(RenderTextureFormat.Depth))
        {
            MarkUnsupported();
            return false;
        }
        if (needDepth)
        {
            Camera own = GetComponent<Camera>();
            if (own != null)
                own.depthTextureMode |= DepthTextureMode.Depth;
        }
        return true;
    }

    public bool VerifySupport(bool needDepth, bool needHdr)
    {
        if (!VerifySupport(needDepth))
            return false;
        if (needHdr && !supportHdr)
        {
            MarkUnsupported();
            return false;
        }
        return true;
    }

    public bool VerifySupport()
    {
        return VerifySupport(false);
    }

    public bool SupportsCompute()
    {
        return supportCompute;
    }

    public Material MaterialFor(Shader shader, Material material)
    {
        if (shader == null)
        {
            Debug.Log("The image effect has no shader: " + ToString());
            MarkUnsupported();
            return null;
        }
        if (shader.isSupported && material != null && material.shader == shader)
            return material;
        if (!shader.isSupported)
        {
            MarkUnsupported();
            Debug.Log("The shader " + shader.ToString() + " of the image effect " + ToString() +
                      " is not supported on this device.");
            return null;
        }
        Material made = new Material(shader);
        made.hideFlags = HideFlags.DontSave;
        return made;
    }

    public Material TryMaterialFor(Shader shader, Material material)
    {
        if (shader == null)
        {
            Debug.Log("The image effect has no shader: " + ToString());
            return null;
        }
        if (shader.isSupported && material != null && material.shader == shader)
            return material;
        if (!shader.isSupported)
            return null;
        Material made = new Material(shader);
        made.hideFlags = HideFlags.DontSave;
        return made;
    }

    public void ReportDisabled()
    {
        Debug.LogWarning("The image effect " + ToString() + " is disabled: this device does not support it.");
    }

    public bool ReportShaderUnsupported(Shader shader)
    {
        Debug.Log("The shader " + shader.ToString() + " of the image effect " + ToString() +
                  " is not supported; the effect is switched off.");
        if (!shader.isSupported)
            MarkUnsupported();
        return false;
    }

    public void MarkUnsupported()
    {
        enabled = false;
        isSupported = false;
    }

    // One-pixel strips along the four edges of target, once for each pass of the material.
    public void DrawBorder(RenderTexture target, Material material)
    {
        RenderTexture.active = target;
        GL.PushMatrix();
        GL.LoadOrtho();
        float px = 1F / target.width;
        float py = 1F / target.height;
        for (int pass = 0; pass < material.passCount; pass++)
        {
            material.SetPass(pass);
            GL.Begin(GL.QUADS);
            Strip(0F, 0F, px, 1F);
            Strip(1F - px, 0F, 1F, 1F);
            Strip(0F, 0F, 1F, py);
            Strip(0F, 1F - py, 1F, 1F);
            GL.End();
        }
        GL.PopMatrix();
    }

    // Texture coordinates run top-down: v = 1 at y = 0.
    private static void Strip(float x1, float y1, float x2, float y2)
    {
        GL.TexCoord2(0F, 1F - y1);
        GL.Vertex3(x1, y1, 0.1F);
        GL.TexCoord2(1F, 1F - y1);
        GL.Vertex3(x2, y1, 0.1F);
        GL.TexCoord2(1F, 1F - y2);
        GL.Vertex3(x2, y2, 0.1F);
        GL.TexCoord2(0F, 1F - y2);
        GL.Vertex3(x1, y2, 0.1F);
    }

    protected virtual void Start()
    {
        VerifyResources();
    }

    protected virtual void OnEnable()
    {
        isSupported = true;
    }
}
