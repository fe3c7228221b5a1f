/*
 * Converts between camera pairs and pair numbers and between grid types and square sizes, and
 * answers questions about a rig model held as plain data. Pair numbers index the model's pairs
 * array, so PairIndex and PairCameras must keep the same order. The model's methods take no lock,
 * and the view count depends on both the options and the chain.
 */
#include "threed/RigModel.h"

#include <algorithm>

namespace brennot::threed {

int PairIndex(int a, int b)
{
    if (a > b) std::swap(a, b);
    if (a < 0 || b >= kRigCameras || a == b) return -1;
    // Cameras before a own 7 + 6 + ... = (15 - a) * a / 2 pairs; the product is even, so the
    // division is exact. Pair (1,2) gives 7 + 0 = 7.
    return (15 - a) * a / 2 + (b - a - 1);
}

std::pair<int, int> PairCameras(int k)
{
    if (k < 0 || k >= kRigPairs) return {-1, -1};
    // Skips each first camera's block of pairs until k falls inside one: k = 7 passes camera 0's
    // seven, becomes 0 and gives (1,2).
    for (int a = 0; a < kRigCameras - 1; ++a) {
        const int pairsOfA = kRigCameras - 1 - a;
        if (k < pairsOfA) return {a, a + 1 + k};
        k -= pairsOfA;
    }
    return {-1, -1};
}

std::string CameraLetter(int camera) { return std::string(1, static_cast<char>('A' + std::clamp(camera, 0, 25))); }

namespace {
constexpr std::array<double, kGridTypes> kSquareSizes{5.0, 10.0, 14.9, 19.99, 24.88, 50.63, 101.63};
constexpr std::array<const char*, kGridTypes> kGridTexts{"8 x 5 (5.0 mm)",   "8 x 5 (10.0 mm)",  "8 x 5 (14.9 mm)",
                                                         "8 x 5 (19.9 mm)",  "8 x 5 (24.88 mm)", "8 x 5 (50.63 mm)",
                                                         "8 x 5 (101.63 mm)"};
}  // namespace

double GridTypeSquareSize(int index)
{
    return index >= 0 && index < kGridTypes ? kSquareSizes[static_cast<std::size_t>(index)] : 0.0;
}

int GridTypeForSquareSize(double s)
{
    // Limits lie between the listed sizes, so a size stored as float still finds its entry: 24.88
    // is below 40 and gives 4.
    constexpr std::array<double, kGridTypes - 1> kBelow{7.0, 11.0, 15.0, 20.0, 40.0, 100.0};
    for (std::size_t i = 0; i < kBelow.size(); ++i)
        if (s < kBelow[i]) return static_cast<int>(i);
    return kGridTypes - 1;
}

const char* GridTypeText(int index)
{
    return index >= 0 && index < kGridTypes ? kGridTexts[static_cast<std::size_t>(index)] : "";
}

int RigChain::Length() const
{
    // Equals the position after the last camera only while the chain has no gaps, which ViewCount
    // relies on.
    return static_cast<int>(std::count_if(cameraAtOrder.begin(), cameraAtOrder.end(), [](int c) { return c >= 0; }));
}

int RigModel::ViewCount(int camera) const
{
    int views = options.snapshotsRequired + 1;
    if (options.type == CalibrationType::kMultiReference && camera >= 0 && camera < kRigCameras) {
        const int at = chain.order[static_cast<std::size_t>(camera)];
        // With 10 snapshots an end camera or an unchained one (-1) has 11 views, an inner one 12.
        if (at > 0 && at < chain.Length() - 1) ++views;
    }
    return views;
}

bool RigModel::HasAnyFundamentalMatrix() const
{
    return std::any_of(pairs.begin(), pairs.end(), [](const RigPair& p) { return p.computed; });
}

void RigModel::ClearCalibration()
{
    for (RigCameraResult& c : cameras) {
        c.viewPoses.clear();
        c.viewErrors.clear();
    }
    ResetFundamentalMatrices();
    calibrated = false;
    pairwiseCalibrated = false;
}

void RigModel::ResetFundamentalMatrices() { pairs.fill(RigPair{}); }

bool RigModel::SetGridType(int index)
{
    if (index < 0 || index >= kGridTypes) return false;
    options.gridColumns = 7;
    options.gridRows = 4;
    options.squareSize = static_cast<float>(kSquareSizes[static_cast<std::size_t>(index)]);
    return true;
}

bool RigModel::AnyOnSideB(const std::array<bool, kRigCameras>& inUse) const
{
    for (int i = 0; i < kRigCameras; ++i)
        if (inUse[static_cast<std::size_t>(i)] && sideB[static_cast<std::size_t>(i)]) return true;
    return false;
}

}  // namespace brennot::threed
