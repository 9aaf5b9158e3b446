#pragma once

#include <QList>
#include <QObject>

class QRadioButton;

// Makes only the checked radio button of its group box a tab stop, and lets the four arrow keys
// move among the buttons of the box in their order, wrapping round, checking the one they reach.
// Qt would otherwise tab into a group at the button that last had the focus, checked or not, and
// its arrows search by position on the screen, so Left and Right go nowhere in a column.
class RadioRules : public QObject {
    Q_OBJECT

public:
    explicit RadioRules(QObject* parent = nullptr);

    // Buttons are taken in the order they are added.
    void add(QRadioButton* radio);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void follow(QRadioButton* radio, bool checked);
    void move(QRadioButton* from, int step);

    QList<QRadioButton*> radios_;
};
