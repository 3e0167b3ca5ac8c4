// A vocabulary for any script, as a learner of Russian, Greek, Arabic, Hebrew, Chinese, Hindi or
// an IPA pronunciation uses it: words pasted into the word entry dialog, saved in UTF-8,
// listed, read again and quizzed, character by character.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <optional>

#include "engine/VocEngine.h"
#include "platform/QtDialogs.h"
#include "platform/TextEncoding.h"
#include "teacher/EqulsView.h"
#include "teacher/Teacher.h"
#include "vocabulary/AddNew.h"
#include "vocabulary/VocSetup.h"
#include "vocabulary/WordListBox.h"
#include "vocabulary/vocabulary_fixture.h"

using namespace VocabularyTest;
using VocEngine::TVocWord;

namespace {

struct Entry {
    QString word;     // German slot: the word in its own script
    QString pron;     // its pronunciation
    QString english;  // its one equivalent
};

const Entry Entries[] = {
    {QStringLiteral(u"дом"), QStringLiteral(u"dɔm"), "house"},
    {QStringLiteral(u"σπίτι"), QStringLiteral(u"ˈspiti"), "home"},
    {QStringLiteral(u"بيت"), QStringLiteral(u"bajt"), "dwelling"},
    {QStringLiteral(u"בית"), QString(), "shelter"},
    {QStringLiteral(u"家"), QStringLiteral(u"jiā"), "family"},
    {QStringLiteral(u"घर"), QStringLiteral(u"ɡʱər"), "hut"},
    {QStringLiteral(u"\U0001F3E0 emoji"), QString(), "picture"},
    {QStringLiteral(u"éte\u0301"), QString(), "summer"},  // one é composed, one combined
};

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

class AnyScript : public VocabularyFixture {
  protected:
    // The languages of the fixture, German and English chosen, a vocabulary for any script.
    void StartWithAnyScript() {
        WriteFiles({}, "German", "English", 1);
        PutWorkFile("words.voc", "Vocabulary u0.1");
        StartProgram();
        ShowVocabulary();
    }

    // Puts the text into the control as a paste from the clipboard, as the learner does.
    static void Paste(QWidget* control, const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        control->setFocus();
        QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(control, Qt::Key_Delete);
        else
            QTest::keyClick(control, Qt::Key_V, Qt::ControlModifier);
    }

    static QStringList Shown(const TWordListBox* list) {
        QStringList lines;
        for (int row = 0; row < list->Count(); ++row)
            lines << list->model()->index(row, 0).data().toString();
        return lines;
    }

    // Answers the asked word with `answer` and gives the result the equivalents window shows.
    QString Answer(const QString& answer) {
        QString result;
        user.ExpectModal("EqulsListForm", [&result](QObject*) {
            result = Control<QLabel>(EqulsListForm, "ResultLabel")->text();
            Control<QPushButton>(EqulsListForm, "OKBtn")->click();
        });
        Paste(Control<QLineEdit>(VocabularyForm, "InputQuery"), answer);
        PressEnterInAnswer();
        EXPECT_TRUE(user.Done());
        return result;
    }

