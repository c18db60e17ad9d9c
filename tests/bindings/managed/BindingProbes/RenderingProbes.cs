using System;
using VeltoEngine;
using Object = VeltoEngine.Object;
using static ProbeAnswers;

// Materials, shaders, meshes and compute buffers from script code; each probe answers what it saw
// joined with "|".
public static class RenderingProbes
{
    public static string MaterialChecks(string shaderText)
    {
        Material material = new Material(shaderText);
        material.name = "M";
        material.SetVector("_Vec", new Vector4(1F, 2F, 3F, 4F));
        string vector = Text(material.GetColor("_Vec"));
        material.SetFloat("_Shininess", 2.9F);
        int down = material.GetInt("_Shininess");
        material.SetFloat("_Shininess", -2.9F);
        int up = material.GetInt("_Shininess");
        material.SetInt("_Shininess", 7);
        int seven = material.GetInt("_Shininess");
        bool pastEnd = material.SetPass(material.passCount);
        bool negative = material.SetPass(-1);
        material.CopyPropertiesFromMaterial(null);
        Shader.SetGlobalTextureMatrixName("", "m");
        Shader.SetGlobalTextureMatrixName("_MainTex", null);
        string scale = Text(material.GetTextureScale("_Missing"));
        string offset = Text(material.GetTextureOffset("_Missing"));
        material.renderQueue = 2500;
        int custom = material.renderQueue;
        material.renderQueue = -1;
        int shaderQueue = material.renderQueue;
        material.shaderKeywords = new string[] { "A_ON", "B_ON" };
        string keywords = string.Join(",", material.shaderKeywords);
        material.shaderKeywords = null;
        int cleared = material.shaderKeywords.Length;
        Material start = new Material(material);
        Material end = new Material(material);
        start.SetFloat("_Shininess", 1F);
        end.SetFloat("_Shininess", 3F);
        material.Lerp(start, end, 1.5F);
        float lerpHigh = material.GetFloat("_Shininess");
        material.Lerp(start, end, -1F);
        float lerpLow = material.GetFloat("_Shininess");
        material.Lerp(start, end, 0.25F);
        float lerpQuarter = material.GetFloat("_Shininess");
        string tag = "[" + material.GetTag("NoSuchTag", false) + "]";
        string copyName = start.name;
        bool hasColor = material.HasProperty("_Color");
        bool hasMissing = material.HasProperty("_Missing");
        Material nothing = null;
        string nullReceiver = Catch(() => nothing.SetFloat(1, 1F));
        string nameOfShader = material.shader != null ? material.shader.name : "(none)";
        Matrix4x4 missing = material.GetMatrix("_Missing");
        return vector + "|" + down + "|" + up + "|" + seven + "|" + pastEnd + "|" + negative + "|" + scale + "|" +
               offset + "|" + custom + "|" + shaderQueue + "|" + keywords + "|" + cleared + "|" + lerpHigh + "|" +
               lerpLow + "|" + lerpQuarter + "|" + tag + "|" + copyName + "|" + hasColor + "|" + hasMissing + "|" +
               nullReceiver + "|" + nameOfShader + "|" + (missing == Matrix4x4.identity);
    }

    public static string SetFirstPass(string shaderText)
    {
        Material material = new Material(shaderText);
        return material.SetPass(0).ToString();
    }

    public static string MeshChecks()
    {
        Mesh mesh = new Mesh();
        mesh.name = "Foo";
        mesh.vertices = new Vector3[] { new Vector3(0F, 0F, 0F), new Vector3(1F, 0F, 0F), new Vector3(0F, 1F, 0F) };
        mesh.colors32 = new Color32[] { new Color32(255, 0, 128, 255), new Color32(0, 0, 0, 0), new Color32(1, 2, 3, 4) };
        mesh.triangles = new int[] { 0, 1, 2 };
        BoneWeight weight = new BoneWeight();
        weight.weight0 = 1F;
        weight.boneIndex0 = 2;
        mesh.boneWeights = new BoneWeight[] { weight, weight, weight };
        int readableVertices = mesh.vertices.Length;
        int normals = mesh.normals.Length;
        Color first = mesh.colors[0];
        Color32 firstBytes = mesh.colors32[0];
        int topology = (int)mesh.GetTopology(0);
        int badTopology = (int)mesh.GetTopology(-1);
        int atCount = (int)mesh.GetTopology(mesh.subMeshCount);
        mesh.subMeshCount = -2;
        int subMeshes = mesh.subMeshCount;
        string blendName = Catch(() => mesh.GetBlendShapeName(mesh.blendShapeCount));
        string blendNegative = Catch(() => mesh.GetBlendShapeName(-1));
        int blendIndex = mesh.GetBlendShapeIndex("none");
        mesh.UploadMeshData(true);
        bool readable = mesh.isReadable;
        int lockedVertices = mesh.vertices.Length;
        mesh.triangles = new int[] { 0, 2, 1 };
        int lockedTriangles = mesh.triangles.Length;
        BoneWeight[] weights = mesh.boneWeights;
        return readableVertices + "|" + normals + "|" + first.r + "," + first.g + "," + first.b + "," + first.a + "|" +
               firstBytes.r + "," + firstBytes.g + "," + firstBytes.b + "," + firstBytes.a + "|" + topology + "|" +
               badTopology + "|" + atCount + "|" + subMeshes + "|" + blendName + "|" + blendNegative + "|" +
               blendIndex + "|" + readable + "|" + lockedVertices + "|" + lockedTriangles + "|" + weights.Length +
               "|" + weights[1].boneIndex0 + "|" + (CombineInstanceMesh() == null);
    }

