#pragma once

#include <QString>

#include <exception>

// A failure raised inside a command and reported to the user in the error box. The message is
// plain data: it is never used as a format.
class Failure : public std::exception {
public:
    explicit Failure(QString message);
    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override;

private:
    QString message_;
    QByteArray utf8_;
};

// An amount text that the conversion refuses.
class ConversionError : public Failure {
public:
    explicit ConversionError(const QString& text);
};

// A value too large for a double.
class OverflowError : public Failure {
public:
    OverflowError();
};
