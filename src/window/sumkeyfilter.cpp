#include "sumkeyfilter.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWidget>

#include <utility>

SumKeyFilter::SumKeyFilter(QWidget& field, KeyPress keyPress)
    : field_(field), keyPress_(std::move(keyPress)) {
    field.installEventFilter(this);
}

bool SumKeyFilter::passes(const QString& typed) {
    for (QChar key : typed) {
        keyPress_(&field_, key);
        if (key.isNull())
            return false;
    }
    return true;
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
        return !passes(key->text());
    }
    if (event->type() == QEvent::InputMethod) {
        // Characters composed by an input method are typed characters too.
        auto* input = static_cast<QInputMethodEvent*>(event);
        QString passed;
        for (QChar key : input->commitString()) {
            keyPress_(&field_, key);
            if (!key.isNull())
                passed += key;
        }
        if (passed != input->commitString())
            input->setCommitString(passed, input->replacementStart(), input->replacementLength());
    }
    return false;
}
