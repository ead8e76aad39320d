#pragma once

#include <QAbstractButton>
#include <QCursor>
#include <QPixmap>
#include <optional>

// The action button of the main window: a picture and a caption on the panel colour. Whether the
// button is usable is not Qt's enabled state (it stays enabled and focusable); the window keeps it
// in the tag text and shows it through the state colour, the pointer code and the two state flags.
// The button itself tells screen readers, through its accessible description.
class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    // Pointer codes: the default arrow, or the custom pointer picture.
    static constexpr int kDefaultPointer = 0;
    static constexpr int kCustomPointer = 99;

    // `pictureName` is a 32 x 32 picture of the picture resources, e.g. "login.svg".
    PictureButton(const QString& caption, const QString& pictureName, QWidget* parent = nullptr);

    QString tag() const { return m_tagText; }
    void setTag(const QString& text);
    // Only the exact tag "ON" makes the button usable; no tag leaves it unusable.
    bool usable() const;

    // A colour value with red in the low byte: 0x00BBGGRR.
    quint32 stateColor() const { return m_stateColorValue; }
    void setStateColor(quint32 colorValue);

    int pointerCode() const { return m_pointer; }
    void setPointerCode(int code);
    void setCustomPointer(const QCursor& cursor);

    // First state flag: a raised edge instead of a flat one.
    bool raised() const { return m_raisedEdge; }
    void setRaised(bool on);

    // Second state flag: the picture in colour instead of greyed.
    bool pictureInColor() const { return m_colorPicture; }
    void setPictureInColor(bool on);

    QSize sizeHint() const override;
    // Where the caption is drawn, centred, right of the picture (one pixel further while pressed).
    QRect captionArea() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void describeUsability();
    void applyPointer();
    void drawFace(QPainter& painter, const QRect& face) const;
    QPixmap shownPicture();

    QString m_pictureName;
    QPixmap m_picture;
    QString m_tagText;
    quint32 m_stateColorValue;
    int m_pointer = kDefaultPointer;
    std::optional<QCursor> m_customPointer;
    bool m_raisedEdge = false;
    bool m_colorPicture = false;
};
