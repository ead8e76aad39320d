#pragma once

#include <QImage>
#include <QWidget>

#include <future>

// A borderless container that paints the panel colour and, over it, the background picture at its
// natural size from the top-left corner, cut off at the panel's edges.
class PicturePanel : public QWidget {
    Q_OBJECT
public:
    explicit PicturePanel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    const QImage& backgroundPicture();

    std::shared_future<QImage> m_firstBackground;
    QImage m_background;
};
