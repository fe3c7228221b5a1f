#pragma once
// AviFileIndex: what the program reads itself from an AVI file: the chunk
// walk of the header up to the first "movi" list (main and stream headers,
// the super index, the OpenDML frame count, the private "ZVST" and "ZVDN"
// blocks), and for the program's own recordings the table of every video
// chunk with the position of its data record.
//
// The frame table comes from the standard indexes ("ix00") of the segments
// the super index lists; a segment without a usable index (a recording
// whose writer never closed it, a copy cut short) is walked chunk by chunk,
// so every whole frame with its data record is found. Every count and size
// read from the file is bounded by its chunk and by the file size.
//
// Threading: not thread-safe; the reader that owns it uses it under the
// channel's engine lock.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace brennot::video {

/// A file opened read-only, read with positioned reads.
class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool Open(const std::filesystem::path& path, std::string& error);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    std::uint64_t Size() const { return size_; }
    /// Reads exactly out.size() bytes at pos; false when the file is shorter or a read fails.
    bool ReadAt(std::uint64_t pos, std::span<std::uint8_t> out) const;

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

/// One video frame of a recording.
struct AviFrameEntry {
    std::uint64_t videoPos = 0;   ///< file position of the "00dc" payload
    std::uint32_t videoSize = 0;  ///< payload size (even)
    bool key = false;
};

/// One entry of the super index.
struct AviSuperIndexEntry {
    std::uint64_t offset = 0;    ///< file position of the segment's "ix00" chunk code
    std::uint32_t size = 0;      ///< that chunk's size with its 8-byte header
    std::uint32_t duration = 0;  ///< video frames of the segment
};

class AviFileIndex {
public:
    /// Walks the header. Result 0 when "movi" was reached; -1 for a file that
    /// is not RIFF "AVI ", a damaged header (a chunk that leaves its file, a
    /// count beyond its chunk, a chunk over 1,000,000 bytes other than the
    /// private ones) or no "movi" list. `error` tells why.
    int WalkHeader(const ReadOnlyFile& file);
    /// Builds the frame table of an own recording (after WalkHeader gave 0).
    void BuildFrameTable(const ReadOnlyFile& file);

    /// Position of the data record's payload and its stored length for frame n;
    /// false when no whole "01zv" chunk follows the frame's video chunk.
    bool DataRecordOf(const ReadOnlyFile& file, std::size_t n, std::uint64_t& pos, std::uint32_t& length) const;

    /// The last key frame at or before frame n, or -1 when there is none.
    int KeyFrameBefore(std::size_t n) const;

    /// MPEG-4 part 2: whether the first picture of a video payload is intra coded.
    static bool IsMpeg4KeyFrame(std::span<const std::uint8_t> payloadStart);

    // Header as walked.
    std::string error;
    std::uint32_t riffSize = 0;
    bool hasMainHeader = false;
    std::array<std::uint8_t, 56> mainHeader{};
    std::array<std::uint8_t, 16> reservedHeader{};
    std::uint64_t moviTypePos = 0;  ///< position of the first "movi" list type
    std::uint32_t moviSize = 0;     ///< its list size as stored (0 in an unclosed file)
    bool hasOdml = false;
    std::uint32_t odmlFrames = 0;
    bool hasSuperIndex = false;
    std::vector<AviSuperIndexEntry> superIndex;
    bool hasStreamHeader = false;
    std::string handler;  ///< stream header's handler FourCC of the video stream
    std::uint32_t suggestedBufferSize = 0;
    std::uint32_t scale = 0;  ///< stream header frame period num
    std::uint32_t rate = 0;   ///< stream header frame period den
    bool handlerIsMpeg4 = false;
    bool handlerIsMjpeg = false;
    std::string compression;  ///< bitmap header compression FourCC
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool hasSettingsBlock = false;
    std::vector<std::uint8_t> settingsBlock;
    bool hasHeaderBlock = false;
    std::vector<std::uint8_t> headerBlock;
    /// Private blocks passed over unread because they are larger than their
    /// decoder takes (the block is then present but empty), or empty.
    std::string refusedBlocks;

    // Frame table.
    std::vector<AviFrameEntry> frames;
    std::size_t indexedSegments = 0;  ///< segments whose frames came from their "ix00"
    std::size_t walkedSegments = 0;   ///< segments whose frames were found by walking "movi"
    std::vector<int> keyBefore;       ///< per frame, the result of KeyFrameBefore

private:
    bool LoadStandardIndex(const ReadOnlyFile& file, const AviSuperIndexEntry& entry, std::uint64_t moviType,
                           std::uint64_t segmentEnd);
    void WalkMovi(const ReadOnlyFile& file, std::uint64_t from, std::uint64_t end);
};

}  // namespace brennot::video
