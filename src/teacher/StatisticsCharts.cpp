/*
 * Paints the bar charts of word scores, daily answers and coming due words, and the legend for the
 * daily colours. Each chart's setter stores its numbers and asks for a repaint; the paint handler
 * then works out the whole layout from those numbers and the widget's present size, so resizing
 * needs no extra code. Bars are scaled so that the largest count fills the plot's height. The
 * daily chart also turns a mouse position back into a day for its tooltips.
 */
#include "teacher/StatisticsCharts.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <iterator>

#include "platform/Controls.h"
#include "tasks/TaskStore.h"

namespace {

// In pixels rather than points, so that a line of labels keeps fitting LabelRoom whatever the
// display's font scaling.
constexpr int LabelPixels = 10;
constexpr int LabelRoom = 14;  // a line of labels under or over the bars

QFont LabelFont(const QFont& base) {
    QFont font = base;
    font.setPixelSize(LabelPixels);
    return font;
}

// A count as short as a bar's width allows: 12345 as "12k", 1234567 as "1.2M".
QString Short(std::int64_t count) {
    // Thousands are cut, not rounded (12999 gives "12k", 999999 gives "999k"), while millions are
    // rounded to one decimal.
    if (count < 10000) return QString::number(count);
    if (count < 1000000) return QString::number(count / 1000) + QLatin1Char('k');
    return QString::number(static_cast<double>(count) / 1e6, 'f', 1) + QLatin1Char('M');
}

// The chart's ground: the desktop's colour for lists, framed, so a dark desktop gets a dark
// chart.
void DrawGround(QPainter& painter, const QWidget* widget) {
    const QPalette& palette = widget->palette();
    painter.fillRect(widget->rect(), palette.color(QPalette::Base));
    painter.setPen(palette.color(QPalette::Mid));
    // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle, so without
    // the adjustment they would fall outside the widget.
    painter.drawRect(widget->rect().adjusted(0, 0, -1, -1));
}

}  // namespace

// ---- Scores ----

TScoreChart::TScoreChart(QWidget* parent) : QWidget(parent) {}

void TScoreChart::SetCounts(std::vector<Statistics::TScoreBin> bins, std::int64_t hidden) {
    bins_ = std::move(bins);
    hidden_ = hidden;
    update();
}

void TScoreChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawGround(painter, this);
    painter.setFont(LabelFont(font()));
    const QColor text = palette().color(QPalette::Text);

    struct TBar {
        QString label;
        std::int64_t words;
        QColor colour;
    };
    std::vector<TBar> bars;
    for (const Statistics::TScoreBin& bin : bins_) {
        QString label = QString::number(bin.From);
        // The top bin, 100 to 254, reads "100+"; a bin of one score shows just that score, and 5
        // to 9 reads "5-9".
        if (bin.To >= 254)
            label += QLatin1Char('+');
        else if (bin.To != bin.From)
            label += QLatin1Char('-') + QString::number(bin.To);
        bars.push_back({label, bin.Words, QColor(70, 120, 200)});
    }
    // Must stay last: the drawing loop knows the hidden words' bar by its position alone.
    bars.push_back({QStringLiteral("Hidden"), hidden_, QColor(140, 140, 140)});

    // Starting at 1 keeps the height division below from dividing by zero when there are no words.
    std::int64_t most = 1;
    for (const TBar& bar : bars) most = std::max(most, bar.words);
    const QRectF plot = QRectF(rect()).adjusted(4, LabelRoom + 2, -4, -LabelRoom - 2);
    // The hidden words stand apart from the scores, half a bar further on.
    const double step = plot.width() / (static_cast<double>(bars.size()) + 0.5);
    // With ten bins and the hidden bar there are 11 bars on 11.5 steps: the scores take steps 0 to
    // 10, and the hidden bar runs from 10.5 to 11.5, ending at the plot's right edge.
    for (std::size_t i = 0; i < bars.size(); ++i) {
        const bool hidden = i + 1 == bars.size();
        const double x = plot.left() + step * (static_cast<double>(i) + (hidden ? 0.5 : 0.0));
        const double height =
            plot.height() * static_cast<double>(bars[i].words) / static_cast<double>(most);
        const QRectF bar(x + 2, plot.bottom() - height, step - 4, height);
        painter.fillRect(bar, bars[i].colour);
        painter.setPen(text);
        // The label boxes reach 4 pixels beyond the step on both sides, as a label may be wider
        // than its bar.
        painter.drawText(QRectF(x - 4, bar.top() - LabelRoom, step + 8, LabelRoom),
                         Qt::AlignHCenter | Qt::AlignBottom, Short(bars[i].words));
        painter.drawText(QRectF(x - 4, plot.bottom() + 2, step + 8, LabelRoom),
                         Qt::AlignHCenter | Qt::AlignTop, bars[i].label);
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(QPointF(plot.left(), plot.bottom()), QPointF(plot.right(), plot.bottom()));
}

