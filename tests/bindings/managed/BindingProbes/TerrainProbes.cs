using System;
using System.Collections.Generic;
using System.Reflection;
using VeltoEngine;
using Object = VeltoEngine.Object;
using static ProbeAnswers;

// Hears the terrain data it uses.
public class TerrainChangeListener : MonoBehaviour
{
    public List<int> flags = new List<int>();

    void OnTerrainChanged(int changed)
    {
        flags.Add(changed);
    }
}

public class TreeDataAsset : ScriptableObject
{
}

// Probes of VeltoEngine.TerrainData; each answers what it saw, joined with "|".
public static class TerrainProbes
{
    static string Shape(float[,] values)
    {
        return values.GetLength(0) + "x" + values.GetLength(1);
    }

    static string Outcome(Action action)
    {
        string seen = Catch(action);
        int colon = seen.IndexOf(':');
        return colon < 0 ? seen : seen.Substring(0, colon);
    }

    public static string NewData()
    {
        TerrainData data = new TerrainData();
        string seen = data.heightmapResolution + "," + data.heightmapWidth + "," + data.heightmapHeight;
        Object.DestroyImmediate(data);
        return seen;
    }

    // Full-size and empty blocks, one column past either edge, and a base near the integer limit.
    public static string HeightBlocks()
    {
        TerrainData data = new TerrainData();
        int n = data.heightmapWidth;
        string[] seen = new string[] {
            Shape(data.GetHeights(0, 0, n, n)),
            Shape(data.GetHeights(0, 0, 0, 0)),
            Shape(data.GetHeights(3, 0, 0, n)),
            Catch(() => data.GetHeights(0, 0, n + 1, n)),
            Outcome(() => data.GetHeights(-1, 0, 1, 1)),
            Outcome(() => data.GetHeights(int.MaxValue, 0, 2, 1)),
            Outcome(() => data.SetHeights(0, 0, new float[n, n])),
            Outcome(() => data.SetHeights(1, 0, new float[n, n])),
            Outcome(() => data.SetHeights(-1, 0, new float[n, 1])),
            Outcome(() => data.SetHeights(0, 0, null)),
            Outcome(() => data.SetHeights(int.MaxValue, 0, new float[1, 2])),
            Outcome(() => data.SetHeightsDelayLOD(0, n - 1, new float[2, 1])),
            Outcome(() => data.SetHeightsDelayLOD(0, 0, new float[n, n])),
        };
        Object.DestroyImmediate(data);
        return string.Join("|", seen);
    }

    // Heights are stored clamped to 0..1 of the range and read back exactly at the ends.
    public static string StoredHeights()
    {
        TerrainData data = new TerrainData();
        float[,] block = new float[,] { { 1.0F, -0.5F, 2.0F, 0.5F } };
        data.SetHeights(2, 5, block);
        float[,] read = data.GetHeights(2, 5, 4, 1);
        string seen = read[0, 0] + "," + read[0, 1] + "," + read[0, 2] + "," + (Math.Abs(read[0, 3] - 0.5F) < 1e-4F) +
                      "," + data.GetHeights(2, 4, 1, 1)[0, 0];
        Object.DestroyImmediate(data);
        return seen;
    }

