using System;
using System.Collections.Generic;
using System.Reflection;
using VeltoEngine;
using Object = VeltoEngine.Object;

// Marks a template whose copies are kept in a pool: released copies are deactivated, not destroyed,
// and get the awake, start and destroy messages again on every hand-out and release.
public class PooledObject : MonoBehaviour
{
    internal const string RealDestroyMethod = "OnPoolDestroy";

    [NonSerialized] public PrefabPool pool;
    public int poolCapacity = 10;
    public int preloadCount;
    public bool keepAcrossScenes;
    public bool resendLifecycleMessages = true;
    public bool sendPoolMessages;
    [NonSerialized] public bool inPool;
    [NonSerialized] public bool createdByPool;
    [NonSerialized] public bool simulatedDestroy;
    [NonSerialized] public bool preloaded;
    [NonSerialized] public bool startSeen;
    [NonSerialized] public int serialNumber;
    [NonSerialized] public int useCount;

    public int ReturnAllOfItsKind()
    {
        return pool != null ? pool.ReturnAll() : 0;
    }

    public PooledObject[] GetAllOfItsKind(bool includeInactive)
    {
        return pool != null ? pool.GetInstances(includeInactive) : null;
    }

    private void Start()
    {
        startSeen = true;
    }

    private void OnDestroy()
    {
        if (!simulatedDestroy)
        {
            if (pool != null)
                pool.Remove(this);
            InvokeRealDestroy(gameObject, true);
        }
        simulatedDestroy = false;
    }

    private static void InvokeRealDestroy(GameObject target, bool top)
    {
        if (!top && target.GetComponent<PooledObject>() != null)
            return;
        foreach (MonoBehaviour behaviour in target.GetComponents<MonoBehaviour>())
        {
            if (behaviour == null)
                continue;
            MethodInfo method = behaviour.GetType().GetMethod(RealDestroyMethod,
                BindingFlags.Instance | BindingFlags.NonPublic, null, Type.EmptyTypes, null);
            if (method != null)
                method.Invoke(behaviour, null);
        }
        Transform parent = target.transform;
        for (int i = 0; i < parent.childCount; i++)
            InvokeRealDestroy(parent.GetChild(i).gameObject, false);
    }
}

// Holds a component of a pooled instance and answers none once that instance has been recycled.
public class PooledReference<T> where T : Component
{
    internal const string NotPooledError = "PooledReference: the component is not on a pooled object";

    public PooledObject pooled;
    public T component;
    public int useCount;

    public PooledReference()
    {
    }

    public PooledReference(T component)
    {
        Set(component, false);
    }

    public PooledReference(PooledReference<T> other)
    {
        if (other == null)
            return;
        pooled = other.pooled;
        component = other.component;
        useCount = other.useCount;
    }

    public void Reset()
    {
        pooled = null;
        component = null;
        useCount = 0;
    }

    public void Set(T value)
    {
        Set(value, false);
    }

    public void Set(T value, bool allowNonPooled)
    {
        if (value == null)
        {
            Reset();
            return;
        }
        component = value;
        pooled = value.GetComponent<PooledObject>();
        if (pooled == null)
        {
            useCount = 0;
            if (!allowNonPooled)
                Debug.LogError(NotPooledError);
        }
        else
        {
            useCount = pooled.useCount;
        }
    }

    public T Get()
    {
        if (component == null)
            return null;
        if (pooled != null && (pooled.useCount != useCount || pooled.inPool))
        {
            pooled = null;
            component = null;
            return null;
        }
        return component;
    }
}

// The pool of one template.
public class PrefabPool
{
    internal const string CreatedMessage = "OnPoolCreated";
    internal const string ActivatedMessage = "OnPoolActivated";
    internal const string DeactivatedMessage = "OnPoolDeactivated";

    public PooledObject templateComponent;
    public HashSet<PooledObject> instances;

    public PrefabPool(GameObject template)
    {
        templateComponent = template != null ? template.GetComponent<PooledObject>() : null;
    }

    public int Count
    {
        get { return instances != null ? instances.Count : 0; }
    }

    public GameObject Spawn()
    {
        return Spawn(null, null);
    }

