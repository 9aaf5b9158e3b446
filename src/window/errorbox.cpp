#include "errorbox.h"

ErrorBox::ErrorBox(const QString& failureMessage, QWidget* parent)
    : MessageBox(textFor(failureMessage), Icon::Stop, parent) {}

QString ErrorBox::textFor(const QString& failureMessage) {
    if (failureMessage.isEmpty() || failureMessage.back().unicode() <= u'.')
        return failureMessage;
    return failureMessage + QLatin1Char('.');
}

void ErrorBox::report(QWidget* parent, const QString& failureMessage) {
    ErrorBox box(failureMessage, parent);
    box.run();
}
