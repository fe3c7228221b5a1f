// A video file opened as a channel's file source: the AVI header walk, the
// frame table (standard indexes, or the walk of the movie data of an
// unclosed recording), decoding and the data records.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/video/VideoFileReader.h"
#include "support/FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static brennot::fuzz::FuzzFile file(".AVI");
    if (!file.Write(data, size)) return 0;
    brennot::video::VideoFileReader reader(file.path(), 0);
    if (!reader.IsOpened()) return 0;
    const int count = reader.GetFrameCount();
    if (count < 0) __builtin_trap();
    const std::size_t pixels = static_cast<std::size_t>(reader.GetWidth()) * reader.GetHeight();
    // The reader bounds the picture by the file; the target keeps its own
    // frame buffer small.
    if (pixels == 0 || pixels > 1024 * 1024) return 0;
    std::vector<std::uint8_t> frame(pixels * 3);
    std::vector<std::uint8_t> record(reader.GetDataRecordSize() + 16);
    int length = -1;
    for (int i = 0; i < 4 && i < count; ++i) reader.DecodeNextFrame(frame);
    if (count > 0) reader.DecodeFrameAt(frame, record, length, count - 1);
    if (count > 2) reader.DecodeFrameAt(frame, record, length, count / 2);
    for (int i = 0; i < 4 && i < count; ++i) reader.ReadFrameData(record, length, i);
    reader.ReadNextFrameData(record, length);
    return 0;
}
