using VeltoEngine;

namespace GUIDemo
{
    // Asks for the camera at start and logs the answer once the request is done. Its own OnGUI
    // says so when it runs while the request still waits: the permission dialog alone should get
    // the GUI events then.
    public class AuthorizationDemo : MonoBehaviour
    {
        private AsyncOperation m_Request;
        private bool m_Answered;
        private bool m_LoggedGUIWhilePending;

        private void Start()
        {
            Debug.Log("camera granted at start: " + Application.HasUserAuthorization(UserAuthorization.WebCam));
            m_Request = Application.RequestUserAuthorization(UserAuthorization.WebCam);
        }

        private void Update()
        {
            if (m_Request != null && m_Request.isDone && !m_Answered)
            {
                m_Answered = true;
                Debug.Log("camera request answered: granted " + Application.HasUserAuthorization(UserAuthorization.WebCam));
            }
        }

        private void OnGUI()
        {
            if (m_Request != null && !m_Request.isDone && !m_LoggedGUIWhilePending)
            {
                m_LoggedGUIWhilePending = true;
                Debug.Log("demo GUI ran while the request was pending");
            }
            GUI.Label(new Rect(10f, 10f, 300f, 20f), "Behind the dialog");
        }
    }
}
