#pragma once
// The program started with a language set, two chosen languages and a vocabulary file, for
// the tests of the word entry, modification and setup dialogs.
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QTest>
#include <string>
#include <utility>
#include <vector>

#include "engine/VocEngine.h"
#include "platform/Controls.h"
#include "vocabulary/AddNew.h"
#include "vocabulary/VocabularyU.h"
#include "vocabulary/vocabulary_fixture.h"

using VocabularyTest::Record;

class DialogsFixture : public VocabularyTest::VocabularyFixture {
  public:
    using Language = std::pair<std::string, std::uint8_t>;

  protected:
    static std::string Header() { return "Vocabulary v0.1"; }

    // Languages in slot order from slot 1; the vocabulary window's two languages; the
    // records of "words.voc" after its header.
    void Start(const std::vector<Language>& languages, const std::string& lang1,
               const std::string& lang2, const std::string& records = "") {
        WriteQuietStartFiles();
        VocEngine::TLangSet set;
        set.SetMagic();
        int slot = 1;
        for (const auto& [name, id] : languages) {
            set.SetName(slot, name);
            set.SetId(slot, id);
            ++slot;
        }
        PutWorkFile("langset.cfg", std::string(set.Bytes.begin(), set.Bytes.end()));
        VocEngine::TVocSettings settings;
        settings.SetVocFileName("words.voc");
        settings.SetLang1Name(lang1);
        settings.SetLang2Name(lang2);
        PutWorkFile("voc.ini", std::string(settings.Bytes.begin(), settings.Bytes.end()));
        PutWorkFile("words.voc", Header() + records);
        StartProgram();
    }

    std::string Words() const { return WorkFile("words.voc"); }

    // Clicks a row of a list as the learner does.
    static void ClickRow(QListWidget* list, int row) {
        QListWidgetItem* item = list->item(row);
        ASSERT_NE(item, nullptr) << "no row " << row;
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(item).center());
    }

    // A right-click on a row, as the learner opens the list's menu.
    static void RightClickRow(QListWidget* list, int row) {
        QListWidgetItem* item = list->item(row);
        ASSERT_NE(item, nullptr) << "no row " << row;
        const QPoint at = list->visualItemRect(item).center();
        QTest::mousePress(list->viewport(), Qt::RightButton, {}, at);
        QTest::mouseRelease(list->viewport(), Qt::RightButton, {}, at);
    }

    // The names of the controls that Tab visits from `first`, `count` steps.
    static std::vector<std::string> TabOrder(QWidget* first, int count) {
        QApplication::setActiveWindow(first->window());
        first->setFocus();
        std::vector<std::string> order{first->objectName().toStdString()};
        for (int i = 0; i < count; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            if (!focus) break;
            // An editable combo box's own line edit stands for the box.
            if (qobject_cast<QComboBox*>(focus->parentWidget())) focus = focus->parentWidget();
            order.push_back(focus->objectName().toStdString());
        }
        return order;
    }

    // The word of the table with this text and language; fails the test when absent.
    static const VocEngine::TVocWord& WordOf(const std::string& text, std::uint8_t lang) {
        std::int32_t id = 0;
        const std::int32_t index = VocEngine::FindWord(text, lang, id);
        EXPECT_GE(index, 0) << "no word " << text;
        static const VocEngine::TVocWord none;
        return index >= 0 ? VocEngine::Vocabulary[index] : none;
    }
};
