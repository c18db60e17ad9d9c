using VeltoEngine;

// Shows one object while missions remain and the other once every set is done.
public class CursorStateToggle : MonoBehaviour
{
    public GameObject whenFinished;
    public GameObject whenRunning;

    private void Update()
    {
        MissionBoard board = MissionBoard.Instance;
        if (board == null)
            return;
        bool finished = board.AllSetsDone();
        if (whenFinished != null && whenFinished.activeSelf != finished)
            whenFinished.SetActive(finished);
        if (whenRunning != null && whenRunning.activeSelf == finished)
            whenRunning.SetActive(!finished);
    }
}
