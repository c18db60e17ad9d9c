namespace VeltoEngine
{
    // The window the engine shows while a camera or microphone request waits for the user: deny,
    // allow always or allow once. The engine puts it on a hidden game object of its own and sends
    // it every GUI event until the request is answered.
    public class UserAuthorizationDialog : MonoBehaviour
    {
        private const int kWidth = 385;
        private const int kHeight = 155;
        private const string kTitle = "Permission request";

        private Texture2D m_WarningIcon;
        private Rect m_WindowRect;
        // Built once: the same skin every pass would only make a new native object each time.
        private GUISkin m_Skin;
        // Set once this dialog has answered: a later tap must not answer again.
        private bool m_Answered;

        private void Start()
        {
            m_WarningIcon = Resources.GetBuiltinResource(typeof(Texture2D), "WarningSign.psd") as Texture2D;
            int screenWidth = Screen.width;
            int screenHeight = Screen.height;
            if (screenWidth < kWidth || screenHeight < kHeight)
            {
                Debug.LogError("The screen is too small for the permission dialog (it needs " + kWidth + " x " + kHeight +
                               " pixels): the request is denied.");
                Reply(false, false);
                Destroy(gameObject);
            }
            m_WindowRect = new Rect((float)(screenWidth / 2 - 192), (float)(screenHeight / 2 - 77), (float)kWidth, (float)kHeight);
        }

        private void OnGUI()
        {
            if (m_Answered)
                return;
            GUISkin previous = GUI.skin;
            if (m_Skin == null)
                m_Skin = BuildSkin();
            GUI.skin = m_Skin;
            m_WindowRect = GUILayout.Window(0, m_WindowRect, DrawAuthorizationWindow, kTitle);
            GUI.skin = previous;
        }

        private void OnDestroy()
        {
            if (m_Skin != null)
                Destroy(m_Skin);
        }

        private void DrawAuthorizationWindow(int windowID)
        {
            int mode = Application.GetUserAuthorizationRequestMode();
            GUI.color = new Color(0.9f, 0.9f, 0.9f, 0.7f);
            GUILayout.BeginColumn("box");
            GUILayout.Label(m_WarningIcon);
            string message = MessageForMode(mode);
            if (message == null)
            {
                GUILayout.EndColumn();
                GUI.color = Color.white;
                return;
            }
            GUILayout.Label(message);
            GUI.color = Color.white;
            GUILayout.BeginRow();
            if (GUILayout.Button("Deny"))
                Reply(false, false);
            if (GUILayout.Button("Always allow"))
                Reply(true, true);
            GUILayout.Gap(5f);
            if (GUILayout.Button("Allow once"))
                Reply(true, false);
            GUILayout.EndRow();
            GUILayout.EndColumn();
        }

        private static string MessageForMode(int mode)
        {
            switch (mode)
            {
            case 3: return "This application asks to use your camera and your microphone.";
            case 1: return "This application asks to use your camera.";
            case 2: return "This application asks to use your microphone.";
            default: return null;
            }
        }

        private void Reply(bool granted, bool remember)
        {
            if (m_Answered)
                return;
            m_Answered = true;
            Application.ReplyToUserAuthorizationRequest(granted, remember);
        }

        private static GUISkin BuildSkin()
        {
            Color text = new Color(0.9f, 0.9f, 0.9f, 1f);
            GUISkin skin = ScriptableObject.CreateInstance<GUISkin>();
            skin.customStyles = new GUIStyle[0];

            GUIStyle box = new GUIStyle();
            box.name = "box";
            box.normal.background = BuiltinTexture("GameSkin/box.png");
            box.normal.textColor = text;
            box.border = new RectOffset(6, 6, 6, 6);
            box.padding = new RectOffset(6, 6, 4, 4);
            box.margin = new RectOffset(4, 4, 4, 4);
            skin.boxStyle = box;

            GUIStyle button = new GUIStyle();
            button.name = "button";
            button.normal.background = BuiltinTexture("GameSkin/button.png");
            button.normal.textColor = text;
            button.hover.background = BuiltinTexture("GameSkin/button hover.png");
            button.hover.textColor = Color.white;
            button.active.background = BuiltinTexture("GameSkin/button active.png");
            button.active.textColor = text;
            button.border = new RectOffset(6, 6, 6, 6);
            button.padding = new RectOffset(8, 8, 4, 4);
            button.margin = new RectOffset(4, 4, 4, 4);
            skin.buttonStyle = button;

            GUIStyle label = new GUIStyle();
            label.name = "label";
            label.normal.textColor = text;
            label.padding = new RectOffset(6, 6, 4, 4);
            label.margin = new RectOffset(4, 4, 4, 4);
            label.alignment = TextAnchor.UpperLeft;
            skin.labelStyle = label;

            GUIStyle window = new GUIStyle();
            window.name = "window";
            window.normal.background = BuiltinTexture("GameSkin/window.png");
            window.normal.textColor = Color.white;
            window.border = new RectOffset(8, 8, 18, 8);
            window.padding = new RectOffset(8, 8, 20, 5);
            window.alignment = TextAnchor.UpperCenter;
            window.contentOffset = new Vector2(0f, -18f);
            skin.windowStyle = window;
            return skin;
        }

        private static Texture2D BuiltinTexture(string name)
        {
            return Resources.GetBuiltinResource(typeof(Texture2D), name) as Texture2D;
        }
    }
}
