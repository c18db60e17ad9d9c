using System.Collections.Generic;
using VeltoEngine;

// Pointing popups made from one prefab; the pool grows when every panel is in use.
public class PopupPool : SceneSingleton<PopupPool>
{
    private const string PanelNamePrefix = "Popup ";

    public GameObject panelPrefab;
    public GameObject panelParent;
    public List<PopupPanel> pool = new List<PopupPanel>();
    public int prewarmCount;
    public int createdCount;

    private void Start()
    {
        Prewarm();
        HideAll();
    }

    public PopupPanel ShowPooled(PopupContent content, bool dontShow)
    {
        PopupPanel panel = null;
        int count = pool.Count;
        for (int i = 0; i < count; i++)
        {
            PopupPanel candidate = pool[i];
            if (candidate != null && candidate.root != null && !candidate.root.activeSelf)
            {
                panel = candidate;
                break;
            }
        }
        if (panel == null)
            panel = CreatePanel(false);
        if (panel == null)
            return null;
        panel.content = content;
        panel.gameObject.SetActive(true);
        if (!dontShow)
            panel.Show();
        return panel;
    }

    public PopupPanel ShowMessage(string titleKey, string bodyKey, Transform target, int width, int distance,
                                  Vector3 screenOffset, int arrowSide, int anchorMode, int screenAnchor, bool dontShow)
    {
        PopupContent content = new PopupContent();
        content.titleKey = titleKey;
        content.bodyKey = bodyKey;
        content.target = target;
        content.width = width;
        content.distance = distance;
        content.screenOffset = screenOffset;
        content.arrowSide = arrowSide;
        content.anchorMode = anchorMode;
        content.screenAnchor = screenAnchor;
        content.hasIcon = false;
        return ShowPooled(content, dontShow);
    }

    public void HideAll()
    {
        int count = pool.Count;
        for (int i = 0; i < count; i++)
        {
            PopupPanel panel = pool[i];
            if (panel == null)
                continue;
            if (panel.root != null)
                panel.root.SetActive(false);
            panel.Hide(true);
        }
    }

    // Subscribed by name or as an event handler; the argument is not used.
    public void HideAll(object ignored)
    {
        HideAll();
    }

    public void Prewarm()
    {
        for (int i = 0; i < prewarmCount; i++)
            CreatePanel(false);
    }

    public PopupPanel CreatePanel(bool active)
    {
        if (panelPrefab == null)
        {
            Debug.LogError("PopupPool " + name + ": no panel prefab to create a popup from");
            return null;
        }
        GameObject clone = Object.Instantiate(panelPrefab, Vector3.zero, Quaternion.identity) as GameObject;
        if (clone == null)
            return null;
        if (panelParent != null)
            clone.transform.parent = panelParent.transform;
        clone.transform.localRotation = Quaternion.identity;
        clone.transform.localScale = Vector3.one;
        clone.name = PanelNamePrefix + createdCount;
        PopupPanel panel = clone.GetComponent<PopupPanel>();
        if (panel == null)
        {
            Debug.LogError("PopupPool " + name + ": the prefab " + panelPrefab.name + " carries no PopupPanel");
            Object.Destroy(clone);
            return null;
        }
        pool.Add(panel);
        createdCount++;
        clone.SetActive(active);
        return panel;
    }
}
