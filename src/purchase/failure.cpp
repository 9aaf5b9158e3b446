#include "purchase/failure.h"

#include <utility>

Failure::Failure(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}

const char* Failure::what() const noexcept { return utf8_.constData(); }

// Built by concatenation so that whatever the text holds ("%s", "%1", "%n") is shown as typed.
ConversionError::ConversionError(const QString& text)
    : Failure(QLatin1Char('\'') + text + QLatin1String("' is not a valid floating point value")) {}

OverflowError::OverflowError() : Failure(QStringLiteral("Floating point overflow")) {}
