#pragma once
// The comment dialog of the experiment views: one comment of at most 200
// characters (a longer paste is cut), titled and coloured for an
// experiment's or a session's comment. It only edits the text; its caller
// compares and stores it. The edit is "c1145".

#include <QDialog>

#include <string>

class QPlainTextEdit;

namespace brennot {

class CommentDialog : public QDialog {
    Q_OBJECT
public:
    CommentDialog(bool forSession, const std::string& comment, QWidget* parent = nullptr);
    QPlainTextEdit* Edit() const { return edit_; }
    /// The edit's text (taken at OK by the caller).
    std::string Text() const;

private:
    QPlainTextEdit* edit_;
};

}  // namespace brennot
