#include "vocabulary/VocSetup.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/Changes.h"
#include "engine/VocEngine.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Guard.h"
#include "platform/LearnerFiles.h"
#include "platform/QtDialogs.h"
#include "platform/TextGate.h"
#include "teacher/AnswerHistory.h"
#include "ui_VocSetup.h"
#include "vocabulary/Collation.h"
#include "vocabulary/RestoreU.h"
#include "vocabulary/VoicesU.h"

using namespace VocEngine;
using Platform::FromQt;
using Platform::ToQt;

TSetupForm* SetupForm = nullptr;

namespace {

// voc.ini keeps the name of the vocabulary file as code-page text of at most 255 characters: the
// full path when it fits, else the name relative to the working directory (where the file list
// and a plain name point). Nothing, with the character to blame, when neither can be stored.
std::string StorableName(const QString& path, std::optional<char32_t>& refused) {
    // Both conditions must hold: no character refused for plain text, and no more than 255
    // characters.
    const auto storable = [](const QString& name) {
        return !Platform::RefusedCharacter(name, Platform::TextKind::Plain) && name.size() <= 255;
    };
    // From /home/a/voc the file /home/a/voc/sub/x.voc becomes sub/x.voc and counts as inside,
    // while /home/a/x.voc becomes ../x.voc and does not. On Windows a path on another drive stays
    // absolute, which the second test catches.
    const QString relative = QDir::current().relativeFilePath(path);
    const bool inside =
        !relative.startsWith(QStringLiteral("../")) && !QDir::isAbsolutePath(relative);
    // Cleared first, so a refusal left from an earlier file does not stick to this one.
    refused.reset();
    if (storable(path)) return Platform::FromQt(path);
    if (inside && storable(relative)) return Platform::FromQt(relative);
    // For a file inside the working directory only the relative part is searched for the character
    // to blame, because a character in a folder above it would not have prevented storing the
    // relative name.
    const QString shortest = inside ? relative : path;
    refused = Platform::RefusedCharacter(shortest, Platform::TextKind::Plain);
    // A name of storable characters that is merely long is cut, as it always was.
    return refused ? std::string() : Platform::FromQt(shortest);
}

// The file type of a vocabulary whose words may be in any script.
const char* const AnyScriptFilter = "Vocabulary for any script (UTF-8)|*.voc";

std::string NameRefusedMessage(char32_t c) {
    return "Tolvane cannot store the character " + Platform::CodePointText(c) +
           " of this file name in voc.ini; choose another name.";
}

// Spaces and control characters do not count. The cast matters where char is signed: the byte 0xE9
// would otherwise be -23 and fail the comparison, though it may be a letter.
bool HasVisibleCharacter(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) > 0x20; });
}

// Holds the slot of a language in LangSet, since the sorted rows no longer follow the slot order.
constexpr int SlotRole = Qt::UserRole;

}  // namespace