    // What a user hears from each writer, and from the data's end.
    public static string ChangeFlags()
    {
        TerrainData data = new TerrainData();
        GameObject go = new GameObject("TerrainUser");
        TerrainChangeListener listener = go.AddComponentOfType<TerrainChangeListener>();
        MethodInfo addUser = typeof(TerrainData).GetMethod("AddUser", BindingFlags.Instance | BindingFlags.NonPublic);
        MethodInfo hasUser = typeof(TerrainData).GetMethod("HasUser", BindingFlags.Instance | BindingFlags.NonPublic);
        addUser.Invoke(data, new object[] { go });
        string registered = hasUser.Invoke(data, new object[] { go }).ToString();
        data.SetHeights(0, 0, new float[1, 1]);
        data.SetHeightsDelayLOD(0, 0, new float[1, 1]);
        string refused = Outcome(() => data.SetHeightsDelayLOD(40, 0, new float[1, 1]));
        Object.DestroyImmediate(data);
        string seen = registered + "|" + string.Join(",", listener.flags) + "|" + refused;
        Object.DestroyImmediate(go);
        return seen;
    }
    // Layers come from the prototypes; a map one layer short writes nothing, a block past the map
    // or a negative argument raises, and textures outside the list read null.
    public static string Alphamaps()
    {
        TerrainData data = new TerrainData();
        data.alphamapResolution = 16;
        SplatPrototype[] prototypes = new SplatPrototype[5];
        for (int i = 0; i < prototypes.Length; ++i)
            prototypes[i] = new SplatPrototype();
        prototypes[1].tileOffset = new Vector2(3, 0);
        data.splatPrototypes = prototypes;
        SplatPrototype[] read = data.splatPrototypes;
        float[,,] full = data.GetAlphamaps(0, 0, 16, 16);
        float[,,] one = new float[1, 1, 5];
        one[0, 0, 2] = 1;
        data.SetAlphamaps(4, 3, one);
        float[,,] back = data.GetAlphamaps(4, 3, 1, 1);
        string[] seen = new string[] {
            data.alphamapLayers + "," + data.alphamapTextureCount + "," + data.alphamapTextures.Length,
            read.Length + ":" + Text(read[0].tileSize) + ":" + Text(read[1].tileOffset),
            full.GetLength(0) + "x" + full.GetLength(1) + "x" + full.GetLength(2) + ":" + full[0, 0, 0],
            back[0, 0, 0] + "," + back[0, 0, 2],
            CatchFullName(() => data.SetAlphamaps(4, 3, new float[1, 1, 4])),
            data.GetAlphamaps(4, 3, 1, 1)[0, 0, 2].ToString(),
            Catch(() => data.GetAlphamaps(-1, 0, 1, 1)),
            Outcome(() => data.GetAlphamaps(0, 0, 17, 1)),
            Outcome(() => data.SetAlphamaps(15, 0, new float[1, 2, 5])),
            Outcome(() => data.SetAlphamaps(-1, 0, new float[1, 1, 5])),
            (data.GetAlphamapTexture(1) != null) + "," + (data.GetAlphamapTexture(2) == null) + "," +
                (data.GetAlphamapTexture(-1) == null),
            Catch(() => data.splatPrototypes = new SplatPrototype[] { null }),
            data.alphamapLayers.ToString(),
        };
        data.splatPrototypes = null;
        seen[seen.Length - 1] += "," + data.alphamapLayers;
        Object.DestroyImmediate(data);
        return string.Join("|", seen);
    }
    // The native writers check the rectangle and the array themselves, whoever calls them.
    public static string NativeWriterChecks()
    {
        TerrainData data = new TerrainData();
        BindingFlags flags = BindingFlags.Instance | BindingFlags.NonPublic;
        MethodInfo heights = typeof(TerrainData).GetMethod("Internal_SetHeights", flags);
        MethodInfo delayed = typeof(TerrainData).GetMethod("Internal_SetHeightsDelayLOD", flags);
        MethodInfo alphamaps = typeof(TerrainData).GetMethod("Internal_SetAlphamaps", flags);
        Func<MethodInfo, object[], string> call = (method, arguments) =>
        {
            try
            {
                method.Invoke(data, arguments);
                return "none";
            }
            catch (TargetInvocationException e)
            {
                return e.InnerException.GetType().Name;
            }
        };
        string seen = call(heights, new object[] { 0, 0, 5, 5, new float[1, 1] }) + "|" +
                      call(delayed, new object[] { 30, 30, 5, 5, new float[5, 5] }) + "|" +
                      call(delayed, new object[] { 0, 0, 2, 1, new float[1, 2] }) + "|" +
                      call(alphamaps, new object[] { 510, 0, 5, 1, new float[1, 5, 0] });
        Object.DestroyImmediate(data);
        return seen;
    }

