#include "bench/firstpaint.h"

#include "bench/figures.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>

namespace {

// Watches the whole application: a panel that covers its window opaquely is painted while the
// window itself never gets a paint event.
class FirstPaintWatcher : public QObject {
public:
    FirstPaintWatcher(QWidget& widget, std::function<void()> then)
        : QObject(&widget)
        , m_widget(widget)
        , m_then(std::move(then)) {
        QApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && isInWidget(watched)) {
            QApplication::instance()->removeEventFilter(this);
            // A 0 ms timer fires once the painting under way and the events queued before it
            // are handled.
            QTimer::singleShot(0, this, [this] {
                m_then();
                deleteLater();
            });
        }
        return false;
    }

private:
    bool isInWidget(QObject* object) const {
        return object == &m_widget ||
               (object->isWidgetType() && m_widget.isAncestorOf(static_cast<QWidget*>(object)));
    }

    QWidget& m_widget;
    std::function<void()> m_then;
};

} // namespace

void afterFirstPaint(QWidget& widget, std::function<void()> then) {
    new FirstPaintWatcher(widget, std::move(then));
}

void quitAfterFirstPaint(QWidget& widget) {
    afterFirstPaint(widget, [] {
        const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
        printCount("idle_at_us",
                   std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch).count());
        QCoreApplication::quit();
    });
}
