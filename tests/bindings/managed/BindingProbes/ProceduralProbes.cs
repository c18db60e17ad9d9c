using System;
using VeltoEngine;
using Object = VeltoEngine.Object;
using static ProbeAnswers;

// Procedural materials and their generated textures from script code; each probe answers what it
// saw joined with "|".
public static class ProceduralProbes
{
    static string Describe(ProceduralPropertyDescription d)
    {
        return d.name + "," + d.label + "," + d.group + "," + d.type + "," + d.hasRange + "," + d.minimum + "," +
               d.maximum + "," + d.step + "," + string.Join("/", d.enumOptions) + "," +
               string.Join("/", d.componentLabels);
    }

    public static string Descriptions(ProceduralMaterial material)
    {
        ProceduralPropertyDescription[] all = material.GetProceduralPropertyDescriptions();
        string[] parts = new string[all.Length + 1];
        parts[0] = all.Length.ToString();
        for (int i = 0; i < all.Length; ++i)
            parts[i + 1] = Describe(all[i]);
        return string.Join("|", parts);
    }

    public static string Values(ProceduralMaterial material)
    {
        Texture2D picture = new Texture2D(2, 2);
        material.SetProceduralFloat("flag", 0.5F);
        bool half = material.GetProceduralBoolean("flag");
        material.SetProceduralFloat("flag", 0.51F);
        bool above = material.GetProceduralBoolean("flag");
        material.SetProceduralBoolean("flag", false);
        float cleared = material.GetProceduralFloat("flag");
        // Vectors and colours reach the input unchanged, component by component.
        material.SetProceduralColor("color", new Color(0.125F, 0.25F, 0.5F, 0.75F));
        string color = Text(material.GetProceduralVector("color"));
        material.SetProceduralVector("color", new Vector4(0.75F, 0.5F, 0.25F, 0.125F));
        Color back = material.GetProceduralColor("color");
        string colorBack = back.r + "," + back.g + "," + back.b + "," + back.a;

        int choice = material.GetProceduralEnum("pattern");
        material.SetProceduralEnum("pattern", -1);
        int afterNegative = material.GetProceduralEnum("pattern");
        material.SetProceduralEnum("pattern", 2);
        int afterCount = material.GetProceduralEnum("pattern");
        material.SetProceduralEnum("pattern", 0);
        int first = material.GetProceduralEnum("pattern");

        // Only an image input takes a texture.
        material.SetProceduralTexture("color", picture);
        bool onColor = material.GetProceduralTexture("color") == null;
        material.SetProceduralTexture("picture", picture);
        bool onPicture = material.GetProceduralTexture("picture") == picture;

        return string.Join("|", new string[] {
            half.ToString(), above.ToString(), cleared.ToString(), color, colorBack, choice.ToString(),
            afterNegative.ToString(), afterCount.ToString(), first.ToString(), onColor.ToString(),
            onPicture.ToString() });
    }

    public static string UnknownNames(ProceduralMaterial material)
    {
        material.SetProceduralFloat("missing", 3F);
        material.SetProceduralVector("missing", new Vector4(1F, 2F, 3F, 4F));
        material.SetProceduralEnum("missing", 0);
        material.CacheProceduralProperty("missing", true);
        return string.Join("|", new string[] {
            material.HasProceduralProperty("color").ToString(), material.HasProceduralProperty("missing").ToString(),
            material.HasProceduralProperty(null).ToString(), material.GetProceduralBoolean("missing").ToString(),
            material.GetProceduralFloat("missing").ToString(), Text(material.GetProceduralVector("missing")),
            material.GetProceduralEnum("missing").ToString(), (material.GetProceduralTexture("missing") == null).ToString(),
            material.IsProceduralPropertyCached("missing").ToString() });
    }

