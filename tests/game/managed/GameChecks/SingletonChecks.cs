using VeltoEngine;
using Object = VeltoEngine.Object;
using ScriptChecks;

namespace GameChecks
{
    public class Keeper : PersistentSingleton<Keeper>
    {
    }

    public class Board : SceneSingleton<Board>
    {
    }

    // Its own start-up hides the base's, as several of the game's managers' do.
    public class Shelf : SceneSingleton<Shelf>
    {
        public int awakeCalls;

        private void Awake()
        {
            awakeCalls += 1;
        }
    }

    public class KitController : SingletonBehaviour<KitController>
    {
        public int readyCalls;

        private void OnSingletonReady()
        {
            readyCalls += 1;
        }
    }

    // Lives beside the controller without ever being the singleton.
    public class SubController : KitController
    {
        public override bool IsSingletonCandidate
        {
            get { return false; }
        }
    }

    public static class SingletonChecks
    {
        private static int Live<T>() where T : Object
        {
            int count = 0;
            foreach (Object found in Resources.FindObjectsOfTypeAll(typeof(T)))
            {
                if (found != null)
                    count++;
            }
            return count;
        }

        public static void Persistent(CheckTable table)
        {
            int objects = Live<GameObject>();
            table.Bool("InstanceIfExists with none: null", Keeper.InstanceIfExists == null, true);
            table.Int("and nothing is made", Live<GameObject>(), objects);

            Keeper made = Keeper.Instance;
            table.Bool("Instance with none makes one", made != null, true);
            table.Int("exactly one object more", Live<GameObject>(), objects + 1);
            table.Int("carrying one keeper", Live<Keeper>(), 1);
            table.Int("hidden, not saved, not editable", (int)made.gameObject.hideFlags, 13);
            table.Equal("named", made.gameObject.name, "Persistent singleton");
            table.Bool("a second read returns it", (object)Keeper.Instance == (object)made, true);
            table.Bool("InstanceIfExists returns it", (object)Keeper.InstanceIfExists == (object)made, true);

            // A later copy reports itself and goes at the end of the frame; the first stays.
            GameObject copy = new GameObject("second keeper");
            copy.AddComponentOfType<Keeper>();
            table.Bool("the duplicate leaves the instance", (object)Keeper.Instance == (object)made, true);
            Object.DestroyImmediate(copy);

            Object.DestroyImmediate(made.gameObject);
            Keeper next = new GameObject("next keeper").AddComponentOfType<Keeper>();
            table.Bool("after the instance is gone the next copy takes over", (object)Keeper.Instance == (object)next, true);
            Object.DestroyImmediate(next.gameObject);
        }

