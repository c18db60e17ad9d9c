using System.Collections;
using VeltoEngine;

// A streamer trailing its object: a rope of points that waves across the player's direction of travel,
// may sag, and is drawn by a ribbon mesh on an object of its own.
public class StreamerRibbon : MonoBehaviour
{
    internal const string HolderName = "Streamers";
    internal const string FixedLengthNotice = "StreamerRibbon: keeps the segment length set in the scene";
    internal const string StrengthStep = "SetStrength";

    public static GameObject holder;

    public string ribbonName = "Streamer";
    public Material material;
    public Transform tip;
    public float lengthScale = 1F;
    public int segments = 4;
    public int subdivisions = 2;
    public float widthStart = 0.1F;
    public float widthEnd = 0.1F;
    public Vector2 uvTiling = new Vector2(1F, 1F);
    public Color color = Color.white;
    public bool waving = true;
    public float waveAmplitude;
    public float waveSpeed;
    public bool sagging;
    public float sag;
    public bool fixedLength;
    public bool startupNotice;
    public bool taperEnd = true;
    public float segmentLength;
    public float strength = 1F;
    public float baseLength;

    public int pointCount;
    public float pointSpacing;
    public float[] pointsX = new float[0];
    public float[] pointsY = new float[0];
    public Vector3 anchor;
    public float phase;
    public float wave;
    public Vector3 side;
    public GameObject ribbonObject;
    public MeshRibbon ribbon;
    public MeshRenderer ribbonRenderer;
    public Transform cachedTransform;
    public GameObject cachedGameObject;
    public Player player;

    private void Awake()
    {
        cachedTransform = transform;
        cachedGameObject = gameObject;
        player = Player.Instance;
    }

    private void Start()
    {
        if (cachedTransform == null)
            Awake();
        pointCount = segments * subdivisions;
        if (pointCount < 1)
        {
            Debug.LogError("StreamerRibbon " + name + ": " + segments + " segments of " + subdivisions +
                           " points make no ribbon");
            pointCount = 1;
        }
        pointSpacing = segments > 0 ? 0.8F / segments : 0F;
        waveAmplitude /= 300F;
        pointsX = new float[pointCount];
        pointsY = new float[pointCount];
        if (holder == null)
            holder = new GameObject(HolderName);
        ribbonObject = new GameObject(ribbonName);
        ribbonObject.transform.parent = holder.transform;
        ribbonObject.AddComponentOfType<MeshFilter>();
        ribbon = ribbonObject.AddComponentOfType<MeshRibbon>();
        ribbonRenderer = ribbonObject.AddComponentOfType<MeshRenderer>();
        if (material != null)
            ribbonRenderer.material = material;
        ribbon.SetPointCount(pointCount);
        ApplyWidths();
        ribbon.SetColors(color, color);
        anchor = cachedTransform.position;
        UpdatePoint(0, anchor.x, anchor.y, true, 0F);
        for (int i = 0; i + 1 < pointCount; i++)
            UpdatePoint(i + 1, pointsX[i], pointsY[i], false, 0F);
        if (fixedLength && startupNotice)
            Debug.Log(FixedLengthNotice);
        if (!fixedLength)
            segmentLength = 0F;
    }

    private void ApplyWidths()
    {
        ribbon.SetWidths(widthStart, widthEnd);
        if (taperEnd)
            ribbon.SetWidth(pointCount - 1, 0F);
    }

    private void OnEnable()
    {
        if (ribbonObject != null)
            ribbonObject.SetActive(true);
    }

    private void OnDisable()
    {
        if (ribbonObject != null)
            ribbonObject.SetActive(false);
        TweenEngine.Cancel(gameObject);
    }

    public void SetWidth(float w)
    {
        widthStart = w;
        widthEnd = w;
        if (ribbon != null)
            ApplyWidths();
    }

    public void SetColor(Color c)
    {
        color = c;
        if (ribbon != null)
            ribbon.SetColors(c, c);
    }

    public void TweenStrength(float from, float to, float time)
    {
        Hashtable options = new Hashtable();
        options.Add(TweenConstants.EaseKey, (TweenEase)2);
        TweenEngine.TweenValueToMethod(gameObject, StrengthStep, from, to, time, options);
    }

    public void SetStrength(float s)
    {
        strength = s;
    }

    private void Update()
    {
        Step(Time.deltaTime);
    }

    public void Step(float dt)
    {
        if (ribbon == null)
            return;
        if (!fixedLength)
            segmentLength = baseLength + pointSpacing * lengthScale * strength;
        Vector3 velocity = player != null ? player.velocity : Vector3.zero;
        float speed01 = player != null ? player.normalizedSpeed : 0F;
        side = Vector3.Cross(velocity, Vector3.forward).normalized;
        anchor = cachedTransform.position;
        phase += dt * waveSpeed * (10F + 20F * speed01);
        if (phase > 360F)
            phase -= 360F;
        wave = Mathf.Sin(phase * 0.0174532924F) * (waveAmplitude / 2F + waveAmplitude / 2F * speed01);
        UpdatePoint(0, anchor.x, anchor.y, true, dt);
        for (int i = 0; i <= pointCount - 2; i++)
            UpdatePoint(i + 1, pointsX[i], pointsY[i], false, dt);
        ribbon.uvTiling = new Vector2(segmentLength * pointCount * uvTiling.x, uvTiling.y);
        if (tip != null)
            tip.position = ribbon.GetPoint(pointCount - 1);
    }

    public Vector3 UpdatePoint(int i, float targetX, float targetY, bool anchored, float dt)
    {
        float x = pointsX[i];
        float y = pointsY[i];
        if (anchored)
        {
            x = targetX;
            y = targetY;
        }
        else
        {
            float angle = Mathf.Atan2(targetY - y, targetX - x);
            x = targetX - Mathf.Cos(angle) * segmentLength;
            y = targetY - Mathf.Sin(angle) * segmentLength;
            if (sagging)
                y -= sag * dt;
        }
        if (waving && Time.timeScale > 0F && i <= segments && segments > 0)
        {
            float amount = wave * i / (2F * segments);
            x += side.x * amount;
            y += side.y * amount;
        }
        pointsX[i] = x;
        pointsY[i] = y;
        Vector3 point = new Vector3(x, y, cachedTransform.position.z);
        ribbon.SetPoint(i, point);
        return point;
    }
}
