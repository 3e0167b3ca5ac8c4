#include "platform/Form.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include "platform/Guard.h"

namespace Platform {

int VirtualKey(const QKeyEvent* event) {
    const int key = event->key();
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 0x70 + (key - Qt::Key_F1);
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return key;
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Tab:
            return 9;
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Space:
            return 32;
        case Qt::Key_Delete:
            return 46;
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        default:
            return 0;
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
    if (wasVisible) form->hide();
    form->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(form, &TForm::Hidden, &loop, &QEventLoop::quit);
    form->ShowWindow();
    if (form->isVisible()) loop.exec(QEventLoop::DialogExec);
    form->setWindowModality(before);
}

ModalRunner& modalRunner() { return *currentRunner; }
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

bool TForm::FormKeyDown(int, Qt::KeyboardModifiers) { return false; }

void TForm::EnableKeyPreview() {
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

void TForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) Platform::Guarded([this] { FormShow(); })();
}

void TForm::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) emit Hidden();
}

void TForm::closeEvent(QCloseEvent* event) {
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
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Platform::Guarded([this] { FormActivate(); })();
}

void TForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Platform::Guarded([this] { FormResize(); })();
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        lastKey_ = nullptr;
        lastKeyTarget_ = nullptr;
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    // A key a control leaves unused travels up to its parents; the form has seen it already.
    if (event == lastKey_ && lastKeyTarget_ && watched != lastKeyTarget_ &&
        watched->isWidgetType()) {
        for (QObject* p = lastKeyTarget_->parent(); p; p = p->parent())
            if (p == watched) return false;
    }
    lastKey_ = event;
    lastKeyTarget_ = watched;
    auto* key = static_cast<QKeyEvent*>(event);
    bool consumed = false;
    Platform::Guarded(
        [&] { consumed = FormKeyDown(Platform::VirtualKey(key), key->modifiers()); })();
    return consumed;
}
