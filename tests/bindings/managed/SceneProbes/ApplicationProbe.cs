using System;
using VeltoEngine;

namespace SceneProbes
{
    // The application scene's script: the platform and paths, the codes a log handler receives,
    // a screenshot request, and every frame the touches, mouse button 0 and a transform that
    // follows touch 0, each line "app: <frame> <what>".
    public class ApplicationProbe : MonoBehaviour
    {
        Transform m_Follower;
        Vector3 m_Rate;

        static void Say(string text)
        {
            Console.WriteLine("app: " + Time.frameCount + " " + text);
        }

        static string V(Vector2 v)
        {
            return v.x.ToString("F1") + "," + v.y.ToString("F1");
        }

        static void OnLog(string condition, string stackTrace, LogType type)
        {
            Say("log " + (int)type + " " + condition);
        }

        void Start()
        {
            Say("platform " + (int)Application.platform + " mobile " + Application.isMobilePlatform);
            Say("data " + Application.dataPath);
            Say("persistent " + Application.persistentDataPath);
            Application.RegisterLogCallback(OnLog);
            Debug.LogError("e");
            Debug.LogWarning("w");
            Debug.Log("l");
            Debug.LogException(new InvalidOperationException("x"));
            Application.RegisterLogCallback(null);
            Application.CaptureScreenshot("s.png", 2);
            Input.gyro.updateInterval = 0F;
            Say("gyro interval " + Input.gyro.updateInterval.ToString("R"));
            Input.gyro.enabled = true;
            Say("gyro enabled " + Input.gyro.enabled);
            m_Follower = new GameObject("Follower").transform;
        }

        void Update()
        {
            string text = "touches " + Input.touchCount;
            for (int i = 0; i < Input.touchCount; ++i)
            {
                Touch touch = Input.GetTouch(i);
                if (touch.phase == TouchPhase.Began || touch.phase == TouchPhase.Ended)
                    Say("touch " + touch.touchId + (touch.phase == TouchPhase.Began ? " began at " : " ended at ") +
                        Input.GetTouchTime(i).ToString("F3") + " seen at " + Time.unscaledTime.ToString("F3"));
                text += " [" + touch.touchId + " " + (int)touch.phase + " " + V(touch.position) + " d " +
                        V(touch.deltaPosition) + "]";
                if (i == 0)
                {
                    m_Follower.position = new Vector3(touch.position.x, touch.position.y, 0F);
                    m_Follower.Rotate(0F, 0F, 90F);
                }
            }
            Vector3 rate = Input.gyro.rotationRate;
            if (rate != m_Rate)
                Say("gyro rate " + rate.x.ToString("F2") + " " + rate.y.ToString("F2") + " " + rate.z.ToString("F2"));
            m_Rate = rate;
            Vector3 at = m_Follower.position;
            Say(text + " mouse " + Input.GetMouseButton(0) + " follower " + V(new Vector2(at.x, at.y)) + " angle " +
                Mathf.RoundToInt(m_Follower.eulerAngles.z));
        }
    }
}
