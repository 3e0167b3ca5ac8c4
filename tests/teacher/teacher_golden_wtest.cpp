// A whole quiz session with the random source seeded: every word asked, every box, what the
// equivalents window shows, every log line and the saved vocabulary's bytes, compared with a
// transcript recorded from the Teacher as first built. With the learning options off (as they
// are unless the learner turns them on) nothing of it may change. Run with
// TOLVANE_WRITE_GOLDEN=1 to record the transcript anew (only ever on purpose).
#include <QCheckBox>
#include <QFile>
#include <QTimer>
#include <cstdlib>
#include <sstream>

#include "platform/TextEncoding.h"
#include "teacher/Teacher.h"
#include "vocabulary/vocabulary_fixture.h"

namespace {

using namespace VocabularyTest;

// Answers every box and modal window, writing each into the transcript.
class RecordingUser final : public Platform::Dialogs, public Platform::ModalRunner {
  public:
    // The platform is given this object's address and the destructor takes nothing back, so
    // Restore must run before the recorder goes out of scope. The stream is held by reference and
    // must outlive it too.
    explicit RecordingUser(std::ostringstream& out) : out_(out) {
        Platform::SetDialogs(this);
        Platform::SetModalRunner(this);
    }
    void Restore(ScriptedUser& user, Platform::ModalRunner& runner) {
        Platform::SetDialogs(&user);
        Platform::SetModalRunner(&runner);
    }

    void Information(const std::string& text) override { out_ << "box: " << Shown(text) << "\n"; }
    // Yes to everything lets the saving offered on closing go through, so the new scores reach the
    // file whose bytes end the transcript.
    bool Question(const std::string& text) override {
        out_ << "question: " << Shown(text) << " -> Yes\n";
        return true;
    }
    bool InputQuery(const std::string&, const std::string& prompt, std::string&) override {
        ADD_FAILURE() << "input box " << prompt;
        return false;
    }
    void GeneralError(const std::string& message) override {
        ADD_FAILURE() << "error box " << message;
    }
    bool SaveFileName(const Platform::SaveFileRequest&, std::string&) override { return false; }

    void Run(TForm* form) override {
        // The modal loop below blocks, so the recording is queued first and runs once the loop
        // turns. With the form as context, the call is dropped if the form is destroyed before
        // that.
        QTimer::singleShot(0, form, [this, form] {
            Record(form);
            // The window is recorded before OK because its list is emptied after the check. OK,
            // unlike closing by the frame, also applies a ticked HideCheck.
            if (form == EqulsListForm) Control<QPushButton>(EqulsListForm, "OKBtn")->click();
            if (form->isVisible()) form->hide();
        });
        Platform::RunModalLoop(form);
    }

  private:
    static std::string Shown(const std::string& codePageText) {
        return Platform::ToQt(codePageText).toUtf8().toStdString();
    }
    static std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

    void Record(TForm* form) {
        if (form != EqulsListForm) {
            out_ << "modal: " << form->objectName().toStdString() << "\n";
            return;
        }
        out_ << "equivalents: " << Utf8(Control<QLabel>(EqulsListForm, "AskedWordLabel")->text())
             << " | " << Utf8(Control<QLabel>(EqulsListForm, "ResultLabel")->text()) << " |";
        for (int i = 0; i < Control<QListWidget>(EqulsListForm, "EqulsList")->count(); ++i)
            out_ << " " << Utf8(Control<QListWidget>(EqulsListForm, "EqulsList")->item(i)->text())
                 << ";";
        out_ << " size " << EqulsListForm->width() << "x" << EqulsListForm->height() << ", shown:";
        // The search goes through nested children as well, and each position is relative to the
        // child's own parent. Unnamed widgets and Qt's internal "qt_" ones are left out, so the
        // layout recorded is that of the named controls.
        for (QWidget* child : EqulsListForm->findChildren<QWidget*>()) {
            const QString name = child->objectName();
            if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")) &&
                child->isVisibleTo(EqulsListForm))
                out_ << " " << name.toStdString() << "@" << child->geometry().x() << ","
                     << child->geometry().y() << "," << child->width() << "x" << child->height();
        }
        out_ << "\n";
    }

    std::ostringstream& out_;
};

// Gives two digits a byte and 32 bytes a line: 33 bytes make a line of 64 digits and one of 2. The
// break comes before bytes 32, 64 and so on, so no blank line ends the dump; empty input gives a
// lone newline.
std::string HexLines(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % 32 == 0) out += i == 0 ? "" : "\n";
        // Where char is signed, a byte such as 0xe4 would be negative and index outside the
        // digits; as unsigned it gives 14 and 4, "e4".
        const auto b = static_cast<unsigned char>(bytes[i]);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out + "\n";
}

