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
    // high layout, then drives a run through
    // the states once the fly-in has brought it to the menu: playing, a pause and a resume, the run over
    // and the mission review. Prints each state it sees and the sounds the run plays.
    public class FlowProbe : MonoBehaviour
    {
        private int m_Frame;
        private GameStateController m_States;
        private GameState m_Seen;
        private Transform m_Rig;
        private GameObject m_Backdrop;
        private FlowGameplay m_Gameplay;
        private HudController m_Hud;
        private MenuCarousel m_Carousel;
        private int m_Step;
        private int m_StepFrame;

        private void Say(string text)
        {
            Console.WriteLine("flow: " + text + " at frame " + m_Frame);
        }

        private static string F(float value)
        {
            return value.ToString("0.##", CultureInfo.InvariantCulture);
        }

        private static T Make<T>(string name) where T : Component
        {
            return new GameObject(name).AddComponentOfType<T>();
        }

        private void Awake()
        {
            m_Rig = new GameObject(GameStateController.IntroRigName).transform;
            m_Backdrop = new GameObject(GameStateController.MenuBackdropName);
            m_Gameplay = Make<FlowGameplay>(GameStateController.GameplayObjectName);
            m_Gameplay.enabled = false;
            Make<TutorialController>("Tutorial").ready = true;
            Make<MissionBoard>("Board");
            m_Hud = Make<HudController>("Hud");
            m_Hud.uiRoot = m_Hud.gameObject.AddComponentOfType<UIScaleRoot>();
            m_Hud.uiRoot.designHeight = 667;
            m_Carousel = Make<MenuCarousel>("Carousel");
            Make<RunTracker>("Tracker").profile = new StatProfile();
            GameDirector director = Make<GameDirector>("Director");
            director.playSoundAnswer = (id, volume, parent, delay) =>
            {
                Say("sound " + id);
                return null;
            };
            m_States = Make<GameStateController>("Game");
        }

        private void Update()
        {
            m_Frame++;
            GameState state = m_States.state;
            if (state != m_Seen)
            {
                m_Seen = state;
                if (state == GameState.Menu)
                {
                    Say("menu, rig at " + F(m_Rig.position.x) + " " + F(m_Rig.position.y) + ", backdrop " +
                        m_Backdrop.activeSelf);
                    Say("hud scale " + F(m_Hud.uiScale) + ", size " + F(m_Hud.scaledSize.x) + " " +
                        F(m_Hud.scaledSize.y) + ", carousel " + F(m_Carousel.laidOutSize.x) + " " +
                        F(m_Carousel.laidOutSize.y));
                }
            }
            if (m_Step == 0 && state == GameState.Menu)
            {
                Next();
                m_States.SetState(GameState.Playing);
                Say("gameplay " + m_Gameplay.enabled + ", critters woken " + RoamingCritter.wakeRequests);
            }
            else if (m_Step == 1 && RoamingCritter.wakeRequests > 0 && m_Frame > m_StepFrame + 40)
            {
                Next();
                m_States.SetState(GameState.Paused);
            }
            else if (m_Step == 2 && m_Frame > m_StepFrame + 1)
            {
                Next();
                Say("paused, time scale " + F(Time.timeScale) + ", return state " + m_States.returnState);
                m_States.SetState(GameState.Playing);
                m_States.Resume();
            }
            else if (m_Step == 3 && m_Frame > m_StepFrame + 1)
            {
                Next();
                Say("resumed, time scale " + F(Time.timeScale));
                m_States.SetState(GameState.RunOver);
                m_States.SetState(GameState.MissionReview);
            }
        }

        private void Next()
        {
            m_Step++;
            m_StepFrame = m_Frame;
        }
    }
}
