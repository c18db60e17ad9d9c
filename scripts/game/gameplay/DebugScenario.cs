#if VELTO_DEV_MENU
using System;
using System.Collections;
using System.Xml.Serialization;
using VeltoEngine;

public enum DebugScenarioKind
{
    PlacePlayer = 0,
    HoldTouch = 1,
    WakeCritters = 2,
    StartPursuers = 3,
    LayerWeights = 4,
    CameraMove = 5,
    LayerStep = 6,
    Unused7 = 7,
    CaptureSettings = 8,
    ReturnPercher = 9,
    TimeScale = 10,
    Unused11 = 11,
    Unused12 = 12,
}

// A prepared situation that the cue timeline applies at its start time. Saved as XML with the cue
// list, so the scene objects it points at are left out of the file.
[Serializable]
public class DebugScenario
{
    public const string SwitchedObjectName = "Main Camera";
    public const string MovedObjectName = "Cue Subject";

    public string name;
    [XmlIgnore] public Percher percher;
    [XmlIgnore] public RoamingCritter[] critters;
    [XmlIgnore] public Pursuer[] pursuers;
    public bool applied;
    public float startTime;
    public DebugScenarioKind kind;
    public Vector3 position;
    public float speed;
    public bool skipObjects;
    public Vector3 velocity;
    public float angle;
    // A Player.PlayerState, written as its number in the saved cue lists.
    public int playerState;
    public int boostLevel;
    public float duration;
    public int layerIndex;
    public float layerWeight;
    public float layerValue;
    public bool layerFlag;
    public bool enableComponent;
    public Vector3 objectTarget;
    public Vector3 cameraTarget;
    public float fieldOfView;
    public float tweenTime;
    public float objectTimeX;
    public float objectTimeY;
    public float cameraTimeX;
    public float cameraTimeY;
    public int objectEaseX;
    public int objectEaseY;
    public int cameraEaseX;
    public int cameraEaseY;
    public bool capture;
    public int captureFrameRate = 30;
    public int antiAliasing = 8;
    public int superSize = 1;
    public float timeScale;
    public int timeScaleEase;

    public void Apply()
    {
        applied = true;
        switch (kind)
        {
            case DebugScenarioKind.PlacePlayer: PlacePlayer(); break;
            case DebugScenarioKind.HoldTouch:
                CueTimeline timeline = CueTimeline.Instance;
                if (timeline != null)
                    timeline.HoldTouchFor(duration);
                else
                    Missing("cue timeline");
                break;
            case DebugScenarioKind.WakeCritters: WakeCritters(); break;
            case DebugScenarioKind.StartPursuers: StartPursuers(); break;
            case DebugScenarioKind.LayerWeights: SetLayerWeights(); break;
            case DebugScenarioKind.CameraMove: MoveCamera(); break;
            case DebugScenarioKind.LayerStep:
                SkyCycle sky = SkyCycle.Instance;
                if (sky != null)
                    sky.StrikeLightning();
                else
                    Missing("sky");
                break;
            case DebugScenarioKind.CaptureSettings: SetCapture(); break;
            case DebugScenarioKind.ReturnPercher:
                if (percher == null)
                {
                    Missing("percher");
                    break;
                }
                percher.transform.position = position;
                percher.ReturnHome();
                break;
            case DebugScenarioKind.TimeScale: TweenTimeScale(); break;
        }
    }

    private void Missing(string what)
    {
        Debug.LogError("DebugScenario " + name + " (kind " + (int)kind + "): the scene has no " + what);
    }

    private void PlacePlayer()
    {
        Player player = Player.Instance;
        if (player == null)
        {
            Missing("player");
            return;
        }
        player.transform.position = position;
        if (player.body != null)
            player.body.rotation = Quaternion.AngleAxis(angle, Vector3.forward);
        if (player.rigidBody != null)
            player.rigidBody.velocity = new Vector2(velocity.x, velocity.y);
        player.position = position;
        RideController ride = player.primaryController;
        if (ride == null)
            return;
        ride.driveSpeed = speed;
        ride.SetState((Player.PlayerState)playerState);
        ride.boostLevel = boostLevel;
    }

