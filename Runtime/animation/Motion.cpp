/*
 * Hands out zeroed animation memory from a list of blocks freed together, and keeps the links
 * through which a motion tells its users of a change. Allocation looks only at the newest block,
 * so whatever is left in an earlier one stays unused until the release.
 */
#include "Runtime/animation/Motion.h"

#include <algorithm>
#include <cstring>

#include "Runtime/core/memory/MemoryLabels.h"
#include "Runtime/core/memory/MemoryManager.h"

void ChainedAllocator::Reserve(size_t bytes)
{
    if (bytes == 0)
        return;
    uint8_t* data = static_cast<uint8_t*>(MallocWithLabel(bytes, 16, kMemAnimation, 0, __FILE__, __LINE__));
    if (data == nullptr)
        return;
    std::memset(data, 0, bytes);
    m_Blocks.push_back({data, bytes, 0});
}

void* ChainedAllocator::Allocate(size_t bytes, size_t alignment)
{
    if (alignment == 0)
        alignment = 1;
    // The current block first; else one new block that holds the request at any alignment.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        if (!m_Blocks.empty())
        {
            Block& block = m_Blocks.back();
            const uintptr_t base = uintptr_t(block.data);
            // Aligns the absolute address, then turns it back into an offset. With a base of 4096,
            // 10 bytes used and alignment 16, 4121 rounds down to 4112, so start is 16.
            const size_t start = ((base + block.used + alignment - 1) & ~uintptr_t(alignment - 1)) - base;
            // Testing start first keeps the unsigned subtraction from wrapping when the padding
            // runs past the block's end.
            if (start <= block.size && bytes <= block.size - start)
            {
                block.used = start + bytes;
                return block.data + start;
            }
        }
        if (attempt == 0)
        {
            const size_t blocks = m_Blocks.size();
            Reserve(std::max(m_BlockSize, bytes + alignment));
            // Reserve returns nothing, so an unchanged block count is how its failure shows here.
            if (m_Blocks.size() == blocks)
                return nullptr;
        }
    }
    return nullptr;
}

void ChainedAllocator::Release()
{
    for (Block& block : m_Blocks)
        FreeWithLabel(block.data, kMemAnimation);
    m_Blocks.clear();
}

Motion::Motion(int memLabel, int creationMode) : Super(memLabel, creationMode) {}

Motion::~Motion()
{
    m_Users.clear();
}

void Motion::AddObjectUser(Object* user, MotionUserCallback onModified)
{
    m_Users.push_back({user, onModified});
}

void Motion::RemoveObjectUser(Object* user)
{
    m_Users.erase(
        std::remove_if(m_Users.begin(), m_Users.end(), [user](const User& u) { return u.object == user; }),
        m_Users.end());
}

void Motion::NotifyObjectUsers()
{
    // A user may unregister while told: walk a copy.
    const std::vector<User> users = m_Users;
    for (const User& user : users)
        if (user.callback != nullptr)
            user.callback(user.object, this);
}
