using VeltoEngine;
using PlayerState = Player.PlayerState;

// The game modes the character can be shown in; their members come with the character appearance.
public enum GameMode
{
}

// The chosen character on screen: one view per character, the skin textures of the device's tier,
// the character's tuning handed to the player, and the animation mode and pose followed every frame.
public class CharacterAppearance : SceneSingleton<CharacterAppearance>
{
    public const string SecondTextureProperty = "_SecondTex";

    public GameMode currentMode;
    public ModeSwitch[] views;
    public Transform offsetTarget;
    public Player player;
    public Material skinMaterial;
    public Material detailMaterial;
    public SpeedTrail trailOwner;
    public Transform heightTarget;
    public Rigidbody2D body;

    public int selected;
    public int pose;
    public int mode;

    private int selectDepth;

    private static StatProfile Profile
    {
        get
        {
            RunTracker tracker = RunTracker.InstanceIfExists;
            return tracker != null ? tracker.profile : null;
        }
    }

    // The mission cursor's index; characters up to this + 1 are unlocked.
    public static int CursorIndex()
    {
        MissionBoard board = MissionBoard.Instance;
        return board != null ? board.cursor : 0;
    }

    public int Count
    {
        get { return views != null ? views.Length : 0; }
    }

    public ModeSwitch ActiveView
    {
        get { return selected >= 0 && selected < Count ? views[selected] : null; }
    }

    public TuningRecord ActiveData
    {
        get
        {
            ModeSwitch view = ActiveView;
            return view != null ? view.catalog : null;
        }
    }

    public TuningRecord DataAt(int index)
    {
        ModeSwitch view = index >= 0 && index < Count ? views[index] : null;
        return view != null ? view.catalog : null;
    }

    private static void SwapTexture(Material material, string property, Texture wanted)
    {
        if (material == null)
            return;
        Texture old = property == null ? material.mainTexture : material.GetTexture(property);
        if (property == null)
            material.mainTexture = wanted;
        else
            material.SetTexture(property, wanted);
        Texture now = property == null ? material.mainTexture : material.GetTexture(property);
        if (old != null && now != old)
            Resources.UnloadAsset(old);
    }

    private static Texture Pick(Texture2D[] textures, int tierIndex)
    {
        return textures != null && tierIndex < textures.Length ? textures[tierIndex] : null;
    }

    public void Select(int index)
    {
        if (index < 0 || index >= Count || views[index] == null)
        {
            Debug.LogWarning("CharacterAppearance " + name + ": there is no character " + index);
            return;
        }
        // The view's mode switch may select again; the same character twice is one selection.
        if (selectDepth > 0 && index == selected)
            return;
        selectDepth++;
        try
        {
            Apply(index);
        }
        finally
        {
            selectDepth--;
        }
    }

    private void Apply(int index)
    {
        selected = index;
        StatProfile profile = Profile;
        if (profile != null)
            profile.Stat71 = index;
        ModeSwitch view = views[index];
        TuningRecord data = view.catalog;
        if (data != null)
        {
            DeviceSetup device = DeviceSetup.Instance;
            int tier = device != null && device.textureSet == 1 ? 0 : 1;
            Texture main = Pick(data.mainTextures, tier);
            Texture second = Pick(data.secondTextures, tier);
            SwapTexture(skinMaterial, null, main);
            SwapTexture(skinMaterial, SecondTextureProperty, second);
            SwapTexture(detailMaterial, null, main);
        }
        for (int i = 0; i < views.Length; i++)
        {
            if (views[i] == null)
                continue;
            views[i].gameObject.SetActive(i == index);
            if (views[i].linkedObject != null)
                views[i].linkedObject.gameObject.SetActive(i == index);
        }
        view.SetOn(mode == 10);
        if (selected != index)
            return;
        view.SetMainFrame(mode);
        ApplyOffset();
        if (data == null)
            return;
        if (trailOwner != null)
        {
            trailOwner.startWidth = data.trailWidths.x;
            trailOwner.endWidth = data.trailWidths.y;
        }
        if (body != null)
            body.gravityScale = data.gravityScale;
        if (heightTarget != null)
        {
            Vector3 p = heightTarget.localPosition;
            float lift = data.heightOffset + 0.1F;
            heightTarget.localPosition = new Vector3(p.x, -lift, p.z);
        }
    }