    public static string Settings(ProceduralMaterial material)
    {
        material.CacheProceduralProperty("color", true);
        bool cached = material.IsProceduralPropertyCached("color");
        material.ClearCache();
        bool afterClear = material.IsProceduralPropertyCached("color");
        string sizes = "";
        foreach (ProceduralCacheSize size in new ProceduralCacheSize[] {
                     ProceduralCacheSize.Tiny, ProceduralCacheSize.Medium, ProceduralCacheSize.NoLimit,
                     ProceduralCacheSize.None })
        {
            material.cacheSize = size;
            sizes += (int)material.cacheSize;
        }
        material.animationUpdateRate = -5;
        int rate = material.animationUpdateRate;
        material.isLoadTimeGenerated = false;
        string notAtLoad = material.isLoadTimeGenerated + "," + material.loadingBehavior;
        material.isLoadTimeGenerated = true;
        string atLoad = material.isLoadTimeGenerated + "," + material.loadingBehavior;
        material.isReadable = true;
        bool readable = material.isReadable;
        material.isReadable = false;
        return string.Join("|", new string[] {
            cached.ToString(), afterClear.ToString(), sizes, rate.ToString(), notAtLoad, atLoad,
            readable.ToString(), material.isReadable.ToString(), material.isCachedDataAvailable.ToString() });
    }

    public static string Presets(ProceduralMaterial material)
    {
        string text = material.preset;
        material.preset = text.Replace("value=\"7\"", "value=\"9\"");
        float seed = material.GetProceduralFloat("$randomseed");
        material.preset = "<sbspresets count=\"1\">\n</sbspresets>\n";
        return text.Split('\n')[0] + "|" + seed + "|" + material.GetProceduralFloat("$randomseed");
    }

    public static string ProcessorUsage(int usage)
    {
        ProceduralMaterial.substanceProcessorUsage = (ProceduralProcessorUsage)usage;
        return ProceduralMaterial.isSupported + "|" + ProceduralMaterial.substanceProcessorUsage;
    }

    public static string GeneratedTextures(ProceduralMaterial material)
    {
        Texture[] all = material.GetGeneratedTextures();
        string names = "";
        foreach (Texture texture in all)
            names += texture.name + ":" + (texture is ProceduralTexture) + ";";
        ProceduralTexture first = material.GetGeneratedTexture(all[0].name);
        ProceduralTexture height = material.GetGeneratedTexture(all[1].name);
        return string.Join("|", new string[] {
            all.Length.ToString(), names, (first == all[0]).ToString(),
            (material.GetGeneratedTexture("none") == null).ToString(),
            (first.GetProceduralMaterial() == material).ToString(), first.GetProceduralOutputType().ToString(),
            height.GetProceduralOutputType().ToString(), first.hasAlpha.ToString(), first.format.ToString(),
            first.HasBeenGenerated().ToString() });
    }

    // A 0 × 0 block still has one colour; unreadable outputs leave it zero.
    public static string PixelsBeforeAndAfterGeneration(ProceduralMaterial material)
    {
        ProceduralTexture texture = material.GetGeneratedTexture(material.GetGeneratedTextures()[0].name);
        Color32[] empty = texture.GetPixels32(0, 0, 0, -3);
        string before = empty.Length + ":" + Text(empty[0]);
        // No output is that large: refused before an array is made.
        before += ":" + texture.GetPixels32(0, 0, 100000, 100000).Length;
        material.isReadable = true;
        material.RebuildTexturesImmediately();
        bool processing = material.isProcessing;
        Color32[] block = texture.GetPixels32(3, 3, 2, 2);
        string pixels = "";
        foreach (Color32 c in block)
            pixels += Text(c) + ";";
        return string.Join("|", new string[] {
            before, processing.ToString(), texture.HasBeenGenerated().ToString(), block.Length.ToString(), pixels });
    }

    // Queued rebuilds go; nothing is in work while the worker sleeps.
    public static string StopRebuilds(ProceduralMaterial material)
    {
        material.RebuildTextures();
        bool queued = material.isProcessing;
        ProceduralMaterial.StopRebuilds();
        return queued + "|" + material.isProcessing;
    }

    public static string WrongHandles(ProceduralMaterial destroyed)
    {
        ProceduralMaterial plain = new ProceduralMaterial();
        ProceduralMaterial none = null;
        ProceduralTexture unbound = new ProceduralTexture();
        return string.Join("|", new string[] {
            Catch(() => plain.HasProceduralProperty("color")), Catch(() => destroyed.GetProceduralFloat("color")),
            Catch(() => none.RebuildTextures()).Split(':')[0], Catch(() => { bool a = unbound.hasAlpha; }),
            Catch(() => unbound.GetPixels32(0, 0, 1, 1)) });
    }
}