    static Mesh CombineInstanceMesh()
    {
        CombineInstance instance = new CombineInstance();
        return instance.mesh;
    }

    public static string ComputeBufferChecks()
    {
        ComputeBuffer buffer = new ComputeBuffer(10, 4);
        int count = buffer.count;
        int stride = buffer.stride;
        buffer.Release();
        string afterRelease = Catch(() => { int c = buffer.count; });
        string secondRelease = Catch(() => buffer.Release());
        ComputeBuffer.CopyCount(null, null, 0);
        return count + "|" + stride + "|" + afterRelease + "|" + secondRelease;
    }

    // Buffers nobody releases: their finalizers run on the runtime's finalizer thread. The
    // collector is conservative, so several are made for one at least to be collected.
    public static string AbandonComputeBuffer()
    {
        for (int i = 0; i < 64; ++i)
            MakeBuffer();
        GC.Collect();
        GC.WaitForPendingFinalizers();
        return "done";
    }

    static void MakeBuffer()
    {
        new ComputeBuffer(4, 16);
    }

    public static string RendererChecks(string shaderText)
    {
        GameObject go = new GameObject("R");
        go.AddComponentOfType<MeshFilter>();
        MeshRenderer renderer = go.AddComponentOfType<MeshRenderer>();
        bool noShared = renderer.sharedMaterial == null;
        Material material = new Material(shaderText);
        material.name = "M";
        renderer.sharedMaterial = material;
        int count = renderer.sharedMaterials.Length;
        Material first = renderer.material;
        Material second = renderer.material;
        bool same = first == second;
        bool sharedIsCopy = renderer.sharedMaterial == first;
        renderer.sortingOrder = 70000;
        int cut = renderer.sortingOrder;
        renderer.sortingOrder = -3;
        int negative = renderer.sortingOrder;
        string nullArray = Catch(() => renderer.materials = null);
        renderer.sharedMaterials = new Material[] { material, null };
        int two = renderer.sharedMaterials.Length;
        bool slotEmpty = renderer.sharedMaterials[1] == null;
        string nullDest = Catch(() => renderer.GetPropertyBlock(null));
        MaterialPropertyBlock block = new MaterialPropertyBlock();
        block.AddFloat("_Shininess", 5F);
        renderer.SetPropertyBlock(block);
        MaterialPropertyBlock back = new MaterialPropertyBlock();
        renderer.GetPropertyBlock(back);
        float copied = back.GetFloat("_Shininess");
        renderer.Render(0);
        bool batched = renderer.isPartOfStaticBatch;
        return noShared + "|" + count + "|" + same + "|" + first.name + "|" + sharedIsCopy + "|" + cut + "|" +
               negative + "|" + nullArray + "|" + two + "|" + slotEmpty + "|" + nullDest + "|" + copied + "|" +
               batched;
    }

    public static string TextMeshColor()
    {
        GameObject go = new GameObject("T");
        TextMesh text = go.AddComponentOfType<TextMesh>();
        text.color = new Color(1.5F, -0.2F, 0.5F, 1F);
        Color c = text.color;
        return Mathf.RoundToInt(c.r * 255F) + "," + Mathf.RoundToInt(c.g * 255F) + "," + Mathf.RoundToInt(c.b * 255F) +
               "," + Mathf.RoundToInt(c.a * 255F);
    }

