using System;
using System.Collections.Generic;
using VeltoEngine;
using Object = VeltoEngine.Object;

namespace QueryScripts
{
    public interface IQueryTarget
    {
    }

    public class QueryBase : MonoBehaviour
    {
    }

    public class QueryDerived : QueryBase
    {
    }

    public class QueryWithInterface : MonoBehaviour, IQueryTarget
    {
    }

    // Named like an engine class: it still stands for a script behaviour.
    public class Camera : MonoBehaviour
    {
    }

    // A scriptable object named like an engine asset class.
    public class Texture : ScriptableObject
    {
    }

    // Counts its callbacks, so creation paths can be told apart.
    public class QueryAsset : ScriptableObject
    {
        public static int awakeCount;
        public static int enableCount;
        public int value = 7;

        void Awake()
        {
            awakeCount++;
        }

        void OnEnable()
        {
            enableCount++;
        }
    }

    [SingleInstanceComponent]
    public class SingleBase : MonoBehaviour
    {
    }

    public class SingleDerived : SingleBase
    {
    }

    public class LoneScript : MonoBehaviour
    {
    }

    public class LoneScriptVariant : LoneScript
    {
    }

    [RequiresComponents(typeof(LoneScript))]
    public class NeedsLoneScript : MonoBehaviour
    {
    }

    [RequiresComponents(typeof(VeltoEngine.Camera))]
    public class NeedsCamera : MonoBehaviour
    {
    }

    public abstract class AbstractScript : MonoBehaviour
    {
    }

    // Script-side checks driven by the native tests; each returns "ok" or what went wrong.
    public static class QueryDriver
    {
        public static List<QueryBase> NewList(int capacity)
        {
            return new List<QueryBase>(capacity);
        }

        public static string CreateAndQuery()
        {
            GameObject plain = new GameObject();
            if (plain.name != "New Game Object")
                return "name " + plain.name;
            if (plain.GetComponents(typeof(Component)).Length != 1)
                return "components " + plain.GetComponents(typeof(Component)).Length;
            GameObject made = new GameObject("Made", typeof(QueryDerived), typeof(QueryBase));
            QueryBase first = made.GetComponent<QueryBase>();
            if (!(first is QueryDerived))
                return "first is not the derived script";
            if (made.GetComponents<QueryBase>().Length != 2)
                return "typed array " + made.GetComponents<QueryBase>().Length;
            List<QueryBase> list = new List<QueryBase>(10);
            made.GetComponents<QueryBase>(list);
            if (list.Count != 2 || list[0] != first)
                return "list " + list.Count;
            if (made.GetComponent("QueryBase") == null)
                return "by name";
            Object.DestroyImmediate(plain);
            if (plain != null)
                return "destroyed object is not null";
            Object.DestroyImmediate(made);
            return "ok";
        }

        public static string ScriptableObjects()
        {
            QueryAsset byType = ScriptableObject.CreateInstance<QueryAsset>();
            if (byType == null || byType.value != 7)
                return "by type";
            QueryAsset byName = (QueryAsset)ScriptableObject.CreateInstance("QueryAsset");
            if (byName == null)
                return "by name";
            QueryAsset byNew = new QueryAsset();
            if (byNew == null || byNew.GetInstanceID() == 0)
                return "by new";
            Object[] found = Object.FindObjectsOfType(typeof(QueryAsset));
            if (found.Length != 3)
                return "found " + found.Length;
            Object.DestroyImmediate(byType);
            Object.DestroyImmediate(byName);
            Object.DestroyImmediate(byNew);
            return "ok";
        }

        public static string NullListRaises()
        {
            GameObject gameObject = new GameObject();
            try
            {
                gameObject.GetComponents<QueryBase>(null);
                return "no exception";
            }
            catch (ArgumentException e)
            {
                return e.Message;
            }
            finally
            {
                Object.DestroyImmediate(gameObject);
            }
        }

        public static string NullTypeRaises()
        {
            GameObject gameObject = new GameObject();
            try
            {
                gameObject.GetComponent((Type)null);
                return "no exception";
            }
            catch (ArgumentException e)
            {
                return e.Message;
            }
            finally
            {
                Object.DestroyImmediate(gameObject);
            }
        }
    }
}
