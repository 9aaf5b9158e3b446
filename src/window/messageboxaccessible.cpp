#include "messageboxaccessible.h"

#include "messagebox.h"

#include <QLabel>

MessageBoxAccessible::MessageBoxAccessible(QWidget* box)
    : QAccessibleWidget(box, QAccessible::AlertMessage) {}

QString MessageBoxAccessible::text(QAccessible::Text t) const {
    if (widget() == nullptr)
        return {};
    switch (t) {
    case QAccessible::Name: {
        // The caption is read from the box itself. The toolkit's own name for a window is, since
        // Qt 6.9, the title its native window carries: none while the box is not yet shown, and
        // the application's name for a box without a caption.
        // A box with no caption is named by its text, as the toolkit's boxes are.
        const QString caption = widget()->windowTitle();
        return caption.isEmpty() ? shown() : caption;
    }
    case QAccessible::Value:
        return shown();
    default:
        return QAccessibleWidget::text(t);
    }
}

QString MessageBoxAccessible::shown() const {
    // Found among the box's children, not through the box's own members: while the box is made or
    // destroyed, its members are not there to be read, its children's list always is.
    const QWidget* box = widget();
    const auto* label =
        box ? box->findChild<const QLabel*>(MessageBox::textLabelName, Qt::FindDirectChildrenOnly)
            : nullptr;
    return label ? label->text() : QString();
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
