#include "vocabulary/WelcomeU.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "engine/VocEngine.h"
#include "exchange/Exchange.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "teacher/AnswerHistory.h"
#include "ui_WelcomeU.h"
#include "vocabulary/Collation.h"
#include "vocabulary/VocabularyU.h"

TWelcomeForm* WelcomeForm = nullptr;

// The resources of a static library are linked in only when something calls for them.
static void LoadExampleLists() { Q_INIT_RESOURCE(Examples); }

const char* const TWelcomeForm::ExampleSource = "the FreeDict dictionaries (GNU GPL)";

namespace {

// "Vocabulary v0.1" or "Vocabulary u0.1": a vocabulary file that holds no word is its header.
constexpr qint64 HeaderSize = 15;
constexpr int LanguageNameRoom = 15;

const char* const ExampleLists[] = {":/examples/eng-spa.tsv", ":/examples/eng-ces.tsv"};

// A shipped list: its header names the two languages, each row a word in each.
std::vector<std::vector<QString>> ReadList(const char* resource) {
    QFile file(QString::fromLatin1(resource));
    std::vector<std::vector<QString>> rows;
    if (!file.open(QIODevice::ReadOnly)) return rows;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty()) continue;
        std::vector<QString> row;
        for (const QByteArray& field : line.split('\t')) row.push_back(QString::fromUtf8(field));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

TWelcomeForm::TWelcomeForm() : ui_(std::make_unique<Ui::TWelcomeForm>()) {
    setObjectName(QStringLiteral("WelcomeForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    ui_->setupUi(this);
    SetClientSize(420, 262, true);
    // The name becomes a file name in voc.ini: code-page characters only.
    // 80 characters of the code page (3 bytes at most each in a UTF-8 file name) and ".voc"
    // stay within the 255 bytes of a file name.
    Platform::RestrictToCodePage(ui_->VocNameEdit, Platform::TextKind::Plain, 80);

    QStringList names;
    for (const QString& name : LanguageNames()) names << name;
    for (QComboBox* box : {ui_->LearnBox, ui_->KnowBox}) {
        box->addItems(names);
        Platform::Connect(box, &QComboBox::currentIndexChanged, this,
                          &TWelcomeForm::LanguageBoxChange);
    }
    // The learner's own language, as the system says it, and one to learn that has examples.
    const QString own = QLocale::languageToString(QLocale::system().language());
    const QString english = QStringLiteral("English");
    ui_->KnowBox->setCurrentIndex(
        std::max(0, ui_->KnowBox->findText(names.contains(own) ? own : english)));
    const QString learn =
        ui_->KnowBox->currentText() == english ? QStringLiteral("Spanish") : english;
    ui_->LearnBox->setCurrentIndex(std::max(0, ui_->LearnBox->findText(learn)));

    const auto on = [this](QPushButton* button, void (TWelcomeForm::*handler)()) {
        Platform::Connect(button, &QPushButton::clicked, this, handler);
    };
    on(ui_->ImportBtn, &TWelcomeForm::ImportBtnClick);
    on(ui_->TypeWordsBtn, &TWelcomeForm::TypeWordsBtnClick);
    on(ui_->ExamplesBtn, &TWelcomeForm::ExamplesBtnClick);
    on(ui_->NotNowBtn, &TWelcomeForm::NotNowBtnClick);
    CenterOnScreen();
    LanguageBoxChange();
}

TWelcomeForm::~TWelcomeForm() = default;

bool TWelcomeForm::NoVocabularyHasWords() {
    if (VocEngine::WordCount > 0) return false;
    const QFileInfoList files =
        QDir::current().entryInfoList({QStringLiteral("*.voc")}, QDir::Files | QDir::Readable);
    return std::none_of(files.begin(), files.end(),
                        [](const QFileInfo& file) { return file.size() > HeaderSize; });
}

void TWelcomeForm::OfferOnStart() {
    if (NoVocabularyHasWords()) ShowModal();
}

std::vector<QString> TWelcomeForm::LanguageNames() {
    std::vector<std::string> names;
    for (int l = QLocale::AnyLanguage + 1; l <= QLocale::LastLanguage; ++l) {
        if (l == QLocale::C) continue;  // the "C" locale's, no language
        const QString name = QLocale::languageToString(static_cast<QLocale::Language>(l));
        if (name.isEmpty() || name.size() > LanguageNameRoom ||
            Platform::RefusedCharacter(name, Platform::TextKind::Plain))
            continue;
        names.push_back(Platform::FromQt(name));
    }
    Collation::Sort(names);
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::vector<QString> shown;
    for (const std::string& name : names) shown.push_back(Platform::ToQt(name));
    return shown;
}

std::optional<std::vector<std::vector<QString>>> TWelcomeForm::ExampleRows(const QString& first,
                                                                           const QString& second) {
    static const bool loaded = (LoadExampleLists(), true);
    (void)loaded;
    for (const char* resource : ExampleLists) {
        std::vector<std::vector<QString>> rows = ReadList(resource);
        if (rows.empty() || rows.front().size() != 2) continue;
        const std::vector<QString> header = rows.front();
        const bool same = header[0] == first && header[1] == second;
        const bool swapped = header[0] == second && header[1] == first;
        if (!same && !swapped) continue;
        rows.erase(rows.begin());
        if (swapped)
            for (std::vector<QString>& row : rows) std::swap(row[0], row[1]);
        return rows;
    }
    return std::nullopt;
}

void TWelcomeForm::FormShow() { ui_->VocNameEdit->setFocus(); }

void TWelcomeForm::LanguageBoxChange() {
    const auto rows = ExampleRows(ui_->LearnBox->currentText(), ui_->KnowBox->currentText());
    ui_->ExamplesBtn->setEnabled(rows.has_value());
    ui_->ExamplesLab->setText(
        rows ? QStringLiteral("Tolvane has %1 common words in %2 and %3 to start with, from %4.")
                   .arg(rows->size())
                   .arg(ui_->LearnBox->currentText(), ui_->KnowBox->currentText(),
                        QString::fromLatin1(ExampleSource))
             : QStringLiteral("Tolvane has no example words in %1 and %2: import a list of "
                              "yours, or type your words.")
                   .arg(ui_->LearnBox->currentText(), ui_->KnowBox->currentText()));
}

bool TWelcomeForm::MakeVocabulary(const std::vector<std::vector<QString>>& rows) {
    using namespace VocEngine;
    const QString name = ui_->VocNameEdit->text().trimmed();
    const QString learn = ui_->LearnBox->currentText();
    const QString know = ui_->KnowBox->currentText();
    // A plain file name in the learner's folder: no folder, no hidden file, no control bytes.
    const bool control = std::any_of(name.begin(), name.end(), [](QChar c) {
        return c.unicode() < 0x20 || c.unicode() == 0x7F;
    });
    if (name.isEmpty() || control || name.contains(QLatin1Char('/')) ||
        name.startsWith(QLatin1Char('.'))) {
        Platform::ShowMessage(
            "Give the vocabulary a name, without \"/\" and not beginning with \".\".");
        return false;
    }
    if (learn == know) {
        Platform::ShowMessage("Choose two different languages.");
        return false;
    }
    if (!Platform::AdmitText(name, Platform::TextKind::Plain)) return false;
    const QString file = name + QStringLiteral(".voc");
    // Nothing the learner has is replaced: only a missing file, or one that holds no word.
    const QFileInfo there(file);
    if (there.exists() && (!there.isFile() || there.isSymLink() || there.size() > HeaderSize)) {
        Platform::ShowMessage("There is a file \"" + Platform::FromQt(file) +
                              "\" already; give the vocabulary another name.");
        return false;
    }

    Exchange::TTable table;
    table.Format = Exchange::TFormat::Tsv;
    table.Header = {learn, know};
    table.Roles = Exchange::RolesOfHeader(table.Header);
    table.Rows = rows;
    for (std::size_t i = 0; i < rows.size(); ++i)
        table.RowLines.push_back(static_cast<std::int64_t>(i) + 2);

    ClearVocabulary();
    VocSettings.SetVocFileName(Platform::FromQt(file));
    SaveVocabulary();
    // As after "Create New": a history left under this name belonged to other words.
    AnswerHistory::StartNewHistory();
    // The import adds the languages as the language set's rules give their ids, and the words.
    Exchange::TPlan plan;
    std::string error;
    if (Exchange::PlanImport(table, plan) != Exchange::TOutcome::Done || !plan.Refusal.empty()) {
        Platform::ShowMessage(plan.Refusal.empty() ? error : plan.Refusal);
        return false;
    }
    if (Exchange::ApplyImport(table, plan, error) != Exchange::TOutcome::Done) {
        if (!error.empty()) Platform::ShowMessage(error);
        return false;
    }
    VocSettings.SetLang1Name(Platform::FromQt(learn));
    VocSettings.SetLang2Name(Platform::FromQt(know));
    CloseWindow();
    // Its showing puts the two languages into its boxes, fills the lists and asks a word.
    if (VocabularyForm->isVisible()) VocabularyForm->hide();
    VocabularyForm->ShowWindow();
    return true;
}

void TWelcomeForm::ImportBtnClick() {
    if (MakeVocabulary({})) VocabularyForm->ImportItemClick();
}

void TWelcomeForm::TypeWordsBtnClick() {
    if (MakeVocabulary({})) VocabularyForm->AddWordBtnClick();
}

void TWelcomeForm::ExamplesBtnClick() {
    const auto rows = ExampleRows(ui_->LearnBox->currentText(), ui_->KnowBox->currentText());
    if (rows) MakeVocabulary(*rows);
}

void TWelcomeForm::NotNowBtnClick() { CloseWindow(); }