    private void WakeCritters()
    {
        if (skipObjects || critters == null)
            return;
        foreach (RoamingCritter critter in critters)
        {
            if (critter == null)
                continue;
            critter.gameObject.SetActive(true);
            critter.SetState((RoamingCritterState)3, true);
        }
    }

    private void StartPursuers()
    {
        if (skipObjects || pursuers == null)
            return;
        foreach (Pursuer pursuer in pursuers)
        {
            if (pursuer == null)
                continue;
            pursuer.gameObject.SetActive(true);
            pursuer.SetMode(2);
            pursuer.speed = speed;
        }
    }

    // Holds one weather layer for a very long time at the given time of day.
    private void SetLayerWeights()
    {
        SkyCycle sky = SkyCycle.Instance;
        if (sky == null)
        {
            Missing("sky");
            return;
        }
        sky.weatherEnabled = true;
        sky.timeOfDay = layerValue;
        sky.weatherTimer = 0F;
        sky.weatherDuration = 100000F;
        sky.currentWeather = layerIndex;
        sky.weatherTarget = layerWeight;
        if (layerIndex >= 0 && layerIndex < sky.weatherLayers.Length && sky.weatherLayers[layerIndex] != null)
            sky.weatherLayers[layerIndex].triggersLightning = layerFlag;
        else
            Missing("weather layer " + layerIndex);
    }

    private static Hashtable Eased(int ease)
    {
        Hashtable options = new Hashtable();
        options[TweenConstants.EaseKey] = (TweenEase)ease;
        return options;
    }

    private void MoveCamera()
    {
        GameObject switched = GameObject.Find(SwitchedObjectName);
        GameCamera follower = switched != null ? switched.GetComponent<GameCamera>() : null;
        if (follower != null)
            follower.enabled = enableComponent;
        else
            Missing("game camera on " + SwitchedObjectName);
        GameObject moved = GameObject.Find(MovedObjectName);
        if (moved != null)
        {
            TweenEngine.MoveToX(moved, objectTarget.x, objectTimeX, Eased(objectEaseX));
            TweenEngine.MoveToY(moved, objectTarget.y, objectTimeY, Eased(objectEaseY));
        }
        else
        {
            Missing(MovedObjectName);
        }
        Camera main = Camera.main;
        if (main == null)
        {
            Missing("main camera");
            return;
        }
        TweenEngine.RotateToX(main.gameObject, cameraTarget.x, cameraTimeX, Eased(cameraEaseX));
        TweenEngine.RotateToY(main.gameObject, cameraTarget.y, cameraTimeY, Eased(cameraEaseY));
        CueTimeline timeline = CueTimeline.Instance;
        if (timeline == null)
        {
            Missing("cue timeline");
            return;
        }
        TweenEngine.TweenValueToMethod(timeline.gameObject, CueTimeline.FieldOfViewSetter, main.fieldOfView, fieldOfView,
                                       tweenTime, Eased(1));
    }

    private void SetCapture()
    {
        FrameCapture frames = FrameCapture.Instance;
        if (frames == null)
        {
            Missing("frame capture");
            return;
        }
        frames.captureFrameRate = captureFrameRate;
        frames.superSize = superSize;
        frames.antiAliasing = antiAliasing;
        frames.enabled = capture;
        frames.capturing = capture;
    }

    private void TweenTimeScale()
    {
        CueTimeline timeline = CueTimeline.Instance;
        if (timeline == null)
        {
            Missing("cue timeline");
            return;
        }
        TweenEngine.TweenValueToMethod(timeline.gameObject, CueTimeline.TimeScaleSetter, Time.timeScale, timeScale,
                                       tweenTime, Eased(timeScaleEase));
    }
}
#endif
