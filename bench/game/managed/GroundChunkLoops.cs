using System.Collections.Generic;
using VeltoEngine;

namespace GroundBench
{
    // One chunk of ground per frame two ways: built by the chunk builder from ground points (rows,
    // UVs, pit dips, triangles, the collider's pit points), and by assigning the finished arrays of
    // that chunk to a mesh pair and a collider with the same calls the builder makes.
    public static class GroundChunkLoops
    {
        static GroundChunkBuilder s_Builder;
        static List<Vector3> s_Source;
        static List<Vector3> s_Points;
        static Mesh s_Top;
        static Mesh s_Side;
        static EdgeCollider2D s_Collider;
        static Vector3[] s_TopVertices;
        static Vector2[] s_TopUVs;
        static int[] s_TopTriangles;
        static Vector3[] s_SideVertices;
        static Vector2[] s_SideUVs;
        static int[] s_SideTriangles;
        static Color32[] s_SideColours;
        static Vector2[] s_ColliderPoints;

        // Rolling ground with a pit 8 wide two thirds along; returns the first chunk's top vertex count.
        public static int Prepare(int count)
        {
            GameObject holder = new GameObject("ground");
            holder.SetActive(false);
            s_Builder = holder.AddComponentOfType<GroundChunkBuilder>();
            holder.SetActive(true);
            KeypointTrack track = new KeypointTrack(Vector2.zero);
            track.CutBack(0);
            Keypoint flat = new Keypoint();
            flat.size = new Vector2(2F * (count * 2 / 3), 0F);
            Keypoint pit = new Keypoint();
            pit.size = new Vector2(8F, 0F);
            pit.isPit = true;
            track.Append(ref flat);
            track.Append(ref pit);
            GameWorld.track = track;
            s_Source = new List<Vector3>();
            for (int i = 0; i < count; i++)
            {
                float x = 2F * i;
                s_Source.Add(new Vector3(x, Mathf.Sin(x * 0.1F) * 3F, i == count * 2 / 3 ? 8F : 0F));
            }
            s_Points = new List<Vector3>(count + 2);
            int vertices = BuildChunks(1);
            s_Top = new Mesh();
            s_Side = new Mesh();
            s_Collider = new GameObject("collider").AddComponentOfType<EdgeCollider2D>();
            Mesh built = s_Builder.CurrentTopMesh;
            Mesh builtSide = s_Builder.CurrentSideMesh;
            s_TopVertices = built.vertices;
            s_TopUVs = built.uv;
            s_TopTriangles = built.triangles;
            s_SideVertices = builtSide.vertices;
            s_SideUVs = builtSide.uv;
            s_SideTriangles = builtSide.triangles;
            s_SideColours = builtSide.colors32;
            s_ColliderPoints = s_Builder.edgeColliders[s_Builder.chunkIndex].points;
            return vertices;
        }

        public static int BuildChunks(int frames)
        {
            for (int f = 0; f < frames; f++)
            {
                // The builder grows the list with the pit's points: every frame starts from the same batch.
                s_Points.Clear();
                for (int i = 0; i < s_Source.Count; i++)
                    s_Points.Add(s_Source[i]);
                s_Builder.BuildFromPoints(ref s_Points, null, null, null);
            }
            return s_Builder.CurrentTopMesh.vertexCount;
        }

        public static int AssignArrays(int frames)
        {
            for (int f = 0; f < frames; f++)
            {
                s_Top.Clear();
                s_Top.vertices = s_TopVertices;
                s_Top.uv = s_TopUVs;
                s_Top.triangles = s_TopTriangles;
                s_Top.Optimize();
                s_Top.RecalculateNormals();
                s_Side.Clear();
                s_Side.vertices = s_SideVertices;
                s_Side.uv = s_SideUVs;
                s_Side.triangles = s_SideTriangles;
                s_Side.colors32 = s_SideColours;
                s_Side.Optimize();
                s_Side.RecalculateNormals();
                s_Collider.points = s_ColliderPoints;
            }
            return s_Top.vertexCount;
        }
    }
}
