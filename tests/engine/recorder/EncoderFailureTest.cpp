#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/recorder/ChannelRecorder.h"
#include "engine/recorder/DataFile.h"
#include "engine/recorder/DataFileReader.h"
#include "engine/video/DynValuesHeader.h"
#include "engine/recorder/TrackFile.h"
#include "engine/video/VideoFileReader.h"
#include "platform/FileOps.h"
#include "platform/PostedMessages.h"
#include "support/CommaLocale.h"
#include "support/RecordingVolume.h"
#include "support/TempDir.h"

namespace brennot {
namespace {

namespace msg = recorder_message;
using video::AviWriteStatus;

constexpr int kW = 64;
constexpr int kH = 48;

/// The program's AVI writer whose encoder fails at frame `failAt` and on:
/// nothing of that frame reaches the file, as when the encoder refuses it.
class EncoderFailingSink : public RecorderVideoSink {
public:
    explicit EncoderFailingSink(int failAt) : inner_(makeAviWriterSink()), failAt_(failAt) {}
    AviWriteStatus Open(const std::filesystem::path& path, const video::AviWriterSettings& settings,
                        std::span<const std::uint8_t> settingsBlock, std::span<const std::uint8_t> headerBlock,
                        std::uint32_t dataRecordSize) override
    {
        return inner_->Open(path, settings, settingsBlock, headerBlock, dataRecordSize);
    }
    AviWriteStatus WriteFrame(std::span<const std::uint8_t> frame, std::span<const std::uint8_t> record) override
    {
        if (frames_ >= failAt_) {
            failed_ = true;
            return AviWriteStatus::kEncoderError;
        }
        const AviWriteStatus s = inner_->WriteFrame(frame, record);
        if (s == AviWriteStatus::kOk) ++frames_;
        return s;
    }
    AviWriteStatus Close() override { return inner_->Close(); }
    bool IsOpen() const override { return inner_->IsOpen(); }
    std::uint64_t MovieDataSize() const override { return inner_->MovieDataSize(); }
    std::string LastError() const override { return failed_ ? "video encoder failure" : inner_->LastError(); }

private:
    std::unique_ptr<RecorderVideoSink> inner_;
    int failAt_;
    int frames_ = 0;
    bool failed_ = false;
};

/// The frame numbers that rows of a text side file start with, after its
/// header line when it has one; empty when a line does not end.
std::vector<std::int64_t> TextRowFrames(const std::filesystem::path& path, bool header)
{
    const std::string text = test::readFileText(path);
    std::vector<std::int64_t> frames;
    if (text.empty() || text.back() != '\n') return frames;
    std::size_t at = header ? text.find('\n') + 1 : 0;
    while (at < text.size()) {
        frames.push_back(std::stoll(text.substr(at, text.find(',', at) - at)));
        at = text.find('\n', at) + 1;
    }
    return frames;
}

// The encoder failing in the middle of a recording stops it and leaves a
// video that plays every frame written before the failure, each with its
// data record, and side files with exactly the rows of the frames of the
// video: the rows the frame thread wrote for the refused frame and after
// it, before it learned of the failure, leave with the frames. So they do
// when the recorder goes away (the program closing) before the stop.
TEST(EncoderFailure, TheFramesBeforeAFailureStayAPlayableRecording)
{
    test::RoomyRecordingVolume volume;
    struct Case {
        const char* name;
        ProcessingMode mode;
        bool coordinates;
        int coordinatesType;  ///< 0 a coordinates file, 1 into the track file
        bool destroyedBeforeTheStop = false;
    } cases[] = {
        {"data file", ProcessingMode::kStandard, false, 0},
        {"data and coordinates files", ProcessingMode::kCamera, true, 0},
        {"track file with the coordinates", ProcessingMode::kBasic, true, 1},
        {"recorder destroyed before the stop", ProcessingMode::kCamera, true, 0, true},
    };
    int caseNumber = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folder = std::filesystem::path(BRENNOT_TEST_OUTPUT_DIR) / "recorder" /
                            ("encoder-failure-" + std::to_string(++caseNumber));
        std::error_code ec;
        if (std::filesystem::exists(folder))
            for (auto& e : std::filesystem::recursive_directory_iterator(folder)) platform::markWritable(e.path());
        std::filesystem::remove_all(folder, ec);
        std::filesystem::create_directories(folder);

        constexpr int kFailAt = 12;
        DynValuesHeader header;
        header.AddTime();
        header.AddFrameNumber();
        ASSERT_TRUE(header.MakeBuffers4DynValues());
        platform::MessageQueue queue;
        auto recorder = std::make_unique<ChannelRecorder>(0, kW, kH, std::make_unique<EncoderFailingSink>(kFailAt));
        ChannelRecorder& rec = *recorder;
        rec.SetWindow(&queue);
        rec.SetRecordingFolder(folder);
        rec.SetVideoFileName("Session1.AVI");
        rec.SetDataFileName("Session1.bntk");
        rec.SetProcessingMode(c.mode);
        rec.SetRecordDvtFile(!IsFullPath(c.mode));
        rec.SetRecordTrackingCoords(c.coordinates);
        rec.SetCoordsFileType(c.coordinatesType);
        rec.SetRecordedObjects(RecordedObjects::Body(false));
        rec.SetSpaceSettings({0, 4'000'000'000ull, 101});
        rec.SetRecordingBlocks({1, 0, 0, 0}, header.WriteHeader(),
                               static_cast<std::uint32_t>(header.FrameRecordSize()));
        ASSERT_EQ(rec.StartRecording(), kPrepareReady);

        std::vector<std::uint8_t> image(static_cast<std::size_t>(kW) * kH * 2, 128);
        std::vector<std::uint8_t> record(header.FrameRecordSize());
        int offered = 0;
        for (int i = 0; i < 60 && rec.IsRequested(); ++i) {
            rec.MarkCameraFrame(i / 30.0, i + 1);
            if (rec.UpdateWriting()) {
                header.SetTime(i / 30.0);
                header.SetFrameNumber(i + 1);
                header.StoreFrameValues(record);
                image[static_cast<std::size_t>(i)] = 255;
                rec.CommitFrame(image, record);
                // The rows as the engine writes them after each frame.
                rec.ClearFloatValues();
                rec.AddFloatValue(static_cast<float>(i));
                rec.AddFloatValue(0.0f);
                if (IsFullPath(c.mode)) {
                    rec.WriteBinaryRow();
                } else {
                    rec.WriteTextRow();
                }
                if (c.coordinates) rec.WriteCoordinatesRow();
                ++offered;
            }
            if (!c.destroyedBeforeTheStop) rec.StopWriting();
            ASSERT_TRUE(rec.WaitUntilWriterIdle(60000));
        }
        // The failure ends the recording by itself.
        EXPECT_FALSE(rec.IsRequested());
        EXPECT_LT(offered, 60);
        EXPECT_EQ(rec.GetVideoFramesWritten(), static_cast<std::uint32_t>(kFailAt));
        const auto trackPath = rec.TrackPath();
        const auto coordinatesPath = rec.CoordinatesPath();
        std::vector<std::uint64_t> expectedCodes{msg::kWritingStarted, msg::kWriteFailed};
        if (c.destroyedBeforeTheStop) {
            recorder.reset();
        } else {
            rec.MarkCameraFrame(2.0, 61);
            rec.UpdateWriting();
            rec.StopWriting();
            ASSERT_TRUE(rec.WaitUntilWriterIdle(60000));
            if (IsFullPath(c.mode)) expectedCodes.push_back(msg::kStopFinished);
            expectedCodes.push_back(msg::kClosed);
        }
        std::vector<std::uint64_t> codes;
        for (const auto& m : queue.TakeAll()) codes.push_back(m.wParam);
        EXPECT_EQ(codes, expectedCodes);

        video::VideoFileReader reader(folder / "Session1.AVI", 0);
        ASSERT_TRUE(reader.IsOpened()) << reader.GetError();
        ASSERT_TRUE(reader.HasRecordedData());
        ASSERT_EQ(reader.GetFrameCount(), kFailAt);
        DynValuesHeader stored;
        ASSERT_TRUE(stored.DecodeDynHeader(reader.GetHeaderBlock()));
        ASSERT_TRUE(stored.MakeBuffers4DynValues());
        std::vector<std::uint8_t> frame(reader.FrameBytes());
        std::vector<std::uint8_t> data(stored.FrameRecordSize());
        for (int i = 0; i < kFailAt; ++i) {
            int length = -1;
            ASSERT_EQ(reader.DecodeFrameAt(frame, data, length, i), video::VideoReadStatus::kOk) << i;
            ASSERT_EQ(length, static_cast<int>(data.size()));
            stored.LoadFrameValues(data);
            EXPECT_EQ(stored.GetFrameNumber(), i + 1);
        }

        // The text files number their rows from 1: one row per frame of the
        // video, two in a track file that holds the coordinates too.
        std::vector<std::int64_t> videoFrames;
        for (int i = 1; i <= kFailAt; ++i) videoFrames.push_back(i);
        std::vector<std::int64_t> twice;
        for (std::int64_t f : videoFrames) twice.insert(twice.end(), {f, f});
        if (IsFullPath(c.mode)) {
            DataFileReader rows;
            std::string error;
            ASSERT_TRUE(rows.Open(folder / "Session1.bntk", &error)) << error;
            EXPECT_EQ(rows.StoredCount(), rows.RecordCount());
            EXPECT_EQ(rows.RecordCount(), static_cast<std::uint32_t>(kFailAt));
            for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(kFailAt); ++i) {
                const std::optional<DataFileRecord> row = rows.Record(i);
                ASSERT_TRUE(row.has_value());
                ASSERT_FALSE(row->values.empty());
                EXPECT_FLOAT_EQ(row->values[0], static_cast<float>(i)) << i;
            }
            if (c.coordinates) {
                EXPECT_EQ(test::readFileText(coordinatesPath).substr(0, 15), "Frame,Time,X,Y\n");
                EXPECT_EQ(TextRowFrames(coordinatesPath, true), videoFrames);
            }
        } else {
            EXPECT_EQ(TextRowFrames(trackPath, false), twice);
        }
    }
}

/// A track file's rows of frames 1, 2, 3, 6, 7, 10 (4, 5, 8, 9 were
/// dropped from the ring), under a coordinates header when `header`.
std::string WriteRowsWithGaps(TrackFile& file, const std::filesystem::path& path, bool header)
{
    std::string expected;
    EXPECT_TRUE(file.Open(path));
    if (header) {
        EXPECT_TRUE(file.WriteCoordinatesHeader(RecordedObjects::Body(false)));
        expected = "Frame,Time,X,Y\n";
    }
    for (std::int64_t f : {1, 2, 3, 6, 7, 10}) {
        const std::vector<float> xy{1.5f * static_cast<float>(f), -1.0f};
        EXPECT_TRUE(file.WriteCoordinatesRow(f, static_cast<double>(f) / 30.0, xy));
        expected += TrackFile::FormatCoordinatesRow(f, static_cast<double>(f) / 30.0, xy);
    }
    return expected;
}

// Cutting a text side file at a frame keeps the header and the rows of the
// frames before it, whole and byte for byte, whichever frames are missing
// between them, also under a locale that writes a decimal comma; rows
// further back than one read block are reached too.
TEST(EncoderFailure, TextRowsFromAFrameOnAreDropped)
{
    test::TempDir dir{"brennot-drop-text"};
    test::CommaLocale comma;
    struct Case {
        std::int64_t from;
        std::size_t kept;
    } cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {6, 3}, {10, 5}, {11, 6}, {100, 6}};
    for (bool header : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.from) + (header ? " with header" : ""));
            const auto path = dir / ("rows" + std::to_string(c.from) + (header ? "h" : "") + ".PVT");
            TrackFile file;
            const std::string all = WriteRowsWithGaps(file, path, header);
            ASSERT_TRUE(file.DropRowsFrom(c.from));
            EXPECT_EQ(file.RowsWritten(), c.kept);
            ASSERT_TRUE(file.Close());
            // What was written, up to the line end of the last row kept.
            std::size_t at = header ? all.find('\n') + 1 : 0;
            for (std::size_t k = 0; k < c.kept; ++k) at = all.find('\n', at) + 1;
            EXPECT_EQ(test::readFileText(path), all.substr(0, at));
        }
    }

    // Many rows after the cut: it is found further back than one read.
    const auto path = dir / "long.DVT";
    TrackFile file;
    ASSERT_TRUE(file.Open(path));
    std::string expected;
    const std::vector<std::uint16_t> words(40, 1000);
    for (std::int64_t f = 1; f <= 400; ++f) {
        ASSERT_TRUE(file.WriteTextRow(f, static_cast<double>(f) / 30.0, words));
        if (f < 10) expected += TrackFile::FormatTextRow(f, static_cast<double>(f) / 30.0, words, false);
    }
    ASSERT_TRUE(file.DropRowsFrom(10));
    EXPECT_EQ(file.RowsWritten(), 9u);
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(test::readFileText(path), expected);
}

