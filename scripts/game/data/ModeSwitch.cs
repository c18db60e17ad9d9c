using VeltoEngine;

// The definition record of one selectable item: its looks and the handling values the player and its
// movement controllers read at every use.
[System.Serializable]
public class TuningRecord
{
    public string displayName;
    public string portraitSprite;
    public string descriptionKey;
    public string achievementId;
    public Texture2D[] mainTextures;
    public Texture2D[] secondTextures;
    public int[] offsetIndices;
    public Vector2[] offsets;
    public float heightOffset;
    public Vector2 trailWidths;
    public float gravityScale;
    public int[] mainFrames;
    public int[] badgeFrames;
    public Vector2[] positions;
    public Vector2[] sizes;
    public int standardUnlockLevel;
    public int starterUnlockLevel;
    public float scale = 1F;
    public float ribbonWidth = 0.1F;
    public Vector3 JitterPosition;
    public Vector3 JitterScale;
    public Vector3 JitterPositionDetached;
    public Vector3 JitterScaleDetached;
    public MinMaxFloat SpeedRange = new MinMaxFloat(20F, 60F);
    public float Acceleration = 0.8F;
    public float SlopeSpeedFactor = 1F;
    public MinMaxFloat FlashDurationRange = new MinMaxFloat(0.8F, 2F);
    public MinMaxFloat BoostDurationRange = new MinMaxFloat(0F, 2F);
    public float BoostBonus;
    public float reservedFactor = 1F;
    public float JumpSpeed = 16F;
    public Vector3 reservedLaunch = new Vector3(20F, 5F, 0F);
    public bool CanDoubleJump;
    public float DoubleJumpSpeed = 16F;
    public float SpinRate = 0.9F;
    public float AirTurnRate = 1F;
    public int LandingTolerance = 50;
    public float AirDrag = 0.5F;
    public float SpinDrag = 0.3F;
    public int Shields;

    // The unlock level that applies while the mission board runs the starter or the standard list.
    public int ForCurrentMode()
    {
        MissionBoard board = MissionBoard.Instance;
        return board != null && board.useStarterSets == 1 ? starterUnlockLevel : standardUnlockLevel;
    }

    internal const string MissingSelection = "The item catalogue has no selected item; default tuning is used";
    private static TuningRecord fallback;
    private static bool reportedMissing;

    // The selected item's record; a missing catalogue or entry is reported once and reads as defaults.
    public static TuningRecord Selected
    {
        get
        {
            ModeSwitch entry = ModeSwitch.Selected;
            if (entry != null && entry.catalog != null)
                return entry.catalog;
            if (!reportedMissing)
            {
                reportedMissing = true;
                Debug.LogError(MissingSelection);
            }
            if (fallback == null)
                fallback = new TuningRecord();
            return fallback;
        }
    }
}

// One entry of the item catalogue: the item's definition record, its two looks and the parts of the
// character it brings along.
public class ModeSwitch : MonoBehaviour
{
    public TuningRecord catalog;
    public GameObject offObject;
    public GameObject onObject;
    public SpriteQuad mainSprite;
    public SpriteQuad badgeSprite;
    public Transform badgeTransform;
    public CharacterRig linkedObject;
    public ParticleSystem trailParticles;
    public AudioLoopBlender effectObject;
    public Transform stretchTarget;
    public StreamerRibbon[] fadeElements;

    internal const int OnMode = 4;

    // The entry at the catalogue's selected index, or null.
    public static ModeSwitch Selected
    {
        get
        {
            CharacterAppearance catalogue = CharacterAppearance.Instance;
            if (catalogue == null || catalogue.views == null)
                return null;
            int index = catalogue.selected;
            return index >= 0 && index < catalogue.views.Length ? catalogue.views[index] : null;
        }
    }

    private void Start()
    {
        // A record without a size table keeps the sprites' own sizes.
        if (catalog != null && catalog.sizes != null && catalog.sizes.Length > 0)
        {
            Vector2 sized = Pick(catalog.sizes, 4, "sizes");
            if (mainSprite != null)
                mainSprite.SetSize(sized * 2F * catalog.scale, SpriteQuad.PlaneXY);
            if (badgeSprite != null)
                badgeSprite.SetSize(new Vector2(1F, 1F) * 0.6666F * catalog.scale, SpriteQuad.PlaneXY);
        }
        if (linkedObject != null)
            linkedObject.BringQuadsToFront();
    }

    // Missing entries already reported: a lookup made every frame says so once.
    private readonly System.Collections.Generic.HashSet<string> m_Reported = new System.Collections.Generic.HashSet<string>();

    private void ReportMissing(string what, int i)
    {
        if (m_Reported.Add(what + " " + i))
            Debug.LogError("ModeSwitch " + name + ": " + what + " has no entry " + i);
    }

    private Vector2 Pick(Vector2[] table, int i, string what)
    {
        if (table != null && i >= 0 && i < table.Length)
            return table[i];
        ReportMissing(what, i);
        return Vector2.zero;
    }

    // A record without a frame table keeps the sprite's frame; a short table is a data error.
    private int PickFrame(int[] table, int i, string what)
    {
        if (table == null || table.Length == 0)
            return -1;
        if (i >= 0 && i < table.Length)
            return table[i];
        ReportMissing(what, i);
        return -1;
    }

    public void SetBadgeFrame(int i)
    {
        if (catalog == null || badgeSprite == null)
            return;
        int f = PickFrame(catalog.badgeFrames, i, "badgeFrames");
        if (f >= 0)
            badgeSprite.SetFrame(f, Vector2.zero);
    }

    public void SetMainFrame(int i)
    {
        if (catalog == null || mainSprite == null)
            return;
        int f = PickFrame(catalog.mainFrames, i, "mainFrames");
        if (f < 0)
            return;
        mainSprite.SetFrame(f, Vector2.zero);
        mainSprite.SetSize(Pick(catalog.sizes, i, "sizes") * 2F * catalog.scale, SpriteQuad.PlaneXY);
        PlaceBadge();
    }

    public void PlaceBadge()
    {
        CharacterAppearance catalogue = CharacterAppearance.Instance;
        if (catalog == null || catalogue == null || badgeTransform == null)
            return;
        int k = PickFrame(catalog.mainFrames, catalogue.selected, "mainFrames");
        if (k < 0)
            return;
        Vector2 at = Pick(catalog.positions, k, "positions");
        Vector3 local = badgeTransform.localPosition;
        badgeTransform.localPosition = new Vector3(at.x, at.y, local.z);
        if (badgeSprite != null)
            badgeSprite.SyncBatchedTransform();
    }

    // On, the game goes to the mode of the entry's second look; the selected entry stays.
    public void SetOn(bool on)
    {
        CharacterAppearance catalogue = on ? CharacterAppearance.Instance : null;
        if (catalogue != null)
            catalogue.SelectMode(OnMode);
        if (offObject != null)
            offObject.SetActive(!on);
        if (onObject != null)
            onObject.SetActive(on);
    }

    public static int GetModeValue(TuningRecord entry)
    {
        return entry != null ? entry.ForCurrentMode() : 0;
    }
}
