using System.Collections;
using VeltoEngine;

// The object the game's managers live under; a few named scene objects join it after the first frame.
public class ManagersRoot : MonoBehaviour
{
    public const string StartWarning = "A managers root was placed in the scene by hand; the bootstrap makes one";
    public static readonly string[] AttachedNames = {"EventSystem", "AudioKit", "Services"};

    public bool logStart = true;

    public void Start()
    {
        if (logStart)
            Debug.LogWarning(StartWarning);
        StartCoroutine("AttachNamedObjects");
    }

    public IEnumerator AttachNamedObjects()
    {
        yield return null;
        AttachNow();
    }

    public void AttachNow()
    {
        foreach (string objectName in AttachedNames)
        {
            GameObject found = GameObject.Find(objectName);
            if (found != null)
                found.transform.parent = transform;
        }
    }
}
