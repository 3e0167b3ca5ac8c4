#pragma once
// The "Restore" window: the versions the saves kept of each of the learner's files, and
// putting one back. The file's owner then takes it in, so that nothing it still holds in
// memory is written back over it later.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Backups.h"
#include "platform/Form.h"
#include "platform/LearnerFiles.h"

namespace Ui {
class TRestoreForm;
}

class TRestoreForm : public TForm {
    Q_OBJECT
  public:
    TRestoreForm();
    ~TRestoreForm() override;

  signals:
    // A version was put back and taken in.
    void Restored();

  protected:
    void FormShow() override;

  private:
    // The learner's files whose owners take a version put back in, in the order they were
    // registered (platform/LearnerFiles.h): the order of the file box.
    static std::vector<LearnerFiles::TFile> KeptFiles();

    // What the count column shows for a version: what the file's owner counts in it (the
    // words of a vocabulary, the whole records of a task file); nothing when it could not be
    // read. Each version is read once per run while it stays as it is.
    static std::optional<std::int64_t> CountIn(const LearnerFiles::TFile& file,
                                               const Platform::TBackup& version);

    void FileBoxChange();
    void VersionListClick();
    void RestoreBtnClick();
    void CloseBtnClick();

    void FillFileBox();
    void FillVersionList();
    const LearnerFiles::TFile* ChosenFile() const;
    const Platform::TBackup* ChosenVersion() const;

    std::unique_ptr<Ui::TRestoreForm> ui_;
    std::vector<LearnerFiles::TFile> files_;
    std::vector<Platform::TBackup> versions_;
};

extern TRestoreForm* RestoreForm;
