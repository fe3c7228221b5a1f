/*
 * Keeps an ordered list of marker connections and gives bounds-checked access to them by position.
 * Reading goes through Entry and writing through Mutable; both yield null for a position out of
 * range, which getters turn into default values and setters into no change. Each entry is
 * allocated on its own, and copying a list clones its entries, so two lists never share one.
 */
#include "engine/tracking/CMrkConnect.h"

#include "platform/NextNumber.h"

namespace brennot {

CMrkConnect::CMrkConnect(const CMrkConnect& other) { *this = other; }

CMrkConnect& CMrkConnect::operator=(const CMrkConnect& other)
{
    // Without this test, clear would destroy the entries before they could be cloned.
    if (this == &other) return *this;
    entries_.clear();
    for (const auto& e : other.entries_) entries_.push_back(std::make_unique<MarkerConnection>(*e));
    return *this;
}

void CMrkConnect::AddConnection()
{
    auto e = std::make_unique<MarkerConnection>();
    e->id = NextNumber(entries_, [](const MarkerConnection& c) { return c.id; });
    entries_.push_back(std::move(e));
    // The new entry is the last one. Going through SetColor keeps its bytes, scalar and floats in
    // step.
    SetColor(GetCount() - 1, 0, 255, 0);
}

void CMrkConnect::RemoveConnection(int n)
{
    if (n < 0 || n >= GetCount()) return;
    entries_.erase(entries_.begin() + n);
}

void CMrkConnect::RemoveAll() { entries_.clear(); }

const MarkerConnection* CMrkConnect::Entry(int n) const
{
    // The pointer survives AddConnection, since growing the list moves only the owning pointers.
    // It dangles once the entry is removed or the list is cleared or assigned to.
    return n >= 0 && n < GetCount() ? entries_[static_cast<std::size_t>(n)].get() : nullptr;
}

// The cast is valid because the entries themselves are not const; only Entry's return type adds
// it.
MarkerConnection* CMrkConnect::Mutable(int n) { return const_cast<MarkerConnection*>(Entry(n)); }

int CMrkConnect::GetId(int n) const { return Entry(n) ? Entry(n)->id : -1; }
void CMrkConnect::SetId(int n, int id)
{
    if (MarkerConnection* e = Mutable(n)) e->id = id;
}

std::string CMrkConnect::GetName(int n) const { return Entry(n) ? Entry(n)->name : std::string(); }
void CMrkConnect::SetName(int n, const std::string& name)
{
    if (MarkerConnection* e = Mutable(n)) e->name = name;
}

int CMrkConnect::GetFirstMarker(int n) const { return Entry(n) ? Entry(n)->firstMarker : -1; }
void CMrkConnect::SetFirstMarker(int n, int marker)
{
    if (MarkerConnection* e = Mutable(n)) e->firstMarker = marker;
}

int CMrkConnect::GetSecondMarker(int n) const { return Entry(n) ? Entry(n)->secondMarker : -1; }
void CMrkConnect::SetSecondMarker(int n, int marker)
{
    if (MarkerConnection* e = Mutable(n)) e->secondMarker = marker;
}

void CMrkConnect::GetColor(int n, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const
{
    const MarkerConnection* e = Entry(n);
    if (e == nullptr) {
        red = green = blue = 0;
        return;
    }
    blue = e->bgra[0];
    green = e->bgra[1];
    red = e->bgra[2];
}

void CMrkConnect::SetColor(int n, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    MarkerConnection* e = Mutable(n);
    if (e == nullptr) return;
    // The three forms of the colour change together, blue first in bytes and scalar. Red 255,
    // green 128, blue 0 gives the bytes {0, 128, 255, 255} and the floats 1.0, about 0.502 and
    // 0.0.
    e->bgra = {blue, green, red, 255};
    e->scalar = cv::Scalar(blue, green, red, 0);
    e->redF = static_cast<float>(red) / 255.0f;
    e->greenF = static_cast<float>(green) / 255.0f;
    e->blueF = static_cast<float>(blue) / 255.0f;
}

float CMrkConnect::GetRedF(int n) const { return Entry(n) ? Entry(n)->redF : 0.0f; }
float CMrkConnect::GetGreenF(int n) const { return Entry(n) ? Entry(n)->greenF : 0.0f; }
float CMrkConnect::GetBlueF(int n) const { return Entry(n) ? Entry(n)->blueF : 0.0f; }

bool CMrkConnect::IsValidConnection(int n, int objectCount) const
{
    const MarkerConnection* e = Entry(n);
    if (e == nullptr) return false;
    // With 3 objects, index 2 passes while 3 and -1 fail; both ends have to pass.
    auto ok = [objectCount](int i) { return i >= 0 && i < objectCount; };
    return ok(e->firstMarker) && ok(e->secondMarker);
}

int CMrkConnect::ClearInvalidIndices(int objectCount)
{
    int cleared = 0;
    for (auto& e : entries_) {
        for (int* i : {&e->firstMarker, &e->secondMarker}) {
            // An index that is already -1 is not counted. With 3 objects, the pair (-1, 7) becomes
            // (-1, -1) and adds 1 to the result.
            if (*i != -1 && (*i < 0 || *i >= objectCount)) {
                *i = -1;
                ++cleared;
            }
        }
    }
    return cleared;
}

}  // namespace brennot
