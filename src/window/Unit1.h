#pragma once

#include <QMainWindow>

#include <memory>

namespace Ui {
class TForm1;
}
class FailureBoundary;
class HintFilter;
class HintStyle;
class MenuBarFocus;
class RadioRules;
class View;
class WindowView;
class Wizard;

// The main window: the four pages of the wizard, its buttons and menu. The layout is Unit1.ui;
// the wizard's commands drive the controls through the view bound here.
class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    Wizard& wizard() { return *wizard_; }
    View& view();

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
    std::unique_ptr<WindowView> view_;
    std::unique_ptr<Wizard> wizard_;
    std::unique_ptr<FailureBoundary> failures_;
};
