using System.Collections.Generic;
using VeltoEngine;

// One mesh, renderer and material instance that a panel fills with consecutive widgets of one look.
// Batch objects are pooled while playing and survive level loads.
public class UIDrawBatch : MonoBehaviour
{
    public delegate void RenderCallback(Material material);

    public UIPanel ownerPanel;
    public UIPanel panel;
    public Texture maskTexture;
    public GrowList<Vector3> positions = new GrowList<Vector3>();
    public GrowList<Vector3> normals = new GrowList<Vector3>();
    public GrowList<Vector4> tangents = new GrowList<Vector4>();
    public GrowList<Vector2> uvs = new GrowList<Vector2>();
    public GrowList<Color32> colors = new GrowList<Color32>();
    private Material sourceMaterialValue;
    private Texture textureValue;
    private Shader shaderValue;
    private Transform transformCache;
    private Mesh mesh;
    private MeshFilter meshFilter;
    private MeshRenderer meshRenderer;
    private Material materialInstanceValue;
    private int[] indices;
    public RenderCallback renderCallback;
    public int widgetCount;
    public int minDepth = int.MaxValue;
    public int maxDepth = int.MinValue;
    public bool keepBounds;
    public int clipLevels;
    private bool materialStale = true;
    private bool singleClipFallback;
    private int renderQueueValue = 3000;
    private int triangleCountValue;
    public bool needsRefill;
    private bool usesMaskTexture;
    private string missingShaderReported;

    private static readonly GrowList<UIDrawBatch> inUse = new GrowList<UIDrawBatch>();
    private static readonly GrowList<UIDrawBatch> pooled = new GrowList<UIDrawBatch>();
    private static readonly List<int[]> indexCache = new List<int[]>(10);
    private static int[] clipRangeIds;
    private static int[] clipParamIds;

    public static GrowList<UIDrawBatch> activeBatches
    {
        get { return inUse; }
    }

    public static GrowList<UIDrawBatch> pooledBatches
    {
        get { return pooled; }
    }

    // The arrays every batch shares, oldest first; for inspection only.
    public static List<int[]> quadIndexCache
    {
        get { return indexCache; }
    }

    public int renderQueue
    {
        get { return renderQueueValue; }
        set
        {
            if (renderQueueValue == value)
                return;
            renderQueueValue = value;
            if (materialInstanceValue)
                materialInstanceValue.renderQueue = value;
        }
    }

    public int effectiveRenderQueue
    {
        get { return materialInstanceValue ? materialInstanceValue.renderQueue : renderQueueValue; }
    }

    public int sortingOrder
    {
        get { return meshRenderer ? meshRenderer.sortingOrder : 0; }
        set
        {
            if (meshRenderer && meshRenderer.sortingOrder != value)
                meshRenderer.sortingOrder = value;
        }
    }

    public Transform cachedTransform
    {
        get
        {
            if (!transformCache)
                transformCache = transform;
            return transformCache;
        }
    }

    public Material sourceMaterial
    {
        get { return sourceMaterialValue; }
        set
        {
            if (sourceMaterialValue == value)
                return;
            sourceMaterialValue = value;
            materialStale = true;
        }
    }

    public Material materialInstance
    {
        get { return materialInstanceValue; }
    }

    public Texture texture
    {
        get { return textureValue; }
        set
        {
            textureValue = value;
            if (materialInstanceValue)
                materialInstanceValue.mainTexture = value;
        }
    }

    public Shader shader
    {
        get { return shaderValue; }
        set
        {
            if (shaderValue == value)
                return;
            shaderValue = value;
            materialStale = true;
        }
    }

    public int triangleCount
    {
        get { return mesh ? triangleCountValue : 0; }
    }

    public bool hasClipping
    {
        get { return clipLevels != 0; }
    }

    // The mesh as built; for inspection.
    public Mesh builtMesh
    {
        get { return mesh; }
    }

    public int[] currentIndices
    {
        get { return indices; }
    }

