#include "tasks/AddNewTaskU.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <charconv>
#include <optional>

#include "platform/Controls.h"
#include "platform/Guard.h"
#include "tasks/Dovaziva.h"
#include "tasks/TaskStore.h"

TAddTask* AddTask = nullptr;

namespace {

QLabel* AddLabel(QWidget* parent, const char* name, const char* caption, int left, int top,
                 int width) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Platform::Place(label, left, top, width, 16);
    TAddTask::SetCaption(label, QString::fromLatin1(caption));
    return label;
}

// `typedLimit` caps what may be typed or pasted without cutting a longer value the program
// shows (the "Modify Task" dialog shows 255 days in a field that takes two digits).
QLineEdit* AddEdit(QWidget* parent, const char* name, int left, int top, int width, int maxLength,
                   int typedLimit = 0) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    Platform::Place(edit, left, top, width, 24);
    if (maxLength > 0) edit->setMaxLength(maxLength);
    Platform::RestrictToCodePage(edit, Platform::TextKind::Plain, typedLimit);
    return edit;
}

// A decimal integer with an optional sign, as typed; nothing for any other text.
std::optional<long long> IntegerOf(const std::string& text) {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty() || digits[0] < '0' || digits[0] > '9') return std::nullopt;
    long long value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return negative ? -value : value;
}

}  // namespace

TAddTask::TAddTask() {
    setObjectName(QStringLiteral("AddTask"));
    setWindowTitle(QStringLiteral("Add Task"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    QFont designFont = font();
    designFont.setPixelSize(13);
    setFont(designFont);
    SetClientSize(275, 106, true);

    DateLabel = AddLabel(this, "DateLabel", "Date :", 0, 0, 35);
    Label1 = AddLabel(this, "Label1", "format: dd/(.)mm", 40, 0, 98);
    Label2 = AddLabel(this, "Label2", "Warn before [days]:", 144, 0, 118);
    inputTaskDate = AddEdit(this, "inputTaskDate", 0, 16, 121, 0);
    inputPreWarning = AddEdit(this, "inputPreWarning", 152, 16, 121, 0, 2);
    inputPreWarning->setText(QStringLiteral("2"));
    InTaskLabel = AddLabel(this, "InTaskLabel", "Task:", 0, 40, 34);
    InputTaskQuery = AddEdit(this, "InputTaskQuery", 0, 56, 273, 40);

    AddTask = new QPushButton(QStringLiteral("&Add Task"), this);
    AddTask->setObjectName(QStringLiteral("AddTask"));
    Platform::Place(AddTask, 104, 80, 83, 25);
    AddTask->setEnabled(false);
    CancelBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    Platform::Place(CancelBtn, 192, 80, 75, 25);

    connect(inputTaskDate, &QLineEdit::textChanged, this,
            Platform::Guarded([this](const QString&) { TaskDateChange(); }));
    connect(InputTaskQuery, &QLineEdit::textChanged, this,
            Platform::Guarded([this](const QString&) { InputTaskQueryChange(); }));
    // Virtual: the "Modify Task" dialog's own confirm replaces this one.
    connect(AddTask, &QPushButton::clicked, this, Platform::Guarded([this] { AddTaskClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this,
            Platform::Guarded([this] { CancelBtnClick(); }));

    setTabOrder(inputTaskDate, inputPreWarning);
    setTabOrder(inputPreWarning, InputTaskQuery);
    setTabOrder(InputTaskQuery, AddTask);
    setTabOrder(AddTask, CancelBtn);

    CenterOnScreen();
    OnWindowKey(Qt::Key_Escape, [this] { CloseWindow(); });
}

TAddTask::~TAddTask() = default;

void TAddTask::SetCaption(QLabel* label, const QString& caption) {
    // The captions were measured in a narrower font than the sans fonts here: narrowed a
    // little, they fit their designed places instead of being cut off.
    QFont font = label->parentWidget()->font();
    font.setStretch(QFont::Unstretched);
    while (QFontMetrics(font).horizontalAdvance(caption) > label->width() &&
           font.stretch() > QFont::Condensed)
        font.setStretch(font.stretch() - 4);
    label->setFont(font);
    label->setText(caption);
}

void TAddTask::FollowFields() {
    AddTask->setEnabled(!InputTaskQuery->text().isEmpty() && !inputTaskDate->text().isEmpty());
}

void TAddTask::InputTaskQueryChange() { FollowFields(); }

void TAddTask::TaskDateChange() { FollowFields(); }

void TAddTask::StoreFields(Dovaziva::TTask& task) const {
    task.SetTaskText(Platform::FromQt(InputTaskQuery->text()));
    const std::optional<int> date =
        Dovaziva::ParseTaskDate(Platform::FromQt(inputTaskDate->text()));
    if (!date) return;
    task.SetTaskDate(*date);
    const std::optional<long long> days = IntegerOf(Platform::FromQt(inputPreWarning->text()));
    if (!days) return;
    task.SetPreWarning(static_cast<std::uint8_t>(*days & 0xFF));
}

bool TAddTask::FieldsAdmitted() const {
    using Platform::TextKind;
    return Platform::AdmitText(InputTaskQuery->text(), TextKind::Plain) &&
           Platform::AdmitText(inputTaskDate->text(), TextKind::Plain) &&
           Platform::AdmitText(inputPreWarning->text(), TextKind::Plain);
}

void TAddTask::AddTaskClick() {
    if (!FieldsAdmitted()) return;
    StoreFields(Dovaziva::AppendTask());
    VodirazuForm->SaveTasks();
    VodirazuForm->RefreshTaskList();
}

void TAddTask::CancelBtnClick() { CloseWindow(); }