    public GameObject Spawn(Vector3? position, Quaternion? rotation)
    {
        if (instances != null)
        {
            foreach (PooledObject instance in instances)
            {
                if (instance == null || !instance.inPool)
                    continue;
                Transform moved = instance.transform;
                Transform model = templateComponent.transform;
                moved.position = position ?? model.position;
                moved.rotation = rotation ?? model.rotation;
                moved.localScale = model.localScale;
                instance.useCount += 1;
                SetAvailable(instance, false, null);
                return instance.gameObject;
            }
        }
        if (Count < templateComponent.poolCapacity)
        {
            PooledObject made = CreateInstance(position, rotation);
            if (made == null)
                return null;
            // A copy of an inactive template is inactive too; a spawned object is in use.
            made.gameObject.SetActive(true);
            if (made.sendPoolMessages)
                made.gameObject.BroadcastMessage(ActivatedMessage, SendMessageOptions.DontRequireReceiver);
            return made.gameObject;
        }
        return null;
    }

    public PooledObject CreateInstance(Vector3? position, Quaternion? rotation)
    {
        GameObject template = templateComponent.gameObject;
        Object copy = position.HasValue && rotation.HasValue
            ? Object.Instantiate(template, position.Value, rotation.Value)
            : Object.Instantiate(template);
        GameObject made = copy as GameObject;
        PooledObject instance = made != null ? made.GetComponent<PooledObject>() : null;
        if (instance == null)
            return null;
        instance.createdByPool = true;
        instance.pool = this;
        instance.inPool = false;
        instance.serialNumber = ++PoolManager.instanceCounter;
        instance.useCount += 1;
        if (instance.keepAcrossScenes)
            Object.DontDestroyOnLoad(made);
        if (instances == null)
            instances = new HashSet<PooledObject>();
        instances.Add(instance);
        made.BroadcastMessage(CreatedMessage, SendMessageOptions.DontRequireReceiver);
        return instance;
    }

    public PooledObject PreloadInstance(Transform parent)
    {
        PooledObject instance = CreateInstance(null, null);
        if (instance == null)
            return null;
        instance.preloaded = true;
        SetAvailable(instance, true, parent);
        return instance;
    }

    public void SetAvailable(PooledObject instance, bool available, Transform parent)
    {
        instance.inPool = available;
        if (available)
        {
            if (instance.resendLifecycleMessages)
                instance.simulatedDestroy = true;
            Deactivate(instance.gameObject, instance, false);
            if (parent != null)
                instance.transform.parent = parent;
        }
        else
        {
            Activate(instance.gameObject, instance);
        }
    }

    private static void Activate(GameObject target, PooledObject instance)
    {
        target.SetActive(true);
        if (instance.resendLifecycleMessages)
        {
            target.BroadcastMessage("Awake", SendMessageOptions.DontRequireReceiver);
            if (target.activeInHierarchy && instance.startSeen)
                target.BroadcastMessage("Start", SendMessageOptions.DontRequireReceiver);
        }
        if (instance.sendPoolMessages)
            target.BroadcastMessage(ActivatedMessage, SendMessageOptions.DontRequireReceiver);
    }

    private static void Deactivate(GameObject target, PooledObject instance, bool recursing)
    {
        Transform parent = target.transform;
        // Releasing a pooled child re-parents nothing, so the child list stays as it is while walking.
        for (int i = 0; i < parent.childCount; i++)
        {
            GameObject child = parent.GetChild(i).gameObject;
            PooledObject own = child.GetComponent<PooledObject>();
            if (own != null && own.pool != null)
                own.pool.SetAvailable(own, true, null);
            else
                Deactivate(child, instance, true);
        }
        if (instance.resendLifecycleMessages)
            target.SendMessage("OnDestroy", SendMessageOptions.DontRequireReceiver);
        if (instance.sendPoolMessages)
            target.SendMessage(DeactivatedMessage, SendMessageOptions.DontRequireReceiver);
        if (!recursing)
            target.SetActive(false);
    }

    public int ReturnAll()
    {
        int released = 0;
        foreach (PooledObject instance in GetInstances(false))
        {
            if (instance == null || instance.inPool)
                continue;
            SetAvailable(instance, true, null);
            released++;
        }
        return released;
    }

