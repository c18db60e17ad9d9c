using System.Collections;
using VeltoEngine;

public enum FieldState
{
    Emitting = 0,
    Stopping = 1,
    Hidden = 2,
}

// Particle-system tiles on a wrapping grid that follows the game camera's view. Emission follows
// intensity; at 0 the field stops and hides its tiles once the last particles have died.
public class ParticleField : MonoBehaviour
{
    public const string HideMethod = "HideTiles";
    public const string RestartMethod = "Restart";

    public ObjectGrid grid;
    public FieldState state = FieldState.Emitting;
    public float intensity;
    public float baseEmission;
    public Vector2 viewOffset = Vector2.zero;
    public Vector2 gridOffset = Vector2.zero;
    public bool cullTiles;
    public float lifetime;

    private bool Built()
    {
        return grid != null && grid.rows != null && grid.CellCount() > 0;
    }

    private void Start()
    {
        GameCamera view = GameCamera.Instance;
        if (grid == null || grid.prefab == null || view == null)
        {
            Debug.LogError("ParticleField " + name + ": needs a grid with a prefab and a game camera");
            return;
        }
        grid.Build(view.nearView.center + new Vector3(gridOffset.x, gridOffset.y, 0F), transform, false);
        for (int i = 0; i < grid.CellCount(); i++)
        {
            GridCell cell = grid.GetCell(i);
            if (cell.instance == null)
                continue;
            ParticleSystem[] systems = cell.instance.GetComponentsInChildren<ParticleSystem>(true);
            cell.particles = systems.Length > 0 ? systems[0] : null;
            if (cell.particles != null)
                lifetime = cell.particles.startLifetime;
            cell.instance.SetActive(false);
            if (cell.particles != null)
                cell.particles.emissionRate = 0F;
        }
    }

    private void Update()
    {
        if (!Built())
            return;
        int count = grid.CellCount();
        if (intensity > 0F)
        {
            if (state == FieldState.Stopping)
                CancelInvoke(HideMethod);
            state = FieldState.Emitting;
            GameCamera camera = GameCamera.Instance;
            if (camera == null)
                return;
            Bounds view = camera.nearView;
            view.center = view.center + new Vector3(viewOffset.x, viewOffset.y, 0F);
            Bounds area = grid.bounds;
            if (!view.Intersects(area))
                grid.Relayout(view.center + new Vector3(gridOffset.x, gridOffset.y, 0F));
            else if (view.max.x >= area.max.x)
                grid.ScrollRight();
            else if (view.max.y >= area.max.y)
                grid.ScrollUp();
            else if (area.min.x >= view.min.x)
                grid.ScrollLeft();
            else if (area.min.y >= view.min.y)
                grid.ScrollDown();
            float rate = baseEmission * intensity;
            for (int i = 0; i < count; i++)
            {
                GridCell cell = grid.GetCell(i);
                if (cell.particles != null)
                    cell.particles.emissionRate = rate;
                if (cell.instance == null)
                    continue;
                if (cullTiles)
                    cell.instance.SetActive(cell.bounds.Intersects(view));
                else if (!cell.instance.activeSelf)
                    cell.instance.SetActive(true);
            }
        }
        else if (state == FieldState.Emitting)
        {
            state = FieldState.Stopping;
            for (int i = 0; i < count; i++)
            {
                GridCell cell = grid.GetCell(i);
                if (cell.particles != null)
                    cell.particles.emissionRate = 0F;
            }
            Invoke(HideMethod, lifetime);
        }
    }

    public void HideTiles()
    {
        if (state != FieldState.Stopping || !Built())
            return;
        state = FieldState.Hidden;
        for (int i = 0; i < grid.CellCount(); i++)
        {
            GridCell cell = grid.GetCell(i);
            if (cell.instance != null)
                cell.instance.SetActive(false);
        }
    }

    public void StopAll()
    {
        if (!Built())
            return;
        for (int i = 0; i < grid.CellCount(); i++)
        {
            ParticleSystem particles = grid.GetCell(i).particles;
            if (particles != null)
                particles.Stop(true);
        }
    }

    public void ClearAll()
    {
        if (!Built())
            return;
        for (int i = 0; i < grid.CellCount(); i++)
        {
            ParticleSystem particles = grid.GetCell(i).particles;
            if (particles != null)
                particles.Clear(true);
        }
    }

    public void PlayAll()
    {
        if (!Built())
            return;
        for (int i = 0; i < grid.CellCount(); i++)
        {
            ParticleSystem particles = grid.GetCell(i).particles;
            if (particles != null)
                particles.Play(true);
        }
    }

    public IEnumerator Restart()
    {
        StopAll();
        ClearAll();
        yield return null;
        if (intensity <= 0F)
            yield break;
        PlayAll();
        yield return null;
        if (Built())
        {
            for (int i = 0; i < grid.CellCount(); i++)
            {
                ParticleSystem particles = grid.GetCell(i).particles;
                if (particles != null)
                    particles.Simulate(particles.startLifetime, true, true);
            }
        }
        yield return null;
        PlayAll();
    }

    public void StopRestart()
    {
        StopCoroutine(RestartMethod);
    }
}