struct Session {
    const char* label;
    Platform::TextEncoding encoding;
    const char* fixture;
};

// GoogleTest finds this by argument lookup and prints the label for a parameter instead of its raw
// bytes.
void PrintTo(const Session& s, std::ostream* os) { *os << s.label; }

class GoldenSession : public VocabularyFixture, public ::testing::WithParamInterface<Session> {
  protected:
    // English and German words, linked both ways; accents and case in plenty, a word with no
    // equivalent, a hidden word.
    std::vector<Word> Words(Platform::TextEncoding encoding) const {
        const auto t = [encoding](const char* utf8) {
            return Platform::Encode(QString::fromUtf8(utf8), encoding);
        };
        // In each row the third value is the word's id, the fifth its score (255 hides it), and
        // the last its links as pairs of id and note. A link needs its counterpart: house names 2,
        // and Haus names 1.
        return {
            {t("house"), "", 1, English, 0, {{2, t("das")}}},
            {t("Haus"), "", 2, German, 1, {{1, ""}}},
            {t("girl"), "", 3, English, 2, {{4, ""}}},
            {t("Mädchen"), "", 4, German, 0, {{3, ""}}},
            {t("street"), "", 5, English, 1, {{6, t("die")}}},
            {t("Straße"), "", 6, German, 0, {{5, ""}}},
            {t("cat"), "", 7, English, 0, {{8, ""}, {9, t("männlich")}}},
            {t("Katze"), "", 8, German, 3, {{7, ""}}},
            {t("Kater"), "", 9, German, 2, {{7, ""}}},
            {t("coffee"), "", 10, English, 1, {{11, ""}, {18, ""}}},
            {t("Kaffee"), "", 11, German, 0, {{10, ""}}},
            {t("lonely"), "", 12, English, 0, {}},
            {t("ghost"), "", 13, English, 255, {{14, ""}}},
            {t("Geist"), "", 14, German, 0, {{13, ""}}},
            {t("ice"), "", 15, English, 4, {{16, ""}}},
            {t("Eis"), "", 16, German, 0, {{15, ""}}},
            {t("Übung"), "", 17, German, 1, {{19, ""}}},
            {t("Café"), "", 18, German, 0, {{10, ""}}},
            {t("exercise"), "", 19, English, 0, {{17, ""}}},
        };
    }

    // The learner's answer to the k-th check: exact, in capitals, without accents, wrong,
    // first letter's case changed, one letter too many; a blank answer now and then.
    static std::string AnswerFor(int k) {
        const std::vector<std::string>& expected = Teacher::ExpectedAnswers;
        // No answers are expected for a word without equivalents, such as lonely, or when no word
        // is being asked; the check is still made, with a fixed text.
        if (expected.empty()) return "nothing";
        // Case and accents are changed on decoded text, since in UTF-8 a letter such as Ü takes
        // more than one byte.
        const Platform::TextEncoding encoding = Platform::VocabularyEncoding();
        const QString first = Platform::Decode(expected.front(), encoding);
        const QString last = Platform::Decode(expected.back(), encoding);
        QString answer;
        // Expecting only Mädchen, the six kinds give Mädchen, MÄDCHEN, Madchen, xyz, mädchen and
        // Mädchens.
        switch (k % 6) {
            case 0:
                answer = first;
                break;
            case 1:
                answer = last.toUpper();
                break;
            case 2: {
                // Decomposition splits ä into a and a combining mark, which the loop drops. ß has
                // no decomposition, so Straße keeps it.
                const QString split = first.normalized(QString::NormalizationForm_D);
                for (const QChar c : split)
                    if (c.category() != QChar::Mark_NonSpacing) answer += c;
                break;
            }
            case 3:
                answer = QStringLiteral("xyz");
                break;
            case 4:
                answer = first;
                answer[0] = answer[0].isUpper() ? answer[0].toLower() : answer[0].toUpper();
                break;
            default:
                answer = last + QLatin1Char('s');
                break;
        }
        return Platform::Encode(answer, encoding);
    }
};

