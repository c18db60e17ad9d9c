using VeltoEngine;
using Object = VeltoEngine.Object;

// A list root: the parent of the shop panels; its grid arranges them.
[System.Serializable]
public class ShopListRoot
{
    public GameObject gameObject;
    public Transform transform;
}

// The shop screen: one panel per offer in catalogue order, up to the first offer not available.
public class ShopList : SceneSingleton<ShopList>
{
    public const int ReservedHeight = 190;

    public GameObject itemPrefab;
    public ShopItemPanel[] items = new ShopItemPanel[0];
    public ShopListRoot listRoot = new ShopListRoot();
    public UIPanel listPanel;
    public UIComponentBase listTable;
    // Shows the player's coins above the offers; optional.
    public UITextLabel balanceLabel;
    public string balanceKey;
    public string balanceFormat = "{0} {1}";
    public int refreshRequests;

    // The panels are filled once built: a shop first shown after its build has had its one OnEnable.
    private void Start()
    {
        Build();
        RefreshPanels();
    }

    private new void OnEnable()
    {
        base.OnEnable();
        RefreshPanels();
        HudController hud = HudController.Instance;
        if (hud != null)
            FitToScreen(hud.scaledSize.x, hud.scaledSize.y);
    }

    private static GameObject Clone(GameObject prefab)
    {
        return prefab != null ? Object.Instantiate(prefab) as GameObject : null;
    }

    private static void Place(Transform t, Transform parent)
    {
        t.parent = parent;
        t.localPosition = Vector3.zero;
        t.localRotation = Quaternion.identity;
        t.localScale = Vector3.one;
    }

    public void Build()
    {
        if (items != null)
        {
            foreach (ShopItemPanel built in items)
            {
                if (built != null)
                    Object.DestroyImmediate(built.gameObject);
            }
        }
        ShopCheckout shop = ShopCheckout.Instance;
        ShopItem[] offers = shop != null && shop.items != null ? shop.items : new ShopItem[0];
        items = new ShopItemPanel[offers.Length];
        string separator = shop != null ? shop.panelNameSeparator : " ";
        for (int i = 0; i < offers.Length; i++)
        {
            ShopItem offer = offers[i];
            if (offer == null)
                break;
            if (offer.listObject != null)
            {
                Object.DestroyImmediate(offer.listObject);
                offer.listObject = null;
            }
            if (!offer.IsAvailable())
                break;
            GameObject clone = Clone(itemPrefab);
            ShopItemPanel panel = clone != null ? clone.GetComponent<ShopItemPanel>() : null;
            if (panel == null)
            {
                Debug.LogError("ShopList " + name + ": the item prefab is missing or carries no ShopItemPanel");
                if (clone != null)
                    Object.DestroyImmediate(clone);
                break;
            }
            offer.listObject = clone;
            clone.name = i.ToString(System.Globalization.CultureInfo.InvariantCulture) + separator + offer.key;
            if (listRoot != null && listRoot.transform != null)
                Place(clone.transform, listRoot.transform);
            items[i] = panel;
            panel.item = offer;
            if (offer.extraPrefab != null)
            {
                GameObject extra = Clone(offer.extraPrefab);
                if (extra != null)
                {
                    panel.extraObject = extra;
                    extra.name = shop != null ? shop.extraObjectName : "Extra";
                    panel.extraTransform = extra.transform;
                    Place(extra.transform, panel.extraAnchor);
                }
            }
            UIGridLayout grid = listRoot != null && listRoot.gameObject != null
                                    ? listRoot.gameObject.GetComponent<UIGridLayout>()
                                    : null;
            if (grid != null)
                grid.Arrange();
        }
    }

    // Counts the refreshes asked for from outside (a purchase, the menus).
    public void RefreshItems()
    {
        refreshRequests += 1;
        RefreshPanels();
    }

    private void RefreshPanels()
    {
        ShowBalance();
        if (items == null)
            return;
        foreach (ShopItemPanel panel in items)
        {
            if (panel != null)
                panel.Refresh();
        }
    }

    public void ShowBalance()
    {
        if (balanceLabel == null)
            return;
        RunTracker tracker = RunTracker.InstanceIfExists;
        int balance = tracker != null && tracker.profile != null ? tracker.profile.Currency : 0;
        balanceLabel.text = string.Format(balanceFormat, ShopItemPanel.Localized(balanceKey),
                                          ShopItemPanel.PriceText(balance));
    }

    public void FitToScreen(float w, float h)
    {
        if (listPanel == null)
            return;
        float free = h - (float)ReservedHeight;
        listPanel.baseClipRegion = new Vector4(0F, 0F, w, free);
        listPanel.clipOffset = Vector2.zero;
        float height = 0F;
        if (listTable != null)
            height = UIGeometryMath.RelativeWidgetBounds(listTable.transform).size.y;
        float y = (free - height) / 2F;
        listPanel.transform.localPosition = new Vector3(0F, y, 0F);
    }
}

// The character selection screen: fits its panel to the screen and refreshes the buttons.
public class RewardsPanel : SceneSingleton<RewardsPanel>
{
    public UIGridLayout grid;
    public UIPanel panel;
    public CharacterButton[] slots = new CharacterButton[0];

    private void Awake()
    {
        Instance = this;
        if (panel != null)
            panel.transform.localPosition = new Vector3(40F, 0F, 0F);
    }

    private void Start()
    {
        HudController hud = HudController.Instance;
        if (hud != null)
            FitToScreen(hud.scaledSize.x, hud.scaledSize.y);
    }

    public void RefreshSlots()
    {
        if (slots == null)
            return;
        foreach (CharacterButton slot in slots)
        {
            if (slot != null)
                slot.Refresh();
        }
    }

    public void FitToScreen(float w, float h)
    {
        if (panel != null)
        {
            panel.baseClipRegion = new Vector4(0F, 0F, w, h);
            panel.clipOffset = Vector2.zero;
        }
        if (grid != null)
            grid.Arrange();
    }
}
