#include "messageboxaccessible.h"

#include "messagebox.h"

#include <QLabel>

MessageBoxAccessible::MessageBoxAccessible(MessageBox* box)
    : QAccessibleWidget(box, QAccessible::AlertMessage) {}

QString MessageBoxAccessible::text(QAccessible::Text t) const {
    const QString shown = box()->textLabel()->text();
    switch (t) {
    case QAccessible::Name: {
        // A box with no caption is named by its text, as the toolkit's boxes are.
        const QString caption = QAccessibleWidget::text(t);
        return caption.isEmpty() ? shown : caption;
    }
    case QAccessible::Value:
        return shown;
    default:
        return QAccessibleWidget::text(t);
    }
}

void MessageBoxAccessible::install() {
    static const bool installed = [] {
        QAccessible::installFactory(&MessageBoxAccessible::create);
        return true;
    }();
    Q_UNUSED(installed);
}

QAccessibleInterface* MessageBoxAccessible::create(const QString&, QObject* object) {
    // Asked for the most derived class first, so the error box is found here too.
    if (auto* box = qobject_cast<MessageBox*>(object))
        return new MessageBoxAccessible(box);
    return nullptr;
}

MessageBox* MessageBoxAccessible::box() const {
    return static_cast<MessageBox*>(widget());
}
