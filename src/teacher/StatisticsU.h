#pragma once
// The "Statistics" window: words per language and by score, the Teacher's round, the answers
// of the last 30 and 365 days, and the memory model's forecast and accuracy. Drawn again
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
    // Back to the window after work elsewhere (another vocabulary created, say): counted again.
    void FormActivate() override;

  private:
    void ShowWords();
    void ShowAnswers();
    void ShowMemory();

    std::unique_ptr<Ui::TStatisticsForm> ui_;
};

extern TStatisticsForm* StatisticsForm;
