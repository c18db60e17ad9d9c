using System;
using VeltoEngine;
using Object = VeltoEngine.Object;
using static ProbeAnswers;

// Probes of the navigation API; each answers what it saw, joined with "|". The tests load a
// 20 x 20 plane (corners (0, 0, 0) and (20, 0, 20)) for the probes that say so.
public static class NavigationProbes
{
    static string V(Vector3 v)
    {
        return v.x + "," + v.y + "," + v.z;
    }

    static string Hit(NavMeshHit hit)
    {
        return V(hit.position) + ";" + V(hit.normal) + ";" + hit.distance + ";" + hit.hit;
    }

    static NavMeshAgent NewAgent(Vector3 position)
    {
        GameObject go = new GameObject("Walker");
        go.transform.position = position;
        return go.AddComponentOfType<NavMeshAgent>();
    }

    // No mesh: the agent stays out of the crowd.
    public static string UnplacedAgent()
    {
        NavMeshAgent agent = NewAgent(new Vector3(1, 2, 3));
        OffMeshLinkData link = agent.currentOffMeshLinkData;
        NavMeshPath path = new NavMeshPath();
        agent.CopyPathTo(path);
        string[] seen = new string[] {
            agent.remainingDistance.ToString(),
            ((int)agent.pathStatus).ToString(),
            link.valid + "," + link.activated + "," + (int)link.linkType + "," + V(link.startPos) + "," + V(link.endPos) + "," + (link.offMeshLink == null),
            V(agent.pathEndPosition),
            V(agent.velocity),
            ((int)path.status) + "," + path.corners.Length,
            agent.SetDestination(new Vector3(5, 0, 5)).ToString(),
        };
        Object.DestroyImmediate(agent.gameObject);
        return string.Join("|", seen);
    }

    // Clamped settings, the path property's objects and its null checks.
    public static string AgentSettings()
    {
        NavMeshAgent agent = NewAgent(new Vector3(0, 0, 0));
        agent.speed = -3.0F;
        float speed = agent.speed;
        agent.radius = 0.0F;
        float radius = agent.radius;
        agent.height = -1.0F;
        float height = agent.height;
        agent.avoidancePriority = 42;
        NavMeshPath first = agent.path;
        NavMeshPath second = agent.path;
        string[] seen = new string[] {
            speed + "," + radius + "," + height + "," + agent.avoidancePriority,
            (first != null && second != null && !object.ReferenceEquals(first, second)).ToString(),
            Catch(() => agent.path = null),
            Catch(() => agent.SetPath(null)),
            Catch(() => agent.CopyPathTo(null)),
            Catch(() => agent.CalculatePath(Vector3.zero, null)),
        };
        Object.DestroyImmediate(agent.gameObject);
        return string.Join("|", seen);
    }

    // The statics with no mesh loaded.
    public static string QueriesWithoutMesh()
    {
        NavMeshHit hit;
        bool sampled = NavMesh.SamplePosition(new Vector3(5, 0, 5), out hit, 10.0F, -1);
        string sample = sampled + ";" + Hit(hit);
        NavMeshHit ray;
        bool blocked = NavMesh.Raycast(Vector3.zero, new Vector3(1, 0, 1), out ray, -1);
        NavMeshTriangles triangles = NavMesh.GetTriangulation();
        Vector3[] vertices = new Vector3[1];
        int[] indices = new int[2];
        NavMesh.Triangulate(out vertices, out indices);
        NavMeshPath path = new NavMeshPath();
        bool found = NavMesh.CalculatePath(Vector3.zero, Vector3.one, -1, path);
        return string.Join("|", new string[] {
            sample,
            blocked + ";" + ray.hit,
            triangles.vertices.Length + "," + triangles.indices.Length + "," + triangles.layers.Length,
            (vertices == null ? "null" : vertices.Length.ToString()) + "," + (indices == null ? "null" : indices.Length.ToString()),
            found + "," + (int)path.status + "," + path.corners.Length + "," + object.ReferenceEquals(path.corners, path.corners),
        });
    }

    // The layer table through NavMesh.
    public static string Layers()
    {
        NavMesh.SetLayerCost(3, 2.5F);
        float set = NavMesh.GetLayerCost(3);
        NavMesh.SetLayerCost(3, 1.0F);
        return string.Join("|", new string[] {
            NavMesh.GetLayerCost(0) + "," + set,
            NavMesh.GetLayerCost(40).ToString(),
            NavMesh.GetLayerCost(-1).ToString(),
            NavMesh.GetNavMeshLayerFromName("none") + "," + NavMesh.GetNavMeshLayerFromName("Jump") + "," + NavMesh.GetNavMeshLayerFromName(null),
        });
    }

