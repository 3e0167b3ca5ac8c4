#pragma once
// The base of every window: a QDialog, constructed once, shown and hidden, never constructed
// again. Gives the design's handler names (FormShow, FormKeyDown ...), the window-level key
// preview, the program's modal showing, and captions fitted to their controls
// (Platform::FitCaption) each time before the window is drawn.
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <functional>

namespace Platform {
// Runs the handler (guarded) when the key is pressed, with any modifiers, in the context of
// `scope` (Qt::WidgetShortcut: while it has the focus; Qt::WindowShortcut: anywhere in its
// window), before the focused control sees the key. One application event filter serves every
// key, so controls constructed later are covered too.
void OnKey(QWidget* scope, Qt::Key key, Qt::ShortcutContext context, std::function<void()> handler);
}  // namespace Platform

class TForm : public QDialog {
    Q_OBJECT
  public:
    explicit TForm(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Window);

    // Shows the window without waiting; a visible window only comes to the front.
    void ShowWindow();
    // Shows the window modally and returns once it is hidden again.
    void ShowModal();
    bool ModalShowing() const { return modalShowing_; }
    // Closes the window (asking FormCloseQuery), which hides it.
    void CloseWindow() { close(); }

    // Size of the client area, in logical pixels; `fixed` forbids resizing.
    void SetClientSize(int width, int height, bool fixed);
    void CenterOnScreen();

    // Esc closes the window as closing it does, asking FormCloseQuery.
    void reject() override { CloseWindow(); }

  signals:
    void Hidden();

  protected:
    // Runs every time the window goes from hidden to shown.
    virtual void FormShow() {}
    // Runs when the window becomes the active window.
    virtual void FormActivate() {}
    // Closing: false keeps the window open. FormClose runs when it does close.
    virtual bool FormCloseQuery() { return true; }
    virtual void FormClose() {}
    virtual void FormResize() {}

    // A key of the whole window: it reaches the window before the focused control, whichever
    // control has the focus, controls constructed later included.
    void OnWindowKey(Qt::Key key, std::function<void()> handler);
    // For a window that Esc leaves open.
    void KeepOpenOnEscape() { closesOnEscape_ = false; }

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  public:
    void setVisible(bool visible) override;

  private:
    bool modalShowing_ = false;
    QList<QPointer<QPushButton>> formDefaults_;  // the default buttons the form itself gives
    bool closesOnEscape_ = true;
};

namespace Platform {

// How a window is shown modally: QDialog's exec(), or a test's scripted user around it.
class ModalRunner {
  public:
    virtual ~ModalRunner() = default;
    virtual void Run(TForm* form) = 0;
};

// The real one: the window's exec(), shown anew when it was already showing.
void RunModalLoop(TForm* form);

ModalRunner& modalRunner();
void SetModalRunner(ModalRunner* runner);

}  // namespace Platform
