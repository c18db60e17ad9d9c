using System.Collections.Generic;
using VeltoEngine;

// The perch points of the scene and the common size of a perch area; hands a free perch to a
// creature that lands near one.
public class PerchRegistry : PersistentSingleton<PerchRegistry>
{
    public List<PerchPoint> perches = new List<PerchPoint>();
    public Vector3 perchSize;

    public void Register(PerchPoint point)
    {
        if (perches == null)
            perches = new List<PerchPoint>();
        if (!perches.Contains(point))
            perches.Add(point);
    }

    // The first accepting perch in registration order; destroyed entries are skipped.
    public PerchPoint Claim(Vector3 position, GameObject claimant)
    {
        if (perches == null)
            return null;
        int count = perches.Count;
        for (int i = 0; i < count; i++)
        {
            PerchPoint point = perches[i];
            if (point == null)
                continue;
            if (point.CanAccept(position))
            {
                point.occupant = claimant;
                return point;
            }
        }
        return null;
    }
}
