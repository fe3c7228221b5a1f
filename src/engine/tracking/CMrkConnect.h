#pragma once
// An ordered list of marker connections: named pairs of LEDs or colour
// markers joined by a coloured line in the video overlay and the 3D view,
// and whose angles the connection-angle events evaluate. Entries are
// addressed by their position in the list.
//
// Connections are read from settings files, so the object indices they hold
// are outside input: IsValidConnection tells whether a pair can be drawn for
// a given object count (LEDs 3, markers 12), and the drawing code skips the
// others. A position out of range is ignored by the setters and reads as a
// default entry (id -1, no objects, black).
//
// Threading: owned by a channel engine (or the 3D reconstruction) and used
// under its lock only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace brennot {

struct MarkerConnection {
    int id = 0;
    std::string name;
    int firstMarker = -1;   ///< object index, -1 none
    int secondMarker = -1;  ///< object index, -1 none
    std::array<std::uint8_t, 4> bgra{0, 255, 0, 255};
    cv::Scalar scalar{0.0, 255.0, 0.0, 0.0};  ///< blue, green, red, 0
    float redF = 0.0f, greenF = 1.0f, blueF = 0.0f;
};

class CMrkConnect {
public:
    /// LEDs of the LED tracker and markers of the colour-marker tracker.
    static constexpr int kLedCount = 3;
    static constexpr int kMarkerCount = 12;

    CMrkConnect() = default;
    virtual ~CMrkConnect() = default;
    CMrkConnect(const CMrkConnect& other);
    CMrkConnect& operator=(const CMrkConnect& other);

    /// Appends an entry with the next id (one more than the last entry's, 0 for
    /// the first), no name, no objects and the colour green.
    void AddConnection();
    /// Deletes entry n; later entries move down, ids stay.
    void RemoveConnection(int n);
    void RemoveAll();
    int GetCount() const { return static_cast<int>(entries_.size()); }

    int GetId(int n) const;
    void SetId(int n, int id);
    std::string GetName(int n) const;
    void SetName(int n, const std::string& name);
    int GetFirstMarker(int n) const;
    void SetFirstMarker(int n, int marker);
    int GetSecondMarker(int n) const;
    void SetSecondMarker(int n, int marker);
    void GetColor(int n, std::uint8_t& red, std::uint8_t& green, std::uint8_t& blue) const;
    /// Stores the bytes (alpha 255), the drawing scalar and the 0..1 floats.
    void SetColor(int n, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    float GetRedF(int n) const;
    float GetGreenF(int n) const;
    float GetBlueF(int n) const;

    /// Entry n joins two objects that both exist among `objectCount` objects
    /// (indices 0..objectCount-1; -1 or anything else is not drawable).
    bool IsValidConnection(int n, int objectCount) const;
    /// Entries whose indices are neither -1 nor below `objectCount` get -1 in
    /// those places (used when a settings file is loaded). Returns how many
    /// indices were reset.
    int ClearInvalidIndices(int objectCount);

    const MarkerConnection* Entry(int n) const;

private:
    MarkerConnection* Mutable(int n);
    std::vector<std::unique_ptr<MarkerConnection>> entries_;
};

}  // namespace brennot
