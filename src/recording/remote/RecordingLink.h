#pragma once
// The wire format between the program and the recording system over the
// link's Unix-domain stream socket. Every message is one kind byte and a
// fixed payload; multi-byte values are little-endian.
//
//   recording system -> program
//     '<'  256 bytes: the final name of the recording's files, zero-terminated
//     '='   32 bytes: time zero, bytes 0-3 the low 32 bits, byte 4 bits 32-39
//     14   256 bytes: the recording server's file-name notice (the name as in '<')
//     15    32 bytes: the recording server's notice that the time zero of the
//                     last '=' block is in effect (the payload is not read)
//     'S', 'P', 'T'  no payload: the recording system's start, pause and stop
//   program -> recording system
//     'W'    7 bytes: an event word (2 bytes), time stamp low 32 bits (4), bits 32-39 (1)

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/recorder/RecordingFiles.h"

namespace brennot::recording {

namespace link {
inline constexpr std::uint8_t kFileNameBlock = '<';
inline constexpr std::uint8_t kTimeZeroBlock = '=';
inline constexpr std::uint8_t kFileNameNotice = 14;
inline constexpr std::uint8_t kTimeZeroNotice = 15;
inline constexpr std::uint8_t kStart = 'S';
inline constexpr std::uint8_t kPause = 'P';
inline constexpr std::uint8_t kStop = 'T';
inline constexpr std::uint8_t kEventWord = 'W';
inline constexpr std::size_t kNameBlockSize = 256;
inline constexpr std::size_t kTimeZeroBlockSize = 32;
inline constexpr std::size_t kEventWordSize = 7;

/// Payload bytes after the kind byte; nullopt for a kind not in the list.
std::optional<std::size_t> PayloadSize(std::uint8_t kind);

/// The name of a name block: the bytes up to the first zero, at most the
/// block's size (a block without a zero is not read past its end).
std::string NameFromBlock(const std::uint8_t* block, std::size_t size);
std::array<std::uint8_t, kNameBlockSize> NameBlock(const std::string& name);
/// Time zero of a time-zero block: low + byte 4 x 2^32 (a 40-bit count);
/// nullopt for a block shorter than 5 bytes.
std::optional<std::uint64_t> TimeZeroFromBlock(const std::uint8_t* block, std::size_t size);
std::array<std::uint8_t, kTimeZeroBlockSize> TimeZeroBlock(std::uint64_t timeZero);

std::array<std::uint8_t, 1 + kEventWordSize> EventWordMessage(std::uint16_t word, std::uint32_t low, std::uint8_t high);
/// The recording system's name for a recording's files must be a plain
/// file name, by the rule the naming of the final names applies
/// (`serverFileNameRefusal`). False with the reason otherwise; nothing
/// outside the data folder can be named.
inline constexpr std::size_t kMaxNameLength = kMaxServerFileNameLength;
bool IsPlainFileName(const std::string& name, std::string* reason);
/// A name fit for a log line: control characters as '?', cut at 80 bytes.
std::string NameForLog(const std::string& name);
}  // namespace link

/// Log codes of the link (logged by the main frame).
namespace linklog {
inline constexpr const char* kPeerRefused = "C510";   // a peer of another user was refused
inline constexpr const char* kConnected = "C511";     // the recording system connected
inline constexpr const char* kDisconnected = "C512";  // the recording system went away
inline constexpr const char* kBadMessage = "C513";    // a message of an unknown kind ended the connection
inline constexpr const char* kListenFailed = "C514";  // the link's socket could not be opened
inline constexpr const char* kNameRefused = "C515";   // a file name that is not a plain file name
}  // namespace linklog

}  // namespace brennot::recording
