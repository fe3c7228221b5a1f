#include "engine/sources/CameraList.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/sources/CameraModels.h"

namespace brennot {

namespace {
const std::string kEmpty;
}

const std::string& CameraList::ModelName(int n) const
{
    return n >= 0 && n < kMaxEntries ? names_[static_cast<std::size_t>(n)] : kEmpty;
}

CameraList::Key CameraList::CameraKey(int n) const
{
    return n >= 0 && n < kMaxEntries ? keys_[static_cast<std::size_t>(n)] : Key{};
}

bool CameraList::IsSupportedModel(int n) const { return IsSupportedCameraModel(ModelName(n)) || IsGenICam(n); }
bool CameraList::IsGenICam(int n) const { return n >= 0 && n < kMaxEntries && genicam_[static_cast<std::size_t>(n)]; }
bool CameraList::IsFireflyMvColor(int n) const { return ModelName(n) == kFireflyMvColor; }
bool CameraList::IsFireflyMvMono(int n) const { return ModelName(n) == kFireflyMvMono; }
bool CameraList::IsGrasshopper3(int n) const { return ModelName(n) == kGrasshopper3; }
bool CameraList::IsVirtualGrasshopper3(int n) const { return ModelName(n) == kVirtualGrasshopper3; }

int EnumerateCameras(CameraBackend& bus, int sourceCount, CameraList& list)
{
    list = CameraList{};
    const std::optional<int> count = bus.CameraCount();
    if (!count) return 0;
    const int n = std::max(0, *count);
    int limit = std::min(std::clamp(sourceCount, 0, CameraList::kMaxEntries), n);

    struct Found {
        std::string name;
        CameraList::Key key;
        bool genicam = false;  // a GenICam camera of a model not known by name
    };
    std::vector<Found> found(static_cast<std::size_t>(n));
    int supported = 0;
    for (int i = 0; i < n; ++i) {
        std::unique_ptr<CameraConnection> camera = bus.Connect(i);
        if (!camera) continue;
        CameraInfo info;
        if (camera->GetCameraInfo(&info)) {
            const bool known = IsSupportedCameraModel(info.modelName);
            found[static_cast<std::size_t>(i)] = {info.modelName, {info.serialNumber, i}, info.genicam && !known};
            if (known) ++supported;
            // The 640 x 480 8-bit mode at 30 fps (mode 5, rate 4); the
            // answer does not matter.
            camera->SetVideoModeAndFrameRate(5, 4);
        }
        camera->Disconnect();
    }
    list.maxFrameRate_ = 60;
    // Serial order, smallest first; cameras that could not be read keep
    // their places among the others by their (zero) serial number.
    std::stable_sort(found.begin(), found.end(),
                     [](const Found& a, const Found& b) { return a.key.serialNumber < b.key.serialNumber; });

    int selected = 0;
    auto select = [&](auto predicate, int& modelCount) {
        for (const Found& f : found) {
            if (selected >= limit || selected >= sourceCount) return;
            if (!predicate(f)) continue;
            list.names_[static_cast<std::size_t>(selected)] = f.name;
            list.keys_[static_cast<std::size_t>(selected)] = f.key;
            list.genicam_[static_cast<std::size_t>(selected)] = f.genicam;
            ++modelCount;
            ++selected;
        }
    };
    select([](const Found& f) { return IsFireflyMvModel(f.name); }, list.fireflyColorCount_);
    // The combined pass counts both Firefly models as colour; split them.
    list.fireflyMonoCount_ = 0;
    list.fireflyColorCount_ = 0;
    for (int e = 0; e < selected; ++e) {
        if (list.names_[static_cast<std::size_t>(e)] == kFireflyMvColor)
            ++list.fireflyColorCount_;
        else
            ++list.fireflyMonoCount_;
    }
    select([](const Found& f) { return f.name == kGrasshopper3; }, list.grasshopperCount_);

    list.cameraCount_ = std::min(supported, limit);
    if (list.grasshopperCount_ == 2 && selected < sourceCount && selected < CameraList::kMaxEntries) {
        list.names_[static_cast<std::size_t>(selected)] = std::string(kVirtualGrasshopper3);
        ++selected;
        ++limit;
    }
    // GenICam cameras of other models take the slots that are left, after
    // the virtual camera so that it keeps its slot.
    select([](const Found& f) { return f.genicam; }, list.genicamCount_);
    list.cameraCount_ += list.genicamCount_;
    return limit;
}

}  // namespace brennot
