/*
 * Builds a comment editor that trims its text on every change to what the comment field holds, so
 * the text the caller reads after OK already fits. Title, label and background come from one
 * lookup that depends on whether the comment is a session's or an experiment's.
 */
#include "experiments/ui/CommentDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "experiments/HZN_Descriptors.h"
#include "experviews/ExperDialogs.h"
#include "zorvui/ui/GridView.h"

namespace brennot {

CommentDialog::CommentDialog(bool forSession, const std::string& comment, QWidget* parent) : QDialog(parent)
{
    const experviews::CommentDialogTexts texts = experviews::CommentTexts(forSession);
    setWindowTitle(QString::fromStdString(texts.title));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromStdString(texts.label), this));
    edit_ = new QPlainTextEdit(QString::fromStdString(comment), this);
    edit_->setObjectName(QStringLiteral("c1145"));
    QPalette pal = edit_->palette();
    pal.setColor(QPalette::Base, zorvui::ToQColor(texts.background));
    edit_->setPalette(pal);
    // The edit has no length limit of its own: what goes past the comment's
    // field is cut as it comes in.
    connect(edit_, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = edit_->toPlainText();
        // The limit counts UTF-8 bytes, not characters: with a limit of 200, 150 letters of two
        // bytes each make 300 bytes and are cut to 100 letters.
        if (text.toUtf8().size() <= static_cast<int>(kCommentChars)) return;
        QString cut = text;
        while (cut.toUtf8().size() > static_cast<int>(kCommentChars)) cut.chop(1);
        // setPlainText emits textChanged again; the nested call finds a text that fits and returns
        // at the size test. It also puts the cursor at the start, hence the move to the end.
        edit_->setPlainText(cut);
        edit_->moveCursor(QTextCursor::End);
    });
    layout->addWidget(edit_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

std::string CommentDialog::Text() const { return edit_->toPlainText().toStdString(); }

}  // namespace brennot
