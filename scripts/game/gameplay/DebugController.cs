#if VELTO_DEV_MENU
using System.Collections.Generic;
using VeltoEngine;
using PlayerState = Player.PlayerState;

// One pooled object as it stood when a dolly move began.
public class ObjectSnapshot
{
    public GameObject target;
    public Transform transform;
    public Vector3 position;
    public Quaternion rotation;
}

// Keyboard tools for recording: frame capture, a free camera with a dolly glide, time scale, and
// saving and restoring the player. Development builds only: the keys would otherwise let anyone
// teleport the player and keep a run from ending.
public class DebugController : SceneSingleton<DebugController>
{
    public const string CaptureKey = "c";
    public const string RestoreKey = "r";
    public const string FreeCameraKey = "f";
    public const string FirstDollyKey = "1";
    public const string SecondDollyKey = "2";
    public const string ThirdDollyKey = "3";
    public const string PlayerToggleKey = "p";
    public const string SaveKey = "k";

    public Camera mainCamera;
    public Transform cameraTransform;
    public GameObject playerObject;
    public Transform playerTransform;
    public Player player;
    public FrameCapture frameCapture;
    public List<ObjectSnapshot> snapshots = new List<ObjectSnapshot>();
    public bool freeCamera;
    public bool followCamera;
    public float followFov;
    public Vector3 followOffset;
    public float moveSpeed;
    public float zoomSpeed;
    public float fastFactor;
    public Vector3 dollyStartOffset;
    public Vector3 dollyOffset;
    public float dollySpeed;
    public float dollyFov;
    public float dollyT;
    public Vector3 cameraPosition;
    public bool dollyRunning;
    public float slowDollyFactor;
    public float fov;
    public bool blendLayerWeights;
    public float savedLayerValue;
    public float layerTarget1;
    public float layerTarget2;
    public float layerLimit1;
    public float layerLimit2;
    public float savedWeight1;
    public float savedWeight2;
    public Vector3 savedPosition;
    public Vector3 savedVelocity;
    public float savedDriveSpeed;
    public Quaternion savedRotation = Quaternion.identity;
    public Vector2 cameraVelocity;

    private void Awake()
    {
        Instance = this;
    }

    private void Start()
    {
        mainCamera = Camera.main;
        if (mainCamera != null)
        {
            cameraTransform = mainCamera.transform;
            frameCapture = mainCamera.GetComponent<FrameCapture>();
        }
        player = Player.Instance;
        if (player != null)
        {
            playerObject = player.gameObject;
            playerTransform = player.transform;
        }
    }

    private static bool AnyDollyKeyDown()
    {
        return Input.GetKeyDown(FirstDollyKey) || Input.GetKeyDown(SecondDollyKey) || Input.GetKeyDown(ThirdDollyKey);
    }

    private static bool AnyDollyKeyHeld()
    {
        return Input.GetKey(FirstDollyKey) || Input.GetKey(SecondDollyKey) || Input.GetKey(ThirdDollyKey);
    }

    private static bool AnyDollyKeyUp()
    {
        return Input.GetKeyUp(FirstDollyKey) || Input.GetKeyUp(SecondDollyKey) || Input.GetKeyUp(ThirdDollyKey);
    }

    private void Update()
    {
        if (Input.GetKeyDown(CaptureKey) && frameCapture != null)
            frameCapture.enabled = true;
        if (Input.GetKeyUp(CaptureKey) && frameCapture != null)
            frameCapture.enabled = false;
        if (Input.GetKeyDown(RestoreKey) && frameCapture != null)
            frameCapture.CaptureSingleShot();
        if (Input.GetKeyDown(FreeCameraKey))
        {
            ToggleFreeCamera();
            // A free camera switched on by this key starts no dolly.
            if (freeCamera)
                dollyRunning = true;
        }
        if (!freeCamera && (Input.GetKeyDown(FirstDollyKey) || Input.GetKeyDown(SecondDollyKey)))
            SetFreeCamera(true);
        if (followCamera && mainCamera != null && playerTransform != null)
        {
            mainCamera.fieldOfView = followFov;
            cameraTransform.position = playerTransform.position + followOffset;
        }
        if (freeCamera)
            FreeCameraUpdate();
        if (Input.GetKey(CaptureKey) && frameCapture != null)
            frameCapture.CaptureFrame();
    }

