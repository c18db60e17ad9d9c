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
            // Only holds the state: disabled, it does not start the intro.
            m_States.enabled = false;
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
            // What the menu's pages edit.
            new GameObject("ramp").AddComponentOfType<DifficultyRamp>().rampDistance = 12000F;
            new GameObject("board").AddComponentOfType<MissionBoard>();
            LanguageSelector languages = new GameObject("languages").AddComponentOfType<LanguageSelector>();
            languages.supportedLanguages = new SystemLanguage[] { SystemLanguage.English, SystemLanguage.German };
            new GameObject("service").AddComponentOfType<GameCenterService>();
            new GameObject("pursuits").AddComponentOfType<PursuitDirector>();
            CharacterAppearance characters = new GameObject("characters").AddComponentOfType<CharacterAppearance>();
            ModeSwitch rider = new GameObject("character").AddComponentOfType<ModeSwitch>();
            rider.catalog = new TuningRecord();
            rider.catalog.displayName = "Rider";
            characters.views = new ModeSwitch[] { rider };
            // Disabled: the page edits its settings, the carousel itself is not built here. Its panel
            // lags behind its clipping until the page assigns the clipping again.
            MenuCarousel carousel = new GameObject("carousel").AddComponentOfType<MenuCarousel>();
            carousel.enabled = false;
            carousel.clipping = UIClipKind.ConstrainOnly;
            carousel.driveStrip = true;
            carousel.mainPanel = new GameObject("carousel panel").AddComponentOfType<UIPanel>();
            carousel.mainPanel.clipping = UIClipKind.None;
        }

        private void Update()
        {
            m_Frame++;
            if (m_Frame == 1)
                Build();
            // Once open, one page a frame; the title a page writes shows the frame after.
            int k = m_Frame - 54;
            if (k > 0 && k <= 14)
                Console.WriteLine("page: " + k + " " + m_Menu.title);
            if (k == 11)
            {
                MenuCarousel carousel = MenuCarousel.Instance;
                Console.WriteLine("carousel: " + carousel.Clipping + " " + carousel.mainPanel.clipping + " " +
                                  carousel.driveStrip + " " + carousel.fadeNeighbours);
            }
            if (k >= 0 && k < 14)
                m_Menu.page = k + 1;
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
        }
    }
}
