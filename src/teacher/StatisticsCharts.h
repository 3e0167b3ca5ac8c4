#pragma once
// The two charts of the "Statistics" window, drawn with QPainter in the desktop's colours: the
// words by score, and the answers of each day. Each keeps what it was given, so that a test can
// read what the learner sees.
#include <QWidget>
#include <vector>

#include "teacher/Statistics.h"

// A bar per score bin, then the hidden words apart, each with its count above it.
class TScoreChart final : public QWidget {
    Q_OBJECT
  public:
    explicit TScoreChart(QWidget* parent = nullptr);
    void SetCounts(std::vector<Statistics::TScoreBin> bins, std::int64_t hidden);
    const std::vector<Statistics::TScoreBin>& Bins() const { return bins_; }
    std::int64_t Hidden() const { return hidden_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::vector<Statistics::TScoreBin> bins_;
    std::int64_t hidden_ = 0;
};

// What the colours of the daily bars mean, drawn with the bars' own colours.
class TChartLegend final : public QWidget {
    Q_OBJECT
  public:
    explicit TChartLegend(QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// A bar per day, oldest at the left and today at the right: its height the answers of the day,
// its lower part, in green, the exact ones.
class TDailyChart final : public QWidget {
    Q_OBJECT
  public:
    explicit TDailyChart(QWidget* parent = nullptr);
    void SetDays(std::vector<Statistics::TDay> days);
    const std::vector<Statistics::TDay>& Days() const { return days_; }

    static QColor ExactColor();
    static QColor NotExactColor();

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

  private:
    // The day under a point of the widget; -1 for none.
    int DayAt(const QPoint& point) const;
    QRectF PlotRect() const;

    std::vector<Statistics::TDay> days_;
};

// A bar per coming day, today at the left: the words due on it, each count above its bar.
class TForecastChart final : public QWidget {
    Q_OBJECT
  public:
    explicit TForecastChart(QWidget* parent = nullptr);
    void SetCounts(std::vector<std::int64_t> counts);
    const std::vector<std::int64_t>& Counts() const { return counts_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::vector<std::int64_t> counts_;
};