    // The answer the asked word expects: the other word of its entry.
    static std::optional<QString> Expected() {
        const QString asked = Control<QLabel>(VocabularyForm, "AskedWord")->text();
        for (const Entry& e : Entries) {
            if (e.english == asked) return e.word;
            if (e.word == asked) return e.english;
        }
        ADD_FAILURE() << "asked " << asked.toStdString();
        return std::nullopt;
    }
};

TEST_F(AnyScript, WordsOfEveryScriptAreEnteredSavedReadAgainAndQuizzedByCharacter) {
    StartWithAnyScript();
    Control<QPushButton>(VocabularyForm, "AddWordBtn")->click();
    ASSERT_TRUE(AddNew_Form->isVisible());
    for (const Entry& e : Entries) {
        Paste(Control<QLineEdit>(AddNew_Form, "WordStrInput"), e.word);
        Paste(Control<QLineEdit>(AddNew_Form, "PronuncStr"), e.pron);
        Paste(Control<Platform::TMemo>(AddNew_Form, "Exp1"), e.english);
        Control<QPushButton>(AddNew_Form, "AddBtn")->click();
    }
    Control<QPushButton>(AddNew_Form, "CancelBtn")->click();
    EXPECT_TRUE(user.Log().empty()) << "nothing was refused";

    // Stored byte for byte in UTF-8, under the second header.
    const std::string file = WorkFile("words.voc");
    VocEngine::TVocabulary stored;
    Platform::TextEncoding encoding = Platform::TextEncoding::CodePage;
    ASSERT_TRUE(VocEngine::ParseVocabulary(file, stored, &encoding));
    EXPECT_EQ(encoding, Platform::TextEncoding::Utf8);
    EXPECT_EQ(file.substr(0, 15), "Vocabulary u0.1");
    const auto find = [&stored](const std::string& text, std::uint8_t lang) -> const TVocWord* {
        for (const TVocWord& w : stored)
            if (w.Word == text && w.Lang == lang) return &w;
        return nullptr;
    };
    for (const Entry& e : Entries) {
        const TVocWord* word = find(Utf8(e.word), German);
        const TVocWord* english = find(Utf8(e.english), English);
        ASSERT_TRUE(word && english) << e.english.toStdString();
        EXPECT_EQ(word->Pron, Utf8(e.pron));
        EXPECT_EQ(word->Equls, VocEngine::TEquls{english->Id});
        EXPECT_EQ(english->Equls, VocEngine::TEquls{word->Id});
    }

    // Listed as they are, in the order of their alphabets, and the same after a new reading.
    const QStringList listed = Shown(Control<TWordListBox>(VocabularyForm, "List1"));
    EXPECT_EQ(listed.size(), static_cast<qsizetype>(std::size(Entries)));
    for (const Entry& e : Entries) EXPECT_TRUE(listed.contains(e.word)) << Utf8(e.word);
    EXPECT_LT(listed.indexOf(QStringLiteral(u"σπίτι")), listed.indexOf(QStringLiteral(u"дом")))
        << "Greek before Cyrillic";
    VocEngine::LoadVocabulary();
    EXPECT_EQ(VocEngine::VocabularyBytes(), file);

    // The quiz takes answers in any script; a wrong one counts its places in characters.
    PressKey(Control<QLineEdit>(VocabularyForm, "InputQuery"), Qt::Key_Escape);
    ShowVocabulary();
    Control<QTabWidget>(VocabularyForm, "TabbedVocabulary")->setCurrentIndex(0);
    int exact = 0;
    int wrongs = 0;
    for (int n = 0; n < 8; ++n) {
        const std::optional<QString> expected = Expected();
        if (!expected) break;
        const std::string bytes = Utf8(*expected);
        const std::vector<std::string_view> places =
            Platform::Characters(bytes, Platform::TextEncoding::Utf8);
        // Words whose characters take more than a byte each are answered wrongly, as long as
        // they have a place left after the wrong one.
        const bool manyBytes = places.size() < bytes.size();
        if (!manyBytes || places.size() < 2 || wrongs == 3) {
            EXPECT_EQ(Answer(*expected), "It's OK My Baby!") << bytes;
            ++exact;
        } else {
            // The first place wrong: one of the word's characters, however many bytes it has;
            // counted in bytes, every place after it would be shifted.
            QString wrong = QStringLiteral("x");
            for (std::size_t k = 1; k < places.size(); ++k)
                wrong +=
                    QString::fromUtf8(places[k].data(), static_cast<qsizetype>(places[k].size()));
            const std::size_t size = places.size();
            const int ratio = static_cast<int>((200 * (size - 1) + size) / (2 * size));
            EXPECT_EQ(Answer(wrong),
                      QStringLiteral("Some errors, average ratio of succes: %1%").arg(ratio))
                << bytes;
            ++wrongs;
        }
        QListWidget* log = Control<QListWidget>(VocabularyForm, "WordsList");
        ASSERT_EQ(log->count(), n + 1);
        EXPECT_TRUE(log->item(n)->text().endsWith(QStringLiteral("= ") + *expected))
            << log->item(n)->text().toStdString();
    }

    EXPECT_GT(wrongs, 0) << "no word of another script was asked";

    // The scores are saved in the same file, its texts untouched.
    user.ExpectQuestion("Your score have hanged!, do you want to save changes?", true);
    PressKey(Control<QLineEdit>(VocabularyForm, "InputQuery"), Qt::Key_Escape);
    EXPECT_TRUE(user.Done());
    VocEngine::TVocabulary saved;
    ASSERT_TRUE(VocEngine::ParseVocabulary(WorkFile("words.voc"), saved));
    int scores = 0;
    for (const TVocWord& w : saved) scores += w.Score;
    EXPECT_EQ(scores, exact);
    stored.swap(saved);
    for (const Entry& e : Entries) EXPECT_TRUE(find(Utf8(e.word), German)) << Utf8(e.word);
}

// A box that quotes what the learner typed shows it as typed, also where the code page lacks it.
TEST_F(AnyScript, ABoxQuotesATextOfAnotherScriptAsTyped) {
    StartWithAnyScript();
    Control<QTabWidget>(VocabularyForm, "TabbedVocabulary")->setCurrentIndex(0);
    Platform::QtDialogs boxes;
    Platform::SetDialogs(&boxes);
    QStringList shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&shown] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown << box->text();
            box->accept();
        }
    });
    closer.start(10);
    // Nothing is asked in an empty vocabulary, so any answer has no equivalent.
    for (const QString& typed : {QStringLiteral(u"кошка 😀"), QStringLiteral(u"čaj")}) {
        Paste(Control<QLineEdit>(VocabularyForm, "InputQuery"), typed);
        PressEnterInAnswer();
    }
    closer.stop();
    Platform::SetDialogs(&user);
    EXPECT_EQ(shown, QStringList({QStringLiteral(u"No equivalent assigned to this word: кошка 😀"),
                                  QStringLiteral(u"No equivalent assigned to this word: čaj")}));
}

