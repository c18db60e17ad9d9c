using System.Collections.Generic;

public class GameCenterLeaderboard
{
    public string category;
    public string title;

    public GameCenterLeaderboard(string category, string title)
    {
        this.category = category;
        this.title = title;
    }

    // The payload maps titles to leaderboard identifiers, in text order.
    public static List<GameCenterLeaderboard> parseList(string json)
    {
        IDictionary<string, object> map = json.textToMap();
        List<GameCenterLeaderboard> leaderboards = new List<GameCenterLeaderboard>(map.Count);
        foreach (KeyValuePair<string, object> entry in map)
            leaderboards.Add(new GameCenterLeaderboard(entry.Value as string, entry.Key));
        return leaderboards;
    }

    public override string ToString()
    {
        return string.Format("<Leaderboard> category: {0}, title: {1}", category, title);
    }
}
