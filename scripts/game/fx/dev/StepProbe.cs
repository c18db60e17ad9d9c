using VeltoEngine;

// The development build prints what the ride times on its steps as it happens, when the environment asks
// for it: each timed call, each throttled spawn placed, each rope item hung, each critter's notice and
// each boost level the meter takes, with the ride's clock then and what it read there, so that two plays
// at other frame lengths can be held to each other. Elsewhere the calls are left out.
public static class StepProbe
{
    public const string EnvironmentSwitch = "VELTO_STEP_PROBE";
    public const string LinePrefix = "Ride timed ";

    // 0 not read yet, 1 asked for, -1 not.
    private static int s_Asked;

    [System.Diagnostics.Conditional("VELTO_DEV_MENU")]
    public static void Note(string what, float value)
    {
        if (s_Asked == 0)
            s_Asked = string.IsNullOrEmpty(System.Environment.GetEnvironmentVariable(EnvironmentSwitch)) ? -1 : 1;
        if (s_Asked < 0)
            return;
        Debug.Log(LinePrefix + what + " at " +
                  RideController.StepNow().ToString("F4", System.Globalization.CultureInfo.InvariantCulture) +
                  " value " + value.ToString("F2", System.Globalization.CultureInfo.InvariantCulture));
    }
}