    // The terrain component: defaults, one native instance made on first use, settings pushed and
    // read back, lightmap messages, and the native clamps.
    public static string ComponentSettings()
    {
        BindingFlags flags = BindingFlags.Instance | BindingFlags.NonPublic;
        FieldInfo handle = typeof(Terrain).GetField("m_TerrainInstance", flags);
        // Inactive: no OnEnable makes the instance early.
        GameObject go = new GameObject("SettingsTerrain");
        go.SetActive(false);
        Terrain terrain = go.AddComponentOfType<Terrain>();
        IntPtr before = (IntPtr)handle.GetValue(terrain);
        string defaults = terrain.treeDistance + "," + terrain.lightmapIndex + "," + terrain.lightmapSize;
        IntPtr made = (IntPtr)handle.GetValue(terrain);
        string oneInstance = (before == IntPtr.Zero) + "," + (made == terrain.nativeInstance) + "," +
                             (made != IntPtr.Zero);
        // Messages reach active objects only.
        go.SetActive(true);
        terrain.lightmapIndex = 2;
        go.SendMessage("ShiftLightmapIndex", 3);
        string shifted = terrain.lightmapIndex.ToString();
        go.SendMessage("SetLightmapIndex", 7);
        shifted += "," + terrain.lightmapIndex;
        terrain.splatDistance = 200;
        terrain.castShadows = false;
        terrain.heightmapMaximumLOD = 2;
        Func<string, object[], object> call = (name, arguments) =>
            typeof(Terrain).GetMethod(name, flags).Invoke(terrain, arguments);
        string pushed = terrain.basemapDistance + "," + call("Internal_GetBasemapDistance", new object[] { made }) +
                        "," + call("Internal_GetCastShadows", new object[] { made }) + "," +
                        call("Internal_GetHeightmapMaximumLOD", new object[] { made }) + "," + terrain.editorRenderFlags;
        call("Internal_SetDetailObjectDensity", new object[] { made, 2.0F });
        string clamped = call("Internal_GetDetailObjectDensity", new object[] { made }).ToString();
        call("Internal_SetDetailObjectDensity", new object[] { made, -1.0F });
        clamped += "," + call("Internal_GetDetailObjectDensity", new object[] { made });
        terrain.lightmapSize = 512;
        clamped += "," + call("Internal_GetLightmapSize", new object[] { made });
        // A setting changed behind the component's back is put right by the next read.
        call("Internal_SetTreeDistance", new object[] { made, 10.0F });
        string repaired = terrain.treeDistance + "," + call("Internal_GetTreeDistance", new object[] { made });
        MethodInfo setter = typeof(Terrain).GetProperty("nativeInstance").GetSetMethod(true);
        string setterHidden = (setter != null && !setter.IsPublic).ToString();
        Object.DestroyImmediate(go);
        return string.Join("|", new string[] { defaults, oneInstance, shifted, pushed, clamped, repaired, setterHidden });
    }

    static string NativeCall(Terrain terrain, string name, object[] arguments)
    {
        try
        {
            typeof(Terrain).GetMethod(name, BindingFlags.Instance | BindingFlags.NonPublic).Invoke(terrain, arguments);
            return "none";
        }
        catch (TargetInvocationException e)
        {
            return e.InnerException.GetType().Name;
        }
    }

    // Zero, made-up and freed addresses are refused; destroying the component clears its address.
    public static string ComponentHandles()
    {
        FieldInfo handle = typeof(Terrain).GetField("m_TerrainInstance", BindingFlags.Instance | BindingFlags.NonPublic);
        GameObject go = new GameObject("HandleTerrain");
        Terrain terrain = go.AddComponentOfType<Terrain>();
        IntPtr live = terrain.nativeInstance;
        string[] seen = new string[] {
            NativeCall(terrain, "Internal_GetTreeDistance", new object[] { IntPtr.Zero }),
            NativeCall(terrain, "Internal_SetTreeDistance", new object[] { new IntPtr(live.ToInt64() + 8), 1.0F }),
            NativeCall(terrain, "Cleanup", new object[] { IntPtr.Zero }),
            NativeCall(terrain, "Internal_SetNeighbors", new object[] { live, IntPtr.Zero, new IntPtr(16), IntPtr.Zero, IntPtr.Zero }),
            NativeCall(terrain, "Internal_GetTreeDistance", new object[] { live }),
            "",
            "",
        };
        Terrain other = new GameObject("Other").AddComponentOfType<Terrain>();
        Object.DestroyImmediate(go);
        seen[5] = ((IntPtr)handle.GetValue(terrain) == IntPtr.Zero).ToString();
        seen[6] = NativeCall(other, "Internal_GetTreeDistance", new object[] { live });
        Object.DestroyImmediate(other.gameObject);
        return string.Join("|", seen);
    }

