using System.Collections;
using VeltoEngine;
using Object = VeltoEngine.Object;

// One offer of the shop: title, description, a price button by kind and, for upgrades, a level bar.
public class ShopItemPanel : MonoBehaviour
{
    public const string SegmentPrefix = "Segment ";

    public ShopItem item;
    public UITextLabel titleLabel;
    public UITextLabel descriptionLabel;
    public UITextLabel priceLabel;
    public UIPushButton priceButton;
    public PurchasePrompt prompt;
    public Transform extraAnchor;
    public GameObject extraObject;
    public Transform extraTransform;
    public GameObject segmentPrefab;
    public Component segmentParent;
    public GameObject[] segments = new GameObject[0];
    public int barWidth = 210;
    public int segmentHeight = 10;
    public int segmentGap = 3;
    public Color filledColour = new Color(0F, 0F, 0F, 0F);
    public Color emptyColour = new Color(0F, 0F, 0F, 0F);
    public int descriptionY = 5;
    public int descriptionYLevelled = -10;
    public int titleY = 50;
    public int titleYLevelled = 55;

    internal static string Localized(string key)
    {
        return LocalizationTable.Exists(key) ? LocalizationTable.Get(key) : key;
    }

    internal static string PriceText(int price)
    {
        return price.ToString(ShopCheckout.NumberFormat, LanguageSelector.numberCulture);
    }

    private static int Balance()
    {
        RunTracker tracker = RunTracker.InstanceIfExists;
        return tracker != null && tracker.profile != null ? tracker.profile.Currency : 0;
    }

    private static void SetText(UITextLabel label, string text)
    {
        if (label != null)
            label.text = text;
    }

    private void SetButton(bool on)
    {
        if (priceButton != null)
            priceButton.isInteractive = on;
    }

    private void ShowPrice(ShopCheckout shop, int price, string actionKey)
    {
        string text = PriceText(price);
        if (Balance() < price)
        {
            SetButton(false);
            SetText(priceLabel, string.Format(shop != null ? shop.priceFormat : "{0}", text));
        }
        else
        {
            SetButton(true);
            SetText(priceLabel, string.Format(shop != null ? shop.buyPriceFormat : "{0} {1}", text,
                                              Localized(actionKey)));
        }
    }

    private static void SetY(UITextLabel label, int y)
    {
        if (label == null)
            return;
        Vector3 p = label.transform.localPosition;
        label.transform.localPosition = new Vector3(p.x, (float)y, p.z);
    }

    public void Refresh()
    {
        if (item == null)
        {
            Debug.Log("ShopItemPanel " + name + ": no offer to show");
            return;
        }
        ShopCheckout shop = ShopCheckout.Instance;
        SetText(titleLabel, Localized(item.titleKey));
        SetText(descriptionLabel, LocalizationTable.Get(item.descriptionKey));
        if (prompt != null)
            prompt.item = item;
        if (item.kind == 1)
        {
            // Buying writes the owned statistic; a merged read of two devices' purchases still owns it.
            if (item.GetOwned() >= 1)
            {
                SetButton(false);
                SetText(priceLabel, Localized(shop != null ? shop.ownedKey : null));
            }
            else
            {
                ShowPrice(shop, item.price, shop != null ? shop.buyKey : null);
            }
        }
        else if (item.kind == 0)
        {
            // A pack can always be bought again.
            ShowPrice(shop, item.price, shop != null ? shop.buyKey : null);
        }
        else if (item.kind == 2)
        {
            // Saved or merged levels may lie outside 0..max.
            int max = item.MaxLevel();
            int level = item.GetLevel();
            if (level < 0)
                level = 0;
            else if (max > 0 && level > max)
                level = max;
            BuildBar(level, max);
            int[] prices = item.levelPrices;
            if (level < max && prices != null && level < prices.Length)
            {
                item.price = prices[level];
                ShowPrice(shop, item.price, shop != null ? shop.upgradeKey : null);
            }
            else if (level < max)
            {
                // A level the price table does not reach cannot be bought.
                Debug.LogWarning("ShopItemPanel " + name + ": no price for level " + level + " of " + item.key);
                SetButton(false);
                SetText(priceLabel, string.Empty);
            }
            else
            {
                SetButton(false);
                SetText(priceLabel, Localized(shop != null ? shop.maxedKey : null));
            }
        }
        bool levelled = item.kind == 2;
        SetY(descriptionLabel, levelled ? descriptionYLevelled : descriptionY);
        SetY(titleLabel, levelled ? titleYLevelled : titleY);
    }

