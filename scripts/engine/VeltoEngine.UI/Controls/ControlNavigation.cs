using VeltoEngine.EventSystems;

namespace VeltoEngine.UI
{
    // Moving the selection between controls: stored links, or a search over every enabled control
    // that scores cos(angle) / distance, so near candidates straight ahead win.
    public partial class FocusableControl
    {
        private const int kSidewaysBit = 1;
        private const int kUpDownBit = 2;

        private bool SearchAllowed(int bit)
        {
            return m_NeighbourLinks.kind != NavigationKind.Manual && ((int)m_NeighbourLinks.kind & bit) != 0;
        }

        public virtual FocusableControl FindLeftNeighbour()
        {
            if (m_NeighbourLinks.kind == NavigationKind.Manual)
                return m_NeighbourLinks.leftNeighbour;
            if (SearchAllowed(kSidewaysBit))
                return SearchNeighbour(transform.rotation * Vector3.left);
            return null;
        }

        public virtual FocusableControl FindRightNeighbour()
        {
            if (m_NeighbourLinks.kind == NavigationKind.Manual)
                return m_NeighbourLinks.rightNeighbour;
            if (SearchAllowed(kSidewaysBit))
                return SearchNeighbour(transform.rotation * Vector3.right);
            return null;
        }

        public virtual FocusableControl FindUpNeighbour()
        {
            if (m_NeighbourLinks.kind == NavigationKind.Manual)
                return m_NeighbourLinks.upNeighbour;
            if (SearchAllowed(kUpDownBit))
                return SearchNeighbour(transform.rotation * Vector3.up);
            return null;
        }

        public virtual FocusableControl FindDownNeighbour()
        {
            if (m_NeighbourLinks.kind == NavigationKind.Manual)
                return m_NeighbourLinks.downNeighbour;
            if (SearchAllowed(kUpDownBit))
                return SearchNeighbour(transform.rotation * Vector3.down);
            return null;
        }

        public FocusableControl SearchNeighbour(Vector3 direction)
        {
            Vector3 dir = Vector3.Normalize(direction);
            Vector3 localDir = Quaternion.Inverse(transform.rotation) * dir;
            Vector3 origin = transform.TransformPoint(EdgePointOf(transform as RectTransform, new Vector2(localDir.x, localDir.y)));
            float bestScore = float.NegativeInfinity;
            FocusableControl best = null;
            for (int i = 0; i < s_AllControls.Count; i++)
            {
                FocusableControl candidate = s_AllControls[i];
                if (candidate == this || candidate == null)
                    continue;
                if (!candidate.AcceptsInteraction() || candidate.m_NeighbourLinks.kind == NavigationKind.Off)
                    continue;
                RectTransform candidateRect = candidate.transform as RectTransform;
                Vector3 centre = candidateRect != null ? (Vector3)candidateRect.rect.center : Vector3.zero;
                Vector3 toCandidate = candidate.transform.TransformPoint(centre) - origin;
                float dot = Vector3.Dot(dir, toCandidate);
                if (dot <= 0F)
                    continue;
                float score = dot / toCandidate.lengthSquared;
                if (score > bestScore)
                {
                    bestScore = score;
                    best = candidate;
                }
            }
            return best;
        }

        // The point where a ray from the centre in this direction leaves the rectangle, in its local space.
        public static Vector3 EdgePointOf(RectTransform rect, Vector2 direction)
        {
            if (rect == null)
                return Vector3.zero;
            if (direction != Vector2.zero)
            {
                float largest = Mathf.Max(Mathf.Abs(direction.x), Mathf.Abs(direction.y));
                direction = direction / largest;
            }
            Rect area = rect.rect;
            Vector2 centre = area.center;
            float x = centre.x + area.width * direction.x / 2F;
            float y = centre.y + area.height * direction.y / 2F;
            return new Vector3(x, y, 0F);
        }

        public virtual void HandleMove(MoveEventData eventData)
        {
            FocusableControl found;
            switch (eventData.direction)
            {
                case NavigationDirection.TowardLeft: found = FindLeftNeighbour(); break;
                case NavigationDirection.TowardUp: found = FindUpNeighbour(); break;
                case NavigationDirection.TowardRight: found = FindRightNeighbour(); break;
                case NavigationDirection.TowardDown: found = FindDownNeighbour(); break;
                default: return;
            }
            MoveFocusTo(eventData, found);
        }

        public void MoveFocusTo(BaseEventData eventData, FocusableControl target)
        {
            if (target == null || !target.enabled || !target.gameObject.activeInHierarchy)
                return;
            eventData.selection = target.gameObject;
        }

        // Does nothing without an enabled event center (for instance when called from Start before one is made).
        public virtual void TakeFocus()
        {
            UIEventCenter center = UIEventCenter.ActiveInstance;
            if (center == null || center.isChangingSelection)
                return;
            center.SetSelection(gameObject);
        }
    }
}
