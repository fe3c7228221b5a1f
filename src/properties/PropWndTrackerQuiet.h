#pragma once
// Inside the tracker window: while a Quiet scope lives, the grid's
// notifications reach no handler (refills and program-made changes).

#include "properties/PropWndTracker.h"

namespace brennot::properties {

class PropWndTracker::Quiet {
public:
    explicit Quiet(PropWndTracker& window) : window_(window) { ++window_.quiet_; }
    ~Quiet() { --window_.quiet_; }
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;

private:
    PropWndTracker& window_;
};

}  // namespace brennot::properties
