using System;

// One tutorial trigger with its chain of messages. Skeleton: remembers the index a popup asked to
// continue from; the messages are not built yet.
[Serializable]
public class TutorialItem
{
    public int messageIndex;
    [NonSerialized] public int lastContinueIndex = -1;

    public void ContinueMessages(int index)
    {
        lastContinueIndex = index;
    }
}
