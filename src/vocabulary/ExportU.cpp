/*
 * Lets the learner choose a format and languages, then hands the export to Exchange::ExportToFile.
 * Each showing resets the work flags and refills the language list; the Export button then gathers
 * options, asks for a path and runs the work, with the outcome deciding whether the window closes.
 * busy_ and cancelAsked_ tie the handlers together: while busy_ is set, Cancel and closing only
 * raise cancelAsked_, which the progress object is given. The format box's index serves both as
 * the position in the export filter and as the Exchange::TFormat value, so those two orders must
 * agree.
 */
#include "vocabulary/ExportU.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>

#include "engine/VocEngine.h"
#include "exchange/Exchange.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Guard.h"
#include "platform/LearnerFiles.h"
#include "platform/QtDialogs.h"
#include "ui_ExportU.h"
#include "vocabulary/Collation.h"
#include "vocabulary/WorkProgress.h"

using Platform::FromQt;
using Platform::ToQt;

TExportForm* ExportForm = nullptr;

namespace {

const char* const NoLanguageTicked = "Tick the languages to export, or choose \"All languages\".";
const char* const OwnFileMessage =
    "That is one of Tolvane's own files; choose another name for the exported words.";

// The export filter's pairs ("KVTML (KWordQuiz, Parley)|*.kvtml"), one per format in order.
std::vector<std::string> FilterPairs() {
    // With "A|*.a|B|*.b" the first round finds the bar at 1 and the next at 5 and keeps "A|*.a";
    // the second starts at 6, finds no further bar and takes the rest, "B|*.b". A tail without a
    // bar has no pattern and is dropped.
    std::vector<std::string> pairs;
    const std::string filter = Exchange::ExportFilter;
    std::size_t start = 0;
    while (start < filter.size()) {
        const std::size_t bar = filter.find('|', start);
        if (bar == std::string::npos) break;
        const std::size_t end = std::min(filter.find('|', bar + 1), filter.size());
        pairs.push_back(filter.substr(start, end - start));
        start = end + 1;
    }
    return pairs;
}

}  // namespace

TExportForm::TExportForm() : ui_(std::make_unique<Ui::TExportForm>()) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    ui_->setupUi(this);
    for (const std::string& pair : FilterPairs())
        ui_->FormatBox->addItem(ToQt(pair.substr(0, pair.find('|'))));
    ui_->FormatBox->setCurrentIndex(0);

    // toggled reports switching on as well as switching off, so this one connection serves both
    // choices.
    Platform::Connect(ui_->AllLangsRadio, &QRadioButton::toggled, this,
                      &TExportForm::ChosenLangsRadioClick);
    Platform::Connect(ui_->ExportBtn, &QPushButton::clicked, this, &TExportForm::ExportBtnClick);
    Platform::Connect(ui_->CancelBtn, &QPushButton::clicked, this, &TExportForm::CancelBtnClick);
    CenterOnScreen();
}

// Defined here, where ui_ExportU.h makes Ui::TExportForm complete; the unique_ptr in the header
// could not delete the forward-declared type.
TExportForm::~TExportForm() = default;

void TExportForm::FormShow() {
    busy_ = false;
    cancelAsked_ = false;
    ui_->ProgressBar->setValue(0);
    ui_->ExportBtn->setEnabled(true);
    FillLangList();
    // Called by hand because toggled fires only on a change, and the list's enabled state must
    // match the radio button from the start.
    ChosenLangsRadioClick();
    ui_->FormatBox->setFocus();
}

bool TExportForm::FormCloseQuery() {
    if (busy_) {
        cancelAsked_ = true;
        return false;
    }
    return true;
}