    public void ToggleFreeCamera()
    {
        SetFreeCamera(!freeCamera);
    }

    public void SetFreeCamera(bool on)
    {
        freeCamera = on;
        if (!on)
        {
            dollyRunning = false;
            return;
        }
        DeveloperMenu menu = DeveloperMenu.Instance;
        if (menu != null)
            menu.levelDebugSwitch = true;
        SavePlayerState();
        if (mainCamera != null)
        {
            cameraPosition = cameraTransform.position;
            fov = mainCamera.fieldOfView;
        }
    }

    public void SavePlayerState()
    {
        if (player == null)
            return;
        savedPosition = player.transform.position;
        if (player.body != null)
            savedRotation = player.body.rotation;
        if (player.rigidBody != null)
        {
            Vector2 velocity = player.rigidBody.velocity;
            savedVelocity = new Vector3(velocity.x, velocity.y, 0F);
        }
        if (player.primaryController != null)
            savedDriveSpeed = player.primaryController.driveSpeed;
    }

    public void RestorePlayerState()
    {
        if (player == null)
            return;
        player.transform.position = savedPosition;
        if (player.body != null)
            player.body.rotation = savedRotation;
        if (player.rigidBody != null)
            player.rigidBody.velocity = new Vector2(savedVelocity.x, savedVelocity.y);
        if (player.primaryController != null)
            player.primaryController.driveSpeed = savedDriveSpeed;
        player.position = savedPosition;
        player.state = PlayerState.Riding;
    }

    private static float Steer(float value, bool up, bool down, float dt)
    {
        if (up)
            return value < 1F ? value + dt : value;
        if (down)
            return value > -1F ? value - dt : value;
        return Mathf.Lerp(value, 0F, EasingCurves.EaseFactor(3F, dt));
    }

    public void FreeCameraUpdate()
    {
        float dt = Time.fixedDeltaTime;
        if (Input.GetKeyDown(FirstDollyKey) && frameCapture != null)
            frameCapture.enabled = true;
        if (Input.GetKeyUp(FirstDollyKey) && frameCapture != null)
            frameCapture.enabled = false;
        float speed = moveSpeed * (Input.GetKey(KeyCode.LeftShift) ? fastFactor : 1F);
        cameraVelocity.y = Steer(cameraVelocity.y, Input.GetKey(KeyCode.UpArrow), Input.GetKey(KeyCode.DownArrow), dt);
        cameraVelocity.x = Steer(cameraVelocity.x, Input.GetKey(KeyCode.RightArrow), Input.GetKey(KeyCode.LeftArrow), dt);
        cameraPosition += new Vector3(cameraVelocity.x, cameraVelocity.y, 0F) * speed * dt;
        if (Input.GetKey(KeyCode.RightBracket))
            cameraPosition += Vector3.forward * speed * dt;
        if (Input.GetKey(KeyCode.LeftBracket))
            cameraPosition -= Vector3.forward * speed * dt;
        if (Input.GetKey(KeyCode.Equals))
            fov -= zoomSpeed * dt;
        if (Input.GetKey(KeyCode.Minus))
            fov += zoomSpeed * dt;
        if (Input.GetKey(KeyCode.Space))
        {
            HudController hud = HudController.Instance;
            if (hud != null)
                hud.touchHeld = true;
        }
        if (Input.GetKeyDown(PlayerToggleKey) && playerObject != null)
            playerObject.SetActive(!playerObject.activeSelf);
        if (Input.GetKeyDown(SaveKey))
            SavePlayerState();
        if (Input.GetKeyDown(RestoreKey))
            RestorePlayerState();
        // The engine refuses a negative time scale: stop at 0.
        if (Input.GetKey(KeyCode.Comma))
            Time.timeScale = Mathf.Max(0F, Time.timeScale - 10F * dt);
        if (Input.GetKey(KeyCode.Period))
            Time.timeScale = Time.timeScale + 10F * dt;
        if (AnyDollyKeyDown() && !dollyRunning)
            StartDolly();
        if (AnyDollyKeyHeld())
        {
            float factor = Input.GetKey(FirstDollyKey) ? slowDollyFactor : 1F;
            StepDolly(DollyStep(Time.deltaTime, Time.timeScale, Time.unscaledDeltaTime, factor));
        }
        else if (cameraTransform != null)
        {
            cameraTransform.position = cameraPosition;
        }
        if (mainCamera != null)
            mainCamera.fieldOfView = fov;
        if (AnyDollyKeyUp())
            EndDolly();
    }

