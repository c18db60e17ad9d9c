using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    // What a TerrainData tells its users in "OnTerrainChanged".
    [Flags]
    public enum TerrainChangedFlags
    {
        Heightmap = 1,
        TreeInstances = 2,
        DelayedHeightmapUpdate = 4,
        FlushEverythingImmediately = 8,
        RemoveDirtyDetailsImmediately = 16,
        WillBeDestroyed = 256,
    }

    [Flags]
    public enum TerrainDrawParts
    {
        None = 0,
        Heightmap = 1,
        Trees = 2,
        Details = 4,
        All = 7,
    }

    // Draws a terrain data asset at its game object's position. The settings live here and are
    // saved with the scene; each is pushed into the native terrain instance, which is made on
    // first use, and every read puts the instance right again when it disagrees.
    public sealed class Terrain : MonoBehaviour
    {
        [SerializeField] TerrainData m_TerrainData;
        [SerializeField] Material m_MaterialTemplate;
        [SerializeField] float m_TreeDistance;
        [SerializeField] float m_TreeBillboardDistance;
        [SerializeField] float m_TreeCrossFadeLength;
        [SerializeField] int m_TreeMaximumFullLODCount;
        [SerializeField] float m_DetailObjectDistance;
        [SerializeField] float m_DetailObjectDensity;
        [SerializeField] float m_HeightmapPixelError;
        [SerializeField] float m_SplatMapDistance;
        [SerializeField] int m_HeightmapMaximumLOD;
        [SerializeField] bool m_CastShadows;
        [SerializeField] int m_LightmapIndex;
        [SerializeField] int m_LightmapSize;
        [SerializeField] bool m_DrawTreesAndFoliage;
        [SerializeField] bool m_CollectDetailPatches;
        IntPtr m_TerrainInstance;

        public Terrain()
        {
            m_TerrainData = null;
            m_MaterialTemplate = null;
            m_TreeDistance = 5000.0F;
            m_TreeBillboardDistance = 50.0F;
            m_TreeCrossFadeLength = 5.0F;
            m_TreeMaximumFullLODCount = 50;
            m_DetailObjectDistance = 80.0F;
            m_DetailObjectDensity = 1.0F;
            m_HeightmapPixelError = 5.0F;
            m_SplatMapDistance = 1000.0F;
            m_HeightmapMaximumLOD = 0;
            m_CastShadows = true;
            m_LightmapIndex = -1;
            m_LightmapSize = 1024;
            m_DrawTreesAndFoliage = true;
            m_CollectDetailPatches = true;
            m_TerrainInstance = IntPtr.Zero;
        }

        // Only the engine sets it: the native side accepts nothing but live instances.
        public IntPtr nativeInstance
        {
            get
            {
                MakeSureObjectIsAlive();
                if (m_TerrainInstance != IntPtr.Zero)
                    return m_TerrainInstance;
                m_TerrainInstance = Construct();
                IntPtr instance = m_TerrainInstance;
                Internal_SetTerrainData(instance, m_TerrainData);
                Internal_SetTreeDistance(instance, m_TreeDistance);
                Internal_SetTreeBillboardDistance(instance, m_TreeBillboardDistance);
                Internal_SetTreeCrossFadeLength(instance, m_TreeCrossFadeLength);
                Internal_SetTreeMaximumFullLODCount(instance, m_TreeMaximumFullLODCount);
                Internal_SetDetailObjectDistance(instance, m_DetailObjectDistance);
                Internal_SetDetailObjectDensity(instance, m_DetailObjectDensity);
                Internal_SetHeightmapPixelError(instance, m_HeightmapPixelError);
                Internal_SetBasemapDistance(instance, m_SplatMapDistance);
                Internal_SetHeightmapMaximumLOD(instance, m_HeightmapMaximumLOD);
                Internal_SetCastShadows(instance, m_CastShadows);
                Internal_SetLightmapIndex(instance, m_LightmapIndex);
                Internal_SetLightmapSize(instance, m_LightmapSize);
                Internal_SetDrawTreesAndFoliage(instance, m_DrawTreesAndFoliage);
                Internal_SetCollectDetailPatches(instance, m_CollectDetailPatches);
                Internal_SetMaterialTemplate(instance, m_MaterialTemplate);
                return instance;
            }
            internal set { m_TerrainInstance = value; }
        }

        public TerrainData terrainData
        {
            get
            {
                TerrainData value = m_TerrainData;
                if (value != Internal_GetTerrainData(nativeInstance))
                    Internal_SetTerrainData(nativeInstance, m_TerrainData);
                return m_TerrainData;
            }
            set
            {
                m_TerrainData = value;
                Internal_SetTerrainData(nativeInstance, value);
            }
        }

        public Material materialTemplate
        {
            get
            {
                Material value = m_MaterialTemplate;
                if (value != Internal_GetMaterialTemplate(nativeInstance))
                    Internal_SetMaterialTemplate(nativeInstance, m_MaterialTemplate);
                return m_MaterialTemplate;
            }
            set
            {
                m_MaterialTemplate = value;
                Internal_SetMaterialTemplate(nativeInstance, value);
            }
        }

        public float treeDistance
        {
            get
            {
                float value = m_TreeDistance;
                if (value != Internal_GetTreeDistance(nativeInstance))
                    Internal_SetTreeDistance(nativeInstance, m_TreeDistance);
                return m_TreeDistance;
            }
            set
            {
                m_TreeDistance = value;
                Internal_SetTreeDistance(nativeInstance, value);
            }
        }

        public float treeBillboardDistance
        {
            get
            {
                float value = m_TreeBillboardDistance;
                if (value != Internal_GetTreeBillboardDistance(nativeInstance))
                    Internal_SetTreeBillboardDistance(nativeInstance, m_TreeBillboardDistance);
                return m_TreeBillboardDistance;
            }
            set
            {
                m_TreeBillboardDistance = value;
                Internal_SetTreeBillboardDistance(nativeInstance, value);
            }
        }

        public float treeCrossFadeLength
        {
            get
            {
                float value = m_TreeCrossFadeLength;
                if (value != Internal_GetTreeCrossFadeLength(nativeInstance))
                    Internal_SetTreeCrossFadeLength(nativeInstance, m_TreeCrossFadeLength);
                return m_TreeCrossFadeLength;
            }
            set
            {
                m_TreeCrossFadeLength = value;
                Internal_SetTreeCrossFadeLength(nativeInstance, value);
            }
        }

        public int treeMaximumFullLODCount
        {
            get
            {
                int value = m_TreeMaximumFullLODCount;
                if (value != Internal_GetTreeMaximumFullLODCount(nativeInstance))
                    Internal_SetTreeMaximumFullLODCount(nativeInstance, m_TreeMaximumFullLODCount);
                return m_TreeMaximumFullLODCount;
            }
            set
            {
                m_TreeMaximumFullLODCount = value;
                Internal_SetTreeMaximumFullLODCount(nativeInstance, value);
            }
        }

        public float detailObjectDistance
        {
            get
            {
                float value = m_DetailObjectDistance;
                if (value != Internal_GetDetailObjectDistance(nativeInstance))
                    Internal_SetDetailObjectDistance(nativeInstance, m_DetailObjectDistance);
                return m_DetailObjectDistance;
            }
            set
            {
                m_DetailObjectDistance = value;
                Internal_SetDetailObjectDistance(nativeInstance, value);
            }
        }

        public float detailObjectDensity
        {
            get
            {
                float value = m_DetailObjectDensity;
                if (value != Internal_GetDetailObjectDensity(nativeInstance))
                    Internal_SetDetailObjectDensity(nativeInstance, m_DetailObjectDensity);
                return m_DetailObjectDensity;
            }
            set
            {
                m_DetailObjectDensity = value;
                Internal_SetDetailObjectDensity(nativeInstance, value);
            }
        }

        public float heightmapPixelError
        {
            get
            {
                float value = m_HeightmapPixelError;
                if (value != Internal_GetHeightmapPixelError(nativeInstance))
                    Internal_SetHeightmapPixelError(nativeInstance, m_HeightmapPixelError);
                return m_HeightmapPixelError;
            }
            set
            {
                m_HeightmapPixelError = value;
                Internal_SetHeightmapPixelError(nativeInstance, value);
            }
        }

        public int heightmapMaximumLOD
        {
            get
            {
                int value = m_HeightmapMaximumLOD;
                if (value != Internal_GetHeightmapMaximumLOD(nativeInstance))
                    Internal_SetHeightmapMaximumLOD(nativeInstance, m_HeightmapMaximumLOD);
                return m_HeightmapMaximumLOD;
            }
            set
            {
                m_HeightmapMaximumLOD = value;
                Internal_SetHeightmapMaximumLOD(nativeInstance, value);
            }
        }

        public float basemapDistance
        {
            get
            {
                float value = m_SplatMapDistance;
                if (value != Internal_GetBasemapDistance(nativeInstance))
                    Internal_SetBasemapDistance(nativeInstance, m_SplatMapDistance);
                return m_SplatMapDistance;
            }
            set
            {
                m_SplatMapDistance = value;
                Internal_SetBasemapDistance(nativeInstance, value);
            }
        }

        public float splatDistance
        {
            get { return basemapDistance; }
            set { basemapDistance = value; }
        }

        public bool castShadows
        {
            get
            {
                bool value = m_CastShadows;
                if (value != Internal_GetCastShadows(nativeInstance))
                    Internal_SetCastShadows(nativeInstance, m_CastShadows);
                return m_CastShadows;
            }
            set
            {
                m_CastShadows = value;
                Internal_SetCastShadows(nativeInstance, value);
            }
        }

        public int lightmapIndex
        {
            get
            {
                int value = m_LightmapIndex;
                if (value != Internal_GetLightmapIndex(nativeInstance))
                    Internal_SetLightmapIndex(nativeInstance, m_LightmapIndex);
                return m_LightmapIndex;
            }
            set
            {
                m_LightmapIndex = value;
                Internal_SetLightmapIndex(nativeInstance, value);
            }
        }

        public int lightmapSize
        {
            get
            {
                int value = m_LightmapSize;
                if (value != Internal_GetLightmapSize(nativeInstance))
                    Internal_SetLightmapSize(nativeInstance, m_LightmapSize);
                return m_LightmapSize;
            }
            set
            {
                m_LightmapSize = value;
                Internal_SetLightmapSize(nativeInstance, value);
            }
        }

        public bool drawTreesAndFoliage
        {
            get
            {
                bool value = m_DrawTreesAndFoliage;
                if (value != Internal_GetDrawTreesAndFoliage(nativeInstance))
                    Internal_SetDrawTreesAndFoliage(nativeInstance, m_DrawTreesAndFoliage);
                return m_DrawTreesAndFoliage;
            }
            set
            {
                m_DrawTreesAndFoliage = value;
                Internal_SetDrawTreesAndFoliage(nativeInstance, value);
            }
        }

        public bool collectDetailPatches
        {
            get
            {
                bool value = m_CollectDetailPatches;
                if (value != Internal_GetCollectDetailPatches(nativeInstance))
                    Internal_SetCollectDetailPatches(nativeInstance, m_CollectDetailPatches);
                return m_CollectDetailPatches;
            }
            set
            {
                m_CollectDetailPatches = value;
                Internal_SetCollectDetailPatches(nativeInstance, value);
            }
        }

        public TerrainDrawParts editorRenderFlags
        {
            get { return (TerrainDrawParts)GetEditorRenderFlags(nativeInstance); }
            set { SetEditorRenderFlags(nativeInstance, (int)value); }
        }

        // The surface height under the position, above the terrain's own y.
        public float SampleHeight(Vector3 worldPosition)
        {
            return INTERNAL_CALL_Internal_SampleHeight(nativeInstance, ref worldPosition);
        }

        public void AddTreeInstance(TreeInstance instance)
        {
            INTERNAL_CALL_Internal_AddTreeInstance(nativeInstance, ref instance);
        }

        public void RemoveTrees(Vector2 position, float radius, int prototypeIndex)
        {
            INTERNAL_CALL_Internal_RemoveTrees(nativeInstance, ref position, radius, prototypeIndex);
        }

        public void SetNeighbors(Terrain left, Terrain top, Terrain right, Terrain bottom)
        {
            Internal_SetNeighbors(nativeInstance, left != null ? left.nativeInstance : IntPtr.Zero,
                                  top != null ? top.nativeInstance : IntPtr.Zero,
                                  right != null ? right.nativeInstance : IntPtr.Zero,
                                  bottom != null ? bottom.nativeInstance : IntPtr.Zero);
        }

        public Vector3 GetPosition()
        {
            return Internal_GetPosition(nativeInstance);
        }

        public void Flush()
        {
            Internal_Flush(nativeInstance);
        }

        public void ApplyDelayedHeightmapModification()
        {
            Internal_ApplyDelayedHeightmapModification(nativeInstance);
        }

        void OnTerrainChanged(TerrainChangedFlags flags)
        {
            Internal_OnTerrainChanged(nativeInstance, (int)flags);
        }

        void SetLightmapIndex(int index)
        {
            lightmapIndex = index;
        }

        void ShiftLightmapIndex(int offset)
        {
            lightmapIndex = lightmapIndex + offset;
        }

        void OnEnable()
        {
            Internal_OnEnable(nativeInstance);
        }

        void OnDisable()
        {
            Internal_OnDisable(nativeInstance);
        }

        void OnDestroy()
        {
            OnDisable();
            Cleanup(m_TerrainInstance);
            m_TerrainInstance = IntPtr.Zero;
        }

        public static Terrain activeTerrain
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static Terrain[] activeTerrains
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public static GameObject CreateTerrainObject(TerrainData assignTerrain)
        {
            GameObject go = new GameObject("Terrain", typeof(Terrain), typeof(TerrainCollider));
            go.isStatic = true;
            Terrain terrain = go.GetComponent(typeof(Terrain)) as Terrain;
            TerrainCollider collider = go.GetComponent(typeof(TerrainCollider)) as TerrainCollider;
            collider.terrainData = assignTerrain;
            terrain.terrainData = assignTerrain;
            terrain.OnEnable();
            return go;
        }

        // Re-registers every active terrain with its data: one without data leaves the set, one its
        // data no longer knows joins again.
        public static void RelinkActiveTerrains()
        {
            List<Terrain> terrains = new List<Terrain>(activeTerrains);
            foreach (Terrain terrain in terrains)
            {
                if (terrain.terrainData == null)
                    terrain.OnDisable();
                else if (!terrain.terrainData.HasUser(terrain.gameObject))
                {
                    terrain.OnDisable();
                    terrain.OnEnable();
                }
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void MakeSureObjectIsAlive();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern IntPtr Construct();
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Cleanup(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern int GetEditorRenderFlags(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void SetEditorRenderFlags(IntPtr terrainInstance, int flags);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern TerrainData Internal_GetTerrainData(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_SetTerrainData(IntPtr terrainInstance, TerrainData data);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern float Internal_GetTreeDistance(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_SetTreeDistance(IntPtr terrainInstance, float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern float Internal_GetTreeBillboardDistance(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_SetTreeBillboardDistance(IntPtr terrainInstance, float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern float Internal_GetTreeCrossFadeLength(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_SetTreeCrossFadeLength(IntPtr terrainInstance, float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern int Internal_GetTreeMaximumFullLODCount(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_SetTreeMaximumFullLODCount(IntPtr terrainInstance, int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern float Internal_GetDetailObjectDistance(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_SetDetailObjectDistance(IntPtr terrainInstance, float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern float Internal_GetDetailObjectDensity(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_SetDetailObjectDensity(IntPtr terrainInstance, float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern float Internal_GetHeightmapPixelError(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_SetHeightmapPixelError(IntPtr terrainInstance, float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern int Internal_GetHeightmapMaximumLOD(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_SetHeightmapMaximumLOD(IntPtr terrainInstance, int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern float Internal_GetBasemapDistance(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_SetBasemapDistance(IntPtr terrainInstance, float value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern bool Internal_GetCastShadows(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_SetCastShadows(IntPtr terrainInstance, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern int Internal_GetLightmapIndex(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_SetLightmapIndex(IntPtr terrainInstance, int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern int Internal_GetLightmapSize(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_SetLightmapSize(IntPtr terrainInstance, int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern bool Internal_GetDrawTreesAndFoliage(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_SetDrawTreesAndFoliage(IntPtr terrainInstance, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern bool Internal_GetCollectDetailPatches(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_SetCollectDetailPatches(IntPtr terrainInstance, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Material Internal_GetMaterialTemplate(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_SetMaterialTemplate(IntPtr terrainInstance, Material material);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern float INTERNAL_CALL_Internal_SampleHeight(IntPtr terrainInstance, ref Vector3 worldPosition);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_CALL_Internal_AddTreeInstance(IntPtr terrainInstance, ref TreeInstance instance);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_CALL_Internal_RemoveTrees(IntPtr terrainInstance, ref Vector2 position,
                                                               float radius, int prototypeIndex);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_SetNeighbors(IntPtr terrainInstance, IntPtr left, IntPtr top, IntPtr right,
                                                  IntPtr bottom);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern Vector3 Internal_GetPosition(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_Flush(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_ApplyDelayedHeightmapModification(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_OnTerrainChanged(IntPtr terrainInstance, int flags);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_OnEnable(IntPtr terrainInstance);
        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_OnDisable(IntPtr terrainInstance);
    }

    // A tree on a terrain: position normalised to the terrain (y as height), scales, tint and the
    // prototype index. Same 36-byte layout as the engine's record.
    public struct TreeInstance
    {
        Vector3 m_Position;
        float m_WidthScale;
        float m_HeightScale;
        Color32 m_Color;
        Color32 m_LightmapColor;
        int m_Index;
        float m_TemporaryDistance;

        public Vector3 position { get { return m_Position; } set { m_Position = value; } }
        public float widthScale { get { return m_WidthScale; } set { m_WidthScale = value; } }
        public float heightScale { get { return m_HeightScale; } set { m_HeightScale = value; } }
        public Color color { get { return m_Color; } set { m_Color = value; } }
        public Color lightmapColor { get { return m_LightmapColor; } set { m_LightmapColor = value; } }
        public int index { get { return m_Index; } set { m_Index = value; } }
        public float sortDistance { get { return m_TemporaryDistance; } set { m_TemporaryDistance = value; } }
    }

    // Marks a tree object; it holds no script-visible data here.
    public sealed class Tree : Component
    {
        public Tree() {}

        public extern ScriptableObject data
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }

    public sealed class TerrainCollider : Collider
    {
        public TerrainCollider() {}

        public extern TerrainData terrainData
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }
}
