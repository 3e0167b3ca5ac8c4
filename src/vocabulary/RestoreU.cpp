/*
 * Lists the kept versions of the learner's files, puts the chosen one back on disk and reloads
 * what the program holds from it. FormShow fills files_ and the file box first, then versions_ and
 * its rows for the file chosen there. A row carries an index into versions_, so rows and vector
 * have to be replaced together. Vocabulary and task versions are counted while they are listed,
 * and one that cannot be counted keeps the button off. A restore asks first, replaces the file,
 * lets TakeIn reload it, refills both lists and then emits Restored.
 */
#include "vocabulary/RestoreU.h"

#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>
#include <map>
#include <utility>

#include "engine/Changes.h"
#include "engine/VocEngine.h"
#include "launcher/tolvane_setup.h"
#include "notebook/notebook.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Guard.h"
#include "tasks/Dovaziva.h"
#include "tasks/TaskStore.h"
#include "teacher/AnswerHistory.h"
#include "teacher/LearningOptions.h"
#include "teacher/Schedule.h"
#include "teacher/Teacher.h"
#include "ui_RestoreU.h"
#include "vocabulary/VocabularyU.h"

using namespace VocEngine;
using Platform::TBackup;
using Platform::ToQt;

TRestoreForm* RestoreForm = nullptr;

namespace {

// Both roles are stored on the TimeColumn cell of a row: its index in versions_, and whether the
// version could be read.
constexpr int VersionRole = Qt::UserRole;
constexpr int ReadableRole = Qt::UserRole + 1;
constexpr int TimeColumn = 0, SizeColumn = 1, CountColumn = 2;

// 1 MiB, the most asked for at a time, so memory use does not grow with the size of a version.
constexpr std::size_t PieceSize = std::size_t{1} << 20;
// The loader refuses a vocabulary file beyond this before reading it: no version that big can
// be taken in, so none is read to be counted either.
constexpr std::int64_t LargestVocabulary = std::int64_t{1} << 30;

const char* const NoBackupsLine = "No backups of this file yet.";
const char* const UnreadableText = "unreadable";

// QDateTime converts to local time here, so the learner sees the clock time of the save and not
// UTC.
std::string TimeText(std::int64_t secondsSince1970) {
    return QDateTime::fromSecsSinceEpoch(secondsSince1970)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        .toStdString();
}

// CountIn reads every kind except Vocabulary as a task file, so this test must keep the other
// kinds away from it.
bool HasCount(TRestoreForm::TKeptKind kind) {
    return kind == TRestoreForm::TKeptKind::Vocabulary || kind == TRestoreForm::TKeptKind::Tasks;
}

// The engine's own check of the header, on the first bytes of a file.
bool VocabularyHeader(std::string_view head) {
    // Parsed into a throwaway table, so the vocabulary in use is not touched.
    TVocabulary none;
    return ParseVocabulary(head, none);
}

// The words a vocabulary file holds as the loader reads it: every record byte begins a word,
// and no byte before the first record is one. Read a piece at a time, so that a large version
// is never held whole, and without touching the table in memory.
std::optional<std::int64_t> WordsIn(const std::string& path, std::int64_t size) {
    if (size > LargestVocabulary) return std::nullopt;
    constexpr std::size_t HeadSize = 16;
    std::string head;
    std::int64_t records = 0;
    bool foreign = false;
    const bool read = Platform::ReadFileInPieces(path, PieceSize, [&](std::string_view piece) {
        // The first 16 bytes are gathered across pieces, since a piece may be shorter than that.
        // The header is tested once, as soon as they are complete, so a file of another kind is
        // given up without reading the rest.
        if (head.size() < HeadSize) {
            head.append(piece.substr(0, HeadSize - head.size()));
            if (head.size() == HeadSize && !VocabularyHeader(head)) {
                foreign = true;
                return false;
            }
        }
        // The header bytes are counted over as well, which is harmless because no byte before the
        // first record has the value 1.
        records += std::count(piece.begin(), piece.end(), '\x01');
        return true;
    });
    // A file shorter than 16 bytes never reaches the test inside the callback, so the head is
    // tested again here, with however few bytes it has.
    if (!read || foreign || !VocabularyHeader(head)) return std::nullopt;
    return records;
}

// The whole task records a task file holds; a cut last one is no task.
std::optional<std::int64_t> TasksIn(const std::string& path) {
    std::int64_t bytes = 0;
    const bool read = Platform::ReadFileInPieces(path, PieceSize, [&bytes](std::string_view piece) {
        bytes += static_cast<std::int64_t>(piece.size());
        return true;
    });
    if (!read) return std::nullopt;
    // Integer division drops a cut last record: were Size 100, a file of 250 bytes would hold 2
    // tasks. An empty file gives 0, which is a count and not a failure.
    return bytes / static_cast<std::int64_t>(Dovaziva::TTask::Size);
}

// A version is read once per run: the list is filled again after every restore, and a large
// vocabulary's versions take a while to read. Known by its stamp, so a version changed on
// disk is read again.
struct TCounted {
    // An empty count is remembered too, so an unreadable version is not read again until its stamp
    // changes.
    Platform::FileStamp stamp;
    std::optional<std::int64_t> count;
};
// The map is built at the first call and lives until the program ends, so counts outlast a closing
// of the window.
std::map<std::string, TCounted>& CountedVersions() {
    static std::map<std::string, TCounted> counted;
    return counted;
}

// These are the three flags ReloadVocabulary clears; a new kind of unsaved change must be added in
// both places, or the learner is either not warned or warned for nothing.
bool VocabularyUnsaved() {
    return Teacher::ScoreChanged || VocabularyForm->HiddenChanged ||
           VocabularyForm->RefreshedChanged;
}

// The vocabulary file a voc.ini version names.
std::optional<std::string> VocabularyNamedIn(const std::string& vocIniPath) {
    std::string bytes;
    // One piece of the settings' full size is all that is needed, so the callback stops the
    // reading by returning false. That early stop still counts as a successful read.
    const bool read = Platform::ReadFileInPieces(vocIniPath, TVocSettings::Size,
                                                 [&bytes](std::string_view piece) {
                                                     bytes.assign(piece);
                                                     return false;
                                                 });
    TVocSettings settings;
    if (!read || !settings.Assign(bytes)) return std::nullopt;
    return settings.VocFileName();
}

// The restored table replaces the one in memory, changes and all.
void ReloadVocabulary() {
    // The flags go down only after the load, and the announcement comes last, so whoever answers
    // it finds the new table with nothing marked as unsaved.
    LoadVocabulary();
    Teacher::ScoreChanged = false;
    VocabularyForm->HiddenChanged = false;
    VocabularyForm->RefreshedChanged = false;
    AnnounceTableChange();
}

}  // namespace

