// The line source and the value parsers of the text settings reader, each
// parser applied in turn to the lines of the input, in an order chosen by the
// input's first byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "settings/TextLineSource.h"
#include "settings/TextValues.h"

using namespace brennot::settings;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    const unsigned order = data[0];
    TextLineSource in(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
    std::string line;
    for (unsigned step = 0; in.Next(line); ++step) {
        if (line.size() > TextLineSource::kMaxLineLength) std::abort();
        int i1 = 0, i2 = 0, i3 = 0, i4 = 0;
        float f1 = 0, f2 = 0;
        short tag = 0;
        switch ((order + step) % 10) {
        case 0: ParseInt(line); break;
        case 1: ParseFloat(line); break;
        case 2: ParseDouble(line); break;
        case 3: ParseWord(line); break;
        case 4: ParseName(line); break;
        case 5: ParseColour(line); break;
        case 6: ParsePair(line, i1, i2); break;
        case 7: ParseQuad(line, i1, i2, i3, i4); break;
        case 8: ParseFloatPair(line, f1, f2); break;
        case 9: ParseSectionTag(line, tag); break;
        }
    }
    // A failed source stays at its end.
    if (in.Failed() && (!in.AtEnd() || in.Next(line))) std::abort();
    return 0;
}
