using VeltoEngine;

namespace UIKitBench
{
    // Mouse clicks through the UI camera's pointer machine (press, a 2-pixel move, release: press,
    // release, hover, click and double click go out) against the same five messages sent straight
    // to the object. The benchmark host adds no script components, so the camera is a bare instance
    // and the button an object without receivers.
    public static class Pointers
    {
        private static UICamera camera;
        private static GameObject target;

        public static bool Setup()
        {
            if ((object)camera == null)
            {
                camera = new UICamera();
                target = new GameObject("bench button");
            }
            return (object)camera != null && target;
        }

        public static int MachineCycles(int cycles)
        {
            UICamera.MouseOrTouch m = UICamera.mouseButtons[0];
            m.target = target;
            m.previousTarget = target;
            UICamera.rayHitObject = target;
            for (int i = 0; i < cycles; i++)
            {
                UICamera.inputScheme = UIInputScheme.Mouse;
                m.delta = Vector2.zero;
                camera.HandleMouseButton(0, true, false);
                UICamera.inputScheme = UIInputScheme.Mouse;
                m.delta = new Vector2(2F, 0F);
                camera.HandleMouseButton(0, false, false);
                m.delta = Vector2.zero;
                camera.HandleMouseButton(0, false, true);
            }
            UICamera.currentPointer = null;
            return cycles;
        }

        public static int DirectSends(int cycles)
        {
            SendMessageOptions any = SendMessageOptions.DontRequireReceiver;
            for (int i = 0; i < cycles; i++)
            {
                target.SendMessage(UIKitConstants.PressNotification, true, any);
                target.SendMessage(UIKitConstants.PressNotification, false, any);
                target.SendMessage(UIKitConstants.HoverNotification, true, any);
                target.SendMessage(UIKitConstants.ClickNotification, null, any);
                target.SendMessage(UIKitConstants.DoubleClickNotification, null, any);
            }
            return cycles;
        }
    }
}
