using System.Collections.Generic;
using ScriptChecks;
using VeltoEngine;
using Object = VeltoEngine.Object;

namespace GameChecks
{
    public static class BootstrapChecks
    {
        private static readonly List<GameObject> s_Made = new List<GameObject>();

        private static GameObject Made(string name)
        {
            GameObject holder = new GameObject(name);
            s_Made.Add(holder);
            return holder;
        }

        // The bootstrap wakes when its object is activated, after its prefab is set.
        private static GameObject Bootstrap(GameObject prefab)
        {
            GameObject holder = Made("bootstrap");
            holder.SetActive(false);
            holder.AddComponentOfType<ManagerBootstrap>().rootPrefab = prefab;
            holder.SetActive(true);
            return holder;
        }

        public static void Bootstrap(CheckTable table)
        {
            GameObject prefab = Made("root template");
            prefab.SetActive(false);
            prefab.AddComponentOfType<ManagersRoot>();

            Bootstrap(prefab);
            // The template is inactive, so its copy is too: look among all objects.
            GameObject made = null;
            foreach (Object found in Resources.FindObjectsOfTypeAll(typeof(ManagersRoot)))
            {
                GameObject holder = ((ManagersRoot)found).gameObject;
                if (holder.name == ManagerBootstrap.RootName)
                    made = holder;
            }
            table.Bool("with no root the bootstrap makes one", made != null, true);
            ManagersRoot root = made != null ? made.GetComponent<ManagersRoot>() : null;
            table.Bool("which does not log at start", root != null && !root.logStart, true);
            if (made == null)
                return;
            s_Made.Add(made);
            made.SetActive(true);
            GameObject services = Made("Services");
            root.AttachNow();
            table.Bool("a named object joins the root", services.transform.parent == made.transform, true);
            table.Bool("missing names are skipped", GameObject.Find("EventSystem") == null, true);

            Bootstrap(prefab);
            table.Int("a scene with a root keeps it and gets no other",
                      Object.FindObjectsOfType(typeof(ManagersRoot)).Length, 1);
            root.Start();
            ManagersRoot placed = Made("placed").AddComponentOfType<ManagersRoot>();
            table.Bool("a hand-placed root logs at start", placed.logStart, true);
            placed.Start();

            foreach (GameObject holder in s_Made)
            {
                if (holder != null)
                    Object.DestroyImmediate(holder);
            }
            s_Made.Clear();
        }
    }
}
