using VeltoEngine;

// Keeps its interface object over the screen position of a world object.
public class ScreenFollower : MonoBehaviour
{
    public Transform target;
    public bool followPlayer;
    public Vector3 offset;
    public bool snapToWholeUnits = true;
    [System.NonSerialized] public Transform cachedTransform;

    private void Start()
    {
        cachedTransform = transform;
    }

    private void Update()
    {
        if (target == null && followPlayer)
        {
            Player router = Player.Instance;
            if (router != null)
                target = router.transform;
        }
        if (cachedTransform == null)
            cachedTransform = transform;
        cachedTransform.localPosition = ScreenPositionOf(target);
    }

    public Vector3 ScreenPositionOf(Transform t)
    {
        Camera main = Camera.main;
        HudController hud = HudController.Instance;
        if (t == null || main == null || hud == null || hud.uiRoot == null || Screen.height <= 0)
            return Vector3.zero;
        float k = (float)hud.uiRoot.activeHeight / Screen.height;
        Vector3 ui = new Vector3(Screen.width * k, Screen.height * k, 0F);
        Vector3 p = main.WorldToScreenPoint(t.position) * k;
        p = p - ui / 2F + offset;
        if (snapToWholeUnits)
            p = new Vector3(Truncate(p.x), Truncate(p.y), Truncate(p.z));
        return p;
    }

    private static float Truncate(float v)
    {
        return (float)System.Math.Truncate((double)v);
    }
}
