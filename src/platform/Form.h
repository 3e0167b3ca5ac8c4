#pragma once
// The base of every window: created once, shown and hidden, never re-created. Gives the
// design's handler names (FormShow, FormKeyDown ...), the window-level key preview, the
// program's modal showing, and captions fitted to their controls (Platform::FitCaption) each
// time before the window is drawn, whatever the window has changed.
#include <QWidget>
#include <functional>

namespace Platform {
// Runs the handler (guarded) when the key is pressed, with any modifiers, in the context of
// `scope` (Qt::WidgetShortcut: while it has the focus; Qt::WindowShortcut: anywhere in its
// window), before the focused control sees the key.
void OnKey(QWidget* scope, Qt::Key key, Qt::ShortcutContext context, std::function<void()> handler);
}  // namespace Platform

class TForm : public QWidget {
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
    // control has the focus, controls made later included.
    void OnWindowKey(Qt::Key key, std::function<void()> handler);

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    friend class QtModalRunner;
    bool modalShowing_ = false;
};

namespace Platform {

// How a window is shown modally: the real nested event loop, or a test's scripted user.
class ModalRunner {
  public:
    virtual ~ModalRunner() = default;
    virtual void Run(TForm* form) = 0;
};

// The real one: makes the window application-modal and runs a nested loop until it hides.
void RunModalLoop(TForm* form);

ModalRunner& modalRunner();
void SetModalRunner(ModalRunner* runner);

}  // namespace Platform
