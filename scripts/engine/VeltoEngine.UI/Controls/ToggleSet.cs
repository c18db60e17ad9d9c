using System;
using System.Collections.Generic;
using VeltoEngine.EventSystems;

namespace VeltoEngine.UI
{
    // Links toggles so that at most one is on; unless permitAllOff, exactly one.
    public class ToggleSet : CanvasBehaviour
    {
        private static Predicate<Toggle> s_IsOn;

        [SerializeField]
        private bool m_PermitAllOff;
        private readonly List<Toggle> m_Members = new List<Toggle>();

        protected ToggleSet() {}

        public bool permitAllOff { get { return m_PermitAllOff; } set { m_PermitAllOff = value; } }

        private static bool IsOn(Toggle t)
        {
            return t.switchedOn;
        }

        public void AddMember(Toggle t)
        {
            if (!m_Members.Contains(t))
                m_Members.Add(t);
        }

        public void RemoveMember(Toggle t)
        {
            m_Members.Remove(t);
        }

        public void TurnOthersOff(Toggle t)
        {
            if (t == null || !m_Members.Contains(t))
                throw new ArgumentException(string.Format("Toggle {0} is not part of ToggleSet {1}", t, this));
            for (int i = 0; i < m_Members.Count; i++)
            {
                if (m_Members[i] == t)
                    continue;
                m_Members[i].switchedOn = false;
            }
        }

        public bool HasMemberOn()
        {
            if (s_IsOn == null)
                s_IsOn = IsOn;
            return m_Members.Find(s_IsOn) != null;
        }

        // Evaluated as it is walked.
        public IEnumerable<Toggle> MembersOn()
        {
            for (int i = 0; i < m_Members.Count; i++)
            {
                if (IsOn(m_Members[i]))
                    yield return m_Members[i];
            }
        }

        public void TurnAllOff()
        {
            bool old = m_PermitAllOff;
            m_PermitAllOff = true;
            for (int i = 0; i < m_Members.Count; i++)
                m_Members[i].switchedOn = false;
            m_PermitAllOff = old;
        }
    }
}