TSetupForm::TSetupForm() : ui_(std::make_unique<Ui::TSetupForm>()) {
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    ui_->setupUi(this);
    KeepOpenOnEscape();
    // The ids are the pages the items stand for.
    onLauchShowItems_ = new QButtonGroup(this);
    onLauchShowItems_->addButton(ui_->Teacher, 0);
    onLauchShowItems_->addButton(ui_->MyVocabulary, 1);

    // A selection changed with the keys counts like a click.
    Platform::Connect(ui_->FileListBox, &QListWidget::itemSelectionChanged, this,
                      &TSetupForm::FileListBoxChange);
    Platform::Connect(ui_->FileListBox, &QListWidget::itemClicked, this,
                      &TSetupForm::FileListBoxClick);
    Platform::Connect(ui_->LangList, &QListWidget::itemSelectionChanged, this,
                      &TSetupForm::LangListClick);
    Platform::Connect(ui_->LangList, &QListWidget::itemClicked, this, &TSetupForm::LangListClick);
    Platform::Connect(ui_->CreateNewVocBtn, &QPushButton::clicked, this,
                      &TSetupForm::CreateNewVocBtnClick);
    Platform::Connect(ui_->ReloadBtn, &QPushButton::clicked, this, &TSetupForm::ReloadBtnClick);
    Platform::Connect(ui_->AddLangBtn, &QPushButton::clicked, this, &TSetupForm::AddLangBtnClick);
    Platform::Connect(ui_->DeleteLangBtn, &QPushButton::clicked, this,
                      &TSetupForm::DeleteLangBtnClick);
    Platform::Connect(onLauchShowItems_, &QButtonGroup::idClicked, this,
                      [this](int id) { OnLauchShowClick(id); });
    Platform::Connect(ui_->OKBtn, &QPushButton::clicked, this, &TSetupForm::OKBtnClick);

    // Beside the window's own controls: a key and a context menu, so the form stays as it is.
    RestoreItem = new QAction(QStringLiteral("Restore..."), this);
    RestoreItem->setObjectName(QStringLiteral("RestoreItem"));
    RestoreItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    RestoreItem->setShortcutContext(Qt::WindowShortcut);
    for (QWidget* holder : {static_cast<QWidget*>(this), static_cast<QWidget*>(ui_->FileListBox),
                            static_cast<QWidget*>(ui_->LangList)}) {
        holder->addAction(RestoreItem);
        holder->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
    Platform::Connect(RestoreItem, &QAction::triggered, this, &TSetupForm::RestoreItemClick);
    ConvertItem = new QAction(QStringLiteral("Copy for any script..."), this);
    ConvertItem->setObjectName(QStringLiteral("ConvertItem"));
    for (QWidget* holder : {static_cast<QWidget*>(this), static_cast<QWidget*>(ui_->FileListBox),
                            static_cast<QWidget*>(ui_->LangList)})
        holder->addAction(ConvertItem);
    Platform::Connect(ConvertItem, &QAction::triggered, this, &TSetupForm::ConvertItemClick);
    VoicesItem = new QAction(QStringLiteral("Voices..."), this);
    VoicesItem->setObjectName(QStringLiteral("VoicesItem"));
    for (QWidget* holder : {static_cast<QWidget*>(this), static_cast<QWidget*>(ui_->FileListBox),
                            static_cast<QWidget*>(ui_->LangList)})
        holder->addAction(VoicesItem);
    Platform::Connect(VoicesItem, &QAction::triggered, this, &TSetupForm::VoicesItemClick);
    // The menu acts on the folder, not on a line: "Load Voc." keeps the file it had.
    Platform::KeepSelectionOnRightClick(ui_->FileListBox);
    Platform::KeepSelectionOnRightClick(ui_->LangList);

    CenterOnScreen();
}

TSetupForm::~TSetupForm() = default;

void TSetupForm::SetOnLauchShow(std::uint8_t page) {
    if (QAbstractButton* item = onLauchShowItems_->button(page)) {
        item->setChecked(true);
        return;
    }
    // A stored page with no item: none is chosen.
    onLauchShowItems_->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // for this loop and put back afterwards.
    for (QAbstractButton* b : onLauchShowItems_->buttons()) b->setChecked(false);
    onLauchShowItems_->setExclusive(true);
}

void TSetupForm::SetSourceFileCaption(const std::string& text) {
    ui_->SourceFileLab->setText(ToQt(text));
    ui_->SourceFileLab->setToolTip(ToQt(text));
}

// The directory is read only at the first showing; later readings follow creating, converting or
// restoring. The selected name and the languages are taken from the settings each time.
void TSetupForm::FormShow() {
    if (!fileListRead_) ReadFileList();
    SelectedFile = VocSettings.VocFileName();
    SetSourceFileCaption(SelectedFile);
    FillLanguageList();
}

void TSetupForm::ReadFileList() {
    const QSignalBlocker quiet(ui_->FileListBox);
    ui_->FileListBox->clear();
    const QDir dir = QDir::current();
    fileListDirectory_ = dir.absolutePath();
    const QStringList names =
        dir.entryList({QStringLiteral("*.voc")}, QDir::Files | QDir::Hidden, QDir::Name);
    ui_->FileListBox->addItems(names);
    fileListRead_ = true;
}

void TSetupForm::FileListBoxChange() {
    const QList<QListWidgetItem*> selected = ui_->FileListBox->selectedItems();
    if (selected.isEmpty()) {
        SelectedFile.clear();
        selectedRefused_.reset();
        SetSourceFileCaption(SelectedFile);
        return;
    }
    const QString path = fileListDirectory_ + QLatin1Char('/') + selected.front()->text();
    SelectedFile = StorableName(path, selectedRefused_);
    SetSourceFileCaption(SelectedFile);
    if (selectedRefused_) {
        ui_->SourceFileLab->setText(path);
        ui_->SourceFileLab->setToolTip(path);
    }
}

void TSetupForm::FillLanguageList() {
    struct Row {
        std::string text;
        int slot;
    };
    std::vector<Row> rows;
    for (int slot = 1; slot <= TLangSet::Slots; ++slot) {
        const std::string name = LangSet.Name(slot);
        const std::uint8_t id = LangSet.Id(slot);
        if (name.empty() || id == 0) continue;
        rows.push_back({name + "    with ID: " + std::string(1, static_cast<char>(id)), slot});
    }
    // The order of the language boxes and word lists; equal rows keep their slot order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return Collation::Less(a.text, b.text); });
    const QSignalBlocker quiet(ui_->LangList);
    ui_->LangList->clear();
    for (const Row& row : rows) {
        auto* item = new QListWidgetItem(ToQt(row.text), ui_->LangList);
        item->setData(SlotRole, row.slot);
    }
}

void TSetupForm::CreateNewVocBtnClick() {
    Platform::SaveFileRequest request;
    request.title = "Enter new vocabulary file name";
    // The second type makes a vocabulary for any script; the first, the classic one, is chosen
    // unless the learner picks it.
    request.filter = "Vocabulary|*.voc|" + std::string(AnyScriptFilter);
    request.defaultExt = "voc";
    request.confirmOverwrite = true;
    int type = 0;
    request.chosenFilter = &type;
    std::string chosen;
    if (!Platform::dialogs().SaveFileName(request, chosen)) return;
    chosen = Platform::WithDefaultExtension(chosen, request.defaultExt);
    // A new vocabulary may replace a vocabulary (its words are kept in backups/), never another
    // of Tolvane's files.
    if (const std::optional<LearnerFiles::TFile> own = LearnerFiles::OwnFileAt(chosen);
        own && own->Kind != LearnerFiles::TKind::Vocabulary) {
        Platform::ShowMessage(LearnerFiles::RefusalText(
            *own, Platform::NameInMessage(QFile::decodeName(QByteArray::fromStdString(chosen)))));
        return;
    }
    std::optional<char32_t> refused;
    const std::string name =
        StorableName(QFile::decodeName(QByteArray::fromStdString(chosen)), refused);
    if (refused) {
        Platform::ShowMessage(NameRefusedMessage(*refused));
        return;
    }
    AnnounceTableGoing();
    ClearVocabulary();
    if (type == 1) Platform::SetVocabularyEncoding(Platform::TextEncoding::Utf8);
    VocSettings.SetVocFileName(name);
    const std::string native = Platform::NativeName(name);
    const auto before = Platform::StampOf(native);
    SaveVocabulary();
    // The vocabulary in use is known at the next start even when this run ends in a crash.
    SaveVocIni();
    // A history under this name was the replaced words'; it stays when nothing was replaced.
    if (const auto after = Platform::StampOf(native); after && after != before)
        AnswerHistory::StartNewHistory();
    ReadFileList();
    FileListBoxChange();
}

// Everything that can stop the conversion comes before VocSettings is changed, so a cancel, a
// refused name or a failed copy leaves the present vocabulary in use.
void TSetupForm::ConvertItemClick() {
    if (Platform::VocabularyEncoding() == Platform::TextEncoding::Utf8) {
        Platform::ShowMessage("This vocabulary already takes words in any script.");
        return;
    }
    Platform::SaveFileRequest request;
    request.title = "Name the copy of this vocabulary for any script";
    request.filter = AnyScriptFilter;
    request.defaultExt = "voc";
    request.confirmOverwrite = true;
    std::string chosen;
    if (!Platform::dialogs().SaveFileName(request, chosen)) return;
    chosen = Platform::WithDefaultExtension(chosen, request.defaultExt);
    const QString chosenName = QFile::decodeName(QByteArray::fromStdString(chosen));
    std::optional<char32_t> refused;
    const std::string name = StorableName(chosenName, refused);
    if (refused) {
        Platform::ShowMessage(NameRefusedMessage(*refused));
        return;
    }
    // The classic file is never replaced by its copy.
    const QFileInfo current(QFile::decodeName(
        QByteArray::fromStdString(Platform::NativeName(VocSettings.VocFileName()))));
    // Absolute paths are compared because the stored name may be relative: words.voc and
    // /home/a/words.voc are the same file when /home/a is the working directory.
    if (QFileInfo(chosenName).absoluteFilePath() == current.absoluteFilePath()) {
        Platform::ShowMessage(
            "The copy for any script is a new file beside this one; choose another name.");
        return;
    }
    // The copy is written under the name from the dialog, while voc.ini gets the form StorableName
    // made of it.
    if (!SaveAnyScriptCopy(chosen)) return;
    // The copy is the vocabulary in use from now on; the classic file stays as it was saved.
    VocSettings.SetVocFileName(name);
    // Read back from the copy, so that the table in memory belongs to the file now named and later
    // saves go there.
    LoadVocabulary();
    AnnounceTableChange();
    ReadFileList();
    SelectedFile = VocSettings.VocFileName();
    selectedRefused_.reset();
    SetSourceFileCaption(SelectedFile);
}

void TSetupForm::ReloadBtnClick() {
    if (selectedRefused_) {
        Platform::ShowMessage(NameRefusedMessage(*selectedRefused_));
        return;
    }
    if (HasVisibleCharacter(SelectedFile)) {
        AnnounceTableGoing();
        VocSettings.SetVocFileName(SelectedFile);
        LoadVocabulary();
        SaveVocIni();
        AnnounceTableChange();
    } else {
        Platform::ShowMessage("En Error Occurs, File name:'");
    }
    CloseWindow();
}

bool TSetupForm::LoadVocabularyFile(const std::string& path) {
    std::optional<char32_t> refused;
    const std::string name =
        StorableName(QFile::decodeName(QByteArray::fromStdString(path)), refused);
    if (refused) {
        Platform::ShowMessage(NameRefusedMessage(*refused));
        return false;
    }
    AnnounceTableGoing();
    VocSettings.SetVocFileName(name);
    LoadVocabulary();
    SaveVocIni();
    AnnounceTableChange();
    return true;
}

void TSetupForm::AddLangBtnClick() {
    AddLanguage();
    FillLanguageList();
    AnnounceLanguagesChange();
}

void TSetupForm::DeleteLangBtnClick() {
    if (ui_->AllLangCheck->isChecked()) {
        ClearLangSet();
        FillLanguageList();
        return;
    }
    const QList<QListWidgetItem*> selected = ui_->LangList->selectedItems();
    if (selected.isEmpty()) return;
    const int slot = selected.front()->data(SlotRole).toInt();
    ui_->DeleteLangBtn->setEnabled(false);
    DeleteLanguage(static_cast<std::uint8_t>(slot));
    FillLanguageList();
}

void TSetupForm::LangListClick() {
    if (!ui_->LangList->selectedItems().isEmpty()) ui_->DeleteLangBtn->setEnabled(true);
}

void TSetupForm::OnLauchShowClick(int position) {
    // The button's id is the page number itself, 0 or 1, the same number SetOnLauchShow looks up.
    VocSettings.SetStartPage(static_cast<std::uint8_t>(position));
}

void TSetupForm::OKBtnClick() { CloseWindow(); }

void TSetupForm::VoicesItemClick() { VoicesForm->ShowModal(); }

void TSetupForm::RestoreItemClick() {
    bool restored = false;
    const QMetaObject::Connection watch = Platform::Connect(RestoreForm, &TRestoreForm::Restored,
                                                            this, [&restored] { restored = true; });
    RestoreForm->ShowModal();
    disconnect(watch);
    if (restored) ShowRestoredSettings();
}

// Restored does not say which file was put back, so everything that may have changed is shown
// again: the files, the name in use, the languages and the start page.
void TSetupForm::ShowRestoredSettings() {
    // A vocabulary put back may be one the list did not hold.
    ReadFileList();
    SelectedFile = VocSettings.VocFileName();
    selectedRefused_.reset();
    SetSourceFileCaption(SelectedFile);
    FillLanguageList();
    SetOnLauchShow(VocSettings.StartPage());
}
