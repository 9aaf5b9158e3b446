#include "purchase/failure.h"

#include <utility>

ConversionError::ConversionError(QString text) : text_(std::move(text)) {}

// Built by concatenation so that whatever the text holds ("%s", "%1", "%n") is shown as typed.
QString ConversionError::message() const {
    return QLatin1Char('\'') + text_ + QLatin1String("' is not a valid floating point value");
}

QString OverflowError::message() const {
    return QStringLiteral("Floating point overflow");
}
