/*
 * Writes recordings with DataFile and InputEventDataFile and checks them both as raw bytes and
 * through DataFileReader. Opening a file writes its header, each row is appended after it, and
 * Close enters the number of rows in the header. The reader compares that count with the size of
 * the file, so a recording that was never closed can still be read by its whole records. Damaged
 * files and files of the wrong kind must be refused with an error text. The last test kills a
 * writing process to show what survives.
 */
#include "engine/recorder/DataFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/recorder/DataFileReader.h"
#include "platform/BinaryIO.h"

using namespace brennot;

namespace {

// Returns a path at which no file should exist. A leftover from an earlier run is first made
// writable and then removed; both steps ignore errors, since usually there is nothing to remove.
std::filesystem::path scratch(const char* name)
{
    auto dir = std::filesystem::path(BRENNOT_TEST_OUTPUT_DIR) / "datafile";
    std::filesystem::create_directories(dir);
    auto p = dir / name;
    std::error_code ec;
    std::filesystem::permissions(p, std::filesystem::perms::owner_write, std::filesystem::perm_options::add, ec);
    std::filesystem::remove(p, ec);
    return p;
}

// Gives an empty vector when the file cannot be opened, so a missing file shows up in the size
// checks.
std::vector<std::uint8_t> bytesOf(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(DataFile, TrackFileWriterAgainstReader)
{
    auto p = scratch("Session1.bntk");
    DataFile f;
    ASSERT_TRUE(f.OpenTrack(p, RecordedObjects::Body(true)));
    EXPECT_EQ(f.ValuesPerRecord(), 3u);
    // A 4-byte frame index, an 8-byte time and three 4-byte values: 4 + 8 + 12 = 24.
    EXPECT_EQ(f.RecordSize(), 24u);
    for (int i = 0; i < 5; ++i) {
        // The values follow from the row number, so row 3 must read back as 3, 477 and 21.
        const float v[] = {float(i), 480.0f - float(i), 7.0f * float(i)};
        ASSERT_TRUE(f.WriteRow(i, i / 30.0, v));
    }
    // A short row is completed with "not found" values.
    const float partial[] = {1.0f};
    ASSERT_TRUE(f.WriteRow(5, 5 / 30.0, partial));
    ASSERT_TRUE(f.Close());

    auto b = bytesOf(p);
    // The header takes 32 bytes whatever the number of rows.
    ASSERT_EQ(b.size(), 32u + 6u * 24u);
    platform::ByteReader raw(b);
    EXPECT_EQ(raw.U8(), 4);
    EXPECT_EQ(raw.U8(), 0);
    EXPECT_EQ(raw.U16(), 0);
    EXPECT_EQ(raw.U32(), 6u);  // count = records written
    EXPECT_EQ(raw.I32(), 3);   // body
    EXPECT_EQ(raw.I32(), 1);
    EXPECT_EQ(raw.U8(), 1);  // motion flag
    EXPECT_EQ(raw.U8(), 1);  // first object flag
    // Skips the header and the 4-byte index of the first record. Padding between index and time
    // would make this read fail.
    raw.Seek(32 + 4);
    EXPECT_DOUBLE_EQ(raw.F64(), 0.0);  // the double follows the index directly

    DataFileReader r;
    ASSERT_TRUE(r.Open(p));
    EXPECT_EQ(r.LayoutKind(), 0);
    EXPECT_EQ(r.Objects(), RecordedObjects::Body(true));
    ASSERT_EQ(r.RecordCount(), 6u);
    auto rec = r.Record(3);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->frameIndex, 3);
    EXPECT_DOUBLE_EQ(rec->seconds, 0.1);
    EXPECT_EQ(rec->values, (std::vector<float>{3.0f, 477.0f, 21.0f}));
    // The two values missing from the short row come back as -1.
    EXPECT_EQ(r.Record(5)->values, (std::vector<float>{1.0f, -1.0f, -1.0f}));
    // Asking for a record past the end gives an empty result.
    EXPECT_FALSE(r.Record(6));
}

TEST(DataFile, EmptyRecordingLeavesZeroCountAndUnclosedFileReadsByItsRecords)
{
    auto p = scratch("empty.bntk");
    {
        DataFile f;
        ASSERT_TRUE(f.OpenTrack(p, RecordedObjects::Leds({true, true, false})));
        ASSERT_TRUE(f.Close());
    }
    DataFileReader r;
    ASSERT_TRUE(r.Open(p));
    EXPECT_EQ(r.StoredCount(), 0u);
    EXPECT_EQ(r.RecordCount(), 0u);
    // Just the header: closing without rows adds nothing to the file.
    EXPECT_EQ(bytesOf(p).size(), 32u);

    // Simulate a recording cut off before the close: count 0 plus two and a
    // half records. The reader takes the two whole records.
    auto q = scratch("cut.bntk");
    {
        DataFile f;
        ASSERT_TRUE(f.OpenTrack(q, RecordedObjects::Body(false)));
        const float v[] = {1, 2};
        f.WriteRow(0, 0.0, v);
        f.WriteRow(1, 0.1, v);
        ASSERT_TRUE(f.Close());
    }
    auto b = bytesOf(q);
    // The count starts at byte 4 with its lowest byte first. It was 2, so clearing this one byte
    // makes it 0.
    b[4] = 0;
    // Two bytes of a third record, which would need 20. The 42 bytes after the header therefore
    // hold two whole records.
    b.push_back(9);
    b.push_back(9);
    std::ofstream(q, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(b.data()), b.size());
    ASSERT_TRUE(r.Open(q));
    EXPECT_EQ(r.RecordCount(), 2u);
}

TEST(DataFile, PhotometryLayoutRoundTrip)
{
    DataFileFiber a;
    a.channel = 1;
    a.zoneIndex = 0;
    a.fiberNumber = 0;
    a.name = "Fiber 1";
    a.lineRgb = {10, 20, 30};
    a.fillRgb = {40, 50, 60};
    a.windows = {1.5, 2.5, 0.25};
    DataFileShape circle;
    circle.type = DataFileShape::kCircle;
    circle.geometry = {100, 120, 15, 15, 0};
    DataFileShape poly;
    // The polygon carries its outline in points, while the circle above uses only the geometry, so
    // both ways of storing a shape are covered.
    poly.type = DataFileShape::kPolygon;
    poly.combine = 0;
    poly.geometry[0] = 0.5f;
    poly.points = {{1, 2}, {3, 4}, {5, 6}};
    a.shapes = {circle, poly};
    DataFileFiber b = a;
    b.zoneIndex = 1;
    b.fiberNumber = 1;
    b.name = std::string(80, 'n');  // cut to 51 characters
    b.shapes.clear();

    auto p = scratch("Session1_465nm.bnpt");
    DataFile f;
    const DataFileFiber fibers[] = {a, b};
    ASSERT_TRUE(f.OpenPhotometry(p, fibers));
    // Three values for each of the two fibres make 24 bytes after the index and time.
    EXPECT_EQ(f.RecordSize(), 12u + 24u);
    const float v[] = {100.0f, 95.0f, 0.05f, 200.0f, 190.0f, -0.01f};
    ASSERT_TRUE(f.WriteRow(0, 0.0, v));
    ASSERT_TRUE(f.WriteRow(1, 0.05, v));
    ASSERT_TRUE(f.Close());

    auto bytes = bytesOf(p);
    EXPECT_EQ(bytes[2], 1);            // layout kind 1
    // Skips the 8-byte prefix, the 4-byte fibre count and 72 bytes of the first fibre. The 30
    // found there is the last component of lineRgb.
    EXPECT_EQ(bytes[8 + 4 + 72], 30);  // line colour stored blue first

    DataFileReader r;
    ASSERT_TRUE(r.Open(p));
    EXPECT_EQ(r.LayoutKind(), 1);
    ASSERT_EQ(r.Fibers().size(), 2u);
    // Compares the whole structure, including windows, both shapes and the polygon's points.
    EXPECT_EQ(r.Fibers()[0], a);
    EXPECT_EQ(r.Fibers()[1].name, std::string(51, 'n'));
    ASSERT_EQ(r.RecordCount(), 2u);
    // The values come back as one flat row, the first fibre's three followed by the second's.
    EXPECT_EQ(r.Record(1)->values, std::vector<float>(std::begin(v), std::end(v)));
    EXPECT_DOUBLE_EQ(r.Record(1)->seconds, 0.05);
}

TEST(DataFile, InputEventFileCountIsRowsWritten)
{
    auto p = scratch("Session1.bndi");
    const InputEventInfo events[] = {{0, 1, "Input 1", 2, {255, 0, 0}}, {1, 2, "Input 2", 5, {0, 0, 255}}};
    InputEventDataFile f;
    ASSERT_TRUE(f.Open(p, events));
    // Rows are written only on some frames; the count must match the rows.
    const std::uint8_t s1[] = {1, 0};
    // One state for two events: the missing one is written as 0, as the last check shows.
    const std::uint8_t s2[] = {1};
    ASSERT_TRUE(f.WriteRow(3, 0.1, s1));
    ASSERT_TRUE(f.WriteRow(9, 0.3, s2));
    ASSERT_TRUE(f.Close());
    auto bytes = bytesOf(p);
    // A 12-byte header, 68 bytes for each event description, and rows of 4 + 8 bytes plus one byte
    // for each event's state.
    EXPECT_EQ(bytes.size(), 12u + 2u * 68u + 2u * 14u);
    platform::ByteReader raw(bytes);
    raw.Seek(4);
    // Two rows were written although the frame index reached 9, so the count cannot be taken from
    // the last frame.
    EXPECT_EQ(raw.U32(), 2u);

    DataFileReader r;
    ASSERT_TRUE(r.OpenInputEvents(p));
    EXPECT_EQ(r.InputEvents(), std::vector<InputEventInfo>(std::begin(events), std::end(events)));
    ASSERT_EQ(r.RecordCount(), 2u);
    EXPECT_EQ(r.Record(0)->frameIndex, 3);
    EXPECT_EQ(r.Record(1)->states, (std::vector<std::uint8_t>{1, 0}));
}

TEST(DataFile, DamagedFilesAreRefused)
{
    DataFileReader r;
    std::string error;
    // scratch has just removed any such file, so this opens a path that does not exist.
    EXPECT_FALSE(r.Open(scratch("missing.bntk"), &error));
    EXPECT_FALSE(error.empty());

    auto write = [](const std::filesystem::path& p, const std::vector<std::uint8_t>& b) {
        std::ofstream(p, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(b.data()), b.size());
    };
    auto p = scratch("bad.bntk");
    write(p, {4, 0, 0});  // truncated prefix
    EXPECT_FALSE(r.Open(p));
    write(p, {7, 0, 0, 0, 0, 0, 0, 0});  // wrong format byte
    EXPECT_FALSE(r.Open(p));
    platform::ByteWriter w;
    w.U8(4);
    w.U8(0);
    w.U16(1);
    w.U32(5);
    // The file ends right after this number, so none of the promised fibres is there.
    w.U32(0x7FFFFFFF);  // absurd fibre count
    write(p, w.data());
    EXPECT_FALSE(r.Open(p, &error));
    platform::ByteWriter t;
    t.U8(4);
    t.U8(0);
    t.U16(0);
    t.U32(0);
    t.I32(3);
    t.I32(-4);  // negative object count
    // Completes the 32-byte header, so that the refusal comes from the negative count and not from
    // a file that is too short.
    t.Zeros(16);
    write(p, t.data());
    EXPECT_FALSE(r.Open(p));
    // A stored count beyond the records present is bounded by the file.
    platform::ByteWriter u;
    u.U8(4);
    u.U8(0);
    u.U16(0);
    u.U32(1000);
    u.I32(0);
    u.I32(0);
    u.Zeros(16);
    // One record without values: index and time alone, 12 bytes. The header claims 1000 of them,
    // but only this one fits in the file.
    u.I32(0);
    u.F64(0.0);
    write(p, u.data());
    ASSERT_TRUE(r.Open(p));
    EXPECT_EQ(r.RecordCount(), 1u);
}

TEST(DataFile, EachReaderOpensOnlyItsOwnKindOfFile)
{
    // Every file closed with two rows, so the stored counts and sizes agree.
    auto track = scratch("kinds.bntk");
    {
        DataFile f;
        ASSERT_TRUE(f.OpenTrack(track, RecordedObjects::Markers({true, false, true})));
        const float v[] = {1, 2, 3, 4};
        ASSERT_TRUE(f.WriteRow(0, 0.0, v));
        ASSERT_TRUE(f.WriteRow(1, 0.1, v));
        ASSERT_TRUE(f.Close());
    }
    auto photometry = scratch("kinds.bnph");
    {
        DataFile f;
        DataFileFiber fiber;
        fiber.name = "Fibre 1";
        ASSERT_TRUE(f.OpenPhotometry(photometry, std::span<const DataFileFiber>(&fiber, 1)));
        const float v[] = {1, 2, 3};
        ASSERT_TRUE(f.WriteRow(0, 0.0, v));
        ASSERT_TRUE(f.WriteRow(1, 0.1, v));
        ASSERT_TRUE(f.Close());
    }
    auto inputs = scratch("kinds.bndi");
    {
        InputEventDataFile f;
        const InputEventInfo events[] = {{0, 1, "", 2, {0, 0, 0}}, {1, 2, "Lever", 5, {0, 0, 255}}};
        ASSERT_TRUE(f.Open(inputs, events));
        const std::uint8_t s[] = {1, 0};
        ASSERT_TRUE(f.WriteRow(0, 0.0, s));
        ASSERT_TRUE(f.WriteRow(1, 0.1, s));
        ASSERT_TRUE(f.Close());
    }
    struct Case {
        std::filesystem::path path;
        bool asData, asInputEvents;
    };
    const Case cases[] = {{track, true, false}, {photometry, true, false}, {inputs, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.filename().string());
        // One reader takes both calls, so the outcome of the first must not influence the second.
        DataFileReader r;
        std::string error;
        EXPECT_EQ(r.Open(c.path, &error), c.asData) << error;
        EXPECT_EQ(r.OpenInputEvents(c.path, &error), c.asInputEvents) << error;
        // Each file is refused by one of the two calls. For the input-event file that is the
        // first, so the successful open after it must leave the error text in place.
        EXPECT_FALSE(error.empty());
    }
}

#include <chrono>
#include <csignal>
#include <memory>
#include <sstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/recorder/TrackFile.h"

namespace {

// What the recorder does per frame: one row in each side file.
void WriteRows(DataFile& data, TrackFile& coords, InputEventDataFile& inputs, int from, int to)
{
    for (int i = from; i < to; ++i) {
        // Values and state are derived from the frame index, so a lost, repeated or shifted row
        // can be recognised when reading back.
        const float v[] = {10.0f + i, 20.0f + i};
        const std::uint8_t s[] = {static_cast<std::uint8_t>(i & 1)};
        data.WriteRow(i, i / 30.0, v);
        coords.WriteCoordinatesRow(i, i / 30.0, v);
        inputs.WriteRow(i, i / 30.0, s);
    }
}

}  // namespace

TEST(DataFile, ARecordingKilledMidwayKeepsItsHeadersAndAllButTheLastSecondOfRows)
{
    const auto data = scratch("killed.bntk");
    const auto coords = scratch("killed.pvt");
    const auto inputs = scratch("killed.bndi");
    // Tells the parent when the child's first 51 rows have been taken to the files; killing it
    // earlier would make the expected number of rows a matter of luck.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        // Created after the fork, so that only the child holds the files. SIGKILL runs no
        // destructors, so nothing gets closed or flushed on the way out.
        DataFile d;
        TrackFile t;
        InputEventDataFile e;
        const InputEventInfo events[] = {{0, 1, "Lever", 2, {0, 0, 255}}};
        // Row time is the test's: it moves only when the test moves it.
        auto now = std::make_shared<std::chrono::steady_clock::time_point>();
        // The lambda shares the time point with the code below, so moving it there moves the clock
        // that decides when rows are flushed.
        RowOutput::SetClockForTesting([now] { return *now; });
        // A failure here leaves through _exit, which skips the test framework's exit work in the
        // forked copy. The exit code reaches the parent's message through waitpid.
        if (!d.OpenTrack(data, RecordedObjects::Body(false)) || !t.Open(coords) ||
            !t.WriteCoordinatesHeader(RecordedObjects::Body(false)) || !e.Open(inputs, events)) {
            ::_exit(2);
        }
        // The clock stands still during these 50 rows, so no flush falls due by time.
        WriteRows(d, t, e, 0, 50);
        // A second later the next row takes every waiting row to the files.
        *now += RowOutput::kFlushInterval;
        WriteRows(d, t, e, 50, 51);
        const char ready = 'r';
        // Sent only after row 50 has triggered the flush, so rows 0 to 50 are in the files by
        // then.
        if (::write(pipeFds[1], &ready, 1) != 1) ::_exit(3);
        for (int i = 51;; ++i) {  // recording on until killed, a frame every 10 ms of row time
            WriteRows(d, t, e, i, i + 1);
            *now += std::chrono::milliseconds(10);
            std::this_thread::yield();
        }
    }
    ::close(pipeFds[1]);
    char ready = 0;
    // The parent has closed its own writing end, so if the child ends early this read returns 0
    // and does not block.
    const bool reported = ::read(pipeFds[0], &ready, 1) == 1;
    ::kill(child, SIGKILL);
    // The child is waited for before any file is opened, so the files no longer change while they
    // are read.
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(pipeFds[0]);
    // Checked only after the kill and the wait, so that a failure does not leave the child
    // running.
    ASSERT_TRUE(reported) << "child ended with status " << status;

