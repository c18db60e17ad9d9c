using VeltoEngine;

namespace ServicesScenes
{
    // Gives the demo screens dummy consumer credentials, as an app would from its own settings.
    public class DemoCredentials : MonoBehaviour
    {
        private void Awake()
        {
            TwitterFacadeDemo.consumerKey = "dummy-key";
            TwitterFacadeDemo.consumerSecret = "dummy-secret";
        }
    }
}
