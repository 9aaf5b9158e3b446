#include "sumkeyfilter.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWidget>

#include <utility>

SumKeyFilter::SumKeyFilter(QWidget& field, KeyPress keyPress)
    : field_(field), keyPress_(std::move(keyPress)) {
    field.installEventFilter(this);
}

QString SumKeyFilter::passed(const QString& typed) {
    QString kept;
    for (QChar key : typed) {
        keyPress_(&field_, key);
        if (!key.isNull())
            kept += key;
    }
    return kept;
}

bool SumKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &field_)
        return false;
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Delete carries a character on X11, and Tab one everywhere, yet neither is typed into
        // the field: Delete edits it, Tab leaves it.
        const int code = key->key();
        if (code == Qt::Key_Delete || code == Qt::Key_Tab || code == Qt::Key_Backtab)
            return false;
        // Keys with no character (arrows, Home, End, Shift+Insert) reach the field untouched;
        // Ctrl+A, Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z carry one, which the filter discards.
        // A key types all of its text or nothing.
        return passed(key->text()) != key->text();
    }
    if (event->type() == QEvent::InputMethod) {
        // Characters composed by an input method are typed characters too.
        // Only the refused ones are left out of what it commits.
        auto* input = static_cast<QInputMethodEvent*>(event);
        const QString kept = passed(input->commitString());
        if (kept != input->commitString())
            input->setCommitString(kept, input->replacementStart(), input->replacementLength());
    }
    return false;
}
