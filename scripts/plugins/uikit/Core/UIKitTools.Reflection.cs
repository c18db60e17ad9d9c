using System.Reflection;
using VeltoEngine;

// Object paths for messages, and calls of the kit's own messages by name.
public static partial class UIKitTools
{
    public static string HierarchyPath(GameObject go)
    {
        if (!go)
            return "";
        string path = go.name;
        Transform t = go.transform.parent;
        while (t)
        {
            path = t.name + UIKitConstants.HierarchySeparator + path;
            t = t.parent;
        }
        return path;
    }

    // Only the kit's frame messages may be called: the name can come from scene data, which must not
    // reach any other method, public or not.
    public static bool IsInvokableMessage(string methodName)
    {
        for (int i = 0; i < UIKitConstants.InvokableMessages.Length; i++)
        {
            if (UIKitConstants.InvokableMessages[i] == methodName)
                return true;
        }
        return false;
    }

    public static void InvokeByName<T>(GameObject go, string methodName) where T : Component
    {
        if (!go)
            return;
        if (!IsInvokableMessage(methodName))
        {
            Debug.LogError(UIKitConstants.InvokeRefusedError + methodName + UIKitConstants.InvokeRefusedOnText +
                               HierarchyPath(go), go);
            return;
        }
        T[] components = go.GetComponents<T>();
        for (int i = 0; i < components.Length; i++)
        {
            T c = components[i];
            if (!c)
                continue;
            MethodInfo m = c.GetType().GetMethod(methodName, BindingFlags.Instance | BindingFlags.Public |
                                                                 BindingFlags.NonPublic, null,
                                                 System.Type.EmptyTypes, null);
            if (m != null)
                m.Invoke(c, null);
        }
    }

    public static void InvokeByNameInTree<T>(GameObject go, string methodName) where T : Component
    {
        if (!go)
            return;
        if (!IsInvokableMessage(methodName))
        {
            InvokeByName<T>(go, methodName);
            return;
        }
        InvokeByName<T>(go, methodName);
        Transform t = go.transform;
        for (int i = 0; i < t.childCount; i++)
            InvokeByNameInTree<T>(t.GetChild(i).gameObject, methodName);
    }
}