    public static string PropertyBlockChecks()
    {
        MaterialPropertyBlock block = new MaterialPropertyBlock();
        block.AddFloat("_Twice", 1F);
        block.AddFloat("_Twice", 2F);
        float twice = block.GetFloat("_Twice");
        bool identity = block.GetMatrix("_Missing") == Matrix4x4.identity;
        Vector4 none = block.GetVector("_Missing");
        block.AddTexture(Shader.PropertyToID("_MainTex"), null);
        bool noTexture = block.GetTexture("_MainTex") == null;
        block.Clear();
        float cleared = block.GetFloat("_Twice");
        System.Reflection.MethodInfo destroy = typeof(MaterialPropertyBlock).GetMethod(
            "DestroyBlock", System.Reflection.BindingFlags.Instance | System.Reflection.BindingFlags.NonPublic);
        destroy.Invoke(block, null);
        string afterDestroy = Catch(() => block.GetFloat("_Twice"));
        string secondDestroy = Catch(() => destroy.Invoke(block, null));
        return twice + "|" + identity + "|" + none.x + "," + none.w + "|" + noTexture + "|" + cleared + "|" +
               afterDestroy + "|" + secondDestroy;
    }

    static Mesh Quad()
    {
        Mesh mesh = new Mesh();
        mesh.vertices = new Vector3[] { new Vector3(0F, 0F, 0F), new Vector3(0.5F, 0F, 0F), new Vector3(0.5F, 1F, 0F),
                                        new Vector3(0F, 1F, 0F) };
        mesh.triangles = new int[] { 0, 1, 2, 0, 2, 3 };
        return mesh;
    }

    public static string GraphicsChecks()
    {
        Mesh mesh = Quad();
        Graphics.DrawMeshNow(mesh, Vector3.zero, Quaternion.identity);
        Graphics.SetRenderTarget(new RenderBuffer[0], new RenderBuffer());
        string badMode = Catch(() => GL.Begin(2));
        GL.PopMatrix();
        Matrix4x4 projection = Matrix4x4.TRS(new Vector3(1F, 2F, 3F), Quaternion.identity, new Vector3(2F, 3F, 4F));
        bool sameTexture = GL.GetGPUProjectionMatrix(projection, true) == projection;
        bool sameScreen = GL.GetGPUProjectionMatrix(projection, false) == projection;
        GL.PushMatrix();
        GL.LoadIdentity();
        GL.PopMatrix();
        return badMode + "|" + sameTexture + "|" + sameScreen;
    }

    // The left half by a mesh drawn now, the right half by a GL quad, both with the material's pass.
    public static string DrawHalves(string shaderText)
    {
        Material left = new Material(shaderText);
        left.color = new Color(1F, 0F, 0F, 1F);
        Material right = new Material(shaderText);
        right.color = new Color(0F, 0F, 1F, 1F);
        GL.PushMatrix();
        GL.LoadOrtho();
        bool leftPass = left.SetPass(0);
        Graphics.DrawMeshNow(Quad(), Matrix4x4.identity);
        bool rightPass = right.SetPass(0);
        GL.Begin(GL.QUADS);
        GL.Vertex3(0.5F, 0F, 0F);
        GL.Vertex3(1F, 0F, 0F);
        GL.Vertex3(1F, 1F, 0F);
        GL.Vertex3(0.5F, 1F, 0F);
        GL.End();
        GL.PopMatrix();
        return leftPass + "|" + rightPass;
    }

    public static Sprite LastSprite;

    public static string SpriteChecks(Texture2D texture)
    {
        Sprite sprite = Sprite.Create(texture, new Rect(0F, 0F, 8F, 8F), new Vector2(0.5F, 0.5F));
        LastSprite = sprite;
        Vector4 border = sprite.border;
        string mode = Catch(() => { SpritePackingMode m = sprite.packingMode; });
        string rotation = Catch(() => { SpritePackingRotation r = sprite.packingRotation; });
        Rect rect = sprite.rect;
        bool noTexture = Sprite.Create(null, new Rect(0F, 0F, 8F, 8F), new Vector2(0.5F, 0.5F)) == null;
        GameObject go = new GameObject("S");
        SpriteRenderer renderer = go.AddComponentOfType<SpriteRenderer>();
        renderer.sprite = sprite;
        renderer.color = new Color(0.25F, 0.5F, 0.75F, 1F);
        Color tint = renderer.color;
        Vector2 minSize = VeltoEngine.Sprites.DataUtility.GetMinSize(sprite);
        return sprite.pixelsPerUnit + "|" + border.x + "," + border.y + "," + border.z + "," + border.w + "|" +
               sprite.packed + "|" + mode + "|" + rotation + "|" + rect.width + "x" + rect.height + "|" + noTexture +
               "|" + (renderer.sprite == sprite) + "|" + tint.r + "," + tint.g + "," + tint.b + "," + tint.a + "|" +
               minSize.x + "," + minSize.y;
    }

