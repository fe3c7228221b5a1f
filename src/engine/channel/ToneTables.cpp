/*
 * Fills the 8-bit brightness and contrast tables, one row per tenth of gain, and a shared table of
 * square roots.
 */
#include "engine/channel/ToneTables.h"

#include <cmath>

namespace brennot {

void ToneTables::Build()
{
    for (int i = 0; i < kRows; ++i) {
        const float factor = static_cast<float>(i + 1) * 0.1f;
        for (int k = 0; k < 256; ++k) {
            const float b = static_cast<float>(k) * factor;
            brightness_[i][k] = static_cast<std::uint8_t>(b >= 255.0f ? 255 : static_cast<int>(b));

            // Scales about mid-grey: in row 4 (factor 0.5) 255 becomes 0.75 x 255 = 191.25, stored
            // as 191, while brightness gives 127.
            float c = ((static_cast<float>(k) / 255.0f - 0.5f) * factor + 0.5f) * 255.0f;
            if (c < 0.0f) c = 0.0f;
            if (c > 255.0f) c = 255.0f;
            contrast_[i][k] = static_cast<std::uint8_t>(static_cast<int>(c));
        }
    }
    // Comes after the loop to overwrite its results, so this row is exact whatever float rounding
    // and truncation gave.
    for (int k = 0; k < 256; ++k) {
        brightness_[kIdentityRow][k] = static_cast<std::uint8_t>(k);
        contrast_[kIdentityRow][k] = static_cast<std::uint8_t>(k);
    }
}

int ToneTables::RowForSetting(float setting)
{
    // A small allowance so that 1.0 (stored as a float) selects row 9, not 8.
    const int row = static_cast<int>(std::floor(setting * 10.0f + 1e-3f)) - 1;
    // A setting of 0 arrives here as -1.
    return ClampRow(row);
}

const SquareRootTable& SquareRootTable::Instance()
{
    static const SquareRootTable table;
    return table;
}

SquareRootTable::SquareRootTable()
{
    for (int i = 0; i < kEntries; ++i) values_[static_cast<std::size_t>(i)] = std::sqrt(static_cast<float>(i));
}

}  // namespace brennot
