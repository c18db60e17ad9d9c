using System;
using System.Reflection;
using VeltoEngine;
using Object = VeltoEngine.Object;
using static ProbeAnswers;

// Meshes, renderers, queued and screen-space drawing, gradients, levels of detail, static batching
// and frustum planes from script code; each probe answers what it saw joined with "|".
public static class MeshRendererProbes
{
    public static LineRenderer FreshLine;
    public static Camera QueueCamera;

    static string Join(int[] values)
    {
        return string.Join(",", Array.ConvertAll(values, v => v.ToString()));
    }

    static Mesh Quad(string name)
    {
        Mesh mesh = new Mesh();
        mesh.name = name;
        mesh.vertices = new Vector3[] {new Vector3(0F, 0F, 0F), new Vector3(1F, 0F, 0F), new Vector3(1F, 1F, 0F),
                                       new Vector3(0F, 1F, 0F)};
        mesh.uv = new Vector2[] {new Vector2(0F, 0F), new Vector2(1F, 0F), new Vector2(1F, 1F), new Vector2(0F, 1F)};
        mesh.colors32 = new Color32[] {new Color32(1, 2, 3, 4), new Color32(1, 2, 3, 4), new Color32(1, 2, 3, 4),
                                       new Color32(1, 2, 3, 4)};
        mesh.triangles = new int[] {0, 1, 2, 0, 2, 3};
        return mesh;
    }

    static object CallPrivate(object target, Type type, string name, object[] arguments)
    {
        MethodInfo method = type.GetMethod(name, BindingFlags.Static | BindingFlags.Instance | BindingFlags.NonPublic |
                                                     BindingFlags.Public);
        return method.Invoke(target, arguments);
    }

    // The refusals leave the quad as it was: 4 vertices, one sub-mesh, its six indices.
    public static string MeshRefusals()
    {
        Mesh mesh = Quad("Quad");
        string built = mesh.vertexCount + "," + mesh.subMeshCount;
        mesh.vertices = new Vector3[65536];
        mesh.triangles = new int[] {0, 1, 4, 0, 2, 3};
        mesh.triangles = new int[] {0, 1, 2, 0, 2, 3, 1};
        mesh.SetTriangles(new int[] {0, 1, -1}, 0);
        mesh.normals = new Vector3[3];
        mesh.subMeshCount = -1;
        return built + "|" + mesh.vertexCount + "|" + mesh.subMeshCount + "|" + Join(mesh.triangles) + "|" +
               mesh.normals.Length + "|" + mesh.colors32[3].a + "|" + mesh.uv[2].x;
    }

    public static string MeshCopiesCombinesAndWeights()
    {
        Mesh shared = Quad("Shared");
        GameObject go = new GameObject("F");
        MeshFilter filter = go.AddComponentOfType<MeshFilter>();
        filter.sharedMesh = shared;
        Mesh first = filter.mesh;
        Mesh second = filter.mesh;
        string copies = (first == second) + "," + first.name + "," + (filter.sharedMesh == first);

        CombineInstance a = new CombineInstance();
        a.mesh = Quad("A");
        a.transform = Matrix4x4.identity;
        CombineInstance none = new CombineInstance();
        CombineInstance b = new CombineInstance();
        b.mesh = Quad("B");
        b.transform = Matrix4x4.identity;
        Mesh target = new Mesh();
        target.CombineMeshes(new CombineInstance[] {a, none, b});
        Mesh destroyed = Quad("Gone");
        CombineInstance gone = new CombineInstance();
        Object.DestroyImmediate(destroyed);
        gone.mesh = destroyed;

        BoneWeight zero = new BoneWeight();
        BoneWeight w1 = new BoneWeight();
        w1.weight0 = 0.5F;
        w1.boneIndex1 = 2;
        BoneWeight w2 = w1;
        w2.weight0 = 0.500001F;

        Mesh uploaded = Quad("Up");
        uploaded.UploadMeshData(true);
        return copies + "|" + target.vertexCount + "," + target.subMeshCount + "|" + (gone.mesh == null) + "|" +
               zero.GetHashCode() + "," + (w1 == w2) + "," + w1.Equals(w2) + "," + (w1 != w2) + "|" +
               uploaded.vertices.Length + "," + uploaded.isReadable;
    }

