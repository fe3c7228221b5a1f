// A session's photometry file opened for review: the fibre layout read by
// the data-file reader and rebuilt as the source's fibre zones.
#include <cstddef>
#include <cstdint>

#include "experiments/SessionDataFiles.h"
#include "support/FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static brennot::fuzz::FuzzFile file(".bnpt");
    if (!file.Write(data, size)) return 0;
    brennot::DataFileReader reader;
    if (!brennot::OpenSessionDataFile(file.path(), reader) || reader.LayoutKind() != 1) return 0;
    (void)brennot::BuildFiberLayout(0, true, reader.Fibers(), 640, 480);
    return 0;
}
