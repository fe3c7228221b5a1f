#pragma once
// The start-up check of the trigger and photometry box: find the box, read
// its firmware identification and, when it is not the firmware the program
// needs, offer to load it. A refusal or a failed loading ends the program.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "recording/trigbox/HZN_TrigBox.h"

namespace brennot::frame {

/// What the check asks of the windows (message boxes and the modal loading
/// dialog); the tests answer with a script.
class TriggerBoxCheckUi {
public:
    enum class Icon { kQuestion, kError, kWarning, kInformation };
    virtual ~TriggerBoxCheckUi() = default;
    /// Yes (true) or No.
    virtual bool AskYesNo(const std::string& text) = 0;
    virtual void ShowMessage(Icon icon, const std::string& text) = 0;
    /// Runs `load` on a worker thread behind the modal loading dialog and
    /// returns its result once the worker has ended.
    virtual bool RunLoading(const std::function<bool()>& load) = 0;
};

struct TriggerBoxCheckTexts {
    std::string title;           ///< the program's title
    std::string supportAddress;  ///< the maker's support e-mail address
};

/// True when start-up may go on; false when the program must end with exit
/// code -1 (refusal or failed loading, after their message). Without a
/// board library or a box it returns true at once. On success the box's
/// variant is set (7 in photometry mode, else 6).
bool CheckTriggerBox(recording::HZN_TrigBox& box, bool photometryMode, const std::vector<std::uint8_t>& image,
                     TriggerBoxCheckUi& ui, const TriggerBoxCheckTexts& texts);

/// The texts of the check.
std::string FirmwareOfferText(const std::string& serial, const std::string& firmwareId);
std::string FirmwareRefusedText(const TriggerBoxCheckTexts& texts);
std::string FirmwareFailedText(const std::string& serial, const TriggerBoxCheckTexts& texts);
std::string FirmwareLoadedText(const std::string& serial, const TriggerBoxCheckTexts& texts);
/// What the loading dialog shows while the worker runs.
inline constexpr const char* kFirmwareLoadingText = "\n\nFirmware loading will take several seconds.\nPlease wait...";

}  // namespace brennot::frame
