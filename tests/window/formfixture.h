#pragma once

#include "Unit1.h"
#include "messagebox.h"
#include "view/view.h"
#include "wizard/wizard.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStringList>
#include <QTest>

// The main window as the attendant first sees it: reset to step 0, shown and active. The text of
// every box it opens, the error box included, is recorded instead of shown.
class FormFixture {
public:
    FormFixture() {
        MessageBox::setPresenter([this](MessageBox& box) { messages << box.message(); });
        presenting = this;
        // Amounts and receipts here are written with the comma, whatever the test's locale.
        form.wizard().setSeparator(QLatin1Char(','));
        form.wizard().anulirClick();
        form.show();
        active = QTest::qWaitForWindowActive(&form);
    }
    ~FormFixture() {
        // A test may make its next fixture before this one goes: the boxes are then the next one's.
        if (presenting != this)
            return;
        MessageBox::setPresenter({});
        presenting = nullptr;
    }

    template <class T = QWidget> T* get(const QString& name) {
        T* control = form.findChild<T*>(name);
        if (control == nullptr)
            qFatal("no control %s", qPrintable(name));
        return control;
    }
    QPushButton* button(const char* name) { return get<QPushButton>(QLatin1String(name)); }
    QRadioButton* radio(const char* name) { return get<QRadioButton>(QLatin1String(name)); }
    QLineEdit* edit(const char* name) { return get<QLineEdit>(QLatin1String(name)); }
    // Holds the focus "on the window itself".
    QScrollArea* holder() { return get<QScrollArea>(QStringLiteral("scroll")); }

    static QWidget* focused() { return QApplication::focusWidget(); }
    static QString focusedName() {
        return focused() == nullptr ? QStringLiteral("(none)") : focused()->objectName();
    }

    // Brings the wizard to a step by its own commands: with the card and three names, or without.
    void toStep(int step, bool card = true) {
        form.wizard().anulirClick();
        if (step == 0)
            return;
        radio(card ? "dyes" : "dno")->setChecked(true);
        form.wizard().nextClick();
        if (card && step >= 2) {
            for (const char* name : {"famk", "imk", "otk"})
                edit(name)->setText(QStringLiteral("Иванов"));
            form.wizard().nextClick();
        }
        if (step == 3)
            form.wizard().nextClick();
    }

    TForm1 form;
    QStringList messages;
    bool active = false;

private:
    // The fixture whose recorder receives the boxes.
    static inline FormFixture* presenting = nullptr;
};
