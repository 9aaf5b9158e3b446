#pragma once

#include <QAccessibleWidget>
#include <QString>

class QObject;
class QWidget;

// What a screen reader learns of a message box or an error box: an alert, as the toolkit's own
// boxes are, named by its caption, its value the text exactly as the box shows it (the label's
// text, never the message it was made from: a message too long for the screen is not sent whole).
//
// The toolkit asks for these texts whenever it announces a change, and a change can come while the
// box is still being made (its caption set before its label exists) or already being destroyed
// (its label gone): so the interface reads nothing but the widgets that exist at that moment.
class MessageBoxAccessible : public QAccessibleWidget {
public:
    explicit MessageBoxAccessible(QWidget* box);

    QString text(QAccessible::Text t) const override;

    // Makes every message box present itself through this interface; installing again does
    // nothing.
    static void install();

private:
    static QAccessibleInterface* create(const QString& className, QObject* object);

    // The text the box shows: its label's, while the label exists; empty before and after.
    QString shown() const;
};
