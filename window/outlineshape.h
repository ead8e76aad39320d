#pragma once

#include <QColor>
#include <QWidget>

// A rectangle drawn as a one-pixel outline without fill; it decorates and never takes input.
class OutlineShape : public QWidget {
    Q_OBJECT
public:
    OutlineShape(const QColor& color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_color;
};
