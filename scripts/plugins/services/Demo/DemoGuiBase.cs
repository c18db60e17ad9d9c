using System.Collections.Generic;
using System.Text;
using VeltoEngine;

// Base of the service scripts' demonstration screens: a left and a right column of large buttons
// sized for the screen, toggle buttons that remember their state by label, three buttons at the
// bottom, and an on-screen console of the engine log that a double tap shows and hides.
public class DemoGuiBase : MonoBehaviour
{
    private const string kConsoleCaption = "Log console (double tap to close)";
    private const string kHighResolutionModel = "pad";

    protected Dictionary<string, bool> toggleStates = new Dictionary<string, bool>();
    protected StringBuilder capturedLog = new StringBuilder();
    protected float columnWidth;
    protected float buttonHeight;
    protected bool logHooked;
    protected bool consoleVisible;
    protected float doubleTapWindow = 0.15f;
    protected float lastTapTime = -1f;
    protected bool forceHighResolution;
    private bool largeScreenChecked;
    private bool largeScreen;

    private static Texture2D s_ButtonBackground;
    private static Texture2D s_DarkBackground;
    private static Texture2D s_HighlightBackground;

    // The size rules: high resolution at 960 pixels in either direction (or when forced), a large
    // screen at 2048.
    public static bool isHighResolution(int width, int height, bool forced)
    {
        return forced || width >= 960 || height >= 960;
    }

    public static bool isLargeScreen(int width, int height)
    {
        return height >= 2048 || width >= 2048;
    }

    public static void sizesFor(bool highResolution, bool large, out float buttonHeight, out int fontSize)
    {
        buttonHeight = highResolution ? (large ? 140f : 70f) : 30f;
        fontSize = highResolution ? (large ? 40 : 25) : 15;
    }

    // The large-screen test is made once; a screen turned later keeps its first answer.
    private void currentSizes(out float height, out int fontSize)
    {
        if (!largeScreenChecked)
        {
            largeScreenChecked = true;
            largeScreen = isLargeScreen(Screen.width, Screen.height);
            forceHighResolution = SystemInfo.deviceModel.ToLowerInvariant().Contains(kHighResolutionModel);
        }
        sizesFor(isHighResolution(Screen.width, Screen.height, forceHighResolution), largeScreen, out height, out fontSize);
    }

    protected virtual void Update()
    {
        if (!logHooked)
        {
            logHooked = true;
            Application.RegisterLogCallback(captureLog);
        }
        if (Input.GetMouseButtonDown(0))
            registerTap(Time.time);
    }

    // A press within the double-tap window of the one before toggles the console.
    protected void registerTap(float time)
    {
        if (lastTapTime >= 0f && time - lastTapTime <= doubleTapWindow)
            consoleVisible = !consoleVisible;
        lastTapTime = time;
    }

    private void captureLog(string text, string stackTrace, LogType type)
    {
        capturedLog.Append(text).Append('\n');
    }

    protected virtual void OnDestroy()
    {
        if (logHooked)
            Application.RegisterLogCallback(null);
        logHooked = false;
    }

    private static Texture2D solidTexture(Color color)
    {
        Texture2D texture = new Texture2D(1, 1);
        texture.SetPixel(0, 0, color);
        texture.Apply(false);
        return texture;
    }

    private static void makeBackgrounds()
    {
        if (s_ButtonBackground == null)
            s_ButtonBackground = solidTexture(new Color(0.25f, 0.3f, 0.45f, 1f));
        if (s_DarkBackground == null)
            s_DarkBackground = solidTexture(new Color(0f, 0f, 0f, 0.5f));
        if (s_HighlightBackground == null)
            s_HighlightBackground = solidTexture(new Color(0.45f, 0.55f, 0.8f, 1f));
    }