    // The dolly runs on unscaled time; with the game paused (scale 0) the frame's unscaled time is used.
    public float DollyStep(float deltaTime, float timeScale, float unscaledDeltaTime, float factor)
    {
        if (timeScale > 0F)
            return deltaTime / timeScale * dollySpeed * factor;
        return unscaledDeltaTime * dollySpeed * factor;
    }

    private static WeatherLayer Layer(SkyCycle sky, int index)
    {
        if (sky == null || sky.weatherLayers == null || index >= sky.weatherLayers.Length)
            return null;
        return sky.weatherLayers[index];
    }

    public void StartDolly()
    {
        dollyRunning = true;
        fov = dollyFov;
        if (playerTransform != null)
            cameraPosition = playerTransform.position + dollyStartOffset;
        dollyT = 0F;
        SkyCycle sky = SkyCycle.Instance;
        if (sky != null)
            savedLayerValue = sky.timeOfDay;
        WeatherLayer second = Layer(sky, 2);
        WeatherLayer first = Layer(sky, 1);
        if (second != null)
            savedWeight2 = second.intensity;
        if (first != null)
            savedWeight1 = first.intensity;
        snapshots.Clear();
        ItemPoolManager pools = ItemPoolManager.Instance;
        if (pools == null)
            return;
        foreach (ItemPool pool in pools.pools)
        {
            if (pool == null)
                continue;
            foreach (GameObject item in pool.instances)
            {
                if (item == null || !item.activeSelf)
                    continue;
                snapshots.Add(new ObjectSnapshot {target = item, transform = item.transform,
                                                  position = item.transform.position,
                                                  rotation = item.transform.rotation});
            }
        }
    }

    public void StepDolly(float step)
    {
        if (cameraTransform != null)
            cameraTransform.position = Vector3.Lerp(cameraPosition, cameraPosition + dollyOffset, dollyT);
        if (blendLayerWeights)
        {
            SkyCycle sky = SkyCycle.Instance;
            WeatherLayer second = Layer(sky, 2);
            WeatherLayer first = Layer(sky, 1);
            if (second != null)
                second.intensity = Mathf.Clamp(Mathf.Lerp(savedWeight2, layerTarget2, dollyT), 0F, layerLimit2);
            if (first != null)
                first.intensity = Mathf.Clamp(Mathf.Lerp(savedWeight1, layerTarget1, dollyT), 0F, layerLimit1);
        }
        dollyT += step;
    }

    // Puts the player, the sky and every recorded pooled object back as they were.
    public void EndDolly()
    {
        RestorePlayerState();
        SkyCycle sky = SkyCycle.Instance;
        WeatherLayer second = Layer(sky, 2);
        WeatherLayer first = Layer(sky, 1);
        if (sky != null)
            sky.timeOfDay = savedLayerValue;
        if (second != null)
            second.intensity = savedWeight2;
        if (first != null)
            first.intensity = savedWeight1;
        ParticleField secondField = second != null ? second.particleField : null;
        ParticleField firstField = first != null ? first.particleField : null;
        if (secondField != null)
            secondField.StopAll();
        if (firstField != null)
            firstField.StopAll();
        if (secondField != null)
            secondField.ClearAll();
        if (firstField != null)
            firstField.ClearAll();
        if (secondField != null)
            secondField.PlayAll();
        if (firstField != null)
            firstField.PlayAll();
        foreach (ObjectSnapshot snapshot in snapshots)
        {
            if (snapshot.target == null || snapshot.transform == null)
                continue;
            bool reactivate = snapshot.target.GetComponent<Player>() != null ||
                              snapshot.target.GetComponent<RoamingCritter>() != null ||
                              snapshot.target.GetComponent<CollectableItem>() != null ||
                              snapshot.target.GetComponent<BreakableProp>() != null;
            if (reactivate)
                snapshot.target.SetActive(false);
            snapshot.transform.position = snapshot.position;
            snapshot.transform.rotation = snapshot.rotation;
            if (reactivate)
                snapshot.target.SetActive(true);
        }
    }
}
#endif
