using System.Collections.Generic;
using VeltoEngine;

// One jagged lightning stroke drawn by the object's ribbon, made anew each time the object is enabled.
public class LightningBolt : MonoBehaviour
{
    public Component emitter;
    public float dropHeight = 600F;
    public float jitter = 300F;
    public float smoothing = 0.003F;
    public int pointCount = 20;
    public float startWidth = 20F;
    public float endWidth = 5F;
    public Color startColour = new Color(1F, 1F, 1F, 0F);
    public Color endColour = new Color(1F, 1F, 1F, 1F);
    public bool fadeWidths;
    public bool autoStroke = true;

    public MeshRibbon ribbon;
    public List<Vector2> points = new List<Vector2>();

    private void Awake()
    {
        ribbon = GetComponent<MeshRibbon>();
        if (ribbon == null)
        {
            Debug.LogError("LightningBolt " + name + ": no MeshRibbon on the object");
            return;
        }
        ribbon.SetPointCount(2);
        ribbon.SetPoint(0, Vector3.zero);
        ribbon.SetPoint(1, Vector3.zero);
    }

    private void OnEnable()
    {
        Strike();
    }

    public void SetFade(float alpha)
    {
        if (ribbon == null)
            return;
        ribbon.SetColors(startColour * alpha, endColour * alpha);
        if (fadeWidths)
            ribbon.SetWidths(startWidth * alpha, endWidth * alpha);
    }

    public void Strike()
    {
        transform.position = Vector3.zero;
        Vector3 e = emitter != null ? emitter.transform.position : Vector3.zero;
        if (autoStroke)
        {
            float r = Random.Range(-1000F, 1000F);
            points = GenerateStroke(new Vector2(e.x + r, e.y), new Vector2(e.x, e.y - dropHeight));
        }
        if (ribbon != null)
        {
            ribbon.SetPointCount(points.Count);
            ribbon.SetWidths(startWidth, endWidth);
            ribbon.SetColors(startColour, endColour);
            for (int i = 0; i < points.Count; i++)
                ribbon.SetPoint(i, new Vector3(points[i].x, points[i].y, e.z));
        }
        SkyStats.AddLightning();
    }

    public List<Vector2> GenerateStroke(Vector2 from, Vector2 to)
    {
        int count = pointCount > 0 ? pointCount : 0;
        List<float> fractions = new List<float>(count + 1);
        fractions.Add(0F);
        for (int i = 0; i < count; i++)
            fractions.Add(Random.Range(0F, 1F));
        fractions.Sort();

        List<Vector2> result = new List<Vector2>(count + 2);
        result.Add(from);
        Vector2 tangent = to - from;
        Vector2 normal = new Vector2(tangent.y, -tangent.x).normalized;
        float length = tangent.length;
        float previous = 0F;
        for (int i = 1; i < fractions.Count; i++)
        {
            float f = fractions[i];
            float scale = length * smoothing * (f - fractions[i - 1]);
            float envelope = f > 0.95F ? 20F * (1F - f) : 1F;
            float d = Random.Range(-jitter, jitter);
            d = (d - (d - previous) * (1F - scale)) * envelope;
            result.Add(from + tangent * f + normal * d);
            previous = d;
        }
        result.Add(to);
        return result;
    }
}
