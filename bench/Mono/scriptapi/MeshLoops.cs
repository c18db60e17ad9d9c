using VeltoEngine;

namespace ScriptApiBench
{
    // A grid mesh built from script arrays, matched by the native editing calls on the same arrays.
    public static class MeshLoops
    {
        static Vector3[] s_Vertices;
        static Vector2[] s_UV;
        static int[] s_Triangles;

        // A side x side grid of vertices; the arrays are kept for every build.
        public static int Prepare(int side)
        {
            s_Vertices = new Vector3[side * side];
            s_UV = new Vector2[side * side];
            for (int y = 0; y < side; ++y)
            {
                for (int x = 0; x < side; ++x)
                {
                    s_Vertices[y * side + x] = new Vector3(x, y, (x * y) % 7);
                    s_UV[y * side + x] = new Vector2(x, y);
                }
            }
            s_Triangles = new int[(side - 1) * (side - 1) * 6];
            int t = 0;
            for (int y = 0; y + 1 < side; ++y)
            {
                for (int x = 0; x + 1 < side; ++x)
                {
                    int corner = y * side + x;
                    s_Triangles[t++] = corner;
                    s_Triangles[t++] = corner + side;
                    s_Triangles[t++] = corner + 1;
                    s_Triangles[t++] = corner + 1;
                    s_Triangles[t++] = corner + side;
                    s_Triangles[t++] = corner + side + 1;
                }
            }
            return s_Vertices.Length;
        }

        public static Vector3[] Vertices() { return s_Vertices; }
        public static Vector2[] UV() { return s_UV; }
        public static int[] Triangles() { return s_Triangles; }

        public static Mesh Build()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = s_Vertices;
            mesh.triangles = s_Triangles;
            mesh.uv = s_UV;
            mesh.RecalculateNormals();
            return mesh;
        }
    }
}
