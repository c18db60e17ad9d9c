using VeltoEngine;

// How the sky and the scene lighting look at one time of day under one weather. The record has a
// lighting half and a sky half; each operation works on one, so the two can follow different spans.
[System.Serializable]
public class EnvironmentPreset
{
    public Object reservedReference;
    public float startAngle;
    public float endAngle;
    public Color ambientColour;
    public Color fogColour;
    public float fogDensity;
    public Color gradientColour1;
    public Color gradientColour3;
    public Color gradientColour2;
    public Color lightColour;
    public Color meshColour3;
    public Color meshColour2;
    public Color cloudColour;
    public float dimFactor;
    public Color meshColour5;
    public Color meshColour4;
    public float horizonHeight1;
    public float horizonHeight2;
    public Color extraMeshColour;
    public float lightingValue1;
    public float lightingValue2;
    public float skyStartOffset;
    public float skyEndOffset;
    public float greyStep = 0.01F;
    public int reservedValue;

    private static readonly Color White = new Color(1F, 1F, 1F, 1F);

    public void CopyHalfTo(EnvironmentPreset target, bool skyHalf)
    {
        if (skyHalf)
        {
            target.gradientColour1 = gradientColour1;
            target.gradientColour3 = gradientColour3;
            target.gradientColour2 = gradientColour2;
            target.meshColour2 = meshColour2;
            target.cloudColour = cloudColour;
            target.meshColour4 = meshColour4;
            target.horizonHeight1 = horizonHeight1;
            target.horizonHeight2 = horizonHeight2;
            return;
        }
        target.ambientColour = ambientColour;
        target.fogColour = fogColour;
        target.fogDensity = fogDensity;
        target.lightColour = lightColour;
        target.meshColour3 = meshColour3;
        target.dimFactor = dimFactor;
        target.meshColour5 = meshColour5;
        target.extraMeshColour = extraMeshColour;
        target.lightingValue1 = lightingValue1;
        target.lightingValue2 = lightingValue2;
    }

    // The fog density moves by t raised to exponent; everything else by t.
    public void BlendHalf(EnvironmentPreset other, float t, bool skyHalf, float exponent)
    {
        if (skyHalf)
        {
            gradientColour1 = Color.Lerp(gradientColour1, other.gradientColour1, t);
            gradientColour3 = Color.Lerp(gradientColour3, other.gradientColour3, t);
            gradientColour2 = Color.Lerp(gradientColour2, other.gradientColour2, t);
            meshColour2 = Color.Lerp(meshColour2, other.meshColour2, t);
            cloudColour = Color.Lerp(cloudColour, other.cloudColour, t);
            meshColour4 = Color.Lerp(meshColour4, other.meshColour4, t);
            horizonHeight1 = Mathf.Lerp(horizonHeight1, other.horizonHeight1, t);
            horizonHeight2 = Mathf.Lerp(horizonHeight2, other.horizonHeight2, t);
            return;
        }
        ambientColour = Color.Lerp(ambientColour, other.ambientColour, t);
        fogColour = Color.Lerp(fogColour, other.fogColour, t);
        fogDensity = Mathf.Lerp(fogDensity, other.fogDensity, Mathf.Pow(Mathf.Clamp01(t), exponent));
        lightColour = Color.Lerp(lightColour, other.lightColour, t);
        meshColour3 = Color.Lerp(meshColour3, other.meshColour3, t);
        dimFactor = Mathf.Lerp(dimFactor, other.dimFactor, t);
        meshColour5 = Color.Lerp(meshColour5, other.meshColour5, t);
        extraMeshColour = Color.Lerp(extraMeshColour, other.extraMeshColour, t);
        lightingValue1 = Mathf.Lerp(lightingValue1, other.lightingValue1, t);
        lightingValue2 = Mathf.Lerp(lightingValue2, other.lightingValue2, t);
    }

    // Lightens for a lightning flash; each channel gains at most a share of its headroom to white.
    public void Brighten(float amount)
    {
        gradientColour1 = Lighten(gradientColour1, amount, 0.6F, 1F);
        gradientColour3 = Lighten(gradientColour3, amount, 0.6F, 1F);
        gradientColour2 = Lighten(gradientColour2, amount, 0.6F, 1F);
        meshColour2 = Lighten(meshColour2, amount, 0.7F, 1F);
        meshColour4 = Lighten(meshColour4, amount, 0.7F, 1F);
        lightColour = lightColour + (lightColour + lightColour) * amount;
        fogColour = Lighten(fogColour, amount, 0.5F, 0.6F);
        ambientColour = Lighten(ambientColour, amount, 0.5F, 0.3F);
    }

    public void AddGreyStep()
    {
        Color step = new Color(greyStep, greyStep, greyStep, 0F);
        fogColour += step;
        gradientColour1 += step;
        gradientColour3 += step;
        gradientColour2 += step;
        meshColour2 += step;
        meshColour4 += step;
    }

    // c += min(c * amount, (1 - c) * share) * scale on red, green and blue; alpha stays.
    private static Color Lighten(Color c, float amount, float share, float scale)
    {
        Color lit = c * amount;
        Color headroom = (White - c) * share;
        float r = c.r + Mathf.Min(lit.r, headroom.r) * scale;
        float g = c.g + Mathf.Min(lit.g, headroom.g) * scale;
        float b = c.b + Mathf.Min(lit.b, headroom.b) * scale;
        return new Color(r, g, b, c.a);
    }
}
