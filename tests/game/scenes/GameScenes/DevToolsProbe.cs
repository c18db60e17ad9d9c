using System;
using System.Globalization;
using System.IO;
using VeltoEngine;

namespace GameScenes
{
    // Builds a camera with the frame capture, the keyboard tools and a cue timeline whose two presets
    // switch the capture on and off again, then prints the free camera's state every frame. A folder
    // named like the capture's but not made by it waits in Documents beforehand.
    public class DevToolsProbe : MonoBehaviour
    {
        private DebugController m_Tools;
        private FrameCapture m_Frames;
        private Camera m_View;
        private PreferencesPanel m_Panel;
        private CueTimeline m_Timeline;
        private GameStateController m_Game;
        private int m_Frame;
        private int m_GuiPasses;

        private static string F(float value)
        {
            return value.ToString("0.###", CultureInfo.InvariantCulture);
        }

        private static void Say(string text)
        {
            Console.WriteLine("dev: " + text);
        }

        private void Start()
        {
            string foreign = Path.Combine(Application.persistentDataPath, "Take");
            Directory.CreateDirectory(foreign);
            File.WriteAllText(Path.Combine(foreign, "notes.txt"), "keep");

            GameObject cameraObject = new GameObject("Main Camera");
            cameraObject.tag = "MainCamera";
            cameraObject.transform.position = new Vector3(0F, 0F, -10F);
            m_View = cameraObject.AddComponentOfType<Camera>();
            m_View.fieldOfView = 60F;
            m_Frames = cameraObject.AddComponentOfType<FrameCapture>();
            m_Frames.folderName = "Take";
            m_Frames.uniqueFolder = true;
            m_Frames.captureFrameRate = 50;
            m_Frames.antiAliasing = 0;

            m_Tools = new GameObject("Tools").AddComponentOfType<DebugController>();
            m_Tools.moveSpeed = 10F;
            m_Tools.zoomSpeed = 10F;
            m_Tools.fastFactor = 2F;
            m_Tools.dollyOffset = new Vector3(0F, 0F, 5F);
            m_Tools.dollySpeed = 1F;
            m_Tools.dollyFov = 40F;
            m_Tools.slowDollyFactor = 0.5F;

            m_Game = new GameObject("Game").AddComponentOfType<GameStateController>();
            GameObject timelineObject = new GameObject("Timeline");
            timelineObject.SetActive(false);
            CueTimeline timeline = timelineObject.AddComponentOfType<CueTimeline>();
            m_Timeline = timeline;
            timeline.active = true;
            timeline.cues = new[]
            {
                new DebugScenario {name = "record", kind = DebugScenarioKind.CaptureSettings, startTime = 0.1F,
                                   capture = true, captureFrameRate = 50, superSize = 1, antiAliasing = 0},
                new DebugScenario {name = "stop", kind = DebugScenarioKind.CaptureSettings, startTime = 0.2F,
                                   capture = false, captureFrameRate = 50, superSize = 1, antiAliasing = 0},
            };
            timelineObject.SetActive(true);

            m_Panel = new GameObject("Preferences").AddComponentOfType<PreferencesPanel>();
        }

        private void Update()
        {
            m_Frame++;
            // Read again on the next key press.
            if (m_Frame == 10)
                PlayerPrefs.SetInt(PreferencesPanel.NumberKey, 7);
            if (m_Frame == 1)
                Say("game " + m_Game.state + " capture flag " + m_Game.captureFlag);
            // The end of a recording puts the field of view of the timeline's start back.
            if (m_Frame == 55)
                m_Timeline.Finish();
            if (m_Frame == 30)
                Say("gui passes seen " + (m_GuiPasses > 0));
            if (m_Frame == 1 || m_Frame == 19 || m_Frame == 22)
                Say("preferences " + F(m_Panel.sliderValue) + " " + m_Panel.switchOn + " " + m_Panel.number);
            Vector3 p = m_View.transform.position;
            Say("frame " + m_Frame + " camera " + F(p.x) + " " + F(p.y) + " " + F(p.z) + " fov " + F(m_View.fieldOfView) +
                " free " + m_Tools.freeCamera + " dolly " + m_Tools.dollyRunning + " t " + F(m_Tools.dollyT) +
                " capturing " + m_Frames.capturing + " frames " + m_Frames.frameIndex + " folder " + m_Frames.outputFolder);
        }

        // The panel draws in the same passes.
        private void OnGUI()
        {
            m_GuiPasses++;
        }
    }
}