    public static UIDrawBatch Acquire(UIPanel panel, Material material, Texture texture, Shader shader)
    {
        return Acquire(null, panel, material, texture, shader);
    }

    public static UIDrawBatch Acquire(string name, UIPanel panel, Material material, Texture texture, Shader shader)
    {
        UIDrawBatch batch = Acquire(name);
        batch.gameObject.layer = panel.cachedGameObject.layer;
        batch.sourceMaterial = material;
        batch.texture = texture;
        batch.shader = shader;
        batch.renderQueue = panel.baseRenderQueue;
        batch.sortingOrder = panel.sortingOrder;
        batch.ownerPanel = panel;
        return batch;
    }

    public static UIDrawBatch Acquire(string name)
    {
        if (pooled.count > 0)
        {
            UIDrawBatch reused = pooled.TakeLast();
            inUse.Add(reused);
            if (!string.IsNullOrEmpty(name))
                reused.name = name;
            UIKitTools.SetTreeActive(reused.gameObject, true);
            return reused;
        }
        GameObject go = new GameObject(string.IsNullOrEmpty(name) ? UIKitConstants.BatchObjectName : name);
        Object.DontDestroyOnLoad(go);
        UIDrawBatch made = go.AddComponentOfType<UIDrawBatch>();
        inUse.Add(made);
        return made;
    }

    public static void Recycle(UIDrawBatch batch)
    {
        if (batch == null)
            return;
        batch.renderCallback = null;
        if (Application.isPlaying)
        {
            if (inUse.RemoveFirst(batch))
            {
                UIKitTools.SetTreeActive(batch.gameObject, false);
                pooled.Add(batch);
            }
        }
        else
        {
            inUse.RemoveFirst(batch);
            UIKitTools.DestroyPromptly(batch.gameObject);
        }
    }

    // Deactivated objects are not put into the pool.
    public static void RetireAllActive()
    {
        bool playing = Application.isPlaying;
        for (int i = inUse.count - 1; i >= 0; i--)
        {
            UIDrawBatch batch = inUse[i];
            if (!batch)
                continue;
            if (playing)
                UIKitTools.SetTreeActive(batch.gameObject, false);
            else
                UIKitTools.DestroyPromptly(batch.gameObject);
        }
        inUse.ResetCount();
    }

    public static void DestroyPooled()
    {
        for (int i = pooled.count - 1; i >= 0; i--)
        {
            UIDrawBatch batch = pooled[i];
            if (batch)
                UIKitTools.DestroyPromptly(batch.gameObject);
        }
        pooled.ResetCount();
    }

    public static void DestroyAll()
    {
        RetireAllActive();
        DestroyPooled();
    }

    public static int CountForPanel(UIPanel panel)
    {
        int n = 0;
        for (int i = 0; i < inUse.count; i++)
        {
            if (inUse[i].ownerPanel == panel)
                n++;
        }
        return n;
    }

    public static int[] GetQuadIndices(int vertexCount, int indexCount)
    {
        for (int i = 0; i < indexCache.Count; i++)
        {
            if (indexCache[i].Length == indexCount)
                return indexCache[i];
        }
        int[] made = new int[indexCount];
        int k = 0;
        for (int v = 0; v < vertexCount; v += 4)
        {
            made[k++] = v;
            made[k++] = v + 1;
            made[k++] = v + 2;
            made[k++] = v + 2;
            made[k++] = v + 3;
            made[k++] = v;
        }
        if (indexCache.Count > 10)
            indexCache.RemoveAt(0);
        indexCache.Add(made);
        return made;
    }

