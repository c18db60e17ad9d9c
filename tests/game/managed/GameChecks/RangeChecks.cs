using VeltoEngine;
using ScriptChecks;

namespace GameChecks
{
    public static class RangeChecks
    {
        private static bool Always(int times, System.Func<bool> check)
        {
            for (int i = 0; i < times; i++)
            {
                if (!check())
                    return false;
            }
            return true;
        }

        public static void Ranges(CheckTable table)
        {
            Random.seed = 7;
            table.Bool("MinMaxInt(3, 3) draws 3", Always(20, () => new MinMaxInt(3, 3).GetRandom() == 3), true);
            table.Bool("MinMaxInt(0, 1) draws 0", Always(50, () => new MinMaxInt(0, 1).GetRandom() == 0), true);
            table.Bool("MinRangeInt(5, 0) gives 5", Always(20, () => new MinRangeInt(true, 5, 0).GetValue() == 5), true);
            table.Bool("MinRangeInt(5, 1) gives 5", Always(50, () => new MinRangeInt(true, 5, 1).GetValue() == 5), true);
            table.Bool("MinRangeInt(5, 3) stays below 8",
                       Always(50, () => { int v = new MinRangeInt(5, 3).GetValue(); return v >= 5 && v < 8; }), true);

            MinMaxFloat span = new MinMaxFloat(2F, 4F);
            table.Same("Lerp clamps above", span.Lerp(1.5F), 4F);
            table.Same("Lerp clamps below", span.Lerp(-1F), 2F);
            table.Same("InverseLerp inside", span.InverseLerp(3F), 0.5F);
            table.Same("InverseLerp below", span.InverseLerp(1F), 0F);
            table.Same("InverseLerp above", span.InverseLerp(5F), 1F);
            table.Same("InverseLerp above an empty range", new MinMaxFloat(2F, 2F).InverseLerp(3F), 1F);
            table.Same("InverseLerp below an empty range", new MinMaxFloat(2F, 2F).InverseLerp(1F), 0F);
            table.Same("MinMaxVector2 extrapolates", new MinMaxVector2(Vector2.zero, new Vector2(1F, 2F)).Lerp(2F),
                       new Vector2(2F, 4F));
            table.Same("MinMaxVector3 extrapolates",
                       new MinMaxVector3(Vector3.one, new Vector3(2F, 3F, 4F)).Lerp(-1F), new Vector3(0F, -1F, -2F));
            table.Same("MinRangeFloat Lerp clamps", new MinRangeFloat(1F, 2F).Lerp(3F), 3F);
            table.Same("a reversed MinMaxInt range", new MinMaxInt(10, 4).GetRange(), -6F);

            MinRangeInt count = new MinRangeInt(true, 5, 1);
            count.max = 12;
            table.Int("setting max keeps min", count.min, 5);
            table.Int("and sets the range", count.range, 7);
            table.Int("max reads back", count.max, 12);

            table.Equal("MinMaxInt text", new MinMaxInt(3, 4).ToString(), "[3, 4]");
            table.Equal("MinRangeInt text shows min and range", new MinRangeInt(false, 5, 2).ToString(), "[5, 2]");

            // A fixed value draws nothing: the seeded sequence goes on as if it had not been asked.
            Random.seed = 7;
            float expected = Random.value;
            Random.seed = 7;
            table.Int("fixed int", new MinRangeInt(false, 5, 10).GetValue(), 5);
            table.Same("fixed float", new MinRangeFloat(false, 1.5F, 10F).GetValue(), 1.5F);
            table.Same("fixed vector2", new MinRangeVector2(false, Vector2.one, Vector2.one).GetValue(), Vector2.one);
            table.Same("fixed vector3", new MinRangeVector3(false, Vector3.one, Vector3.one).GetValue(), Vector3.one);
            table.Same("the sequence continues unchanged", Random.value, expected);

            // One draw per component, in x, y, z order.
            Random.seed = 7;
            float x = Random.Range(0F, 1F);
            float y = Random.Range(10F, 20F);
            float z = Random.Range(-5F, 5F);
            Random.seed = 7;
            table.Same("MinMaxVector3 draws x, y, z",
                       new MinMaxVector3(new Vector3(0F, 10F, -5F), new Vector3(1F, 20F, 5F)).GetRandom(),
                       new Vector3(x, y, z));
            Random.seed = 7;
            table.Same("MinRangeVector3 draws x, y, z",
                       new MinRangeVector3(new Vector3(0F, 10F, -5F), new Vector3(1F, 10F, 10F)).GetValue(),
                       new Vector3(x, y, z));

            RandomStreams(table);
        }

        // A stream draws what the engine's sequence draws from the same seed, and nothing else draws from it.
        private static void RandomStreams(CheckTable table)
        {
            int[] seeds = {1, 7, -603982422, int.MaxValue, int.MinValue, 0};
            int[,] ints = {{0, 3}, {-5, 5}, {10, 4}, {int.MinValue, int.MaxValue}, {7, 7}};
            foreach (int seed in seeds)
            {
                RandomStream stream = new RandomStream(seed);
                Random.seed = seed;
                int differs = -1;
                for (int i = 0; i < 2000 && differs < 0; i++)
                {
                    int k = i % (ints.GetLength(0) + 2);
                    bool same;
                    if (k < ints.GetLength(0))
                        same = stream.Range(ints[k, 0], ints[k, 1]) == Random.Range(ints[k, 0], ints[k, 1]);
                    else if (k == ints.GetLength(0))
                        same = stream.value == Random.value;
                    else
                        same = stream.Range(-3F, 250F) == Random.Range(-3F, 250F);
                    if (!same)
                        differs = i;
                }
                table.Int("a stream seeded " + seed + " draws as the engine's sequence: the first draw apart", differs,
                          -1);
            }

            RandomStream own = new RandomStream(7);
            RandomStream twin = new RandomStream(7);
            Random.seed = 7;
            for (int i = 0; i < 100; i++)
                Random.Range(0, 10);
            table.Same("draws from the engine's sequence leave a stream's", own.value, twin.value);
            table.Same("a range drawn from a stream", new MinRangeFloat(true, 2F, 3F).GetValue(own),
                       new MinRangeFloat(true, 2F, 3F).GetValue(twin));
            table.Bool("a seed apart draws other numbers", new RandomStream(8).value != new RandomStream(7).value, true);

            // A run's streams come from the engine's seed at the first run and differ from run to run.
            RandomStream.BeginRun();
            float ground = RandomStream.Ground.value;
            float critters = RandomStream.Critters.value;
            RandomStream.BeginRun();
            table.Bool("the next run lays other ground", RandomStream.Ground.value != ground, true);
            table.Bool("the critters draw apart from the ground", critters != ground, true);
        }
    }
}
