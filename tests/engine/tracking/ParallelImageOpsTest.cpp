/*
 * Checks the strip-parallel image kernels and the demosaicer against OpenCV, hand-computed values
 * or chains of simpler kernels, and expects the same bytes whatever the number of threads. The
 * thread count, the split limit and the AVX2 switch are shared by all callers, so tests change the
 * first two under a ThreadCountGuard and turn AVX2 back on when they end. Kernels report 0 for
 * success and -2 when a strip fails or an argument is unusable. Input images come from fixed
 * seeds, so a failing comparison can be repeated.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "engine/tracking/ParallelDemosaic.h"
#include "engine/tracking/ParallelImageOps.h"

using namespace brennot;

namespace {

// Sets the team size, and splits regions from 96 KiB on so that test-sized
// images go through the strips.
class ThreadCountGuard {
public:
    // The old values are read in the initialiser list, before the body overwrites them. The
    // destructor puts them back even when an ASSERT leaves the test early, so one test's settings
    // do not reach the next.
    explicit ThreadCountGuard(int n)
        : old_(ParallelImageOps::ThreadCount()), oldSplit_(ParallelImageOps::MinParallelBytes())
    {
        ParallelImageOps::SetThreadCount(n);
        ParallelImageOps::SetMinParallelBytes(96 * 1024);
    }
    ~ThreadCountGuard()
    {
        ParallelImageOps::SetThreadCount(old_);
        ParallelImageOps::SetMinParallelBytes(oldSplit_);
    }

private:
    int old_;
    long long oldSplit_;
};

cv::Mat RandomImage(int rows, int cols, int type, unsigned seed)
{
    cv::Mat m(rows, cols, type);
    cv::RNG rng(seed);
    // The upper bound is exclusive, so 256 lets the value 255 occur.
    rng.fill(m, cv::RNG::UNIFORM, 0, 256);
    return m;
}

}  // namespace

TEST(ParallelImageOps, StripSplitGivesRemainderRowsToTheFirstStrips)
{
    struct Case {
        int height, threads;
        std::vector<std::pair<int, int>> strips;
    };
    const Case cases[] = {
        {10, 4, {{0, 3}, {3, 3}, {6, 2}, {8, 2}}},
        {12, 6, {{0, 2}, {2, 2}, {4, 2}, {6, 2}, {8, 2}, {10, 2}}},
        {3, 5, {{0, 1}, {1, 1}, {2, 1}, {3, 0}, {3, 0}}},
        {7, 1, {{0, 7}}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < c.threads; ++i) {
            // Starting at -1 makes an output that StripRows leaves unset fail. With 10 rows and 4
            // threads each strip gets 2 rows and the 2 left over go to strips 0 and 1. With 3 rows
            // and 5 threads the last two strips are empty and start at row 3, the end.
            int first = -1, rows = -1;
            ParallelImageOps::StripRows(c.height, c.threads, i, first, rows);
            EXPECT_EQ(first, c.strips[i].first) << c.height << "/" << c.threads << " strip " << i;
            EXPECT_EQ(rows, c.strips[i].second) << c.height << "/" << c.threads << " strip " << i;
        }
    }
}

TEST(ParallelImageOps, ThreadCountIsClampedToSix)
{
    ThreadCountGuard guard(1);
    ParallelImageOps::SetThreadCount(64);
    EXPECT_EQ(ParallelImageOps::ThreadCount(), 6);
    ParallelImageOps::SetThreadCount(0);
    EXPECT_EQ(ParallelImageOps::ThreadCount(), 1);
    // This count depends on the machine, so only its range can be checked.
    const int n = ImageKernelThreadCount();
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 6);
}

TEST(ParallelImageOps, ProcessorCountRule)
{
    // The rule follows physical cores, not logical processors: 4 cores with 8 logical processors
    // give 4. The last part queries the real machine, where only the relation between the two
    // counts is certain.
    ProcessorTopology t;
    t.cores = 4;
    t.logicalProcessors = 8;
    EXPECT_EQ(ProcessorCountForKernels(t), 4);
    t.cores = 2;
    t.logicalProcessors = 4;
    EXPECT_EQ(ProcessorCountForKernels(t), 2);
    t.cores = 1;
    t.logicalProcessors = 2;
    EXPECT_EQ(ProcessorCountForKernels(t), 1);
    ProcessorTopology real;
    ASSERT_EQ(QueryProcessorTopology(real), 0);
    EXPECT_GE(real.logicalProcessors, real.cores);
    EXPECT_GE(real.cores, 1);
}

TEST(ParallelImageOps, AnyFailingStripFailsTheOperation)
{
    ThreadCountGuard guard(4);
    std::atomic<int> calls{0};
    // Ten rows on four threads start at rows 0, 3, 6 and 8, so exactly the third strip fails. The
    // other strips still run, which is why the count is 4, and the caller gets -2 rather than the
    // kernel's own 1. The counter is atomic because strips may run at the same time.
    int rc = ParallelImageOps::RunStrips(10, [&](int first, int) {
        ++calls;
        return first == 6 ? 1 : 0;
    });
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(calls.load(), 4);
    EXPECT_EQ(ParallelImageOps::RunStrips(10, [](int, int) { return 0; }), 0);
    // One thread runs the kernel once over the whole region.
    ParallelImageOps::SetThreadCount(1);
    std::vector<std::pair<int, int>> seen;
    // The plain vector relies on the single thread set above; with several, strips could push into
    // it at the same time.
    ParallelImageOps::RunStrips(10, [&](int first, int rows) {
        seen.push_back({first, rows});
        return 0;
    });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::make_pair(0, 10));
    // Bad arguments are a failed strip, not a crash.
    std::uint8_t buf[16] = {};
    EXPECT_EQ(ParallelImageOps::Copy(nullptr, 4, buf, 4, 4, 4), -2);
    // A step of 2 bytes cannot hold a row of 4 pixels.
    EXPECT_EQ(ParallelImageOps::Set(0, buf, 2, 4, 4), -2);
}

TEST(ParallelImageOps, KernelsMatchPlainReferenceAtEveryThreadCount)
{
    const int rows = 301, cols = 337;  // odd sizes, above the test's one-strip limit; ROI inside a larger image
    // The parents are larger than the region, so a row of ra has 337 pixels but a step of 343
    // bytes. A kernel that advanced by width instead of step would read the wrong pixels from the
    // second row on. The region holds 337 * 301 = 101437 bytes, above the guard's 98304.
    cv::Mat a = RandomImage(rows + 4, cols + 6, CV_8UC1, 1);
    cv::Mat b = RandomImage(rows + 4, cols + 6, CV_8UC1, 2);
    cv::Mat c4 = RandomImage(rows, cols, CV_8UC4, 3);
    cv::Rect roi(3, 2, cols, rows);
    cv::Mat ra = a(roi), rb = b(roi);

    cv::Mat refAnd, refOr, refXor;
    cv::bitwise_and(ra, rb, refAnd);
    cv::bitwise_or(ra, rb, refOr);
    cv::bitwise_xor(ra, rb, refXor);
    // Pixels that fail the comparison keep their value, hence the clones. A pixel of exactly 100
    // is changed by neither comparison.
    cv::Mat refLess = ra.clone(), refGreater = ra.clone();
    refLess.setTo(255, ra < 100);
    refGreater.setTo(7, ra > 100);
    cv::Mat refGrey(rows, cols, CV_8UC1);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            const cv::Vec4b p = c4.at<cv::Vec4b>(y, x);
            // Adding 2 before the division rounds to nearest with halves up, as three weights of
            // 0.25 should give: 10 + 20 + 33 = 63 is 15.75 and becomes 65 / 4 = 16. The fourth
            // channel takes no part.
            refGrey.at<std::uint8_t>(y, x) = static_cast<std::uint8_t>((p[0] + p[1] + p[2] + 2) / 4);
        }
    double refSum = cv::sum(ra)[0];

    for (int t = 1; t <= 6; ++t) {
        ThreadCountGuard guard(t);
        cv::Mat out(rows, cols, CV_8UC1);
        ASSERT_EQ(ParallelImageOps::Copy(ra.data, (int)ra.step, out.data, (int)out.step, cols, rows), 0);
        EXPECT_EQ(cv::norm(out, ra, cv::NORM_INF), 0) << "copy T=" << t;
        // AndInPlace writes into its second image, so it gets a copy; rb is still needed unchanged
        // for Or and Xor and for the next thread count.
        cv::Mat sd = rb.clone();
        ASSERT_EQ(ParallelImageOps::AndInPlace(ra.data, (int)ra.step, sd.data, (int)sd.step, cols, rows), 0);
        EXPECT_EQ(cv::norm(sd, refAnd, cv::NORM_INF), 0) << "and T=" << t;
        ASSERT_EQ(
            ParallelImageOps::Or(ra.data, (int)ra.step, rb.data, (int)rb.step, out.data, (int)out.step, cols, rows), 0);
        EXPECT_EQ(cv::norm(out, refOr, cv::NORM_INF), 0) << "or T=" << t;
        ASSERT_EQ(
            ParallelImageOps::Xor(ra.data, (int)ra.step, rb.data, (int)rb.step, out.data, (int)out.step, cols, rows),
            0);
        EXPECT_EQ(cv::norm(out, refXor, cv::NORM_INF), 0) << "xor T=" << t;
        ASSERT_EQ(ParallelImageOps::Threshold(ra.data, (int)ra.step, out.data, (int)out.step, cols, rows, 100, 255,
                                              ThresholdCompare::kLess),
                  0);
        EXPECT_EQ(cv::norm(out, refLess, cv::NORM_INF), 0) << "less T=" << t;
        cv::Mat ip = ra.clone();
        ASSERT_EQ(
            ParallelImageOps::ThresholdInPlace(ip.data, (int)ip.step, cols, rows, 100, 7, ThresholdCompare::kGreater),
            0);
        EXPECT_EQ(cv::norm(ip, refGreater, cv::NORM_INF), 0) << "greater T=" << t;
        const float w[3] = {0.25f, 0.25f, 0.25f};
        ASSERT_EQ(ParallelImageOps::ColorToGray(c4.data, (int)c4.step, out.data, (int)out.step, cols, rows, w), 0);
        EXPECT_EQ(cv::norm(out, refGrey, cv::NORM_INF), 0) << "grey T=" << t;
        double s = 0;
        ASSERT_EQ(ParallelImageOps::Sum(ra.data, (int)ra.step, cols, rows, s), 0);
        // Exact equality holds because the sum is an integer of at most 101437 * 255 = 25866435,
        // which a double stores without rounding whatever order the strips are added in.
        EXPECT_EQ(s, refSum) << "sum T=" << t;
        cv::Mat set4(rows, cols, CV_8UC4, cv::Scalar::all(9));
        // Filling one column and one row less than the image lets the next two checks look at both
        // sides of the edge: the last pixel written and the corner that must keep its 9s.
        ASSERT_EQ(ParallelImageOps::Set4({1, 2, 3, 4}, set4.data, (int)set4.step, cols - 1, rows - 1), 0);
        EXPECT_EQ(set4.at<cv::Vec4b>(rows - 2, cols - 2), cv::Vec4b(1, 2, 3, 4));
        EXPECT_EQ(set4.at<cv::Vec4b>(rows - 1, cols - 1), cv::Vec4b(9, 9, 9, 9));
        cv::Mat set3(rows, cols, CV_8UC3, cv::Scalar::all(9));
        ASSERT_EQ(ParallelImageOps::Set3({5, 6, 7}, set3.data, (int)set3.step, cols, rows), 0);
        EXPECT_EQ(cv::countNonZero(set3.reshape(1) == 9), 0);
    }
}

TEST(ParallelImageOps, OnePassKernelsGiveTheBytesOfTheStepsTheyReplace)
{
    // Each one-pass kernel against the chain of plain kernels it replaces, in
    // its plain and its AVX2 form, over widths around the vector sizes, single
    // rows and columns, rows with a gap, at one and at three threads.
    struct Size {
        int cols, rows;
    };
    const Size sizes[] = {{1, 1},  {1, 9},  {7, 1},  {15, 3}, {16, 2},    {17, 5},
                          {31, 4}, {33, 3}, {63, 2}, {65, 7}, {333, 211}, {641, 160}};
    // The last two sets have a negative weight and a sum above 1, so grey values must be clamped
    // at 0 and at 255.
    const float weightSets[][3] = {
        {0.25f, 0.25f, 0.25f}, {0.114f, 0.587f, 0.299f}, {1.5f, -0.25f, 0.4f}, {2.5f, 0.1f, -1.0f}};
    const int thresholds[] = {0, 1, 59, 128, 254, 255};
    // The return value tells whether the AVX2 form can be used; without it only the plain form is
    // compared.
    const bool avx2Available = ParallelImageOps::UseAvx2(true);
    for (const bool avx2 : {false, true}) {
        if (avx2 && !avx2Available) continue;
        ParallelImageOps::UseAvx2(avx2);
        for (int threads : {1, 3}) {
            ThreadCountGuard guard(threads);
            for (const Size& z : sizes) {
                const std::string at = std::to_string(z.cols) + "x" + std::to_string(z.rows) + (avx2 ? " avx2" : "") +
                                       " T=" + std::to_string(threads);
                const cv::Rect roi(1, 1, z.cols, z.rows);
                // Colour values cluster at both ends so that grey reaches 0 and 255.
                cv::Mat c4 = RandomImage(z.rows + 2, z.cols + 3, CV_8UC4, 11)(roi);
                c4.setTo(cv::Scalar::all(255), c4 > 200);
                cv::Mat ref4 = RandomImage(z.rows + 2, z.cols + 3, CV_8UC4, 12)(roi);
                cv::Mat g1 = RandomImage(z.rows + 2, z.cols + 5, CV_8UC1, 13)(roi);
                cv::Mat g2 = RandomImage(z.rows + 2, z.cols + 5, CV_8UC1, 14)(roi);
                cv::Mat grey(z.rows, z.cols, CV_8UC1), want(z.rows, z.cols, CV_8UC1), got(z.rows, z.cols, CV_8UC1);
                for (const auto& w : weightSets) {
                    ParallelImageOps::ColorToGray(c4.data, (int)c4.step, grey.data, (int)grey.step, z.cols, z.rows, w);
                    for (int t : thresholds)
                        for (ThresholdCompare cmp : {ThresholdCompare::kLess, ThresholdCompare::kGreater}) {
                            const auto t8 = static_cast<std::uint8_t>(t);
                            // The chain marks objects with 255 and then clears whatever is below
                            // 255. A grey of 255 therefore ends as object under either comparison.
                            // With kLess and 59, a grey of 30 becomes 255 and stays, 100 is kept
                            // and then cleared to 0, and 255 passes through both steps. The
                            // one-pass kernels must reproduce that last case too.
                            ParallelImageOps::Threshold(grey.data, (int)grey.step, want.data, (int)want.step, z.cols,
                                                        z.rows, t8, 255, cmp);
                            ParallelImageOps::ThresholdInPlace(want.data, (int)want.step, z.cols, z.rows, 255, 0,
                                                               ThresholdCompare::kLess);
                            // The result can hold only 0 and 255, so a pixel the kernel skips
                            // shows up as 77.
                            got.setTo(77);
                            ASSERT_EQ(ParallelImageOps::ColorToObject(c4.data, (int)c4.step, got.data, (int)got.step,
                                                                      z.cols, z.rows, w, t8, cmp),
                                      0);
                            ASSERT_EQ(cv::norm(got, want, cv::NORM_INF), 0)
                                << "colour " << at << " t=" << t << " w0=" << w[0];
                            got.setTo(77);
                            ASSERT_EQ(ParallelImageOps::GreyToObject(grey.data, (int)grey.step, got.data, (int)got.step,
                                                                     z.cols, z.rows, t8, cmp),
                                      0);
                            ASSERT_EQ(cv::norm(got, want, cv::NORM_INF), 0) << "grey " << at << " t=" << t;
                        }
                    cv::Mat diff;
                    cv::absdiff(c4, ref4, diff);
                    ParallelImageOps::ColorToGray(diff.data, (int)diff.step, want.data, (int)want.step, z.cols, z.rows,
                                                  w);
                    ASSERT_EQ(ParallelImageOps::ColorDifferenceToGray(c4.data, (int)c4.step, ref4.data, (int)ref4.step,
                                                                      got.data, (int)got.step, z.cols, z.rows, w),
                              0);
                    ASSERT_EQ(cv::norm(got, want, cv::NORM_INF), 0) << "difference " << at << " w0=" << w[0];
                }
                cv::Mat orImage, xorImage;
                cv::bitwise_or(g1, g2, orImage);
                cv::bitwise_xor(g1, g2, xorImage);
                // A sum cannot be negative, so -1 reveals an output that was never set.
                double orSum = -1, xorSum = -1;
                ASSERT_EQ(ParallelImageOps::OrXorSums(g1.data, (int)g1.step, g2.data, (int)g2.step, z.cols, z.rows,
                                                      orSum, xorSum),
                          0);
                EXPECT_EQ(orSum, cv::sum(orImage)[0]) << at;
                EXPECT_EQ(xorSum, cv::sum(xorImage)[0]) << at;
            }
        }
    }
    ParallelImageOps::UseAvx2(true);
    std::uint8_t buf[16] = {};
    double a = 0, b = 0;
    EXPECT_EQ(ParallelImageOps::OrXorSums(buf, 2, buf, 4, 4, 4, a, b), -2);
    // The weights are null here, and a step of 8 bytes is also too short for 4 pixels of 4 bytes.
    EXPECT_EQ(ParallelImageOps::ColorToObject(buf, 8, buf, 4, 4, 4, nullptr, 0, ThresholdCompare::kLess), -2);
    EXPECT_EQ(ParallelImageOps::GreyToObject(nullptr, 4, buf, 4, 4, 4, 0, ThresholdCompare::kLess), -2);
}

TEST(ParallelImageOps, HsvOfPrimaryAndGreyColours)
{
    struct Case {
        std::uint8_t b, g, r, h, s, v;
    };
    const Case cases[] = {
        {0, 0, 255, 0, 255, 255},      // red
        {0, 255, 0, 85, 255, 255},     // green: 120 degrees
        {255, 0, 0, 170, 255, 255},    // blue: 240 degrees
        {128, 128, 128, 0, 0, 128},    // grey
        {0, 0, 0, 0, 0, 0},            // black
        {255, 0, 255, 213, 255, 255},  // magenta: 300 degrees
    };
    // Hue is scaled from 360 degrees to 255, so 120 degrees gives 85 and 300 degrees gives 212.5,
    // rounded to 213. Value is the largest channel. Grey and black have no saturation, and their
    // hue is defined as 0.
    for (const Case& c : cases) {
        std::uint8_t src[4] = {c.b, c.g, c.r, 99};
        // No case expects a 1, so a byte left unwritten fails its check.
        std::uint8_t dst[4] = {1, 1, 1, 1};
        ASSERT_EQ(ParallelImageOps::ColorToHsv(src, 4, dst, 4, 1, 1), 0);
        EXPECT_EQ(dst[0], c.h);
        EXPECT_EQ(dst[1], c.s);
        EXPECT_EQ(dst[2], c.v);
    }
}

TEST(ParallelImageOps, ConcurrentSumsFromEightEnginesStayApart)
{
    ThreadCountGuard guard(4);
    std::vector<cv::Mat> images;
    // Image i is filled with i + 1, so each thread has its own correct sum: image 3 must give 160
    // * 120 * 4 = 76800. Partial sums mixed between callers would give a different number.
    for (int i = 0; i < 8; ++i) images.push_back(cv::Mat(120, 160, CV_8UC1, cv::Scalar(i + 1)));
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] {
            for (int k = 0; k < 50; ++k) {
                double s = 0;
                ParallelImageOps::Sum(images[i].data, 160, 160, 120, s);
                if (s != 160.0 * 120.0 * (i + 1)) ++wrong;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(ParallelImageOps, PackedYuvConvertsLikeOpenCv)
{
    // In UYVY two neighbouring pixels share one U and one V, so the width has to be even.
    cv::Mat yuv = RandomImage(9, 16, CV_8UC2, 5);
    cv::Mat ref;
    cv::cvtColor(yuv, ref, cv::COLOR_YUV2BGR_UYVY);
    ThreadCountGuard guard(3);
    cv::Mat out(9, 16, CV_8UC3);
    ASSERT_EQ(ParallelImageOps::ColorConvert(yuv.data, (int)yuv.step, out.data, (int)out.step, 16, 9), 0);
    EXPECT_EQ(cv::norm(out, ref, cv::NORM_INF), 0);
}

TEST(ParallelDemosaic, StripsMatchWholeFrameConversionAtEveryThreadCount)
{
    const int w = 36, h = 23;
    cv::Mat raw = RandomImage(h, w, CV_8UC1, 7);
    for (int grid : {kBayerBGGR, kBayerRGGB, kBayerGBRG, kBayerGRBG}) {
        cv::Mat whole3;
        ParallelDemosaic one;
        // One thread converts the frame as a single piece, which makes it the reference.
        // Interpolation needs rows from across a strip border, so a split that ignored its
        // neighbours would differ there.
        ASSERT_TRUE(one.Setup(w, h, 1, grid));
        whole3.create(h, w, CV_8UC3);
        ASSERT_EQ(one.Run(raw.data, nullptr, whole3.data), 0);
        for (int t = 2; t <= 6; ++t) {
            ParallelDemosaic d;
            ASSERT_TRUE(d.Setup(w, h, t, grid));
            // The fourth channel starts at 7 so that the later comparison shows whether Run wrote
            // it.
            cv::Mat out3(h, w, CV_8UC3), out4(h, w, CV_8UC4, cv::Scalar::all(7));
            ASSERT_EQ(d.Run(raw.data, out4.data, out3.data), 0);
            // Away from strip borders' reach the result equals the whole-frame one.
            EXPECT_EQ(cv::norm(out3.rowRange(0, h), whole3.rowRange(0, h), cv::NORM_INF), 0)
                << "grid " << grid << " T=" << t;
            cv::Mat bgr4;
            cv::cvtColor(out3, bgr4, cv::COLOR_BGR2BGRA);
            std::vector<cv::Mat> ch;
            cv::split(bgr4, ch);
            // The conversion to BGRA sets the fourth channel to 255, but Run writes 0 there, so
            // the reference is adjusted before comparing.
            ch[3].setTo(0);
            cv::merge(ch, bgr4);
            EXPECT_EQ(cv::norm(out4, bgr4, cv::NORM_INF), 0);
        }
    }
}

TEST(ParallelDemosaic, RedCellsComeOutRed)
{
    // RGGB pattern: red at even rows and columns.
    cv::Mat raw(8, 8, CV_8UC1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            raw.at<std::uint8_t>(y, x) = (y % 2 == 0 && x % 2 == 0) ? 200 : ((y % 2 && x % 2) ? 50 : 100);
    ParallelDemosaic d;
    ASSERT_TRUE(d.Setup(8, 8, 2, kBayerRGGB));
    cv::Mat out(8, 8, CV_8UC3);
    ASSERT_EQ(d.Run(raw.data, nullptr, out.data), 0);
    // Pixel (4, 4) is a red cell and keeps its own 200. Its blue is interpolated from the four
    // diagonal neighbours, which all hold 50.
    const cv::Vec3b p = out.at<cv::Vec3b>(4, 4);
    EXPECT_EQ(p[2], 200);  // red
    EXPECT_EQ(p[0], 50);   // blue
    // A failed Setup also ends the earlier valid one: Run on the same object then returns -2.
    EXPECT_FALSE(d.Setup(0, 8, 2, kBayerRGGB));
    EXPECT_EQ(d.Run(raw.data, nullptr, out.data), -2);
}

// A table's verdicts, looked up value by value, with both forms: tables of
// objects below one bound and from another on (the grey kernel takes them),
// including all object and none, and tables of another shape (looked up).
TEST(ParallelImageOps, TableToObjectGivesEachValueItsVerdict)
{
    // There are 333 pixels and 7 shares no factor with 256, so the wrapped products i * 7 cover
    // all 256 byte values. A width of 37 leaves pixels over after whole groups of 16 or 32.
    cv::Mat values(9, 37, CV_8UC1);
    for (int i = 0; i < values.rows * values.cols; ++i) values.data[i] = static_cast<std::uint8_t>(i * 7);
    auto bounded = [](int lo, int hi) {
        std::array<std::uint8_t, 256> t{};
        for (int v = 0; v < 256; ++v) t[static_cast<std::size_t>(v)] = v < lo || v >= hi ? 255 : 0;
        return t;
    };
    std::array<std::uint8_t, 256> striped{};
    for (int v = 0; v < 256; ++v) striped[static_cast<std::size_t>(v)] = v % 3 == 0 ? 255 : 0;
    // In order these give no object at all, all object, values below 90, values from 200 on,
    // values below 60 together with 255 itself, and every third value. The fifth is the shape a
    // kLess threshold leaves, where a grey of 255 also counts as object.
    const std::array<std::uint8_t, 256> tables[] = {bounded(0, 256), bounded(256, 256), bounded(90, 256),
                                                    bounded(0, 200), bounded(60, 255),  striped};
    for (const bool avx2 : {false, true}) {
        ParallelImageOps::UseAvx2(avx2);
        for (std::size_t k = 0; k < std::size(tables); ++k) {
            cv::Mat got(values.size(), CV_8UC1, cv::Scalar(77));
            ASSERT_EQ(ParallelImageOps::TableToObject(values.data, static_cast<int>(values.step), got.data,
                                                      static_cast<int>(got.step), values.cols, values.rows, tables[k]),
                      0);
            for (int i = 0; i < values.rows * values.cols; ++i)
                ASSERT_EQ(got.data[i], tables[k][values.data[i]])
                    << "table " << k << " pixel " << i << " avx2 " << avx2;
        }
    }
    ParallelImageOps::UseAvx2(true);
    std::uint8_t buf[16] = {};
    EXPECT_EQ(ParallelImageOps::TableToObject(nullptr, 4, buf, 4, 4, 4, tables[0]), -2);
}
