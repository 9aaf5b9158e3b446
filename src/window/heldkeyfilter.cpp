#include "heldkeyfilter.h"

#include <QKeyEvent>

HeldKeyFilter::HeldKeyFilter(QObject* parent) : QObject(parent) {}

namespace {
bool isEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}
// The keys that click a button as they are released.
bool isSpace(int key) {
    return key == Qt::Key_Space || key == Qt::Key_Select;
}
} // namespace

bool HeldKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (!isEnter(key->key()) && !isSpace(key->key()))
        return QObject::eventFilter(watched, event);
    if (type == QEvent::KeyRelease) {
        releasedKey_ = key->key();
        releasedAt_ = key->timestamp();
        return false;
    }
    // An X server repeats a held key as a release and a press of the same moment. Qt marks the
    // pair as a repeat only if the press is already in its queue when it takes the release; on a
    // busy machine it often is not yet, and the pair then comes as a person's release and press:
    // each such press of Enter would click again, and each of Space would press the button down
    // for its next release to click. A person's hand cannot lift and press a key within the same
    // millisecond. (A time of 0 is none: events made by a program may carry no time.)
    const bool pair =
        key->timestamp() != 0 && releasedKey_ == key->key() && releasedAt_ == key->timestamp();
    // Taken here, not ignored: an ignored Enter would go on to the box, which clicks its default
    // button with it. (A button takes no marked repeat of Space.)
    return pair || (isEnter(key->key()) && key->isAutoRepeat());
}
