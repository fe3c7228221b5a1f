/*
 * Push drives the filters: it stores each sample in a ring, then has the subclass's Compute
 * recalculate the output over the samples held, oldest to newest. Until Init has sized the ring,
 * and again after Reset, Push ignores its input. For the weighted mean, Configure only stores tau
 * and the period; they take effect at the next Init, which builds the weights. PhotoWindowSamples
 * turns a duration into the count Init takes.
 */
#include "engine/tracking/PhotoFilters.h"

#include <algorithm>
#include <cmath>

namespace brennot {

void CPhotoCalcBasic::Init(int n)
{
    Reset();
    n_ = std::max(n, kMinWindow);
    ring_.assign(static_cast<std::size_t>(n_), 0.0f);
    full_ = false;
}

void CPhotoCalcBasic::Reset()
{
    ring_.clear();
    write_ = oldest_ = count_ = 0;
    output_ = 0.0;
    full_ = false;
}

void CPhotoCalcBasic::ClearState()
{
    // Old values may stay in the ring, since Compute reads only the count_ samples pushed since
    // the restart.
    write_ = oldest_ = count_ = 0;
    output_ = 0.0;
    full_ = false;
}

void CPhotoCalcBasic::Push(float x)
{
    if (!Ready()) return;
    if (count_ == 0) {
        output_ = x;
        ring_[static_cast<std::size_t>(write_)] = x;
        write_ = (write_ + 1) % n_;
        count_ = 1;
        full_ = false;
        return;
    }
    ring_[static_cast<std::size_t>(write_)] = x;
    if (count_ < n_) {
        ++count_;
        output_ = Compute(oldest_, count_);
        write_ = (write_ + 1) % n_;
        return;
    }
    // Full: the sample has overwritten the oldest.
    oldest_ = (oldest_ + 1) % n_;
    // With N = 3, the fourth sample lands in slot 0 and oldest_ becomes 1, so the slots are read
    // 1, 2, 0. full_ turns true on this push, not on the third.
    output_ = Compute(oldest_, n_);
    ++count_;
    full_ = true;
    write_ = (write_ + 1) % n_;
}

double CPhotoAveraging::Compute(int oldest, int count) const
{
    float sum = 0.0f;
    for (int k = 0; k < count; ++k) sum += Sample(oldest, k);
    return static_cast<double>(sum) / count;
}

double CPhotoF0::Compute(int oldest, int count) const
{
    // Also the ceiling of the result: a window wholly above it yields 100000.
    float m = 100000.0f;
    for (int k = 0; k < count; ++k) m = std::min(m, Sample(oldest, k));
    return m;
}

bool CPhotoR::Configure(float tauSeconds, double periodSeconds)
{
    // The negated comparisons also reject NaN.
    if (!(tauSeconds > 0.0f) || !(periodSeconds > 0.0) || !std::isfinite(tauSeconds) || !std::isfinite(periodSeconds))
        return false;
    tau_ = tauSeconds;
    period_ = periodSeconds;
    return true;
}

void CPhotoR::Init(int n)
{
    // The weights depend on the window, tau and the period only: a window
    // set up again as it was (a settings load sets every source's rate
    // again) keeps them.
    std::vector<float> previous = std::move(weights_);
    const double previousSum = weightSum_;
    // The base Init calls the virtual Reset, which clears weights_ and weightSum_ here, so both
    // had to be saved first.
    CPhotoCalcBasic::Init(n);
    if (previous.size() == static_cast<std::size_t>(n_) && weightsTau_ == tau_ && weightsPeriod_ == period_) {
        weights_ = std::move(previous);
        weightSum_ = previousSum;
        return;
    }
    weightsTau_ = tau_;
    weightsPeriod_ = period_;
    weights_.assign(static_cast<std::size_t>(n_), 0.0f);
    weightSum_ = 0.0;
    for (int k = 0; k < n_; ++k) {
        // For N = 3, period 0.1 and tau 0.2 the ages are 1, 0.5 and 0, giving weights of about
        // 0.368, 0.607 and 1.
        const double age = static_cast<double>(n_ - 1 - k) * period_ / tau_;
        weights_[static_cast<std::size_t>(k)] = k == n_ - 1 ? 1.0f : static_cast<float>(std::exp(-std::fabs(age)));
        weightSum_ += weights_[static_cast<std::size_t>(k)];
    }
}

void CPhotoR::Reset()
{
    CPhotoCalcBasic::Reset();
    weights_.clear();
    weightSum_ = 0.0;
}

double CPhotoR::Compute(int oldest, int count) const
{
    // The newest sample weighs 1: sample k of `count` takes weight
    // N - count + k, so a partly filled window is weighted as a full one.
    double sum = 0.0, used = 0.0;
    // With N = 5 and two samples, weights 3 and 4 are used.
    const int first = n_ - count;
    for (int k = 0; k < count; ++k) {
        const float w = weights_[static_cast<std::size_t>(first) + static_cast<std::size_t>(k)];
        sum += static_cast<double>(w * Sample(oldest, k));
        used += w;
    }
    if (count == n_) used = weightSum_;
    return used > 0.0 ? sum / used : 0.0;
}

int PhotoWindowSamples(double seconds, double frameRate)
{
    if (!(seconds > 0.0) || !(frameRate > 0.0) || !std::isfinite(seconds) || !std::isfinite(frameRate)) return 0;
    // 0.75 s at 30 frames/s is 22.5, so 23 samples.
    const double n = std::ceil(seconds * frameRate);
    // Clamping before the cast keeps a huge product within int range.
    return static_cast<int>(std::clamp(n, static_cast<double>(CPhotoCalcBasic::kMinWindow), 1.0e6));
}

}  // namespace brennot