    // CreateTerrainObject registers the terrain with its data and the manager; disabling the active
    // terrain leaves none active; relinking re-registers a terrain its data forgot.
    public static string CreateAndRelink()
    {
        TerrainData data = new TerrainData();
        float[,] heights = new float[1, 1];
        heights[0, 0] = 0.5F;
        data.SetHeights(0, 0, heights);
        GameObject first = Terrain.CreateTerrainObject(data);
        GameObject second = Terrain.CreateTerrainObject(data);
        second.name = "Second";
        Terrain a = first.GetComponent(typeof(Terrain)) as Terrain;
        Terrain b = second.GetComponent(typeof(Terrain)) as Terrain;
        TerrainCollider collider = first.GetComponent(typeof(TerrainCollider)) as TerrainCollider;
        MethodInfo hasUser = typeof(TerrainData).GetMethod("HasUser", BindingFlags.Instance | BindingFlags.NonPublic);
        MethodInfo removeUser = typeof(TerrainData).GetMethod("RemoveUser", BindingFlags.Instance | BindingFlags.NonPublic);
        string made = (collider.terrainData == data) + "," + (a.terrainData == data) + "," +
                      hasUser.Invoke(data, new object[] { first }) + "," + Terrain.activeTerrains.Length + "," +
                      Terrain.activeTerrain.name + "," + a.SampleHeight(new Vector3(0, 5, 0));
        b.enabled = false;
        string disabled = (Terrain.activeTerrain == null) + "," + Terrain.activeTerrains.Length + "," +
                          hasUser.Invoke(data, new object[] { second });
        a.SetNeighbors(null, null, null, null);
        removeUser.Invoke(data, new object[] { first });
        Terrain.RelinkActiveTerrains();
        string relinked = hasUser.Invoke(data, new object[] { first }) + "," + Terrain.activeTerrain.name;
        a.terrainData = null;
        Terrain.RelinkActiveTerrains();
        relinked += "," + Terrain.activeTerrains.Length;
        Object.DestroyImmediate(first);
        Object.DestroyImmediate(second);
        Object.DestroyImmediate(data);
        return made + "|" + disabled + "|" + relinked;
    }

    // Detail resolution (samples per patch clamped before dividing), layers in and out of the map,
    // prototypes both ways and the flags users hear (16 for a layer, 8 for prototypes).
    public static string Details()
    {
        TerrainData data = new TerrainData();
        GameObject go = new GameObject("DetailUser");
        TerrainChangeListener listener = go.AddComponentOfType<TerrainChangeListener>();
        typeof(TerrainData).GetMethod("AddUser", BindingFlags.Instance | BindingFlags.NonPublic).Invoke(data, new object[] { go });
        data.SetDetailResolution(64, 0);
        string clamped = data.detailResolution + "," + data.detailResolutionPerPatch + "," + data.detailWidth + "," + data.detailHeight;
        data.SetDetailResolution(64, 4);
        clamped += "|" + data.detailResolution + "," + data.detailResolutionPerPatch;
        data.SetDetailResolution(64, 5000);
        clamped += "|" + data.detailResolution + "," + data.detailResolutionPerPatch;
        data.SetDetailResolution(64, 16);
        DetailPrototype fresh = new DetailPrototype();
        string defaults = fresh.renderMode + "," + fresh.usePrototypeMesh;
        fresh.usePrototypeMesh = true;
        defaults += "," + typeof(DetailPrototype).GetField("m_UsePrototypeMesh", BindingFlags.Instance | BindingFlags.NonPublic).GetValue(fresh);
        fresh.minWidth = 3;
        fresh.renderMode = DetailDrawMode.VertexLit;
        data.detailPrototypes = new DetailPrototype[] { fresh, new DetailPrototype() };
        DetailPrototype[] back = data.detailPrototypes;
        string prototypes = back.Length + ":" + back[0].minWidth + "," + back[0].renderMode + "," + back[0].usePrototypeMesh +
                            "," + back[1].noiseSpread;
        int[,] layer = new int[2, 3];
        layer[1, 2] = 7;
        data.SetDetailLayer(10, 20, 1, layer);
        int[,] read = data.GetDetailLayer(10, 20, 3, 2, 1);
        string layers = read.GetLength(0) + "x" + read.GetLength(1) + ":" + read[1, 2] + "," + read[0, 0] + ":" +
                        string.Join(",", Array.ConvertAll(data.GetSupportedLayers(0, 0, 64, 64), x => x.ToString()));
        string[] refused = new string[] {
            Outcome(() => data.SetDetailLayer(62, 0, 0, new int[1, 3])),
            Outcome(() => data.SetDetailLayer(-1, 0, 0, new int[1, 1])),
            Outcome(() => data.SetDetailLayer(0, 0, 2, new int[1, 1])),
            Outcome(() => data.GetDetailLayer(0, 63, 1, 2, 0)),
            Outcome(() => data.GetDetailLayer(0, 0, 1, 1, -1)),
            Catch(() => data.detailPrototypes = new DetailPrototype[] { null }),
        };
        data.wavingGrassStrength = 0.25F;
        data.wavingGrassTint = new Color(0.1F, 0.2F, 0.3F, 0.4F);
        string grass = data.wavingGrassStrength + "," + data.wavingGrassTint.b;
        Object.DestroyImmediate(data);
        string flags = string.Join(",", listener.flags);
        Object.DestroyImmediate(go);
        return string.Join("|", new string[] { clamped, defaults, prototypes, layers, string.Join("|", refused), grass, flags });
    }

