#include "experiments/StoreNames.h"

namespace brennot {

bool IsSafePathComponent(std::string_view name, std::size_t maxBytes)
{
    if (name.empty() || name.size() > maxBytes || name == "." || name == "..") return false;
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
    }
    return true;
}

std::optional<std::filesystem::path> StorePath(const std::filesystem::path& folder, std::string_view name,
                                               std::size_t maxBytes)
{
    if (!IsSafePathComponent(name, maxBytes)) return std::nullopt;
    return folder / std::filesystem::path(std::string(name));
}

}  // namespace brennot
