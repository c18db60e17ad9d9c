using System;
using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    // The terrain asset: a heightmap edited in rectangular blocks. Heights are 0..1 of the height
    // range; a block array's first index is the row (z), its second the column (x).
    public sealed class TerrainData : Object
    {
        public TerrainData()
        {
            Internal_Create(this);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern void Internal_Create(TerrainData terrainData);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern bool HasUser(GameObject user);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void AddUser(GameObject user);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void RemoveUser(GameObject user);

        public extern int heightmapWidth
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern int heightmapHeight
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern int heightmapResolution
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public Vector3 heightmapScale
        {
            get
            {
                Vector3 value;
                INTERNAL_get_heightmapScale(out value);
                return value;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_heightmapScale(out Vector3 value);

        public Vector3 size
        {
            get
            {
                Vector3 value;
                INTERNAL_get_size(out value);
                return value;
            }
            set { INTERNAL_set_size(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_size(out Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_size(ref Vector3 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float GetHeight(int x, int y);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float GetInterpolatedHeight(float x, float y);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float GetSteepness(float x, float y);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern int GetAdjustedSize(int size);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float[,] GetHeights(int xBase, int yBase, int width, int height);

        public void SetHeights(int xBase, int yBase, float[,] heights)
        {
            CheckHeightBlock(xBase, yBase, heights);
            Internal_SetHeights(xBase, yBase, heights.GetLength(1), heights.GetLength(0), heights);
        }

        // The level-of-detail update waits until the terrain applies it.
        public void SetHeightsDelayLOD(int xBase, int yBase, float[,] heights)
        {
            CheckHeightBlock(xBase, yBase, heights);
            Internal_SetHeightsDelayLOD(xBase, yBase, heights.GetLength(1), heights.GetLength(0), heights);
        }

        void CheckHeightBlock(int xBase, int yBase, float[,] heights)
        {
            if (heights == null)
                throw new NullReferenceException();
            int w = heights.GetLength(1);
            int h = heights.GetLength(0);
            // Sums in 64 bits: a base near the integer limit must not wrap back into the map.
            long xEnd = (long)xBase + w;
            long yEnd = (long)yBase + h;
            if (xEnd > heightmapWidth || xEnd < 0 || yEnd < 0 || xBase < 0 || yBase < 0 || yEnd > heightmapHeight)
                throw new ArgumentException(string.Format(
                    "X or Y base out of bounds. Setting up to {0}x{1} while map size is {2}x{3}", xEnd, yEnd,
                    heightmapWidth, heightmapHeight));
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_SetHeights(int xBase, int yBase, int width, int height, float[,] heights);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_SetHeightsDelayLOD(int xBase, int yBase, int width, int height,
                                                         float[,] heights);
        public extern int alphamapLayers
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern int alphamapResolution
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern int alphamapWidth
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern int alphamapHeight
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern int baseMapResolution
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern int alphamapTextureCount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Null outside [0, alphamapTextureCount).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Texture2D GetAlphamapTexture(int index);

        public Texture2D[] alphamapTextures
        {
            get
            {
                int count = alphamapTextureCount;
                Texture2D[] textures = new Texture2D[count];
                for (int i = 0; i < count; ++i)
                    textures[i] = GetAlphamapTexture(i);
                return textures;
            }
        }

        public extern SplatPrototype[] splatPrototypes
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern float[,,] GetAlphamaps(int x, int y, int width, int height);

        public void SetAlphamaps(int x, int y, float[,,] map)
        {
            if (map.GetLength(2) != alphamapLayers)
                throw new Exception(string.Format("Float array size wrong (layers should be {0})", alphamapLayers));
            int w = map.GetLength(1);
            int h = map.GetLength(0);
            long xEnd = (long)x + w;
            long yEnd = (long)y + h;
            if (x < 0 || y < 0 || xEnd > alphamapWidth || yEnd > alphamapHeight)
                throw new ArgumentException(string.Format(
                    "X or Y base out of bounds. Setting up to {0}x{1} while the alphamap size is {2}x{3}", xEnd,
                    yEnd, alphamapWidth, alphamapHeight));
            Internal_SetAlphamaps(x, y, w, h, map);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_SetAlphamaps(int x, int y, int width, int height, float[,,] map);
    
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Vector3 GetInterpolatedNormal(float x, float y);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RecalculateBasemapIfDirty();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetBasemapDirty(bool dirty);

        public extern PhysicMaterial physicMaterial
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern float wavingGrassStrength
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern float wavingGrassAmount
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern float wavingGrassSpeed
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public Color wavingGrassTint
        {
            get
            {
                Color value;
                INTERNAL_get_wavingGrassTint(out value);
                return value;
            }
            set { INTERNAL_set_wavingGrassTint(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_get_wavingGrassTint(out Color value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void INTERNAL_set_wavingGrassTint(ref Color value);

        public extern int detailWidth
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern int detailHeight
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern int detailResolution
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern int detailResolutionPerPatch
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        // Samples per patch are kept within 8..1000.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetDetailResolution(int detailResolution, int resolutionPerPatch);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void ResetDirtyDetails();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RefreshPrototypes();

        public extern DetailPrototype[] detailPrototypes
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int[] GetSupportedLayers(int xBase, int yBase, int totalWidth, int totalHeight);

        // Raises ArgumentException for a block outside the detail map or a layer without prototype.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern int[,] GetDetailLayer(int xBase, int yBase, int width, int height, int layer);

        public void SetDetailLayer(int xBase, int yBase, int layer, int[,] details)
        {
            if (details == null)
                throw new NullReferenceException();
            int w = details.GetLength(1);
            int h = details.GetLength(0);
            long xEnd = (long)xBase + w;
            long yEnd = (long)yBase + h;
            if (xBase < 0 || yBase < 0 || xEnd > detailWidth || yEnd > detailHeight)
                throw new ArgumentException(string.Format(
                    "X or Y base out of bounds. Setting up to {0}x{1} while the detail map size is {2}x{3}", xEnd,
                    yEnd, detailWidth, detailHeight));
            if (layer < 0 || layer >= detailPrototypes.Length)
                throw new ArgumentException(string.Format("Detail layer {0} does not exist; there are {1}", layer,
                                                          detailPrototypes.Length));
            Internal_SetDetailLayer(xBase, yBase, w, h, layer, details);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private extern void Internal_SetDetailLayer(int xBase, int yBase, int totalWidth, int totalHeight,
                                                    int detailIndex, int[,] data);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void RemoveDetailPrototype(int index);

        public extern TreeInstance[] treeInstances
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern TreePrototype[] treePrototypes
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void RemoveTreePrototype(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void RecalculateTreePositions();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern bool HasTreeInstances();

        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void AddTree(ref TreeInstance tree);

        internal void RemoveTrees(Vector2 position, float radius, int prototypeIndex)
        {
            INTERNAL_CALL_RemoveTrees(this, ref position, radius, prototypeIndex);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_RemoveTrees(TerrainData self, ref Vector2 position, float radius,
                                                             int prototypeIndex);
}
}
