/*
 * Names are checked byte by byte before they are joined to a folder, and both path lookups go
 * through that check, so a refused name gives no path and causes no disk access. Links are judged
 * apart from names: a path is resolved and compared with the resolved root one component at a
 * time. File system queries report through error codes.
 */
#include "experiments/StoreNames.h"

#include <cctype>
#include <system_error>

namespace brennot {

bool IsSafePathComponent(std::string_view name, std::size_t maxBytes)
{
    if (name.empty() || name.size() > maxBytes || name == "." || name == "..") return false;
    // A trailing dot or space is dropped by some file systems, so the folder
    // made would not carry the name the store keeps.
    if (name.back() == '.' || name.back() == ' ') return false;
    for (char ch : name) {
        // UTF-8 bytes of non-ASCII letters lie above 0x7F; in a signed char they would be negative
        // and fail the c < 0x20 test, so the cast is what lets them pass.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
    }
    return true;
}

bool IsRefusedNameCharacter(char ch)
{
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) return true;
    for (char refused : std::string_view("\"#%&*/:<>?\\{|}~"))
        if (ch == refused) return true;
    return false;
}

std::optional<std::filesystem::path> StorePath(const std::filesystem::path& folder, std::string_view name,
                                               std::size_t maxBytes)
{
    if (!IsSafePathComponent(name, maxBytes)) return std::nullopt;
    return folder / std::filesystem::path(std::string(name));
}

std::optional<std::filesystem::path> FindStoreFile(const std::filesystem::path& folder, std::string_view name,
                                                   std::size_t maxBytes)
{
    std::optional<std::filesystem::path> path = StorePath(folder, name, maxBytes);
    if (!path) return std::nullopt;
    std::error_code ec;
    if (std::filesystem::is_regular_file(*path, ec)) return path;
    const auto same = [&](const std::string& other) {
        if (other.size() != name.size()) return false;
        for (std::size_t i = 0; i < other.size(); ++i) {
            const auto a = static_cast<unsigned char>(other[i]), b = static_cast<unsigned char>(name[i]);
            // Case is folded for ASCII only: bytes from 0x80 up must be equal, whatever tolower
            // makes of them in the current locale.
            if (std::tolower(a) != std::tolower(b) || (a >= 0x80 && a != b)) return false;
        }
        return true;
    };
    // The folder is read only when the exact name was not found, and the first match in directory
    // order is returned.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (same(it->path().filename().string()) && it->is_regular_file(ec)) return it->path();
    return std::nullopt;
}

namespace {

// Compares whole components, not text: /data/db2 is outside /data/db because db2 differs from db.
// A path shorter than base is outside, one equal to base is inside.
bool Within(const std::filesystem::path& base, const std::filesystem::path& p)
{
    auto b = base.begin(), i = p.begin();
    for (; b != base.end(); ++b, ++i)
        if (i == p.end() || *i != *b) return false;
    return true;
}

}  // namespace

bool StaysInsideRoot(const std::filesystem::path& root, const std::filesystem::path& folder,
                     std::filesystem::path* link)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(root, ec);
    if (ec) return false;
    auto inside = [&](const fs::path& p) {
        std::error_code e;
        const fs::path real = fs::weakly_canonical(p, e);
        if (!e && Within(base, real)) return true;
        if (link) *link = p;
        return false;
    };
    if (!inside(folder)) return false;
    // The walk does not follow links: each one met is checked where it leads.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        // Entries directly in folder have depth 0, so those at depth 4 are still checked but not
        // entered.
        if (it.depth() >= 4) it.disable_recursion_pending();
        std::error_code e;
        if (it->is_symlink(e) && !inside(it->path())) return false;
    }
    return true;
}

}  // namespace brennot
