#include "platform/Form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <vector>

#include "platform/Controls.h"
#include "platform/Guard.h"

namespace Platform {

namespace {

// The one key preview of every window: an application event filter sees each key before the
// focused control does, whichever control that is, controls constructed later included.
class KeyPreview final : public QObject {
  public:
    struct Key {
        QPointer<QWidget> scope;
        Qt::Key key;
        Qt::ShortcutContext context;
        std::function<void()> handler;
    };
    std::vector<Key> keys;

    bool eventFilter(QObject* receiver, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !receiver->isWidgetType()) return false;
        // A key the focused control ignores travels on to its parents; it matches a key of
        // theirs only where it matched at the control, so seeing it again changes nothing.
        const QWidget* window = static_cast<QWidget*>(receiver)->window();
        const int pressed = static_cast<QKeyEvent*>(event)->key();
        for (const Key& key : keys) {
            if (!key.scope || key.key != pressed) continue;
            if (key.scope->window() != window) continue;
            if (key.context == Qt::WidgetShortcut && !key.scope->hasFocus()) continue;
            // A copy: the handler may register keys of its own, or free its window.
            const std::function<void()> handler = key.handler;
            handler();
            return true;
        }
        return false;
    }
};

KeyPreview& keyPreview() {
    static KeyPreview* preview = [] {
        auto* filter = new KeyPreview();
        filter->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter);
        return filter;
    }();
    return *preview;
}

}  // namespace

// Whatever modifiers are held: the program's keys have never depended on them.
void OnKey(QWidget* scope, Qt::Key key, Qt::ShortcutContext context,
           std::function<void()> handler) {
    auto& keys = keyPreview().keys;
    std::erase_if(keys, [](const KeyPreview::Key& k) { return !k.scope; });
    keys.push_back({scope, key, context, Guarded(std::move(handler))});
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
    // A window already showing without blocking is shown anew, blocking.
    if (form->isVisible()) form->hide();
    form->exec();
}

ModalRunner& modalRunner() { return *currentRunner; }
// Null brings back the built-in runner. The pointer is not owned, so a runner must outlive its use
// here.
void SetModalRunner(ModalRunner* runner) { currentRunner = runner ? runner : &qtRunner; }

}  // namespace Platform

namespace {

// Swallows the Tab focus that QDialog gives the focused control when it shows the window.
class NoShowFocus final : public QObject {
  public:
    explicit NoShowFocus(const QWidget* window) : window_(window) {}
    bool eventFilter(QObject* receiver, QEvent* event) override {
        return event->type() == QEvent::FocusIn &&
               static_cast<QFocusEvent*>(event)->reason() == Qt::TabFocusReason &&
               receiver->isWidgetType() && static_cast<QWidget*>(receiver)->window() == window_;
    }

  private:
    const QWidget* window_;
};

}  // namespace

TForm::TForm(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {
    // A button is drawn as the default one while it has the focus, and only then: QDialog
    // would keep the last one focused as the window's default.
    Platform::Connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget*) {
        auto* button = qobject_cast<QPushButton*>(old);
        if (button && button->window() == this && button->isDefault() &&
            !formDefaults_.contains(button))
            button->setDefault(false);
    });
}

void TForm::setVisible(bool visible) {
    if (!visible || isVisible()) {
        QDialog::setVisible(visible);
        return;
    }
    // Showing, QDialog makes the first auto-default button the default one and gives the
    // focused control a Tab focus (a line edit selects its text): no window here wants either.
    QList<QPushButton*> autoDefaults;
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (button->isDefault() && !formDefaults_.contains(button)) formDefaults_.append(button);
        if (!button->autoDefault()) continue;
        autoDefaults.append(button);
        button->setAutoDefault(false);
    }
    NoShowFocus noShowFocus(this);
    qApp->installEventFilter(&noShowFocus);
    QDialog::setVisible(true);
    qApp->removeEventFilter(&noShowFocus);
    for (QPushButton* button : autoDefaults) button->setAutoDefault(true);
}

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
    return QDialog::event(event);
}

void TForm::showEvent(QShowEvent* event) {
    // Past QDialog's, which would centre a window the program has not placed: the window
    // manager places those, as it places any window.
    QWidget::showEvent(event);
    // exec() only shows the window; it comes to the front as ShowWindow brings it.
    if (!event->spontaneous() && testAttribute(Qt::WA_ShowModal)) {
        raise();
        activateWindow();
    }
    if (!event->spontaneous()) Platform::Guarded([this] { FormShow(); })();
    // The first drawing comes straight from the window being exposed.
    Platform::FitCaptions(this);
}

void TForm::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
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
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Platform::Guarded([this] { FormActivate(); })();
}

void TForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Platform::Guarded([this] { FormResize(); })();
}

void TForm::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            // QDialog's Esc, with whatever modifiers held, as every key of the program.
            if (closesOnEscape_)
                reject();
            else
                event->ignore();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // No window presses a button from elsewhere: a button takes Enter while it has the
            // focus, as it does in any window.
            event->ignore();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}
