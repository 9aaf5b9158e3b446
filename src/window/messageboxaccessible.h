#pragma once

#include <QAccessibleWidget>
#include <QString>

class MessageBox;
class QObject;

// What a screen reader learns of a message box or an error box: an alert, as the toolkit's own
// boxes are, named by its caption, its value the text exactly as the box shows it (the label's
// text, never the message it was made from: a message too long for the screen is not sent whole).
class MessageBoxAccessible : public QAccessibleWidget {
public:
    explicit MessageBoxAccessible(MessageBox* box);

    QString text(QAccessible::Text t) const override;

    // Makes every message box present itself through this interface; installing again does
    // nothing.
    static void install();

private:
    static QAccessibleInterface* create(const QString& className, QObject* object);

    MessageBox* box() const;
};
