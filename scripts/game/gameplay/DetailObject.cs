using VeltoEngine;

// Optional scene detail: shown only while the device profile's effects are on.
public class DetailObject : MonoBehaviour
{
    public GameObject ownObject;
    public DeviceSetup settings;

    private void Start()
    {
        ownObject = gameObject;
        settings = DeviceSetup.Instance;
        if (settings == null)
            return;
        if (!settings.toggledObjects.Contains(ownObject))
            settings.toggledObjects.Add(ownObject);
        ApplyDetailSetting();
    }

    private void OnEnable()
    {
        ApplyDetailSetting();
    }

    public void ApplyDetailSetting()
    {
        if (settings != null && ownObject != null && settings.activeProfile != null && !settings.activeProfile.effectsOn)
            ownObject.SetActive(false);
    }

    private void OnDestroy()
    {
        if (settings != null)
            settings.toggledObjects.Remove(ownObject);
    }
}