    public PooledObject[] GetInstances(bool includeInactive)
    {
        List<PooledObject> found = new List<PooledObject>();
        if (instances != null)
        {
            foreach (PooledObject instance in instances)
            {
                if (instance != null && (includeInactive || !instance.inPool))
                    found.Add(instance);
            }
        }
        return found.ToArray();
    }

    public void Remove(PooledObject instance)
    {
        if (instances != null)
            instances.Remove(instance);
    }
}

// Copies of templates with a PooledObject come from their pool; a full pool gives an ordinary copy.
public static class PoolManager
{
    internal const string PreloadWarningPrefix = "PoolManager: cannot preload ";
    internal const string PreloadWarningSuffix = ", it carries no PooledObject";
    internal const string ForeignPrefix = "PoolManager: ";
    internal const string ForeignSuffix = " carries a PooledObject the pool did not make; it is destroyed";

    public static Dictionary<GameObject, PrefabPool> pools = new Dictionary<GameObject, PrefabPool>();
    public static int instanceCounter;
    private static bool s_Preloading;

    public static bool preloading
    {
        get { return s_Preloading; }
        set { s_Preloading = value; }
    }

    public static GameObject Instantiate(GameObject template)
    {
        PooledObject pooled = template != null ? template.GetComponent<PooledObject>() : null;
        if (pooled == null)
            return Object.Instantiate(template) as GameObject;
        return GetPool(pooled).Spawn() ?? InstantiateWithoutPool(template);
    }

    public static GameObject Instantiate(GameObject template, Vector3 position, Quaternion rotation)
    {
        PooledObject pooled = template != null ? template.GetComponent<PooledObject>() : null;
        if (pooled == null)
            return Object.Instantiate(template, position, rotation) as GameObject;
        return GetPool(pooled).Spawn(position, rotation) ?? InstantiateWithoutPool(template, position, rotation);
    }

    public static GameObject InstantiateWithoutPool(GameObject template)
    {
        return InstantiateWithoutPool(template, Vector3.zero, Quaternion.identity);
    }

    public static GameObject InstantiateWithoutPool(GameObject template, Vector3 position, Quaternion rotation)
    {
        GameObject copy = Object.Instantiate(template, position, rotation) as GameObject;
        PooledObject pooled = copy != null ? copy.GetComponent<PooledObject>() : null;
        if (pooled != null)
        {
            if (pooled.keepAcrossScenes)
                Object.DontDestroyOnLoad(copy);
            pooled.createdByPool = true;
            Object.Destroy(pooled);
        }
        return copy;
    }

    public static void Destroy(GameObject target)
    {
        if (target == null)
            return;
        PooledObject pooled = target.GetComponent<PooledObject>();
        if (pooled == null)
        {
            Transform parent = target.transform;
            List<GameObject> children = new List<GameObject>();
            for (int i = 0; i < parent.childCount; i++)
                children.Add(parent.GetChild(i).gameObject);
            foreach (GameObject child in children)
            {
                child.transform.parent = null;
                Destroy(child);
            }
            Object.Destroy(target);
            return;
        }
        if (pooled.pool != null)
        {
            pooled.pool.SetAvailable(pooled, true, null);
            return;
        }
        if (!pooled.createdByPool)
            Debug.LogWarning(ForeignPrefix + target.name + ForeignSuffix);
        Object.Destroy(target);
    }

    public static void Preload(GameObject template, Transform parent)
    {
        PooledObject pooled = template != null ? template.GetComponent<PooledObject>() : null;
        if (pooled == null)
        {
            Debug.LogWarning(PreloadWarningPrefix + (template != null ? template.name : "none") + PreloadWarningSuffix);
            return;
        }
        PrefabPool pool = GetPool(pooled);
        int n = pooled.preloadCount - pool.Count;
        if (n <= 0)
            return;
        s_Preloading = true;
        try
        {
            for (int i = 0; i < n; i++)
                pool.PreloadInstance(parent);
        }
        finally
        {
            s_Preloading = false;
        }
    }

    public static PrefabPool GetPool(PooledObject templateComponent)
    {
        GameObject key = templateComponent.gameObject;
        PrefabPool pool;
        if (!pools.TryGetValue(key, out pool))
        {
            pool = new PrefabPool(key);
            pools.Add(key, pool);
        }
        return pool;
    }
}
