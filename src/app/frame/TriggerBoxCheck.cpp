#include "app/frame/TriggerBoxCheck.h"

#include <mutex>

#include "recording/trigbox/SimulatedFpgaBoard.h"

namespace brennot::frame {

std::string FirmwareOfferText(const std::string& serial, const std::string& firmwareId)
{
    // Both installations load the same firmware; the offer names it.
    return "Detected Vantor Trigger Box with serial number " + serial + " has firmware \"" + firmwareId +
           "\". The firmware \"" + recording::kCurrentFirmwareId +
           "\" needs to be loaded. Would you like to proceed with this change ?";
}

std::string FirmwareRefusedText(const TriggerBoxCheckTexts& texts)
{
    return texts.title +
           " cannot proceed without the firmware change and will exit now.\nPlease contact Vantor support at " +
           texts.supportAddress + ".";
}

std::string FirmwareFailedText(const std::string& serial, const TriggerBoxCheckTexts& texts)
{
    return "Firmware loading procedure for Vantor Trigger Box with serial number " + serial + " failed. " +
           texts.title + " will exit now.\nPlease contact Vantor support at " + texts.supportAddress + ".";
}

std::string FirmwareLoadedText(const std::string& serial, const TriggerBoxCheckTexts& texts)
{
    return "Firmware loading procedure for Vantor Trigger Box  with serial number " + serial +
           " completed successfully.\n" + texts.title + " will start now.";
}

bool CheckTriggerBox(recording::HZN_TrigBox& box, bool photometryMode, const std::vector<std::uint8_t>& image,
                     TriggerBoxCheckUi& ui, const TriggerBoxCheckTexts& texts)
{
    const int variant = photometryMode ? recording::HZN_TrigBox::kPhotometryVariant
                                       : recording::HZN_TrigBox::kStandardVariant;
    std::string serial, firmware;
    {
        std::lock_guard<platform::RecursiveLock> guard(box.Lock());
        if (!box.OpenBox()) return true;
        box.ReadFirmwareId();
        if (box.IsFirmwareCurrent()) {
            box.SetVariant(variant);
            return true;
        }
        serial = box.SerialNumber();
        firmware = box.FirmwareId();
    }
    // No lock is held while the user answers, nor while the worker (which
    // takes it itself) loads.
    if (!ui.AskYesNo(FirmwareOfferText(serial, firmware))) {
        ui.ShowMessage(TriggerBoxCheckUi::Icon::kError, FirmwareRefusedText(texts));
        return false;
    }
    const bool loaded = ui.RunLoading([&box, &image] { return box.LoadFirmware(image); });
    std::lock_guard<platform::RecursiveLock> guard(box.Lock());
    if (loaded) box.ReadFirmwareId();
    if (!loaded || !box.IsFirmwareCurrent()) {
        ui.ShowMessage(TriggerBoxCheckUi::Icon::kWarning, FirmwareFailedText(serial, texts));
        return false;
    }
    ui.ShowMessage(TriggerBoxCheckUi::Icon::kInformation, FirmwareLoadedText(serial, texts));
    box.SetVariant(variant);
    return true;
}

}  // namespace brennot::frame
