using VeltoEngine;

// A random sequence of its own, drawn as the engine's generator draws (xorshift-128, its seeding and
// its float and int ranges), so that what lays out the ground, or one critter, draws the same numbers
// whatever else draws from the engine's shared sequence between its draws.
public sealed class RandomStream
{
    private uint m_X, m_Y, m_Z, m_W;

    // The engine's sequence as the first run's world loads, read once: at a fixed frame time the shell
    // seeds it at start-up and only the load's own draws come before, the same at any frame time.
    private static bool s_HaveBaseSeed;
    private static int s_BaseSeed;

    public static int BaseSeed
    {
        get
        {
            if (!s_HaveBaseSeed)
            {
                s_BaseSeed = Random.seed;
                s_HaveBaseSeed = true;
            }
            return s_BaseSeed;
        }
    }

    // What lays out a run's ground: the track's pieces, its patterns and styles, the spawn zones, the
    // items and their places, the pursuits. Seeded again at each run's start.
    public static readonly RandomStream Ground = new RandomStream(0);

    // Where a critter made for the run's pools draws its look from (its depth, how far it has walked), in
    // the order the pools make them; what it draws in play comes from a stream seeded where it is laid.
    public static readonly RandomStream Critters = new RandomStream(0);

    // One seed a run, so that each run of a session lays out other ground.
    private static RandomStream s_Runs;
    private static int s_RunSeed;

    // Seeds the run's streams; the world calls it as its scene loads.
    public static void BeginRun()
    {
        if (s_Runs == null)
            s_Runs = new RandomStream(BaseSeed);
        int seed = s_Runs.NextSeed();
        s_RunSeed = seed;
        Ground.SetSeed(seed);
        Critters.SetSeed(unchecked(seed + 1));
    }

    // A seed of the run's for what the ground laid out at `at`: the same thing at the same place gets the
    // same numbers, whichever frame it came into play at and whatever came into play in the same frame.
    public static int SeedAt(int salt, Vector3 at)
    {
        unchecked
        {
            uint h = (uint)s_RunSeed * 2654435761u ^ (uint)salt;
            h = (h ^ (uint)System.BitConverter.ToInt32(System.BitConverter.GetBytes(at.x), 0)) * 16777619u;
            h = (h ^ (uint)System.BitConverter.ToInt32(System.BitConverter.GetBytes(at.y), 0)) * 16777619u;
            return (int)(h ^ (h >> 15));
        }
    }

    public RandomStream(int seed)
    {
        SetSeed(seed);
    }

    public void SetSeed(int seed)
    {
        unchecked
        {
            m_X = (uint)seed;
            m_Y = m_X * 1812433253u + 1u;
            m_Z = m_Y * 1812433253u + 1u;
            m_W = m_Z * 1812433253u + 1u;
        }
    }

    public uint Next()
    {
        unchecked
        {
            uint t = m_X ^ (m_X << 11);
            m_X = m_Y;
            m_Y = m_Z;
            m_Z = m_W;
            m_W = m_W ^ (m_W >> 19) ^ t ^ (t >> 8);
            return m_W;
        }
    }

    // A seed for a stream of its own, drawn from this one.
    public int NextSeed()
    {
        return unchecked((int)Next());
    }

    // In [0, 1], both ends included.
    public float value
    {
        get { return (float)((float)(Next() & 0x007FFFFFu) * 1.1920930376163766e-07F); }
    }

    public float Range(float min, float max)
    {
        // Each product rounded to a float, as the engine rounds it: the script runtime may work wider.
        float u = value;
        float low = (float)(min * u);
        float high = (float)(max * (float)(1F - u));
        return (float)(low + high);
    }

    // max is never reached; equal bounds make no draw.
    public int Range(int min, int max)
    {
        unchecked
        {
            if (min < max)
                return (int)((uint)min + Next() % ((uint)max - (uint)min));
            if (min > max)
                return (int)((uint)min - Next() % ((uint)min - (uint)max));
            return min;
        }
    }

    // A draw from the stream given, or from the engine's shared sequence without one.
    public static float Range(RandomStream random, float min, float max)
    {
        return random != null ? random.Range(min, max) : Random.Range(min, max);
    }

    public static int Range(RandomStream random, int min, int max)
    {
        return random != null ? random.Range(min, max) : Random.Range(min, max);
    }
}
