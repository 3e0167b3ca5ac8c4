#pragma once
// The vocabulary setup dialog: which vocabulary file is in use, a new empty one, the
// languages of the set, and the page the vocabulary window opens on.
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Form.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
namespace Ui {
class TSetupForm;
}

class TSetupForm : public TForm {
    Q_OBJECT
  public:
    TSetupForm();
    ~TSetupForm() override;

    // Chooses the item of "On Start Show" (0 "Teacher", 1 "My Vocabulary").
    void SetOnLauchShow(std::uint8_t page);

    // The file "&Load Voc." makes current.
    std::string SelectedFile;
    // Makes the vocabulary file `path` (a native name) the one in use, as "&Load Voc." makes a
    // file of the list; false, said in a box, when voc.ini cannot store its name.
    bool LoadVocabularyFile(const std::string& path);

    void FillLanguageList();
    void FileListBoxChange();
    void FileListBoxClick() { FileListBoxChange(); }
    void CreateNewVocBtnClick();
    void ReloadBtnClick();
    void AddLangBtnClick();
    void DeleteLangBtnClick();
    void LangListClick();
    void OnLauchShowClick(int position);
    void OKBtnClick();
    // "Restore..." (Ctrl+R, and the context menu of the window and its lists): the versions
    // the saves kept, in the Restore window.
    void RestoreItemClick();
    // "Copy for any script...": writes the open vocabulary as a new file that takes words in
    // any script and makes it the one in use; the classic file stays as it was.
    void ConvertItemClick();
    // "Voices..." (the context menu): how the words of each language are spoken.
    void VoicesItemClick();

  protected:
    void FormShow() override;

  private:
    QAction* RestoreItem = nullptr;
    QAction* ConvertItem = nullptr;
    QAction* VoicesItem = nullptr;
    std::unique_ptr<Ui::TSetupForm> ui_;
    // Lists the "*.voc" files of the working directory.
    void ReadFileList();
    void SetSourceFileCaption(const std::string& text);
    // Shows again what a restore may have changed: the file in use, the languages, the page.
    void ShowRestoredSettings();
    QButtonGroup* onLauchShowItems_ = nullptr;
    QString fileListDirectory_;
    // The character that keeps the file chosen in the list out of voc.ini, if one does.
    std::optional<char32_t> selectedRefused_;
    bool fileListRead_ = false;
};

extern TSetupForm* SetupForm;
