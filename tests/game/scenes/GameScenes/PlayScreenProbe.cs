using System;
using System.Globalization;
using VeltoEngine;

namespace GameScenes
{
    // A paused run: the HUD starts the resume countdown (the time scale is 0), its labels are printed with
    // the real time they appear at; once the game goes on, a tap on the top-right corner opens the
    // developer menu.
    public class PlayScreenProbe : MonoBehaviour
    {
        private int m_Frame;
        private GameStateController m_States;
        private PlayHud m_Hud;
        private DeveloperMenu m_Menu;
        private string m_Shown = "";
        private bool m_Paused = true;
        private GameState m_State;

        private static string Now()
        {
            return Time.realtimeSinceStartup.ToString("0.0##", CultureInfo.InvariantCulture);
        }

        private void Build()
        {
            GameObject view = new GameObject("camera", typeof(Camera));
            view.tag = "MainCamera";
            m_States = new GameObject("states").AddComponentOfType<GameStateController>();
            m_States.state = GameState.Playing;
            m_States.paused = true;
            m_State = m_States.state;
            GameDirector director = new GameObject("director").AddComponentOfType<GameDirector>();
            director.playSoundAnswer = (id, volume, parent, delay) =>
            {
                Console.WriteLine("hud: " + Now() + " sound " + id);
                return null;
            };
            GameObject hud = new GameObject("hud");
            m_Hud = hud.AddComponentOfType<PlayHud>();
            GameObject label = new GameObject("countdown");
            label.transform.parent = hud.transform;
            m_Hud.countdownLabel = label.AddComponentOfType<UITextLabel>();
            m_Menu = new GameObject("developer menu").AddComponentOfType<DeveloperMenu>();
            m_Menu.pageCount = 14;
            m_Menu.returnState = GameState.Playing;
            Time.timeScale = 0F;
        }

        private void Update()
        {
            m_Frame++;
            if (m_Frame == 1)
                Build();
        }

        // After the frame's coroutine steps, so a change prints at the time it was made.
        private void LateUpdate()
        {
            if (m_Hud == null)
                return;
            string shown = m_Hud.countdownLabel.text ?? "";
            if (shown != m_Shown)
            {
                m_Shown = shown;
                Console.WriteLine("hud: " + Now() + " label \"" + shown + "\"");
            }
            if (m_Paused && !m_States.paused)
            {
                m_Paused = false;
                Time.timeScale = 1F;
                Console.WriteLine("hud: " + Now() + " unpaused");
            }
            if (m_States.state != m_State)
            {
                m_State = m_States.state;
                Console.WriteLine("menu: state " + m_State + " page " + m_Menu.page + " / " + m_Menu.pageCount +
                                  " scale " + m_Menu.guiScale.x.ToString(CultureInfo.InvariantCulture));
            }
            if (m_Frame == 58)
                Console.WriteLine("menu: title \"" + m_Menu.title + "\" page " + m_Menu.page);
        }
    }
}