    public void BuildMesh(int widgets)
    {
        widgetCount = widgets;
        int n = positions.count;
        if (n == 0 || n != uvs.count || n != colors.count || (n & 3) != 0)
        {
            if (meshFilter && meshFilter.sharedMesh)
                meshFilter.sharedMesh.Clear();
            Debug.LogError(UIKitConstants.BatchBadBuffersError + n, this);
        }
        else
        {
            if (!meshFilter)
                meshFilter = GetComponent<MeshFilter>();
            if (!meshFilter)
                meshFilter = gameObject.AddComponentOfType<MeshFilter>();
            if (n >= 65000)
            {
                triangleCountValue = 0;
                if (meshFilter.sharedMesh)
                    meshFilter.sharedMesh.Clear();
                Debug.LogError(UIKitConstants.BatchTooManyVerticesError + n, this);
            }
            else
            {
                FillMesh(n);
            }
            if (!meshRenderer)
                meshRenderer = GetComponent<MeshRenderer>();
            if (!meshRenderer)
                meshRenderer = gameObject.AddComponentOfType<MeshRenderer>();
            RefreshMaterial();
        }
        positions.ResetCount();
        uvs.ResetCount();
        colors.ResetCount();
        normals.ResetCount();
        tangents.ResetCount();
    }

    private void FillMesh(int n)
    {
        int indexCount = (n >> 1) * 3;
        bool newIndices = indices == null || indices.Length != indexCount;
        if (!mesh)
        {
            mesh = new Mesh();
            mesh.hideFlags = HideFlags.DontSave;
            mesh.name = UIKitConstants.BatchNamePrefix +
                        (sourceMaterialValue ? sourceMaterialValue.name : UIKitConstants.BatchDefaultMeshName);
            mesh.MarkDynamic();
            newIndices = true;
        }
        int arrayLength = positions.items.Length;
        bool copyOut = uvs.items.Length != arrayLength || colors.items.Length != arrayLength ||
                       (normals.items != null && normals.items.Length != arrayLength) ||
                       (tangents.items != null && tangents.items.Length != arrayLength);
        if (!copyOut && panel && panel.queueMode != UIPanelQueueMode.Chained)
            copyOut = mesh.vertexCount != arrayLength;
        if (!copyOut)
            copyOut = n * 2 < arrayLength;
        triangleCountValue = n >> 1;
        if (copyOut || arrayLength > 65000)
        {
            if (copyOut || mesh.vertexCount != n)
            {
                mesh.Clear();
                newIndices = true;
            }
            mesh.vertices = positions.ToTrimmedArray();
            mesh.uv = uvs.ToTrimmedArray();
            mesh.colors32 = colors.ToTrimmedArray();
            if (normals.count > 0)
            {
                mesh.normals = normals.ToTrimmedArray();
                mesh.tangents = tangents.ToTrimmedArray();
            }
        }
        else
        {
            if (mesh.vertexCount != arrayLength)
            {
                mesh.Clear();
                newIndices = true;
            }
            mesh.vertices = positions.items;
            mesh.uv = uvs.items;
            mesh.colors32 = colors.items;
            if (normals.items != null)
            {
                mesh.normals = normals.items;
                mesh.tangents = tangents.items;
            }
        }
        if (newIndices)
        {
            indices = GetQuadIndices(n, indexCount);
            mesh.triangles = indices;
        }
        if (copyOut || !keepBounds)
            mesh.RecalculateBounds();
        meshFilter.sharedMesh = mesh;
    }

    private static void EnsurePropertyIds()
    {
        if (clipRangeIds != null)
            return;
        clipRangeIds = new int[4];
        clipParamIds = new int[4];
        for (int i = 0; i < 4; i++)
        {
            clipRangeIds[i] = Shader.PropertyToID(UIKitConstants.ClipRangeProperty + i);
            clipParamIds[i] = Shader.PropertyToID(UIKitConstants.ClipArgsProperty + i);
        }
    }

    // Strips a level count, the hidden prefix and the clip suffixes, leaving the kit's base name.
    public static string NormalizeShaderName(string name)
    {
        if (name == UIKitConstants.LegacyTextShaderName)
            name = UIKitConstants.TextShaderName;
        int n = name.Length;
        if (n > 2 && name[n - 2] == ' ' && name[n - 1] >= '1' && name[n - 1] <= '9')
            name = name.Substring(0, n - 2);
        if (name.StartsWith(UIKitConstants.HiddenShaderPrefix))
            name = name.Substring(UIKitConstants.HiddenShaderPrefix.Length);
        name = name.Replace(UIKitConstants.SoftClipShaderSuffix, "");
        name = name.Replace(UIKitConstants.MaskClipShaderSuffix, "");
        return name;
    }

