/*
 * Appends each structure to the output as a zero-filled block and keeps a stack of open blocks, so
 * a parent's cursor is still in place once its child block ends. Field writes go to the top
 * block's cursor. A pointer field is written before its target exists: its offset is computed from
 * where the next block will begin, and the returned record lets the pointer be redirected later if
 * the target's bytes turn out to be a repeat.
 */
#include "Runtime/serialize/OffsetPtrBlobWriter.h"

#include "Runtime/core/log/Log.h"

OffsetPtrBlobWriter::OffsetPtrBlobWriter(DynamicArray<uint8_t>& output, uint32_t options, int targetPlatform)
    : m_Output(output), m_TargetPlatform(targetPlatform), m_NewBlock(true), m_Reuse(false),
      m_64BitPointers(IsTargetPlatform64Bit(targetPlatform)), m_Swap((options & kSwapEndianess) != 0)
{
    m_Flags = options;
}

bool OffsetPtrBlobWriter::IsTargetPlatform64Bit(int targetPlatform)
{
    return targetPlatform == 19 || targetPlatform == 22 || targetPlatform == 24 || targetPlatform == 25;
}

void OffsetPtrBlobWriter::SwapBytes(uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count / 2; ++i)
    {
        const uint8_t byte = bytes[i];
        bytes[i] = bytes[count - 1 - i];
        bytes[count - 1 - i] = byte;
    }
}

void OffsetPtrBlobWriter::BeginBlock(size_t size, const void* source, size_t alignment)
{
    const size_t start = RoundUp(m_Output.Size(), alignment);
    // The block is pushed even when the reservation below fails; the output then stays short and
    // the size checks in WriteAtCursor and WriteWord reject the writes.
    m_Blocks.push_back(Block{start, 0, source, size});
    // Exact growth: the blob is copied out once it is finished.
    if (m_Output.Reserve(uint32_t(start + size)))
        m_Output.ResizeFill(uint32_t(start + size), 0);
    m_NewBlock = false;
}

void OffsetPtrBlobWriter::EndBlock()
{
    if (!m_Blocks.empty())
        m_Blocks.pop_back();
}

void OffsetPtrBlobWriter::AlignCursor(size_t mask)
{
    if (m_Blocks.empty())
        return;
    Block& top = m_Blocks.back();
    // The absolute position is aligned, not the cursor alone: with start 4, cursor 1 and mask 3,
    // position 5 becomes 8 and the cursor 4.
    top.cursor = ((top.start + top.cursor + mask) & ~mask) - top.start;
}

void OffsetPtrBlobWriter::WriteAtCursor(const uint8_t* bytes, size_t count)
{
    if (m_Blocks.empty())
        return;
    Block& top = m_Blocks.back();
    const size_t position = top.start + top.cursor;
    // A routine that writes past its declared size is a bug in that routine: never past the output.
    if (top.cursor + count > top.size || position + count > m_Output.Size())
    {
        VELTO_LOG_ERROR("Blob field written outside its block");
        return;
    }
    std::memcpy(m_Output.Data() + position, bytes, count);
    top.cursor += count;
}

void OffsetPtrBlobWriter::WriteWord(size_t position, uint32_t word)
{
    if (position + 4 > m_Output.Size())
    {
        VELTO_LOG_ERROR("Blob offset written outside its block");
        return;
    }
    uint8_t bytes[4];
    std::memcpy(bytes, &word, 4);
    if (m_Swap)
        SwapBytes(bytes, 4);
    std::memcpy(m_Output.Data() + position, bytes, 4);
}

void OffsetPtrBlobWriter::WriteOffsetValue(size_t position, uint32_t low, uint32_t high)
{
    if (m_64BitPointers)
    {
        // WriteWord reverses bytes within one word only, so the two halves trade places as well to
        // reverse all eight bytes.
        WriteWord(position, m_Swap ? high : low);
        WriteWord(position + 4, m_Swap ? low : high);
    }
    else
        WriteWord(position, low);
}

void OffsetPtrBlobWriter::TransferOffsetPtr(bool nonNull, OffsetPtrRecord& record, size_t alignment)
{
    m_NewBlock = nonNull;
    if (m_Blocks.empty())
        return;
    Block& top = m_Blocks.back();
    const size_t pointerPosition = top.start + top.cursor;
    const size_t targetPosition = RoundUp(m_Output.Size(), alignment);
    // A pointer at 8 with 20 bytes of output and alignment 16 gets its target at 32 and stores 24.
    // This holds only if the next BeginBlock uses the same alignment and nothing is appended in
    // between.
    WriteOffsetValue(pointerPosition, nonNull ? uint32_t(targetPosition - pointerPosition) : 0, 0);
    if (nonNull)
    {
        record.pointerPosition = uint32_t(pointerPosition);
        record.targetPosition = uint32_t(targetPosition);
        record.outputSizeBeforeTarget = uint32_t(m_Output.Size());
    }
    else
        record = OffsetPtrRecord();
    top.cursor += m_64BitPointers ? 8 : 4;
    // The native platform value is not in the 64-bit list, so 4 + 4 gives the 8 bytes that
    // GetOffsetPtrSize reports.
    if (IsNativeLayout())
        top.cursor += 4;
}

void OffsetPtrBlobWriter::ReuseIdenticalBlock(const OffsetPtrRecord& record, size_t step)
{
    if (!m_Reuse || record.IsNull() || step == 0)
        return;
    const size_t target = record.targetPosition;
    const size_t end = m_Output.Size();
    if (target > end)
        return;
    const size_t length = end - target;
    const uint8_t* data = m_Output.Data();
    for (size_t candidate = 0; candidate < target; candidate += step)
    {
        // The candidate must end before the target starts, so a block is not matched against its
        // own bytes.
        if (candidate + length <= target && std::memcmp(data + candidate, data + target, length) == 0)
        {
            WriteOffsetValue(record.pointerPosition, uint32_t(candidate - record.pointerPosition), 0);
            // Cutting back to the size before the target also drops the padding that aligned it.
            m_Output.ResizeFill(record.outputSizeBeforeTarget, 0);
            return;
        }
    }
}
