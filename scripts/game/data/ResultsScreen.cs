using VeltoEngine;

// The results screen's record notice: whether the last run set a new best score.
public class ResultsScreen : SceneSingleton<ResultsScreen>
{
    public bool newRecord;

    public void SetNewRecord(bool value)
    {
        newRecord = value;
    }
}
