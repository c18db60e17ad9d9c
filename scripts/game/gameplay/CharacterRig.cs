using System.Collections;
using VeltoEngine;

// The visual rig of one selectable item: two parts follow a source rotation with a lag, and the quads
// laid on the surface under the character stay in step with their sprite batch.
public class CharacterRig : MonoBehaviour
{
    internal const string FrontMethod = "ApplyToEachOverFrames";

    public SpriteQuad[] surfaceQuads = new SpriteQuad[0];
    public Transform followerA;
    public Transform followerB;
    public Transform source;
    public GameObject followerBObject;
    public float followRateA = 4F;
    public float followRateB = 4F;
    public Quaternion rotationA = Quaternion.identity;
    public Quaternion rotationB = Quaternion.identity;
    public GroundSample ground;

    private void Awake()
    {
        followerBObject = followerB != null ? followerB.gameObject : null;
        foreach (SpriteQuad quad in Quads())
            quad.Refresh();
    }

    private SpriteQuad[] Quads()
    {
        if (surfaceQuads == null)
            return new SpriteQuad[0];
        int n = 0;
        foreach (SpriteQuad quad in surfaceQuads)
            if (quad != null)
                n++;
        if (n == surfaceQuads.Length)
            return surfaceQuads;
        SpriteQuad[] present = new SpriteQuad[n];
        n = 0;
        foreach (SpriteQuad quad in surfaceQuads)
            if (quad != null)
                present[n++] = quad;
        return present;
    }

    private void Update()
    {
        Follow(Time.deltaTime);
    }

    public void Follow(float dt)
    {
        if (Time.timeScale <= 0F || source == null)
            return;
        rotationA = Quaternion.Slerp(rotationA, source.rotation, EasingCurves.EaseFactor(followRateA, dt));
        if (followerA != null)
            followerA.rotation = rotationA;
        if (followerBObject == null || !followerBObject.activeInHierarchy)
            return;
        rotationB = Quaternion.Slerp(rotationB, source.rotation, EasingCurves.EaseFactor(followRateB, dt));
        if (followerB != null)
            followerB.rotation = rotationB;
    }

    private void LateUpdate()
    {
        foreach (SpriteQuad quad in Quads())
        {
            if (quad.gameObject.activeInHierarchy)
                quad.SyncBatchedTransform();
            else
                quad.Hide();
        }
    }

    private void OnDisable()
    {
        foreach (SpriteQuad quad in Quads())
            quad.Hide();
    }

    // The quads take the surface under the character as their ground point, normal and tangent.
    public void Apply(GroundSample sample)
    {
        ground = sample;
        foreach (SpriteQuad quad in Quads())
        {
            quad.shadowAnchor = new Vector3(sample.point.x, sample.point.y, 0F);
            quad.shadowUp = new Vector3(sample.normal.x, sample.normal.y, 0F);
            quad.shadowRight = new Vector3(sample.tangent.x, sample.tangent.y, 0F);
        }
    }

    public void BringQuadsToFront()
    {
        StartCoroutine(ApplyToEachOverFrames());
    }

    // One quad a frame, in list order.
    public IEnumerator ApplyToEachOverFrames()
    {
        foreach (SpriteQuad quad in Quads())
        {
            quad.BringToFront();
            yield return null;
        }
    }
}
