/*
 * Takes words from a file into the vocabulary in three steps: read the file into table_, plan the
 * import from the columns' roles into plan_, and apply that plan. ImportFile drives the first two
 * and then waits in the modal window, where a change of the header tick or of a role alters table_
 * and plans afresh. state_ says which step runs and so which clicks count; Cancel during work only
 * sets cancelAsked_, and the step's own caller then closes the window. The unstorable list reads
 * straight from plan_, so it must be detached before plan_ is emptied.
 */
#include "vocabulary/ImportU.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTreeView>
#include <algorithm>

#include "engine/VocEngine.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/Text.h"
#include "ui_ImportU.h"
#include "vocabulary/Collation.h"
#include "vocabulary/WorkProgress.h"

using Exchange::TColumnKind;
using Exchange::TColumnRole;
using Exchange::TUnstorable;
using Platform::ToQt;

TImportForm* ImportForm = nullptr;

namespace {

const char* const UnknownFormatMessage =
    "Tolvane imports words from KVTML (.kvtml), CSV (.csv), TSV (.tsv) and Anki's notes in "
    "plain text (.txt).";
const char* const NothingNewText =
    "Nothing new to import: every word and link of this file is in the vocabulary already.";
// Counted in QString's UTF-16 units, so a character outside the basic plane uses up two.
constexpr qsizetype ShownCharacters = 200;
// The role box's last item: a language the learner names.
constexpr int NewLanguageItem = -1;

// Names a role for both the preview's headings and the role box, so that the two read alike: a
// Note column of "German" gives "German (note)". An ignored column's language is not shown.
QString RoleText(const TColumnRole& role) {
    switch (role.Kind) {
        case TColumnKind::Word:
            return role.Language;
        case TColumnKind::Pron:
            return role.Language + QStringLiteral(" (pronunciation)");
        case TColumnKind::Note:
            return role.Language + QStringLiteral(" (note)");
        case TColumnKind::Ignore:
            break;
    }
    return QStringLiteral("Ignore");
}

// A character as the list names it: itself where it can be drawn, and always its code point,
// which tells apart what looks alike (or nothing at all).
QString CharacterText(char32_t c) {
    const QString code = QString::fromStdString(Platform::CodePointText(c));
    // The range and surrogate tests leave out values that are no characters at all. Spaces and
    // format characters, such as the zero-width space U+200B, would look like an empty cell, so
    // they are given by code alone.
    const bool drawable = c <= 0x10FFFF && !QChar::isSurrogate(c) && QChar::isPrint(c) &&
                          !QChar::isSpace(c) && QChar::category(c) != QChar::Other_Format;
    return drawable ? QString::fromUcs4(&c, 1) + QStringLiteral("  ") + code : code;
}

}  // namespace

// Every field the vocabulary cannot store, however many: the list asks only for the rows it
// draws, so a whole file in another script is listed at once.
class TUnstorableModel final : public QAbstractTableModel {
  public:
    using QAbstractTableModel::QAbstractTableModel;