// Only builds and connects the controls. files_ and versions_ stay empty until FormShow, because
// the names of the files depend on the settings at that moment.
TRestoreForm::TRestoreForm() : ui_(std::make_unique<Ui::TRestoreForm>()) {
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    ui_->setupUi(this);
    FileLab = ui_->FileLab;
    FileBox = ui_->FileBox;
    VersionsLab = ui_->VersionsLab;
    VersionList = ui_->VersionList;
    RestoreBtn = ui_->RestoreBtn;
    CloseBtn = ui_->CloseBtn;

    QHeaderView* header = VersionList->header();
    header->setSectionsMovable(false);
    header->resizeSection(TimeColumn, 170);
    header->resizeSection(SizeColumn, 120);
    VersionList->headerItem()->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
    VersionList->headerItem()->setTextAlignment(CountColumn, Qt::AlignRight | Qt::AlignVCenter);
    VersionList->setAccessibleName(QStringLiteral("Versions kept"));

    connect(FileBox, &QComboBox::currentIndexChanged, this,
            Platform::Guarded([this] { FileBoxChange(); }));
    connect(VersionList, &QTreeWidget::itemSelectionChanged, this,
            Platform::Guarded([this] { VersionListClick(); }));
    // Enter or a double click on a version asks as the button does.
    connect(VersionList, &QTreeWidget::itemActivated, this,
            Platform::Guarded([this] { RestoreBtnClick(); }));
    connect(RestoreBtn, &QPushButton::clicked, this,
            Platform::Guarded([this] { RestoreBtnClick(); }));
    connect(CloseBtn, &QPushButton::clicked, this, Platform::Guarded([this] { CloseBtnClick(); }));
    OnWindowKey(Qt::Key_Escape, [this] { CloseWindow(); });

    CenterOnScreen();
}

