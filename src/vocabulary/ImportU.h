#pragma once
// The "Import" window: another program's file (KVTML, CSV, TSV, Anki's notes) taken into the
// open vocabulary as one change, with a preview, the columns' roles and the refused fields.
// Long work shows its progress; a cancel leaves the table and every file as they were.
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "exchange/Exchange.h"
#include "platform/Form.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTreeView;
class TUnstorableModel;
namespace Ui {
class TImportForm;
}

class TImportForm : public TForm {
    Q_OBJECT
  public:
    TImportForm();
    ~TImportForm() override;

    // Asks for a file and shows the window modally for it; returns once the window is closed.
    // True when words were imported.
    bool ChooseAndImport();
    // Shows the window modally for that file (a native name); true when words were imported.
    bool ImportFile(const std::string& path);
    // The whole file was read and planned, and the window waits for the learner.
    bool Ready() const { return state_ == TState::Ready; }
    bool Busy() const { return state_ == TState::Reading || state_ == TState::Working; }

    // How many rows of the file the preview shows.
    static constexpr int PreviewRows = 10;
    // And how many of its columns.
    static constexpr int PreviewColumns = 60;

    void HeaderCheckClick();
    void ColumnBoxChange();
    void RoleBoxChange();
    void PreviewClick();
    void ImportBtnClick();
    void CancelBtnClick();
    // Esc is the Cancel button: while the work runs it asks the work to stop.
    void reject() override { CancelBtnClick(); }

  protected:
    void FormShow() override;
    bool FormCloseQuery() override;

  private:
    enum class TState { Idle, Reading, Ready, Working, Finished };

    void PrepareControls();
    bool ReadChosenFile();
    // A cancel or a failure while reading, planning or importing: the window goes.
    void Leave();
    void Forget();

    void ShowTable();
    void FillPreview();
    void FillColumnBox();
    void FillRoleBox();
    void ShowRoleOfColumn();
    // Plans the import again after the table or a column's role changed.
    bool Replan();
    void ShowPlan();
    void SetRole(int column, const Exchange::TColumnRole& role);
    bool NameNewLanguage();
    QString ColumnTitle(int column) const;
    int ChosenColumn() const;

    std::unique_ptr<Ui::TImportForm> ui_;
    TUnstorableModel* unstorable_ = nullptr;
    std::string path_;
    Exchange::TFormat format_ = Exchange::TFormat::Csv;
    Exchange::TTable table_;
    Exchange::TPlan plan_;
    bool planned_ = false;
    TState state_ = TState::Idle;
    bool cancelAsked_ = false;
    bool imported_ = false;
    // What the role box offers, item by item; the languages named in this window come last.
    std::vector<Exchange::TColumnRole> roleOptions_;
    std::vector<QString> namedLanguages_;
};

extern TImportForm* ImportForm;
