// The binary data files of a recording (track, photometry and input-event
// layouts) as the data-file reader opens them.
#include <cstddef>
#include <cstdint>

#include "engine/recorder/DataFileReader.h"
#include "support/FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static brennot::fuzz::FuzzFile file(".bin");
    if (!file.Write(data, size)) return 0;
    brennot::DataFileReader reader;
    std::string error;
    for (int asEvents = 0; asEvents < 2; ++asEvents) {
        const bool ok = asEvents ? reader.OpenInputEvents(file.path(), &error) : reader.Open(file.path(), &error);
        if (!ok) continue;
        const std::uint32_t n = reader.RecordCount();
        for (std::uint32_t i = 0; i < n && i < 256; ++i) reader.Record(i);
        if (n > 0) reader.Record(n - 1);
        reader.Record(n);
    }
    return 0;
}
