using System.Runtime.CompilerServices;

namespace VeltoEngine
{
    // Mouse messages to the game objects under the pointer (on the device the shell presents a
    // touch as the mouse). The host calls DoSendMouseEvents once a frame. Three independent
    // channels find the object under the pointer: 0 the screen-space GUI elements of the cameras'
    // GUI layers, 1 the 3D physics scene, 2 the 2D physics scene. Each channel compares this
    // frame's hit with the previous frame's (hover: enter, over, exit) and with the hit where the
    // current press of button 0 began (down, drag, up, up-as-button).
    internal class SendMouseEvents
    {
        private struct HitInfo
        {
            public GameObject target;
            public Camera camera;

            // Both are live engine objects.
            public bool IsSet()
            {
                return target && camera;
            }

            public void Clear()
            {
                target = null;
                camera = null;
            }

            public static bool Same(HitInfo a, HitInfo b)
            {
                return a.target == b.target && a.camera == b.camera;
            }

            public void Send(string message)
            {
                target.SendMessage(message, null, SendMessageOptions.DontRequireReceiver);
            }
        }

        // The layer of bit value 4 never receives mouse events.
        private const int kIgnoreRaycastLayerBit = 4;

        private static HitInfo[] s_LastHit;
        private static HitInfo[] s_MouseDownHit;
        private static HitInfo[] s_CurrentHit;
        private static Camera[] s_Cameras;
        // The 2D query's one result, reused every frame.
        private static RaycastHit2D[] s_Hits2D;

        static SendMouseEvents()
        {
            s_LastHit = new HitInfo[3];
            s_MouseDownHit = new HitInfo[3];
            s_CurrentHit = new HitInfo[3];
            s_Hits2D = new RaycastHit2D[1];
        }

        private static void DoSendMouseEvents(int mouseUsed, int skipRTCameras)
        {
            Vector3 mousePosition = Input.mousePosition;
            int cameraCount = Camera.allCamerasCount;
            if (s_Cameras == null || s_Cameras.Length != cameraCount)
                s_Cameras = new Camera[cameraCount];
            Camera.GetAllCameras(s_Cameras);
            for (int i = 0; i < 3; i++)
                s_CurrentHit[i].Clear();

            if (mouseUsed == 0)
            {
                for (int i = 0; i < s_Cameras.Length; i++)
                    HitTestCamera(s_Cameras[i], mousePosition, skipRTCameras != 0);
            }
            for (int i = 0; i < 3; i++)
                SendEvents(i, s_CurrentHit[i]);
        }

        // Later cameras override the hits of earlier ones.
        private static void HitTestCamera(Camera camera, Vector3 mousePosition, bool skipRTCameras)
        {
            if (camera == null)
                return;
            if (skipRTCameras && camera.targetTexture != null)
                return;
            if (!camera.pixelRect.Contains(mousePosition))
                return;

            GUILayer layer = camera.GetComponent<GUILayer>();
            if (layer)
            {
                GUIElement element = layer.HitTest(mousePosition);
                if (element)
                {
                    s_CurrentHit[0].target = element.gameObject;
                    s_CurrentHit[0].camera = camera;
                }
                else
                    s_CurrentHit[0].Clear();
            }

            if (camera.eventMask == 0)
                return;

            Ray ray = camera.ScreenPointToRay(mousePosition);
            float z = ray.direction.z;
            float distance = Mathf.NearlyEqual(0F, z) ? float.PositiveInfinity
                                                      : Mathf.Abs((camera.farClipPlane - camera.nearClipPlane) / z);
            int layerMask = camera.cullingMask & camera.eventMask & ~kIgnoreRaycastLayerBit;
            bool clearsBackground = camera.clearFlags == CameraClearFlags.Skybox ||
                                    camera.clearFlags == CameraClearFlags.SolidColor;

            GameObject target3D = INTERNAL_CALL_RaycastTarget(ref ray, distance + 1F, layerMask);
            if (target3D)
            {
                s_CurrentHit[1].target = target3D;
                s_CurrentHit[1].camera = camera;
            }
            else if (clearsBackground)
                s_CurrentHit[1].Clear();

            if (Physics2D.GetRayIntersectionNonAlloc(ray, s_Hits2D, distance, layerMask) == 1)
            {
                Collider2D collider = s_Hits2D[0].collider;
                Rigidbody2D body = collider.attachedRigidbody;
                s_CurrentHit[2].target = body ? body.gameObject : collider.gameObject;
                s_CurrentHit[2].camera = camera;
            }
            else if (clearsBackground)
                s_CurrentHit[2].Clear();
        }

        private static void SendEvents(int i, HitInfo hit)
        {
            bool pressed = Input.GetMouseButtonDown(0);
            bool held = Input.GetMouseButton(0);
            if (pressed)
            {
                if (hit.IsSet())
                {
                    s_MouseDownHit[i] = hit;
                    s_MouseDownHit[i].Send("OnMouseDown");
                }
            }
            else if (!held)
            {
                if (s_MouseDownHit[i].IsSet())
                {
                    if (HitInfo.Same(hit, s_MouseDownHit[i]))
                        s_MouseDownHit[i].Send("OnMouseUpAsButton");
                    s_MouseDownHit[i].Send("OnMouseUp");
                    s_MouseDownHit[i].Clear();
                }
            }
            else if (s_MouseDownHit[i].IsSet())
                s_MouseDownHit[i].Send("OnMouseDrag");

            if (HitInfo.Same(hit, s_LastHit[i]))
            {
                if (hit.IsSet())
                    hit.Send("OnMouseOver");
            }
            else
            {
                if (s_LastHit[i].IsSet())
                    s_LastHit[i].Send("OnMouseExit");
                if (hit.IsSet())
                {
                    hit.Send("OnMouseEnter");
                    hit.Send("OnMouseOver");
                }
            }
            s_LastHit[i] = hit;
        }

        // The game object of the closest 3D hit (the hit collider's rigid body, else the collider)
        // within distance on the layers of the mask; null without a hit or without 3D physics.
        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern GameObject INTERNAL_CALL_RaycastTarget(ref Ray ray, float distance, int layerMask);
    }
}
