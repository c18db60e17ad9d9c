using System;
using System.Globalization;
using VeltoEngine;

namespace GameScenes
{
    // Builds one quad batch of 100 quads on a generated 4 x 2 sprite sheet, every tenth quad playing
    // the sheet once at 10 frames a second, and prints what the engine's late updates committed.
    public class QuadProbe : MonoBehaviour
    {
        private const string SheetShader = "Shader \"Probe/Sheet\" {\n" +
                                           "Properties { _MainTex (\"Sheet\", 2D) = \"white\" {} }\n" +
                                           "SubShader { Pass { ZWrite Off Cull Off SetTexture [_MainTex] } }\n" +
                                           "}";

        private QuadBatch m_Batch;
        private BatchedQuad m_Animated;
        private int m_Frame;
        private int m_Completed;

        private static void Say(string text)
        {
            Console.WriteLine("quads: " + text);
        }

        private void Start()
        {
            Texture2D sheet = new Texture2D(64, 32);
            for (int y = 0; y < 32; y++)
                for (int x = 0; x < 64; x++)
                    sheet.SetPixel(x, y, new Color(x / 16 * 0.25F, y / 16, 1F, 1F));
            sheet.Apply();
            GameObject holder = new GameObject("Quad batch");
            holder.SetActive(false);
            m_Batch = holder.AddComponentOfType<QuadBatch>();
            m_Batch.allocBlockSize = 64;
            m_Batch.material = new Material(SheetShader);
            m_Batch.material.mainTexture = sheet;
            holder.SetActive(true);
            for (int i = 0; i < 100; i++)
            {
                GameObject client = new GameObject("Quad " + i);
                client.transform.position = new Vector3(i % 10 - 4.5F, i / 10 - 4.5F, 0F);
                BatchedQuad quad = m_Batch.AddQuad(client, 0.9F, 0.9F, 16 * (i % 4), 32 - 16 * (i / 4 % 2), 16, 16,
                                                   false);
                if (i % 10 != 0)
                    continue;
                QuadFrameAnimation run = new QuadFrameAnimation();
                run.BuildFrameGrid(new Vector2(0F, 0.5F), new Vector2(0.25F, 0.5F), 4, 2, 8, 10F);
                quad.SetAnimationCompleteCallback(() => m_Completed++);
                quad.PlayAnimation(run);
                if (i == 0)
                    m_Animated = quad;
            }
            Say("pool " + m_Batch.quads.Length + ", playing " + m_Batch.playingQuads.Count);
        }

        // Runs before the batch's late update: reports the previous frame's commit.
        private void Update()
        {
            m_Frame++;
            Mesh mesh = m_Batch.mesh;
            if (mesh.vertexCount == 0)
            {
                Say("frame " + m_Frame + ": nothing committed yet");
                return;
            }
            Vector2 shown = mesh.uv[m_Animated.uvIndex2];
            Say("frame " + m_Frame + ": vertices " + mesh.vertexCount + ", triangles " + mesh.triangles.Length +
                ", quad 0 at " + shown.x.ToString("R", CultureInfo.InvariantCulture) + " " +
                shown.y.ToString("R", CultureInfo.InvariantCulture) + ", playing " + m_Batch.playingQuads.Count +
                ", ended " + m_Completed);
        }
    }
}
