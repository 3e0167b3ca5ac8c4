#pragma once
// The "Statistics" window: how the learner stands and progresses. The words per language, the
// words by score, the Teacher's round, the answers of each of the last 30 and 365 days from
// the answer history, and the memory model's view: the words due in the coming days and how
// well it predicts the learner's answers. Opened beside the vocabulary window, and drawn again
// whenever it is shown or something it shows changes.
#include <memory>

#include "platform/Form.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class TChartLegend;
class TDailyChart;
class TForecastChart;
class TScoreChart;
namespace Ui {
class TStatisticsForm;
}

class TStatisticsForm : public TForm {
    Q_OBJECT
  public:
    TStatisticsForm();
    ~TStatisticsForm() override;

    // Counts and draws everything again; does nothing while the window is hidden.
    void RefreshStatistics();
    void CloseBtnClick();

  protected:
    void FormShow() override;
    // Back to the window after work elsewhere (another vocabulary made, say): counted again.
    void FormActivate() override;

  private:
    void ShowWords();
    void ShowAnswers();
    void ShowMemory();

    std::unique_ptr<Ui::TStatisticsForm> ui_;
};

extern TStatisticsForm* StatisticsForm;
