#include "bench/firstpaint.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

// Watches the whole application: a panel that covers its window opaquely is painted while the
// window itself never gets a paint event.
class FirstPaintWatcher : public QObject {
public:
    FirstPaintWatcher(QWidget& widget, std::function<void()> then)
        : QObject(&widget)
        , widget(widget)
        , then(std::move(then)) {
        QApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && isInWidget(watched)) {
            QApplication::instance()->removeEventFilter(this);
            // A 0 ms timer fires once the painting under way and the events queued before it
            // are handled.
            QTimer::singleShot(0, this, [this] {
                then();
                deleteLater();
            });
        }
        return false;
    }

private:
    bool isInWidget(QObject* object) const {
        return object == &widget ||
               (object->isWidgetType() && widget.isAncestorOf(static_cast<QWidget*>(object)));
    }

    QWidget& widget;
    std::function<void()> then;
};

} // namespace

void afterFirstPaint(QWidget& widget, std::function<void()> then) {
    new FirstPaintWatcher(widget, std::move(then));
}

void quitAfterFirstPaint(QWidget& widget) {
    afterFirstPaint(widget, [] { QCoreApplication::quit(); });
}
