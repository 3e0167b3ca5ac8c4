/*
 * Lists the backups kept of a chosen learner file and puts one of them back in the file's place.
 * The file box mirrors files_, the choice made there fills versions_, and a version's row carries
 * its index into versions_, so each box and its vector have to be refilled together. Choosing a
 * version that can be read turns the button on; pressing it asks, restores the file on disk, has
 * the file's owner take it in, refills both lists and emits Restored. Counts read from versions
 * are kept for the whole run, beyond the life of one window.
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

#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Guard.h"
#include "ui_RestoreU.h"

using LearnerFiles::TFile;
using Platform::TBackup;
using Platform::ToQt;

TRestoreForm* RestoreForm = nullptr;

namespace {

// Data kept on a row's first column: its index into versions_ under VersionRole, and under
// ReadableRole whether the version may be put back. The line shown for an empty list carries
// neither.
constexpr int VersionRole = Qt::UserRole;
constexpr int ReadableRole = Qt::UserRole + 1;
constexpr int TimeColumn = 0, SizeColumn = 1, CountColumn = 2;

const char* const NoBackupsLine = "No backups of this file yet.";
const char* const UnreadableText = "unreadable";

std::string TimeText(std::int64_t secondsSince1970) {
    return QDateTime::fromSecsSinceEpoch(secondsSince1970)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        .toStdString();
}

// A version is read once per run: the list is filled again after every restore, and a large
// vocabulary's versions take a while to read. Known by its stamp, so a version changed on
// disk is read again.
struct TCounted {
    // The stamp the version had when it was counted; a different one makes CountIn count again.
    Platform::FileStamp stamp;
    // Empty when counting failed, so an unreadable version is remembered too and not tried again
    // while its stamp stays the same.
    std::optional<std::int64_t> count;
};
// Keyed by count name and path. Entries are replaced but not removed, so a backup deleted from
// disk keeps its entry until the program ends.
std::map<std::string, TCounted>& CountedVersions() {
    static std::map<std::string, TCounted> counted;
    return counted;
}

}  // namespace

TRestoreForm::TRestoreForm() : ui_(std::make_unique<Ui::TRestoreForm>()) {
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    ui_->setupUi(this);

    QHeaderView* header = ui_->VersionList->header();
    header->setSectionsMovable(false);
    header->resizeSection(TimeColumn, 170);
    header->resizeSection(SizeColumn, 120);
    ui_->VersionList->headerItem()->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
    ui_->VersionList->headerItem()->setTextAlignment(CountColumn,
                                                     Qt::AlignRight | Qt::AlignVCenter);
    ui_->VersionList->setAccessibleName(QStringLiteral("Versions kept"));

    Platform::Connect(ui_->FileBox, &QComboBox::currentIndexChanged, this,
                      &TRestoreForm::FileBoxChange);
    Platform::Connect(ui_->VersionList, &QTreeWidget::itemSelectionChanged, this,
                      &TRestoreForm::VersionListClick);
    // Enter or a double click on a version asks as the button does.
    Platform::Connect(ui_->VersionList, &QTreeWidget::itemActivated, this,
                      &TRestoreForm::RestoreBtnClick);
    Platform::Connect(ui_->RestoreBtn, &QPushButton::clicked, this, &TRestoreForm::RestoreBtnClick);
    Platform::Connect(ui_->CloseBtn, &QPushButton::clicked, this, &TRestoreForm::CloseBtnClick);

    CenterOnScreen();
}

TRestoreForm::~TRestoreForm() = default;

// Leaves out files without a TakeIn, whose owner could not be told of the restored version, and
// files with an empty path. RestoreBtnClick relies on this when it calls TakeIn without testing
// it.
std::vector<TFile> TRestoreForm::KeptFiles() {
    std::vector<TFile> files = LearnerFiles::Files();
    std::erase_if(files, [](const TFile& file) { return !file.TakeIn || file.Path.empty(); });
    return files;
}

// Gives nothing in three cases: the file has no Count, the version's stamp cannot be had, or
// counting failed. Of these, the last is stored.
std::optional<std::int64_t> TRestoreForm::CountIn(const TFile& file, const TBackup& version) {
    if (!file.Count) return std::nullopt;
    const std::optional<Platform::FileStamp> stamp = Platform::StampOf(version.Path);
    if (!stamp) return std::nullopt;
    // The count name is part of the key, so that one path counted by two different measures does
    // not share a result.
    const std::string key = file.CountName + ':' + version.Path;
    auto& counted = CountedVersions();
    if (const auto known = counted.find(key);
        known != counted.end() && known->second.stamp == *stamp)
        return known->second.count;
    // The stamp was taken before this reading. If the version changes meanwhile, the older stamp
    // is stored with the count and the next call counts again.
    const std::optional<std::int64_t> count = file.Count(version.Path);
    counted[key] = {*stamp, count};
    return count;
}

void TRestoreForm::FormShow() {
    FillFileBox();
    FillVersionList();
    ui_->FileBox->setFocus();
}

void TRestoreForm::FillFileBox() {
    // The file chosen before stays chosen, though the vocabulary's name may have changed.
    // Known by its kind and its place among the files of that kind: the names of the
    // vocabulary and of the files beside it follow voc.ini.
    const auto placeOf = [](const std::vector<TFile>& files, std::size_t at) {
        // For files of kinds A, B, B the third has one B before it, so its place is 1, whatever
        // its name is now.
        return std::count_if(files.begin(), files.begin() + static_cast<std::ptrdiff_t>(at),
                             [&](const TFile& file) { return file.Kind == files[at].Kind; });
    };
    // The index and files_ both still describe the old list here; they have to be read before
    // files_ is replaced below.
    const int before = ui_->FileBox->currentIndex();
    std::optional<std::pair<LearnerFiles::TKind, std::ptrdiff_t>> wasChosen;
    if (before >= 0 && static_cast<std::size_t>(before) < files_.size())
        wasChosen = {files_[static_cast<std::size_t>(before)].Kind,
                     placeOf(files_, static_cast<std::size_t>(before))};
    files_ = KeptFiles();
    // The first file is chosen when none was before, or when the earlier choice has no counterpart
    // in the new list.
    int chosen = 0;
    // Clearing and adding would run FileBoxChange, and with it a filling of the version list,
    // midway. The callers fill that list themselves afterwards.
    const QSignalBlocker quiet(ui_->FileBox);
    ui_->FileBox->clear();
    for (std::size_t i = 0; i < files_.size(); ++i) {
        ui_->FileBox->addItem(ToQt(files_[i].Label));
        ui_->FileBox->setItemData(static_cast<int>(i), ToQt(files_[i].Label), Qt::ToolTipRole);
        if (wasChosen && files_[i].Kind == wasChosen->first &&
            placeOf(files_, i) == wasChosen->second)
            chosen = static_cast<int>(i);
    }
    ui_->FileBox->setCurrentIndex(chosen);
}

// Points into files_, so it holds only until FillFileBox replaces the vector. Null when the box is
// empty.
const TFile* TRestoreForm::ChosenFile() const {
    const int index = ui_->FileBox->currentIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= files_.size()) return nullptr;
    return &files_[static_cast<std::size_t>(index)];
}

// Null when nothing is selected or the row carries no index. Without ok, missing data would read
// as 0 and pass for the first version. The pointer holds until versions_ is filled again.
const TBackup* TRestoreForm::ChosenVersion() const {
    const QList<QTreeWidgetItem*> selected = ui_->VersionList->selectedItems();
    if (selected.isEmpty()) return nullptr;
    bool ok = false;
    const int index = selected.front()->data(TimeColumn, VersionRole).toInt(&ok);
    if (!ok || index < 0 || static_cast<std::size_t>(index) >= versions_.size()) return nullptr;
    return &versions_[static_cast<std::size_t>(index)];
}

void TRestoreForm::FillVersionList() {
    const TFile* file = ChosenFile();
    versions_ = file ? Platform::BackupsOf(file->Path) : std::vector<TBackup>{};
    const bool counted = file && file->Count;
    if (counted) ui_->VersionList->headerItem()->setText(CountColumn, ToQt(file->CountName));
    ui_->VersionList->setColumnHidden(CountColumn, !counted);

    QList<QTreeWidgetItem*> rows;
    for (std::size_t i = 0; i < versions_.size(); ++i) {
        const TBackup& version = versions_[i];
        auto* row = new QTreeWidgetItem();
        row->setText(TimeColumn, ToQt(TimeText(version.KeptAt)));
        row->setText(SizeColumn, QString::number(version.Size));
        row->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
        row->setData(TimeColumn, VersionRole, static_cast<int>(i));
        // Without a Count there is no test of a version here, so it passes as readable and may be
        // put back.
        bool readable = true;
        if (counted) {
            const std::optional<std::int64_t> count = CountIn(*file, version);
            readable = count.has_value();
            row->setText(CountColumn, count ? QString::number(*count) : UnreadableText);
            row->setTextAlignment(CountColumn, Qt::AlignRight | Qt::AlignVCenter);
        }
        row->setData(TimeColumn, ReadableRole, readable);
        const QString written =
            QStringLiteral("Written %1, replaced %2")
                .arg(ToQt(TimeText(version.WrittenAt)), ToQt(TimeText(version.KeptAt)));
        for (int column = 0; column < ui_->VersionList->columnCount(); ++column)
            row->setToolTip(
                column, readable ? written : QStringLiteral("Tolvane cannot read this version."));
        rows << row;
    }
    if (rows.isEmpty()) {
        auto* line = new QTreeWidgetItem(QStringList{QString::fromLatin1(NoBackupsLine)});
        // Enabled but not selectable, so this line cannot become the chosen version.
        line->setFlags(Qt::ItemIsEnabled);
        rows << line;
    }
    {
        // Losing the old selection would otherwise run VersionListClick while old rows stand
        // beside the new versions_. The button is therefore set by hand below.
        const QSignalBlocker quiet(ui_->VersionList);
        ui_->VersionList->clear();
        ui_->VersionList->addTopLevelItems(rows);
        // Spanning belongs to the view, so it takes effect only once the item has been added to
        // the list.
        if (rows.size() == 1 && versions_.empty()) rows.front()->setFirstColumnSpanned(true);
    }
    ui_->RestoreBtn->setEnabled(false);
}

void TRestoreForm::FileBoxChange() { FillVersionList(); }

void TRestoreForm::VersionListClick() {
    const QList<QTreeWidgetItem*> selected = ui_->VersionList->selectedItems();
    // A version the program cannot read would not be taken in: it is not put back.
    ui_->RestoreBtn->setEnabled(ChosenVersion() != nullptr &&
                                selected.front()->data(TimeColumn, ReadableRole).toBool());
}

void TRestoreForm::RestoreBtnClick() {
    const TFile* file = ChosenFile();
    const TBackup* version = ChosenVersion();
    // Enter or a double click gets here even while the button is off, so its state is tested too;
    // this is what stops an unreadable version.
    if (!file || !version || !ui_->RestoreBtn->isEnabled()) return;
    // Copies: the lists are filled again below.
    const TFile chosen = *file;
    const TBackup kept = *version;
    std::string question = "Put back \"" + chosen.Label + "\" as it was on " +
                           TimeText(kept.KeptAt) + "? Its present version is kept as a backup.";
    if (chosen.LosesUnsaved && chosen.LosesUnsaved(kept.Path))
        question += " Changes not saved yet are lost.";
    if (!Platform::dialogs().Question(question)) return;

    std::string error;
    if (!Platform::RestoreBackup(chosen.Path, kept.Path, &error)) {
        Platform::ReportError(error);
        // The version may be gone: the list shows what there is now.
        FillVersionList();
        return;
    }
    // The owner takes the file in first, because that can change the names the file box shows. The
    // version list is then read again, as the replaced file has become a backup itself.
    chosen.TakeIn();
    FillFileBox();
    FillVersionList();
    emit Restored();
}

void TRestoreForm::CloseBtnClick() { CloseWindow(); }