    private void CreateMaterialInstance()
    {
        usesMaskTexture = false;
        singleClipFallback = false;
        clipLevels = panel ? panel.clipLevelCount : 0;
        string baseName;
        if (shaderValue)
            baseName = shaderValue.name;
        else if (sourceMaterialValue)
            baseName = sourceMaterialValue.shader.name;
        else
            baseName = UIKitConstants.DefaultShaderName;
        baseName = NormalizeShaderName(baseName);
        if (panel && panel.clipping == UIClipKind.MaskTexture)
        {
            usesMaskTexture = true;
            shader = Shader.Find(UIKitConstants.HiddenShaderPrefix + baseName + UIKitConstants.MaskClipShaderSuffix);
        }
        else if (clipLevels != 0)
        {
            string levelSuffix = UIKitConstants.ShaderLevelSeparator + clipLevels;
            Shader found = Shader.Find(UIKitConstants.HiddenShaderPrefix + baseName + levelSuffix);
            if (!found)
                found = Shader.Find(baseName + levelSuffix);
            if (!found && clipLevels == 1)
            {
                singleClipFallback = true;
                found = Shader.Find(baseName + UIKitConstants.SoftClipShaderSuffix);
            }
            shader = found;
        }
        else
        {
            shader = Shader.Find(baseName);
        }
        if (sourceMaterialValue)
        {
            materialInstanceValue = new Material(sourceMaterialValue);
            materialInstanceValue.name = UIKitConstants.BatchNamePrefix + sourceMaterialValue.name;
            materialInstanceValue.hideFlags = HideFlags.DontSave | HideFlags.NotEditable;
            materialInstanceValue.CopyPropertiesFromMaterial(sourceMaterialValue);
            string[] keywords = sourceMaterialValue.shaderKeywords;
            for (int i = 0; i < keywords.Length; i++)
                materialInstanceValue.EnableKeyword(keywords[i]);
            if (shaderValue)
                materialInstanceValue.shader = shaderValue;
            else if (clipLevels != 0)
                Debug.LogError(UIKitConstants.BatchNoClipVariantError + baseName + " (" + clipLevels + ")", this);
        }
        else if (shaderValue)
        {
            materialInstanceValue = new Material(shaderValue);
            materialInstanceValue.name = UIKitConstants.BatchNamePrefix + shaderValue.name;
            materialInstanceValue.hideFlags = HideFlags.DontSave | HideFlags.NotEditable;
        }
        else if (baseName != missingShaderReported)
        {
            // Nothing to make a material from: the batch stays undrawn and says so once.
            missingShaderReported = baseName;
            Debug.LogError(UIKitConstants.BatchNoShaderError + baseName, this);
        }
    }

    public Material RemakeMaterial()
    {
        UIKitTools.DestroyPromptly(materialInstanceValue);
        materialInstanceValue = null;
        CreateMaterialInstance();
        if (materialInstanceValue)
        {
            materialInstanceValue.renderQueue = renderQueueValue;
            if (textureValue)
                materialInstanceValue.mainTexture = textureValue;
        }
        if (meshRenderer)
            meshRenderer.sharedMaterials = materialInstanceValue ? new Material[] { materialInstanceValue } : new Material[0];
        return materialInstanceValue;
    }

    public void RefreshMaterial()
    {
        int levels = panel ? panel.clipLevelCount : 0;
        bool mask = panel && panel.clipping == UIClipKind.MaskTexture;
        if (materialStale || !materialInstanceValue || clipLevels != levels || usesMaskTexture != mask)
        {
            RemakeMaterial();
            materialStale = false;
        }
        else if (meshRenderer && meshRenderer.sharedMaterial != materialInstanceValue)
        {
            meshRenderer.sharedMaterials = new Material[] { materialInstanceValue };
        }
    }

