using VeltoEngine;

// Told by the game state controller to refresh the scene's look after a load: the sky re-applies
// its whole environment.
public class SceneRefresher : MonoBehaviour
{
    public void Refresh()
    {
        SkyCycle sky = SkyCycle.Instance;
        if (sky == null)
            return;
        sky.RefreshEnvironment(true);
        System.Console.WriteLine("SceneRefresher: the sky's look is applied again at " + Time.frameCount);
    }
}
