#pragma once
// A settings window's quiet scope: while one lives, the window's grid
// notifications reach no handler (its refills and the changes the program
// makes itself). Scopes nest; the window counts them.

namespace brennot::properties {

class QuietScope {
public:
    /// Quiet for `window`, which keeps the count in a private `int quiet_`
    /// and names this class its friend (`friend class QuietScope;
    /// using Quiet = QuietScope;`).
    template <typename Window>
    explicit QuietScope(Window& window) : count_(window.quiet_)
    {
        ++count_;
    }
    ~QuietScope() { --count_; }
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;

private:
    int& count_;
};

}  // namespace brennot::properties