    public static string PackedSpriteChecks()
    {
        Sprite sprite = LastSprite;
        string rect = Catch(() => { Rect r = sprite.textureRect; });
        string offset = Catch(() => { Vector2 o = sprite.textureRectOffset; });
        return sprite.packed + "|" + (int)sprite.packingMode + "|" + rect + "|" + offset;
    }

    static string CallPrivateStatic(Type type, string name, object[] arguments)
    {
        System.Reflection.MethodInfo method =
            type.GetMethod(name, System.Reflection.BindingFlags.Static | System.Reflection.BindingFlags.NonPublic);
        try
        {
            method.Invoke(null, arguments);
            return "none";
        }
        catch (System.Reflection.TargetInvocationException e)
        {
            return e.InnerException.GetType().Name + ":" + e.InnerException.Message;
        }
    }

    public static string GeometryChecks()
    {
        Matrix4x4 projection = Matrix4x4.identity;
        Plane[] planes = GeometryUtility.CalculateFrustumPlanes(projection);
        bool inside = GeometryUtility.TestPlanesAABB(planes, new Bounds(Vector3.zero, new Vector3(0.5F, 0.5F, 0.5F)));
        bool outside = GeometryUtility.TestPlanesAABB(planes, new Bounds(new Vector3(5F, 0F, 0F), new Vector3(0.5F, 0.5F, 0.5F)));
        bool noPlanes = GeometryUtility.TestPlanesAABB(new Plane[0], new Bounds(new Vector3(5F, 0F, 0F), Vector3.zero));
        string fewPlanes = CallPrivateStatic(typeof(GeometryUtility), "INTERNAL_CALL_Internal_ExtractPlanes",
                                             new object[] { new Plane[5], projection });
        string shortCoefficients = CallPrivateStatic(typeof(LightProbes), "INTERNAL_CALL_GetInterpolatedLightProbe",
                                                     new object[] { null, Vector3.zero, null, new float[26] });
        GameObject go = new GameObject("W");
        WindZone wind = go.AddComponentOfType<WindZone>();
        wind.radius = -5F;
        wind.windMain = 2.5F;
        wind.mode = WindZoneMode.Spherical;
        LightProbeGroup group = go.AddComponentOfType<LightProbeGroup>();
        group.probePositions = new Vector3[] { Vector3.zero };
        return inside + "|" + outside + "|" + noPlanes + "|" + fewPlanes + "|" + shortCoefficients + "|" + wind.radius +
               "|" + wind.windMain + "|" + wind.mode + "|" + (group != null ? group.probePositions.Length.ToString() : "no group");
    }

    // The group is a behaviour: found as one, and its enabled flag is the native component's.
    // Answers "found|same|enabled after disabling|instance id".
    public static string LightProbeGroupAsBehaviour()
    {
        GameObject go = new GameObject("Probes");
        LightProbeGroup group = go.AddComponentOfType<LightProbeGroup>();
        Behaviour behaviour = go.GetComponent(typeof(Behaviour)) as Behaviour;
        if (behaviour == null)
            return "not a behaviour";
        behaviour.enabled = false;
        return (behaviour == (Component)group) + "|" + behaviour.enabled + "|" + group.GetInstanceID();
    }

    public static string LightClamps()
    {
        GameObject go = new GameObject("Lamp");
        Light light = go.AddComponentOfType<Light>();
        light.intensity = 9.5F;
        light.shadowBias = 50F;
        light.spotAngle = 200F;
        string result = light.intensity + "|" + light.spotAngle + "|" + light.shadowBias;
        Object.DestroyImmediate(go);
        return result;
    }

    public static string StaticBatchingChecks()
    {
        string nullMesh = CallPrivateStatic(typeof(StaticBatchingUtility), "InternalCombineIndices", new object[] { null, null });
        System.Reflection.MethodInfo vertices = typeof(StaticBatchingUtility).GetMethod(
            "InternalCombineVertices", System.Reflection.BindingFlags.Static | System.Reflection.BindingFlags.NonPublic);
        Type instanceType = typeof(StaticBatchingUtility).Assembly.GetType("VeltoEngine.MeshSubsetCombineUtility+MeshInstance");
        Mesh combined = (Mesh)vertices.Invoke(null, new object[] { Array.CreateInstance(instanceType, 0), "Combined" });
        string name = combined != null ? combined.name : "(null)";
        if (combined != null)
            Object.DestroyImmediate(combined);
        return nullMesh + "|" + name;
    }

    public static string AbandonPropertyBlocks()
    {
        for (int i = 0; i < 64; ++i)
            MakeBlock();
        GC.Collect();
        GC.WaitForPendingFinalizers();
        return "done";
    }

    static void MakeBlock()
    {
        new MaterialPropertyBlock().AddFloat("_Shininess", 1F);
    }
}
