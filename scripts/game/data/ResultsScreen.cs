using VeltoEngine;

// The results screen: the run's distance and score, the best distance and the new-record notice.
public class ResultsScreen : SceneSingleton<ResultsScreen>
{
    public const string DistanceFormat = "{0} m";

    public bool newRecord;
    public UITextLabel distanceLabel;
    public UITextLabel scoreLabel;
    public UITextLabel bestLabel;
    public GameObject recordBadge;

    // Told when the run is committed, after the best distance has taken it in.
    public void SetNewRecord(bool value)
    {
        newRecord = value;
        Refresh();
    }

    public void Refresh()
    {
        RunTracker tracker = RunTracker.InstanceIfExists;
        RunStats run = tracker != null ? tracker.run : null;
        int best = tracker != null && tracker.profile != null ? tracker.profile.Stat15 : 0;
        SetText(distanceLabel, string.Format(DistanceFormat, Number(run != null ? run.distance : 0)));
        SetText(scoreLabel, Number(run != null ? run.ComputeScore() : 0));
        SetText(bestLabel, string.Format(DistanceFormat, Number(best)));
        if (recordBadge != null)
            recordBadge.SetActive(newRecord);
    }

    private static string Number(int value)
    {
        return value.ToString(ShopCheckout.NumberFormat, LanguageSelector.numberCulture);
    }

    private static void SetText(UITextLabel label, string text)
    {
        if (label != null)
            label.text = text;
    }
}
