#include "vocabulary/ModifyW.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <limits>

#include "engine/Changes.h"
#include "engine/History.h"
#include "engine/VocEngine.h"
#include "platform/Controls.h"
#include "platform/Guard.h"
#include "platform/Text.h"
#include "ui_ModifyW.h"
#include "vocabulary/AddNew.h"
#include "vocabulary/VocabularyU.h"

using namespace VocEngine;
using Platform::FromQt;
using Platform::TextKind;
using Platform::ToQt;

TModifyForm* ModifyForm = nullptr;

namespace ModifyW {
std::int32_t ModWordIndex = 0;
std::int32_t NoteIndex = 0;
}  // namespace ModifyW

using ModifyW::ModWordIndex;
using ModifyW::NoteIndex;

namespace {

// What a row of the equivalents list stands for.
constexpr int RowWordRole = Qt::UserRole;
constexpr int RowLangRole = Qt::UserRole + 1;

std::uint8_t Lang1Id() { return VocabularyForm ? VocabularyForm->Lang1Id : 0; }

}  // namespace

TModifyForm::TModifyForm() : ui_(std::make_unique<Ui::TModifyForm>()) {
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    ui_->setupUi(this);
    KeepOpenOnEscape();

    Platform::TypedTextBox(ui_->MLangBox);
    Platform::RestrictToCodePage(ui_->IncludedWord, Platform::TextKind::VocabularyText);
    Platform::RestrictToCodePage(ui_->IncludedPron, Platform::TextKind::VocabularyText);
    ui_->NotesMemo->SetTextKind(Platform::TextKind::VocabularyText);

    // A row chosen with the mouse or the arrow keys shows its note alike. Tabbing into the
    // list makes its first row current without choosing it: that is no click.
    Platform::Connect(ui_->IncludedEquls, &QListWidget::itemClicked, this,
                      &TModifyForm::IncludedEqulsClick);
    Platform::Connect(ui_->IncludedEquls, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && ui_->IncludedEquls->item(row)->isSelected()) IncludedEqulsClick();
    });
    Platform::KeepSelectionOnRightClick(ui_->IncludedEquls);
    Platform::Connect(ui_->AddEquls, &QPushButton::clicked, this, &TModifyForm::AddEqulsClick);
    Platform::Connect(ui_->CutEquBtn, &QPushButton::clicked, this, &TModifyForm::CutEquBtnClick);
    Platform::Connect(ui_->ModifyBtn, &QPushButton::clicked, this, &TModifyForm::ModifyBtnClick);
    Platform::Connect(ui_->OKBtn, &QPushButton::clicked, this, &TModifyForm::OKBtnClick);
    // Opened again for another word while still open, the window works on that word, not on
    // the one it was opened for.
    Platform::Connect(ui_->IncludedWord, &QLineEdit::textChanged, this, [this] {
        if (isVisible() && !ui_->IncludedWord->isModified()) TakeWord();
    });

    CenterOnScreen();
    // FormCreate: the language list is filled once, here, and not when languages change later.
    for (int slot = 1; slot <= TLangSet::Slots; ++slot) {
        const std::string name = LangSet.Name(slot);
        if (!name.empty()) ui_->MLangBox->addItem(ToQt(name));
    }
    ui_->MLangBox->setCurrentIndex(-1);
    ui_->MLangBox->clearEditText();
}

TModifyForm::~TModifyForm() = default;

void TModifyForm::Open(const std::string& word, const std::string& pron,
                       const QString& languageName) {
    ui_->IncludedWord->setText(ToQt(word, TextKind::VocabularyText));
    ui_->IncludedPron->setText(ToQt(pron, TextKind::VocabularyText));
    ui_->MLangBox->setCurrentText(languageName);
    ShowWindow();
}

void TModifyForm::FormShow() { TakeWord(); }

void TModifyForm::TakeWord() {
    OrigWord = FromQt(ui_->IncludedWord->text(), TextKind::VocabularyText);
    // A note shown for an earlier word must not be stored into this one.
    NoteIndex = -1;
    ui_->NotesMemo->Clear();
    ui_->CutEquBtn->setEnabled(false);
    FillEquivalentList();
}

bool TModifyForm::ModWordValid() const { return ModWordIndex >= 0 && ModWordIndex < WordCount; }

void TModifyForm::FillEquivalentList() {
    const QSignalBlocker quiet(ui_->IncludedEquls);
    ui_->IncludedEquls->clear();
    std::int32_t id = 0;
    ModWordIndex = FindWord(OrigWord, Lang1Id(), id);
    if (!ModWordValid()) return;
    const TEquls& equls = Vocabulary[ModWordIndex].Equls;
    // A word has at most 255 equivalents: positions are counted in one byte.
    const std::size_t count = std::min<std::size_t>(equls.size(), 255);
    for (std::size_t k = 0; k < count; ++k) {
        const std::int32_t index = IndexOfId(equls[k]);
        if (index < 0 || Vocabulary[index].Score == HiddenScore) continue;
        const TVocWord& equ = Vocabulary[index];
        // The row's word and language are kept beside its text, which mixes the vocabulary's
        // texts with the language's byte.
        auto* row = new QListWidgetItem(
            ToQt(equ.Word + " [ " + equ.Pron + " ] /", TextKind::VocabularyText) +
                ToQt(std::string(1, static_cast<char>(equ.Lang))),
            ui_->IncludedEquls);
        row->setData(RowWordRole, QByteArray::fromStdString(equ.Word.str()));
        row->setData(RowLangRole, static_cast<int>(equ.Lang));
    }
}