TEST_P(GoldenSession, GivesTheRecordedTranscript) {
    const Session& session = GetParam();
    std::vector<Word> words = Words(session.encoding);
    WriteFiles(words, "English", "German", 0);
    // The first 15 bytes are the header "Vocabulary v0.1"; the "u" header takes its place and the
    // records follow unchanged. This has to be done before StartProgram reads the file.
    if (session.encoding == Platform::TextEncoding::Utf8)
        PutWorkFile("words.voc", "Vocabulary u0.1" + VocabularyFile(words).substr(15));
    StartProgram();

    std::ostringstream out;
    RecordingUser recorder(out);
    const auto asked = [&] {
        out << "asked: " << AskedWord().size() << " "
            << Control<QLabel>(VocabularyForm, "AskedWord")->text().toUtf8().toStdString() << "\n";
    };
    ShowVocabulary();
    out << "page: "
        << Control<QTabWidget>(VocabularyForm, "TabbedVocabulary")->tabText(0).toStdString()
        << " | "
        << Control<QLabel>(VocabularyForm, "LabelAskedWords")->text().toUtf8().toStdString()
        << "\n";
    asked();
    // 36 rounds go through the six kinds of answer six times.
    for (int k = 0; k < 36; ++k) {
        if (k == 7) {
            // A blank answer only brings a box: nothing is checked and no word drawn, so the same
            // question is still open for this round's real answer.
            TypeAnswer("   ");
            PressEnterInAnswer();
        }
        // The box keeps its state between checks, so it is ticked for round 9 and cleared in round
        // 10; otherwise later checks would hide their words too.
        if (k == 9 || k == 10) Control<QCheckBox>(EqulsListForm, "HideCheck")->setChecked(k == 9);
        // The reset empties the asked list and the log, so that words already asked can be drawn
        // again in a session with more rounds than words.
        if (k == 14) {
            out << "reset\n";
            QTest::mouseClick(Control<QPushButton>(VocabularyForm, "RSTteacherBtn"),
                              Qt::LeftButton);
        }
        // Clearing sets every score to 0, hidden words included, so from here ghost can be asked
        // as well.
        if (k == 24) {
            out << "clear scores\n";
            QTest::mouseClick(Control<QPushButton>(VocabularyForm, "ClrTotScr"), Qt::LeftButton);
        }
        // The answer is taken before Enter is pressed, because Enter also draws the next question
        // and with it new expected answers.
        const std::string answer = AnswerFor(k);
        out << "answer: " << Platform::Decode(answer, Platform::VocabularyEncoding()).toStdString()
            << "\n";
        Control<QLineEdit>(VocabularyForm, "InputQuery")
            ->setText(Platform::ToQt(answer, Platform::TextKind::VocabularyText));
        PressEnterInAnswer();
        // The newest line is the last one. After a reset or a clearing the log may be empty, and
        // then there is no item to read.
        const int lines = Control<QListWidget>(VocabularyForm, "WordsList")->count();
        out << "log " << lines << ": "
            << (lines ? Control<QListWidget>(VocabularyForm, "WordsList")
                            ->item(lines - 1)
                            ->text()
                            .toStdString()
                      : std::string())
            << "\n";
        // The button goes grey when the asking ends, but Enter still checks, so the rounds carry
        // on past the end.
        out << "next enabled: " << Control<QPushButton>(VocabularyForm, "NextWordBtn")->isEnabled()
            << "\n";
        asked();
    }
    // Escape closes the page, which is when changed scores are saved; the file is read only after
    // that.
    PressKey(Control<QLineEdit>(VocabularyForm, "InputQuery"), Qt::Key_Escape);
    out << "vocabulary file:\n" << HexLines(WorkFile("words.voc"));
    // The fixture's own user and modal runner are put back while the recorder still exists.
    recorder.Restore(user, modal);

    const std::string path = std::string(TOLVANE_TEST_FIXTURES "/teacher/") + session.fixture;
    // The variable counts as set whatever its value, even 0. A recording run is reported as
    // skipped, since it compares nothing.
    if (std::getenv("TOLVANE_WRITE_GOLDEN")) {
        TempDir::Write(path, out.str());
        GTEST_SKIP() << "recorded " << path;
    }
    EXPECT_EQ(out.str(), TempDir::Read(path));
}

// The label becomes the end of the test's name, so it must be unique and hold only letters, digits
// or underscores. Each encoding has its own transcript, as the saved bytes differ.
INSTANTIATE_TEST_SUITE_P(
    BothEncodings, GoldenSession,
    ::testing::Values(Session{"CodePage", Platform::TextEncoding::CodePage, "session_classic.txt"},
                      Session{"AnyScript", Platform::TextEncoding::Utf8, "session_any.txt"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
