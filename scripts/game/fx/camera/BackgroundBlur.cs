using System.Collections.Generic;
using VeltoEngine;

// One owner's wish for the background blur.
public class BlurRequest
{
    public GameObject owner;
    public float weight;

    public BlurRequest(GameObject owner, float weight)
    {
        this.owner = owner;
        this.weight = weight;
    }
}

// Blurs the game view behind the menus. Skeleton: keeps the requests and their strength; the image
// effect itself is not built yet.
public class BackgroundBlur : MonoBehaviour
{
    public List<BlurRequest> requests = new List<BlurRequest>();

    // The largest requested weight; 0 with no request.
    public float Strength
    {
        get
        {
            float strength = 0F;
            for (int i = 0; i < requests.Count; i++)
            {
                if (requests[i] != null && requests[i].weight > strength)
                    strength = requests[i].weight;
            }
            return strength;
        }
    }
}
