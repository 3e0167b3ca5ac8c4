#pragma once
// The "Restore" window: the versions the saves kept of each of the learner's files, and
// putting one back. The program then takes the restored file in, so that nothing it still
// holds in memory is written back over it later.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Backups.h"
#include "platform/Form.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTreeWidget;
namespace Ui {
class TRestoreForm;
}

class TRestoreForm : public TForm {
    Q_OBJECT
  public:
    TRestoreForm();
    ~TRestoreForm() override;

    // The learner's files the program keeps, in the order of the file box.
    enum class TKeptKind {
        Vocabulary,
        VocIni,
        LangSet,
        LaunchSettings,
        Tasks,
        Notes,
        LearningOptions,
        Schedule,
        History
    };
    struct TKeptFile {
        TKeptKind Kind;
        std::string Path;  // native name, as the program saves it
        std::string Name;  // code-page text, as the learner knows it
    };
    static std::vector<TKeptFile> KeptFiles();

    // What the count column shows for a version: the words of a vocabulary or the whole
    // records of a task file; nothing when the program could not read it.
    static std::optional<std::int64_t> CountIn(TKeptKind kind, const Platform::TBackup& version);

    void FileBoxChange();
    void VersionListClick();
    void RestoreBtnClick();
    void CloseBtnClick();

    QLabel* FileLab = nullptr;
    QComboBox* FileBox = nullptr;
    QLabel* VersionsLab = nullptr;
    QTreeWidget* VersionList = nullptr;
    QPushButton* RestoreBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

  signals:
    // A version was put back and taken in.
    void Restored();

  protected:
    void FormShow() override;

  private:
    void FillFileBox();
    void FillVersionList();
    const TKeptFile* ChosenFile() const;
    const Platform::TBackup* ChosenVersion() const;
    // Whether putting the version back drops what the learner changed and has not saved.
    bool LosesUnsavedChanges(const TKeptFile& file, const Platform::TBackup& version) const;
    void TakeIn(const TKeptFile& file, const std::string& vocabularyBefore);

    std::unique_ptr<Ui::TRestoreForm> ui_;
    std::vector<TKeptFile> files_;
    std::vector<Platform::TBackup> versions_;
};

extern TRestoreForm* RestoreForm;
