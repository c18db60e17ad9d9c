using System;
using System.Collections.Generic;

public class GameCenterAchievement
{
    public string identifier;
    public bool hidden;
    public bool completed;
    public DateTime lastReportedDate;
    public float percentComplete;

    public GameCenterAchievement(IDictionary<string, object> map)
    {
        identifier = GameCenterRecordFields.text(map, "identifier");
        hidden = GameCenterRecordFields.flag(map, "hidden");
        completed = GameCenterRecordFields.flag(map, "completed");
        lastReportedDate = GameCenterRecordFields.date(map, "lastReportedDate");
        percentComplete = GameCenterRecordFields.single(map, "percentComplete");
    }

    public static List<GameCenterAchievement> parseList(string json)
    {
        return GameCenterRecordFields.parseList(json, map => new GameCenterAchievement(map));
    }

    public override string ToString()
    {
        return string.Format(
            "<Achievement> identifier: {0}, hidden: {1}, completed: {2}, percentComplete: {3}, lastReportedDate: {4}",
            identifier, hidden, completed, percentComplete, lastReportedDate);
    }
}
