#pragma once
// The whole program with a learner's vocabulary on disk, for the tests of the vocabulary
// window and its Teacher page.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/VocEngine.h"
#include "launcher/TolvaneU.h"
#include "platform/Controls.h"
#include "support/ProgramFixture.h"
#include "teacher/EqulsView.h"
#include "vocabulary/VocabularyU.h"
#include "vocabulary/WordListBox.h"

namespace VocabularyTest {

// One word as the vocabulary file stores it.
struct Word {
    std::string text;
    std::string pron;
    std::int32_t id = 0;
    std::uint8_t lang = 0;
    std::uint8_t score = 0;
    std::vector<std::pair<std::int32_t, std::string>> equls;  // id and note
};

inline std::string HexNumber(std::uint32_t value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), digits[value % 16]);
        value /= 16;
    } while (value != 0);
    return text;
}

inline std::string Record(const Word& w) {
    std::string bytes = "\x01\x02" + w.text;
    if (!w.pron.empty()) bytes += "\x03" + w.pron;
    bytes += "\x07" + HexNumber(static_cast<std::uint32_t>(w.id));
    bytes += '\x05';
    bytes += static_cast<char>(w.lang);
    const std::string score = HexNumber(w.score);
    bytes += "\x08" + std::string(score.size() < 2 ? "0" : "") + score;
    for (const auto& [id, note] : w.equls) {
        bytes += "\x04" + HexNumber(static_cast<std::uint32_t>(id));
        if (!note.empty()) bytes += "\x06" + note;
    }
    if (!w.equls.empty()) bytes += '\x00';
    return bytes;
}

inline std::string VocabularyFile(const std::vector<Word>& words) {
    std::string bytes = "Vocabulary v0.1";
    for (const Word& w : words) bytes += Record(w);
    return bytes;
}

constexpr std::uint8_t English = 'E';
constexpr std::uint8_t German = 'G';
constexpr std::uint8_t Spanish = 'S';
constexpr std::uint8_t Universal = 255;

class VocabularyFixture : public ProgramFixture {
  protected:
    // The learner's files: the languages English (E), German (G), Spanish (S) and UNI (255),
    // the two languages and the first page of the vocabulary window, and the words.
    void WriteFiles(const std::vector<Word>& words, const std::string& lang1,
                    const std::string& lang2, std::uint8_t startPage) {
        WriteQuietStartFiles();
        VocEngine::TLangSet langs;
        langs.SetMagic();
        const std::pair<std::uint8_t, const char*> set[] = {
            {English, "English"}, {German, "German"}, {Spanish, "Spanish"}, {Universal, "UNI"}};
        int slot = 1;
        for (const auto& [id, name] : set) {
            langs.SetId(slot, id);
            langs.SetName(slot, name);
            ++slot;
        }
        PutWorkFile("langset.cfg", std::string(langs.Bytes.begin(), langs.Bytes.end()));
        VocEngine::TVocSettings settings;
        settings.SetVocFileName("words.voc");
        settings.SetLang1Name(lang1);
        settings.SetLang2Name(lang2);
        settings.SetStartPage(startPage);
        PutWorkFile("voc.ini", std::string(settings.Bytes.begin(), settings.Bytes.end()));
        PutWorkFile("words.voc", VocabularyFile(words));
    }

    // F5 in the launcher, as the learner opens the vocabulary.
    void ShowVocabulary() {
        PressKey(Tolvane, Qt::Key_F5);
        Pump();
    }

    static std::vector<std::string> Lines(const TWordListBox* list) {
        std::vector<std::string> lines;
        for (int i = 0; i < list->Count(); ++i) lines.push_back(list->Line(i));
        return lines;
    }
    static std::vector<std::string> Lines(const QListWidget* list) {
        std::vector<std::string> lines;
        for (int i = 0; i < list->count(); ++i)
            lines.push_back(Platform::FromQt(list->item(i)->text()));
        return lines;
    }

    // A click on the line of a word list that shows `text`.
    static void ClickLine(TWordListBox* list, const std::string& text) {
        for (int row = 0; row < list->Count(); ++row) {
            if (list->Line(row) != text) continue;
            list->scrollTo(list->model()->index(row, 0));
            const QRect rect = list->visualRect(list->model()->index(row, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
            return;
        }
        ADD_FAILURE() << "no line " << text;
    }

    // The learner chooses a language from the list of a language box.
    static void ChooseLanguage(QComboBox* box, const char* name) {
        const int index = box->findText(QString::fromLatin1(name));
        ASSERT_GE(index, 0) << name;
        box->setCurrentIndex(index);
    }

    static void TypeAnswer(const std::string& text) {
        Control<QLineEdit>(VocabularyForm, "InputQuery")->clear();
        QTest::keyClicks(Control<QLineEdit>(VocabularyForm, "InputQuery"), Platform::ToQt(text));
    }

    static void PressEnterInAnswer() {
        PressKey(Control<QLineEdit>(VocabularyForm, "InputQuery"), Qt::Key_Return);
    }

    static std::string AskedWord() {
        return Platform::FromQt(Control<QLabel>(VocabularyForm, "AskedWord")->text());
    }
};

}  // namespace VocabularyTest
