using System;
using System.Collections.Generic;
using System.IO;
using System.Reflection;
using System.Text;

namespace RestKitBench
{
    public class Score
    {
        public string playerId;
        public string alias;
        public long value;
        public int rank;
        public double ratio;
        public bool isFriend;
        public List<string> tags;
    }

    public class Board
    {
        public string name;
        public List<Score> scores;
    }

    // A leaderboard payload of about 200 KB, decoded and encoded by the kit and by the class
    // library's data-contract JSON serializer (reached by reflection: the kit's build references
    // only the core libraries).
    public static class JsonLoops
    {
        private const string kSerializerType =
            "System.Runtime.Serialization.Json.DataContractJsonSerializer, System.Runtime.Serialization, " +
            "Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

        private static Board s_Board;
        private static byte[] s_Payload;
        private static Action<Stream, object> s_WriteObject;
        private static Func<Stream, object> s_ReadObject;

        private static Board MakeBoard()
        {
            Board board = new Board {name = "weekly high scores", scores = new List<Score>()};
            for (int i = 0; i < 1500; i++)
            {
                board.scores.Add(new Score
                {
                    playerId = "G:" + (1000000 + i * 7919),
                    alias = "Player \"" + i + "\" \u00e9",
                    value = 1000000L - i * 37L,
                    rank = i + 1,
                    ratio = i / 1500.0,
                    isFriend = i % 3 == 0,
                    tags = new List<string> {"level " + i % 40, "daily"}
                });
            }
            return board;
        }

        // The payload's size in bytes; 0 when the baseline serializer is missing.
        public static int Prepare()
        {
            if (s_Payload != null)
                return s_Payload.Length;
            Type serializerType = Type.GetType(kSerializerType);
            if (serializerType == null)
                return 0;
            object serializer = Activator.CreateInstance(serializerType, typeof(Board));
            s_WriteObject = (Action<Stream, object>)Delegate.CreateDelegate(
                typeof(Action<Stream, object>), serializer,
                serializerType.GetMethod("WriteObject", new[] {typeof(Stream), typeof(object)}));
            s_ReadObject = (Func<Stream, object>)Delegate.CreateDelegate(
                typeof(Func<Stream, object>), serializer, serializerType.GetMethod("ReadObject", new[] {typeof(Stream)}));
            s_Board = MakeBoard();
            s_Payload = Encoding.UTF8.GetBytes(JsonCodec.writeValue(s_Board));
            return s_Payload.Length;
        }

        public static int DecodeKit(int count)
        {
            int scores = 0;
            for (int i = 0; i < count; i++)
                scores += JsonCodec.readValueAs<Board>(Encoding.UTF8.GetString(s_Payload)).scores.Count;
            return scores;
        }

        public static int DecodeBaseline(int count)
        {
            int scores = 0;
            for (int i = 0; i < count; i++)
                scores += ((Board)s_ReadObject(new MemoryStream(s_Payload, false))).scores.Count;
            return scores;
        }

        public static int EncodeKit(int count)
        {
            int bytes = 0;
            for (int i = 0; i < count; i++)
                bytes += Encoding.UTF8.GetBytes(JsonCodec.writeValue(s_Board)).Length;
            return bytes;
        }

        public static int EncodeBaseline(int count)
        {
            int bytes = 0;
            for (int i = 0; i < count; i++)
            {
                MemoryStream stream = new MemoryStream(s_Payload.Length);
                s_WriteObject(stream, s_Board);
                bytes += (int)stream.Length;
            }
            return bytes;
        }

        // Both sides read the same data: the kit's payload decoded by the baseline, and back.
        public static bool SameData()
        {
            Board theirs = (Board)s_ReadObject(new MemoryStream(s_Payload, false));
            MemoryStream stream = new MemoryStream();
            s_WriteObject(stream, s_Board);
            Board ours = JsonCodec.readValueAs<Board>(Encoding.UTF8.GetString(stream.ToArray()));
            Score a = theirs.scores[1499];
            Score b = ours.scores[1499];
            return theirs.scores.Count == 1500 && ours.scores.Count == 1500 && a.alias == b.alias && a.value == b.value &&
                   a.ratio == b.ratio && a.tags[0] == b.tags[0] && a.isFriend == b.isFriend;
        }
    }
}