void TExportForm::FillLangList() {
    // The ticks of an earlier showing stay, for the languages still in the set.
    QSet<QString> ticked;
    // The ticks live only in the list items, so they have to be read before clear() destroys them.
    // They are matched by the shown text, not by slot or row, since both may shift between
    // showings.
    for (int i = 0; i < ui_->LangList->count(); ++i)
        if (ui_->LangList->item(i)->checkState() == Qt::Checked)
            ticked.insert(ui_->LangList->item(i)->text());
    std::vector<std::string> names;
    for (int slot = 1; slot <= VocEngine::TLangSet::Slots; ++slot) {
        std::string name = VocEngine::LangSet.Name(slot);
        // Empty slots are skipped, and a name held by two slots gets one line.
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(std::move(name));
    }
    Collation::Sort(names);
    ui_->LangList->clear();
    for (const std::string& name : names) {
        // The list given as parent owns the item; the next clear() deletes it.
        auto* item = new QListWidgetItem(ToQt(name), ui_->LangList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
    }
    if (ui_->LangList->count() > 0) ui_->LangList->setCurrentRow(0);
}

void TExportForm::ChosenLangsRadioClick() {
    ui_->LangList->setEnabled(ui_->ChosenLangsRadio->isChecked());
}

std::vector<std::string> TExportForm::TickedLanguages() const {
    std::vector<std::string> names;
    for (int i = 0; i < ui_->LangList->count(); ++i)
        if (ui_->LangList->item(i)->checkState() == Qt::Checked)
            names.push_back(FromQt(ui_->LangList->item(i)->text()));
    return names;
}

// Returns false with no path chosen when the dialog is dismissed. The format index must be valid
// here, as pairs.at throws otherwise; ExportBtnClick turns a negative one away first.
bool TExportForm::AskFileName(std::string& path) const {
    const auto format = static_cast<Exchange::TFormat>(ui_->FormatBox->currentIndex());
    const std::vector<std::string> pairs = FilterPairs();
    Platform::SaveFileRequest request;
    request.title = "Export words";
    // Only the chosen format's type: the format box decides what is written.
    request.filter = pairs.at(static_cast<std::size_t>(ui_->FormatBox->currentIndex()));
    request.defaultExt = Exchange::FormatExtension(format);
    request.confirmOverwrite = true;
    if (!Platform::dialogs().SaveFileName(request, path)) return false;
    path = Platform::WithDefaultExtension(path, request.defaultExt);
    return true;
}

void TExportForm::ExportBtnClick() {
    if (busy_ || ui_->FormatBox->currentIndex() < 0) return;
    Exchange::TExportOptions options;
    options.Format = static_cast<Exchange::TFormat>(ui_->FormatBox->currentIndex());
    if (ui_->ChosenLangsRadio->isChecked()) {
        // Languages stays empty when all languages are chosen, so an empty tick list must be
        // stopped here instead of being passed on looking like that choice.
        options.Languages = TickedLanguages();
        if (options.Languages.empty()) {
            Platform::ShowMessage(NoLanguageTicked);
            return;
        }
    }
    std::string path;
    if (!AskFileName(path)) return;
    // Tested after AskFileName has added the extension, so the name checked is the very one handed
    // to ExportToFile.
    if (LearnerFiles::OwnFileAt(path)) {
        Platform::ShowMessage(OwnFileMessage);
        return;
    }
    busy_ = true;
    cancelAsked_ = false;
    ui_->ExportBtn->setEnabled(false);
    std::string error;
    Exchange::TExportSummary summary;
    Exchange::TOutcome outcome = Exchange::TOutcome::Failed;
    try {
        TWorkProgress progress(ui_->ProgressBar, cancelAsked_);
        outcome = Exchange::ExportToFile(path, options, error, &summary, progress.Callback());
    } catch (...) {
        // The flags are restored before the exception goes on; with busy_ left set, the window
        // would refuse to close and Export would do nothing.
        busy_ = false;
        ui_->ExportBtn->setEnabled(true);
        throw;
    }
    // Cleared before the outcome is handled, because FormCloseQuery answers false while busy_ is
    // set and two of the branches close the window.
    busy_ = false;
    ui_->ExportBtn->setEnabled(true);
    switch (outcome) {
        case Exchange::TOutcome::Done:
            Platform::ShowMessage("Exported " + std::to_string(summary.Words) + " words of " +
                                  std::to_string(summary.Languages) + " languages.");
            CloseWindow();
            break;
        case Exchange::TOutcome::Cancelled:
            CloseWindow();
            break;
        // The window stays open with its choices, so the learner can try another name or format.
        case Exchange::TOutcome::Failed:
            if (!error.empty()) Platform::ShowMessage(error);
            break;
    }
}

void TExportForm::CancelBtnClick() {
    if (busy_) {
        cancelAsked_ = true;
        return;
    }
    CloseWindow();
}
