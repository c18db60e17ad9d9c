using System;

namespace VeltoEngine
{
    // Attribute queries the engine makes on script classes.
    internal class AttributeHelperEngine
    {
        // The player carries no editor scripts.
        public static bool CheckIsEditorScript(Type klass)
        {
            return false;
        }

        public static Type[] GetRequiredComponents(Type klass)
        {
            return null;
        }

        public static Type GetParentTypeDisallowingMultipleInclusion(Type type)
        {
            return null;
        }
    }
}