// Defined here because the header only declares Ui::TRestoreForm, and unique_ptr needs the
// complete type to delete it.
TRestoreForm::~TRestoreForm() = default;

// Built anew at each call from the current settings. Without a vocabulary name the vocabulary, its
// schedule and its history are left out, so the list has 6 entries instead of 9.
std::vector<TRestoreForm::TKeptFile> TRestoreForm::KeptFiles() {
    std::vector<TKeptFile> files;
    const std::string vocabulary = VocSettings.VocFileName();
    if (!vocabulary.empty())
        files.push_back({TKeptKind::Vocabulary, Platform::NativeName(vocabulary), vocabulary});
    files.push_back({TKeptKind::VocIni, "voc.ini", "voc.ini"});
    files.push_back({TKeptKind::LangSet, "langset.cfg", "langset.cfg"});
    files.push_back({TKeptKind::LaunchSettings, "setup.ini", "setup.ini"});
    files.push_back({TKeptKind::Tasks, Dovaziva::TaskFileName(), "dovaziva.dat"});
    files.push_back({TKeptKind::Notes, TNotebookForm::NoteFileName(), "notebook.txt"});
    files.push_back(
        {TKeptKind::LearningOptions, LearningOptions::FileName, LearningOptions::FileName});
    if (!vocabulary.empty()) {
        files.push_back({TKeptKind::Schedule, Schedule::FileName(), Schedule::ShownName()});
        files.push_back({TKeptKind::History, AnswerHistory::FileName(), vocabulary + ".history"});
    }
    return files;
}

// The stamp is taken before the file is read and stored with the count, so a change made during
// the reading shows up as a different stamp next time. A version without a stamp gives nothing and
// is not remembered.
std::optional<std::int64_t> TRestoreForm::CountIn(TKeptKind kind, const TBackup& version) {
    const std::optional<Platform::FileStamp> stamp = Platform::StampOf(version.Path);
    if (!stamp) return std::nullopt;
    // The kind is part of the key because the same bytes count differently as words and as tasks:
    // a vocabulary is known as "0:" and its path, a task file as "4:" and its path.
    const std::string key = std::to_string(static_cast<int>(kind)) + ':' + version.Path;
    auto& counted = CountedVersions();
    if (const auto known = counted.find(key);
        known != counted.end() && known->second.stamp == *stamp)
        return known->second.count;
    const std::optional<std::int64_t> count =
        kind == TKeptKind::Vocabulary ? WordsIn(version.Path, stamp->size) : TasksIn(version.Path);
    counted[key] = {*stamp, count};
    return count;
}

void TRestoreForm::FormShow() {
    // The file box is filled silently, so the version list has to be filled by its own call, and
    // after it, since it follows the chosen file.
    FillFileBox();
    FillVersionList();
    FileBox->setFocus();
}

void TRestoreForm::FillFileBox() {
    // The file chosen before stays chosen, though the vocabulary's name may have changed.
    const TKeptFile* before = ChosenFile();
    // The kind is copied out now because before points into files_, which the next line replaces.
    const TKeptKind chosenKind = before ? before->Kind : TKeptKind::Vocabulary;
    files_ = KeptFiles();
    // Row 0 is the fallback when the former kind is no longer listed. A chosen Schedule, for
    // example, gives way to voc.ini once no vocabulary is named.
    int chosen = 0;
    // Clearing, adding and choosing would each signal a new index and make FileBoxChange read the
    // versions again; the callers fill that list once themselves.
    const QSignalBlocker quiet(FileBox);
    FileBox->clear();
    for (std::size_t i = 0; i < files_.size(); ++i) {
        FileBox->addItem(ToQt(files_[i].Name));
        FileBox->setItemData(static_cast<int>(i), ToQt(files_[i].Name), Qt::ToolTipRole);
        if (files_[i].Kind == chosenKind) chosen = static_cast<int>(i);
    }
    FileBox->setCurrentIndex(chosen);
}

