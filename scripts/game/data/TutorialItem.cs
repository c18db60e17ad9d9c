using System;
using System.Collections;
using System.Collections.Generic;
using VeltoEngine;
using Object = VeltoEngine.Object;

// One tutorial trigger with its chain of messages: fires on a run distance, a placed object coming
// into view or missions completed, then shows its messages one popup at a time.
[Serializable]
public class TutorialItem
{
    public const string ShownMessagePrefix = "Tutorial message ";

    public Object reserved;
    public SpawnRuleRef placedKind;
    [NonSerialized] public TutorialStep step;
    public Mission mission;
    public PopupContent[] messages = new PopupContent[0];
    public bool triggered;
    public int messageIndex;
    public float delay;
    public bool markLastMessage;
    public int kind;
    public int distance;
    public bool useStepMissions;

    [NonSerialized] public int lastContinueIndex = -1;
    [NonSerialized] public PopupPanel lastPopup;

    private static IEnumerable<GameObject> PlacedObjects(int ruleIndex)
    {
        ItemSpawner spawner = ItemSpawner.Instance;
        SpawnRule rule = spawner != null ? spawner.RuleAt(ruleIndex) : null;
        if (rule == null || rule.pools == null)
            yield break;
        foreach (ItemPool pool in rule.pools)
        {
            if (pool == null || pool.instances == null)
                continue;
            foreach (GameObject placed in pool.instances)
                yield return placed;
        }
    }

    public void CheckTrigger()
    {
        if (triggered)
            return;
        switch (kind)
        {
            case 1:
            {
                RunTracker tracker = RunTracker.InstanceIfExists;
                Player player = Player.Instance;
                if (tracker != null && tracker.run != null && tracker.run.distance >= distance)
                    Trigger(player != null ? player.transform : null);
                break;
            }
            case 2:
                if (placedKind == null)
                    return;
                foreach (GameObject placed in PlacedObjects(placedKind.ruleIndex))
                {
                    if (placed != null && placed.activeInHierarchy &&
                        GameCamera.IsXInsideBounds(placed.transform.position.x, true, false))
                    {
                        Trigger(placed.transform);
                        if (triggered)
                            return;
                    }
                }
                break;
            case 3:
                if (useStepMissions)
                {
                    if (step != null && Mission.AllCompleted(step.missions, true))
                        Trigger(null);
                }
                else if (mission != null && mission.IsCompleted())
                {
                    Trigger(null);
                }
                break;
        }
    }

    public void Trigger(Transform source)
    {
        TutorialController tutorial = TutorialController.Instance;
        if (triggered || tutorial == null || !tutorial.blockRunOver)
            return;
        triggered = true;
        if (messageIndex == 0 && messages != null)
        {
            foreach (PopupContent message in messages)
                if (message != null && message.anchorMode == 1 && message.target == null)
                    message.target = source;
        }
        tutorial.StartCoroutine(ShowMessageStep(0, delay));
    }

    public void ContinueMessages(int index)
    {
        lastContinueIndex = index;
        if (index != messageIndex)
            return;
        TutorialController tutorial = TutorialController.Instance;
        if (tutorial != null)
            tutorial.StartCoroutine(ShowMessageStep(messageIndex, 0F));
    }

    // The popup of a message that has a successor continues the chain when it is dismissed. A message
    // due once the tutorial is over is not shown: a popup still up at its end hides later, over the
    // run's end or the results.
    public IEnumerator ShowMessageStep(int index, float delay)
    {
        float end = Time.time + delay;
        while (Time.time < end)
            yield return null;
        TutorialController tutorial = TutorialController.Instance;
        if (tutorial == null || !tutorial.blockRunOver)
            yield break;
        PopupPanel popup = tutorial.ShowMessage(messages[index]);
        if (popup != null)
            System.Console.WriteLine(ShownMessagePrefix + messages[index].titleKey);
        lastPopup = popup;
        if (popup == null)
            yield break;
        if (messages.Length > 1 && index < messages.Length - 1)
        {
            popup.afterHideAction = 2;
            popup.afterHideOwner = this;
            messageIndex++;
            popup.afterHideStep = messageIndex;
        }
        else
        {
            popup.afterHideAction = markLastMessage ? 1 : 0;
        }
    }
}

// One stage of the tutorial: the ground it adds, the missions it asks for and the items it shows.
[Serializable]
public class TutorialStep
{
    public List<TutorialItem> items = new List<TutorialItem>();
    public Mission[] missions = new Mission[0];
    public Keypoint[] pathOffsets = new Keypoint[0];
    public Vector3 startPoint;
    public Vector3 endPoint;
    public bool restrictFlag;
    public int beginCount = -1;
    public bool resetItemsPeriodically = true;
    public int resetPeriod;
    public bool prepareOnBegin = true;

    public void Begin()
    {
        beginCount++;
        TutorialController tutorial = TutorialController.Instance;
        if (beginCount == 0 && tutorial != null)
            tutorial.touchRestricted = restrictFlag;
        KeypointTrack track = GameWorld.track;
        Vector2 end = track != null ? track.End : Vector2.zero;
        startPoint = new Vector3(end.x, end.y, 0F);
        endPoint = startPoint;
        if (pathOffsets != null)
        {
            for (int i = 0; i < pathOffsets.Length; i++)
                endPoint = new Vector3(endPoint.x + pathOffsets[i].size.x, endPoint.y + pathOffsets[i].size.y, endPoint.z);
        }
        GameWorld world = GameWorld.Instance;
        if (world != null)
            world.AppendKeypoints(ref pathOffsets, false);
        if (resetItemsPeriodically && resetPeriod > 0 && beginCount > 0 && beginCount % resetPeriod == 0)
            ResetItems();
        if (prepareOnBegin)
            PrepareItems();
    }

    public void Reset()
    {
        ResetItems();
        PrepareItems();
        beginCount = -1;
    }

    public void ResetItems()
    {
        foreach (TutorialItem item in items)
        {
            if (item == null)
                continue;
            item.triggered = false;
            item.messageIndex = 0;
        }
    }

    public void PrepareItems()
    {
        foreach (TutorialItem item in items)
        {
            if (item == null || item.kind != 3)
                continue;
            if (item.useStepMissions)
                item.step = this;
            if (item.mission != null)
                item.mission.Reset();
        }
        foreach (Mission stepMission in missions ?? new Mission[0])
            if (stepMission != null)
                stepMission.Reset();
    }
}
