using System;
using System.Collections;
using VeltoEngine;
using Hash = HashTweenComponent;

namespace TweenSceneScripts
{
    // Transform tweens as the game uses them, printed at fixed frames: a cube along a three-point
    // path facing its way, a sphere scaled by 2, a kinematic box moved through its rigid body, the
    // camera shake (stop, identity, rotation shake), a one-point path that is refused, and a tween
    // paused after 1 s of its 2 s delay and resumed half a second later.
    public class HashTransformDemo : MonoBehaviour
    {
        GameObject m_Cube;
        GameObject m_Sphere;
        GameObject m_Box;
        GameObject m_View;
        GameObject m_Waiter;
        int m_WaiterStart = -1;

        void Start()
        {
            Time.captureFramerate = 60;
            m_View = new GameObject("view");
            m_View.transform.position = new Vector3(0F, 0F, -10F);
            Camera camera = m_View.AddComponentOfType<Camera>();
            camera.clearFlags = CameraClearFlags.SolidColor;
            camera.backgroundColor = new Color(0F, 0F, 0.5F, 1F);
            GameObject lamp = new GameObject("lamp");
            lamp.AddComponentOfType<Light>().type = LightType.Directional;

            m_Cube = GameObject.CreatePrimitive(PrimitiveType.Cube);
            m_Cube.transform.position = new Vector3(-3F, 0F, 0F);
            Vector3[] path = { new Vector3(-3F, 0F, 0F), new Vector3(0F, 2F, 0F), new Vector3(3F, 0F, 0F) };
            Hash.AnimatePositionTo(m_Cube, Hash.MakeOptions("path", path, "facepath", true, "time", 1F, "ease", "linear"));

            m_Sphere = GameObject.CreatePrimitive(PrimitiveType.Sphere);
            m_Sphere.transform.position = new Vector3(0F, -2.5F, 0F);
            Hash.AnimateScaleBy(m_Sphere, new Vector3(2F, 2F, 2F), 1F);

            m_Box = GameObject.CreatePrimitive(PrimitiveType.Cube);
            m_Box.transform.position = new Vector3(-4F, 3F, 0F);
            Rigidbody body = m_Box.AddComponentOfType<Rigidbody>();
            body.isKinematic = true;
            Hash.AnimatePositionTo(m_Box, Hash.MakeOptions("position", new Vector3(4F, 3F, 0F), "time", 1F, "ease", "linear"));

            Hash.StopTweens(m_View);
            m_View.transform.rotation = Quaternion.identity;
            Hash.AnimateRotationShake(m_View, Hash.MakeOptions("amount", new Vector3(0.6F, 0.6F, 0.6F), "time", 0.4F, "local", true));

            Hash.AnimatePositionTo(new GameObject("lone"), Hash.MakeOptions("path", new Vector3[] { Vector3.one }));

            m_Waiter = new GameObject("waiter");
            Hash.AnimatePositionBy(m_Waiter, Hash.MakeOptions("amount", new Vector3(1F, 0F, 0F), "delay", 2F, "time", 0.5F));
            Console.WriteLine("launched: " + Hash.CountTweens());
        }

        static string Show(Vector3 v)
        {
            return "(" + v.x.ToString("F3") + ", " + v.y.ToString("F3") + ", " + v.z.ToString("F3") + ")";
        }

        void Update()
        {
            int frame = Time.frameCount;
            if (frame == 60)
                Hash.PauseTweens(m_Waiter);
            if (frame == 90)
                Hash.ResumeTweens(m_Waiter);
            if (m_WaiterStart < 0 && m_Waiter.transform.position.x > 0F)
            {
                m_WaiterStart = frame;
                Console.WriteLine("waiter moves: " + frame);
            }
            if (frame == 1 || frame == 15 || frame == 30 || frame == 45 || frame == 90 || frame == 200)
            {
                Console.WriteLine("at " + frame + ": cube " + Show(m_Cube.transform.position) + " sphere " +
                                  Show(m_Sphere.transform.localScale) + " box " + Show(m_Box.transform.position) + " view " +
                                  Show(m_View.transform.eulerAngles) + " count " + Hash.CountTweens());
            }
            if (frame == 30)
                Console.WriteLine("cube yaw: " + m_Cube.transform.eulerAngles.y.ToString("F1"));
        }
    }
}
