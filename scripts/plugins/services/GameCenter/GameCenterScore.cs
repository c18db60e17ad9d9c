using System;
using System.Collections.Generic;

public class GameCenterScore
{
    // Nine characters: the bridge leaves "alias" out until it has loaded the players.
    public const string kUnknownAlias = "Anonymous";

    public string category;
    public string formattedValue;
    public string playerId;
    public string alias;
    public long value;
    public ulong context;
    public DateTime date;
    public int rank;
    public bool isFriend;
    public int maxRange;

    public GameCenterScore(IDictionary<string, object> map)
    {
        category = GameCenterRecordFields.text(map, "category");
        formattedValue = GameCenterRecordFields.text(map, "formattedValue");
        playerId = GameCenterRecordFields.text(map, "playerId");
        alias = map.ContainsKey("alias") ? GameCenterRecordFields.text(map, "alias") : kUnknownAlias;
        value = GameCenterRecordFields.int64(map, "value");
        context = GameCenterRecordFields.uint64(map, "context");
        date = GameCenterRecordFields.date(map, "date");
        rank = GameCenterRecordFields.int32(map, "rank");
        isFriend = GameCenterRecordFields.flag(map, "isFriend");
        maxRange = GameCenterRecordFields.int32(map, "maxRange");
    }

    public static List<GameCenterScore> parseList(string json)
    {
        return GameCenterRecordFields.parseList(json, map => new GameCenterScore(map));
    }

    public override string ToString()
    {
        return string.Format(
            "<Score> category: {0}, formattedValue: {1}, date: {2}, rank: {3}, alias: {4}, maxRange: {5}, value: {6}, context: {7}",
            category, formattedValue, date, rank, alias, maxRange, value, context);
    }
}
