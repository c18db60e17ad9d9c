using VeltoEngine;

// The look and tuning of one pursuer.
[System.Serializable]
public class PursuerVariant
{
    public Object prefab;
    public float catchUpSpeed = 8F;
    public float escapeDistance = 50F;
    public float pursuitLength = 1000F;
    public float biteCooldown = 1F;
    public float biteDelay = 0.6F;
    public Color tintColour;
    public Color quadColour;
}

// Starts the pursuits along a run: inserts a pursuit pattern once the camera passes the next
// pursuit position, forces a pit once the player got far enough, and counts the pursuits.
public class PursuitDirector : SceneSingleton<PursuitDirector>
{
    public const string StartSound = "pursuit_start";
    public const string EndSound = "pursuit_end";
    public const string StartPickupKey = "pursuit_start";
    public const string EndPickupKey = "pursuit_end";
    public const int EndedKind = 8;
    public const int EscapedKind = 9;
    public const float MarkerAlpha = 0.8F;
    public const float MarkerFadeTime = 1.5F;

    public Pursuer pursuer;
    public PursuerVariant[] variants;
    public TerrainPattern[] pursuitPatterns;
    public Transform cameraTransform;
    public bool pursuitsEnabled = true;
    public new bool active;
    public bool started;
    public int variantIndex;
    public MinRangeFloat pursuitGap;
    public float firstPursuitDistance;
    public float nextPursuitX;
    public float checkInterval = 2F;
    public float pitX;

    private void Start()
    {
        variantIndex = 0;
        Camera main = Camera.main;
        cameraTransform = main != null ? main.transform : null;
        // A pursuit needs a pursuer's look and tuning: without any the director stays off.
        if (variants == null || variants.Length == 0)
        {
            Debug.LogError("PursuitDirector " + name + ": no pursuer variant is set, pursuits are off");
            pursuitsEnabled = false;
        }
        m_PursuitChecks =
            RideController.InvokeOnGameClock(this, "CheckPursuitOnFrame", CheckPursuit, checkInterval, checkInterval);
    }

    // The pursuit's check every checkInterval, on the ride's steps while they run.
    private RideController.RepeatOnSteps m_PursuitChecks;

    public void CheckPursuitOnFrame()
    {
        if (m_PursuitChecks != null)
            m_PursuitChecks.AtFrame();
    }

    private void OnDestroy()
    {
        if (m_PursuitChecks != null)
            m_PursuitChecks.Stop();
    }

    public void CheckPursuit()
    {
        if (!pursuitsEnabled)
            return;
        if (!active && !RunOverBlocked() && IsPlaying() && cameraTransform != null &&
            cameraTransform.position.x >= nextPursuitX)
            StartPursuit();
        if (!active)
            return;
        Player player = Player.Instance;
        if (player != null && player.transform.position.x >= pitX && !GameWorld.HasPit())
        {
            GameWorld world = GameWorld.Instance;
            if (world != null)
                world.InsertRandomPitPattern();
        }
    }

    public void StartPursuit()
    {
        active = true;
        GameWorld world = GameWorld.Instance;
        if (world != null && pursuitPatterns != null && pursuitPatterns.Length > 0)
            world.InsertPattern(pursuitPatterns[RandomStream.Ground.Range(0, pursuitPatterns.Length)]);
        PursuerVariant variant = VariantAt(variantIndex);
        float trackEndX = GameWorld.track != null ? GameWorld.track.trackEnd.x : 0F;
        pitX = trackEndX + (variant != null ? variant.pursuitLength : 0F);
    }

    // The last variant repeats once the list is used up.
    public PursuerVariant NextVariant()
    {
        if (variants == null || variants.Length == 0)
            return null;
        int i = variantIndex >= variants.Length ? variants.Length - 1 : variantIndex;
        variantIndex = i + 1;
        return variants[i];
    }

    public void ApplyCurrentVariant()
    {
        if (pursuer == null || variants == null || variantIndex < 0 || variantIndex >= variants.Length)
            return;
        pursuer.variant = variants[variantIndex];
        pursuer.ApplyLook();
    }

    public void OnPursuitStarted()
    {
        started = true;
        GameObject marker = PursuitMarker();
        if (marker != null)
        {
            marker.SetActive(true);
            UIAlphaTween.Begin(marker, MarkerFadeTime, MarkerAlpha);
        }
        PlaySound(StartSound);
        LevelController level = LevelController.InstanceIfExists;
        if (level != null)
            level.CollectPickup(StartPickupKey, false);
    }

    public void OnPursuitEnded(bool escaped)
    {
        active = false;
        started = false;
        GameObject marker = PursuitMarker();
        if (marker != null)
            UIAlphaTween.Begin(marker, MarkerFadeTime, 0F);
        float trackEndX = GameWorld.track != null ? GameWorld.track.trackEnd.x : 0F;
        nextPursuitX = trackEndX + pursuitGap.GetValue(RandomStream.Ground);
        pitX = 0F;
        if (!IsPlaying())
            return;
        PlaySound(EndSound);
        new StatRef {scope = 0, kind = EndedKind}.AddToCounters(1);
        if (escaped)
            new StatRef {scope = 0, kind = EscapedKind}.AddToCounters(1);
        LevelController level = LevelController.InstanceIfExists;
        if (level != null)
            level.CollectPickup(EndPickupKey, false);
    }

    private PursuerVariant VariantAt(int index)
    {
        if (variants == null || variants.Length == 0)
            return null;
        return variants[index >= variants.Length ? variants.Length - 1 : index];
    }

    private static GameObject PursuitMarker()
    {
        PlayHud hud = PlayHud.Instance;
        return hud != null ? hud.extraIndicator : null;
    }

    private static bool IsPlaying()
    {
        GameStateController game = GameStateController.Instance;
        return game != null && game.state == GameState.Playing;
    }

    private static bool RunOverBlocked()
    {
        TutorialController tutorial = TutorialController.Instance;
        return tutorial != null && tutorial.blockRunOver;
    }

    private static void PlaySound(string id)
    {
        GameDirector director = GameDirector.Instance;
        if (director != null)
            director.PlaySound(id, 1F, null, 0F);
    }
}
