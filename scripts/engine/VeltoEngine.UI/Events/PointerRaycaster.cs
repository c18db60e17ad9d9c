using System.Collections.Generic;

namespace VeltoEngine.EventSystems
{
    // Finds what a pointer is over in one world; listed in ActiveRaycasters while enabled.
    public abstract class PointerRaycaster : CanvasBehaviour
    {
        public virtual int drawPriority { get { return int.MaxValue; } }

        public virtual int orderPriority { get { return int.MaxValue; } }

        public virtual int basePriority { get { return 0; } }

        public abstract Camera viewCamera { get; }

        // Appends this raycaster's hits for data.screenPosition, each with orderIndex = the count before.
        public abstract void CollectHits(PointerEventData data, List<RaycastResult> results);

        protected override void OnEnable()
        {
            base.OnEnable();
            ActiveRaycasters.Register(this);
        }

        protected override void OnDisable()
        {
            ActiveRaycasters.Unregister(this);
            base.OnDisable();
        }
    }

    public static class ActiveRaycasters
    {
        private static readonly List<PointerRaycaster> s_All = new List<PointerRaycaster>();

        public static List<PointerRaycaster> All { get { return s_All; } }

        public static void Register(PointerRaycaster raycaster)
        {
            if (!s_All.Contains(raycaster))
                s_All.Add(raycaster);
        }

        public static void Unregister(PointerRaycaster raycaster)
        {
            s_All.Remove(raycaster);
        }
    }
}
