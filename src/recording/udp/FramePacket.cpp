/*
 * Turns one frame of tracking results into the bytes of a UDP packet and writes a text that
 * describes those bytes. A PacketLayout fixes the shape first: FromResults counts what each camera
 * delivers, the caller adds the 3D points, and Fits checks the total. BuildFramePacket and
 * PacketDescription then walk the same layout in the same block order, so a change to one block
 * has to be made in WordCount, in the builder and in the description together.
 */
#include "recording/udp/FramePacket.h"

#include <cstdio>
#include <cstring>
#include <fstream>

namespace brennot::recording {

namespace {

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    // The shifts put the high byte first whatever the host's own byte order: 0x01020304 is
    // appended as 01 02 03 04.
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void PutFloat(std::vector<std::uint8_t>& out, float f)
{
    std::uint32_t v = 0;
    // Copies the float's bits unchanged, so that Put32 can order its bytes; a cast would turn 1.5
    // into 1.
    std::memcpy(&v, &f, sizeof v);
    Put32(out, v);
}

int CameraValueWords(const PacketCamera& c)
{
    // A body has one x, y pair whatever pointCount says, plus a word for the motion value. The
    // point loop in BuildFramePacket follows the same rule, and the two must agree.
    if (c.trackingType == TrackingType::kBody) return 2 + (c.motion ? 1 : 0);
    if (c.trackingType != TrackingType::kNone) return 2 * c.pointCount;
    return 0;
}

std::string Line(const char* format, int a, int b = 0, int c = 0)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, format, a, b, c);
    return std::string(buf) + "\n";
}

}  // namespace

int PacketLayout::WordCount() const
{
    int words = 1;  // the frame number
    // A body camera with motion and 2 events, one 3D point and 4 combinations give 1 + 3 + 2 + 3 +
    // 4 = 13 words, so ByteLength is 56.
    for (const PacketCamera& c : cameras) words += CameraValueWords(c) + c.eventCount;
    return words + 3 * points3D + combinationCount;
}

bool PacketLayout::Fits(std::string* reason) const
{
    const int words = WordCount();
    if (words <= kMaxPacketWords) return true;
    if (reason) {
        *reason = "The real-time output's packet would have " + std::to_string(words) +
                  " values, more than the 255 one packet can carry: no packets are sent. Track fewer objects or "
                  "events, or use fewer cameras.";
    }
    return false;
}

PacketLayout PacketLayout::FromResults(const std::vector<int>& sources, const std::vector<FrameResult>& results,
                                       int combinationCount)
{
    PacketLayout layout;
    for (std::size_t i = 0; i < sources.size() && i < results.size(); ++i) {
        const FrameResult& r = results[i];
        PacketCamera c;
        c.source = sources[i];
        // An invalid result keeps its camera in the layout without coordinates; its events are
        // still counted below.
        c.trackingType = r.valid ? r.trackingType : TrackingType::kNone;
        c.pointCount = static_cast<int>(r.points.size());
        c.motion = c.trackingType == TrackingType::kBody && r.motionFlag;
        c.eventCount = static_cast<int>(r.eventStates.size());
        layout.cameras.push_back(c);
    }
    // points3D stays 0 here: CombineLocked sets it once the frame is solved, before it calls Fits.
    layout.combinationCount = combinationCount;
    return layout;
}

