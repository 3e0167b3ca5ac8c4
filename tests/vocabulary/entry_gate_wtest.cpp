// Random texts pasted into each field of the word entry dialog, as a hostile learner would: each
// is either refused (one box naming the first character the file cannot carry, the field and
// the file as they were) or added, saved and read back exactly as it was pasted.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/Controls.h"
#include "platform/TextGate.h"
#include "vocabulary/entry_fixture.h"

using namespace VocEngine;

namespace {

constexpr unsigned kSeed = 20261216;
constexpr int kTexts = 400;  // per field

// The code page as its decoder sees it: which character stands for which byte.
std::map<char16_t, char> Bytes() {
    std::map<char16_t, char> bytes;
    for (int b = 0; b < 256; ++b)
        bytes.emplace(CodePage::ToUnicode(static_cast<unsigned char>(b)).unicode(),
                      static_cast<char>(b));
    return bytes;
}

// What a vocabulary text may not hold: a character without a byte, or a byte of the file's
// marks (00 to 08). Nothing when every character may be stored.
std::optional<char32_t> FirstUnstorable(const QString& text,
                                        const std::map<char16_t, char>& bytes) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            return QChar::surrogateToUcs4(u, text.at(i + 1).unicode());
        const auto it = bytes.find(u);
        if (it == bytes.end() || static_cast<unsigned char>(it->second) <= 8) return u;
    }
    return std::nullopt;
}

// Every byte value as a code unit, code points from every plane (as surrogate pairs beyond
// the first, lone surrogates within it) and, most often, characters the code page holds.
QString RandomText(std::mt19937& random) {
    const auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    QString text;
    const int length = pick(1, 6);
    for (int i = 0; i < length; ++i) {
        const int kind = pick(0, 9);
        if (kind < 3) {
            text += QChar(static_cast<char16_t>(pick(0, 255)));
        } else if (kind < 5) {
            const char32_t c = static_cast<char32_t>(pick(0, 16) * 0x10000 + pick(0, 0xFFFF));
            if (c > 0xFFFF)
                text += QString::fromUcs4(&c, 1);
            else
                text += QChar(static_cast<char16_t>(c));
        } else {
            text += CodePage::ToUnicode(static_cast<unsigned char>(pick(9, 255)));
        }
    }
    return text;
}

std::string Dump(const TVocabulary& words) {
    std::ostringstream out;
    for (const TVocWord& w : words) {
        out << '[' << w.Word << "][" << w.Pron << "] id " << w.Id << " lang " << int(w.Lang)
            << " score " << int(w.Score) << " equls";
        for (std::size_t k = 0; k < w.Equls.size(); ++k)
            out << ' ' << w.Equls[k] << " [" << NoteOf(w, k) << ']';
        out << '\n';
    }
    return out.str();
}

// Keeps the information boxes in order: a random expression may draw the parser's own
// verdicts, which are not what is tested here. Any other kind of box fails the test.
class BoxLog final : public Platform::Dialogs {
  public:
    explicit BoxLog(ScriptedUser& user) : user_(user) { Platform::SetDialogs(this); }
    ~BoxLog() override { Platform::SetDialogs(&user_); }
    void Information(const std::string& text) override { boxes_.push_back(text); }
    bool Question(const std::string& text) override { return Unexpected(text); }
    bool InputQuery(const std::string& caption, const std::string&, std::string&) override {
        return Unexpected(caption);
    }
    void GeneralError(const std::string& message) override { Unexpected(message); }
    bool SaveFileName(const Platform::SaveFileRequest& request, std::string&) override {
        return Unexpected(request.title);
    }
    std::vector<std::string> Take() { return std::exchange(boxes_, {}); }

  private:
    static bool Unexpected(const std::string& text) {
        ADD_FAILURE() << "unexpected box " << text;
        return false;
    }
    ScriptedUser& user_;
    std::vector<std::string> boxes_;
};

bool IsRefusal(const std::string& box) {
    return box.rfind("Tolvane cannot store the character ", 0) == 0;
}

class EntryGate : public DialogsFixture {
  protected:
    void SetUp() override {
        Start({{"English", 'E'}, {"German", 'G'}}, "English", "German");
        AddNew_Form->ShowWindow();
        Pump();
    }

    struct Field {
        const char* name;
        QWidget* control;
        std::function<QString()> text;
        std::function<void(const QString&)> set;  // as the program sets it, past the gate
    };

    // Fills the fields with plain values that make "Add" add one new word.
    static void FillFields(int n) {
        Control<QLineEdit>(AddNew_Form, "WordStrInput")->setText(QStringLiteral("w%1").arg(n));
        Control<QLineEdit>(AddNew_Form, "PronuncStr")->setText(QStringLiteral("p"));
        Control<Platform::TMemo>(AddNew_Form, "Exp1")->SetLines({"e" + std::to_string(n)});
    }
};

