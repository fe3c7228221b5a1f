#include "zorvui/ui/SmallEdits.h"

#include <QKeyEvent>
#include <QPalette>

namespace brennot::zorvui {

CommentEdit::CommentEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);  // scrolls sideways; Enter starts a new line
}

void CommentEdit::SetBackColor(const QColor& colour)
{
    background_ = colour;
    QPalette p = palette();
    p.setColor(QPalette::Base, colour);
    setPalette(p);
    viewport()->update();
}

DigitEdit::DigitEdit(QWidget* parent) : QLineEdit(parent)
{
    // Nothing reaches the text but typed digits.
    setAcceptDrops(false);
    setContextMenuPolicy(Qt::NoContextMenu);
}

namespace {

/// Whether a key press types a character (rather than moving or deleting).
bool TypesCharacter(const QKeyEvent& e)
{
    if (e.key() == Qt::Key_Backspace) return true;
    if (e.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return true;  // shortcuts type control characters
    return !e.text().isEmpty() && e.text().at(0).isPrint();
}

bool Allowed(const QKeyEvent& e)
{
    if (e.key() == Qt::Key_Backspace) return true;
    if (e.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;
    return e.text().size() == 1 && e.text().at(0) >= QLatin1Char('0') && e.text().at(0) <= QLatin1Char('9');
}

}  // namespace

bool DigitEdit::event(QEvent* e)
{
    // The clipboard and undo shortcuts are taken before they become key presses.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (TypesCharacter(*key) && !Allowed(*key)) {
            e->accept();
            return true;
        }
    }
    return QLineEdit::event(e);
}

void DigitEdit::keyPressEvent(QKeyEvent* e)
{
    if (TypesCharacter(*e) && !Allowed(*e)) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

}  // namespace brennot::zorvui
