// The camera list, the choice of camera, preset and frame-rate range, and the capture controller's
// double-buffered hand-over of frames to the main thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Runtime/video/CameraDevices.h"
#include "Runtime/video/CaptureController.h"
#include "tests/core/log/LogCapture.h"
#include "tests/video/VideoTestSupport.h"

namespace
{
// A clash is settled by adding a suffix to the name tried last, not to the original. The third X
// finds "X" taken, then "X 1" taken, and so ends as "X 1 2" rather than "X 2". Y clashes with
// nothing and keeps its name.
TEST(CameraDevicesTest, NamesAreMadeUniqueAndFrontCamerasFlagged)
{
    ScopedCameras cameras({Camera("X"), Camera("X", media::kCapturePositionFront), Camera("X"), Camera("Y")});
    const std::vector<CameraDeviceEntry> list = EnumerateCameraDevices();
    ASSERT_EQ(4u, list.size());
    const char* names[] = {"X", "X 1", "X 1 2", "Y"};
    const int flags[] = {0, 1, 0, 0};
    for (size_t i = 0; i < list.size(); ++i)
    {
        EXPECT_EQ(names[i], list[i].name) << i;
        EXPECT_EQ(flags[i], list[i].flags) << i;
    }
    // An empty name stands for the first camera. A given name comes back unchanged even when no
    // such camera is listed, as "Other" shows, so a result from here is no proof that the device
    // exists.
    EXPECT_EQ("X", DefaultCameraDeviceName(""));
    EXPECT_EQ("Other", DefaultCameraDeviceName("Other"));
    // The lookup goes by the names made unique above and returns the position in the list, so the
    // suffix is what tells the third X from the first.
    EXPECT_EQ(2, FindCameraDevice("X 1 2"));
    EXPECT_EQ(0, FindCameraDevice(""));
}

TEST(CameraDevicesTest, NoCameraNoCaptureClassAndUnknownNamesAreReported)
{
    {
        // Each block ends its camera setup and log capture before the next block creates its own,
        // so a message from the first case can't satisfy the check in the second.
        ScopedCameras none({});
        LogCapture log;
        EXPECT_EQ(kNoCameraAvailableName, DefaultCameraDeviceName(""));
        EXPECT_EQ(-1, FindCameraDevice(""));
        // Checked after both calls, so this does not pin down which of the two logs the message.
        EXPECT_TRUE(
            log.Contains("No available webcams are found. Either there is no webcam connected, or they "
                         "are all in use by other applications (like Skype)."))
            << log.Text();
        // The placeholder returned when there is no camera is not a device itself; passing it back
        // in is a failed lookup with its own message.
        EXPECT_EQ(-1, FindCameraDevice(kNoCameraAvailableName));
        EXPECT_TRUE(log.Contains("Cannot find webcam device no camera available..")) << log.Text();
    }
    {
        // One camera is described, but the capture class is switched off by the second argument,
        // and that alone empties the list.
        ScopedCameras noClass({Camera("X")}, false);
        LogCapture log;
        EXPECT_TRUE(EnumerateCameraDevices().empty());
        EXPECT_TRUE(log.Contains(
            "Video Capture is not available on this device. Make sure you are running iOS 4.0 or newer"));
    }
}

TEST(CameraDevicesTest, PresetsByNearestWidthAndTheFirstNearestFrameRateRange)
{
    ScopedCameras cameras({Camera("X")});
    struct Case
    {
        int requested;
        bool has1080p;
        int preset;
    };
    // The nearest width wins among the presets on offer: 1000 is 280 from 1280 but 360 from 640. A
    // request for 1920 falls back to 1280x720 when 1080p is not supported.
    const Case cases[] = {
        {640, true, media::kCapturePreset640x480},    {1000, true, media::kCapturePreset1280x720},
        {0, true, media::kCapturePresetLow},          {1920, false, media::kCapturePreset1280x720},
        {1920, true, media::kCapturePreset1920x1080}, {336, true, media::kCapturePresetLow}};
    for (const Case& c : cases)
    {
        ScopedCameras config({Camera("X")}, true, c.has1080p);
        media::CaptureSession session;
        int count = 0;
        const CapturePresetRow* table = GetCapturePresetTable(count);
        const int row = ChooseCapturePreset(c.requested, session);
        // This has to stop the test on a negative row, because the row indexes the table on the
        // next line.
        ASSERT_GE(row, 0);
        EXPECT_EQ(c.preset, table[row].preset) << c.requested << " " << c.has1080p;
    }
    // 336 is as near 192 as 480: the earlier row stays.
    const std::vector<media::FrameRateRange> ranges = {{2.0, 30.0}, {2.0, 60.0}};
    // The distance is to the whole range, not to its upper end. 30 lies inside both ranges, so the
    // first stays; 45 lies inside 2..60 but 15 above 2..30; 1 is one below both, again a tie for
    // the first. No ranges gives -1.
    EXPECT_EQ(0, ChooseFrameRateRange(30.0, ranges));
    EXPECT_EQ(1, ChooseFrameRateRange(45.0, ranges));
    EXPECT_EQ(0, ChooseFrameRateRange(1.0, ranges));
    EXPECT_EQ(-1, ChooseFrameRateRange(30.0, {}));
}

TEST(CaptureControllerTest, SetUpTakesTheRangeThePresetAndTheCameraQueue)
{
    media::CaptureDeviceDesc front = Camera("F", media::kCapturePositionFront);
    media::CaptureDeviceDesc unlockable = Camera("U");
    unlockable.canSetActiveMinFrameDuration = false;
    media::CaptureDeviceDesc broken = Camera("B");
    broken.canMakeInput = false;
    ScopedCameras cameras({front, unlockable, broken});

    CaptureController controller;
    ASSERT_TRUE(controller.InitCapture(0, 1000, 0, 30, true));
    EXPECT_TRUE(controller.IsFrontFacing());
    media::CaptureSession& session = *controller.GetSession();
    EXPECT_EQ(media::kCapturePreset1280x720, session.GetPreset());
    // Durations are the inverse of rates, so the shortest duration sets the highest rate: 1/30 s
    // caps it at 30 frames a second, and 1/2 s lets it drop to 2.
    EXPECT_DOUBLE_EQ(1.0 / 30.0, session.GetActiveMinFrameDuration());
    EXPECT_DOUBLE_EQ(1.0 / 2.0, session.GetActiveMaxFrameDuration());
    EXPECT_EQ("cameraQueue", session.GetQueueName());
    EXPECT_TRUE(controller.NeedInitTexture());

    // Without active frame durations the output's minimum takes the rate.
    ASSERT_TRUE(controller.InitCapture(1, 640, 0, 25, true));
    // The session is fetched again here, since the reference above was taken before this second
    // InitCapture.
    EXPECT_DOUBLE_EQ(1.0 / 25.0, controller.GetSession()->GetOutputMinFrameDuration());
    EXPECT_DOUBLE_EQ(0.0, controller.GetSession()->GetActiveMinFrameDuration());

    // Camera 2 exists but can't make an input; 3 is one past the last camera. Both make the set-up
    // return false.
    EXPECT_FALSE(controller.InitCapture(2, 640, 0, 30, true));
    EXPECT_FALSE(controller.InitCapture(3, 640, 0, 30, true));
}

// The image buffer between guard words, as the texture lends it.
struct GuardedBuffer
{
    static constexpr uint32_t kGuard = 0xDEADBEEF;
    // All words start as guards, then the body zeroes the pixels, leaving 16 guard words on each
    // side. For 9 x 5 that is 77 words: guards 0..15, pixels 16..60, guards 61..76.
    GuardedBuffer(int rowWidth, int rows)
        : rowWidth(rowWidth), rows(rows), words(size_t(rowWidth) * rows + 32, kGuard)
    {
        std::fill(Pixels(), Pixels() + size_t(rowWidth) * rows, 0u);
    }
    uint32_t* Pixels() { return words.data() + 16; }
    bool GuardsIntact() const
    {
        // Walks inwards from both ends at once, so a stray write within 16 words before or after
        // the pixels shows up, unless it writes the guard value itself.
        for (size_t i = 0; i < 16; ++i)
            if (words[i] != kGuard || words[words.size() - 1 - i] != kGuard)
                return false;
        return true;
    }
    int rowWidth, rows;
    std::vector<uint32_t> words;
};

TEST(CaptureControllerTest, FramesArriveUpsideDownAndOtherSizesAreClippedToTheBuffer)
{
    ScopedCameras cameras({Camera("X", media::kCapturePositionBack, 8, 4)});
    CaptureController controller;
    ASSERT_TRUE(controller.InitCapture(0, 640, 480, 30, true));
    media::CaptureSession& session = *controller.GetSession();
    // Start is not called in this test: the frame is delivered by this call and is pending once it
    // returns.
    session.DeliverFrameNow();
    ASSERT_TRUE(controller.IsUpdated());
    int width = 0, height = 0;
    controller.GetFrameSize(width, height);
    EXPECT_EQ(8, width);
    EXPECT_EQ(4, height);

    // A buffer of 9 x 5 (the frame plus its border), as without non-power-of-two support.
    GuardedBuffer buffer(9, 5);
    controller.InitTexture(buffer.Pixels(), buffer.rowWidth, buffer.rows);
    EXPECT_FALSE(controller.NeedInitTexture());
    controller.UpdateTexture(0);
    EXPECT_FALSE(controller.IsUpdated());
    const std::vector<uint32_t> frame0 = Pattern(8, 4, 0);
    // The two strides differ, 8 for the frame and 9 for the buffer. Buffer pixel (2, 1) is word 11
    // and must hold frame word 2 * 8 + 2 = 18, from the third row.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(frame0[size_t(3 - y) * 8 + size_t(x)], buffer.Pixels()[size_t(y) * 9 + size_t(x)])
                << x << "," << y;

    // Larger and smaller frames than the buffer: the copy stays inside it.
    for (const auto& size : std::vector<std::pair<int, int>>{{64, 32}, {3, 2}, {9, 1}})
    {
        // 64 x 32 exceeds the buffer both ways, 3 x 2 falls short both ways, and 9 x 1 fills
        // exactly one buffer row.
        session.SetFrameSize(size.first, size.second);
        session.DeliverFrameNow();
        controller.UpdateTexture(0);
        EXPECT_TRUE(buffer.GuardsIntact()) << size.first << "x" << size.second;
    }
    const std::vector<uint32_t> small = Pattern(3, 2, 2);
    EXPECT_EQ(small[3], buffer.Pixels()[0]); // bottom row of the 3 x 2 frame first
}

// The capture queue delivers frames of changing size while the main thread takes them: the
// buffer is never overrun (and the sanitizer builds see no shared access outside the lock).
TEST(CaptureControllerTest, TheQueueAndTheMainThreadNeverShareAFrame)
{
    ScopedCameras cameras({Camera("X", media::kCapturePositionBack, 16, 8)});
    CaptureController controller;
    ASSERT_TRUE(controller.InitCapture(0, 640, 480, 60, true));
    media::CaptureSession& session = *controller.GetSession();
    GuardedBuffer buffer(16, 8);
    // The target buffer is handed over before Start, so it is in place before the queue begins to
    // deliver.
    controller.InitTexture(buffer.Pixels(), buffer.rowWidth, buffer.rows);
    controller.Start();
    std::atomic<bool> done(false);
    std::thread resizer(
        [&]
        {
            for (int i = 0; !done.load(); ++i)
            {
                // The sizes repeat every six steps: 32x4, 16x8, 32x8, 16x4, 32x8, 16x8. Half of
                // them are twice as wide as the buffer, so copying unclipped rows would run over.
                session.SetFrameSize(i % 2 == 0 ? 32 : 16, i % 3 == 0 ? 4 : 8);
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
        });
    int taken = 0;
    // At least 0.4 s of resizes, and on until the queue has delivered three frames and the main
    // thread taken two, however slowly a loaded machine runs the capture thread (a bound for a
    // hang only).
    const auto start = std::chrono::steady_clock::now();
    const auto least = start + std::chrono::milliseconds(400);
    const auto bound = start + std::chrono::seconds(60);
    // Reaching the 60 s bound only ends the loop; the counts checked at the end are what fail the
    // test then.
    for (auto now = start; now < bound && (now < least || taken < 2 || session.GetDeliveredFrames() < 3);
         now = std::chrono::steady_clock::now())
    {
        // Taking a frame only when one is pending keeps the count to frames really handed over.
        if (controller.IsUpdated())
        {
            controller.UpdateTexture(0);
            ++taken;
        }
        ASSERT_TRUE(buffer.GuardsIntact());
        std::this_thread::yield();
    }
    // Must be set before the join, as the resizer loops until it sees the flag.
    done = true;
    resizer.join();
    const int delivered = session.GetDeliveredFrames();
    controller.Stop();
    EXPECT_GE(delivered, 3);
    EXPECT_GE(taken, 2);
}
} // namespace
