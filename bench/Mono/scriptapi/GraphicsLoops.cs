using VeltoEngine;

namespace ScriptApiBench
{
    // Meshes drawn from script with the pass of one material, matched by the same native draws.
    public static class GraphicsLoops
    {
        public static Material MakeMaterial(string shaderText)
        {
            return new Material(shaderText);
        }

        public static Mesh MakeQuad()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] { new Vector3(0F, 0F, 0F), new Vector3(1F, 0F, 0F), new Vector3(1F, 1F, 0F),
                                            new Vector3(0F, 1F, 0F) };
            mesh.triangles = new int[] { 0, 1, 2, 0, 2, 3 };
            return mesh;
        }

        public static int DrawMeshes(Material material, Mesh mesh, int count)
        {
            material.SetPass(0);
            Matrix4x4 matrix = Matrix4x4.identity;
            for (int i = 0; i < count; ++i)
                Graphics.DrawMeshNow(mesh, matrix, 0);
            return count;
        }
    }
}
