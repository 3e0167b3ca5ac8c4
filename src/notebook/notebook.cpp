/*
 * Moves one text between "notebook.txt" and the memo. Showing the window reads the file and
 * records that version as the sync base; closing it writes the memo back, so OK and Esc merely ask
 * to close and FormCloseQuery does the saving. MergeCopy works on the files alone and declines
 * while the window is visible, since the next close would write the memo over its result.
 */
#include "notebook/notebook.h"

#include <QPushButton>
#include <optional>
#include <stdexcept>

#include "exchange/SyncMerge.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Guard.h"
#include "platform/SyncState.h"
#include "tasks/TaskStore.h"
#include "ui_notebook.h"

TNotebookForm* NotebookForm = nullptr;

TNotebookForm::TNotebookForm() : ui_(std::make_unique<Ui::TNotebookForm>()) {
    ui_->setupUi(this);
    KeepOpenOnEscape();
    SetDesignFonts();
    Platform::OnKey(ui_->NoteMemo, Qt::Key_Escape, Qt::WidgetShortcut, [this] { OKBtnClick(); });
    Platform::Connect(ui_->OKBtn, &QPushButton::clicked, this, &TNotebookForm::OKBtnClick);
    Platform::Connect(ui_->SaveAsBtn, &QPushButton::clicked, this, &TNotebookForm::SaveAsBtnClick);

    // The place when not maximized; the form holds the size.
    setGeometry(QRect(QPoint(256, 117), size()));
    setWindowState(Qt::WindowMaximized);
}

TNotebookForm::~TNotebookForm() = default;

// Designer's fonts have point sizes only; the design's are pixel sizes.
void TNotebookForm::SetDesignFonts() {
    QFont designFont = font();
    designFont.setPixelSize(13);
    setFont(designFont);
    QFont fixed(QStringLiteral("DejaVu Sans Mono"));
    // The style hint lets Qt pick another fixed-width font where the named one is not installed.
    fixed.setStyleHint(QFont::Monospace);
    fixed.setPixelSize(13);
    ui_->NoteMemo->setFont(fixed);
}

std::string TNotebookForm::NoteFileName() { return Dovaziva::ProgramDir + "notebook.txt"; }

// The piece after the last line end is kept even when empty: "a\r\nb\n" gives "a", "b" and "",
// which NoteText joins again as "a\r\nb\r\n". An empty file gives no lines.
std::vector<std::string> TNotebookForm::LinesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    if (bytes.empty()) return lines;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            lines.push_back(std::move(line));
            // A moved-from string has no promised content, so it is emptied before the next line
            // is collected.
            line.clear();
        } else {
            line += c;
        }
    }
    lines.push_back(std::move(line));
    return lines;
}

// The line end goes before each line but the first. A file that used lone LFs is therefore written
// back with CR LF at the next close.
std::string TNotebookForm::NoteText() const {
    std::string text;
    bool first = true;
    for (const std::string& line : ui_->NoteMemo->Lines()) {
        if (!first) text += "\r\n";
        text += line;
        first = false;
    }
    return text;
}

void TNotebookForm::WriteNotes(const std::string& path, const std::string& bytes) {
    std::string error;
    if (!Platform::ReplaceFile(path, bytes, &error, Platform::TOldVersion::ChosenFile))
        throw std::runtime_error(error);
}

void TNotebookForm::FormShow() {
    // The layout comes first because ReadNotes may throw; the buttons are in place by then.
    FormResize();
    ReadNotes();
}

void TNotebookForm::ReadNotes() {
    std::string bytes, error;
    // A missing file (as at the first opening) is reported; the memo keeps what it holds.
    if (!Platform::ReadWholeFile(NoteFileName(), bytes, &error)) throw std::runtime_error(error);
    ui_->NoteMemo->SetLines(LinesOf(bytes));
    // Reached only after a successful read, so the base is a version the memo has really shown;
    // MergeCopy later measures both sides against it.
    Platform::KeepSyncBase(NoteFileName());
}

bool TNotebookForm::MergeCopy(const std::string& copy) {
    if (NotebookForm && NotebookForm->isVisible()) return false;
    // Notes, not a vocabulary: a copy past this is no learner's notebook.
    constexpr std::int64_t LargestNotes = std::int64_t{64} << 20;
    const std::optional<std::int64_t> size = Platform::RegularFileSize(copy);
    std::string theirs, ours, base;
    // The size is tested before the contents are read, so a copy over 64 MiB (67,108,864 bytes) is
    // not loaded into memory.
    if (!size || *size > LargestNotes || !Platform::PlainFileOrNothing(copy) ||
        !Platform::ReadWholeFile(copy, theirs) || !Platform::ReadWholeFile(NoteFileName(), ours))
        return false;
    Platform::ReadSyncBase(NoteFileName(), base);
    const SyncMerge::TTextMerge merged = SyncMerge::MergeText(base, ours, theirs);
    // The copy brings nothing new: it counts as merged, and the file is not rewritten.
    if (merged.Text == ours) return true;
    std::string error;
    if (!Platform::ReplaceFile(NoteFileName(), merged.Text, &error)) {
        Platform::ReportError(error);
        return false;
    }
    return true;
}

void TNotebookForm::FormResize() {
    // The buttons keep to the right end of the panel, measured on the outer width.
    const int outerWidth = frameGeometry().width();
    // With an outer width of 800 and buttons 75 and 90 wide, OK stands at 715 and "save as" at
    // 621. It ends at 711, which leaves the gap of 4 that is the difference between 14 and 10.
    ui_->OKBtn->move(outerWidth - ui_->OKBtn->width() - 10, ui_->OKBtn->y());
    ui_->SaveAsBtn->move(outerWidth - ui_->OKBtn->width() - ui_->SaveAsBtn->width() - 14,
                         ui_->SaveAsBtn->y());
}

bool TNotebookForm::NotesAdmitted() const {
    return Platform::AdmitText(ui_->NoteMemo->Text(), Platform::TextKind::Plain);
}

void TNotebookForm::OKBtnClick() { CloseWindow(); }

bool TNotebookForm::FormCloseQuery() {
    // A note that cannot be written as it stands is not written at all, and stays open.
    if (!NotesAdmitted()) return false;
    std::string error;
    // Runs at each close, changed text or not. A failed write returns false, so the window stays
    // open with the text still in the memo.
    if (!Platform::ReplaceFile(NoteFileName(), NoteText(), &error)) {
        Platform::ReportError(error);
        return false;
    }
    return true;
}

void TNotebookForm::SaveAsBtnClick() {
    if (!NotesAdmitted()) return;
    Platform::SaveFileRequest request;
    request.title = "Save notes as...";
    // The filter affects the choice of name only: an HTML file gets the same plain text, without
    // markup.
    request.filter = "Text file|*.txt|HTML file|*.html|All files|*.*";
    request.defaultExt = "txt";
    request.confirmOverwrite = false;
    std::string fileName;
    if (!Platform::dialogs().SaveFileName(request, fileName)) return;
    WriteNotes(fileName, NoteText());
}
