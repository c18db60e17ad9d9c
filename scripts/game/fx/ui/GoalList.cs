using VeltoEngine;

// The three goals of the current mission set as rows; a notice alone once every set is done.
public class GoalList : MonoBehaviour
{
    public const string Placeholder = "-";

    public RowList list = new RowList();

    private static Mission Goal(int i)
    {
        MissionBoard board = MissionBoard.Instance;
        MissionSet set = board != null ? board.CurrentSet() : null;
        if (set == null || set.missions == null || i >= set.missions.Length)
            return null;
        return set.missions[i];
    }

    private static bool Finished()
    {
        MissionBoard board = MissionBoard.Instance;
        return board == null || board.AllSetsDone();
    }

    public void Refresh()
    {
        if (!enabled || list == null)
            return;
        list.used = 0;
        if (!Finished())
        {
            list.SetAllVisible(true);
            if (list.emptyNotice != null)
                list.emptyNotice.SetActive(false);
            for (int i = 0; i < 3; i++)
            {
                Mission goal = Goal(i);
                list.AddRow(goal != null ? goal.DisplayText() : Placeholder, goal != null && goal.completed);
            }
        }
        else
        {
            list.SetAllVisible(false);
            if (list.emptyNotice != null)
                list.emptyNotice.SetActive(true);
        }
        list.Finish();
    }

    // Reached by name.
    public void UpdateTexts()
    {
        if (list == null)
            return;
        bool finished = Finished();
        for (int i = 0; i < list.rows.Count; i++)
        {
            Mission goal = finished ? null : Goal(i);
            if (list.rows[i] != null)
                list.rows[i].Set(goal != null ? goal.DisplayText() : Placeholder, goal != null && goal.completed, 0);
        }
    }
}
