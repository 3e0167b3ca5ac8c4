/*
 * Gives windows their show, close, activate and resize hooks, window-wide keys and modal showing.
 * Qt's events arrive in the overrides, which call the Form hooks through Guarded, so an exception
 * in a hook ends in a message box instead of reaching Qt. ShowModal goes through a replaceable
 * runner; the default one spins a nested event loop that ends when hideEvent emits Hidden.
 */
#include "platform/Form.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>

#include "platform/Controls.h"
#include "platform/Guard.h"

namespace Platform {

void OnKey(QWidget* scope, Qt::Key key, Qt::ShortcutContext context,
           std::function<void()> handler) {
    const auto guarded = Guarded(std::move(handler));
    // Whatever modifiers are held: the program's keys have never depended on them.
    for (int held = 0; held < 16; ++held) {
        // Each of the low four bits of held stands for one modifier, so 5 (binary 0101) registers
        // the key with Shift and Alt.
        const Qt::KeyboardModifiers modifiers = (held & 1 ? Qt::ShiftModifier : Qt::NoModifier) |
                                                (held & 2 ? Qt::ControlModifier : Qt::NoModifier) |
                                                (held & 4 ? Qt::AltModifier : Qt::NoModifier) |
                                                (held & 8 ? Qt::MetaModifier : Qt::NoModifier);
        auto* shortcut = new QShortcut(QKeySequence(QKeyCombination(modifiers, key)), scope);
        shortcut->setContext(context);
        QObject::connect(shortcut, &QShortcut::activated, scope, guarded);
    }
}

namespace {

class QtRunner final : public ModalRunner {
  public:
    void Run(TForm* form) override { RunModalLoop(form); }
};

QtRunner qtRunner;
ModalRunner* currentRunner = &qtRunner;

}  // namespace

void RunModalLoop(TForm* form) {
    const Qt::WindowModality before = form->windowModality();
    const bool wasVisible = form->isVisible();
    // Qt applies a changed modality only when the window is next shown. Hiding before the connect
    // also keeps this Hidden from reaching the loop.
    if (wasVisible) form->hide();
    form->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(form, &TForm::Hidden, &loop, &QEventLoop::quit);
    form->ShowWindow();
    // FormShow may already have hidden the window; a quit sent before exec is lost, and the loop
    // would then wait for a Hidden that had already passed.
    if (form->isVisible()) loop.exec(QEventLoop::DialogExec);
    form->setWindowModality(before);
}

ModalRunner& modalRunner() { return *currentRunner; }
// Null brings back the built-in runner. The pointer is not owned, so a runner must outlive its use
// here.
void SetModalRunner(ModalRunner* runner) { currentRunner = runner ? runner : &qtRunner; }

}  // namespace Platform

TForm::TForm(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

void TForm::ShowWindow() {
    show();
    raise();
    activateWindow();
}

void TForm::ShowModal() {
    modalShowing_ = true;
    Platform::modalRunner().Run(this);
    modalShowing_ = false;
}

void TForm::SetClientSize(int width, int height, bool fixed) {
    if (fixed)
        setFixedSize(width, height);
    else
        resize(width, height);
}

void TForm::CenterOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QSize frame = frameGeometry().size().isValid() ? frameGeometry().size() : size();
    move(area.center() - QPoint(frame.width() / 2, frame.height() / 2));
}

void TForm::OnWindowKey(Qt::Key key, std::function<void()> handler) {
    Platform::OnKey(this, key, Qt::WindowShortcut, std::move(handler));
}

bool TForm::event(QEvent* event) {
    // Every drawing of the window but its first follows an update request: captions the window
    // set since then, and controls moved or resized, are fitted before they are drawn.
    if (event->type() == QEvent::UpdateRequest) Platform::FitCaptions(this);
    return QWidget::event(event);
}

void TForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) Platform::Guarded([this] { FormShow(); })();
    // The first drawing comes straight from the window being exposed.
    Platform::FitCaptions(this);
}

void TForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Spontaneous hides come from the window system, such as minimising, and must not end a modal
    // showing.
    if (!event->spontaneous()) emit Hidden();
}

void TForm::closeEvent(QCloseEvent* event) {
    // Starts as true so that a FormCloseQuery that throws still lets the window close.
    bool close = true;
    Platform::Guarded([&] { close = FormCloseQuery(); })();
    if (!close) {
        event->ignore();
        return;
    }
    Platform::Guarded([this] { FormClose(); })();
    event->accept();
}

void TForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Qt sends ActivationChange on losing activation too, hence the second test.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Platform::Guarded([this] { FormActivate(); })();
}

void TForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Platform::Guarded([this] { FormResize(); })();
}
