#if VELTO_DEV_MENU
using System;
using System.Globalization;
using VeltoEngine;

// Prints, each frame of a run, where the rider rides and where it is drawn: its own x, the drawn x the
// camera frames, its sprite's x and the camera's x. The game state controller adds it when the
// environment asks for it.
public class RideDrawProbe : MonoBehaviour
{
    public const string EnvironmentSwitch = "VELTO_RIDE_PROBE";
    public const string LinePrefix = "Ride drawn frame ";

    private static RideDrawProbe probe;

    public static void AddIfAsked()
    {
        if (probe != null || string.IsNullOrEmpty(Environment.GetEnvironmentVariable(EnvironmentSwitch)))
            return;
        GameObject holder = new GameObject("RideDrawProbe");
        DontDestroyOnLoad(holder);
        probe = holder.AddComponentOfType<RideDrawProbe>();
    }

    private void LateUpdate()
    {
        GameStateController states = GameStateController.Instance;
        Player player = Player.Instance;
        if (states == null || states.state != GameState.Playing || player == null || player.body == null)
            return;
        Transform look = null;
        for (int i = 0; i < player.body.childCount && look == null; i++)
        {
            Transform child = player.body.GetChild(i);
            if (child.gameObject.activeInHierarchy)
                look = child;
        }
        Camera main = Camera.main;
        Debug.Log(LinePrefix + Time.frameCount + " state " + (int)player.state + " x " + Number(player.cachedTransform.position.x) +
                  " drawn " + Number(player.DrawnPosition.x) + " look " +
                  Number(look != null ? look.position.x : float.NaN) + " camera " +
                  Number(main != null ? main.transform.position.x : float.NaN));
    }

    private static string Number(float value)
    {
        return value.ToString("F4", CultureInfo.InvariantCulture);
    }
}
#endif
