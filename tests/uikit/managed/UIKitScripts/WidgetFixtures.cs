using System.Collections.Generic;
using VeltoEngine;

namespace UIKitScripts
{
    // Counts its anchor passes.
    public class CountingWidget : UIWidget
    {
        public int anchorPasses;

        protected override void ApplyAnchors()
        {
            anchorPasses++;
            base.ApplyAnchors();
        }
    }

    // Objects a check group made, destroyed at once when it ends.
    public static class UIScene
    {
        private static readonly List<GameObject> made = new List<GameObject>();
        private static Shader quadShader;

        public static GameObject Object(string name, GameObject parent)
        {
            GameObject go = new GameObject(name);
            if (parent)
                go.transform.parent = parent.transform;
            else
                made.Add(go);
            return go;
        }

        public static UIPanel Panel(string name, int depth)
        {
            GameObject go = Object(name, null);
            UIPanel panel = go.AddComponentOfType<UIPanel>();
            panel.depth = depth;
            panel.Start();
            return panel;
        }

        public static T Widget<T>(UIPanel panel, string name, int depth) where T : UIWidget
        {
            GameObject go = Object(name, panel.gameObject);
            T w = go.AddComponentOfType<T>();
            w.depth = depth;
            w.Start();
            return w;
        }

        public static QuadWidget Quad(UIPanel panel, string name, int depth, Material look)
        {
            GameObject go = Object(name, panel.gameObject);
            QuadWidget w = go.AddComponentOfType<QuadWidget>();
            w.look = look;
            w.depth = depth;
            w.Start();
            return w;
        }

        public static Material Look(string name)
        {
            if (!quadShader)
            {
                Material first = new Material("Shader \"Test/UIKit Quad\" { SubShader { Pass { Color (1,1,1,1) } } }");
                quadShader = first.shader;
                first.name = name;
                return first;
            }
            Material m = new Material(quadShader);
            m.name = name;
            return m;
        }

        // An object made elsewhere, destroyed with the group's own.
        public static void Adopt(GameObject go)
        {
            made.Add(go);
        }

        public static void Clear()
        {
            for (int i = made.Count - 1; i >= 0; i--)
            {
                if (made[i])
                    VeltoEngine.Object.DestroyImmediate(made[i]);
            }
            made.Clear();
            UIDrawBatch.DestroyAll();
            UIPanel.activePanels.ResetCount();
        }
    }
}