// Cutting a data file at a frame keeps the rows before it, whichever frames
// are missing between them, and the count at byte 4 says so.
TEST(EncoderFailure, DataRowsFromAFrameOnAreDropped)
{
    const auto folder = std::filesystem::path(BRENNOT_TEST_OUTPUT_DIR) / "recorder" / "drop-rows";
    std::filesystem::create_directories(folder);
    // Rows of frames 0, 1, 2, 5, 6, 9 (3, 4, 7, 8 were dropped from the ring).
    const std::vector<std::int32_t> frames{0, 1, 2, 5, 6, 9};
    struct Case {
        std::int32_t from;
        std::uint32_t kept;
    } cases[] = {{0, 0}, {2, 2}, {3, 3}, {5, 3}, {9, 5}, {10, 6}, {100, 6}};
    for (const Case& c : cases) {
        const auto path = folder / ("rows" + std::to_string(c.from) + ".bntk");
        std::filesystem::remove(path);
        DataFile file;
        ASSERT_TRUE(file.OpenTrack(path, RecordedObjects::Body(false)));
        for (std::int32_t f : frames) ASSERT_TRUE(file.WriteRow(f, f / 30.0, std::vector<float>{1.0f * f, 2.0f}));
        ASSERT_TRUE(file.DropRecordsFrom(c.from)) << c.from;
        ASSERT_TRUE(file.Close());
        DataFileReader rows;
        std::string error;
        ASSERT_TRUE(rows.Open(path, &error)) << error;
        EXPECT_EQ(rows.StoredCount(), c.kept) << c.from;
        EXPECT_EQ(rows.RecordCount(), c.kept) << c.from;
        EXPECT_EQ(std::filesystem::file_size(path), DataFile::kTrackDataStart + c.kept * file.RecordSize()) << c.from;
        if (c.kept > 0) {
            EXPECT_FLOAT_EQ(rows.Record(c.kept - 1)->values[0], 1.0f * frames[c.kept - 1]) << c.from;
        }
    }
}

}  // namespace
}  // namespace brennot
