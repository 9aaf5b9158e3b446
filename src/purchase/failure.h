#pragma once

#include <QString>

#include <exception>

// A failure raised inside a command and reported to the user in the error box. The message is
// plain data: it is never used as a format.
class Failure : public std::exception {
public:
    virtual QString message() const = 0;
    const char* what() const noexcept override { return "Naleyka failure"; }
};

// An amount text that the conversion refuses. The text is kept shared (not copied), and the
// message is built only when it is shown, so refusing a pasted megabyte costs no copy.
class ConversionError : public Failure {
public:
    explicit ConversionError(QString text);
    QString message() const override;
    const QString& text() const { return text_; }

private:
    QString text_;
};

// A value too large for a double.
class OverflowError : public Failure {
public:
    QString message() const override;
};
