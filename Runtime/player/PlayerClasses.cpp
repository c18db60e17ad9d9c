#include "Runtime/player/PlayerClasses.h"

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/objects/DelayedCallManager.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/RegisteredClasses.h"
#include "Runtime/player/BuildSettings.h"
#include "Runtime/player/PlayerSettings.h"
#include "Runtime/player/QualitySettings.h"
#include "Runtime/player/TimeManager.h"
#include "Runtime/serialize/SerializeClasses.h"

namespace
{
TimeManager* FindTimeManager()
{
    Object* manager = GetGameManagerIfExists(kTimeManagerSlot);
    return manager != nullptr ? static_cast<TimeManager*>(manager) : nullptr;
}

double DelayedCallTime()
{
    const TimeManager* time = FindTimeManager();
    return time != nullptr ? time->GetCurTime() : 0.0;
}

int DelayedCallFrameCount()
{
    const TimeManager* time = FindTimeManager();
    return time != nullptr ? time->GetFrameCount() : 0;
}
} // namespace

void RegisterPlayerClasses()
{
    // The libraries the player links attach their classes too.
    RegisterSerializeClasses();
    RegisterScriptingClasses();
    AttachBuiltClass(TimeManager::GetClassIDStatic(), &DescribeBuiltClass<TimeManager>);
    AttachBuiltClass(BuildSettings::GetClassIDStatic(), &DescribeBuiltClass<BuildSettings>);
    AttachBuiltClass(PlayerSettings::GetClassIDStatic(), &DescribeBuiltClass<PlayerSettings>);
    AttachBuiltClass(QualitySettings::GetClassIDStatic(), &DescribeBuiltClass<QualitySettings>);
    // Delayed calls run on the time manager's clock.
    static const DelayedCallClock s_Clock = {&DelayedCallTime, &DelayedCallFrameCount};
    SetDelayedCallClock(&s_Clock);
}
