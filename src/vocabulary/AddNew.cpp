#include "vocabulary/AddNew.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "vocabulary/ExpressionParser.h"
#include "vocabulary/VocabularyU.h"

using namespace VocEngine;
using Platform::FromQt;
using Platform::ToQt;

TAddNew_Form* AddNew_Form = nullptr;

namespace {

using Platform::MakeButton;
using Platform::MakeLabel;
using Platform::Named;

const char* const Exp1Hint =
    "separators(next word): '.' ';' '|' pronunciation identifires: '[ ]'  '( )'  remarks: '//' "
    "'{ }'";

QComboBox* MakeLanguageBox(QWidget* parent, const char* name, int left, int top) {
    auto* box = Named(new QComboBox(parent), name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    Platform::RestrictToCodePage(box->lineEdit());
    Platform::Place(box, left, top, 137, 22);
    return box;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int left, int top) {
    auto* edit = Named(new QLineEdit(parent), name);
    Platform::RestrictToCodePage(edit, Platform::TextKind::VocabularyText);
    Platform::Place(edit, left, top, 137, 22);
    return edit;
}

}  // namespace

TAddNew_Form::TAddNew_Form() {
    setObjectName(QStringLiteral("AddNew_Form"));
    setWindowTitle(QStringLiteral("Add New..."));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    SetClientSize(223, 209, true);

    Label2 = MakeLabel(this, "Label2", "Language:", 8, 8);
    LangBox1 = MakeLanguageBox(this, "LangBox1", 80, 8);
    Label1 = MakeLabel(this, "Label1", "String", 8, 32);
    WordStrInput = MakeEdit(this, "WordStrInput", 80, 32);
    Label3 = MakeLabel(this, "Label3", "pronunc.", 8, 56);
    PronuncStr = MakeEdit(this, "PronuncStr", 80, 56);
    Label4 = MakeLabel(this, "Label4", "to...", 8, 80);
    LangBox2 = MakeLanguageBox(this, "LangBox2", 80, 80);

    Exp1 = Named(new Platform::TMemo(this), "Exp1");
    Exp1->SetMaxLength(200);
    Exp1->SetTextKind(Platform::TextKind::VocabularyText);
    Exp1->setTabChangesFocus(true);
    Exp1->setToolTip(QString::fromLatin1(Exp1Hint));
    Platform::Place(Exp1, 8, 104, 209, 57);

    AddBtn = Named(new QPushButton(QStringLiteral("Add"), this), "AddBtn");
    Platform::Place(AddBtn, 64, 168, 75, 25);
    CancelBtn = Named(new QPushButton(QStringLiteral("OK"), this), "CancelBtn");
    Platform::Place(CancelBtn, 144, 168, 75, 25);
    autoclear = Named(new QCheckBox(QStringLiteral("post-autoclear"), this), "autoclear");
    autoclear->setChecked(true);
    // Wide enough for its caption in the fonts at hand (designed 105).
    Platform::Place(autoclear, 0, 193, 120, 17);

    setTabOrder(WordStrInput, PronuncStr);
    setTabOrder(PronuncStr, Exp1);
    setTabOrder(Exp1, AddBtn);
    setTabOrder(AddBtn, CancelBtn);
    setTabOrder(CancelBtn, LangBox1);
    setTabOrder(LangBox1, LangBox2);
    setTabOrder(LangBox2, autoclear);

    connect(WordStrInput, &QLineEdit::textChanged, this,
            Platform::Guarded([this](const QString&) { WordStrInputChange(); }));
    connect(AddBtn, &QPushButton::clicked, this, Platform::Guarded([this] { AddBtnClick(); }));
    connect(CancelBtn, &QPushButton::clicked, this,
            Platform::Guarded([this] { CancelBtnClick(); }));

    CenterOnScreen();
    // FormCreate
    FillLanguageBoxes();
    WordStrInputChange();
}

TAddNew_Form::~TAddNew_Form() = default;

void TAddNew_Form::OpenBlank() {
    WordStrInput->clear();
    PronuncStr->clear();
    ShowWindow();
}

void TAddNew_Form::PrepareFor(const std::string& word, const std::string& pron) {
    Exp1->Clear();
    WordStrInput->setText(ToQt(word));
    PronuncStr->setText(ToQt(pron));
}

void TAddNew_Form::FillLanguageBoxes() {
    QStringList names;
    for (int slot = 1; slot <= TLangSet::Slots; ++slot) {
        const std::string name = LangSet.Name(slot);
        if (!name.empty()) names << ToQt(name);
    }
    for (QComboBox* box : {LangBox1, LangBox2}) {
        box->clear();
        box->addItems(names);
        box->setCurrentIndex(-1);
        box->clearEditText();
    }
}

void TAddNew_Form::FormShow() {
    LangBox1->setEditText(ToQt(VocSettings.Lang1Name()));
    LangBox2->setEditText(ToQt(VocSettings.Lang2Name()));
    WordStrInputChange();
    Exp1->Clear();
}

void TAddNew_Form::WordStrInputChange() { AddBtn->setEnabled(!WordStrInput->text().isEmpty()); }

TVocWord TAddNew_Form::ReadWordFields() const {
    TVocWord word;
    word.Word = FromQt(WordStrInput->text());
    word.Lang = LangIdOf(FromQt(LangBox1->currentText()));
    word.Pron = FromQt(PronuncStr->text());
    word.Score = 0;
    word.Id = -1;
    return word;
}

std::string TAddNew_Form::ExpressionText() const {
    std::string text;
    for (const std::string& line : Exp1->Lines()) text += line;
    return text;
}

bool TAddNew_Form::FieldsAdmitted() const {
    using Platform::AdmitText;
    using Platform::TextKind;
    return AdmitText(LangBox1->currentText(), TextKind::Plain) &&
           AdmitText(WordStrInput->text(), TextKind::VocabularyText) &&
           AdmitText(PronuncStr->text(), TextKind::VocabularyText) &&
           AdmitText(LangBox2->currentText(), TextKind::Plain) &&
           AdmitText(Exp1->Text(), TextKind::VocabularyText);
}

bool TAddNew_Form::LanguageOf(const QComboBox* box, std::uint8_t& lang) const {
    // An empty or unknown name would file the words under no language at all.
    const std::string name = FromQt(box->currentText());
    lang = name.empty() ? 0 : LangIdOf(name);
    if (lang != 0) return true;
    Platform::ShowMessage("Language \"" + name + "\" is not in the language set!");
    return false;
}

void TAddNew_Form::AddBtnClick() {
    if (!FieldsAdmitted()) return;
    TVocWord word = ReadWordFields();
    std::uint8_t equLang = 0;
    if (!LanguageOf(LangBox1, word.Lang) || !LanguageOf(LangBox2, equLang)) return;
    const TVocabulary equivalents = ExpressionParser::ParseExpression(ExpressionText(), equLang);

    std::int32_t wordIndex = FindWord(word.Word, word.Lang, word.Id);
    if (wordIndex < 0) {
        wordIndex = AddWord(word.Word, word.Lang, word.Pron, {}, word.Id, {});
        if (wordIndex < 0) return;  // out of memory, already reported; nothing was added
    }

    const TEquls backIds{word.Id};
    const TNotes backNotes{std::string()};
    TEquls ids;
    TNotes notes;
    for (const TVocWord& equ : equivalents) {
        std::int32_t id = 0;
        const std::int32_t index = FindWord(equ.Word, equ.Lang, id);
        if (index < 0) {
            if (AddWord(equ.Word, equ.Lang, equ.Pron, backIds, id, backNotes) < 0) continue;
        } else {
            AddEquls(index, backIds, backNotes);
        }
        ids.push_back(id);
        notes.push_back(equ.Notes.empty() ? std::string() : equ.Notes.front());
    }
    AddEquls(wordIndex, ids, notes);

    SaveVocabulary();
    if (VocabularyForm) VocabularyForm->RefreshWordPanels();
    if (autoclear->isChecked()) {
        Exp1->Clear();
        WordStrInput->clear();
        PronuncStr->clear();
    }
}

void TAddNew_Form::CancelBtnClick() { CloseWindow(); }
