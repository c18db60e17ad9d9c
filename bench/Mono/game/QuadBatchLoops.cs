using VeltoEngine;

namespace GameBench
{
    // A quad batch of moving quads committed once per frame, and the plain assignment of the same
    // vertex and normal arrays to a mesh; each returns the number of quads so the JIT keeps the work.
    public static class QuadBatchLoops
    {
        private static QuadBatch batch;
        private static BatchedQuad[] quads;
        private static Transform[] clients;
        private static Mesh plain;
        private static float phase;

        public static int Prepare(int count)
        {
            GameObject holder = new GameObject("bench quad batch");
            holder.SetActive(false);
            batch = holder.AddComponentOfType<QuadBatch>();
            batch.allocBlockSize = count;
            holder.SetActive(true);
            quads = new BatchedQuad[count];
            clients = new Transform[count];
            for (int i = 0; i < count; i++)
            {
                GameObject client = new GameObject("bench quad");
                client.transform.position = new Vector3(i % 40, i / 40, 0F);
                clients[i] = client.transform;
                quads[i] = batch.AddQuad(client, 1F, 1F, Vector2.zero, Vector2.one, Vector3.zero, false, 0F);
            }
            batch.LateUpdate();
            plain = new Mesh();
            plain.MarkDynamic();
            plain.vertices = batch.vertices;
            plain.normals = batch.normals;
            return batch.quads.Length;
        }

        public static int CommitMovingQuads()
        {
            phase += 0.01F;
            for (int i = 0; i < quads.Length; i++)
            {
                clients[i].position = new Vector3(i % 40 + phase, i / 40, 0F);
                batch.TransformQuad(quads[i]);
            }
            batch.LateUpdate();
            return quads.Length;
        }

        public static int AssignArrays()
        {
            plain.vertices = batch.vertices;
            plain.normals = batch.normals;
            return quads.Length;
        }
    }
}
