using System.Collections.Generic;

namespace VeltoEngine.UI
{
    // Set-if-changed for the settings of graphics and controls: true when the value was stored.
    public static class PropertyAssign
    {
        public static bool AssignColor(ref Color stored, Color value)
        {
            if (stored.r == value.r && stored.g == value.g && stored.b == value.b && stored.a == value.a)
                return false;
            stored = value;
            return true;
        }

        public static bool AssignValue<T>(ref T stored, T value) where T : struct
        {
            if (EqualityComparer<T>.Default.Equals(stored, value))
                return false;
            stored = value;
            return true;
        }

        public static bool AssignReference<T>(ref T stored, T value) where T : class
        {
            // Plain references here: a destroyed engine object is still a stored value.
            if ((object)stored == null && (object)value == null)
                return false;
            if ((object)stored != null && stored.Equals(value))
                return false;
            stored = value;
            return true;
        }
    }
}
