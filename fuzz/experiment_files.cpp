// An experiment's own files as the root-folder scan reads them: the input's
// first two bytes give the length of the session index, the index follows,
// and the rest is the experiment file; the whole input is also read as an
// overlay list.
#include <cstddef>
#include <cstdint>

#include "experiments/ExperimentFiles.h"
#include "experiments/HZN_ExperimentList.h"
#include "support/FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static brennot::fuzz::FuzzFile experiment(".bnxf");
    static brennot::fuzz::FuzzFile index(".bnif");
    static brennot::fuzz::FuzzFile overlays(".bnov");
    if (size < 2) return 0;
    const std::size_t indexBytes = std::min<std::size_t>(size - 2, data[0] | data[1] << 8);
    if (!index.Write(data + 2, indexBytes) || !experiment.Write(data + 2 + indexBytes, size - 2 - indexBytes) ||
        !overlays.Write(data, size))
        return 0;
    brennot::HZN_ExperimentList list;
    std::string error;
    const auto folder = experiment.path().parent_path();
    if (list.ReadExperiment(folder, "fuzz", experiment.path(), index.path(), overlays.path(), &error)) {
        const brennot::HZN_Experiment& e = *list.Experiment(0);
        std::vector<brennot::SessionIndexEntry> again;
        (void)brennot::EncodeExperimentFile(e, &again);
        e.HasPhotometryData();
    }
    return 0;
}
