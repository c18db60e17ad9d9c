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
        LevelController level = LevelController.InstanceIfExists;
        int distance = tracker != null && tracker.run != null ? tracker.run.distance : 0;
        int best = tracker != null && tracker.profile != null ? tracker.profile.Stat15 : 0;
        SetText(distanceLabel, string.Format(DistanceFormat, Number(distance)));
        SetText(scoreLabel, Number(level != null ? level.runScore : 0));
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
