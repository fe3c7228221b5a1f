#include "experviews/ExperGrids.h"

#include <cctype>
#include <cstring>

#include "experiments/HZN_ExperimentList.h"
#include "platform/CLocale.h"

namespace brennot::experviews {

using zorvui::GridCell;
using zorvui::kAlignCenter;
using zorvui::kAlignLeft;
using zorvui::kAlignVCenter;
using zorvui::kGridHeadingColor;

namespace {

constexpr int kBackspace = 8;
constexpr int kDelete = 127;

bool IsDigit(int ch) { return ch >= '0' && ch <= '9'; }

}  // namespace

bool CanSwitchExperiment(const SwitchState& s, const std::function<void(const std::string&)>& warn)
{
    if (s.armed) {
        if (warn) warn(kArmedNoSwitch);
        return false;
    }
    if (s.anySourceWaitingToStart || s.analysisRunning) return false;
    if (s.recordingStarted) return !s.anySourceRecording && !s.waitingToStart;
    return !s.anySourceRecording;
}

bool ExperimentNameKeyAllowed(const std::string& text, int ch)
{
    if (text.size() >= 40) return ch == kBackspace || ch == '.';
    static constexpr char kRefused[] = "!#$%&'*+/:<=>?@\\`{|}";
    return ch <= 0 || ch > 127 || std::strchr(kRefused, ch) == nullptr;
}

bool DescriptorKeyAllowed(std::uint32_t tag, const std::string& text, int ch, bool infoGrid)
{
    const bool erase = ch == kBackspace || ch == kDelete;
    switch (tag) {
    case 0: return zorvui::GridCtrl::LengthFilter(text, ch, 40);
    case 1:
        if (!infoGrid) return true;
        return erase || (text.size() < 10 && IsDigit(ch));
    case 2:
        if (erase) return true;
        if (text.size() >= 6) return false;
        return IsDigit(ch) || (ch == '.' && text.find('.') == std::string::npos);
    case 3: return zorvui::GridCtrl::LengthFilter(text, ch, 30);
    case 4: return !infoGrid || zorvui::GridCtrl::LengthFilter(text, ch, 200);
    default: return true;
    }
}

std::uint32_t ValueTagOf(const HZN_BasicDescr& d)
{
    return d.GetKind() < 0 ? 0u : static_cast<std::uint32_t>(d.GetKind()) + 1u;
}

std::string FloatCellText(float value)
{
    std::string text = platform::formatC("%.2f", static_cast<double>(value));
    if (text.size() <= 6) return text;
    const std::size_t point = text.find('.');
    if (point != std::string::npos && point > 6) return text.substr(0, point);
    text.resize(6);
    if (text.back() == '.') text.pop_back();
    return text;
}

// ---- The experiment list ------------------------------------------------------------

void UGExperGrid::OnSetup()
{
    SetUpColumns({"Name", "N Sessions", "Date", "Time"}, {10, 100, 70, 65, 50}, kGridHeadingColor);
    editing_ = false;
}

void UGExperGrid::AskSwitch(int row)
{
    const HZN_ExperimentList& list = host_.List();
    if (row < 0 || row >= model_.GetNumberRows() || row == list.GetCurrentExperiment()) return;
    if (!host_.CanSwitchExperiment()) return;
    host_.PostSelectExperiment(row);
}

void UGExperGrid::OnClick(int, int row, bool pressed)
{
    if (pressed) AskSwitch(row);
}

void UGExperGrid::OnSideHeadingClick(int, int row, bool) { AskSwitch(row); }

void UGExperGrid::OnDoubleClick(int col, int row)
{
    if (col != 0 || row < 0 || row >= model_.GetNumberRows()) return;
    if (!host_.CanSwitchExperiment()) return;
    editing_ = true;
    model_.StartEdit();
}

void UGExperGrid::OnCellFetch(int col, int row, GridCell& cell)
{
    const int current = host_.List().GetCurrentExperiment();
    if (current < 0) {
        cell.type = zorvui::kCellNormal;
        return;
    }
    if (col == -1 && row >= 0) cell.type = row == current ? zorvui::kCellArrow : zorvui::kCellNormal;
}

bool UGExperGrid::OnEditStart(int col, int row)
{
    if (col != 0) return false;
    const int current = host_.List().GetCurrentExperiment();
    if (row == current && current >= 0) return true;
    if (current >= 0) model_.SetCurrentCell(0, current);
    editing_ = false;
    return false;
}

bool UGExperGrid::OnEditKeystroke(int, int, const std::string& text, int ch)
{
    return ExperimentNameKeyAllowed(text, ch);
}

bool UGExperGrid::OnEditFinish(int col, int row, std::string& text, bool cancelled)
{
    if (col == 0) {
        if (host_.IsFileConfiguration()) host_.CloseVideoFiles();
        if (!cancelled) {
            const HZN_Experiment* e = host_.List().Experiment(row);
            if (!host_.CanSwitchExperiment()) {
                if (e) model_.QuickSetText(0, row, e->name);
                editing_ = false;
                return false;
            }
            if (!host_.RenameExperiment(row, text)) return false;
        }
    }
    editing_ = false;
    return true;
}

void UGExperGrid::FitNameColumn(int width, int scrollBar)
{
    const int rest = model_.GetColWidth(-1) + model_.GetColWidth(1) + model_.GetColWidth(2) + model_.GetColWidth(3);
    model_.SetColWidth(0, std::max(0, width - rest - scrollBar));
}

void UGExperGrid::ClearRowMarks()
{
    for (int r = 0; r < model_.GetNumberRows(); ++r)
        for (int c = 0; c < 4; ++c) model_.QuickSetTextColor(c, r, kTextBlack);
    model_.RedrawAll();
}

void UGExperGrid::MarkRow(int row)
{
    ClearRowMarks();
    if (row < 0 || row >= model_.GetNumberRows()) return;
    for (int c = 0; c < 4; ++c) model_.QuickSetTextColor(c, row, kTextRed);
    model_.RedrawAll();
}

// ---- The current experiment's descriptors -----------------------------------------

void UGExperInfoGrid::OnSetup()
{
    SetUpColumns({"Descriptor", "Value", "Type"}, {10, 100, 100, 50}, kGridHeadingColor);
}

void UGExperInfoGrid::OnDoubleClick(int col, int row)
{
    if (row < 0 || row >= model_.GetNumberRows() || (col != 0 && col != 1)) return;
    model_.StartEdit();
}

bool UGExperInfoGrid::OnEditKeystroke(int col, int row, const std::string& text, int ch)
{
    const GridCell* cell = model_.FindCell(col, row);
    return DescriptorKeyAllowed(cell ? cell->Param() : 0, text, ch, true);
}

bool UGExperInfoGrid::OnEditFinish(int col, int row, std::string& text, bool)
{
    if (col == 0) return host_.RenameDescriptor(row, text);
    if (col == 1) return host_.SetDescriptorValue(row, text);
    return true;
}

void UGExperInfoGrid::FitValueColumn(int width, int scrollBar)
{
    const int rest = model_.GetColWidth(-1) + model_.GetColWidth(0) + model_.GetColWidth(2);
    model_.SetColWidth(1, std::max(0, width - rest - scrollBar));
}

// ---- The new experiment's descriptors ----------------------------------------------

void UGExperDescriptGrid::OnSetup()
{
    SetUpColumns({"Descriptor", "Value", "Type"}, {10, 120, 150, 50}, kGridHeadingColor);
}

void UGExperDescriptGrid::OnClick(int, int row, bool)
{
    if (row >= 0 && row < model_.GetNumberRows()) host_.SelectDescriptorRow(row);
}

void UGExperDescriptGrid::OnDoubleClick(int col, int row)
{
    if (row < 0 || row >= model_.GetNumberRows() || (col != 0 && col != 1)) return;
    model_.StartEdit();
    host_.SelectDescriptorRow(row);
}

void UGExperDescriptGrid::OnSideHeadingClick(int, int row, bool)
{
    if (row < 0 || row >= model_.GetNumberRows()) return;
    SelectRowFromSideHeading(row);
    host_.SelectDescriptorRow(row);
}

bool UGExperDescriptGrid::OnEditKeystroke(int col, int row, const std::string& text, int ch)
{
    const GridCell* cell = model_.FindCell(col, row);
    return DescriptorKeyAllowed(cell ? cell->Param() : 0, text, ch, false);
}

bool UGExperDescriptGrid::OnEditFinish(int col, int row, std::string& text, bool)
{
    if (col == 0) {
        if (host_.DescriptorNameTaken(row, text)) {
            host_.ShowMessage("Descriptor with such name already exists. Please pick up a different name");
            return false;
        }
        host_.RenameDescriptor(row, text);
    } else if (col == 1) {
        host_.SetDescriptorValue(text, row);
    }
    return true;
}

void UGExperDescriptGrid::AddDescriptorRow(const HZN_BasicDescr& d, bool edit)
{
    model_.SetRedraw(false);
    const int row = model_.AppendRow();
    model_.QuickSetBackColor(-1, row, kGridHeadingColor);
    for (int c = 0; c < 3; ++c) {
        model_.QuickSetBackColor(c, row, kExperDataColor);
        model_.QuickSetAlignment(c, row, kAlignLeft);
    }
    model_.QuickSetText(0, row, d.GetName());
    model_.QuickSetParam(0, row, 0);
    model_.QuickSetParam(1, row, ValueTagOf(d));
    switch (d.GetKind()) {
    case kDescrInt:
        model_.QuickSetText(2, row, "Numeric");
        model_.QuickSetText(1, row, platform::formatC("%d", d.GetIntValue()));
        break;
    case kDescrFloat:
        model_.QuickSetText(2, row, "Numeric");
        model_.QuickSetText(1, row, platform::formatC("%.2f", static_cast<double>(d.GetFloatValue())));
        break;
    case kDescrText:
        model_.QuickSetText(2, row, "Text");
        model_.QuickSetText(1, row, d.GetTextValue());
        break;
    default: break;
    }
    model_.SetRedraw(true);
    if (!edit) return;
    model_.SetCurrentCell(0, row);
    host_.SelectDescriptorRow(row);
    model_.RedrawAll();
    model_.StartEdit();
}

// ---- The configuration facts -------------------------------------------------------

void UGExperConfigGrid::OnSetup()
{
    model_.SetNumberCols(2);
    model_.SetNumberRows(3);
    model_.SetTopHeadingRows(0);
    model_.SetSideHeadingCols(0);
    model_.SetTopHeadingHeight(0);
    model_.SetDefaultRowHeight(22);
    model_.trimBlanks = true;
    for (int c = 0; c < 2; ++c) {
        GridCell& d = model_.ColumnDefault(c);
        d.alignment = kAlignLeft | kAlignVCenter;
        d.style = zorvui::kStyleWrap;
        d.font = zorvui::kGridHeadingFont;
        d.back = c == 0 ? kGridHeadingColor : kConfigValueColor;
    }
    model_.SetColWidth(0, 130);
    model_.SetColWidth(1, 500);
    model_.QuickSetText(0, kRecordingFolder, "Recording Folder");
    model_.QuickSetText(0, kSessionsIn, "Showing Sessions in");
    model_.QuickSetText(0, kCurrentOverlay, "Current Overlay");
}

}  // namespace brennot::experviews