    public static string RendererRules(string shaderText)
    {
        GameObject go = new GameObject("R");
        go.AddComponentOfType<MeshFilter>();
        MeshRenderer renderer = go.AddComponentOfType<MeshRenderer>();
        bool empty = renderer.sharedMaterial == null;
        Material shared = new Material(shaderText);
        shared.name = "S";
        renderer.material = shared;
        Material first = renderer.material;
        Material second = renderer.material;
        string materials = empty + "," + renderer.sharedMaterials.Length + "," + (first == second) + "," + first.name +
                           "," + (renderer.sharedMaterial == first);
        renderer.sortingOrder = 40000;
        renderer.lightmapIndex = 255;
        int none = renderer.lightmapIndex;
        renderer.lightmapIndex = 300;
        string nullArray = Catch(() => renderer.sharedMaterials = null);
        renderer.Render(0);
        CallPrivate(renderer, typeof(Renderer), "SetSubsetIndex", new object[] {-1, 0});
        int slots = renderer.sharedMaterials.Length;

        GameObject lines = new GameObject("L");
        FreshLine = lines.AddComponentOfType<LineRenderer>();
        GameObject other = new GameObject("L2");
        LineRenderer line = other.AddComponentOfType<LineRenderer>();
        line.SetVertexCount(-1);
        line.SetPosition(0, Vector3.one);
        TrailRenderer trail = other.AddComponentOfType<TrailRenderer>();
        Projector projector = other.AddComponentOfType<Projector>();
        projector.isOrthoGraphic = true;
        projector.orthoGraphicSize = 3F;
        GameObject skinned = new GameObject("S");
        SkinnedMeshRenderer skin = skinned.AddComponentOfType<SkinnedMeshRenderer>();
        skin.skinNormals = false;
        skin.SetBlendShapeWeight(0, 1F);
        skin.bones = null;
        string skinText = skin.skinNormals + "," + skin.GetBlendShapeWeight(0) + "," + skin.bones.Length;
        string projected = skinText + "," + projector.orthographic + "," + projector.orthographicSize + "," + projector.fieldOfView;
        return materials + "|" + renderer.sortingOrder + "|" + none + "," + renderer.lightmapIndex + "|" + nullArray +
               "|" + slots + "|" + trail.time + "," + trail.startWidth + "," + trail.autodestruct + "|" + projected;
    }

    // A quad skinned to two bones from script code: the bone list, root bone, quality, mesh and
    // bounds read back, and the baked pose follows the moved bone, in the renderer's space.
    public static string SkinnedFromScripts()
    {
        GameObject body = new GameObject("Body");
        body.transform.position = new Vector3(10F, 0F, 0F);
        GameObject left = new GameObject("Left");
        GameObject right = new GameObject("Right");
        left.transform.parent = body.transform;
        right.transform.parent = body.transform;
        left.transform.localPosition = Vector3.zero;
        right.transform.localPosition = Vector3.zero;
        Mesh mesh = Quad("Skin");
        BoneWeight toLeft = new BoneWeight();
        toLeft.weight0 = 1F;
        toLeft.boneIndex0 = 0;
        BoneWeight toRight = new BoneWeight();
        toRight.weight0 = 1F;
        toRight.boneIndex0 = 1;
        mesh.boneWeights = new BoneWeight[] { toLeft, toRight, toRight, toLeft };
        Matrix4x4 bind = left.transform.worldToLocalMatrix * body.transform.localToWorldMatrix;
        mesh.bindposes = new Matrix4x4[] { bind, bind };
        SkinnedMeshRenderer skin = body.AddComponentOfType<SkinnedMeshRenderer>();
        skin.sharedMesh = mesh;
        skin.bones = new Transform[] { left.transform, right.transform };
        skin.rootBone = left.transform;
        skin.quality = SkinQuality.Bone1;
        skin.localBounds = new Bounds(new Vector3(0.5F, 0.5F, 0F), new Vector3(2F, 2F, 2F));
        string read = skin.bones.Length + "," + (skin.bones[1] == right.transform) + "," +
                      (skin.rootBone == left.transform) + "," + (int)skin.quality + "," + (skin.sharedMesh == mesh) +
                      "," + skin.localBounds.extents.x;
        right.transform.localPosition = new Vector3(0F, 3F, 0F);
        Mesh baked = new Mesh();
        skin.BakeMesh(baked);
        string pose = string.Join(";", Array.ConvertAll(baked.vertices, v => v.x + "," + v.y));
        string noTarget = "none";
        try
        {
            skin.BakeMesh(null);
        }
        catch (Exception e)
        {
            noTarget = e.GetType().Name;
        }
        Object.DestroyImmediate(body);
        Object.DestroyImmediate(mesh);
        Object.DestroyImmediate(baked);
        return read + "|" + pose + "|" + noTarget;
    }