    // The game mode, apart from the selected entry: requirements and share texts read it.
    public void SelectMode(int value)
    {
        currentMode = (GameMode)value;
    }

    public void SetPose(int value)
    {
        pose = value;
        ModeSwitch view = ActiveView;
        if (view != null)
            view.SetBadgeFrame(value);
    }

    public void SetMode(int value)
    {
        mode = value;
        ModeSwitch view = ActiveView;
        if (view == null)
            return;
        if (!Application.isPlaying)
            view.SetOn(value == 10);
        view = ActiveView;
        if (view != null)
            view.SetMainFrame(value);
        ApplyOffset();
    }

    public void ApplyOffset()
    {
        TuningRecord data = ActiveData;
        if (offsetTarget == null || data == null || data.offsetIndices == null || data.offsets == null)
            return;
        if (mode < 0 || mode >= data.offsetIndices.Length)
            return;
        int k = data.offsetIndices[mode];
        if (k < 0 || k >= data.offsets.Length)
            return;
        Vector2 offset = data.offsets[k];
        offsetTarget.localPosition = new Vector3(offset.x, offset.y, 0.2F);
    }

    // Reapplies asked for, for the checks.
    public int refreshRequests;

    public void Reapply()
    {
        refreshRequests++;
        Select(selected);
        SetPose(pose);
        SetMode(mode);
    }

    public void ResetAppearance()
    {
        Select(0);
        SetPose(0);
        SetMode(9);
    }

    // The saved number may come from an older or another device's profile: one outside the views
    // or still locked falls back to the first character.
    public void RestoreSelection()
    {
        StatProfile profile = Profile;
        int stored = profile != null ? profile.Stat71 : 0;
        if (stored < 0 || stored >= Count)
        {
            Select(0);
            if (profile != null)
                profile.Stat71 = 0;
            return;
        }
        Select(stored);
        TuningRecord data = ActiveData;
        if (data != null && CursorIndex() + 1 < ModeSwitch.GetModeValue(data))
        {
            Select(0);
            if (profile != null)
                profile.Stat71 = 0;
        }
    }

    private void Start()
    {
        RestoreSelection();
    }

    // Speed band of a vertical speed: 0 rising fastest ... 4 not rising.
    public static int SpeedBand(float v)
    {
        for (int i = -4; i <= 0; i++)
        {
            float limit = (float)i / 12F;
            if (-v < limit)
                return i + 4;
        }
        return 4;
    }

    // The mode and pose of a movement state; other states keep both.
    public static void ModeAndPose(PlayerState state, float v, ref int mode, ref int pose)
    {
        int falling = v >= 0F ? 0 : 2;
        switch (state)
        {
            case PlayerState.Riding:
            {
                int b = SpeedBand(v);
                mode = b == 4 ? 0 : b + 1;
                pose = b == 0 ? 1 : falling;
                break;
            }
            case PlayerState.Waiting: mode = 9; pose = 0; break;
            case PlayerState.Rail: mode = 7; pose = falling; break;
            case PlayerState.Air: mode = 5; pose = falling; break;
            case PlayerState.Spinning: mode = 6; pose = 1; break;
            case PlayerState.Crashed: mode = 8; pose = 3; break;
            case PlayerState.Flight: mode = 10; pose = 4; break;
        }
    }

    public void Follow(PlayerState state, float v)
    {
        int m = mode;
        int p = pose;
        ModeAndPose(state, v, ref m, ref p);
        SetMode(m);
        SetPose(p);
    }

    private void Update()
    {
        if (!Application.isPlaying || !(Time.timeScale > 0F) || player == null)
            return;
        Follow(player.state, player.velocity.y);
    }

    // The older caller's refresh(bool): the flag changes nothing here.
    public void Reapply(bool animate)
    {
        Reapply();
    }
}
