// The calibration's sounds as the program plays them: a sound's wave file
// from the sounds folder when it is there and plays, else its beeps with
// their rhythm.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/frame/ui/FrameRigHost.h"
#include "support/TempDir.h"

namespace brennot::frame {
namespace {

using threed::CalibrationSound;

struct Heard {
    explicit Heard(const std::filesystem::path& folder) : player(folder)
    {
        player.playFile = [this](const std::filesystem::path& p) {
            files.push_back(p.filename().string());
            return playable;
        };
        player.beep = [this](int hz, int ms) { beeps.push_back({hz, ms}); };
        player.wait = [this](std::chrono::milliseconds ms) { waited += ms.count(); };
    }
    CalibrationSoundPlayer player;
    bool playable = true;
    std::vector<std::string> files;
    std::vector<std::pair<int, int>> beeps;
    long waited = 0;
};

TEST(CalibrationSounds, AWaveFileThatIsThereIsPlayedElseTheBeepsStandForIt)
{
    struct Case {
        CalibrationSound sound;
        const char* file;
        int hz, ms, repeats;
    };
    const Case cases[] = {
        {CalibrationSound::kGoodReferenceFrame, "GoodCalibFrame.wav", 880, 200, 3},
        {CalibrationSound::kGoodFrame, "GoodCalibFrame.wav", 440, 200, 3},
        {CalibrationSound::kBadFrame, "BadCalibFrame.wav", 220, 200, 3},
        {CalibrationSound::kStageEnd, "EndCalib.wav", 220, 600, 1},
        {CalibrationSound::kPairWithoutMatrix, "CalibFailed.wav", 220, 600, 1},
        {CalibrationSound::kProcedureEnd, "EndCalib.wav", 220, 400, 1},
        {CalibrationSound::kProcedureFailed, "CalibFail.wav", 220, 400, 1},
    };
    test::TempDir dir("brennot-sounds");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::filesystem::remove(dir.path() / c.file);
        Heard without(dir.path());
        without.player.Play(c.sound);
        EXPECT_TRUE(without.files.empty());
        EXPECT_EQ(without.beeps, (std::vector<std::pair<int, int>>(static_cast<std::size_t>(c.repeats), {c.hz, c.ms})));
        // Each beep lasts its time, with 200 ms between them.
        EXPECT_EQ(without.waited, c.repeats * c.ms + (c.repeats - 1) * 200);

        std::ofstream(dir.path() / c.file) << "RIFF";
        Heard with(dir.path());
        with.player.Play(c.sound);
        EXPECT_EQ(with.files, std::vector<std::string>{c.file});
        EXPECT_TRUE(with.beeps.empty());
        // A file that does not play gives the beeps all the same.
        with.playable = false;
        with.player.Play(c.sound);
        EXPECT_EQ(with.beeps.size(), static_cast<std::size_t>(c.repeats));
    }
}

}  // namespace
}  // namespace brennot::frame
