/*
 * Precomputes byte lookup tables for brightness and contrast and a table of square roots, so that
 * per-pixel work becomes an array read. Build has to run before the rows are used; RowForSetting
 * picks a row, Compose merges two rows into one, and ApplyToneRow runs pixels through the result.
 */
#include "engine/channel/display/ToneTables.h"

#include <atomic>
#include <cmath>

namespace brennot {

void ToneTables::Build()
{
    for (int i = 0; i < kRows; ++i) {
        const float factor = static_cast<float>(i + 1) * 0.1f;
        for (int k = 0; k < 256; ++k) {
            const float b = static_cast<float>(k) * factor;
            brightness_[i][k] = static_cast<std::uint8_t>(b >= 255.0f ? 255 : static_cast<int>(b));

            // Contrast scales the distance from mid-grey. In row 4 (factor 0.5) the input 200
            // becomes 163, while brightness makes it 100.
            float c = ((static_cast<float>(k) / 255.0f - 0.5f) * factor + 0.5f) * 255.0f;
            if (c < 0.0f) c = 0.0f;
            if (c > 255.0f) c = 255.0f;
            contrast_[i][k] = static_cast<std::uint8_t>(static_cast<int>(c));
        }
    }
    // Written exactly, because float rounding followed by truncation could leave some values one
    // too low.
    for (int k = 0; k < 256; ++k) {
        brightness_[kIdentityRow][k] = static_cast<std::uint8_t>(k);
        contrast_[kIdentityRow][k] = static_cast<std::uint8_t>(k);
    }
}

int ToneTables::RowForSetting(float setting)
{
    // A small allowance so that 1.0 (stored as a float) selects row 9, not 8.
    const int row = static_cast<int>(std::floor(setting * 10.0f + 1e-3f)) - 1;
    return ClampRow(row);
}

// Order matters: with brightness and contrast both at 0.5, 200 becomes 113 when brightness comes
// first and 81 when contrast does.
ToneTables::Row ToneTables::Compose(const Row& first, const Row& second)
{
    Row out{};
    for (std::size_t k = 0; k < out.size(); ++k) out[k] = second[first[k]];
    return out;
}

void ApplyToneRow(const ToneTables::Row& row, std::uint8_t* pixels, int width, int height, std::size_t step,
                  int bytesPerPixel)
{
    if (pixels == nullptr || width <= 0 || height <= 0) return;
    const std::uint8_t* lut = row.data();
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = pixels + static_cast<std::size_t>(y) * step;
        // The fourth byte of each pixel is left as it is; other formats send every byte through
        // the table.
        if (bytesPerPixel == 4) {
            for (int x = 0; x < width; ++x, p += 4) {
                p[0] = lut[p[0]];
                p[1] = lut[p[1]];
                p[2] = lut[p[2]];
            }
        } else {
            const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(bytesPerPixel);
            for (std::size_t i = 0; i < n; ++i) p[i] = lut[p[i]];
        }
    }
}

namespace {
// Not owned: an installed table must outlive its use. Null selects the built-in one.
std::atomic<const SquareRootTable*> g_installedRoots{nullptr};
}  // namespace

const SquareRootTable& SquareRootTable::Instance()
{
    if (const SquareRootTable* installed = g_installedRoots.load()) return *installed;
    // Built on the first call that finds nothing installed; initialisation of a local static is
    // thread-safe.
    static const SquareRootTable table;
    return table;
}

void SquareRootTable::Install(const SquareRootTable* table) { g_installedRoots.store(table); }

SquareRootTable::SquareRootTable()
{
    for (int i = 0; i < kEntries; ++i) values_[static_cast<std::size_t>(i)] = std::sqrt(static_cast<float>(i));
}

}  // namespace brennot
