using VeltoEngine;

// Makes sure the scene has exactly one managers root, made from the prefab when there is none, then
// removes itself.
public class ManagerBootstrap : MonoBehaviour
{
    public const string RootName = "Managers";

    public GameObject rootPrefab;

    private void Awake()
    {
        if (FindObjectOfType(typeof(ManagersRoot)) == null)
        {
            if (rootPrefab == null)
            {
                Debug.LogError("ManagerBootstrap on " + name + ": no root prefab to make the managers root from");
            }
            else
            {
                GameObject root = (GameObject)Instantiate(rootPrefab, Vector3.zero, Quaternion.identity);
                root.name = RootName;
                ManagersRoot component = root.GetComponent<ManagersRoot>();
                if (component != null)
                    component.logStart = false;
            }
        }
        Destroy(gameObject);
    }
}
