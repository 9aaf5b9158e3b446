#pragma once

#include <QObject>

class QRadioButton;

// Makes only the checked radio button of its group box a tab stop. Qt would otherwise tab into a
// group at the button that last had the focus, checked or not, and the arrow keys check the button
// they reach only when moving from a checked one.
class RadioRules : public QObject {
    Q_OBJECT

public:
    explicit RadioRules(QObject* parent = nullptr);

    void add(QRadioButton* radio);

private:
    static void follow(QRadioButton* radio, bool checked);
};
