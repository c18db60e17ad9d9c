#if VELTO_DEV_MENU
using System.Collections.Generic;
using VeltoEngine;

// Writes every element of an array or a list each frame.
public class ArrayListBenchmark : MonoBehaviour
{
    public Vector3[] array;
    public List<Vector3> list;
    public bool useList;
    public int count = 10000;

    private void Start()
    {
        array = new Vector3[10000];
        list = new List<Vector3>(count);
        for (int i = 0; i < count; i++)
            list.Add(Vector3.zero);
    }

    private void Update()
    {
        if (!useList)
        {
            for (int i = 0; i < array.Length; i++)
                array[i] = new Vector3(i, i, i);
            return;
        }
        for (int i = 0; i < count && i < list.Count; i++)
            list[i] = new Vector3(i, i, i);
    }
}

// Reads the ground a thousand times a frame, by the keypoints (0) or by a ray (1).
public class GroundProbeBenchmark : MonoBehaviour
{
    public Transform probe;
    public int mode;
    public float result;
    public int layerMask;

    private void Start()
    {
        probe = transform;
    }

    private void Update()
    {
        for (int i = 0; i < 1000; i++)
        {
            if (mode == 0)
            {
                result = GameWorld.GetGroundHeight(probe.position.x);
                result = GameWorld.GetGroundHeight(probe.position.x);
            }
            else if (mode == 1)
            {
                Vector3 p = probe.position;
                RaycastHit2D hit = Physics2D.Raycast(new Vector2(p.x, p.y + 100F), -Vector2.up, float.PositiveInfinity, layerMask);
                result = hit.collider != null ? hit.point.y : float.NaN;
            }
        }
    }
}

// Fills a new or a reused list with about a thousand vectors each frame.
public class ListAllocationBenchmark : MonoBehaviour
{
    public List<Vector3> list = new List<Vector3>();
    public bool reuseList;

    private void Update()
    {
        int n = Random.Range(900, 1100);
        List<Vector3> target = reuseList ? list : new List<Vector3>();
        target.Clear();
        for (int i = 0; i < n; i++)
            target.Add(Vector3.zero);
    }
}
#endif
