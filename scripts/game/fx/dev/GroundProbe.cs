using VeltoEngine;

// The development build prints the ground as it is laid when the environment asks for it: each piece of
// track, each item placed and each critter's first numbers, so that two plays' grounds can be held to
// each other. Elsewhere the calls are left out.
public static class GroundProbe
{
    public const string EnvironmentSwitch = "VELTO_GROUND_PROBE";
    public const string LinePrefix = "Ground laid ";

    // 0 not read yet, 1 asked for, -1 not.
    private static int s_Asked;

    [System.Diagnostics.Conditional("VELTO_DEV_MENU")]
    public static void Note(string what, Vector3 at, float value)
    {
        if (s_Asked == 0)
            s_Asked = string.IsNullOrEmpty(System.Environment.GetEnvironmentVariable(EnvironmentSwitch)) ? -1 : 1;
        if (s_Asked < 0)
            return;
        Debug.Log(LinePrefix + what + " at " + Number(at.x) + " " + Number(at.y) + " value " + Number(value));
    }

    private static string Number(float value)
    {
        return value.ToString("F3", System.Globalization.CultureInfo.InvariantCulture);
    }
}