    // No bar without levels; a stored level outside 0..total fills what it can.
    public void BuildBar(int filled, int total)
    {
        if (segmentParent == null)
            return;
        if (total <= 0)
        {
            segmentParent.gameObject.SetActive(false);
            return;
        }
        if (filled < 0)
            filled = 0;
        else if (filled > total)
            filled = total;
        segmentParent.gameObject.SetActive(true);
        int w = barWidth / total;
        if (segments == null || segments.Length != total)
        {
            GameObject[] resized = new GameObject[total];
            if (segments != null)
            {
                for (int i = 0; i < segments.Length; i++)
                {
                    if (i < total)
                        resized[i] = segments[i];
                    else if (segments[i] != null)
                        Object.DestroyImmediate(segments[i]);
                }
            }
            segments = resized;
        }
        for (int i = 0; i < total; i++)
        {
            if (segments[i] == null)
            {
                segments[i] = segmentPrefab != null ? Object.Instantiate(segmentPrefab) as GameObject : null;
                if (segments[i] == null)
                    continue;
                segments[i].name = SegmentPrefix + i;
            }
            Transform t = segments[i].transform;
            t.parent = segmentParent.transform;
            t.localScale = Vector3.one;
            t.localRotation = Quaternion.identity;
            t.localPosition = new Vector3((float)(i * w), 0F, 0F);
            UIWidget widget = segments[i].GetComponent<UIWidget>();
            if (widget == null)
                continue;
            widget.width = w - 2 * segmentGap;
            widget.height = segmentHeight;
            widget.color = i < filled ? filledColour : emptyColour;
        }
    }
}

// The price button's behaviour: asks to confirm, then buys.
public class PurchasePrompt : MonoBehaviour
{
    public ShopItem item;
    // Set while its question is open, so a second tap does not ask twice.
    public bool asking;

    // A hidden shop stops the question's routine; its open question goes with it.
    private void OnDisable()
    {
        if (!asking)
            return;
        asking = false;
        DialogManager dialog = DialogManager.Instance;
        if (dialog != null)
            dialog.Hide();
    }

    public string OfferText()
    {
        ShopCheckout shop = ShopCheckout.Instance;
        if (item == null || shop == null)
            return string.Empty;
        string price = ShopItemPanel.PriceText(item.price);
        switch (item.kind)
        {
            case 0:
                return string.Format(ShopItemPanel.Localized(shop.packOfferKey), item.stackStep,
                                     ShopItemPanel.Localized(item.stackStep < 2 ? item.singularNameKey
                                                                                : item.pluralNameKey),
                                     price);
            case 1:
                return string.Format(ShopItemPanel.Localized(shop.unlockOfferKey),
                                     ShopItemPanel.Localized(item.nameKey), price);
            case 2:
                return string.Format(ShopItemPanel.Localized(shop.upgradeOfferKey),
                                     ShopItemPanel.Localized(item.nameKey), item.GetLevel() + 1, price);
            default: return string.Empty;
        }
    }

    // The interface kit's click message.
    public void OnTap()
    {
        OnClick();
    }

    public void OnClick()
    {
        if (item == null || item.blocked || asking)
            return;
        StartCoroutine(Confirm(OfferText()));
    }

    public IEnumerator Confirm(string offerText)
    {
        DialogManager dialog = DialogManager.Instance;
        ShopCheckout shop = ShopCheckout.Instance;
        if (dialog == null || shop == null)
        {
            Debug.LogWarning("PurchasePrompt " + name + ": no dialog or shop to buy through");
            yield break;
        }
        asking = true;
        dialog.Configure(2, ShopItemPanel.Localized(shop.purchaseTitleKey), offerText,
                         ShopItemPanel.Localized(shop.purchaseFirstButtonKey),
                         ShopItemPanel.Localized(shop.purchaseSecondButtonKey));
        while (!dialog.answered)
            yield return null;
        if (dialog.choice)
        {
            // The checkout answers with a one-button note (bought, or too few coins); its tap closes it.
            shop.Purchase(item);
            while (!dialog.answered)
                yield return null;
        }
        dialog.Hide();
        asking = false;
    }
}