    public void OnWillRenderObject()
    {
        RefreshMaterial();
        if (renderCallback != null)
            renderCallback(materialInstanceValue ? materialInstanceValue : sourceMaterialValue);
        if (!materialInstanceValue || clipLevels == 0)
            return;
        EnsurePropertyIds();
        if (usesMaskTexture)
        {
            Vector4 r = panel.batchClipRect;
            materialInstanceValue.SetVector(clipRangeIds[0], new Vector4(-r.x / r.z, -r.y / r.w, 1F / r.z, 1F / r.w));
            materialInstanceValue.SetTexture(UIKitConstants.ClipMaskProperty, maskTexture);
            return;
        }
        if (!singleClipFallback)
        {
            int level = 0;
            for (UIPanel p = panel; p; p = p.enclosingPanel)
            {
                if (!p.clipsContent)
                    continue;
                Vector4 r = p.batchClipRect;
                float angle = 0F;
                if (p != panel)
                {
                    Vector3 q = p.cachedTransform.InverseTransformPoint(panel.cachedTransform.position);
                    r.x -= q.x;
                    r.y -= q.y;
                    Vector3 outer = p.cachedTransform.rotation.eulerAngles;
                    Vector3 inner = panel.cachedTransform.rotation.eulerAngles;
                    float dx = UIGeometryMath.NormalizeDegrees(outer.x - inner.x);
                    float dy = UIGeometryMath.NormalizeDegrees(outer.y - inner.y);
                    float dz = UIGeometryMath.NormalizeDegrees(outer.z - inner.z);
                    if (Mathf.Abs(dx) > 0.001F || Mathf.Abs(dy) > 0.001F)
                        Debug.LogWarning(UIKitConstants.BatchTiltedClipWarning, panel);
                    angle = dz;
                }
                ApplyClipLevel(level, r, p.edgeSoftness, angle);
                level++;
            }
            return;
        }
        Vector4 own = panel.batchClipRect;
        Vector2 soft = panel.edgeSoftness;
        materialInstanceValue.mainTextureOffset = new Vector2(-own.x / own.z, -own.y / own.w);
        materialInstanceValue.mainTextureScale = new Vector2(1F / own.z, 1F / own.w);
        Vector2 sharpness = new Vector2(1000F, 1000F);
        if (soft.x > 0F)
            sharpness.x = own.z / soft.x;
        if (soft.y > 0F)
            sharpness.y = own.w / soft.y;
        materialInstanceValue.SetVector(UIKitConstants.ClipSharpnessProperty, new Vector4(sharpness.x, sharpness.y, 0F, 0F));
    }

    private void ApplyClipLevel(int level, Vector4 range, Vector2 softness, float angle)
    {
        float radians = angle * -0.017453292F;
        Vector2 sharpness = new Vector2(1000F, 1000F);
        if (softness.x > 0F)
            sharpness.x = range.z / softness.x;
        if (softness.y > 0F)
            sharpness.y = range.w / softness.y;
        if (level < clipRangeIds.Length)
        {
            materialInstanceValue.SetVector(clipRangeIds[level],
                                            new Vector4(-range.x / range.z, -range.y / range.w, 1F / range.z, 1F / range.w));
            materialInstanceValue.SetVector(clipParamIds[level],
                                            new Vector4(sharpness.x, sharpness.y, Mathf.Sin(radians), Mathf.Cos(radians)));
        }
    }

    public void OnEnable()
    {
        materialStale = true;
    }

    // A reused batch always remakes its material.
    public void OnDisable()
    {
        minDepth = int.MaxValue;
        maxDepth = int.MinValue;
        panel = null;
        ownerPanel = null;
        sourceMaterialValue = null;
        textureValue = null;
        maskTexture = null;
        if (meshRenderer)
            meshRenderer.sharedMaterials = new Material[0];
        UIKitTools.DestroyPromptly(materialInstanceValue);
        materialInstanceValue = null;
    }

    public void OnDestroy()
    {
        UIKitTools.DestroyPromptly(mesh);
        mesh = null;
    }
}