    // Two queued draws for the camera: position and rotation with the defaults, then the matrix
    // form with cast shadows off; and two for every camera.
    public static string QueuedAndScreenDraws(Texture2D texture, string shaderText)
    {
        Mesh mesh = Quad("Q");
        Material material = new Material(shaderText);
        GameObject go = new GameObject("C");
        QueueCamera = go.AddComponentOfType<Camera>();
        MaterialPropertyBlock block = new MaterialPropertyBlock();
        block.AddFloat("_Shininess", 3F);
        Graphics.DrawMesh(mesh, new Vector3(1F, 2F, 3F), Quaternion.identity, material, 5, QueueCamera);
        Graphics.DrawMesh(mesh, Matrix4x4.identity, material, 40, QueueCamera, 7, block, false, true);
        Graphics.DrawMesh(mesh, Vector3.zero, Quaternion.identity, material, 0);
        Graphics.DrawTexture(new Rect(1F, 2F, 3F, 4F), texture);
        Graphics.Blit(texture, (Material)null);
        Graphics.Blit(texture, null, null, 0);
        Graphics.SetRenderTarget(new RenderBuffer[0], new RenderBuffer());
        Graphics.DrawProcedural(MeshTopology.Triangles, 3, 2);
        Graphics.DrawProceduralIndirect(MeshTopology.Triangles, null);
        Graphics.BlitMultiTap(texture, null, null, Vector2.zero);
        Matrix4x4 missing = block.GetMatrix("_Nothing");
        block.AddFloat("_Twice", 1F);
        block.AddFloat("_Twice", 2F);
        return (missing == Matrix4x4.identity) + "|" + block.GetFloat("_Twice") + "|" +
               (Graphics.activeColorBuffer.Equals(new RenderBuffer()));
    }

    // Every pass of the material over the whole target, then pass 1 of a one-pass material.
    public static string BlitThroughMaterial(string shaderText)
    {
        Material material = new Material(shaderText);
        material.color = new Color(0F, 1F, 0F, 1F);
        Graphics.Blit(null, material);
        Material other = new Material(shaderText);
        other.color = new Color(1F, 0F, 0F, 1F);
        Graphics.Blit(null, other, 1);
        return material.passCount.ToString();
    }

    static string Keys(Gradient gradient)
    {
        GradientColorKey[] keys = gradient.colorKeys;
        string text = keys.Length.ToString();
        for (int i = 0; i < keys.Length; ++i)
            text += " " + keys[i].color.r + "@" + keys[i].time;
        return text;
    }

    public static string GradientRules()
    {
        Gradient gradient = new Gradient();
        bool low = gradient.Evaluate(-1F) == gradient.Evaluate(0F);
        bool high = gradient.Evaluate(2F) == gradient.Evaluate(1F);
        gradient.SetKeys(new GradientColorKey[] {new GradientColorKey(new Color(1F, 0F, 0F, 1F), 0F),
                                                  new GradientColorKey(new Color(0F, 0F, 1F, 1F), 0.5F)},
                         new GradientAlphaKey[] {new GradientAlphaKey(1F, 0F), new GradientAlphaKey(0.5F, 1F)});
        string before = Keys(gradient);
        gradient.colorKeys = new GradientColorKey[9];
        gradient.SetKeys(null, new GradientAlphaKey[0]);
        bool half = gradient.colorKeys[1].time == 32768F / 65535F;
        Color mid = gradient.Evaluate(0.25F);
        GradientAlphaKey[] alpha = gradient.alphaKeys;
        return low + "," + high + "|" + before + "|" + Keys(gradient) + "|" + half + "|" + mid.r + "," + mid.b + "|" +
               alpha.Length + " " + alpha[1].alpha;
    }

