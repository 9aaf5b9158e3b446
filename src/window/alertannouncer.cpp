#include "alertannouncer.h"

#include "messageboxaccessible.h"

#include <QAccessible>
#include <QEvent>
#include <QWidget>

AlertAnnouncer::AlertAnnouncer(QWidget* box) : QObject(box), box_(box) {
    // The box must present itself as an alert before anything announces it.
    MessageBoxAccessible::install();
    box_->installEventFilter(this);
}

bool AlertAnnouncer::eventFilter(QObject* watched, QEvent* event) {
    if (watched == box_ && event->type() == QEvent::Show) {
        QAccessibleEvent alert(box_, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
    return QObject::eventFilter(watched, event);
}