// The pointer leads into files_ and is good only until FillFileBox runs again. An empty box has
// index -1 and gives null.
const TRestoreForm::TKeptFile* TRestoreForm::ChosenFile() const {
    const int index = FileBox->currentIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= files_.size()) return nullptr;
    return &files_[static_cast<std::size_t>(index)];
}

const TBackup* TRestoreForm::ChosenVersion() const {
    const QList<QTreeWidgetItem*> selected = VersionList->selectedItems();
    if (selected.isEmpty()) return nullptr;
    bool ok = false;
    // The line that says there are no backups has no VersionRole, so the conversion fails and ok
    // stays false; without ok it would pass for index 0.
    const int index = selected.front()->data(TimeColumn, VersionRole).toInt(&ok);
    if (!ok || index < 0 || static_cast<std::size_t>(index) >= versions_.size()) return nullptr;
    return &versions_[static_cast<std::size_t>(index)];
}

void TRestoreForm::FillVersionList() {
    const TKeptFile* file = ChosenFile();
    // Replaces the vector ChosenVersion points into, so a pointer obtained earlier must not be
    // used after this.
    versions_ = file ? Platform::BackupsOf(file->Path) : std::vector<TBackup>{};
    const bool counted = file && HasCount(file->Kind);
    VersionList->headerItem()->setText(CountColumn, file && file->Kind == TKeptKind::Tasks
                                                        ? QStringLiteral("Tasks")
                                                        : QStringLiteral("Words"));
    VersionList->setColumnHidden(CountColumn, !counted);

    QList<QTreeWidgetItem*> rows;
    for (std::size_t i = 0; i < versions_.size(); ++i) {
        const TBackup& version = versions_[i];
        auto* row = new QTreeWidgetItem();
        row->setText(TimeColumn, ToQt(TimeText(version.KeptAt)));
        row->setText(SizeColumn, QString::number(version.Size));
        row->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
        row->setData(TimeColumn, VersionRole, static_cast<int>(i));
        // Kinds without a count are not looked into and pass as readable.
        bool readable = true;
        if (counted) {
            const std::optional<std::int64_t> count = CountIn(file->Kind, version);
            readable = count.has_value();
            row->setText(CountColumn, count ? QString::number(*count) : UnreadableText);
            row->setTextAlignment(CountColumn, Qt::AlignRight | Qt::AlignVCenter);
        }
        row->setData(TimeColumn, ReadableRole, readable);
        const QString written =
            QStringLiteral("Written %1, replaced %2")
                .arg(ToQt(TimeText(version.WrittenAt)), ToQt(TimeText(version.KeptAt)));
        for (int column = 0; column < VersionList->columnCount(); ++column)
            row->setToolTip(
                column, readable ? written : QStringLiteral("Tolvane cannot read this version."));
        rows << row;
    }
    if (rows.isEmpty()) {
        auto* line = new QTreeWidgetItem(QStringList{QString::fromLatin1(NoBackupsLine)});
        // Enabled but not selectable, so this line can never be the version to restore.
        line->setFlags(Qt::ItemIsEnabled);
        rows << line;
    }
    {
        // Spanning works only for an item already in the tree, hence after the rows are added. The
        // selection signal is held back while the rows change, so the button is switched off by
        // hand below.
        const QSignalBlocker quiet(VersionList);
        VersionList->clear();
        VersionList->addTopLevelItems(rows);
        if (rows.size() == 1 && versions_.empty()) rows.front()->setFirstColumnSpanned(true);
    }
    RestoreBtn->setEnabled(false);
}

void TRestoreForm::FileBoxChange() { FillVersionList(); }

void TRestoreForm::VersionListClick() {
    const QList<QTreeWidgetItem*> selected = VersionList->selectedItems();
    // A version the program cannot read would not be taken in: it is not put back.
    RestoreBtn->setEnabled(ChosenVersion() != nullptr &&
                           selected.front()->data(TimeColumn, ReadableRole).toBool());
}