        public static void Scene(CheckTable table)
        {
            int objects = Live<GameObject>();
            table.Bool("Instance with none: null", Board.Instance == null, true);
            table.Int("nothing is made", Live<GameObject>(), objects);
            Board board = new GameObject("board").AddComponentOfType<Board>();
            table.Bool("the scene's board is found", (object)Board.Instance == (object)board, true);
            Object.DestroyImmediate(board.gameObject);
            table.Bool("a destroyed board reads as null", Board.Instance == null, true);
            Board written = new GameObject("written").AddComponentOfType<Board>();
            Board.Instance = null;
            table.Bool("after a write of null the next read searches", (object)Board.Instance == (object)written, true);
            Object.DestroyImmediate(written.gameObject);

            // A T asleep when a read found none, or made since, is found once it is in the scene,
            // whether its start-up runs then, is its own or ran before.
            GameObject asleep = new GameObject("asleep board");
            asleep.SetActive(false);
            Board sleeper = asleep.AddComponentOfType<Board>();
            table.Bool("a board on an inactive object is not found", Board.Instance == null, true);
            asleep.SetActive(true);
            table.Bool("once active it is found", (object)Board.Instance == (object)sleeper, true);
            asleep.SetActive(false);
            Board.Instance = null;
            table.Bool("put to sleep again it is not found", Board.Instance == null, true);
            table.Bool("nor on a second read", Board.Instance == null, true);
            asleep.SetActive(true);
            table.Bool("woken again, with no start-up, it is found", (object)Board.Instance == (object)sleeper, true);
            Object.DestroyImmediate(asleep);

            // The same for a game manager with an OnEnable of its own.
            GameObject hintObject = new GameObject("first run hint");
            FirstRunHint hint = hintObject.AddComponentOfType<FirstRunHint>();
            table.Bool("a manager with its own OnEnable is found", (object)FirstRunHint.Instance == (object)hint, true);
            hintObject.SetActive(false);
            FirstRunHint.Instance = null;
            table.Bool("asleep it is not found", FirstRunHint.Instance == null, true);
            hintObject.SetActive(true);
            table.Bool("woken again it is found", (object)FirstRunHint.Instance == (object)hint, true);
            Object.DestroyImmediate(hintObject);

            for (int round = 0; round < 10; round++)
            {
                table.Bool("no shelf: none", Shelf.Instance == null, true);
                GameObject hidden = new GameObject("hidden shelf");
                hidden.SetActive(false);
                Shelf shelf = hidden.AddComponentOfType<Shelf>();
                table.Bool("a shelf on an inactive object is not found", Shelf.Instance == null, true);
                hidden.SetActive(true);
                table.Int("its own start-up ran", shelf.awakeCalls, 1);
                table.Bool("a shelf with its own start-up is found once active", (object)Shelf.Instance == (object)shelf,
                           true);
                Object.DestroyImmediate(hidden);
            }
            table.Bool("a destroyed shelf reads as null", Shelf.Instance == null, true);
            Shelf made = new GameObject("made shelf").AddComponentOfType<Shelf>();
            table.Bool("a shelf made after a read found none is found", (object)Shelf.Instance == (object)made, true);
            Object.DestroyImmediate(made.gameObject);
        }

        // The host counts the errors: one for the reporting access with no controller, one for the
        // second candidate, one for the template without the class.
        public static void Kit(CheckTable table)
        {
            table.Bool("InstanceIfExists with no controller", KitController.InstanceIfExists == null, true);
            table.Bool("Instance with no controller", KitController.Instance == null, true);

            GameObject sub = new GameObject("sub");
            sub.AddComponentOfType<SubController>();
            table.Bool("a non-candidate is never the instance", KitController.InstanceIfExists == null, true);
            table.Int("and does not count as awake", SingletonState<KitController>.awakeCount, 0);

            KitController first = new GameObject("kit").AddComponentOfType<KitController>();
            table.Bool("the awoken candidate is the instance", (object)KitController.Instance == (object)first, true);
            table.Int("announced once", first.readyCalls, 1);
            KitController second = new GameObject("kit 2").AddComponentOfType<KitController>();
            table.Bool("a second candidate leaves the first", (object)KitController.Instance == (object)first, true);
            table.Int("and is not announced", second.readyCalls, 0);

            Object.DestroyImmediate(second.gameObject);
            table.Bool("one candidate left: still the instance", (object)KitController.Instance == (object)first, true);
            Object.DestroyImmediate(first.gameObject);
            table.Int("no candidate awake", SingletonState<KitController>.awakeCount, 0);
            table.Bool("the announcement is reset", SingletonState<KitController>.announced, false);
            table.Bool("the state lets go of the instance", (object)SingletonState<KitController>.instance == null,
                       true);

            Object.DestroyImmediate(sub);
            GameObject template = new GameObject("kit template");
            KitController.SetAutoCreateTemplate(template);
            table.Bool("a template without the class gives none", KitController.Instance == null, true);
            int copies = 0;
            foreach (GameObject found in Object.FindObjectsOfType<GameObject>())
            {
                if (found.name == "kit template")
                    copies++;
            }
            table.Int("the copy carries the template's name", copies, 2);
            KitController.SetAutoCreateTemplate(null);
            foreach (GameObject found in Object.FindObjectsOfType<GameObject>())
            {
                if (found.name == "kit template")
                    Object.DestroyImmediate(found);
            }
        }
    }
}
