#pragma once
// The role of a source: what its frames are for.

namespace brennot {

/// Source roles, kept by the engine, the events it builds and its recorder.
enum SourceRole : int {
    /// Not given a role yet (a file source before it is opened for tracking).
    kRolePlain = 0,
    /// Tracks the animal in its frames.
    kRoleBehavior = 1,
    /// Measures the fibres of a photometry camera.
    kRolePhotometry = 2,
};

}  // namespace brennot
