#pragma once
// Brightness and contrast look-up tables for played-back frames, and the
// program-wide square-root table of the image-noise measure.

#include <array>
#include <cstddef>
#include <cstdint>

namespace brennot {

/// Brightness and contrast tables, 51 rows of 256 bytes each. A setting s
/// (0.1 ... 5.1, 1.0 = unchanged) selects row floor(s x 10) - 1; row 9 of
/// both tables is the identity. Built once, read-only afterwards, so any
/// thread may read a built table.
class ToneTables {
public:
    static constexpr int kRows = 51;
    static constexpr int kIdentityRow = 9;
    using Row = std::array<std::uint8_t, 256>;

    /// Fills both tables.
    /// Brightness row i: min(255, trunc(k x (i + 1) x 0.1)).
    /// Contrast row j: clamp(trunc(((k / 255 - 0.5) x (j + 1) x 0.1 + 0.5) x 255), 0, 255).
    /// Both in single precision; row 9 is set to the exact identity, which
    /// the single-precision contrast formula misses by one for some values.
    void Build();

    /// Row of a brightness or contrast setting, clamped to 0 ... 50.
    static int RowForSetting(float setting);

    const Row& Brightness(int row) const { return brightness_[ClampRow(row)]; }
    const Row& Contrast(int row) const { return contrast_[ClampRow(row)]; }

    /// `first`, then `second`, as one row: second[first[k]].
    static Row Compose(const Row& first, const Row& second);

private:
    static int ClampRow(int row) { return row < 0 ? 0 : (row >= kRows ? kRows - 1 : row); }
    std::array<Row, kRows> brightness_{};
    std::array<Row, kRows> contrast_{};
};

/// Passes the colour bytes of a frame through `row`: every byte of 3-byte
/// pixels, the blue, green and red bytes of 4-byte pixels (their fourth byte
/// is kept). `step` is the number of bytes from one row to the next.
void ApplyToneRow(const ToneTables::Row& row, std::uint8_t* pixels, int width, int height, std::size_t step,
                  int bytesPerPixel);

/// Single-precision square roots of 0 ... 65025, read by the image-noise
/// measure. The program's application context owns one and installs it
/// before any engine starts; without one, Instance() builds its own on first
/// use (thread-safe), for headless tools and tests.
class SquareRootTable {
public:
    static constexpr int kEntries = 65026;
    SquareRootTable();
    /// The installed table, or the built-in one.
    static const SquareRootTable& Instance();
    /// Makes `table` the one Instance() gives (null: back to the built-in
    /// one). Install before the engines start; remove after they stopped.
    static void Install(const SquareRootTable* table);
    /// Square root of an index; a negative index reads entry 0 and an index
    /// past the end reads the last entry.
    float At(int index) const
    {
        if (index < 0) return values_[0];
        if (index >= kEntries) return values_[kEntries - 1];
        return values_[static_cast<std::size_t>(index)];
    }
    /// All kEntries values, entry i the root of i.
    const float* Values() const { return values_.data(); }

private:
    std::array<float, kEntries> values_{};
};

}  // namespace brennot