bool TRestoreForm::LosesUnsavedChanges(const TKeptFile& file, const TBackup& version) const {
    switch (file.Kind) {
        case TKeptKind::Vocabulary:
            return VocabularyUnsaved();
        case TKeptKind::VocIni: {
            // Without unsaved changes the answer is known, and the version need not be opened.
            if (!VocabularyUnsaved()) return false;
            const std::optional<std::string> named = VocabularyNamedIn(version.Path);
            // The table is reloaded only when the restored voc.ini names another file, the same
            // condition TakeIn uses; with the same name the unsaved words stay in memory.
            return named && *named != VocSettings.VocFileName();
        }
        case TKeptKind::Notes: {
            if (!NotebookForm->isVisible()) return false;
            std::string kept;
            // Only an open notebook is compared with its file. If the file cannot be read, the
            // text on screen is taken as unsaved.
            return !Platform::ReadWholeFile(file.Path, kept) || kept != NotebookForm->NoteText();
        }
        case TKeptKind::Schedule:
            return Schedule::HoldsUnsavedEntries();
        case TKeptKind::History:
            return AnswerHistory::HoldsUnsavedAnswers();
        default:
            return false;
    }
}

void TRestoreForm::RestoreBtnClick() {
    const TKeptFile* file = ChosenFile();
    const TBackup* version = ChosenVersion();
    // Enter and a double click arrive here without passing through the button, so its state is
    // tested to hold back an unreadable version.
    if (!file || !version || !RestoreBtn->isEnabled()) return;
    // Copies: the lists are filled again below.
    const TKeptFile chosen = *file;
    const TBackup kept = *version;
    std::string question = "Put back \"" + chosen.Name + "\" as it was on " +
                           TimeText(kept.KeptAt) + "? Its present version is kept as a backup.";
    if (LosesUnsavedChanges(chosen, kept)) question += " Changes not saved yet are lost.";
    if (!Platform::dialogs().Question(question)) return;

    // Remembered before the restore, because TakeIn may load a voc.ini that names another
    // vocabulary and needs the old name to notice it.
    const std::string vocabularyBefore = VocSettings.VocFileName();
    std::string error;
    if (!Platform::RestoreBackup(chosen.Path, kept.Path, &error)) {
        Platform::ReportError(error);
        // The version may be gone: the list shows what there is now.
        FillVersionList();
        return;
    }
    // Taken in before the lists are filled: the settings may now name another vocabulary, and with
    // it other schedule and history files.
    TakeIn(chosen, vocabularyBefore);
    FillFileBox();
    FillVersionList();
    // Sent last and only after success, so a listener finds both the memory and the lists already
    // up to date.
    emit Restored();
}

// Reloads exactly what the restored file feeds. vocabularyBefore matters only for voc.ini, where
// VocSettings already holds the new name by the time the two are compared.
void TRestoreForm::TakeIn(const TKeptFile& file, const std::string& vocabularyBefore) {
    switch (file.Kind) {
        case TKeptKind::Vocabulary:
            ReloadVocabulary();
            break;
        case TKeptKind::VocIni:
            LoadVocIni();
            // The table in memory belongs to the file named before: a save would put it over
            // the file named now.
            if (VocSettings.VocFileName() != vocabularyBefore) ReloadVocabulary();
            AnnounceLanguagesChange();
            break;
        case TKeptKind::LangSet:
            LoadLangSet();
            AnnounceLanguagesChange();
            break;
        case TKeptKind::LaunchSettings:
            TTolvaneSetup::LoadLaunchSettings();
            break;
        case TKeptKind::Tasks:
            VodirazuForm->LoadTasks();
            VodirazuForm->RefreshTaskList();
            break;
        case TKeptKind::Notes:
            // A closed notebook reads its file when it opens.
            if (NotebookForm->isVisible()) NotebookForm->ReadNotes();
            break;
        case TKeptKind::LearningOptions:
            LearningOptions::LoadLearningOptions();
            VocabularyForm->ShowLearningFiles();
            break;
        case TKeptKind::Schedule:
            Schedule::Follow();
            VocabularyForm->ShowLearningFiles();
            break;
        case TKeptKind::History:
            AnswerHistory::ReadAgain();
            break;
    }
}

void TRestoreForm::CloseBtnClick() { CloseWindow(); }
