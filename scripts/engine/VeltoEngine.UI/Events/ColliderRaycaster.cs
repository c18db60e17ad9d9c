using System;
using System.Collections.Generic;

namespace VeltoEngine.EventSystems
{
    // Finds the 3D colliders under a pointer through this object's camera, or the main camera.
    public class ColliderRaycaster : PointerRaycaster
    {
        private static readonly Comparison<RaycastHit> s_ByDistance = (a, b) => a.distance.CompareTo(b.distance);

        private Camera m_CameraCache;
        [SerializeField]
        private LayerMask m_HitLayers = -1;

        public override Camera viewCamera
        {
            get
            {
                if (m_CameraCache == null)
                    m_CameraCache = GetComponent<Camera>();
                return m_CameraCache != null ? m_CameraCache : Camera.main;
            }
        }

        public virtual int viewDepth
        {
            get
            {
                Camera camera = viewCamera;
                return camera != null ? (int)camera.depth : 16777215;
            }
        }

        public int effectiveLayers
        {
            get
            {
                Camera camera = viewCamera;
                return camera != null ? camera.cullingMask & (int)m_HitLayers : -1;
            }
        }

        public LayerMask hitLayers
        {
            get { return m_HitLayers; }
            set { m_HitLayers = value; }
        }

        public override void CollectHits(PointerEventData data, List<RaycastResult> results)
        {
            Camera camera = viewCamera;
            if (camera == null)
                return;
            Ray ray = camera.ScreenPointToRay(new Vector3(data.screenPosition.x, data.screenPosition.y, 0F));
            float range = camera.farClipPlane - camera.nearClipPlane;
            RaycastHit[] hits = Physics.RaycastAll(ray, range, effectiveLayers);
            if (hits.Length > 1)
                Array.Sort(hits, s_ByDistance);
            if (hits.Length > 0)
            {
                data.hitWorldPosition = hits[0].point;
                data.hitWorldNormal = hits[0].normal;
            }
            for (int i = 0; i < hits.Length; i++)
            {
                RaycastResult result = new RaycastResult();
                result.hitObject = hits[i].collider != null ? hits[i].collider.gameObject : null;
                result.raycaster = this;
                result.hitDistance = hits[i].distance;
                result.orderIndex = results.Count;
                result.sortDepth = 0;
                results.Add(result);
            }
        }
    }

    // The 2D colliders under a pointer, in the order the physics query gives them.
    public class Collider2DRaycaster : ColliderRaycaster
    {
        public override void CollectHits(PointerEventData data, List<RaycastResult> results)
        {
            Camera camera = viewCamera;
            if (camera == null)
                return;
            Ray ray = camera.ScreenPointToRay(new Vector3(data.screenPosition.x, data.screenPosition.y, 0F));
            float range = camera.farClipPlane - camera.nearClipPlane;
            RaycastHit2D[] hits = Physics2D.GetRayIntersectionAll(ray, range, effectiveLayers);
            if (hits.Length > 0)
            {
                data.hitWorldPosition = new Vector3(hits[0].point.x, hits[0].point.y, 0F);
                data.hitWorldNormal = new Vector3(hits[0].normal.x, hits[0].normal.y, 0F);
            }
            Vector3 eye = camera.transform.position;
            for (int i = 0; i < hits.Length; i++)
            {
                Transform place = hits[i].transform;
                RaycastResult result = new RaycastResult();
                result.hitObject = hits[i].collider != null ? hits[i].collider.gameObject : null;
                result.raycaster = this;
                result.hitDistance = place != null ? Vector3.Distance(eye, place.position) : 0F;
                result.orderIndex = results.Count;
                result.sortDepth = 0;
                results.Add(result);
            }
        }
    }
}
