#pragma once
// A recording as this program makes it, for tests that open one: grey
// frames (or frames a painter fills) with their time and frame number, and
// the record set of a source's current settings.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <vector>

#include "engine/video/AviWriter.h"
#include "engine/video/DynValuesHeader.h"
#include "settings/SettingsContext.h"
#include "settings/StructSetSettingsBuilder.h"

namespace brennot::test {

/// Writes `frames` grey frames of `width` x `height` at `fps` to `path`
/// with the settings of `source`; fails the calling test when it cannot.
/// `paint`, when given, fills each frame (packed 4:2:2, U Y0 V Y1).
inline void WriteProgramRecording(const settings::SettingsContext& settings, int source,
                                  const std::filesystem::path& path, int frames, double fps, int width, int height,
                                  const std::function<void(int frame, std::span<std::uint8_t> uyvy)>& paint = {})
{
    const std::vector<std::uint8_t> settingsBlock = settings::BuildRecordingSettingsSet(settings, source);
    DynValuesHeader header;
    header.AddTime();
    header.AddFrameNumber();
    header.MakeBuffers4DynValues();
    video::AviWriter writer;
    ASSERT_EQ(writer.Open(path, video::AviWriterSettings::ForRecording(width, height, fps, 4), settingsBlock,
                          header.WriteHeader(), static_cast<std::uint32_t>(header.FrameRecordSize())),
              video::AviWriteStatus::kOk);
    std::vector<std::uint8_t> uyvy(static_cast<std::size_t>(width) * height * 2, 128), record(header.FrameRecordSize());
    for (int n = 0; n < frames; ++n) {
        header.SetTime(n / fps);
        header.SetFrameNumber(n + 1);
        header.StoreFrameValues(record);
        if (paint) paint(n, uyvy);
        ASSERT_EQ(writer.WriteFrame(uyvy, record), video::AviWriteStatus::kOk);
    }
    ASSERT_EQ(writer.Close(), video::AviWriteStatus::kOk);
}

}  // namespace brennot::test
