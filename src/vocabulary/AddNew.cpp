/*
 * Turns what is typed in the entry window into table changes: a word with its language and
 * pronunciation, and an expression parsed into equivalents in a second language. A click on Add
 * goes through the checks first, then looks up or adds the words and links them in both
 * directions, and then saves and announces the change, so a refused field leaves the table
 * untouched. The language boxes are read by their text, not by the selected row, and are refilled
 * when the language set changes.
 */
#include "vocabulary/AddNew.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "engine/Changes.h"
#include "engine/History.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "ui_AddNew.h"
#include "vocabulary/ExpressionParser.h"

using namespace VocEngine;
using Platform::FromQt;
using Platform::TextKind;
using Platform::ToQt;

TAddNew_Form* AddNew_Form = nullptr;

TAddNew_Form::TAddNew_Form() : ui_(std::make_unique<Ui::TAddNew_Form>()) {
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    ui_->setupUi(this);
    KeepOpenOnEscape();
    Platform::TypedTextBox(ui_->LangBox1);
    Platform::RestrictToCodePage(ui_->WordStrInput, Platform::TextKind::VocabularyText);
    Platform::RestrictToCodePage(ui_->PronuncStr, Platform::TextKind::VocabularyText);
    Platform::TypedTextBox(ui_->LangBox2);
    ui_->Exp1->SetMaxLength(200);
    ui_->Exp1->SetTextKind(Platform::TextKind::VocabularyText);

    Platform::Connect(ui_->WordStrInput, &QLineEdit::textChanged, this,
                      &TAddNew_Form::WordStrInputChange);
    Platform::Connect(ui_->AddBtn, &QPushButton::clicked, this, &TAddNew_Form::AddBtnClick);
    Platform::Connect(ui_->CancelBtn, &QPushButton::clicked, this, &TAddNew_Form::CancelBtnClick);
    Platform::Connect(&Changes(), &TChanges::LanguagesChanged, this,
                      &TAddNew_Form::FillLanguageBoxes);

    CenterOnScreen();
    // FormCreate
    FillLanguageBoxes();
    // The word field is still empty and has sent no textChanged, so this call is what disables the
    // Add button at the start.
    WordStrInputChange();
}

TAddNew_Form::~TAddNew_Form() = default;

// The memo and the language boxes are left to FormShow, which empties the one and puts the two
// languages of the settings into the others.
void TAddNew_Form::OpenBlank() {
    ui_->WordStrInput->clear();
    ui_->PronuncStr->clear();
    ShowWindow();
}

void TAddNew_Form::PrepareFor(const std::string& word, const std::string& pron) {
    ui_->Exp1->Clear();
    ui_->WordStrInput->setText(ToQt(word, TextKind::VocabularyText));
    ui_->PronuncStr->setText(ToQt(pron, TextKind::VocabularyText));
}

void TAddNew_Form::FillLanguageBoxes() {
    QStringList names;
    for (int slot = 1; slot <= TLangSet::Slots; ++slot) {
        const std::string name = LangSet.Name(slot);
        if (!name.empty()) names << ToQt(name);
    }
    for (QComboBox* box : {ui_->LangBox1, ui_->LangBox2}) {
        box->clear();
        box->addItems(names);
        // Filling an empty combo box makes its first item current; without this reset a language
        // nobody chose would stand in the box.
        box->setCurrentIndex(-1);
        box->clearEditText();
    }
}

void TAddNew_Form::FormShow() {
    ui_->LangBox1->setEditText(ToQt(VocSettings.Lang1Name()));
    ui_->LangBox2->setEditText(ToQt(VocSettings.Lang2Name()));
    WordStrInputChange();
    ui_->Exp1->Clear();
}

void TAddNew_Form::WordStrInputChange() {
    ui_->AddBtn->setEnabled(!ui_->WordStrInput->text().isEmpty());
}

TVocWord TAddNew_Form::ReadWordFields() const {
    TVocWord word;
    word.Word = FromQt(ui_->WordStrInput->text(), TextKind::VocabularyText);
    word.Lang = LangIdOf(FromQt(ui_->LangBox1->currentText()));
    word.Pron = FromQt(ui_->PronuncStr->text(), TextKind::VocabularyText);
    word.Score = 0;
    word.Id = -1;
    return word;
}

