#include "tasks/Warning.h"

#include <QMouseEvent>

#include "platform/Controls.h"
#include "platform/Guard.h"
#include "tasks/TaskStore.h"
#include "ui_Warning.h"

TWarningForm* WarningForm = nullptr;

TClickLabel::TClickLabel(QWidget* parent) : QLabel(parent) {}

void TClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // A press dragged off the label and released elsewhere is no click, as with a push button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Clicked();
}

namespace {

// The design gives character heights in pixels, which a form file cannot hold.
void SetPixelHeight(QLabel* label, int pixels) {
    QFont font = label->font();
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    label->setFont(font);
}

}  // namespace

TWarningForm::TWarningForm()
    : TForm(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ui_(std::make_unique<Ui::TWarningForm>()) {
    ui_->setupUi(this);
    SetPixelHeight(ui_->Label1, 40);
    SetPixelHeight(ui_->wDateLabel, 30);
    SetPixelHeight(ui_->wTaskLabel, 23);
    SetPixelHeight(ui_->CloseBtn, 20);

    Platform::Connect(ui_->CloseBtn, &TClickLabel::Clicked, this, &TWarningForm::CloseBtnClick);
    move(278, 233);
}

// Defined here because unique_ptr needs the complete Ui::TWarningForm to delete it.
TWarningForm::~TWarningForm() = default;

void TWarningForm::Announce(const Dovaziva::TTask& task) {
    ui_->wDateLabel->setText(Platform::ToQt(Dovaziva::FormatTaskDate(task.TaskDate())));
    // The whole task is read in the window: the forms fit a long text rather than cut it.
    ui_->wTaskLabel->setText(Platform::ToQt(task.TaskText()));
    ShowModal();
}

void TWarningForm::CloseBtnClick() { CloseWindow(); }
