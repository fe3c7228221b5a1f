#pragma once
// Sliding-window filters of one fibre's photometry signal: a running mean,
// a running minimum (the baseline F0) and an exponentially weighted mean.
// Each keeps a ring of the last N samples; the output is meaningful from the
// first sample on and the full flag tells that a whole window has been seen.
//
// Every window holds at least two samples, and the weighted mean refuses a
// time constant or a sample period that is not positive (it keeps its
// previous set-up), so no window can be sized past its ring.
//
// Threading: owned by the photometry tracker, used under the engine lock.

#include <vector>

namespace brennot {

class CPhotoCalcBasic {
public:
    static constexpr int kMinWindow = 2;

    CPhotoCalcBasic() = default;
    virtual ~CPhotoCalcBasic() = default;

    /// Reset, then a zeroed ring of max(n, 2) samples.
    virtual void Init(int n);
    /// Frees the ring and clears the state.
    virtual void Reset();
    /// Restarts the window; the ring (and the weights) stay.
    void ClearState();
    /// One sample; nothing before Init.
    void Push(float x);

    double Output() const { return output_; }
    bool IsFull() const { return full_; }
    int WindowLength() const { return n_; }
    bool IsInitialised() const { return !ring_.empty(); }

protected:
    /// The filter of `count` samples from the oldest (ring index `oldest`,
    /// wrapping at N) to the newest.
    virtual double Compute(int oldest, int count) const = 0;
    float Sample(int oldest, int k) const { return ring_[static_cast<std::size_t>((oldest + k) % n_)]; }
    virtual bool Ready() const { return !ring_.empty(); }

    std::vector<float> ring_;
    int write_ = 0;
    int oldest_ = 0;
    int count_ = 0;
    double output_ = 0.0;
    int n_ = kMinWindow;
    bool full_ = false;
};

/// Running mean.
class CPhotoAveraging : public CPhotoCalcBasic {
public:
    float windowSeconds = 0.75f;

protected:
    double Compute(int oldest, int count) const override;
};

/// Running minimum (starting from 100000).
class CPhotoF0 : public CPhotoCalcBasic {
public:
    float windowSeconds = 3.0f;

protected:
    double Compute(int oldest, int count) const override;
};

/// Exponentially weighted mean: the newest sample weighs 1, one a period
/// older exp(-period / tau).
class CPhotoR : public CPhotoCalcBasic {
public:
    /// False (and nothing changes) when tau or the period is not positive.
    bool Configure(float tauSeconds, double periodSeconds);
    void Init(int n) override;
    void Reset() override;

    float Tau() const { return tau_; }
    double Period() const { return period_; }

protected:
    double Compute(int oldest, int count) const override;
    bool Ready() const override { return !ring_.empty() && weights_.size() == ring_.size(); }

private:
    std::vector<float> weights_;
    double weightSum_ = 0.0;
    float tau_ = 0.2f;
    double period_ = 1.0 / 30.0;
    float weightsTau_ = 0.0f;  // what the weights were computed for
    double weightsPeriod_ = 0.0;
};

/// Samples of a window: ceil(seconds x frame rate) in double (a float window
/// widened to double first), at least 2;
/// 0 when the window or the rate is not positive (the caller keeps its set-up).
int PhotoWindowSamples(double seconds, double frameRate);

}  // namespace brennot
