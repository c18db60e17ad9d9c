using System;
using System.Globalization;
using VeltoEngine;

namespace GameScenes
{
    // Points a pooled popup at an object 2 units above the camera's axis, hides it animated with a
    // continue step, then shows one at the screen centre that hides itself. Each frame listed prints
    // what the popup shows.
    public class PopupProbe : MonoBehaviour
    {
        private int m_Frame;
        private PopupPool m_Pool;
        private PopupPanel m_Panel;
        private readonly TutorialItem m_Owner = new TutorialItem();

        private static string Text(float value)
        {
            return value.ToString("0.###", CultureInfo.InvariantCulture);
        }

        private static T Part<T>(string name, Transform parent) where T : Component
        {
            GameObject o = new GameObject(name);
            o.transform.parent = parent;
            return o.AddComponentOfType<T>();
        }

        private void Build()
        {
            GameObject view = new GameObject("camera", typeof(Camera));
            view.tag = "MainCamera";
            view.transform.position = new Vector3(0F, 0F, -10F);
            Camera camera = view.GetComponent<Camera>();
            camera.fieldOfView = 60F;
            GameObject cube = GameObject.CreatePrimitive(PrimitiveType.Cube);
            cube.transform.position = new Vector3(0F, 2F, 0F);
            TweenEngine.ScaleTo(cube, Vector3.one, 0.01F);

            GameObject prefab = new GameObject("popup prefab");
            PopupPanel panel = prefab.AddComponentOfType<PopupPanel>();
            panel.root = prefab;
            panel.background = Part<UIWidget>("box", prefab.transform);
            panel.titleLabel = Part<UITextLabel>("title", prefab.transform);
            panel.titleLabel.SetSize(100, 30);
            panel.arrow = Part<UIWidget>("arrow", prefab.transform);
            panel.arrow.SetSize(10, 10);
            panel.bodyLabel = Part<UITextLabel>("body", prefab.transform);
            prefab.SetActive(false);
            m_Pool = new GameObject("pool").AddComponentOfType<PopupPool>();
            m_Pool.panelPrefab = prefab;
        }

        private void Print(string what)
        {
            Transform root = m_Panel.root.transform;
            Console.WriteLine("popup: " + m_Frame + " " + what + " scale " + Text(root.localScale.x) + " shown " +
                              m_Panel.shown + " active " + m_Panel.root.activeSelf + " at " +
                              Text(m_Panel.transform.localPosition.x) + " " + Text(m_Panel.transform.localPosition.y) +
                              " arrow " + Text(m_Panel.arrowTransform.localEulerAngles.z));
        }

        private void Update()
        {
            m_Frame++;
            if (m_Frame == 1)
            {
                // The pool hides every panel when it starts, the frame after this one, and the tweens' first
                // step takes a long real-time delta: the popups start a frame later.
                Build();
            }
            else if (m_Frame == 3)
            {
                PopupContent content = new PopupContent();
                content.titleKey = "look here";
                content.anchorMode = 1;
                content.arrowSide = 3;
                content.distance = 40F;
                content.target = GameObject.Find("Cube").transform;
                m_Panel = m_Pool.ShowPooled(content, false);
            }
            else if (m_Frame == 5)
            {
                Print("scaling in");
            }
            else if (m_Frame == 12)
            {
                Print("up");
                m_Panel.afterHideAction = 2;
                m_Panel.afterHideOwner = m_Owner;
                m_Panel.afterHideStep = 4;
                m_Panel.Hide(true);
                Console.WriteLine("popup: continued with " + m_Owner.lastContinueIndex);
            }
            else if (m_Frame == 14)
            {
                Print("scaling out");
            }
            else if (m_Frame == 22)
            {
                Print("hidden");
                PopupContent timed = new PopupContent();
                timed.titleKey = "gone soon";
                timed.anchorMode = 0;
                timed.screenAnchor = 8;
                timed.autoHide = true;
                timed.autoHideTime = 0.3F;
                PopupPanel again = m_Pool.ShowPooled(timed, false);
                Console.WriteLine("popup: reused " + (again == m_Panel) + ", pool " + m_Pool.pool.Count);
            }
            else if (m_Frame > 22 && m_Frame <= 50 && !m_Panel.root.activeSelf)
            {
                Print("hid itself");
                m_Frame = 100;
            }
            else if (m_Frame == 101 || m_Frame == 110)
            {
                PopupContent next = new PopupContent();
                next.titleKey = m_Frame == 101 ? "first" : "second";
                next.anchorMode = 0;
                next.screenAnchor = 8;
                if (m_Frame == 110)
                    m_Pool.HideAll();
                PopupPanel shown = m_Pool.ShowPooled(next, false);
                if (m_Frame == 110)
                    Console.WriteLine("popup: freed and shown again " + (shown == m_Panel) + " " + m_Panel.shown);
            }
            else if (m_Frame == 120)
            {
                Print("still up");
            }
        }
    }
}
