using System;
using VeltoEngine;

namespace InputScripts
{
    // Prints what it reads each frame, as
    // "input: <update> touches <count> [<phase> <x> <y>] axis <Horizontal> keydown <d> events <queued>
    // backspaces <queued BackSpace presses> past <message> accel <x> <y> <z> scroll <x> <y> [touchdt
    // <deltaTime of touch 0>]". The queued events are taken.
    public class InputProbe : MonoBehaviour
    {
        int m_Update;

        void Update()
        {
            ++m_Update;
            string line = "input: " + m_Update + " touches " + Input.touchCount;
            if (Input.touchCount > 0)
            {
                Touch touch = Input.GetTouch(0);
                line += " " + (int)touch.phase + " " + touch.position.x + " " + touch.position.y;
            }
            line += " axis " + Input.GetAxis("Horizontal").ToString("0.000") + " keydown " +
                    (Input.GetKeyDown("d") ? 1 : 0) + " events " + Event.GetEventCount();
            int backspaces = 0;
            for (Event queued = new Event(); Event.PopEvent(queued);)
                backspaces += queued.type == EventType.KeyDown && queued.keyCode == KeyCode.Backspace ? 1 : 0;
            line += " backspaces " + backspaces;
            try
            {
                Input.GetTouch(Input.touchCount);
            }
            catch (Exception exception)
            {
                line += " past " + exception.Message;
            }
            Vector3 acceleration = Input.acceleration;
            line += " accel " + acceleration.x + " " + acceleration.y + " " + acceleration.z;
            Vector3 scroll = Input.mouseScrollDelta;
            line += " scroll " + scroll.x + " " + scroll.y;
            if (Input.touchCount > 0)
                line += " touchdt " + Input.GetTouch(0).deltaTime.ToString("R");
            Console.WriteLine(line);
        }
    }
}
