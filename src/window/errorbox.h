#pragma once

#include "messagebox.h"

#include <QString>

// The box in which a failure raised inside a command is reported: the message box with the stop
// icon, its text being the failure's message with a closing full stop.
class ErrorBox : public MessageBox {
    Q_OBJECT

public:
    explicit ErrorBox(const QString& failureMessage, QWidget* parent = nullptr);

    // The failure's message followed by "." unless it is empty or already ends in a character
    // whose code is not above that of "." (a full stop, "!", ",", "-", ")", a quote, a blank or
    // a line break).
    static QString textFor(const QString& failureMessage);

    // Shows the error box modally and returns when it has been closed.
    static void report(QWidget* parent, const QString& failureMessage);
};