    DataFileReader r;
    std::string error;
    ASSERT_TRUE(r.Open(data, &error)) << error;
    // Close never ran, so the header still holds the 0 from opening and the reader must go by the
    // file size.
    EXPECT_EQ(r.StoredCount(), 0u);
    // A lower bound, because how many later rows were flushed before the kill depends on timing.
    ASSERT_GE(r.RecordCount(), 51u);
    for (std::uint32_t i = 0; i < r.RecordCount(); ++i) {
        const auto rec = r.Record(i);
        ASSERT_TRUE(rec);
        ASSERT_EQ(rec->frameIndex, static_cast<std::int32_t>(i));
        ASSERT_EQ(rec->values.at(1), 20.0f + i);
    }
    // Half a row more (a write cut short) is not a record.
    const std::uint32_t whole = r.RecordCount();
    // Three bytes are less than the 4-byte index alone, so the number of records must stay the
    // same.
    std::ofstream(data, std::ios::binary | std::ios::app).write("\x07\x00\x00", 3);
    ASSERT_TRUE(r.Open(data));
    EXPECT_EQ(r.RecordCount(), whole);

    ASSERT_TRUE(r.OpenInputEvents(inputs, &error)) << error;
    ASSERT_GE(r.RecordCount(), 51u);
    // Frame 50 is even, so its state is 0.
    EXPECT_EQ(r.Record(50)->states, std::vector<std::uint8_t>{0});

    std::ifstream in(coords);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "Frame,Time,X,Y");
    int rows = 0;
    while (std::getline(in, line) && !in.eof()) {  // a last line without its end is not a row
        std::istringstream fields(line);
        long frame = -1;
        // Reading a number stops at the comma, which leaves just the frame index from the first
        // column.
        fields >> frame;
        ASSERT_EQ(frame, rows) << line;
        ++rows;
    }
    EXPECT_GE(rows, 51);
}
