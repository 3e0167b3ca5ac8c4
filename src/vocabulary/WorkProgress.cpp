#include "vocabulary/WorkProgress.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <algorithm>

namespace {
// The bar counts in thousandths: a file's bytes would overflow its int.
constexpr int BarSteps = 1000;
// Often enough for a click to feel heard, seldom enough to cost nothing.
constexpr qint64 EventsEveryMs = 50;
}  // namespace

TWorkProgress::TWorkProgress(QProgressBar* bar, const bool& cancelAsked)
    : bar_(bar), cancelAsked_(cancelAsked) {
    bar_->setRange(0, BarSteps);
    bar_->setValue(0);
    sinceEvents_.start();
}

Exchange::TProgress TWorkProgress::Callback() {
    return [this](std::int64_t done, std::int64_t total) { return Report(done, total); };
}

bool TWorkProgress::Report(std::int64_t done, std::int64_t total) {
    if (total > 0) {
        const std::int64_t part = std::clamp<std::int64_t>(done, 0, total);
        const int step = static_cast<int>(static_cast<double>(part) / total * BarSteps);
        if (step != bar_->value()) bar_->setValue(step);
    }
    // The first report lets the events in at once, so that a click waiting since before the
    // work began is heard before anything is done.
    if (!eventsRunOnce_ || sinceEvents_.elapsed() >= EventsEveryMs) {
        eventsRunOnce_ = true;
        QCoreApplication::processEvents();
        sinceEvents_.restart();
    }
    return !cancelAsked_;
}