    // Tree instances as 36-byte records both ways, tree prototypes, the colour's byte rounding and
    // the flags users hear (2 for instances, 8 for prototypes).
    public static string Trees()
    {
        TerrainData data = new TerrainData();
        GameObject go = new GameObject("TreeUser");
        TerrainChangeListener listener = go.AddComponentOfType<TerrainChangeListener>();
        typeof(TerrainData).GetMethod("AddUser", BindingFlags.Instance | BindingFlags.NonPublic).Invoke(data, new object[] { go });
        TreePrototype prototype = new TreePrototype();
        prototype.bendFactor = 0.5F;
        prototype.prefab = go;
        data.treePrototypes = new TreePrototype[] { prototype };
        TreePrototype[] prototypes = data.treePrototypes;
        TreeInstance tree = new TreeInstance();
        tree.position = new Vector3(0.25F, 0, 0.5F);
        tree.widthScale = 2;
        tree.heightScale = 3;
        tree.color = new Color(0.5F, 0, 0, 1);
        tree.lightmapColor = new Color(1, 1, 1, 1);
        TreeInstance other = tree;
        other.position = new Vector3(0.75F, 0, 0.5F);
        data.treeInstances = new TreeInstance[] { tree, other };
        TreeInstance[] read = data.treeInstances;
        string instances = read.Length + ":" + read[1].position.x + "," + read[0].widthScale + "," + read[0].heightScale +
                           "," + (read[0].color.r * 255) + "," + read[0].index;
        string refused = Catch(() => data.treeInstances = null);
        string empty = new TerrainData().treeInstances.Length.ToString();
        Object.DestroyImmediate(data);
        string flags = string.Join(",", listener.flags);
        Object.DestroyImmediate(go);
        return string.Join("|", new string[] { prototypes.Length + ":" + prototypes[0].bendFactor + "," + (prototypes[0].prefab == go),
                                               instances, refused, empty, flags });
    }

    // Prototype removal exists only in the editor; here it logs and keeps the lists.
    public static string RemovePrototypes()
    {
        TerrainData data = new TerrainData();
        data.treePrototypes = new TreePrototype[] { new TreePrototype() };
        data.detailPrototypes = new DetailPrototype[] { new DetailPrototype() };
        BindingFlags flags = BindingFlags.Instance | BindingFlags.NonPublic;
        typeof(TerrainData).GetMethod("RemoveTreePrototype", flags).Invoke(data, new object[] { 0 });
        typeof(TerrainData).GetMethod("RemoveDetailPrototype", flags).Invoke(data, new object[] { 0 });
        string seen = data.treePrototypes.Length + "," + data.detailPrototypes.Length;
        Object.DestroyImmediate(data);
        return seen;
    }

    // A tree holds no data here; a terrain adds trees of known prototypes and removes them by area.
    public static string TreesFromComponents()
    {
        GameObject go = new GameObject("TreeObject");
        Tree tree = go.AddComponentOfType<Tree>();
        tree.data = ScriptableObject.CreateInstance<TreeDataAsset>();
        string data = (tree.data == null).ToString();
        TerrainData terrainData = new TerrainData();
        terrainData.treePrototypes = new TreePrototype[] { new TreePrototype() };
        GameObject terrainObject = Terrain.CreateTerrainObject(terrainData);
        Terrain terrain = terrainObject.GetComponent(typeof(Terrain)) as Terrain;
        TreeInstance instance = new TreeInstance();
        instance.position = new Vector3(0.5F, 0, 0.5F);
        instance.widthScale = 1;
        instance.heightScale = 1;
        terrain.AddTreeInstance(instance);
        instance.index = 3;
        terrain.AddTreeInstance(instance);
        string added = terrainData.treeInstances.Length.ToString();
        terrain.RemoveTrees(new Vector2(0.5F, 0.5F), 0.1F, -1);
        added += "," + terrainData.treeInstances.Length;
        Object.DestroyImmediate(terrainObject);
        Object.DestroyImmediate(terrainData);
        Object.DestroyImmediate(go);
        return data + "|" + added;
    }

    // The default physic material by reference, and the normal of a flat map (a struct return).
    public static string MaterialAndNormal()
    {
        TerrainData data = new TerrainData();
        PhysicMaterial material = new PhysicMaterial();
        string before = (data.physicMaterial == null).ToString();
        data.physicMaterial = material;
        string set = (data.physicMaterial == material).ToString();
        data.physicMaterial = null;
        Vector3 normal = data.GetInterpolatedNormal(0.5F, 0.5F);
        string seen = before + "," + set + "," + (data.physicMaterial == null) + "|" + normal.x + "," + normal.y + "," + normal.z;
        Object.DestroyImmediate(material);
        Object.DestroyImmediate(data);
        return seen;
    }
}