// Create New offers the vocabulary for any script as its second file type; a classic one keeps
// refusing what its code page lacks, and its copy for any script takes it.
TEST_F(AnyScript, CreateNewAndTheCopyForAnyScriptAreTheLearnersChoice) {
    WriteFiles({{"\xe8\x61j", "", 1, German, 0, {}}}, "German", "English", 1);  // čaj
    StartProgram();
    ShowVocabulary();
    const std::string classic = WorkFile("words.voc");

    // The copy: a new file in UTF-8, opened at once; the classic one stays as it was.
    user.ExpectModal("SetupForm", [this](QObject*) {
        user.ExpectSaveFile("Name the copy of this vocabulary for any script", "words.voc")
            .ExpectInformation(
                "The copy for any script is a new file beside this one; choose another name.")
            .ExpectSaveFile("Name the copy of this vocabulary for any script", "čaj.voc");
        Control<QAction>(SetupForm, "ConvertItem")->trigger();
        Control<QAction>(SetupForm, "ConvertItem")->trigger();
        Control<QPushButton>(SetupForm, "OKBtn")->click();
    });
    Control<QPushButton>(VocabularyForm, "SetupBtn")->click();
    EXPECT_TRUE(user.Done());
    EXPECT_EQ(WorkFile("words.voc"), classic);
    EXPECT_EQ(WorkFile("čaj.voc"), "Vocabulary u0.1" + Record({"\xc4\x8d"
                                                               "aj",
                                                               "",
                                                               1,
                                                               German,
                                                               0,
                                                               {}}));
    EXPECT_EQ(VocEngine::VocSettings.VocFileName(), "\xe8\x61j.voc");
    EXPECT_EQ(Shown(Control<TWordListBox>(VocabularyForm, "List1")),
              QStringList{QStringLiteral(u"čaj")});

    // Create New: the first type is the classic file, the second one for any script.
    for (const int type : {0, 1}) {
        const std::string name = type == 0 ? "classic.voc" : "any.voc";
        user.ExpectModal("SetupForm", [&](QObject*) {
            user.ExpectSaveFile("Enter new vocabulary file name", name, type);
            Control<QPushButton>(SetupForm, "CreateNewVocBtn")->click();
            Control<QPushButton>(SetupForm, "OKBtn")->click();
        });
        Control<QPushButton>(VocabularyForm, "SetupBtn")->click();
        EXPECT_TRUE(user.Done());
        EXPECT_EQ(WorkFile(name), type == 0 ? "Vocabulary v0.1" : "Vocabulary u0.1");
    }
    Control<QPushButton>(VocabularyForm, "AddWordBtn")->click();
    Paste(Control<QLineEdit>(AddNew_Form, "WordStrInput"), QStringLiteral(u"猫"));
    EXPECT_EQ(Control<QLineEdit>(AddNew_Form, "WordStrInput")->text(), QStringLiteral(u"猫"))
        << "the new vocabulary for any script takes it";
    Paste(Control<Platform::TMemo>(AddNew_Form, "Exp1"), "cat");
    Control<QPushButton>(AddNew_Form, "AddBtn")->click();
    EXPECT_EQ(WorkFile("any.voc"), "Vocabulary u0.1" +
                                       Record({"\xe7\x8c\xab", "", 1, German, 0, {{2, ""}}}) +
                                       Record({"cat", "", 2, English, 0, {{1, ""}}}));
}

}  // namespace
