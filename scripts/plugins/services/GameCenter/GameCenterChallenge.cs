using System;
using System.Collections.Generic;

public enum ChallengeStatus
{
    Invalid = 0,
    Pending = 1,
    Completed = 2,
    Declined = 3,
}

public class GameCenterChallenge
{
    public string issuingPlayerID;
    public string receivingPlayerID;
    public string message;
    public GameCenterScore score;
    public GameCenterAchievement achievement;
    public ChallengeStatus state;
    public DateTime issueDate;
    public DateTime completionDate;
    public uint hash;

    public GameCenterChallenge(IDictionary<string, object> map)
    {
        issuingPlayerID = GameCenterRecordFields.text(map, "issuingPlayerID");
        receivingPlayerID = GameCenterRecordFields.text(map, "receivingPlayerID");
        message = GameCenterRecordFields.text(map, "message");
        object nested;
        if (map.TryGetValue("score", out nested))
            score = new GameCenterScore((IDictionary<string, object>)nested);
        if (map.TryGetValue("achievement", out nested))
            achievement = new GameCenterAchievement((IDictionary<string, object>)nested);
        state = (ChallengeStatus)GameCenterRecordFields.int32(map, "state");
        issueDate = GameCenterRecordFields.date(map, "issueDate");
        completionDate = GameCenterRecordFields.date(map, "completionDate");
        hash = GameCenterRecordFields.uint32(map, "hash");
    }

    public static List<GameCenterChallenge> parseList(string json)
    {
        return GameCenterRecordFields.parseList(json, map => new GameCenterChallenge(map));
    }

    public override string ToString()
    {
        return string.Format(
            "<Challenge> issuingPlayerID: {0}, receivingPlayerID: {1}, message: {2}, state: {3}, score: {4}, achievement: {5}, hash: {6}",
            issuingPlayerID, receivingPlayerID, message, state, score, achievement, hash);
    }
}
