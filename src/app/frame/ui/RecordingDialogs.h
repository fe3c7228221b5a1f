#pragma once
// The recording dialogs over their forms (RecordingForms.h): the start/stop
// conditions, the session values with their grid, the output file name and
// the external equipment. Each dialog shows its form and hands it the
// user's input; what OK does is the form's. Boxes and questions go through
// replaceable functions, so tests answer them.

#include <QDialog>
#include <functional>
#include <string>

#include "app/frame/RecordingForms.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

namespace brennot::frame {

/// A warning box (the program's title as caption) and a Yes/No question.
using DialogBox = std::function<void(QWidget* parent, const std::string& text)>;
using DialogQuestion = std::function<bool(QWidget* parent, const std::string& text)>;
DialogBox DefaultDialogBox();
DialogQuestion DefaultDialogQuestion();

/// Dialog 359 "Start/Stop Conditions".
class StartStopDialog : public QDialog {
    Q_OBJECT
public:
    StartStopDialog(StartStopForm& form, QWidget* parent = nullptr);
    DialogBox box = DefaultDialogBox();
    /// The time edit of start or stop (hours 0, minutes 1, seconds 2).
    QLineEdit* TimeEdit(bool start, int field) const { return edits_[start ? 0 : 1][field]; }
    QComboBox* EventCombo(bool start) const { return combos_[start ? 0 : 1]; }
    QButtonGroup* KindGroup(bool start) const { return groups_[start ? 0 : 1]; }
    void accept() override;

private:
    void UpdateEnabled();
    StartStopForm& form_;
    QLineEdit* edits_[2][3]{};
    QComboBox* combos_[2]{};
    QButtonGroup* groups_[2]{};
};

/// Dialog 369, the values of the session variables and the session comment.
class SessionValuesDialog : public QDialog {
    Q_OBJECT
public:
    SessionValuesDialog(SessionValuesForm& form, QWidget* parent = nullptr);
    DialogBox box = DefaultDialogBox();
    QTableWidget* Grid() const { return grid_; }
    QPlainTextEdit* Comment() const { return comment_; }
    void accept() override;

private:
    SessionValuesForm& form_;
    QTableWidget* grid_ = nullptr;
    QPlainTextEdit* comment_ = nullptr;
};

/// Dialog 278 "File Name Options".
class FileNameDialog : public QDialog {
    Q_OBJECT
public:
    FileNameDialog(FileNameForm& form, QWidget* parent = nullptr);
    DialogQuestion ask = DefaultDialogQuestion();
    QLineEdit* NameEdit() const { return edit_; }
    void accept() override;

private:
    FileNameForm& form_;
    QLineEdit* edit_ = nullptr;
};

/// Dialog 172 "External Equipment".
class EquipmentDialog : public QDialog {
    Q_OBJECT
public:
    EquipmentDialog(EquipmentForm& form, QWidget* parent = nullptr);
    QComboBox* Choices() const { return combo_; }

private:
    EquipmentForm& form_;
    QComboBox* combo_ = nullptr;
};

}  // namespace brennot::frame