    // On the plane: sampling above it, a path with its shared corner array, one off the mesh.
    public static string QueriesOnPlane()
    {
        NavMeshHit high;
        bool near = NavMesh.SamplePosition(new Vector3(5, 3, 5), out high, 2.0F, -1);
        NavMeshHit low;
        bool far = NavMesh.SamplePosition(new Vector3(5, 3, 5), out low, 4.0F, -1);
        NavMeshPath path = new NavMeshPath();
        bool found = NavMesh.CalculatePath(new Vector3(1, 0, 1), new Vector3(19, 0, 19), -1, path);
        Vector3[] corners = path.corners;
        bool shared = object.ReferenceEquals(corners, path.corners);
        bool offMesh = NavMesh.CalculatePath(new Vector3(1, 0, 1), new Vector3(500, 0, 500), -1, path);
        NavMeshPath fresh = new NavMeshPath();
        bool freshOff = NavMesh.CalculatePath(new Vector3(1, 0, 1), new Vector3(500, 0, 500), -1, fresh);
        NavMeshTriangles triangles = NavMesh.GetTriangulation();
        return string.Join("|", new string[] {
            near + ";" + Hit(high),
            far + ";" + low.distance + ";" + V(low.normal) + ";" + low.hit,
            found + "," + (int)path.status + "," + corners.Length + "," + V(corners[0]) + "," + V(corners[corners.Length - 1]) + "," + shared,
            offMesh + "," + (int)path.status + "," + path.corners.Length,
            freshOff + "," + (int)fresh.status,
            triangles.vertices.Length + "," + triangles.indices.Length + "," + triangles.layers.Length,
        });
    }

    // A placed agent: stopping, resuming, a destination while stopped, agent layer costs and a copy
    // of its path into one whose corners were read.
    public static string PlacedAgent()
    {
        NavMeshAgent agent = NewAgent(new Vector3(2, 0, 2));
        bool destination = agent.SetDestination(new Vector3(18, 0, 18));
        agent.velocity = new Vector3(1, 0, 0);
        agent.Stop(true);
        string stopped = V(agent.velocity) + "," + agent.updatePosition;
        agent.Resume();
        string resumed = agent.updatePosition.ToString();
        agent.Stop(true);
        bool again = agent.SetDestination(new Vector3(10, 0, 18));
        string restarted = again + "," + agent.updatePosition;
        string costs = agent.GetLayerCost(0) + "," + agent.GetLayerCost(32) + "," + agent.GetLayerCost(-1);
        NavMeshPath path = new NavMeshPath();
        NavMesh.CalculatePath(new Vector3(1, 0, 1), new Vector3(19, 0, 1), -1, path);
        Vector3[] before = path.corners;
        agent.ResetPath();
        agent.CopyPathTo(path);
        Vector3[] after = path.corners;
        string copy = before.Length + "," + after.Length + "," + (int)path.status + "," + object.ReferenceEquals(before, after);
        Object.DestroyImmediate(agent.gameObject);
        return string.Join("|", new string[] { destination.ToString(), stopped, resumed, restarted, costs, copy });
    }

    // Links: an unchanged activation, settings that only store, the transform ends and an empty record.
    public static string Links()
    {
        GameObject go = new GameObject("Link");
        OffMeshLink link = go.AddComponentOfType<OffMeshLink>();
        GameObject end = new GameObject("End");
        bool activated = link.activated;
        link.activated = activated;
        link.biDirectional = false;
        link.autoUpdatePositions = true;
        link.costOverride = 3.0F;
        link.endTransform = end.transform;
        string ends = (link.startTransform == null) + "," + (link.endTransform == end.transform);
        link.endTransform = null;
        OffMeshLinkData none = new OffMeshLinkData();
        string seen = string.Join("|", new string[] {
            activated + "," + link.activated + "," + link.occupied,
            link.biDirectional + "," + link.autoUpdatePositions + "," + link.costOverride + "," + link.navMeshLayer,
            ends + "," + (link.endTransform == null),
            none.valid + "," + none.activated + "," + (none.offMeshLink == null),
        });
        Object.DestroyImmediate(go);
        Object.DestroyImmediate(end);
        return seen;
    }

    // Obstacle sizes are clamped; the velocity and carving settings read back.
    public static string Obstacles()
    {
        GameObject go = new GameObject("Obstacle");
        NavMeshObstacle obstacle = go.AddComponentOfType<NavMeshObstacle>();
        obstacle.radius = 0.0F;
        float zero = obstacle.radius;
        obstacle.radius = -1.0F;
        float negative = obstacle.radius;
        obstacle.height = 3.0F;
        obstacle.velocity = new Vector3(1, 2, 3);
        obstacle.carvingMoveThreshold = -0.5F;
        obstacle.carving = true;
        string seen = zero + "," + negative + "," + obstacle.height + "|" + V(obstacle.velocity) + "|" +
                      obstacle.carving + "," + obstacle.carvingMoveThreshold + "," + obstacle.enabled;
        Object.DestroyImmediate(go);
        return seen;
    }
}
