using VeltoEngine;

// A star the sky cycle shows at night: it joins the sky's star list and hides itself by day.
public class SkyStar : MonoBehaviour
{
    private void Start()
    {
        SkyCycle sky = SkyCycle.Instance;
        if (sky == null || sky.sceneRefs == null)
            return;
        if (!sky.sceneRefs.starObjects.Contains(gameObject))
            sky.sceneRefs.starObjects.Add(gameObject);
        if (!sky.starsShown)
            gameObject.SetActive(false);
    }
}
