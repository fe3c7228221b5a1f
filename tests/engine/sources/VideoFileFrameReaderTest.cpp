/*
 * Writes small AVI recordings with known grey levels and per-frame values, then reads them back
 * through a whole engine channel or directly through the frame reader. Grey level, time and frame
 * number are computed from the frame index, so a frame or record taken from a neighbour shows up
 * as a wrong number. A recording is built in a fixed order: fields are added to the header, its
 * buffers are made, the writer is opened with the resulting record size, frames and records are
 * written in pairs, and the writer is closed before a reader opens the file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/channel/ChannelEngine.h"
#include "engine/sources/SourceChannel.h"
#include "engine/sources/SourceChannels.h"
#include "engine/sources/VideoFileFrameReader.h"
#include "engine/video/AviWriter.h"
#include "engine/video/DynValuesHeader.h"
#include "support/FileSources.h"
#include "support/TempDir.h"

namespace brennot {
namespace {

constexpr int kW = 64;
constexpr int kH = 48;
constexpr int kFrames = 12;

// Runs from 40 at frame 0 to 172 at frame 11, so it fits a byte. One step of 12 becomes about 14
// grey levels after decoding, more than the tolerances of 8 and 3 used below, so a neighbouring
// frame fails the check.
int LumaOf(int n) { return 40 + 12 * n; }

/// This test process's folder, removed with what is left in it at exit.
const std::filesystem::path& TestFolder()
{
    static const brennot::test::TempDir folder("brennot-sources");
    return folder.path();
}

/// Writes a short recording of this program: frame n is a flat grey of
/// luma LumaOf(n) and carries time n / 25 s, frame number n + 100 and the
/// strobe bit n % 2.
std::filesystem::path WriteRecording(const std::string& name)
{
    const std::filesystem::path& dir = TestFolder();
    const auto path = dir / name;
    // The fields must be added before MakeBuffers4DynValues, and the header bytes and record size
    // are taken only after it, since the writer is opened with one fixed record size for the whole
    // file.
    DynValuesHeader header;
    header.AddTime();
    header.AddFrameNumber();
    header.AddInputState();
    header.MakeBuffers4DynValues();
    const std::vector<std::uint8_t> zvdn = header.WriteHeader();
    const std::vector<std::uint8_t> zvst(33, 7);
    video::AviWriter writer;
    const auto settings = video::AviWriterSettings::ForRecording(kW, kH, 25.0, 4);
    // EXPECT is used in this helper because the ASSERT macros return without a value and so do not
    // compile in a function that returns a path.
    EXPECT_EQ(writer.Open(path, settings, zvst, zvdn, static_cast<std::uint32_t>(header.FrameRecordSize())),
              video::AviWriteStatus::kOk);
    for (int n = 0; n < kFrames; ++n) {
        std::vector<std::uint8_t> uyvy(static_cast<std::size_t>(kW) * kH * 2);
        for (std::size_t i = 0; i < uyvy.size(); i += 2) {
            // UYVY holds two bytes per pixel, chroma first: 128 is neutral, so the picture is pure
            // grey and only the second byte carries the frame's level.
            uyvy[i] = 128;
            uyvy[i + 1] = static_cast<std::uint8_t>(LumaOf(n));
        }
        header.SetTime(n / 25.0);
        header.SetFrameNumber(n + 100);
        header.SetInputState(static_cast<std::uint8_t>(n % 2));
        std::vector<std::uint8_t> record(header.FrameRecordSize());
        // Packs the values set just above into the record, so it has to follow the three setters.
        header.StoreFrameValues(record);
        EXPECT_EQ(writer.WriteFrame(uyvy, record), video::AviWriteStatus::kOk);
    }
    EXPECT_EQ(writer.Close(), video::AviWriteStatus::kOk);
    return path;
}

TEST(VideoFileFrameReaderTest, AFileSourcePlaysARecordingWithItsStoredValues)
{
    const auto path = WriteRecording("played.avi");
    EngineContext context;
    {
        // The channels live in this inner block so that they are gone before the file is removed,
        // and before the context they use.
        SourceChannels channels(context);  // plays files on disk by default
        SourceChannel* source = test::OpenFileOnSource(channels, path);
        ASSERT_NE(source, nullptr);
        ChannelEngine& engine = *source->Engine();
        EXPECT_EQ(engine.Files().GetFileFrameCount(), kFrames);
        EXPECT_DOUBLE_EQ(engine.Files().GetFileFrameRate(), 25.0);
        EXPECT_EQ(engine.GetFrameWidth(), kW);
        EXPECT_TRUE(engine.Files().HasRecordedFileData());

        // Goes forwards, skips ahead and then returns to the start, so the right frame cannot come
        // from plain sequential reading.
        for (int target : {3, 8, 0}) {
            // The target is passed through the shared playback state, so it has to be set before
            // OnFileFrame.
            context.playback.targetFrame = target;
            std::lock_guard<ChannelEngine> guard(engine);
            engine.OnFileFrame();
            EXPECT_EQ(engine.FrameStats().lastFileFrame, target);
            EXPECT_NEAR(engine.GetCurrentFrameTime(), target / 25.0, 1e-9);
            EXPECT_EQ(engine.GetRecordedFrameIndex(), target + 100);
            // Expands video-range luma to full-range grey. Frame 3 has luma 76, which gives 1.164
            // * 60, about 69.8.
            const double expected = std::clamp(1.164 * (LumaOf(target) - 16), 0.0, 255.0);
            // The index is the first byte of the four-byte pixel in the middle of the picture: row
            // 24, column 32, byte 6272.
            EXPECT_NEAR(engine.WorkingBuffer()->data()[4 * (kW * kH / 2 + kW / 2)], expected, 8.0) << target;
        }
    }
    std::filesystem::remove(path);
}

TEST(VideoFileFrameReaderTest, RecordedPositionsMotionAndEventsComeBackPerFrame)
{
    // Two points (the second lost on odd frames), the motion measure and
    // three events of two kinds.
    const std::filesystem::path& dir = TestFolder();
    const auto path = dir / "positions.avi";
    DynValuesHeader header;
    header.AddTime();
    header.AddFrameNumber();
    header.AddPoints(2);
    header.AddMotionMeasure();
    // Events come back in the order they are added here. The setters below instead take an index
    // within one kind, so the second zone event is index 1 there but events[2] when read.
    ASSERT_TRUE(header.AddEvent2header(dynid::kEventZone));
    ASSERT_TRUE(header.AddEvent2header(dynid::kEventThreshold));
    ASSERT_TRUE(header.AddEvent2header(dynid::kEventZone));
    header.MakeBuffers4DynValues();
    video::AviWriter writer;
    ASSERT_EQ(
        writer.Open(path, video::AviWriterSettings::ForRecording(kW, kH, 25.0, 4), std::vector<std::uint8_t>(4, 0),
                    header.WriteHeader(), static_cast<std::uint32_t>(header.FrameRecordSize())),
        video::AviWriteStatus::kOk);
    for (int n = 0; n < 4; ++n) {
        header.SetTime(n / 25.0);
        header.SetFrameNumber(n);
        // The stored y is 48 - 20 = 28, and the reader turns it back into image row 20.
        header.SetPoint(10.0f + n, static_cast<float>(kH) - 20.0f, 0);  // stored with y upwards
        // A lost point is stored as (0, 0). It must come back as kUnknown in both coordinates and
        // not be flipped into row 48.
        if (n % 2 == 0)
            header.SetPoint(30.0f, static_cast<float>(kH) - 5.0f, 1);
        else
            header.SetPoint(0.0f, 0.0f, 1);
        header.SetMotionMeasure(100 + n);
        header.SetEvent2004(0, n >= 2, n >= 2 ? 1.5f : 0.0f);
        // Of the two floats only the last is compared on reading, as the event's value; the 4.0 is
        // not checked.
        header.SetEvent2005(0, n == 3, 4.0f, n == 3 ? 7.0f : 0.0f);
        header.SetEvent2004(1, true, 2.0f);
        std::vector<std::uint8_t> record(header.FrameRecordSize());
        header.StoreFrameValues(record);
        ASSERT_EQ(writer.WriteFrame(std::vector<std::uint8_t>(static_cast<std::size_t>(kW) * kH * 2, 128), record),
                  video::AviWriteStatus::kOk);
    }
    ASSERT_EQ(writer.Close(), video::AviWriteStatus::kOk);

    std::string error;
    std::unique_ptr<FileFrameReader> reader = VideoFileFrameReader::Open(path.string(), 0, &error);
    ASSERT_NE(reader, nullptr) << error;
    // Starts at the last frame and reads no picture first, so the values must be found by frame
    // number and not by the reader's position.
    for (int n : {3, 0, 1, 2}) {
        SCOPED_TRACE(n);
        const std::optional<RecordedFrameValues> v = reader->RecordedValues(n);
        ASSERT_TRUE(v.has_value());
        ASSERT_EQ(v->points.size(), 2u);
        EXPECT_FLOAT_EQ(v->points[0].x, 10.0f + n);
        EXPECT_FLOAT_EQ(v->points[0].y, 20.0f);  // image rows again
        if (n % 2 == 0) {
            EXPECT_FLOAT_EQ(v->points[1].x, 30.0f);
            EXPECT_FLOAT_EQ(v->points[1].y, 5.0f);
        } else {
            EXPECT_EQ(v->points[1].x, RecordedFrameValues::kUnknown);
            EXPECT_EQ(v->points[1].y, RecordedFrameValues::kUnknown);
        }
        ASSERT_TRUE(v->motionMeasure.has_value());
        EXPECT_EQ(*v->motionMeasure, 100 + n);
        ASSERT_EQ(v->events.size(), 3u);
        EXPECT_EQ(v->events[0].id, dynid::kEventZone);
        EXPECT_EQ(v->events[0].state, n >= 2 ? 1 : 0);
        EXPECT_FLOAT_EQ(v->events[0].value, n >= 2 ? 1.5f : 0.0f);
        EXPECT_EQ(v->events[1].id, dynid::kEventThreshold);
        EXPECT_EQ(v->events[1].state, n == 3 ? 1 : 0);
        EXPECT_FLOAT_EQ(v->events[1].value, n == 3 ? 7.0f : 0.0f);
        EXPECT_EQ(v->events[2].state, 1);
        EXPECT_FLOAT_EQ(v->events[2].value, 2.0f);
    }
    // Closes the file before it is removed, since Windows refuses to delete a file that is open in
    // the usual way.
    reader.reset();
    std::filesystem::remove(path);
}

// Two readers of the same file take the same steps. The one without read-ahead is the reference
// for pixels and stored values.
TEST(VideoFileFrameReaderTest, ReadingAheadGivesTheFramesAndValuesOfReadingThen)
{
    const auto path = WriteRecording("ahead.avi");
    std::string error;
    auto plainReader = VideoFileFrameReader::Open(path.string(), 0, &error);
    auto aheadReader = VideoFileFrameReader::Open(path.string(), 0, &error);
    ASSERT_TRUE(plainReader && aheadReader) << error;
    aheadReader->SetReadAhead(true);
    // Runs on, a frame shown again, jumps both ways, a colour-layout read
    // and rows with a gap between them (4-byte layout unless said), and a
    // switch back to reading on the caller's thread (and on FFmpeg's).
    struct Step {
        int frame;
        bool colour = false;
        std::size_t gap = 0;
    };
    // Frames 5 and 10 each occur once, because the loop uses those numbers to trigger its
    // switches. Read-ahead is therefore active up to the second visit to frame 1, and frames 5 and
    // 6 are read without it.
    const Step steps[] = {{0}, {1}, {2}, {3}, {3}, {7}, {8, false, 8}, {9, true}, {10}, {11}, {0}, {1}, {5}, {6}};
    const std::size_t row4 = static_cast<std::size_t>(kW) * 4;
    for (const Step& st : steps) {
        SCOPED_TRACE(st.frame);
        if (st.frame == 5) aheadReader->SetReadAhead(false);
        if (st.frame == 10) aheadReader->SetDecoderThreads(2);
        // Frame 9 has rows of 64 * 3 = 192 bytes, frame 8 rows of 256 + 8 = 264, the others 256.
        const std::size_t rowBytes = (st.colour ? static_cast<std::size_t>(kW) * 3 : row4) + st.gap;
        // The two buffers start with different fillings, so pixels that neither reader writes
        // cannot compare as equal.
        std::vector<std::uint8_t> a(rowBytes * kH, 1), b(rowBytes * kH, 2);
        for (auto* r : {plainReader.get(), aheadReader.get()}) {
            std::uint8_t* out = r == plainReader.get() ? a.data() : b.data();
            ASSERT_TRUE(st.colour ? r->ReadFrame(st.frame, out, rowBytes) : r->ReadFrameBgrx(st.frame, out, rowBytes));
        }
        for (int y = 0; y < kH; ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * rowBytes;
            // Leaves out the gap at the end of each row, where the different fillings may still
            // stand.
            ASSERT_TRUE(std::equal(a.begin() + at, a.begin() + at + rowBytes - st.gap, b.begin() + at)) << y;
        }
        // Integer form of the range expansion: frame 0 gives 24 * 255 / 219 = 27 and frame 11
        // gives 181. This ties both readers to the right picture, which comparing them with each
        // other alone would not.
        EXPECT_NEAR(a[0], (LumaOf(st.frame) - 16) * 255 / 219, 3);  // the frame asked for, not its neighbour
        const auto p = plainReader->RecordedValues(st.frame);
        const auto q = aheadReader->RecordedValues(st.frame);
        ASSERT_TRUE(p && q);
        EXPECT_EQ(q->frameNumber, st.frame + 100);
        EXPECT_EQ(q->frameNumber, p->frameNumber);
        EXPECT_EQ(q->strobe, p->strobe);
        EXPECT_EQ(q->frameTime, p->frameTime);
    }
    // Only a lower bound, where the plain reader must have exactly none. Without it the test would
    // also pass if read-ahead never supplied a frame. The cast is needed because the counter
    // belongs to the concrete reader.
    EXPECT_GE(static_cast<VideoFileFrameReader&>(*aheadReader).ReadAheadHits(), 4u);
    EXPECT_EQ(static_cast<VideoFileFrameReader&>(*plainReader).ReadAheadHits(), 0u);
    // Closed while it reads ahead.
    ASSERT_TRUE(aheadReader->ReadFrameBgrx(0, std::vector<std::uint8_t>(row4 * kH).data(), row4));
    aheadReader.reset();
    std::filesystem::remove(path);
}

// Covers two ways to fail: a path that does not exist, and a file that exists but holds no video.
TEST(VideoFileFrameReaderTest, AFileThatCannotBePlayedIsRefusedWithAReason)
{
    std::string error;
    EXPECT_EQ(VideoFileFrameReader::Open("/nonexistent/none.avi", 0, &error), nullptr);
    EXPECT_FALSE(error.empty());

    const std::filesystem::path& dir = TestFolder();
    const auto junk = dir / "junk.avi";
    {
        // The text starts with the RIFF tag that real AVI files carry, so the name and first bytes
        // look right and the refusal has to come from the content. The file is closed within the
        // block, which flushes the text to disk before the reader opens it.
        std::FILE* f = std::fopen(junk.string().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("RIFF this is no video", f);
        std::fclose(f);
    }
    EXPECT_EQ(VideoFileFrameReader::Open(junk.string(), 0, &error), nullptr);
    std::filesystem::remove(junk);
}

}  // namespace
}  // namespace brennot
