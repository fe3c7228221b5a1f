#pragma once
// How straight the rows and columns of a found calibration grid are: a
// lens bends the grid's lines into gentle arcs, a misplaced corner breaks
// them. Each line of corners gets an algebraic circle fit (Taubin's
// criterion, its characteristic polynomial solved by Newton's method) and
// the root-mean-square distance of its corners from that circle; a line
// whose corners lie exactly on a straight line (no circle fits it) gets the
// distance from that line instead, so that a perfect view counts as 0.
// A view below kGridStraightnessLimit pixels counts as accurately found.
//
// Threading: pure functions.

#include <span>

namespace brennot::threed {

inline constexpr double kGridStraightnessLimit = 0.5;

struct Circle {
    double x = 0.0;
    double y = 0.0;
    double radius = 0.0;
};

/// The circle through n points (x[i], y[i]). When Newton's method fails
/// (wrong direction, no convergence in 20 steps, a negative root) the root
/// 0 is taken and a line is written to standard output. Collinear points
/// give a circle of infinite or undefined radius.
Circle CircleFitNewtonTaubin(int n, const double* x, const double* y);

/// The corner of a view: x, y in pixels.
struct Corner {
    float x = 0.0f;
    float y = 0.0f;
};

/// Root-mean-square residual of the circle fitted to the corners start,
/// start + step, ... below total (of the straight line when the corners are
/// collinear).
double LineFitError(int total, int start, int step, std::span<const Corner> corners);
/// Straightness of a view of columns x rows corners stored row by row:
/// sqrt((sum of the rows' squared residuals + the columns') / (columns + rows)).
double GridLineFitError(int columns, int rows, std::span<const Corner> corners);

}  // namespace brennot::threed
