using System.Collections;
using VeltoEngine;

// From the start delay to the end of a run: begin, step every frame, finish, and retire or loop.
public partial class HashTweenComponent
{
    IEnumerator Start()
    {
        if (retired)
            yield break;
        if (startDelay > 0F)
            yield return StartCoroutine("WaitStartDelay");
        BeginTween();
    }

    public IEnumerator WaitStartDelay()
    {
        delayStartTime = Time.time;
        yield return new WaitForSeconds(startDelay);
        if (resumeAfterDelay)
        {
            resumeAfterDelay = false;
            BeginTween();
        }
    }

    public void BeginTween()
    {
        if (retired)
            return;
        SendTweenCallback(HashTweenTexts.OnStart);
        if (retired)
            return;
        if (!isLoopRestart)
        {
            ResolveConflicts();
            // A tween retired here (a conflict, a filler that found nothing to tween) never runs.
            if (retired)
                return;
            FillSlots();
            if (retired)
                return;
        }
        if (kind == HashTweenTexts.ClipPlayKind)
            targetAudio.PlayOneShot(targetAudio.clip, 1F);
        running = true;
    }

    void Update()
    {
        if (!usePhysics)
            DriveFrame();
    }

    void FixedUpdate()
    {
        if (usePhysics)
            DriveFrame();
    }

    // One frame of a running tween. A NaN progress fails both tests and finishes the run.
    public void DriveFrame()
    {
        if (!running)
            return;
        if (!backwards)
        {
            if (progress < 1F)
                StepTween();
            else
                FinishTween();
        }
        else
        {
            if (progress > 0F)
                StepTween();
            else
                FinishTween();
        }
    }

    public void StepTween()
    {
        applyStep();
        SendTweenCallback(HashTweenTexts.OnUpdate);
        AdvanceProgress();
    }

    public void AdvanceProgress()
    {
        if (stepInRealTime)
            elapsed += Time.realtimeSinceStartup - realTimeAtLastStep;
        else
            elapsed += Time.deltaTime;
        progress = backwards ? 1F - elapsed / duration : elapsed / duration;
        realTimeAtLastStep = Time.realtimeSinceStartup;
    }

    public void FinishTween()
    {
        running = false;
        progress = progress > 0.5F ? 1F : 0F;
        applyStep();
        if (kind == HashTweenTexts.ValueKind)
            SendTweenCallback(HashTweenTexts.OnUpdate);
        if (loopKind == LoopKind.Once)
            RetireTween();
        else
            LoopTween();
        SendTweenCallback(HashTweenTexts.OnComplete);
    }

    public void LoopTween()
    {
        switch (loopKind)
        {
            case LoopKind.Repeat:
                progress = 0F;
                elapsed = 0F;
                applyStep();
                StartCoroutine(WaitAndRestart());
                break;
            case LoopKind.BackAndForth:
                backwards = !backwards;
                elapsed = 0F;
                StartCoroutine(WaitAndRestart());
                break;
            default:
                // Idle until retired from outside.
                break;
        }
    }

    public IEnumerator WaitAndRestart()
    {
        if (startDelay > 0F)
        {
            delayStartTime = Time.time;
            yield return new WaitForSeconds(startDelay);
        }
        isLoopRestart = true;
        BeginTween();
    }
}
