using System;
using VeltoEngine;

namespace ServiceScripts
{
    // Stands in for the Game Center manager: prints each bridge message it receives as
    // "bridge: <frame> <method> <text>".
    public class BridgeReceiver : MonoBehaviour
    {
        static void Say(string method, string text)
        {
            Console.WriteLine("bridge: " + Time.frameCount + " " + method + " " + text);
        }

        void playerDidAuthenticate(string alias) { Say("playerDidAuthenticate", alias); }
        void playerAuthenticationFailed(string error) { Say("playerAuthenticationFailed", error); }
        void reportScoreDidFinish(string leaderboard) { Say("reportScoreDidFinish", leaderboard); }
        void reportScoreDidFail(string leaderboard) { Say("reportScoreDidFail", leaderboard); }
        void retrieveScoresDidLoad(string scores) { Say("retrieveScoresDidLoad", scores); }
    }
}
