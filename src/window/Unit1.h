#pragma once

#include <QMainWindow>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

namespace Ui {
class TForm1;
}
class HintFilter;
class HintStyle;
class RadioRules;
class View;
class Wizard;

// The main window: the four pages of the wizard, its buttons and menu. The layout is Unit1.ui;
// the wizard's commands drive the controls through the view bound here.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Where the program's messages and the receipt go: shows one modally and returns when it has
    // been closed. The default is the message box; tests put a recorder in its place.
    using MessageSink = std::function<void(const QString&)>;
    void setMessageSink(MessageSink sink);
    void showMessage(const QString& message);

    Wizard& wizard() { return *wizard_; }
    View& view() { return *view_; }

public Q_SLOTS:
    void nextClick();
    void nazadClick();
    void anulirClick();
    void vihodClick();
    void N2Click();
    void N3Click();
    void N5Click();
    void N7Click();
    void N8Click();
    void N9Click();
    void N10Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Reads the decimal separator again when Qt announces a change of the locale.
    void changeEvent(QEvent* event) override;

private:
    void FormCreate();
    // The user's decimal separator, as Qt reads it from the environment; "." when it cannot.
    void readSeparator();
    // Runs a wizard command; a failure raised inside it ends the command there and is reported in
    // the error box, so that none ever reaches Qt's event loop.
    void runCommand(void (Wizard::*command)(QObject*));
    // Before a box: the menu bar, if it holds the keyboard focus, gives it back to the control
    // that had it before the bar took it (to the window itself if that control is gone from
    // sight), so that the focus is there when the box closes.
    void releaseMenuBar();
    // The amount field's key filter: a character set to null never reaches the field.
    void sumKeyPress(QObject* sender, QChar& key);
    bool passesSumKeyPress(const QString& typed);

    std::unique_ptr<Ui::TForm1> ui;
    HintStyle* hintStyle_ = nullptr;
    HintFilter* hintFilter_ = nullptr;
    RadioRules* radioRules_ = nullptr;
    std::unique_ptr<View> view_;
    std::unique_ptr<Wizard> wizard_;
    MessageSink messageSink_;
    // The control that had the focus when the menu bar last took it.
    QPointer<QWidget> beforeMenu_;
    QMetaObject::Connection focusWatch_;
};
