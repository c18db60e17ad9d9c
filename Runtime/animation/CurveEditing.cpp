/*
 * Copies a time range of a clip's rotation, position, scale and float curves onto the end of
 * another clip's lists, with an optional closing loop frame. Each record is cut by the templates
 * of the header, and curves that yield nothing in the range are dropped. Rotations need one more
 * pass after the copy, because the loop key may have the opposite sign of its neighbour.
 */
#include "Runtime/animation/CurveEditing.h"

#include "Runtime/animation/AnimationClip.h"

namespace
{
template <class Record>
void CopyRecords(std::vector<Record>& from, std::vector<Record>& to, float start, float end, float loopTime,
                 bool addLoopFrame)
{
    for (Record& record : from)
    {
        Record copy = record;
        // The record's binding data is kept while its keys go, since the cut supplies new ones.
        copy.curve.GetKeys().clear();
        copy.curve.SetInternalPreInfinity(2);
        copy.curve.SetInternalPostInfinity(2);
        if (!ExtractCurveRange(record.curve, copy.curve, start, end))
            continue;
        if (addLoopFrame)
            AddLoopFrame(copy.curve, loopTime);
        to.push_back(copy);
    }
}
} // namespace

void CopyClipCurveRange(AnimationClip& source, AnimationClip& destination, float start, float end,
                        bool addLoopFrame)
{
    if (start > end)
        std::swap(start, end);
    // One sample past the end, measured from the shifted start: 1 to 3 at 30 samples a second
    // gives 2 + 1/30, about 2.033. The swap above keeps the length from being negative.
    const float loopTime = (end - start) + 1.0F / source.GetSampleRate();
    CopyRecords(source.GetRotationCurves(), destination.GetRotationCurves(), start, end, loopTime,
                addLoopFrame);
    if (addLoopFrame)
        for (QuaternionCurve& record : destination.GetRotationCurves())
        {
            auto& keys = record.curve.GetKeys();
            const size_t n = keys.size();
            // q and -q are the same rotation, but a negative dot product would make the
            // interpolation swing the long way round. The loop key is negated, and its slopes are
            // redone because they were computed for the old sign.
            if (n >= 2 && Dot(keys[n - 1].value, keys[n - 2].value) < 0.0F)
            {
                keys[n - 1].value = keys[n - 1].value * -1.0F;
                SmoothTangentLooped(record.curve, int(n) - 1, 0.0F);
            }
        }
    CopyRecords(source.GetPositionCurves(), destination.GetPositionCurves(), start, end, loopTime,
                addLoopFrame);
    CopyRecords(source.GetScaleCurves(), destination.GetScaleCurves(), start, end, loopTime, addLoopFrame);
    CopyRecords(source.GetFloatCurves(), destination.GetFloatCurves(), start, end, loopTime, addLoopFrame);
    destination.ClipWasModified(true);
}
