using System;
using System.Globalization;
using VeltoEngine;

namespace GameScenes
{
    // The behaviour the game state controller enables for a run.
    public class FlowGameplay : MonoBehaviour
    {
    }

    // Builds the game state controller with the objects it finds by name and the HUD over a 667 unit
    // high layout, then drives a run through the states once the fly-in has brought it to the menu:
    // playing, a pause and a resume, the run over and the mission review; then restarts the level into
    // state 3. The controller and its managers outlive the reload; the scene objects are made again.
    // Prints each step, the menu it sees and the sounds the run plays.
    public class FlowProbe : MonoBehaviour
    {
        private static int s_Loads;
        private static GameStateController s_States;
        private static HudController s_Hud;
        private static MenuCarousel s_Carousel;

        private GameState m_Seen;
        private Transform m_Rig;
        private GameObject m_Backdrop;
        private FlowGameplay m_Gameplay;
        private int m_Step;
        private int m_StepFrame;

        private static void Say(string text)
        {
            Console.WriteLine("flow: " + text + " at frame " + Time.frameCount);
        }

        private static string F(float value)
        {
            return value.ToString("0.##", CultureInfo.InvariantCulture);
        }

        private static T Keep<T>(string name) where T : Component
        {
            GameObject made = new GameObject(name);
            DontDestroyOnLoad(made);
            return made.AddComponentOfType<T>();
        }

        private void Awake()
        {
            s_Loads++;
            m_Rig = new GameObject(GameStateController.IntroRigName).transform;
            m_Backdrop = new GameObject(GameStateController.MenuBackdropName);
            m_Gameplay = new GameObject(GameStateController.GameplayObjectName).AddComponentOfType<FlowGameplay>();
            m_Gameplay.enabled = false;
            if (s_Loads > 1)
            {
                m_Step = 10;
                m_Seen = s_States.state;
                return;
            }
            Keep<TutorialController>("Tutorial").ready = true;
            Keep<MissionBoard>("Board");
            s_Hud = Keep<HudController>("Hud");
            s_Hud.uiRoot = s_Hud.gameObject.AddComponentOfType<UIScaleRoot>();
            s_Hud.uiRoot.designHeight = 667;
            s_Carousel = Keep<MenuCarousel>("Carousel");
            Keep<RunTracker>("Tracker").profile = new StatProfile();
            GameDirector director = Keep<GameDirector>("Director");
            director.playSoundAnswer = (id, volume, parent, delay) =>
            {
                Say("sound " + id);
                return null;
            };
            s_States = Keep<GameStateController>("Game");
        }

        private void Update()
        {
            GameState state = s_States.state;
            bool entered = state != m_Seen;
            m_Seen = state;
            if (entered && state == GameState.Menu)
            {
                Say("menu, rig at " + F(m_Rig.position.x) + " " + F(m_Rig.position.y) + ", backdrop " +
                    m_Backdrop.activeSelf);
                if (m_Step == 0)
                    Say("hud scale " + F(s_Hud.uiScale) + ", size " + F(s_Hud.scaledSize.x) + " " +
                        F(s_Hud.scaledSize.y) + ", carousel " + F(s_Carousel.laidOutSize.x) + " " +
                        F(s_Carousel.laidOutSize.y));
            }
            if (m_Step == 0 && state == GameState.Menu)
            {
                Next();
                s_States.SetState(GameState.Playing);
                Say("gameplay " + m_Gameplay.enabled + ", critters woken " + RoamingCritter.wakeRequests);
            }
            else if (m_Step == 1 && RoamingCritter.wakeRequests > 0 && Time.frameCount > m_StepFrame + 40)
            {
                Next();
                s_States.SetState(GameState.Paused);
            }
            else if (m_Step == 2 && Time.frameCount > m_StepFrame + 1)
            {
                Next();
                Say("paused, time scale " + F(Time.timeScale) + ", return state " + s_States.returnState);
                s_States.SetState(GameState.Playing);
                s_States.Resume();
            }
            else if (m_Step == 3 && Time.frameCount > m_StepFrame + 1)
            {
                Next();
                Say("resumed, time scale " + F(Time.timeScale));
                s_States.SetState(GameState.RunOver);
                s_States.SetState(GameState.MissionReview);
            }
            else if (m_Step == 4 && Time.frameCount > m_StepFrame + 1)
            {
                Next();
                s_States.StartCoroutine(s_States.RestartLevel(0.2F, GameState.Screen3));
                s_States.StartCoroutine(s_States.RestartLevel(0.2F, GameState.Screen4));
                Say("restarting, touches blocked " + s_Hud.HasBlockers());
            }
            else if (m_Step == 10 && state == GameState.Screen3)
            {
                Next();
                Say("reloaded into " + state + ", touches blocked " + s_Hud.HasBlockers() + ", reloading " +
                    s_States.reloading);
            }
        }

        private void Next()
        {
            m_Step++;
            m_StepFrame = Time.frameCount;
        }
    }
}
