using System;
using System.Collections.Generic;

namespace VeltoEngine
{
    // Attribute queries the engine makes on script classes. The walks stop before MonoBehaviour:
    // it and its bases are never examined; each class is asked for its own attributes only.
    internal class AttributeHelperEngine
    {
        // The base-most class of the ancestry that is marked single-instance, or null.
        public static Type GetParentTypeDisallowingMultipleInclusion(Type type)
        {
            Stack<Type> ancestry = new Stack<Type>();
            while (type != null && type != typeof(MonoBehaviour))
            {
                ancestry.Push(type);
                type = type.BaseType;
            }
            while (ancestry.Count > 0)
            {
                Type candidate = ancestry.Pop();
                if (candidate.GetCustomAttributes(typeof(SingleInstanceComponentAttribute), false).Length != 0)
                    return candidate;
            }
            return null;
        }

        public static Type[] GetRequiredComponents(Type klass)
        {
            List<Type> required = null;
            while (klass != null && klass != typeof(MonoBehaviour))
            {
                object[] attributes = klass.GetCustomAttributes(typeof(RequiresComponentsAttribute), false);
                Type baseType = klass.BaseType;
                for (int i = 0; i < attributes.Length; i++)
                {
                    RequiresComponentsAttribute attribute = (RequiresComponentsAttribute)attributes[i];
                    // The common case: one attribute right below MonoBehaviour, handed back as it is.
                    if (required == null && attributes.Length == 1 && baseType == typeof(MonoBehaviour))
                        return new Type[] { attribute.m_Type0, attribute.m_Type1, attribute.m_Type2 };
                    if (required == null)
                        required = new List<Type>();
                    if (attribute.m_Type0 != null)
                        required.Add(attribute.m_Type0);
                    if (attribute.m_Type1 != null)
                        required.Add(attribute.m_Type1);
                    if (attribute.m_Type2 != null)
                        required.Add(attribute.m_Type2);
                }
                klass = baseType;
            }
            return required != null ? required.ToArray() : null;
        }

        // The player carries no editor scripts; this only reports the edit-mode mark.
        public static bool CheckIsEditorScript(Type klass)
        {
            while (klass != null && klass != typeof(MonoBehaviour))
            {
                if (klass.GetCustomAttributes(typeof(RunsInEditModeAttribute), false).Length != 0)
                    return true;
                klass = klass.BaseType;
            }
            return false;
        }
    }
}