void TModifyForm::FollowTableStep() {
    if (!isVisible()) return;
    FillEquivalentList();
    ui_->CutEquBtn->setEnabled(false);
    if (NoteIndex < 0) return;
    std::int32_t k = -1;
    if (ModWordValid()) {
        const TEquls& equls = Vocabulary[ModWordIndex].Equls;
        const auto at = std::find(equls.begin(), equls.end(), noteLinkId_);
        if (at != equls.end()) k = static_cast<std::int32_t>(at - equls.begin());
    }
    NoteIndex = k;
    if (k < 0) ui_->NotesMemo->Clear();
}

bool TModifyForm::SelectedRow(std::string& word, std::uint8_t& lang) const {
    const QList<QListWidgetItem*> selected = ui_->IncludedEquls->selectedItems();
    if (selected.isEmpty()) return false;
    word = selected.front()->data(RowWordRole).toByteArray().toStdString();
    lang = static_cast<std::uint8_t>(selected.front()->data(RowLangRole).toInt());
    return true;
}

void TModifyForm::IncludedEqulsClick() {
    ui_->CutEquBtn->setEnabled(true);
    ui_->NotesMemo->Clear();
    NoteIndex = -1;
    std::string text;
    std::uint8_t lang = 0;
    if (!SelectedRow(text, lang) || !ModWordValid()) return;
    std::int32_t id = 0;
    FindWord(text, lang, id);
    const TVocWord& word = Vocabulary[ModWordIndex];
    std::size_t k = 0;
    while (k < word.Equls.size() && word.Equls[k] != id) ++k;
    if (k == word.Equls.size()) return;
    // Notes may be shorter than Equls (a word read without any note); a missing note is an
    // empty one, and the link can still be given a note.
    NoteIndex = static_cast<std::int32_t>(k);
    noteLinkId_ = id;
    ui_->NotesMemo->SetLines({k < word.Notes.size() ? std::string(word.Notes[k]) : std::string()});
}

void TModifyForm::AddEqulsClick() {
    // Handed over as code-page texts: a character set into a field past its gate would
    // otherwise arrive as '?', so it is refused here.
    if (!Platform::AdmitText(ui_->IncludedWord->text(), TextKind::VocabularyText) ||
        !Platform::AdmitText(ui_->IncludedPron->text(), TextKind::VocabularyText))
        return;
    AddNew_Form->PrepareFor(FromQt(ui_->IncludedWord->text(), TextKind::VocabularyText),
                            FromQt(ui_->IncludedPron->text(), TextKind::VocabularyText));
    if (AddNew_Form->isVisible()) {
        // Already open beside the vocabulary window, where it cannot be shown modally: bring
        // it to the front, and list what it added once it is closed.
        AddNew_Form->ShowWindow();
        if (!waitingForEntry_) {
            waitingForEntry_ = true;
            entryHidden_ = Platform::Connect(AddNew_Form, &TForm::Hidden, this, [this] {
                disconnect(entryHidden_);
                waitingForEntry_ = false;
                if (isVisible()) FillEquivalentList();
            });
        }
        return;
    }
    AddNew_Form->ShowModal();
    FillEquivalentList();
}

void TModifyForm::CutEquBtnClick() {
    std::string equWord;
    std::uint8_t equLang = 0;
    if (!SelectedRow(equWord, equLang)) {
        ui_->CutEquBtn->setEnabled(false);
        return;
    }
    // Edited texts that name another word (or none) must not cut that word's link.
    const std::string word = FromQt(ui_->IncludedWord->text(), TextKind::VocabularyText);
    const std::uint8_t lang = LangIdOf(FromQt(ui_->MLangBox->currentText()));
    std::int32_t id = 0;
    if (!ModWordValid() || FindWord(word, lang, id) != ModWordIndex) return;
    {
        const TUndoStep step(TStepKind::CutEqu);
        CutEqu(word, lang, equWord, equLang);
    }
    FillEquivalentList();
    ui_->CutEquBtn->setEnabled(false);
    SaveVocabulary();
}

bool TModifyForm::FieldsAdmitted() const {
    using Platform::AdmitText;
    return AdmitText(ui_->MLangBox->currentText(), TextKind::Plain) &&
           AdmitText(ui_->IncludedWord->text(), TextKind::VocabularyText) &&
           AdmitText(ui_->IncludedPron->text(), TextKind::VocabularyText) &&
           AdmitText(ui_->NotesMemo->Text(), TextKind::VocabularyText);
}

void TModifyForm::ModifyBtnClick() {
    if (!FieldsAdmitted()) return;
    std::int32_t id = 0;
    // The note belongs to the word whose links the list shows; when the word is no longer
    // found under its original text, no note is written anywhere.
    const bool listedWordFound =
        ModWordValid() && FindWord(OrigWord, Lang1Id(), id) == ModWordIndex;
    std::string note;
    for (const std::string& line : ui_->NotesMemo->Lines()) note += line;
    note = Platform::Trim(note);
    {
        const TUndoStep step(TStepKind::Modify);
        ModifyWord(OrigWord, FromQt(ui_->IncludedWord->text(), TextKind::VocabularyText),
                   FromQt(ui_->IncludedPron->text(), TextKind::VocabularyText), Lang1Id(),
                   LangIdOf(FromQt(ui_->MLangBox->currentText())));
        // Notes stay paired with Equls: a note is only ever stored for an existing link.
        if (!note.empty() && listedWordFound)
            SetLinkNote(ModWordIndex,
                        NoteIndex >= 0 ? static_cast<std::size_t>(NoteIndex)
                                       : std::numeric_limits<std::size_t>::max(),
                        note);
    }

    SaveVocabulary();
    AnnounceTableChange();
    CloseWindow();
}

void TModifyForm::OKBtnClick() { CloseWindow(); }
