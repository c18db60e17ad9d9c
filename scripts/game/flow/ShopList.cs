using VeltoEngine;

// The shop screen's list of articles. Skeleton: counts the refresh requests.
public class ShopList : SceneSingleton<ShopList>
{
    public int refreshRequests;

    public void RefreshItems()
    {
        refreshRequests += 1;
    }
}
