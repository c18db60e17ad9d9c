using VeltoEngine;

// Switches a list of objects on at start-up.
public class ObjectActivator : MonoBehaviour
{
    public GameObject[] objects;

    private void Start()
    {
        if (objects == null)
            return;
        for (int i = 0; i < objects.Length; i++)
        {
            if (objects[i] == null)
            {
                Debug.LogError("ObjectActivator " + name + ": entry " + i + " of its objects is empty");
                continue;
            }
            objects[i].SetActive(true);
        }
    }
}
