#pragma once

#include <QObject>

#include <functional>

class QEvent;
class QWidget;

// The amount field's key filter. Each character typed into the field, by a key or composed by an
// input method, first passes through the field's key press handler, which sets a character it
// refuses to null; a refused character never reaches the field. Keys that type nothing into the
// field, and pasting, pass untouched.
class SumKeyFilter : public QObject {
    Q_OBJECT

public:
    // The handler, called with the field as its sender.
    using KeyPress = std::function<void(QObject* sender, QChar& key)>;

    explicit SumKeyFilter(QWidget& field, KeyPress keyPress);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The characters of `typed` that the handler lets through, in order.
    QString passed(const QString& typed);

    QWidget& field_;
    KeyPress keyPress_;
};
