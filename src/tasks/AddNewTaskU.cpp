/*
 * Turns three typed fields into a new entry of the task table. The confirm button is enabled while
 * text and date are both filled; a click then checks the characters and the date, builds a task,
 * appends it, and has VodirazuForm save the table and redraw its list, so VodirazuForm must be set
 * by then. The checks and StoreFields are open to derived dialogs, which can use them in a confirm
 * of their own.
 */
#include "tasks/AddNewTaskU.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <charconv>
#include <optional>

#include "platform/Controls.h"
#include "platform/Dates.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "tasks/Dovaziva.h"
#include "tasks/TaskHistory.h"
#include "tasks/TaskStore.h"
#include "ui_AddNewTaskU.h"

TAddTask* AddTask = nullptr;

namespace {

// A decimal integer with an optional sign, as typed; nothing for any other text.
std::optional<long long> IntegerOf(const std::string& text) {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    // from_chars takes a minus sign itself, so without this test "--5" would pass as 5. "+12"
    // gives 12; "12a", an empty text or a number too large for long long give nothing.
    if (digits.empty() || digits[0] < '0' || digits[0] > '9') return std::nullopt;
    long long value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace

TAddTask::TAddTask() : ui_(std::make_unique<Ui::TAddTask>()) {
    // Set here, not in the form: the confirm button bears the same name.
    setObjectName(QStringLiteral("AddTask"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Set before setupUi, so that the widgets made there inherit this font.
    QFont designFont = font();
    designFont.setPixelSize(13);
    setFont(designFont);
    ui_->setupUi(this);
    Platform::RestrictToCodePage(ui_->inputTaskDate);
    // Only two digits may be typed, yet "Modify Task" shows 255 days whole.
    Platform::RestrictToCodePage(ui_->inputPreWarning, Platform::TextKind::Plain, 2);
    Platform::RestrictToCodePage(ui_->InputTaskQuery);

    Platform::Connect(ui_->inputTaskDate, &QLineEdit::textChanged, this, &TAddTask::TaskDateChange);
    Platform::Connect(ui_->InputTaskQuery, &QLineEdit::textChanged, this,
                      &TAddTask::InputTaskQueryChange);
    // Virtual: the "Modify Task" dialog's own confirm replaces this one.
    Platform::Connect(ui_->AddTask, &QPushButton::clicked, this, &TAddTask::AddTaskClick);
    Platform::Connect(ui_->CancelBtn, &QPushButton::clicked, this, &TAddTask::CancelBtnClick);

    CenterOnScreen();
}

TAddTask::~TAddTask() = default;

void TAddTask::FollowFields() {
    // The days of warning may stay empty. A date counts as filled whatever it says; DateAccepted
    // judges it at the click.
    ui_->AddTask->setEnabled(!ui_->InputTaskQuery->text().isEmpty() &&
                             !ui_->inputTaskDate->text().isEmpty());
}

void TAddTask::InputTaskQueryChange() { FollowFields(); }

void TAddTask::TaskDateChange() { FollowFields(); }

void TAddTask::StoreFields(Dovaziva::TTask& task) const {
    task.SetTaskText(Platform::FromQt(ui_->InputTaskQuery->text()));
    const std::optional<int> date =
        Platform::ParseTaskDate(Platform::FromQt(ui_->inputTaskDate->text()));
    if (!date) return;
    task.SetTaskDate(*date);
    const std::optional<long long> days = IntegerOf(Platform::FromQt(ui_->inputPreWarning->text()));
    if (!days) return;
    // Only the low eight bits are kept: 12 stays 12, -1 becomes 255.
    task.SetPreWarning(static_cast<std::uint8_t>(*days & 0xFF));
}

bool TAddTask::FieldsAdmitted() const {
    using Platform::TextKind;
    return Platform::AdmitText(ui_->InputTaskQuery->text(), TextKind::Plain) &&
           Platform::AdmitText(ui_->inputTaskDate->text(), TextKind::Plain) &&
           Platform::AdmitText(ui_->inputPreWarning->text(), TextKind::Plain);
}

bool TAddTask::DateAccepted() {
    const std::string typed = Platform::FromQt(ui_->inputTaskDate->text());
    const std::optional<int> date = Platform::ParseTaskDate(typed);
    // Day 0 is refused even when the text parses, since a text that is no date would be stored as
    // the same value.
    if (date && *date != 0) return true;
    Platform::ShowMessage(Platform::DateFormsMessage(typed));
    ui_->inputTaskDate->setFocus();
    return false;
}

void TAddTask::AddTaskClick() {
    if (!FieldsAdmitted() || !DateAccepted()) return;
    Dovaziva::TTask task;
    StoreFields(task);
    // Qualified, because plain AddTask is the global dialog pointer here. The table must hold the
    // task before it is saved and the list redrawn from it.
    Dovaziva::AddTask(task);
    VodirazuForm->SaveTasks();
    VodirazuForm->RefreshTaskList();
}

void TAddTask::CancelBtnClick() { CloseWindow(); }
