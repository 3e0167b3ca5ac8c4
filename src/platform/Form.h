#pragma once
// The base of every window: created once, shown and hidden, never re-created. Gives the
// design's handler names (FormShow, FormKeyDown ...), the window-level key preview and the
// program's modal showing.
#include <QWidget>

class QKeyEvent;

// Windows virtual-key codes of the keys the program reacts to.
namespace Keys {
constexpr int Enter = 13;
constexpr int Esc = 27;
constexpr int F5 = 0x74;
constexpr int F6 = 0x75;
constexpr int F7 = 0x76;
constexpr int F8 = 0x77;
}  // namespace Keys

namespace Platform {
// The virtual-key code of a key event (letters and digits as their capital ASCII code,
// F1 0x70 to F12 0x7B, Enter 13, Esc 27 ...); 0 for keys the program never names.
int VirtualKey(const QKeyEvent* event);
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
    // Runs on every key while key preview is on, before the focused control; true consumes it.
    virtual bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // Closing: false keeps the window open. FormClose runs when it does close.
    virtual bool FormCloseQuery() { return true; }
    virtual void FormClose() {}
    virtual void FormResize() {}

    // The window sees keys before its controls: call at the end of the constructor.
    void EnableKeyPreview();

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    friend class QtModalRunner;
    bool modalShowing_ = false;
    const QEvent* lastKey_ = nullptr;
    QObject* lastKeyTarget_ = nullptr;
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
