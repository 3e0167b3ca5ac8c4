#include "notebook/notebook.h"

#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <stdexcept>

#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Guard.h"
#include "tasks/TaskStore.h"

TNotebookForm* NotebookForm = nullptr;

TNotebookForm::TNotebookForm() {
    setObjectName(QStringLiteral("NotebookForm"));
    setWindowTitle(QStringLiteral("Notebook"));
    QFont designFont = font();
    designFont.setPixelSize(13);
    setFont(designFont);

    NoteMemo = new Platform::TMemo(this);
    NoteMemo->setObjectName(QStringLiteral("NoteMemo"));
    QFont fixed(QStringLiteral("DejaVu Sans Mono"));
    fixed.setStyleHint(QFont::Monospace);
    fixed.setPixelSize(13);
    NoteMemo->setFont(fixed);
    NoteMemo->setFrameStyle(QFrame::Box | QFrame::Plain);
    NoteMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    NoteMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A long note must stay reachable: the vertical bar appears when the text outgrows the memo.
    NoteMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    NoteMemo->setTabChangesFocus(true);
    Platform::OnKey(NoteMemo, Qt::Key_Escape, Qt::WidgetShortcut, [this] { OKBtnClick(); });

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(2);
    Panel1->setFixedHeight(25);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(NoteMemo, 1);
    layout->addWidget(Panel1);

    OKBtn = new QPushButton(QStringLiteral("OK"), Panel1);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    Platform::Place(OKBtn, 608, 3, 75, 19);
    SaveAsBtn = new QPushButton(QStringLiteral("save as>>"), Panel1);
    SaveAsBtn->setObjectName(QStringLiteral("SaveAsBtn"));
    Platform::Place(SaveAsBtn, 528, 3, 75, 19);
    connect(OKBtn, &QPushButton::clicked, this, Platform::Guarded([this] { OKBtnClick(); }));
    connect(SaveAsBtn, &QPushButton::clicked, this,
            Platform::Guarded([this] { SaveAsBtnClick(); }));

    setTabOrder(NoteMemo, OKBtn);
    setTabOrder(OKBtn, SaveAsBtn);

    setGeometry(256, 117, 696, 480);
    setWindowState(Qt::WindowMaximized);
}

TNotebookForm::~TNotebookForm() = default;

std::string TNotebookForm::NoteFileName() { return Dovaziva::ProgramDir + "notebook.txt"; }

std::vector<std::string> TNotebookForm::LinesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    if (bytes.empty()) return lines;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            lines.push_back(std::move(line));
            line.clear();
        } else {
            line += c;
        }
    }
    lines.push_back(std::move(line));
    return lines;
}

std::string TNotebookForm::NoteText() const {
    std::string text;
    bool first = true;
    for (const std::string& line : NoteMemo->Lines()) {
        if (!first) text += "\r\n";
        text += line;
        first = false;
    }
    return text;
}

void TNotebookForm::WriteNotes(const std::string& path, const std::string& bytes) {
    std::string error;
    if (!Platform::ReplaceFile(path, bytes, &error)) throw std::runtime_error(error);
}

void TNotebookForm::FormShow() {
    FormResize();
    std::string bytes, error;
    // A missing file (as at the first opening) is reported; the memo keeps what it holds.
    if (!Platform::ReadWholeFile(NoteFileName(), bytes, &error)) throw std::runtime_error(error);
    NoteMemo->SetLines(LinesOf(bytes));
}

void TNotebookForm::FormResize() {
    // The buttons keep to the right end of the panel, measured on the outer width.
    const int outerWidth = frameGeometry().width();
    OKBtn->move(outerWidth - OKBtn->width() - 10, OKBtn->y());
    SaveAsBtn->move(outerWidth - OKBtn->width() - SaveAsBtn->width() - 14, SaveAsBtn->y());
}

bool TNotebookForm::NotesAdmitted() const {
    return Platform::AdmitText(NoteMemo->Text(), Platform::TextKind::Plain);
}

void TNotebookForm::OKBtnClick() {
    // A note that cannot be written as it stands is not written at all, and stays open.
    if (!NotesAdmitted()) return;
    WriteNotes(NoteFileName(), NoteText());
    CloseWindow();
}

void TNotebookForm::SaveAsBtnClick() {
    if (!NotesAdmitted()) return;
    Platform::SaveFileRequest request;
    request.title = "Save notes as...";
    request.filter = "Text file|*.txt|HTML file|*.html|All files|*.*";
    request.defaultExt = "txt";
    request.confirmOverwrite = false;
    std::string fileName;
    if (!Platform::dialogs().SaveFileName(request, fileName)) return;
    WriteNotes(fileName, NoteText());
}