    // The reset tells the view to drop its old indexes and ask for the row count again. It is
    // needed even when the pointer stays the same and only the vector's contents have changed.
    void SetFields(const std::vector<TUnstorable>* fields) {
        beginResetModel();
        fields_ = fields;
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        // A valid parent means a question about a cell's children, and a flat table has none.
        // Without a vector the list is simply empty.
        return parent.isValid() || !fields_ ? 0 : static_cast<int>(fields_->size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 4;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // A reason wider than its column is read whole in its tooltip.
        if (!fields_ || !index.isValid() ||
            (role != Qt::DisplayRole && (role != Qt::ToolTipRole || index.column() != 3)))
            return {};
        const TUnstorable& field = (*fields_)[static_cast<std::size_t>(index.row())];
        switch (index.column()) {
            case 0:
                return QString::number(field.Row);
            case 1:
                return QString::number(field.Line);
            case 2:
                return QString::number(field.Column);
            default:
                // A field left out for a single character shows that character; any other reason
                // comes as text from Exchange.
                return field.Why == Exchange::TLeftOut::Character
                           ? CharacterText(field.Character)
                           : QString::fromStdString(Exchange::LeftOutReason(field));
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        static const char* const titles[] = {"Row", "Line", "Column", "Character or reason"};
        return section >= 0 && section < 4 ? QString::fromLatin1(titles[section]) : QVariant();
    }

  private:
    // Borrowed from the form, which must keep the vector alive while it is set; null stands for no
    // rows.
    const std::vector<TUnstorable>* fields_ = nullptr;
};

TImportForm::TImportForm() : ui_(std::make_unique<Ui::TImportForm>()) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    ui_->setupUi(this);
    // The form is the model's parent, so Qt deletes it with the form.
    unstorable_ = new TUnstorableModel(this);
    ui_->UnstorableList->setModel(unstorable_);
    ui_->UnstorableList->header()->setSectionsMovable(false);
    for (int column = 0; column < 3; ++column)
        ui_->UnstorableList->header()->resizeSection(column, 60);
    ui_->Preview->horizontalHeader()->setDefaultSectionSize(130);
    ui_->Preview->verticalHeader()->setDefaultSectionSize(22);

    // clicked comes only from the learner, so ShowTable can set the tick to match the table
    // without setting off another plan.
    Platform::Connect(ui_->HeaderCheck, &QCheckBox::clicked, this, &TImportForm::HeaderCheckClick);
    // Unlike the other boxes' signals, this one also follows changes made in code: PreviewClick
    // relies on that to have ColumnBoxChange run.
    Platform::Connect(ui_->ColumnBox, &QComboBox::currentIndexChanged, this,
                      &TImportForm::ColumnBoxChange);
    // activated comes only from the learner's choice, so refilling the box never assigns a role.
    // It also comes when the current item is picked again, which lets "New language..." be chosen
    // twice running.
    Platform::Connect(ui_->RoleBox, &QComboBox::activated, this, &TImportForm::RoleBoxChange);
    Platform::Connect(ui_->Preview, &QTableWidget::currentCellChanged, this,
                      &TImportForm::PreviewClick);
    Platform::Connect(ui_->ImportBtn, &QPushButton::clicked, this, &TImportForm::ImportBtnClick);
    Platform::Connect(ui_->CancelBtn, &QPushButton::clicked, this, &TImportForm::CancelBtnClick);
    CenterOnScreen();
}

// Defined here because deleting ui_ needs the complete Ui::TImportForm from ui_ImportU.h.
TImportForm::~TImportForm() = default;

// ---- Opening ----

bool TImportForm::ChooseAndImport() {
    Platform::OpenFileRequest request;
    request.title = "Import words";
    request.filter = Exchange::ImportFilter;
    std::string path;
    // False covers a dismissed chooser as well as a file from which nothing was imported, as
    // ImportFile returns the same.
    if (!Platform::dialogs().OpenFileName(request, path)) return false;
    return ImportFile(path);
}

bool TImportForm::ImportFile(const std::string& path) {
    const std::optional<Exchange::TFormat> format = Exchange::FormatOfFile(path);
    if (!format) {
        Platform::ShowMessage(UnknownFormatMessage);
        return false;
    }
    path_ = path;
    format_ = *format;
    // Set to true only by a completed ImportBtnClick, so the value returned at the end tells
    // whether the vocabulary took the words.
    imported_ = false;
    PrepareControls();
    // The file is read and planned before the window waits for the learner; a long file shows
    // the window at once, with its progress and Cancel.
    if (ReadChosenFile()) {
        ShowTable();
        // A plan that was cancelled or failed skips the modal wait and goes straight to the
        // tidying below.
        if (Replan()) ShowModal();
    }
    // The window may be up without ShowModal, because the progress callback of ReadChosenFile
    // shows it for a long file. The modality set there is taken back as well.
    if (isVisible()) hide();
    setWindowModality(Qt::NonModal);
    Forget();
    return imported_;
}

void TImportForm::PrepareControls() {
    state_ = TState::Idle;
    // Cleared once for each file, not before each step, so a Cancel pressed during one step still
    // counts in the next.
    cancelAsked_ = false;
    planned_ = false;
    namedLanguages_.clear();
    // A native name, shown as the system gives it; it never reaches the vocabulary.
    ui_->FileNameLab->setText(QFile::decodeName(QByteArray::fromStdString(path_)));
    ui_->FileNameLab->setToolTip(ui_->FileNameLab->text());
    ui_->ProgressBar->setValue(0);
    ui_->ImportBtn->setEnabled(false);
    // ShowPlan may have left "Import the rest" on the button for an earlier file.
    ui_->ImportBtn->setText(QStringLiteral("&Import"));
    ui_->HeaderCheck->setEnabled(false);
    ui_->ColumnBox->setEnabled(false);
    ui_->RoleBox->setEnabled(false);
    ui_->CountsLab->setText(path_.empty() ? QString() : QStringLiteral("Reading the file..."));
    ui_->RefusalLab->clear();
}

// When the window comes up during reading, Import is still disabled and Cancel takes the focus;
// once a plan is ready the focus goes to Import.
void TImportForm::FormShow() {
    (state_ == TState::Ready ? ui_->ImportBtn : ui_->CancelBtn)->setFocus();
}

bool TImportForm::FormCloseQuery() {
    // Closing while work runs asks it to stop; the window goes once it has.
    if (Busy()) {
        cancelAsked_ = true;
        return false;
    }
    state_ = TState::Idle;
    return true;
}

// Idle is set first because FormCloseQuery refuses to close while Busy() holds. Closing ends the
// wait in ImportFile, which then clears the data.
void TImportForm::Leave() {
    state_ = TState::Idle;
    if (isVisible()) CloseWindow();
}

// The model is detached before plan_ is emptied, since its pointer leads to plan_.Unstorable. The
// preview's items belong to the table widget, and clear() deletes them.
void TImportForm::Forget() {
    // A large file's rows are not kept while the window is hidden.
    unstorable_->SetFields(nullptr);
    ui_->Preview->clear();
    ui_->Preview->setRowCount(0);
    ui_->Preview->setColumnCount(0);
    table_ = {};
    plan_ = {};
    planned_ = false;
    path_.clear();
    state_ = TState::Idle;
}

// Fills table_ and returns true only when the whole file was read. A cancelled reading returns
// false without a message, while a failed one shows the error if there is a text for it.
bool TImportForm::ReadChosenFile() {
    state_ = TState::Reading;
    std::string error;
    Exchange::TOutcome outcome = Exchange::TOutcome::Failed;
    try {
        TWorkProgress progress(ui_->ProgressBar, cancelAsked_);
        // Given a name so that the lambda below can refer to it; it lives until the end of the try
        // block and so outlasts the ReadTable call.
        const Exchange::TProgress shown = progress.Callback();
        outcome = Exchange::ReadTable(path_, format_, table_, error,
                                      [this, &shown](std::int64_t done, std::int64_t total) {
                                          // Only a long file reports its progress: the window comes
                                          // up for it.
                                          if (!isVisible()) {
                                              // The modality has to be set before show(), as Qt
                                              // does not apply a change to a window already
                                              // visible. show() returns at once, where a modal
                                              // wait would hold up the reading that called this.
                                              setWindowModality(Qt::ApplicationModal);
                                              show();
                                          }
                                          return shown(done, total);
                                      });
    } catch (...) {
        state_ = TState::Idle;
        throw;
    }
    state_ = TState::Idle;
    if (outcome == Exchange::TOutcome::Failed && !error.empty()) Platform::ShowMessage(error);
    return outcome == Exchange::TOutcome::Done;
}

// ---- The table and its columns ----

void TImportForm::ShowTable() {
    // Only CSV and TSV leave open whether the first row is a header; for the other formats the box
    // merely shows what was read.
    const bool headerOptional =
        format_ == Exchange::TFormat::Csv || format_ == Exchange::TFormat::Tsv;
    ui_->HeaderCheck->setEnabled(headerOptional);
    ui_->HeaderCheck->setChecked(!table_.Header.empty());
    // Every column gets a role, a default one where the reader gave none, so FillPreview,
    // ShowRoleOfColumn and SetRole can index Roles by column.
    if (static_cast<int>(table_.Roles.size()) < table_.Columns())
        table_.Roles.resize(static_cast<std::size_t>(table_.Columns()));
    // The order matters at the end: ShowRoleOfColumn looks up the column chosen in the column box
    // among the options that FillRoleBox has just made.
    FillPreview();
    FillColumnBox();
    FillRoleBox();
    ShowRoleOfColumn();
    ui_->ColumnBox->setEnabled(table_.Columns() > 0);
    ui_->RoleBox->setEnabled(table_.Columns() > 0);
}

// Columns count from 0 in the code and from 1 on the screen: column 2 with the heading "Deutsch"
// reads "Column 3: Deutsch", and without a heading just "Column 3".
QString TImportForm::ColumnTitle(int column) const {
    QString title = QStringLiteral("Column %1").arg(column + 1);
    if (static_cast<std::size_t>(column) < table_.Header.size() &&
        !table_.Header[static_cast<std::size_t>(column)].isEmpty())
        title += QStringLiteral(": ") + table_.Header[static_cast<std::size_t>(column)];
    return title;
}

void TImportForm::FillPreview() {
    // A file of thousands of columns shows its first ones; the column box reaches every one.
    const int columns = std::min(table_.Columns(), PreviewColumns);
    const int rows = static_cast<int>(std::min<std::size_t>(PreviewRows, table_.Rows.size()));
    // Clearing and resizing can move the current cell, which would run PreviewClick and shift the
    // column box while the table is half filled.
    const QSignalBlocker quiet(ui_->Preview);
    ui_->Preview->clear();
    ui_->Preview->setColumnCount(columns);
    ui_->Preview->setRowCount(rows);
    QStringList titles;
    for (int c = 0; c < columns; ++c)
        titles << QStringLiteral("%1: %2").arg(c + 1).arg(
            RoleText(table_.Roles[static_cast<std::size_t>(c)]));
    ui_->Preview->setHorizontalHeaderLabels(titles);
    for (int r = 0; r < rows; ++r) {
        const auto& row = table_.Rows[static_cast<std::size_t>(r)];
        // A row may be shorter than the widest one; its missing cells stay without an item.
        for (int c = 0; c < columns && static_cast<std::size_t>(c) < row.size(); ++c) {
            // A cell shows the start of a long text: measuring all of it would hold the window.
            const QString& text = row[static_cast<std::size_t>(c)];
            qsizetype shown = std::min(text.size(), ShownCharacters);
            // Cutting between the two halves of a surrogate pair would leave a broken character.
            // For a text of 250 units whose unit 199 is a high surrogate, 199 units are shown
            // instead of 200, then the ellipsis.
            if (shown < text.size() && text[shown - 1].isHighSurrogate()) --shown;
            auto* cell =
                new QTableWidgetItem(shown < text.size() ? text.left(shown) + QChar(0x2026) : text);
            cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            ui_->Preview->setItem(r, c, cell);
        }
    }
    // Wide enough for the roles and the words, yet a long note leaves space for the others.
    ui_->Preview->resizeColumnsToContents();
    // A column measured at 45 pixels becomes 80 wide, and one measured at 640 becomes 200.
    for (int c = 0; c < columns; ++c)
        ui_->Preview->setColumnWidth(c, std::clamp(ui_->Preview->columnWidth(c), 80, 200));
}

void TImportForm::FillColumnBox() {
    // The chosen column survives the refill where it can: index 4 in a table now of 3 columns
    // becomes 2. A box without a choice starts at 0, and a table without columns ends at -1.
    const int chosen = std::max(0, ui_->ColumnBox->currentIndex());
    const QSignalBlocker quiet(ui_->ColumnBox);
    ui_->ColumnBox->clear();
    for (int c = 0; c < table_.Columns(); ++c) ui_->ColumnBox->addItem(ColumnTitle(c));
    ui_->ColumnBox->setCurrentIndex(std::min(chosen, ui_->ColumnBox->count() - 1));
}

void TImportForm::FillRoleBox() {
    // The languages of the set, then those the file or the learner named that it lacks.
    std::vector<std::string> inSet;
    for (int slot = 1; slot <= VocEngine::TLangSet::Slots; ++slot) {
        std::string name = VocEngine::LangSet.Name(slot);
        if (!name.empty()) inSet.push_back(std::move(name));
    }
    Collation::Sort(inSet);
    QStringList languages;
    for (const std::string& name : inSet)
        if (!languages.contains(ToQt(name))) languages << ToQt(name);
    // A language that only the file names is offered as long as some column has it. The learner's
    // own names are kept in namedLanguages_, so they stay on offer even after their column gets
    // another role.
    for (const TColumnRole& role : table_.Roles)
        if (role.Kind != TColumnKind::Ignore && !languages.contains(role.Language))
            languages << role.Language;
    for (const QString& name : namedLanguages_)
        if (!languages.contains(name)) languages << name;

    // Option i is item i of the box and also its stored number, with "Ignore" at 0 and three
    // options for each language after it. Two languages give 1 + 2 * 3 = 7 options, numbered 0 to
    // 6, and "New language..." follows as the eighth item with the number -1.
    roleOptions_.clear();
    roleOptions_.push_back({});
    for (const QString& language : languages)
        for (const TColumnKind kind : {TColumnKind::Word, TColumnKind::Pron, TColumnKind::Note})
            roleOptions_.push_back({kind, language});
    const QSignalBlocker quiet(ui_->RoleBox);
    ui_->RoleBox->clear();
    for (std::size_t i = 0; i < roleOptions_.size(); ++i)
        ui_->RoleBox->addItem(RoleText(roleOptions_[i]), static_cast<int>(i));
    ui_->RoleBox->addItem(QStringLiteral("New language..."), NewLanguageItem);
}

// Gives -1 when nothing is chosen or the index lies beyond the table; callers test for it before
// indexing Roles.
int TImportForm::ChosenColumn() const {
    const int column = ui_->ColumnBox->currentIndex();
    return column >= 0 && column < table_.Columns() ? column : -1;
}

void TImportForm::ShowRoleOfColumn() {
    const int column = ChosenColumn();
    if (column < 0) return;
    const TColumnRole& role = table_.Roles[static_cast<std::size_t>(column)];
    const auto option = std::find(roleOptions_.begin(), roleOptions_.end(), role);
    const QSignalBlocker quiet(ui_->RoleBox);
    // Options and items share their order, so the distance from the start is the item's index. A
    // role that matches no option shows as "Ignore".
    ui_->RoleBox->setCurrentIndex(
        option == roleOptions_.end() ? 0 : static_cast<int>(option - roleOptions_.begin()));
}

void TImportForm::HeaderCheckClick() {
    if (state_ != TState::Ready) return;
    // This moves the first row between heading and data, so titles, preview and counts are all out
    // of date and everything is shown and planned again.
    Exchange::SetFirstRowIsHeader(table_, ui_->HeaderCheck->isChecked());
    ShowTable();
    if (!Replan()) Leave();
}

void TImportForm::ColumnBoxChange() {
    const int column = ChosenColumn();
    if (column < 0) return;
    ShowRoleOfColumn();
    // The preview follows, so that the learner sees the column being mapped.
    const QSignalBlocker quiet(ui_->Preview);
    if (ui_->Preview->rowCount() > 0) ui_->Preview->setCurrentCell(0, column);
    ui_->Preview->selectColumn(column);
}

// Runs for moves by keyboard as well as by mouse. Setting the box's index leads on to
// ColumnBoxChange, which shows the role; when the box already has that column there is nothing to
// do.
void TImportForm::PreviewClick() {
    const int column = ui_->Preview->currentColumn();
    if (column >= 0 && column < ui_->ColumnBox->count() && column != ui_->ColumnBox->currentIndex())
        ui_->ColumnBox->setCurrentIndex(column);
}

// False means that the dialog was dismissed or the name was blank, and no role has changed.
// Otherwise the chosen column becomes the words of the new language; its pronunciation and note
// roles can then be picked from the box.
bool TImportForm::NameNewLanguage() {
    std::string name;
    if (!Platform::dialogs().InputQuery("New language", "Name of the language:", name))
        return false;
    const QString language = ToQt(Platform::Trim(name));
    if (language.isEmpty()) return false;
    // Naming the same language again only assigns it, without a second entry.
    if (std::find(namedLanguages_.begin(), namedLanguages_.end(), language) ==
        namedLanguages_.end())
        namedLanguages_.push_back(language);
    SetRole(ChosenColumn(), {TColumnKind::Word, language});
    return true;
}

void TImportForm::RoleBoxChange() {
    const int column = ChosenColumn();
    if (state_ != TState::Ready || column < 0) return;
    const int option = ui_->RoleBox->currentData().toInt();
    if (option == NewLanguageItem) {
        // The box still stands on "New language...", so it is set back to the role the column
        // really has.
        if (!NameNewLanguage()) ShowRoleOfColumn();
        return;
    }
    if (option < 0 || static_cast<std::size_t>(option) >= roleOptions_.size()) return;
    SetRole(column, roleOptions_[static_cast<std::size_t>(option)]);
}

void TImportForm::SetRole(int column, const TColumnRole& role) {
    if (column < 0) return;
    // The role may be a reference into roleOptions_, which FillRoleBox clears and rebuilds. It is
    // therefore copied into the table first and not used after that.
    table_.Roles[static_cast<std::size_t>(column)] = role;
    FillPreview();
    FillRoleBox();
    ShowRoleOfColumn();
    if (!Replan()) Leave();
}

// ---- The plan ----

bool TImportForm::Replan() {
    // The old plan stops counting before plan_ is overwritten, so ImportBtnClick cannot apply a
    // half-made one. Only a plan that ran to its end sets planned_ again; otherwise the result is
    // false and the caller gives up the window.
    planned_ = false;
    ui_->ImportBtn->setEnabled(false);
    state_ = TState::Working;
    Exchange::TOutcome outcome = Exchange::TOutcome::Failed;
    try {
        TWorkProgress progress(ui_->ProgressBar, cancelAsked_);
        outcome = Exchange::PlanImport(table_, plan_, progress.Callback());
    } catch (...) {
        state_ = TState::Idle;
        throw;
    }
    if (outcome != Exchange::TOutcome::Done) {
        state_ = TState::Idle;
        return false;
    }
    state_ = TState::Ready;
    planned_ = true;
    ShowPlan();
    return true;
}

void TImportForm::ShowPlan() {
    QString languages = QString::number(plan_.NewLanguages.size());
    if (!plan_.NewLanguages.empty()) {
        QStringList names;
        for (const QString& name : plan_.NewLanguages) names << name;
        // Two new languages read, for example, "2 (Czech, Latin)"; none reads "0".
        languages += QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    ui_->CountsLab->setText(
        QStringLiteral("New words: %1, new links: %2, new languages: %3, rows refused: %4")
            .arg(plan_.NewWords)
            .arg(plan_.NewLinks)
            .arg(languages)
            .arg(plan_.RowsRefused));
    // The address is the same for every plan; the call is needed for the model reset, which makes
    // the view read the new rows.
    unstorable_->SetFields(&plan_.Unstorable);
    // New links between known words, or a new language by itself, are enough to make an import
    // worthwhile.
    const bool somethingNew =
        plan_.NewWords > 0 || plan_.NewLinks > 0 || !plan_.NewLanguages.empty();
    // One line has room for one message, so the weightiest wins: a refusal of the whole import,
    // then nothing new, then the number of fields left out.
    if (!plan_.Refusal.empty())
        ui_->RefusalLab->setText(ToQt(plan_.Refusal));
    else if (!somethingNew)
        ui_->RefusalLab->setText(QString::fromLatin1(NothingNewText));
    else if (plan_.Unstorable.size() == 1)
        ui_->RefusalLab->setText(
            QStringLiteral("The field below is left out if you import the rest."));
    else if (!plan_.Unstorable.empty())
        ui_->RefusalLab->setText(
            QStringLiteral("%1 fields below are left out if you import the rest.")
                .arg(plan_.Unstorable.size()));
    else
        ui_->RefusalLab->clear();
    ui_->ImportBtn->setText(plan_.Unstorable.empty() ? QStringLiteral("&Import")
                                                     : QStringLiteral("&Import the rest"));
    // Fields that cannot be stored do not block the import; they only change the button's text to
    // say that the rest is taken.
    ui_->ImportBtn->setEnabled(plan_.Refusal.empty() && somethingNew);
}

// ---- Importing ----

void TImportForm::ImportBtnClick() {
    if (state_ != TState::Ready || !planned_ || !plan_.Refusal.empty()) return;
    ui_->ImportBtn->setEnabled(false);
    state_ = TState::Working;
    std::string error;
    Exchange::TOutcome outcome = Exchange::TOutcome::Failed;
    try {
        TWorkProgress progress(ui_->ProgressBar, cancelAsked_);
        outcome = Exchange::ApplyImport(table_, plan_, error, progress.Callback());
    } catch (...) {
        // Leaves the working state and closes the window before the exception goes on, so that it
        // is not left waiting for work that has ended.
        Leave();
        throw;
    }
    switch (outcome) {
        case Exchange::TOutcome::Done:
            // Noted before Leave, since ImportFile returns this value once the window has closed.
            // The counts in the message are the plan's, which Forget clears only after that.
            imported_ = true;
            state_ = TState::Finished;
            Platform::ShowMessage("Imported " + std::to_string(plan_.NewWords) + " new words and " +
                                  std::to_string(plan_.NewLinks) + " new links.");
            Leave();
            break;
        case Exchange::TOutcome::Cancelled:
            Leave();
            break;
        case Exchange::TOutcome::Failed:
            // Nothing changed: the learner may try again or leave.
            if (!error.empty()) Platform::ShowMessage(error);
            // table_, plan_ and planned_ are untouched here, so another click applies the same
            // plan without reading or planning again.
            state_ = TState::Ready;
            ui_->ImportBtn->setEnabled(true);
            break;
    }
}

// During work this only leaves the request; the running step ends with its outcome, and the method
// that started it closes or hides the window. Closing here would pull the window away from under
// that step.
void TImportForm::CancelBtnClick() {
    if (Busy()) {
        cancelAsked_ = true;
        return;
    }
    Leave();
}
