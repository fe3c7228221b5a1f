/*
 * Measures how far lines of grid corners stray from smooth curves. GridLineFitError cuts a
 * row-by-row corner list into rows and columns, LineFitError gathers the corners of one line, and
 * LineResidual turns them into a root-mean-square distance in pixels. That distance is taken from
 * the circle of CircleFitNewtonTaubin, or from StraightLineResidual when the circle is too large
 * or undefined. Nothing is kept between calls.
 */
#include "threed/CircleFit.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace brennot::threed {

Circle CircleFitNewtonTaubin(int n, const double* x, const double* y)
{
    if (n <= 0) return {0.0, 0.0, std::nan("")};
    double mx = 0.0, my = 0.0;
    for (int i = 0; i < n; ++i) {
        mx += x[i];
        my += y[i];
    }
    // Moments are taken about the centroid, which removes the linear terms from the fit and keeps
    // the numbers small; the centroid is added back to the centre in the return statement.
    mx /= n;
    my /= n;
    double mxx = 0.0, myy = 0.0, mxy = 0.0, mxz = 0.0, myz = 0.0, mzz = 0.0;
    for (int i = 0; i < n; ++i) {
        const double xi = x[i] - mx;
        const double yi = y[i] - my;
        const double zi = xi * xi + yi * yi;
        mxy += xi * yi;
        mxx += xi * xi;
        myy += yi * yi;
        mxz += xi * zi;
        myz += yi * zi;
        mzz += zi * zi;
    }
    mxx /= n;
    myy /= n;
    mxy /= n;
    mxz /= n;
    myz /= n;
    mzz /= n;
    const double mz = mxx + myy;
    const double cov = mxx * myy - mxy * mxy;
    const double varZ = mzz - mz * mz;
    const double a3 = 4.0 * mz;
    const double a2 = -3.0 * mz * mz - mzz;
    const double a1 = varZ * mz + 4.0 * cov * mz - mxz * mxz - myz * myz;
    const double a0 = mxz * mxz * myy + myz * myz * mxx - 2.0 * mxz * myz * mxy - varZ * cov;
    const double a22 = a2 + a2;
    const double a33 = a3 + a3 + a3;

    // Newton's method climbs from 0 towards the smallest non-negative root. Each failure falls
    // back to root 0, which still yields a circle: the plain algebraic least-squares fit.
    double t = 0.0;
    double previous = 1e20;
    constexpr int kIterations = 20;
    for (int iter = 1; iter <= kIterations; ++iter) {
        const double p = a0 + t * (a1 + t * (a2 + t * a3));
        if (std::fabs(p) > std::fabs(previous)) {
            std::printf("Newton-Taubin goes wrong direction: |ynew| > |yold|\n");
            t = 0.0;
            break;
        }
        const double d = a1 + t * (a22 + t * a33);
        double next = t - p / d;
        if (std::fabs((next - t) / next) < 1e-12) {
            t = next;
            break;
        }
        if (iter == kIterations) {
            std::printf("Newton-Taubin will not converge\n");
            next = 0.0;
        } else if (next < 0.0) {
            std::printf("Newton-Taubin negative root:  x=%f\n", next);
            next = 0.0;
        }
        t = next;
        previous = p;
        if (iter == kIterations) break;
    }
    // For collinear points cov and the root are both about 0, so det vanishes and the centre and
    // radius come out huge, infinite or NaN. LineResidual relies on this to recognise a straight
    // line.
    const double det = t * t - t * mz + cov;
    const double cx = (mxz * (myy - t) - myz * mxy) / det / 2.0;
    const double cy = (myz * (mxx - t) - mxz * mxy) / det / 2.0;
    // With centred points the mean squared distance from the centre is cx² + cy² + mz. For (1,0),
    // (0,1), (-1,0), (0,-1), mz is 1 and the centre offset 0, so the radius is 1.
    return {mx + cx, my + cy, std::sqrt(cx * cx + cy * cy + mz)};
}

namespace {

/// RMS distance of the points from their best straight line (the smaller
/// eigenvalue of their covariance).
double StraightLineResidual(const std::vector<double>& x, const std::vector<double>& y)
{
    const auto n = static_cast<double>(x.size());
    double mx = 0.0, my = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        mx += x[i];
        my += y[i];
    }
    mx /= n;
    my /= n;
    double sxx = 0.0, syy = 0.0, sxy = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
        sxy += (x[i] - mx) * (y[i] - my);
    }
    sxx /= n;
    syy /= n;
    sxy /= n;
    const double half = (sxx + syy) / 2.0;
    const double root = std::sqrt((sxx - syy) * (sxx - syy) / 4.0 + sxy * sxy);
    const double smallest = half - root;
    // Rounding can push the eigenvalue of an exact line slightly below 0, and the square root
    // would then be NaN.
    return smallest > 0.0 ? std::sqrt(smallest) : 0.0;
}

double LineResidual(const std::vector<double>& x, const std::vector<double>& y)
{
    const int m = static_cast<int>(x.size());
    if (m < 3) return 0.0;  // two points always lie on a line
    const Circle c = CircleFitNewtonTaubin(m, x.data(), y.data());
    double extent = 0.0;
    // The line's length is taken as the greatest distance from its first corner, so the radius
    // limit scales with the size of the board in the picture.
    for (int i = 0; i < m; ++i) extent = std::fmax(extent, std::hypot(x[i] - x[0], y[i] - y[0]));
    // Collinear corners: no finite circle; a radius a million times the
    // line's length is a straight line as far as a pixel grid can tell.
    if (!std::isfinite(c.radius) || !std::isfinite(c.x) || !std::isfinite(c.y) || c.radius > 1e6 * extent)
        return StraightLineResidual(x, y);
    double sum = 0.0;
    for (int i = 0; i < m; ++i) {
        const double d = std::hypot(x[i] - c.x, y[i] - c.y) - c.radius;
        sum += d * d;
    }
    return std::sqrt(sum / m);
}

}  // namespace

double LineFitError(int total, int start, int step, std::span<const Corner> corners)
{
    // Arguments that select no valid line give 0, the same value as a perfect line, so the result
    // alone doesn't show that corners were missing.
    if (step <= 0 || start < 0 || start >= total || static_cast<std::size_t>(total) > corners.size()) return 0.0;
    std::vector<double> x, y;
    for (int i = start; i < total; i += step) {
        x.push_back(corners[static_cast<std::size_t>(i)].x);
        y.push_back(corners[static_cast<std::size_t>(i)].y);
    }
    return LineResidual(x, y);
}

double GridLineFitError(int columns, int rows, std::span<const Corner> corners)
{
    // Too few corners give NaN, which fails a "below the limit" comparison.
    if (columns <= 0 || rows <= 0 || corners.size() < static_cast<std::size_t>(columns) * rows) return std::nan("");
    double sum = 0.0;
    for (int r = 0; r < rows; ++r) {
        // With 9 columns and 6 rows, row 1 takes corners 9 to 17 and column 2 takes 2, 11, 20 and
        // so on up to 47.
        const double e = LineFitError(r * columns + columns, r * columns, 1, corners);
        sum += e * e;
    }
    for (int c = 0; c < columns; ++c) {
        const double e = LineFitError(columns * rows, c, columns, corners);
        sum += e * e;
    }
    return std::sqrt(sum / (columns + rows));
}

}  // namespace brennot::threed
