#pragma once
// Waiting until a window has been painted: a window counts as shown once its widgets have been
// painted, which is when the learner sees it (the paint and its flush happen in one step of the
// event loop).
#include <QApplication>
#include <QWidget>

#include "BenchSupport.h"

class TPaintWatch final : public QObject {
  public:
    explicit TPaintWatch(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~TPaintWatch() override { qApp->removeEventFilter(this); }

    // Runs the event loop until a widget of the window was painted; false after 20 s without.
    bool Wait() {
        const std::uint64_t giveUp = BenchSupport::NowNs() + 20'000'000'000ull;
        while (!painted_ && BenchSupport::NowNs() < giveUp) QApplication::processEvents();
        return painted_;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!painted_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == window_)
            painted_ = true;
        return false;
    }

  private:
    QWidget* window_;
    bool painted_ = false;
};
