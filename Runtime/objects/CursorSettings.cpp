/*
 * Keeps the current and the default cursor as plain records and copies between them as callers
 * switch. The state sits in one instance that Get creates on demand, so even a query can create
 * it. Records chosen through SetCursor are also cached by device texture handle, at most one for
 * each handle.
 */
#include "Runtime/objects/CursorSettings.h"

#include <cmath>
#include <new>

#include "Runtime/core/memory/MemoryManager.h"

namespace
{
CursorManager* s_CursorManager = nullptr;

// Hotspots closer than this reuse the cached cursor.
const float kHotspotEpsilon = 1e-6f;
} // namespace

CursorManager::CursorManager() : m_DefaultCursor(), m_CurrentCursor(), m_DefaultSet(false) {}

CursorManager& CursorManager::Get()
{
    if (s_CursorManager == nullptr)
    {
        // Raw labelled memory plus placement new: Cleanup has to mirror it with an explicit
        // destructor call and a free under the same label.
        void* storage = MallocWithLabel(sizeof(CursorManager), alignof(CursorManager), kMemManager, 0,
                                        __FILE__, __LINE__);
        s_CursorManager = new (storage) CursorManager();
    }
    return *s_CursorManager;
}

void CursorManager::SetDefaultCursor(const CursorTexture* texture, float hotspotX, float hotspotY)
{
    if (texture == nullptr)
        return;
    CursorManager& manager = Get();
    manager.m_DefaultCursor = {texture->instanceID, hotspotX, hotspotY};
    manager.m_CurrentCursor = manager.m_DefaultCursor;
    manager.m_DefaultSet = true;
}

void CursorManager::SetCursor(const CursorTexture* texture, float hotspotX, float hotspotY, int)
{
    CursorManager& manager = Get();
    if (texture == nullptr)
    {
        // Before a default is set this copies the zeroed record: texture id 0, hotspot (0, 0).
        manager.m_CurrentCursor = manager.m_DefaultCursor;
        return;
    }
    // A hit needs both axes to match: with (4, 4) cached, asking for (4, 5) drops the old record
    // and stores the new one.
    auto cached = manager.m_CursorCache.find(texture->deviceTextureHandle);
    if (cached != manager.m_CursorCache.end() &&
        std::fabs(cached->second.hotspotX - hotspotX) < kHotspotEpsilon &&
        std::fabs(cached->second.hotspotY - hotspotY) < kHotspotEpsilon)
    {
        manager.m_CurrentCursor = cached->second;
        return;
    }
    if (cached != manager.m_CursorCache.end())
        manager.m_CursorCache.erase(cached);
    const CursorRecord record = {texture->instanceID, hotspotX, hotspotY};
    manager.m_CursorCache[texture->deviceTextureHandle] = record;
    manager.m_CurrentCursor = record;
}

void CursorManager::Cleanup()
{
    if (s_CursorManager == nullptr)
        return;
    s_CursorManager->~CursorManager();
    FreeWithLabel(s_CursorManager, kMemManager);
    // Clearing the pointer lets a later Get build a fresh instance, with no default set.
    s_CursorManager = nullptr;
}

const CursorRecord& CursorManager::GetDefaultCursor()
{
    return Get().m_DefaultCursor;
}

const CursorRecord& CursorManager::GetCurrentCursor()
{
    return Get().m_CurrentCursor;
}

bool CursorManager::IsDefaultSet()
{
    return Get().m_DefaultSet;
}

int CursorManager::GetCachedCursorCount()
{
    return int(Get().m_CursorCache.size());
}
