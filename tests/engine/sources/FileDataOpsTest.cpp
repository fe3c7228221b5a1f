/*
 * Checks that a video file opened in the engine gives access to the data description and settings
 * stored in it, that closing it drops both, and that a separate tracking data file can be opened,
 * replaced and closed. The tests write real files into a temporary directory and hand a reader on
 * them to the fixture's engine. The engine is examined with its lock held, whereas Open is called
 * before that lock is taken.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "engine/channel/EngineContext.h"
#include "engine/recorder/DataFileReader.h"
#include "support/TempDir.h"
#include "engine/channel/ChannelEngine.h"
#include "engine/sources/SyntheticScene.h"
#include "engine/sources/VideoFileFrameReader.h"
#include "engine/video/AviWriter.h"
#include "engine/recorder/DataFile.h"
#include "engine/video/DynValuesHeader.h"
#include "engine/video/StructSet.h"

namespace brennot {
namespace {

constexpr int kW = 160;
constexpr int kH = 120;

/// A recording of 12 frames whose settings block holds two records.
void WriteRecording(const std::filesystem::path& path)
{
    // The fields are added first and the buffers made after them; the header block and the record
    // size passed to Open below both come from this finished layout.
    DynValuesHeader header;
    header.AddTime();
    header.AddFrameNumber();
    header.MakeBuffers4DynValues();
    StructSetWriter settings;
    // The value 7 at position 4 is what the first test reads back with I32(4).
    ASSERT_TRUE(settings.Add(StructSetRecordBuilder(1000).I32(4, 7)));
    ASSERT_TRUE(settings.Add(StructSetRecordBuilder(1001)));
    video::AviWriter writer;
    ASSERT_EQ(writer.Open(path, video::AviWriterSettings::ForRecording(kW, kH, 30.0, 4), settings.Block(),
                          header.WriteHeader(), static_cast<std::uint32_t>(header.FrameRecordSize())),
              video::AviWriteStatus::kOk);
    // UYVY takes two bytes per pixel: 160 x 120 gives 19200 grey bytes and 38400 UYVY bytes.
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(kW) * kH), uyvy(grey.size() * 2);
    std::vector<std::uint8_t> record(header.FrameRecordSize());
    for (int n = 0; n < 12; ++n) {
        DrawSyntheticGrayFrame(grey.data(), kW, kH, kW, static_cast<std::uint64_t>(n));
        for (std::size_t i = 0; i < grey.size(); ++i) {
            // Even bytes are chroma, where 128 means no colour. Odd bytes are luma, scaled from
            // 0..255 to the limited range: grey 0 becomes 16 and grey 255 becomes 16 + 219 = 235.
            uyvy[2 * i] = 128;
            uyvy[2 * i + 1] = static_cast<std::uint8_t>(16 + grey[i] * 219 / 255);
        }
        header.SetTime(n / 30.0);
        // Numbers start at 1 while times start at 0, so the first frame carries time 0 and number
        // 1.
        header.SetFrameNumber(n + 1);
        // The record is filled from the values set just above, so both setters have to run first.
        header.StoreFrameValues(record);
        ASSERT_EQ(writer.WriteFrame(uyvy, record), video::AviWriteStatus::kOk);
    }
    ASSERT_EQ(writer.Close(), video::AviWriteStatus::kOk);
}

class FileDataOpsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine.Init(0, kW, kH);
        std::lock_guard<ChannelEngine> guard(engine);
        engine.Source().SetSourceKind(kInputFile);
        engine.Source().SetProcessingMode(ProcessingMode::kStandard);
        engine.Source().SetSourceRole(kRoleBehavior);
    }
    // Gives false both when the file cannot be read and when the engine refuses the reader; the
    // error text is dropped. The && keeps a null reader from being passed on.
    bool Open(const std::filesystem::path& path)
    {
        std::string error;
        auto reader = VideoFileFrameReader::Open(path.string(), 0, &error);
        return reader && engine.Files().OpenVideoFile(std::move(reader));
    }

    test::TempDir dir{"brennot-filedata"};
    // Declared before the engine, which is constructed from it, so it is also destroyed after it.
    EngineContext context;
    ChannelEngine engine{context};
};

TEST_F(FileDataOpsTest, ARecordingsDataDescriptionAndSettingsLoadAndCloseWithTheFile)
{
    const auto path = dir / "Rec.AVI";
    WriteRecording(path);
    ASSERT_TRUE(Open(path));
    std::lock_guard<ChannelEngine> guard(engine);
    EXPECT_FALSE(engine.Files().IsFileIndexMissing());

    ASSERT_TRUE(engine.Files().LoadDynValuesHeader());
    ASSERT_NE(engine.Files().GetFileDynValuesHeader().Get(), nullptr);
    // The layout the recording declared, with one record buffer of its size.
    DynValuesHeader declared;
    // The same fields in the same order as in WriteRecording, so the expected size follows from
    // the layout code and not from a fixed number.
    declared.AddTime();
    declared.AddFrameNumber();
    declared.MakeBuffers4DynValues();
    EXPECT_EQ(engine.Files().GetFileDynValuesHeader()->FrameRecordSize(), declared.FrameRecordSize());
    EXPECT_EQ(engine.Files().FileDynRecord()->size(), declared.FrameRecordSize());

    ASSERT_TRUE(engine.Files().LoadFileSettingsSet());
    const auto set = engine.Files().GetFileSettingsSet();
    ASSERT_TRUE(set);
    EXPECT_EQ(set->size(), 2u);
    ASSERT_NE(set->GetRecord(1000, 0), nullptr);
    EXPECT_EQ(set->GetRecord(1000, 0)->I32(4), 7);
    EXPECT_FALSE(engine.Files().GetFileSettingsBytes().empty());

    engine.Files().CloseVideoFile();
    // Closing leaves a null header, but FileDynRecord can still be dereferenced and is merely
    // empty.
    EXPECT_EQ(engine.Files().GetFileDynValuesHeader().Get(), nullptr);
    EXPECT_TRUE(engine.Files().FileDynRecord()->empty());
    EXPECT_EQ(engine.Files().GetFileSettingsSet().Get(), nullptr);
    EXPECT_TRUE(engine.Files().GetFileSettingsBytes().empty());
    // Nothing to load from with no file open.
    EXPECT_FALSE(engine.Files().LoadDynValuesHeader());
    EXPECT_FALSE(engine.Files().LoadFileSettingsSet());
    EXPECT_FALSE(engine.Files().IsFileIndexMissing());
}

TEST_F(FileDataOpsTest, ARecordingCutShortLacksItsIndexAndAForeignFileHasNoRecordingData)
{
    const auto path = dir / "Rec.AVI";
    WriteRecording(path);
    // A copy cut short, as a crash leaves it: the index at the end is gone.
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Multiplying before dividing keeps three quarters to the byte: 1000 bytes become 750. The
    // header at the front survives, which is why the data description still loads below.
    bytes.resize(bytes.size() * 3 / 4);
    const auto cut = dir / "Cut.AVI";
    // The temporary stream is destroyed at the end of the statement, so the copy is flushed and
    // closed before Open reads it.
    std::ofstream(cut, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(Open(cut));
    {
        std::lock_guard<ChannelEngine> guard(engine);
        EXPECT_TRUE(engine.Files().IsFileIndexMissing());
        EXPECT_TRUE(engine.Files().LoadDynValuesHeader());
    }

    // The same video under another name is not one of our recordings.
    const auto foreign = dir / "rec.mkv";
    std::filesystem::copy_file(path, foreign);
    ASSERT_TRUE(Open(foreign));
    std::lock_guard<ChannelEngine> guard(engine);
    // This was true for the cut file a moment ago; the answer has to follow the file that is open
    // now.
    EXPECT_FALSE(engine.Files().IsFileIndexMissing());
    EXPECT_FALSE(engine.Files().LoadDynValuesHeader());
    // The header loaded from the cut file must not remain visible after the failed load.
    EXPECT_EQ(engine.Files().GetFileDynValuesHeader().Get(), nullptr);
    EXPECT_FALSE(engine.Files().LoadFileSettingsSet());
}

TEST_F(FileDataOpsTest, ADataFileOpensForReadingAndAnotherReplacesIt)
{
    const auto good = dir / "track.bntk";
    {
        DataFile f;
        ASSERT_TRUE(f.OpenTrack(good, RecordedObjects::Body(false)));
        const float xy[] = {10.0f, 20.0f};
        // Rows are numbered 1 to 3 with times 0, 1/30 and 2/30 s, all at the same position; the
        // reader must later report three records.
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(f.WriteRow(i + 1, i / 30.0, xy));
        ASSERT_TRUE(f.Close());
    }
    const auto bad = dir / "bad.bntk";
    std::ofstream(bad, std::ios::binary) << "not a data file";

    std::lock_guard<ChannelEngine> guard(engine);
    ASSERT_TRUE(engine.Files().OpenDataFile(good));
    ASSERT_NE(engine.Files().GetDataFile().Get(), nullptr);
    EXPECT_EQ(engine.Files().GetDataFile()->RecordCount(), 3u);
    EXPECT_EQ(engine.Files().GetDataFile()->Objects().kind, RecordedObjects::kBody);

    // A file that is not one closes the one open before and says why.
    std::string error;
    EXPECT_FALSE(engine.Files().OpenDataFile(bad, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(engine.Files().GetDataFile().Get(), nullptr);

    // Opened once more because the failed open left nothing for CloseDataFile to close.
    ASSERT_TRUE(engine.Files().OpenDataFile(good));
    engine.Files().CloseDataFile();
    EXPECT_EQ(engine.Files().GetDataFile().Get(), nullptr);
    // The error argument may be left out; a missing file then simply gives false.
    EXPECT_FALSE(engine.Files().OpenDataFile(dir / "missing.bntk"));
}

}  // namespace
}  // namespace brennot
