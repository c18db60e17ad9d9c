using ScriptChecks;
using VeltoEngine;

namespace UIKitScripts
{
    // Checks over several frames: the host advances the engine's frame before each step.
    public static class FrameChecks
    {
        private static CountingWidget s_A;
        private static CountingWidget s_B;
        private static float s_Start;
        private static UIDrawBatch s_Batch;

        public static void Step(CheckTable table, int step)
        {
            if (step == 0)
            {
                UIPanel panel = UIScene.Panel("frames", 0);
                s_A = UIScene.Widget<CountingWidget>(panel, "a", 0);
                s_B = UIScene.Widget<CountingWidget>(panel, "b", 0);
                s_A.AnchorTo(s_B.gameObject, 0, 0, 0, 0);
                s_B.AnchorTo(s_A.gameObject, 0, 0, 0, 0);
                Time.timeScale = 0F;
                s_Start = UIUnscaledClock.now;
                UIScene.Quad(panel, "drawn", 0, UIScene.Look("frames"));
                panel.Refresh();
                s_Batch = panel.batches[0];
                return;
            }
            if (step == 1 || step == 2)
            {
                s_A.anchorPasses = 0;
                s_B.anchorPasses = 0;
                CountingWidget first = step == 1 ? s_A : s_B;
                CountingWidget second = step == 1 ? s_B : s_A;
                first.Update();
                second.Update();
                first.Update();
                table.Equal("frame " + step + ": anchored to each other, one pass each",
                            s_A.anchorPasses + " " + s_B.anchorPasses, "1 1");
                table.Bool("frame " + step + ": frameDelta at time scale 0", UIUnscaledClock.frameDelta > 0F, true);
                table.Bool("frame " + step + ": now keeps advancing", UIUnscaledClock.now > s_Start, true);
                table.Same("frame " + step + ": game time stands still", Time.deltaTime, 0F);
            }
            if (step == 2)
            {
                Time.timeScale = 1F;
                s_A.transform.parent.gameObject.SetActive(false);
                table.Int("the last panel disabled: no active batch", UIDrawBatch.activeBatches.count, 0);
                table.Int("and no pooled one", UIDrawBatch.pooledBatches.count, 0);
            }
            if (step == 3)
            {
                table.Bool("the batch object is destroyed by the end of the frame", s_Batch == null, true);
                UIScene.Clear();
            }
        }
    }
}
