using System;
using VeltoEngine;

namespace TweenSceneScripts
{
    // Starts the tweens a newcomer would try and prints what they do each frame: the ids, the
    // cube's x, and a line for each completion. At reloadAtFrame it loads the level again; the
    // cube and this object survive the load, the "doomed" object with a delayed tween does not.
    public class TweenDemo : MonoBehaviour
    {
        static TweenDemo s_First;
        static int s_HolderId;
        public int reloadAtFrame = 30;
        GameObject m_Cube;

        void Start()
        {
            if (s_First != null)
            {
                GameObject holder = TweenEngine.GetHolderObject();
                Console.WriteLine("level loaded: same holder " + (holder.GetInstanceID() == s_HolderId) + " engines " +
                                  holder.GetComponents(typeof(TweenEngine)).Length + " flags " + (int)holder.hideFlags);
                Destroy(gameObject);
                return;
            }
            s_First = this;
            DontDestroyOnLoad(gameObject);
            m_Cube = new GameObject("cube");
            DontDestroyOnLoad(m_Cube);

            TweenDescriptor move = TweenEngine.MoveToX(m_Cube, 10F, 1F).SetEase(2).SetOnDone(() => Console.WriteLine("done"));
            Console.WriteLine("move id: " + move.Id());
            TweenDescriptor scale = TweenEngine.ScaleTo(m_Cube, new Vector3(2F, 2F, 2F), 0.5F).SetLoopPingPong().SetLoopCount(3)
                                        .SetOnDone(() => Console.WriteLine("scale done: " + m_Cube.transform.localScale.x.ToString("R")));
            Console.WriteLine("scale id: " + scale.Id());
            TweenDescriptor call = TweenEngine.CallAfter(0.5F, () => Console.WriteLine("called after: frame " + Time.frameCount));
            Console.WriteLine("call id: " + call.Id());
            int option = TweenEngine.Move(gameObject, new Vector3(0F, 5F, 0F), 1F,
                                          new object[] {TweenConstants.EaseKey, TweenEase.QuadInOut,
                                                        TweenConstants.CompletionKey, "OptionMoveDone"});
            Console.WriteLine("option id: " + option);
            GameObject doomed = new GameObject("doomed");
            TweenEngine.MoveToY(doomed, 1F, 1F).SetDelay(1F).SetOnDone(() => Console.WriteLine("doomed done"));

            GameObject engineHolder = TweenEngine.GetHolderObject();
            s_HolderId = engineHolder.GetInstanceID();
            Console.WriteLine("holder: " + engineHolder.name + " flags " + (int)engineHolder.hideFlags);
        }

        void OptionMoveDone()
        {
            Console.WriteLine("option move done: y " + transform.position.y.ToString("R"));
        }

        void Update()
        {
            if (s_First != this)
                return;
            Console.WriteLine("x: " + Time.frameCount + " " + m_Cube.transform.position.x.ToString("R"));
            if (Time.frameCount == reloadAtFrame)
                Application.LoadLevel(0);
        }
    }
}
