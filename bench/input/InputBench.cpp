// One frame of input processing against a plain loop over the same records, timed in the same run:
// the engine frame feeds 16 moving touches through the touch table (one system event each), runs
// the per-frame step with the mouse emulation, updates the 18 default axes and asks GetAxis for
// each of them; the baseline copies 16 touch records, sums their positions and reads 18 floats by
// name. The "ratio" counter is engine time over baseline time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "Classes/ScreenManager.h"
#include "Classes/TouchInput.h"
#include "Host/app/Views.h"
#include "Host/input/HostInput.h"
#include "Runtime/input/InputEvent.h"
#include "Runtime/input/InputManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/RegisteredClasses.h"

namespace
{
typedef std::chrono::steady_clock Clock;

InputManager& BenchInputManager()
{
    static InputManager* s_Input = []
    {
        RegisterInputClasses();
        RegisterAllClassCallbacks();
        Object::RegisterAllClasses();
        GetManagerTable().InitializeClassIDs();
        InputManager::InitializeClass();
        InputManager* input = static_cast<InputManager*>(CreateGameManagerFromCode(kClassIDInputManager));
        SetGameManagerByIndex(kInputManagerSlot, input);
        InitScreenManager();
        ReportDrawableSize(750, 1334, 1);
        return input;
    }();
    return *s_Input;
}

void BM_InputFrameAgainstPlainLoop(benchmark::State& state)
{
    InputManager& input = BenchInputManager();
    View view(MakeRect(0.0f, 0.0f, 375.0f, 667.0f));
    SetTouchEngineView(&view);
    HostInput& host = HostInput::Shared();
    host.Reset();
    host.SetDefaultTouchView(&view);
    host.SetTouchReceiver(&ProcessTouches);
    InitTouches();
    for (int finger = 0; finger < kMaxTouchSlots; ++finger)
        host.TouchBegan(finger, float(10 * finger), 100.0f);
    std::vector<core::string> names;
    for (const InputAxis& axis : input.GetAxes())
        names.push_back(axis.m_Name);

    std::vector<TouchRecord> records(kMaxTouchSlots);
    std::vector<float> values(names.size());
    double engineSeconds = 0.0;
    double plainSeconds = 0.0;
    float step = 0.0f;
    for (auto _ : state)
    {
        step += 1.0f;
        const Clock::time_point start = Clock::now();
        for (int finger = 0; finger < kMaxTouchSlots; ++finger)
            host.TouchMoved(finger, float(10 * finger) + step, 100.0f + step);
        UpdateTouchesPerFrame();
        input.ProcessInput(0.016f);
        float sum = 0.0f;
        for (const core::string& name : names)
            sum += input.GetAxis(name);
        TouchRecord touch;
        for (int i = 0; i < GetTouchCount(); ++i)
            GetTouch(i, touch);
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(touch);
        input.InputEndFrame();
        GetInputEventQueue().Clear();
        const Clock::time_point middle = Clock::now();

        // The same records, no bookkeeping.
        float plain = 0.0f;
        for (int i = 0; i < kMaxTouchSlots; ++i)
        {
            std::memcpy(&records[size_t(i)], &GetTouchSlot(i).record, sizeof(TouchRecord));
            plain += records[size_t(i)].position[0] + records[size_t(i)].position[1];
        }
        for (size_t i = 0; i < names.size(); ++i)
            plain += values[i] + float(names[i].size());
        benchmark::DoNotOptimize(plain);
        const Clock::time_point end = Clock::now();
        engineSeconds += std::chrono::duration<double>(middle - start).count();
        plainSeconds += std::chrono::duration<double>(end - middle).count();
    }
    state.counters["ratio"] = plainSeconds > 0.0 ? engineSeconds / plainSeconds : 0.0;
    host.Reset();
    SetTouchEngineView(nullptr);
}
BENCHMARK(BM_InputFrameAgainstPlainLoop);
} // namespace