TEST_F(EntryGate, RandomTextsAreRefusedWithTheFileUntouchedOrSavedAndReadBackEqual) {
    const std::map<char16_t, char> bytes = Bytes();
    const Field fields[] = {
        {"word", Control<QLineEdit>(AddNew_Form, "WordStrInput"),
         [] { return Control<QLineEdit>(AddNew_Form, "WordStrInput")->text(); },
         [](const QString& t) { Control<QLineEdit>(AddNew_Form, "WordStrInput")->setText(t); }},
        {"pronunciation", Control<QLineEdit>(AddNew_Form, "PronuncStr"),
         [] { return Control<QLineEdit>(AddNew_Form, "PronuncStr")->text(); },
         [](const QString& t) { Control<QLineEdit>(AddNew_Form, "PronuncStr")->setText(t); }},
        {"expression", Control<Platform::TMemo>(AddNew_Form, "Exp1"),
         [] { return Control<Platform::TMemo>(AddNew_Form, "Exp1")->Text(); },
         [](const QString& t) { Control<Platform::TMemo>(AddNew_Form, "Exp1")->setPlainText(t); }},
    };
    using Boxes = std::vector<std::string>;
    BoxLog log(user);
    std::mt19937 random(kSeed);
    int refused = 0, saved = 0, n = 0;
    for (const Field& field : fields) {
        for (int i = 0; i < kTexts && !HasFailure(); ++i, ++n) {
            const QString text = RandomText(random);
            SCOPED_TRACE(std::string(field.name) + ", text " + std::to_string(i) + ": " +
                         text.toUtf8().toStdString());
            FillFields(n);
            const QString old = field.text();
            const std::string file = Words();
            const std::string table = Dump(Vocabulary);
            // The memo takes every kind of line break as its own.
            QString shown = text;
            if (field.control == Control<Platform::TMemo>(AddNew_Form, "Exp1")) {
                shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                for (QChar& c : shown)
                    if (c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                        c = u'\n';
            }
            const std::optional<char32_t> unstorable = FirstUnstorable(shown, bytes);

            // Pasted over the whole field, as the learner does.
            field.control->setFocus();
            QTest::keyClick(field.control, Qt::Key_A, Qt::ControlModifier);
            QApplication::clipboard()->setText(text);
            QTest::keyClick(field.control, Qt::Key_V, Qt::ControlModifier);
            Pump();

            if (unstorable) {
                ++refused;
                const Boxes refusal{Platform::RefusalMessage(*unstorable)};
                EXPECT_EQ(log.Take(), refusal);
                EXPECT_EQ(field.text(), old);
                // Put there past the gate, it is stopped again at "Add".
                field.set(text);
                QTest::mouseClick(Control<QPushButton>(AddNew_Form, "AddBtn"), Qt::LeftButton);
                Pump();
                EXPECT_EQ(log.Take(), refusal);
                EXPECT_EQ(Words(), file);
                EXPECT_EQ(Dump(Vocabulary), table);
                continue;
            }

            ++saved;
            EXPECT_EQ(log.Take(), Boxes());
            ASSERT_EQ(field.text(), shown);
            QTest::mouseClick(Control<QPushButton>(AddNew_Form, "AddBtn"), Qt::LeftButton);
            Pump();
            const Boxes boxes = log.Take();
            if (field.control != Control<Platform::TMemo>(AddNew_Form, "Exp1")) {
                EXPECT_EQ(boxes, Boxes());
            }
            EXPECT_TRUE(std::none_of(boxes.begin(), boxes.end(), IsRefusal));
            ASSERT_NE(Words(), file) << "the word was added and saved";

            // What was pasted is in the table, byte for byte.
            std::string stored;
            for (QChar c : text) stored += bytes.at(c.unicode());
            std::int32_t id = 0;
            if (field.control == Control<QLineEdit>(AddNew_Form, "WordStrInput")) {
                EXPECT_GE(FindWord(stored, 'E', id), 0);
            }
            if (field.control == Control<QLineEdit>(AddNew_Form, "PronuncStr")) {
                EXPECT_EQ(WordOf("w" + std::to_string(n), 'E').Pron, stored);
            }

            // And the file gives back the table as it is in memory.
            TVocabulary reread;
            ASSERT_TRUE(ParseVocabulary(Words(), reread));
            EXPECT_EQ(Dump(reread), Dump(Vocabulary));
        }
    }
    std::printf("[ seed %u ] %d texts: %d refused, %d saved and read back\n", kSeed, n, refused,
                saved);
    EXPECT_GT(refused, kTexts / 2);
    EXPECT_GT(saved, kTexts / 2);
}

}  // namespace
