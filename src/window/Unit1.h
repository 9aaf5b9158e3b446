#pragma once

#include <QMainWindow>

#include <memory>

namespace Ui {
class TForm1;
}
class FailureBoundary;
class MenuBarFocus;
class SeparatorWatch;
class SumKeyFilter;
class View;
class WindowView;
class Wizard;

// The main window: the four pages of the wizard, its buttons and menu, and their handlers. The
// layout is Unit1.ui; the wizard's commands drive the controls through the view bound here, and
// the machinery around the handlers (focus, keys, boxes, locale, placement) lives in classes of
// its own.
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

private:
    void FormCreate();
    // The amount field's key press handler: a character set to null never reaches the field.
    void sumKeyPress(QObject* sender, QChar& key);

    std::unique_ptr<Ui::TForm1> ui;
    // Owned here rather than by the window as its children: members go before the controls do,
    // so that none of these is reached by the focus changes and events of the controls' deletion,
    // and each goes before what it refers to.
    std::unique_ptr<SumKeyFilter> sumKeys_;
    std::unique_ptr<MenuBarFocus> menuBarFocus_;
    std::unique_ptr<WindowView> view_;
    std::unique_ptr<Wizard> wizard_;
    std::unique_ptr<FailureBoundary> failures_;
    std::unique_ptr<SeparatorWatch> separator_;
};