std::vector<std::uint8_t> BuildFramePacket(const PacketLayout& layout, std::int32_t frameNumber,
                                           const std::vector<FrameResult>& results,
                                           const std::vector<bool>& combinationStates,
                                           const std::vector<float>& points3D)
{
    if (!layout.Fits(nullptr)) return {};
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(layout.ByteLength()));
    // Fits has held the word count to 255, so the cast to one byte loses nothing.
    out.insert(out.end(), {0x55, 0xAA, 0, static_cast<std::uint8_t>(layout.WordCount())});
    Put32(out, static_cast<std::uint32_t>(frameNumber));
    // Used for cameras beyond the end of results: their slots are still filled, so the length
    // matches the count already written.
    static const FrameResult kEmpty;
    auto resultOf = [&](std::size_t i) -> const FrameResult& { return i < results.size() ? results[i] : kEmpty; };
    for (std::size_t i = 0; i < layout.cameras.size(); ++i) {
        const PacketCamera& c = layout.cameras[i];
        const FrameResult& r = resultOf(i);
        const int points = c.trackingType == TrackingType::kBody
                               ? 1
                               : (c.trackingType != TrackingType::kNone ? c.pointCount : 0);
        for (int p = 0; p < points; ++p) {
            const bool have = static_cast<std::size_t>(p) < r.points.size();
            PutFloat(out, have ? r.points[static_cast<std::size_t>(p)].x : 0.0f);
            PutFloat(out, have ? r.points[static_cast<std::size_t>(p)].y : 0.0f);
        }
        // The layout decides whether the word exists, the result only what it holds; leaving it
        // out would shift all later fields.
        if (c.trackingType == TrackingType::kBody && c.motion)
            Put32(out, static_cast<std::uint32_t>(r.motionFlag ? r.motionValue : 0));
    }
    // A 0 would read as a real coordinate, so a value that points3D lacks gets the mark of a point
    // not reconstructed.
    for (int v = 0; v < 3 * layout.points3D; ++v)
        PutFloat(out,
                 static_cast<std::size_t>(v) < points3D.size() ? points3D[static_cast<std::size_t>(v)] : -10000.0f);
    for (std::size_t i = 0; i < layout.cameras.size(); ++i) {
        const FrameResult& r = resultOf(i);
        for (int e = 0; e < layout.cameras[i].eventCount; ++e) {
            const bool have = static_cast<std::size_t>(e) < r.eventStates.size();
            Put32(out, static_cast<std::uint32_t>(have ? r.eventStates[static_cast<std::size_t>(e)] : 0));
        }
    }
    for (int k = 0; k < layout.combinationCount; ++k) {
        const bool on = static_cast<std::size_t>(k) < combinationStates.size() &&
                        combinationStates[static_cast<std::size_t>(k)];
        // The index fits its byte: the frame number takes one of at most 255 words, so k + 1
        // cannot pass 254.
        out.insert(out.end(), {0, static_cast<std::uint8_t>(k + 1), static_cast<std::uint8_t>(on ? 1 : 0), 0});
    }
    return out;
}

std::string PacketDescription(const PacketLayout& layout)
{
    std::string text = "UDP data header\n";
    text += "CMD_SEND_DATA Command 4 bytes\n";
    text += "Frame_N 4 bytes\n";
    for (const PacketCamera& c : layout.cameras) {
        if (c.trackingType == TrackingType::kBody) {
            text += Line("Body_Coords: %d bytes total, %d bytes per coordinate", 8, 4);
            if (c.motion) text += "Body_MotionMeasure 4 bytes\n";
        } else if (c.trackingType == TrackingType::kLed) {
            text += Line("LED_Coords: %d LEDs, %d bytes total, %d per coordinate", c.pointCount, 8 * c.pointCount, 4);
        } else if (IsMarkerTracking(c.trackingType)) {
            text += Line("Marker_Coords: %d Markers, %d bytes total, %d per coordinate", c.pointCount, 8 * c.pointCount,
                         4);
        }
    }
    if (layout.points3D > 0)
        text += Line("3D_Coords: %d points, %d bytes total, %d per coordinate", layout.points3D, 12 * layout.points3D,
                     4);
    char buf[160];
    for (const PacketCamera& c : layout.cameras) {
        // Written even for a camera without events; source counts from 0, the text from 1.
        std::snprintf(buf, sizeof buf, "Cam %d Events: %d events, %d bytes total, %d per event\n", c.source + 1,
                      c.eventCount, 4 * c.eventCount, 4);
        text += buf;
    }
    std::snprintf(buf, sizeof buf, "Combination Events: %d events, %d bytes total, %d per event\n",
                  layout.combinationCount, 4 * layout.combinationCount, 4);
    text += buf;
    return text;
}

bool WritePacketDescription(const std::filesystem::path& path, const PacketLayout& layout, std::string* error)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string text = PacketDescription(layout);
    out << text;
    out.flush();
    // The flush comes first so that a failed write of buffered text shows in the stream's state. A
    // failed open ends up here too.
    if (!out) {
        if (error) *error = "Cannot write " + path.string();
        return false;
    }
    return true;
}

}  // namespace brennot::recording
