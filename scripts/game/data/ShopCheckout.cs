using VeltoEngine;

// Performs a purchase: checks the combined balance, takes the price from the own currency, applies
// the article by its kind, confirms with a dialog and saves.
public class ShopCheckout : SceneSingleton<ShopCheckout>
{
    public const string NumberFormat = "#,0";
    public const string CloseLabel = "OK";
    public const string SecondLabel = "";
    public const string MaxedSeparator = " ";

    // Read by the shop screens: the articles in catalogue order, their texts and the price layouts.
    public ShopItem[] items = new ShopItem[0];
    public string upgradeKey;
    public string maxedKey;
    public string buyKey;
    public string ownedKey;
    public string packOfferKey;
    public string unlockOfferKey;
    public string upgradeOfferKey;
    public string priceFormat = "{0}";
    public string buyPriceFormat = "{0} {1}";
    public string panelNameSeparator = " ";
    public string extraObjectName = "Extra";

    public string purchaseTitleKey;
    public string purchaseFirstButtonKey;
    public string purchaseSecondButtonKey;
    public string noFundsTitleKey;
    public string noFundsTextKey;
    public string boughtTitleKey;
    public string boughtTextKey;
    public string unlockedTextKey;
    public string upgradedTitleKey;
    public string upgradedTextKey;
    public string maxedTextKey;
    public string confirmKey;
    public string purchaseSound;

    private static string Text(string key)
    {
        return LocalizationTable.Get(key);
    }

    private static string Number(int value)
    {
        return value.ToString(NumberFormat, LanguageSelector.numberCulture);
    }

    public void Purchase(ShopItem item)
    {
        if (item == null || !item.IsAvailable())
            return;
        RunTracker tracker = RunTracker.InstanceIfExists;
        StatProfile profile = tracker != null ? tracker.profile : null;
        if (profile == null)
            return;
        DialogManager dialog = DialogManager.Instance;
        int balance = profile.Currency;
        if (balance < item.price)
        {
            if (dialog != null)
                dialog.Configure(1, Text(noFundsTitleKey), Text(noFundsTextKey) + " " + Number(balance), CloseLabel,
                                 SecondLabel);
            return;
        }
        // The own value pays: the combined read would fold the other devices' money into it.
        profile.ownCurrency -= item.price;
        GameDirector director = GameDirector.Instance;
        if (director != null)
            director.PlaySound(purchaseSound, 1F, null, 0F);
        string title;
        string body;
        switch (item.kind)
        {
            case 0:
                item.SetOwned(item.GetOwned() + item.stackStep);
                title = Text(boughtTitleKey);
                body = Text(boughtTextKey) + " " + Number(item.GetLevel()) + " " +
                       Text(item.GetLevel() < 2 ? item.singularNameKey : item.pluralNameKey);
                break;
            case 1:
                item.SetOwned(1);
                title = Text(boughtTitleKey);
                body = Text(unlockedTextKey) + " " + Text(item.nameKey);
                break;
            case 2:
                item.SetLevel(item.GetLevel() + 1);
                title = Text(upgradedTitleKey);
                body = Text(upgradedTextKey) + " " + Text(item.nameKey) + " " + Number(item.GetLevel()) + "/" +
                       Number(item.MaxLevel());
                if (item.GetLevel() >= item.MaxLevel())
                    body += MaxedSeparator + Text(maxedTextKey);
                break;
            default:
                title = Text(boughtTitleKey);
                body = string.Empty;
                break;
        }
        if (dialog != null)
            dialog.Configure(1, title, body, Text(confirmKey), SecondLabel);
        ProfileStore store = ProfileStore.Instance;
        if (store != null)
            store.Save();
        ShopList list = ShopList.Instance;
        if (list != null)
            list.RefreshItems();
    }
}
