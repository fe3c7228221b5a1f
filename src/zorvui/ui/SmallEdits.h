#pragma once
// Two small edit controls the dialogs share: a multi-line comment edit with
// a background colour of its own, and an edit that takes digits only.

#include <QColor>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace brennot::zorvui {

/// Comment and description fields. The owner sets the colour once the
/// dialog is up; until then the edit keeps the style's background.
class CommentEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CommentEdit(QWidget* parent = nullptr);
    /// Replaces the background colour and repaints.
    void SetBackColor(const QColor& colour);
    QColor BackColor() const { return background_; }

private:
    QColor background_;
};

/// Typing passes the digits 0-9 and backspace; every other character is
/// dropped without a sound, the clipboard shortcuts too. Keys that type
/// nothing (arrows, Home, End, Delete, Tab) keep their usual meaning.
class DigitEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DigitEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
};

}  // namespace brennot::zorvui
