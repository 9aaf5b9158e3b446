#pragma once

#include <QMainWindow>
#include <QString>

#include <functional>
#include <memory>

namespace Ui {
class TForm1;
}
class HintFilter;
class HintStyle;
class MenuBarFocus;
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
    // The amount field's key filter: a character set to null never reaches the field.
    void sumKeyPress(QObject* sender, QChar& key);
    bool passesSumKeyPress(const QString& typed);

    std::unique_ptr<Ui::TForm1> ui;
    // Owned here rather than by the window as its child: members go before the controls do, and
    // every focus change of their deletion would otherwise reach a window already half gone.
    std::unique_ptr<MenuBarFocus> menuBarFocus_;
    HintStyle* hintStyle_ = nullptr;
    HintFilter* hintFilter_ = nullptr;
    RadioRules* radioRules_ = nullptr;
    std::unique_ptr<View> view_;
    std::unique_ptr<Wizard> wizard_;
    MessageSink messageSink_;
};
