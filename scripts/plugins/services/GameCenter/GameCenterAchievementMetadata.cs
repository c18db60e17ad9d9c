using System.Collections.Generic;

public class GameCenterAchievementMetadata
{
    public string identifier;
    public string achievedDescription;
    public string unachievedDescription;
    public string title;
    public bool hidden;
    public int maximumPoints;

    public GameCenterAchievementMetadata(IDictionary<string, object> map)
    {
        identifier = GameCenterRecordFields.text(map, "identifier");
        achievedDescription = GameCenterRecordFields.text(map, "achievedDescription");
        unachievedDescription = GameCenterRecordFields.text(map, "unachievedDescription");
        title = GameCenterRecordFields.text(map, "title");
        hidden = GameCenterRecordFields.flag(map, "hidden");
        maximumPoints = GameCenterRecordFields.int32(map, "maximumPoints");
    }

    public static List<GameCenterAchievementMetadata> parseList(string json)
    {
        return GameCenterRecordFields.parseList(json, map => new GameCenterAchievementMetadata(map));
    }

    public override string ToString()
    {
        return string.Format(
            "<AchievementMetadata> identifier: {0}, hidden: {1}, maximumPoints: {2}, title: {3}, achievedDescription: {4}, unachievedDescription: {5}",
            identifier, hidden, maximumPoints, title, achievedDescription, unachievedDescription);
    }
}