    // Called by the screen at the start of its GUI pass; the left column is open afterwards.
    protected void beginColumn()
    {
        int fontSize;
        columnWidth = Screen.width / 2 - 15;
        currentSizes(out buttonHeight, out fontSize);
        makeBackgrounds();

        GUIStyle button = GUI.skin.buttonStyle;
        button.fontSize = fontSize;
        button.padding = new RectOffset(10, 10, 10, 10);
        button.stretchWidth = true;
        button.fixedHeight = buttonHeight;
        button.wordWrap = false;
        button.normal.background = s_ButtonBackground;
        button.hover.background = s_HighlightBackground;
        button.active.background = s_HighlightBackground;
        button.normal.textColor = Color.white;
        button.hover.textColor = Color.white;
        button.active.textColor = Color.yellow;
        GUI.skin.labelStyle.fontSize = fontSize;

        if (consoleVisible)
        {
            GUI.Window(0x5e7, new Rect(0f, 0f, Screen.width, Screen.height), drawConsole, kConsoleCaption);
            GUILayout.BeginFixedArea(new Rect(0f, 0f, 0f, 0f));
            return;
        }
        GUILayout.BeginFixedArea(new Rect(10f, 10f, columnWidth, Screen.height));
    }

    private void drawConsole(int id)
    {
        GUI.skin.labelStyle.alignment = TextAnchor.UpperLeft;
        if (GUILayout.Button("Clear log"))
            capturedLog.Length = 0;
        GUILayout.Label(capturedLog.ToString());
    }

    // Closes the left column and opens the right one.
    protected void beginRightColumn()
    {
        GUILayout.EndFixedArea();
        if (consoleVisible)
            GUILayout.BeginFixedArea(new Rect(0f, 0f, 0f, 0f));
        else
            GUILayout.BeginFixedArea(new Rect(Screen.width - columnWidth - 10f, 10f, columnWidth, Screen.height));
    }

    protected void endColumn()
    {
        GUILayout.EndFixedArea();
    }

    protected bool button(string text)
    {
        if (consoleVisible)
            return false;
        return GUILayout.Button(text);
    }

    // Off it shows the default label, on the other one; a press flips the state, which it returns.
    protected bool toggleButton(string defaultLabel, string selectedLabel)
    {
        bool on = toggleButtonState(defaultLabel);
        if (consoleVisible)
            return on;
        GUIStyle button = GUI.skin.buttonStyle;
        Color textColor = button.normal.textColor;
        FontStyle fontStyle = button.fontStyle;
        button.normal.textColor = on ? Color.red : Color.yellow;
        button.fontStyle = on ? FontStyle.Bold : FontStyle.Normal;
        if (GUILayout.Button(on ? selectedLabel : defaultLabel))
        {
            on = !on;
            toggleStates[defaultLabel] = on;
        }
        button.normal.textColor = textColor;
        button.fontStyle = fontStyle;
        return on;
    }

    protected bool toggleButtonState(string defaultLabel)
    {
        bool on;
        if (!toggleStates.TryGetValue(defaultLabel, out on))
        {
            on = false;
            toggleStates[defaultLabel] = false;
        }
        return on;
    }

    private bool bottomButton(Rect position, string text)
    {
        if (consoleVisible)
            return false;
        GUIStyle style = new GUIStyle(GUI.skin.buttonStyle);
        style.normal.background = s_DarkBackground;
        return GUI.Button(position, text, style);
    }

    protected bool bottomLeftButton(string text)
    {
        return bottomButton(new Rect(10f, Screen.height - buttonHeight - 10f, Screen.width / 2 - 55, buttonHeight), text);
    }

    protected bool bottomRightButton(string text)
    {
        float width = Screen.width / 2 - 55;
        return bottomButton(new Rect(Screen.width - width - 10f, Screen.height - buttonHeight - 10f, width, buttonHeight), text);
    }

    protected bool bottomCenterButton(string text, float width)
    {
        return bottomButton(new Rect((Screen.width - width) / 2f, Screen.height - buttonHeight - 10f, width, buttonHeight), text);
    }
}
