#include "vocabulary/VocSetup.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/VocEngine.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/QtDialogs.h"
#include "platform/TextGate.h"
#include "vocabulary/AddNew.h"
#include "vocabulary/Collation.h"
#include "vocabulary/VocabularyU.h"

using namespace VocEngine;
using Platform::FromQt;
using Platform::ToQt;

TSetupForm* SetupForm = nullptr;

namespace {

using Platform::MakeButton;
using Platform::MakeLabel;
using Platform::Named;

// voc.ini keeps the name of the vocabulary file as code-page text of at most 255 characters: the
// full path when it fits, else the name relative to the working directory (where the file list
// and a plain name point). Nothing, with the character to blame, when neither can be stored.
std::string StorableName(const QString& path, std::optional<char32_t>& refused) {
    const auto storable = [](const QString& name) {
        return !Platform::RefusedCharacter(name, Platform::TextKind::Plain) && name.size() <= 255;
    };
    const QString relative = QDir::current().relativeFilePath(path);
    const bool inside =
        !relative.startsWith(QStringLiteral("../")) && !QDir::isAbsolutePath(relative);
    refused.reset();
    if (storable(path)) return Platform::FromQt(path);
    if (inside && storable(relative)) return Platform::FromQt(relative);
    const QString shortest = inside ? relative : path;
    refused = Platform::RefusedCharacter(shortest, Platform::TextKind::Plain);
    // A name of storable characters that is merely long is cut, as it always was.
    return refused ? std::string() : Platform::FromQt(shortest);
}

std::string NameRefusedMessage(char32_t c) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    return std::string("Tolvane cannot store the character ") + code +
           " of this file name in voc.ini; choose another name.";
}

bool HasVisibleCharacter(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) > 0x20; });
}

constexpr int SlotRole = Qt::UserRole;

}  // namespace

