#include "heldkeyfilter.h"

#include <QKeyEvent>

HeldKeyFilter::HeldKeyFilter(QObject* parent) : QObject(parent) {}

bool HeldKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Taken here, not ignored: an ignored Enter would go on to the box, which clicks its default
    // button with it.
    return key->isAutoRepeat() && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
}
