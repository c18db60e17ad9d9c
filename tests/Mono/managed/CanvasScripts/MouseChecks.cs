using System;
using System.Collections.Generic;
using System.Reflection;
using ScriptChecks;
using VeltoEngine;

namespace CanvasScripts
{
    // Which object each channel of the mouse dispatch finds, read from its last hits after one
    // dispatch with the pointer at the screen centre (the test sets the pointer and the screen).
    // Cameras: orthographic, 10 units high, at z = -10; the 2D box "A" (2 x 2) sits at the origin.
    public static class MouseChecks
    {
        private static readonly Type s_Dispatch = typeof(GameObject).Assembly.GetType("VeltoEngine.SendMouseEvents");

        public static string[] Run(string group)
        {
            CheckTable table = new CheckTable(group);
            List<GameObject> made = new List<GameObject>();
            try
            {
                switch (group)
                {
                    case "RenderTextureCamera": RenderTextureCamera(table, made); break;
                    case "EventMask": EventMask(table, made); break;
                    case "ClearFlags": ClearFlags(table, made); break;
                    default: throw new ArgumentException("no such group: " + group);
                }
            }
            finally
            {
                foreach (GameObject go in made)
                    VeltoEngine.Object.DestroyImmediate(go);
                Dispatch(0, 1);
            }
            return table.Rows;
        }

        private static void Dispatch(int mouseUsed, int skipRenderTextureCameras)
        {
            s_Dispatch.GetMethod("DoSendMouseEvents", BindingFlags.NonPublic | BindingFlags.Static)
                .Invoke(null, new object[] {mouseUsed, skipRenderTextureCameras});
        }

        // The name of channel i's last hit, "-" when none.
        private static string LastHit(int channel)
        {
            Array hits = (Array)s_Dispatch.GetField("s_LastHit", BindingFlags.NonPublic | BindingFlags.Static).GetValue(null);
            object hit = hits.GetValue(channel);
            GameObject target = (GameObject)hit.GetType().GetField("target").GetValue(hit);
            return target ? target.name : "-";
        }

        private static void Name(CheckTable table, string name, string actual, string expected)
        {
            table.Bool(name + ": " + actual + " (expected " + expected + ")", actual == expected, true);
        }

        private static Camera MakeCamera(List<GameObject> made, string name, float depth, float x)
        {
            GameObject go = new GameObject(name, typeof(Camera));
            made.Add(go);
            go.transform.position = new Vector3(x, 0F, -10F);
            Camera camera = go.GetComponent<Camera>();
            camera.orthographic = true;
            camera.orthographicSize = 5F;
            camera.depth = depth;
            camera.clearFlags = CameraClearFlags.SolidColor;
            return camera;
        }

        private static void MakeBox(List<GameObject> made, string name, float x, float size)
        {
            GameObject go = new GameObject(name, typeof(BoxCollider2D));
            made.Add(go);
            go.transform.position = new Vector3(x, 0F, 0F);
            go.GetComponent<BoxCollider2D>().size = new Vector2(size, size);
        }

        // A later camera that renders into a texture would see B; the host's skip flag ignores it.
        private static void RenderTextureCamera(CheckTable table, List<GameObject> made)
        {
            MakeBox(made, "A", 0F, 2F);
            MakeBox(made, "B", 20F, 6F);
            MakeCamera(made, "main", 0F, 0F);
            Camera offscreen = MakeCamera(made, "offscreen", 1F, 20F);
            // Large enough to hold the pointer: a camera's pixel rectangle is its target's.
            offscreen.targetTexture = new RenderTexture(1024, 2048, 0, RenderTextureFormat.ARGB32);
            Dispatch(0, 1);
            Name(table, "render-texture camera skipped", LastHit(2), "A");
            Dispatch(0, 0);
            Name(table, "render-texture camera used without the flag", LastHit(2), "B");
            Dispatch(1, 1);
            Name(table, "mouse used by the GUI: no hit", LastHit(2), "-");
            RenderTexture texture = offscreen.targetTexture;
            offscreen.targetTexture = null;
            VeltoEngine.Object.DestroyImmediate(texture);
        }

        private static List<GameObject> s_GUIScene = new List<GameObject>();

        // The GUI layer's hit test sees the elements of its last drawing: the test draws the
        // returned camera's layer once between this and the "EventMask" group.
        public static Camera BuildEventMaskScene()
        {
            MakeBox(s_GUIScene, "A", 0F, 2F);
            Camera camera = MakeCamera(s_GUIScene, "main", 0F, 0F);
            camera.gameObject.AddComponentOfType(typeof(GUILayer));
            GameObject element = new GameObject("element", typeof(GUITexture));
            s_GUIScene.Add(element);
            element.transform.position = new Vector3(0.5F, 0.5F, 0F);
            return camera;
        }

        // Event mask 0 stops the ray casts but not the GUI layer.
        private static void EventMask(CheckTable table, List<GameObject> made)
        {
            made.AddRange(s_GUIScene);
            s_GUIScene.Clear();
            Camera camera = made[1].GetComponent<Camera>();
            Dispatch(0, 1);
            Name(table, "GUI element", LastHit(0), "element");
            Name(table, "2D box", LastHit(2), "A");
            camera.eventMask = 0;
            Dispatch(0, 1);
            Name(table, "event mask 0: GUI element still hit", LastHit(0), "element");
            Name(table, "event mask 0: no 2D hit", LastHit(2), "-");
        }

        // A later camera over nothing keeps the earlier camera's hit unless it clears its background.
        private static void ClearFlags(CheckTable table, List<GameObject> made)
        {
            MakeBox(made, "A", 0F, 2F);
            MakeCamera(made, "main", 0F, 0F);
            Camera overlay = MakeCamera(made, "overlay", 1F, 50F);
            overlay.clearFlags = CameraClearFlags.Depth;
            Dispatch(0, 1);
            Name(table, "depth-only camera keeps the hit", LastHit(2), "A");
            overlay.clearFlags = CameraClearFlags.SolidColor;
            Dispatch(0, 1);
            Name(table, "solid-colour camera clears it", LastHit(2), "-");
        }
    }
}