TSetupForm::TSetupForm() {
    setObjectName(QStringLiteral("SetupForm"));
    setWindowTitle(QStringLiteral("Vocabulary Setup"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    SetClientSize(342, 230, true);

    Label1 = MakeLabel(this, "Label1", "Vocabulary File:", 8, 0);
    SourceFileLab = Named(new QLabel(QStringLiteral("_"), this), "SourceFileLab");
    // A full path may be long: it runs above both lists and is cut at the window's edge.
    Platform::Place(SourceFileLab, 8, 16, 326, 15);
    FileListBox = Named(new QListWidget(this), "FileListBox");
    Platform::Place(FileListBox, 8, 32, 161, 89);
    CreateNewVocBtn = MakeButton(this, "CreateNewVocBtn", "Create New", 8, 128, 83);
    ReloadBtn = MakeButton(this, "ReloadBtn", "&Load Voc.", 92, 128, 81);

    Label2 = MakeLabel(this, "Label2", "Languages:", 168, 0);
    LangList = Named(new QListWidget(this), "LangList");
    Platform::Place(LangList, 176, 32, 161, 89);
    AddLangBtn = MakeButton(this, "AddLangBtn", "Add lang.", 176, 128, 73);
    DeleteLangBtn = MakeButton(this, "DeleteLangBtn", "Delete lang.", 256, 128, 81);
    DeleteLangBtn->setEnabled(false);
    AllLangCheck = Named(new QCheckBox(QStringLiteral("del All"), this), "AllLangCheck");
    Platform::Place(AllLangCheck, 256, 155, 65, 17);

    OnLauchShow = Named(new QGroupBox(QStringLiteral("On Start Show"), this), "OnLauchShow");
    Platform::Place(OnLauchShow, 8, 160, 153, 65);
    onLauchShowItems_ = new QButtonGroup(this);
    const char* const items[] = {"Teacher", "My Vocabulary"};
    for (int i = 0; i < 2; ++i) {
        auto* item = new QRadioButton(QString::fromLatin1(items[i]), OnLauchShow);
        item->setObjectName(QString::fromLatin1(items[i]));
        Platform::Place(item, 8, 18 + i * 21, 137, 20);
        onLauchShowItems_->addButton(item, i);
    }
    onLauchShowItems_->button(0)->setChecked(true);
    OKBtn = MakeButton(this, "OKBtn", "&OK", 264, 200, 75);

    setTabOrder(FileListBox, ReloadBtn);
    setTabOrder(ReloadBtn, CreateNewVocBtn);
    setTabOrder(CreateNewVocBtn, LangList);
    setTabOrder(LangList, AddLangBtn);
    setTabOrder(AddLangBtn, DeleteLangBtn);
    setTabOrder(DeleteLangBtn, AllLangCheck);
    setTabOrder(AllLangCheck, onLauchShowItems_->button(0));
    setTabOrder(onLauchShowItems_->button(0), onLauchShowItems_->button(1));
    setTabOrder(onLauchShowItems_->button(1), OKBtn);

    // A selection changed with the keys counts like a click.
    connect(FileListBox, &QListWidget::itemSelectionChanged, this,
            Platform::Guarded([this] { FileListBoxChange(); }));
    connect(FileListBox, &QListWidget::itemClicked, this,
            Platform::Guarded([this](QListWidgetItem*) { FileListBoxClick(); }));
    connect(LangList, &QListWidget::itemSelectionChanged, this,
            Platform::Guarded([this] { LangListClick(); }));
    connect(LangList, &QListWidget::itemClicked, this,
            Platform::Guarded([this](QListWidgetItem*) { LangListClick(); }));
    connect(CreateNewVocBtn, &QPushButton::clicked, this,
            Platform::Guarded([this] { CreateNewVocBtnClick(); }));
    connect(ReloadBtn, &QPushButton::clicked, this,
            Platform::Guarded([this] { ReloadBtnClick(); }));
    connect(AddLangBtn, &QPushButton::clicked, this,
            Platform::Guarded([this] { AddLangBtnClick(); }));
    connect(DeleteLangBtn, &QPushButton::clicked, this,
            Platform::Guarded([this] { DeleteLangBtnClick(); }));
    connect(onLauchShowItems_, &QButtonGroup::idClicked, this,
            Platform::Guarded([this](int id) { OnLauchShowClick(id); }));
    connect(OKBtn, &QPushButton::clicked, this, Platform::Guarded([this] { OKBtnClick(); }));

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
    for (QAbstractButton* b : onLauchShowItems_->buttons()) b->setChecked(false);
    onLauchShowItems_->setExclusive(true);
}

void TSetupForm::SetSourceFileCaption(const std::string& text) {
    SourceFileLab->setText(ToQt(text));
    SourceFileLab->setToolTip(ToQt(text));
}

void TSetupForm::FormShow() {
    if (!fileListRead_) ReadFileList();
    SelectedFile = VocSettings.VocFileName();
    SetSourceFileCaption(SelectedFile);
    FillLanguageList();
}

void TSetupForm::ReadFileList() {
    const QSignalBlocker quiet(FileListBox);
    FileListBox->clear();
    const QDir dir = QDir::current();
    fileListDirectory_ = dir.absolutePath();
    const QStringList names =
        dir.entryList({QStringLiteral("*.voc")}, QDir::Files | QDir::Hidden, QDir::Name);
    FileListBox->addItems(names);
    fileListRead_ = true;
}

void TSetupForm::FileListBoxChange() {
    const QList<QListWidgetItem*> selected = FileListBox->selectedItems();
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
        SourceFileLab->setText(path);
        SourceFileLab->setToolTip(path);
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
    const QSignalBlocker quiet(LangList);
    LangList->clear();
    for (const Row& row : rows) {
        auto* item = new QListWidgetItem(ToQt(row.text), LangList);
        item->setData(SlotRole, row.slot);
    }
}

void TSetupForm::CreateNewVocBtnClick() {
    Platform::SaveFileRequest request;
    request.title = "Enter new vocabulary file name";
    request.filter = "Vocabulary|*.voc";
    request.defaultExt = "voc";
    request.confirmOverwrite = true;
    std::string chosen;
    if (!Platform::dialogs().SaveFileName(request, chosen)) return;
    chosen = Platform::WithDefaultExtension(chosen, request.defaultExt);
    std::optional<char32_t> refused;
    const std::string name =
        StorableName(QFile::decodeName(QByteArray::fromStdString(chosen)), refused);
    if (refused) {
        Platform::ShowMessage(NameRefusedMessage(*refused));
        return;
    }
    ClearVocabulary();
    VocSettings.SetVocFileName(name);
    SaveVocabulary();
    ReadFileList();
    FileListBoxChange();
}

void TSetupForm::ReloadBtnClick() {
    if (selectedRefused_) {
        Platform::ShowMessage(NameRefusedMessage(*selectedRefused_));
        return;
    }
    if (HasVisibleCharacter(SelectedFile)) {
        VocSettings.SetVocFileName(SelectedFile);
        LoadVocabulary();
        if (VocabularyForm) VocabularyForm->RefreshWordPanels();
    } else {
        Platform::ShowMessage("En Error Occurs, File name:'");
    }
    CloseWindow();
}

void TSetupForm::AddLangBtnClick() {
    AddLanguage();
    FillLanguageList();
    if (VocabularyForm) VocabularyForm->FillLanguageBoxes();
    if (AddNew_Form) AddNew_Form->FillLanguageBoxes();
}

void TSetupForm::DeleteLangBtnClick() {
    if (AllLangCheck->isChecked()) {
        ClearLangSet();
        FillLanguageList();
        return;
    }
    const QList<QListWidgetItem*> selected = LangList->selectedItems();
    if (selected.isEmpty()) return;
    const int slot = selected.front()->data(SlotRole).toInt();
    DeleteLangBtn->setEnabled(false);
    DeleteLanguage(static_cast<std::uint8_t>(slot));
    FillLanguageList();
}

void TSetupForm::LangListClick() {
    if (!LangList->selectedItems().isEmpty()) DeleteLangBtn->setEnabled(true);
}

void TSetupForm::OnLauchShowClick(int position) {
    VocSettings.SetStartPage(static_cast<std::uint8_t>(position));
}

void TSetupForm::OKBtnClick() { CloseWindow(); }