// ---- Days ----

TChartLegend::TChartLegend(QWidget* parent) : QWidget(parent) {}

void TChartLegend::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    const std::pair<QColor, QString> entries[] = {
        {TDailyChart::ExactColor(), QStringLiteral("exact")},
        {TDailyChart::NotExactColor(), QStringLiteral("not exact")},
    };
    // From the right edge leftwards, so that the legend ends where the charts end.
    const int square = std::max(8, metrics.ascent() - 2);
    int right = width();
    // Walked backwards because placing starts at the right: "not exact" goes to the edge first and
    // "exact" to its left, so they read in the order of the array.
    for (auto entry = std::rbegin(entries); entry != std::rend(entries); ++entry) {
        const int textWidth = metrics.horizontalAdvance(entry->second);
        const int left = right - textWidth - square - 4;
        painter.fillRect(QRect(left, (height() - square) / 2, square, square), entry->first);
        painter.drawText(QRect(left + square + 4, 0, textWidth, height()), Qt::AlignVCenter,
                         entry->second);
        // Leaves 12 pixels between this entry's square and the end of the next entry's text.
        right = left - 12;
    }
}

// Tooltip events arrive without mouse tracking, so the chart needs no stream of move events.
TDailyChart::TDailyChart(QWidget* parent) : QWidget(parent) { setMouseTracking(false); }

QColor TDailyChart::ExactColor() { return QColor(60, 160, 70); }
QColor TDailyChart::NotExactColor() { return QColor(220, 95, 60); }

void TDailyChart::SetDays(std::vector<Statistics::TDay> days) {
    days_ = std::move(days);
    update();
}

// Shared by paintEvent and DayAt, so that the day found under the mouse is the one drawn there.
QRectF TDailyChart::PlotRect() const {
    // Space at the left for the scale, below for the dates.
    return QRectF(rect()).adjusted(34, 6, -6, -LabelRoom - 4);
}

// Only the horizontal position counts, so pointing above a short bar still finds its day. With 30
// days on a plot 300 pixels wide a step is 10, and a point 45 pixels in gives day 4. Outside the
// plot the result is -1; a plot squeezed to no width returns there too, before the division. The
// last check guards the index against rounding at the right edge.
int TDailyChart::DayAt(const QPoint& point) const {
    const QRectF plot = PlotRect();
    if (days_.empty() || point.x() < plot.left() || point.x() >= plot.right()) return -1;
    const double step = plot.width() / static_cast<double>(days_.size());
    const int at = static_cast<int>((point.x() - plot.left()) / step);
    return at >= 0 && at < static_cast<int>(days_.size()) ? at : -1;
}

// Everything but tooltips must go on to QWidget::event, which dispatches painting and the other
// handlers.
bool TDailyChart::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const int at = DayAt(help->pos());
    if (at < 0) {
        // Takes away the tip of a day shown earlier, now that the mouse points at none.
        QToolTip::hideText();
        return true;
    }
    const Statistics::TDay& day = days_[static_cast<std::size_t>(at)];
    QToolTip::showText(help->globalPos(),
                       QStringLiteral("%1: %2 answered, %3 exact")
                           .arg(Platform::ToQt(Dovaziva::FormatTaskDate(day.Day)))
                           .arg(day.Answered)
                           .arg(day.Exact),
                       this);
    return true;
}

void TDailyChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawGround(painter, this);
    painter.setFont(LabelFont(font()));
    const QColor text = palette().color(QPalette::Text);
    const QRectF plot = PlotRect();

    // Starts at 0, not 1, because the scale prints it: with no answers the top label reads "0",
    // and the loop's `most > 0` test skips the bars and their division by zero.
    std::int64_t most = 0;
    for (const Statistics::TDay& day : days_) most = std::max(most, day.Answered);
    // The scale: the most answers of a day at the top, 0 at the bottom.
    painter.setPen(text);
    painter.drawText(QRectF(0, plot.top() - 2, plot.left() - 4, LabelRoom),
                     Qt::AlignRight | Qt::AlignTop, Short(most));
    painter.drawText(QRectF(0, plot.bottom() - LabelRoom + 2, plot.left() - 4, LabelRoom),
                     Qt::AlignRight | Qt::AlignBottom, QStringLiteral("0"));

    if (!days_.empty()) {
        // 90 days on 450 pixels give a step of 5 and no gap; 30 days give 15, with 1.5 pixels left
        // free on both sides of a bar.
        const double step = plot.width() / static_cast<double>(days_.size());
        // Narrow days touch, wide ones keep a gap.
        const double gap = step >= 6 ? 1.5 : 0.0;
        for (std::size_t i = 0; i < days_.size() && most > 0; ++i) {
            const Statistics::TDay& day = days_[i];
            const double x = plot.left() + step * static_cast<double>(i);
            const auto heightOf = [&](std::int64_t count) {
                return plot.height() * static_cast<double>(count) / static_cast<double>(most);
            };
            const double all = heightOf(day.Answered);
            const double exact = heightOf(day.Exact);
            // The two parts are stacked, exact answers at the bottom. With a plot 100 high and a
            // most of 20, a day of 10 answers, 6 exact, gives `all` 50 and `exact` 30: 20 pixels
            // of not exact above 30 of exact. This needs Exact never to exceed Answered, which
            // DailyCounts ensures.
            painter.fillRect(QRectF(x + gap, plot.bottom() - all, step - 2 * gap, all - exact),
                             NotExactColor());
            painter.fillRect(QRectF(x + gap, plot.bottom() - exact, step - 2 * gap, exact),
                             ExactColor());
        }
        // The first day's date at the left, "Today" at the right.
        painter.setPen(text);
        const QRectF dates(plot.left(), plot.bottom() + 3, plot.width(), LabelRoom);
        painter.drawText(dates, Qt::AlignLeft | Qt::AlignTop,
                         Platform::ToQt(Dovaziva::FormatTaskDate(days_.front().Day)));
        // Holds because DailyCounts ends its list with the current day; days ending earlier would
        // be mislabelled.
        painter.drawText(dates, Qt::AlignRight | Qt::AlignTop, QStringLiteral("Today"));
    }
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(QPointF(plot.left(), plot.bottom()), QPointF(plot.right(), plot.bottom()));
    painter.drawLine(QPointF(plot.left(), plot.top()), QPointF(plot.left(), plot.bottom()));
}

// ---- Coming days ----

TForecastChart::TForecastChart(QWidget* parent) : QWidget(parent) {}

// The first count stands for today, overdue words included, and each later one for the day after
// the one before.
void TForecastChart::SetCounts(std::vector<std::int64_t> counts) {
    counts_ = std::move(counts);
    update();
}

void TForecastChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawGround(painter, this);
    painter.setFont(LabelFont(font()));
    const QColor text = palette().color(QPalette::Text);
    const QRectF plot = QRectF(rect()).adjusted(4, LabelRoom + 2, -4, -LabelRoom - 4);
    // At least 1, so that a forecast of nothing but zeros draws flat bars instead of dividing by
    // zero.
    std::int64_t most = 1;
    for (const std::int64_t count : counts_) most = std::max(most, count);
    if (!counts_.empty()) {
        const double step = plot.width() / static_cast<double>(counts_.size());
        for (std::size_t i = 0; i < counts_.size(); ++i) {
            const double x = plot.left() + step * static_cast<double>(i);
            const double height =
                plot.height() * static_cast<double>(counts_[i]) / static_cast<double>(most);
            const QRectF bar(x + 1.5, plot.bottom() - height, step - 3, height);
            painter.fillRect(bar, QColor(70, 120, 200));
            // A day without due words gets no number, which leaves room for its neighbours'
            // labels, as these reach 6 pixels beyond their step.
            if (counts_[i] > 0) {
                painter.setPen(text);
                painter.drawText(QRectF(x - 6, bar.top() - LabelRoom, step + 12, LabelRoom),
                                 Qt::AlignHCenter | Qt::AlignBottom, Short(counts_[i]));
            }
        }
        painter.setPen(text);
        const QRectF days(plot.left(), plot.bottom() + 3, plot.width(), LabelRoom);
        painter.drawText(days, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Today"));
        // The first count is today, so 14 counts end "in 13 days". The subtraction is unsigned and
        // would wrap on an empty list, which the enclosing test rules out.
        painter.drawText(days, Qt::AlignRight | Qt::AlignTop,
                         QStringLiteral("in %1 days").arg(counts_.size() - 1));
    }
    // Drawn after the bars so that the baseline stays visible across their feet.
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(QPointF(plot.left(), plot.bottom()), QPointF(plot.right(), plot.bottom()));
}