std::string TAddNew_Form::ExpressionText() const {
    std::string text;
    // An expression broken over two lines is read as one: "ho" and "use" give "house", so a
    // separator needed at the break must be typed.
    for (const std::string& line : ui_->Exp1->Lines()) text += line;
    return text;
}

bool TAddNew_Form::FieldsAdmitted() const {
    using Platform::AdmitText;
    // The chain stops at the first refused field, so the learner gets one message at a time.
    return AdmitText(ui_->LangBox1->currentText(), TextKind::Plain) &&
           AdmitText(ui_->WordStrInput->text(), TextKind::VocabularyText) &&
           AdmitText(ui_->PronuncStr->text(), TextKind::VocabularyText) &&
           AdmitText(ui_->LangBox2->currentText(), TextKind::Plain) &&
           AdmitText(ui_->Exp1->Text(), TextKind::VocabularyText);
}

bool TAddNew_Form::LanguageOf(const QComboBox* box, std::uint8_t& lang) const {
    // An empty or unknown name would file the words under no language at all.
    const std::string name = FromQt(box->currentText());
    // Id 0 stands for no language, and it is written to lang even when the result is false, so
    // callers must not use lang then.
    lang = name.empty() ? 0 : LangIdOf(name);
    if (lang != 0) return true;
    Platform::ShowMessage("Language \"" + name + "\" is not in the language set!");
    return false;
}

void TAddNew_Form::AddBtnClick() {
    if (!FieldsAdmitted()) return;
    TVocWord word = ReadWordFields();
    std::uint8_t equLang = 0;
    // Overwrites the language id that ReadWordFields looked up unchecked.
    if (!LanguageOf(ui_->LangBox1, word.Lang) || !LanguageOf(ui_->LangBox2, equLang)) return;
    const TVocabulary equivalents = ExpressionParser::ParseExpression(ExpressionText(), equLang);

    // On failure the fields keep their text, and nothing is saved or announced.
    if (!AddWordAndEquivalents(word, equivalents)) return;
    SaveVocabulary();
    AnnounceTableChange();
    if (ui_->autoclear->isChecked()) {
        ui_->Exp1->Clear();
        ui_->WordStrInput->clear();
        ui_->PronuncStr->clear();
    }
}

bool TAddNew_Form::AddWordAndEquivalents(TVocWord& word, const TVocabulary& equivalents) {
    // One step for the learner: Ctrl+Z in the vocabulary window takes the whole Add back.
    const TUndoStep step(TStepKind::Add);
    // FindWord fills in word.Id when the word exists; otherwise AddWord does. The typed
    // pronunciation is passed on for a new word alone.
    std::int32_t wordIndex = FindWord(word.Word, word.Lang, word.Id);
    if (wordIndex < 0) {
        wordIndex = AddWord(word.Word, word.Lang, word.Pron, {}, word.Id, {});
        if (wordIndex < 0) return false;  // out of memory, already reported; nothing was added
    }

    // Built once word.Id is settled, since every equivalent links back through it. The notes of
    // the expression go with the forward links; the back links get an empty one.
    const TEquls backIds{word.Id};
    const TNotes backNotes{std::string()};
    TEquls ids;
    TNotes notes;
    for (const TVocWord& equ : equivalents) {
        std::int32_t id = 0;
        const std::int32_t index = FindWord(equ.Word, equ.Lang, id);
        if (index < 0) {
            // An equivalent that cannot be added is skipped before its id is listed, so the word
            // never links to an entry that does not exist.
            if (AddWord(equ.Word, equ.Lang, equ.Pron, backIds, id, backNotes) < 0) continue;
        } else {
            AddEquls(index, backIds, backNotes);
        }
        ids.push_back(id);
        // One note per id, empty or not, keeps both lists in step: with three equivalents and the
        // second skipped, each holds two entries.
        notes.push_back(equ.Notes.empty() ? std::string() : std::string(equ.Notes.front()));
    }
    AddEquls(wordIndex, ids, notes);
    return true;
}

void TAddNew_Form::CancelBtnClick() { CloseWindow(); }