    public static string LODRules()
    {
        GameObject go = new GameObject("G");
        LODGroup group = go.AddComponentOfType<LODGroup>();
        MeshRenderer renderer = go.AddComponentOfType<MeshRenderer>();
        group.SetLODS(new LOD[] {new LOD(0.6F, new Renderer[] {renderer}), new LOD(0.3F, new Renderer[] {null}),
                                 new LOD(0.1F, null)});
        int three = group.lodCount;
        group.SetLODS(new LOD[] {new LOD(0.6F, null), new LOD(0.6F, null)});
        int kept = group.lodCount;
        LOD[] ten = new LOD[10];
        for (int i = 0; i < 10; ++i)
            ten[i] = new LOD(0.9F - i * 0.05F, null);
        group.SetLODS(ten);
        return three + "|" + kept + "|" + group.lodCount;
    }

    static GameObject Batchable(string name, Mesh mesh, Material[] materials)
    {
        GameObject go = new GameObject(name);
        go.AddComponentOfType<MeshFilter>().sharedMesh = mesh;
        go.AddComponentOfType<MeshRenderer>().sharedMaterials = materials;
        return go;
    }

    static Mesh Big(int vertices)
    {
        Mesh mesh = new Mesh();
        mesh.vertices = new Vector3[vertices];
        mesh.triangles = new int[] {0, 1, 2};
        return mesh;
    }

    public static string StaticBatching(string shaderText)
    {
        Material material = new Material(shaderText);
        GameObject big1 = Batchable("Big1", Big(40000), new Material[] {material});
        GameObject big2 = Batchable("Big2", Big(40000), new Material[] {material});
        StaticBatchingUtility.Combine(new GameObject[] {big1, big2}, null);
        string bigs = big1.GetComponent<MeshRenderer>().isPartOfStaticBatch + "," +
                      big2.GetComponent<MeshRenderer>().isPartOfStaticBatch;

        Mesh two = Quad("Two");
        two.subMeshCount = 2;
        two.SetTriangles(new int[] {0, 2, 3}, 1);
        GameObject root = new GameObject("Root");
        GameObject a = Batchable("A", two, new Material[] {material, material, material});
        GameObject b = Batchable("B", Quad("One"), new Material[] {material});
        a.transform.parent = root.transform;
        b.transform.parent = root.transform;
        StaticBatchingUtility.Combine(root);
        MeshRenderer ra = a.GetComponent<MeshRenderer>();
        Mesh combined = a.GetComponent<MeshFilter>().sharedMesh;
        string result = ra.sharedMaterials.Length + "," + ra.isPartOfStaticBatch + "," +
                        b.GetComponent<MeshRenderer>().isPartOfStaticBatch + "," + combined.name + "," +
                        combined.vertexCount + "," + (b.GetComponent<MeshFilter>().sharedMesh == combined);
        StaticBatchingUtility.Combine(root);
        return bigs + "|" + result + "|" + (a.GetComponent<MeshFilter>().sharedMesh == combined);
    }

    static string Text(Plane p)
    {
        return p.normal.x + "," + p.normal.y + "," + p.normal.z + "," + p.distance;
    }

    public static string FrustumPlanes()
    {
        Plane[] planes = GeometryUtility.ExtractPlanes(Matrix4x4.identity);
        string text = planes.Length.ToString();
        for (int i = 0; i < planes.Length; ++i)
            text += " " + Text(planes[i]);
        Vector3 unit = new Vector3(1F, 1F, 1F);
        bool far = GeometryUtility.TestPlanesAABB(planes, new Bounds(new Vector3(0F, 0F, 5F), unit));
        bool origin = GeometryUtility.TestPlanesAABB(planes, new Bounds(Vector3.zero, unit));
        bool none = GeometryUtility.TestPlanesAABB(new Plane[0], new Bounds(new Vector3(0F, 0F, 5F), unit));
        LightmapData data = new LightmapData();
        data.lightmapFar = null;
        string mode = Catch(() => LightmapSettings.lightmapsMode = 4);
        return text + "|" + far + "," + origin + "," + none + "|" + mode;
    }
}
